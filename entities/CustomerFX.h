// The customer entity: every customer of the hotel system (guests,
// companies, agencies, contact persons and the hotels themselves). A hotel is
// a customer row with a positive HotelNumber, or the row flagged LocalHotel.
//
// The class adds to the generated base three kinds of operations: select
// builders that fill the select part, condition lines and ORDER BY before the
// query opens (none of them opens it); a few operations on the open query;
// and class-level operations that make a temporary query, read or write one
// thing and free it again. Some of these read the shared, open hotels
// instance kept per connection.
//
// Lists of numbers given as comma-separated text are bound as integer
// parameters of their IN lists: an item that does not read as an integer
// raises EConvertError while the line is built, so nothing is sent.
#pragma once


#include "entities/BaseCustomerFX.h"
#include "foundation/CustomerTL.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/ResStrings.h"
#include "platform/vcl/Graphics.h"

namespace mirvano {

class TCustomerFX : public TBaseCustomerFX {
 public:
  // Binds as the base does, then asks the dictionary tools (once per
  // process) whether the database's Customer table has the column
  // GlobalGiftTokenHotelId; without it the attribute leaves this query's
  // definition, so that no statement names the column.
  explicit TCustomerFX(TComponent* AOwner, TXState* AState = nullptr);
  // The shared hotels instance clears its reference when it goes.
  ~TCustomerFX() override;
  MIRVANO_CLASS_NAME(TCustomerFX)

  // ---- select builders --------------------------------------------------

  // Every customer with the text of its geographics, joined to
  // CustomerGeographic (smCustom).
  void SelectWithGeographic();
  // Adds a condition line restricting GeographicNumber to the listed numbers.
  void SelectGeographics(const String& Geographics);
  // Adds the hotel lines: hotels and the local hotel, not marked deleted.
  void SelectHotelsOnly();
  // The hotels with HotelNumber, CustomerNumber, Name and Checked (1 when
  // the hotel is in the comma-separated AHotelList; 0 for all with an empty
  // list), ordered by hotel number.
  void SelectWithHotelsChecked(const String& AHotelList);
  // The same without the origin comment; also ordered by hotel number.
  void SelectWithHotelsCheckedSortedByName(const String& AHotelList);
  // The customers that aCustomerNumber (> 0; all when not) links to by
  // aLinkType, with their full names, ordered by last name.
  void SelectLink(int aCustomerNumber, TCustomerLinkType aLinkType);
  // Every live customer linked to or from aCustomerNumber, once per link;
  // UPLINK is 1 for those aCustomerNumber links to.
  void SelectLinkedCustomers(int aCustomerNumber);
  // The rows whose HotelNumber (Null as -1) equals aHotelNumber.
  void SelectHotelNumberExists(int aHotelNumber);
  // The four forms of the linked-customer select by field set (the set must
  // hold cftAll or another field type).
  void SelectCustomersLinkedToMe(int aCustNo, TCustomerFieldTypeSet aFieldSet, TChosenType aCustType);
  void SelectCustomersLinkedToByMe(int aCustNo, TCustomerFieldTypeSet aFieldSet, TChosenType aCustType);
  void SelectMyContactPersons(int aCustNo, TCustomerFieldTypeSet aFieldSet, TCustomerSelectOptionSet aOptions);
  void SelectCustomersWhereIAmContactPerson(int aCustNo, TCustomerFieldTypeSet aFieldSet);
  // Appends the follow-up box select to the select part.
  void SelectForFollowupBox(int aFollowupNumber, int aCustomerNumber);
  // The owners of owner-settled rooms; ARoomNumbers (comma-separated, empty:
  // all) and aHotelNumber (>= 0) restrict them.
  void SelectOwnerCustomer(const String& ARoomNumbers, int aHotelNumber);
  // The count of customers whose sales man is (or, with aNegate, is not) in
  // the list; all customers with an empty list.
  void SelectCustomersByPersonelCount(const String& aPersonelNumbers, bool aNegate);
  // Only the bonus payment number; criteria set through Properties form the
  // WHERE clause.
  void SelectBonusPayment();
  // Builds the statement now and prepares it.
  void SelectPrepared();

  // ---- on the query -----------------------------------------------------

  // False when the client is closed or no row has that hotel number.
  bool LocateHotel(int aHotelNumber);
  // Locates by CustomerNumber on the current dataset; False when closed.
  bool LocateByHotelCustomerNumber(int AHotelCustomerNumber);
  // Opens the hotel's row (customer number, last name, hotel number); when
  // there is none, closes again with the criteria CustomerNumber -1 and an
  // empty last name.
  void OpenHotel(int aHotelNumber);
  // The display name of the current row: guests and contact persons by
  // their names (last name first unless the switch is 0), others by the
  // last name.
  String GetFullName(int ASwitchFirstLastAttentionName);
  // The hotel number of the customer in the open client; -1 when absent.
  int HotelNumberByCustomerNumber(int AHotelCustomerNumber);
  // The field's text values of all rows joined with ","; the cursor ends at
  // the end.
  String GetAllAsCSV(const String& AFieldName);

  // ---- class-level ------------------------------------------------------

  static TChosenTypeSet CSV2CustomerTypeSet(const String& ACSVStr);
  // Mappings through the shared hotels; -1 and False when not found.
  static bool GetCustomerNumberFromHotelNumber(int aHotelNumber, int& CustomerNumber);
  static bool GetHotelNumberFromCustomerNumber(int ACustomerHotelNumber, int& HotelNumber);
  static bool GetLocalGiftTokenNumberFromHotelNumber(int aHotelNumber, int& LocalGiftTokenNumber);
  static bool GetDIBSHotelIDFromHotelNumber(int aHotelNumber, int& ADIBSHotelID);
  // Comma-separated numbers mapped item by item; the found ones joined by
  // ",". An item that is not an integer raises EConvertError.
  static String GetCustomerNumbersFromHotelNumbers(const String& AHotelNumbers);
  static String GetHotelNumbersFromCustomerNumbers(const String& ACustomerHotelNumberCSV);
  static bool GetCustomerFullName(int aCustomerNumber, String& AFullName, bool aExtended);
  static String GetCustomerRoomOwnerInfo(int aCustomerNumber);
  static bool Exists(int aCustomerNumber);
  static bool IsCustomerMarkedAsDeleted(int aCustomerNumber);
  // Sets MARKASDELETED of the customer on aState (a writable state).
  static void AlterStatus(TXState* aState, int aCustomerNumber, int aValue);
  static bool HotelNumberExists(int aHotelNumber);
  // The open hotels query of the default state's connection, read once and
  // kept until ResetSharedHotels.
  static TCustomerFX* SharedHotels();
  // Frees the shared hotels instance; its registration leaves the component
  // pool with it, so the pool never hands out the freed instance.
  static void ResetSharedHotels();
  static int CustomersByPersonelCount(const String& aPersonelNumbers, bool aNegate);
  static TCustomerPhoneNumbers GetReservationAddressPhoneNumber(int ReferenceNumber, int GuestNumber);
  // An open in-memory dataset of the hotels (HotelNumber, CustomerNumber,
  // Name, Checked) owned by AOwner; Checked is 1 for the hotels whose number
  // is a whole item of the comma-separated AHotelList.
  static TClientDataSet* CreateCheckedHotelDataset(TComponent* AOwner, const String& AHotelList);
  static bool InvoiceFeeOn(int aCustomerNumber);
  // Clears the hotel marks of every hotel row on aState (a writable state).
  static void ResetAllHotels(TXState* aState);
  // Clears the list, then adds "first, last" per hotel with the hotel number
  // as the item's object (the integer carried in the pointer).
  static void HotelsOnlyAsStrings(TStrings* HotelList);
  // The customer's BonusPaymentNumber through one prepared statement kept
  // for the unit's life; 0 without a row. aHotelNumber is not used.
  static int GetBonusPaymentNumber(int aCustomerNumber, int aHotelNumber);
  static String GetLocalHotelName();
  static int GetHotelNumberFromLastName(const String& ALastName);
  static bool CustomerHasSignatureFile(int aCustomerNumber);
  // ColourSetting of the hotel or customer; clActiveCaption without a row.
  static TColor CustomerColor(int ANumber, TCustomerColorNumber ACustomerColorNumber);
  static void CopyAttachments(TXState* aState, int aBaseCustomer, int aTargetCustomer);
  static TDeleteInfo DeleteOldCustomers(TXState* aState, TProgramPart DeletedBy);
  // Runs the procedure when the database has it, on a state of its own
  // (committed on success, rolled back otherwise) when aState is null. All
  // zero when there is no procedure.
  static TDeleteInfo DeleteInvalidCustomers(TXState* aState);
  // ctNotDefined for any failure.
  static TChosenType GetChosenType(int ANumber);
  static bool GetPDFConversion(int ANumber);
  // True when the row exists and is no hotel or IsMasterLogin is set.
  static bool AllowChangeOfStatus(int ANumber, bool IsMasterLogin);
  // "Customer <number>, <name>" of the other customers holding either
  // member card number; null when none. The caller frees the list.
  static TStringList* GetMemberCardSiblings(int aID, const String& aValue1, const String& aValue2);
  static int LinkNumber(int aCustomerNumber);
  static int GetCompanyLinkNumber(int aCustomerNumber);
  // -1 when there is no such customer.
  static int GetCustomerNumberFromCVRNumber(const String& ACVRNumber, TChosenType ACustomerType);
  static int GetCustomerNumberFromPhoneNumber(const String& APhonenumber, TChosenType ACustomerType);
  static int GetCustomerNumberFromMemberCardNumber(const String& ANumber, TChosenType ACustomerType);
  static void GetSegmentAndPOS(int aCustomerNumber, int& ASegment, int& APOS);
  static String GetHotelNameFromHotelNumber(int AHotelNumber);

 private:
  void SelectLinkedByFieldSet(int aCustNo, TCustomerLinkType aLinkType, bool aReverse,
                              TCustomerFieldTypeSet aFieldSet, TChosenType aCustType,
                              TCustomerSelectOptionSet aOptions);
  // Sets the condition "AND <AColumn> [NOT ]IN (:p,...)" with one integer
  // parameter per item (replacing the line an earlier call for the same
  // column and negation set).
  void AddIntegerInLine(const String& AColumn, const String& ACSV, bool ANegate);
  // The hotels-checked select (with or without its origin comment).
  void SelectHotelsChecked(const String& AFirstLine, const String& AHotelList);
  static int CustomerNumberByCriterion(const String& AField, const String& AValue, TChosenType ACustomerType);
  static void ReadDeleteInfo(TDataSet& ADataSet, TDeleteInfo& AInfo);
};

namespace CustomerFX {
// The word before the number of a member card sibling.
extern const TResString rsCustomer;

class TUnitController {
 public:
  // Both unit references start empty.
  static void Initialization();
  // Frees the prepared bonus payment query.
  static void Finalization();
};
}  // namespace CustomerFX

}  // namespace mirvano
