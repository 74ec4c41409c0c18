// The departments of the hotels: the entity of table Departments.
//
// Each department has an automatic key PK_Department and a one-character
// department number, unique within its hotel, from the alphabet
// DepartmentChars ("1".."9", then "A".."Z"); a department without a hotel
// number belongs to every hotel. The entity adds select builders, lookups
// between department numbers and keys, validation of department-number
// texts, the next free department number of a hotel, renumbering of the
// display order, and the department flags that the login reads through the
// shared instance of the active departments.
#pragma once


#include "entities/BaseDepartmentsFX.h"
#include "entities/FolioKL.h"
#include "foundation/EnumSet.h"

namespace mirvano {

// The department numbers in ascending character order; a department number is
// the character at a position 1 to 35 of this text ("0" is none).
inline constexpr const char* DepartmentChars = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr int DepartmentCharCount = 35;

using TFolioTypeSet = TEnumSet<TFolioType, FolioTypeCount>;

class TDepartmentFX : public TBaseDepartmentsFX {
 public:
  explicit TDepartmentFX(TComponent* AOwner, TXState* AState = nullptr);
  // Frees the clone when it exists, then the query.
  ~TDepartmentFX() override;
  MIRVANO_CLASS_NAME(TDepartmentFX)

  // ---- select builders (none opens the query) ----

  // Adds "AND IsNull(Departments.MarkAsDeleted, 0) = 0".
  void SelectOnlyActive();
  // The departments joined with their hotel's customer row (columns Checked,
  // Departments.*, CustomerNumber, HotelName), optionally only the active
  // ones, restricted to the hotels of the comma-separated list unless it is
  // empty or "-1" (an item that is not a number counts as -1), always to
  // hotels with a number above 0 or the local hotel. Ordered by department
  // number; for "-1" by hotel number first.
  void SelectWithHotels(const String& AhotelNumberList, bool AOnlyActive);
  // The row with the highest department number.
  void SelectLast();
  // Key, name and hotel of the active departments, for the login.
  void SelectLoginDepartments();
  // The departments of one user, by the personnel cross table.
  void SelectUserRelated(int AUserNumber);
  // Adds the condition that the department is one of the user's.
  void SelectWithUserIdNumber(int APK_UserIdNumber);
  // Adds the condition that the ware is sold in the department.
  void SelectWithWareDepartments(int AWareNumber);
  // The departments of the hotels of AHotelCSV (each item a number, bound as
  // a parameter; an item that is not one raises EConvertError) with an
  // unchecked Selected column and the hotel's name, for a department picker.
  void SelectWithChecked(const String& AHotelCSV);
  // True orders by department number; False returns the ORDER BY to the
  // attributes' sort numbers.
  void OrderByDepartmentNumber(bool Value);
  void ClearWhereSQL();

  // Opening with HotelNumbers set first sets a condition line restricting
  // the hotel number to those numbers (bound as parameters; an item that is
  // not a number raises EConvertError and the lines stay as they were). The
  // line replaces the one of an earlier opening; with HotelNumbers empty
  // that line is taken out.
  void SetActive(bool Value) override;

  // ---- properties ----

  // The department numbers of the current dataset from its first row,
  // upper-cased; computed once per instance (empty while closed).
  String All();
  // The first character of the current DepartmentNumber; 0 when the value is
  // empty or begins with a blank or a control character.
  char32_t DepartmentNumber();
  void SetDepartmentNumber(char32_t Value);
  // A comma-separated list of hotel numbers restricting every opening.
  const String& HotelNumbers() const { return FHotelNumbers; }
  void SetHotelNumbers(const String& Value) { FHotelNumbers = Value; }
  // A second cursor on the client dataset, made on first use (the client
  // must be open then).
  TClientDataSet* Clone();
  // The folio types listed in BillPrintCorrOnlyTypes (ordinals separated by
  // commas; items that are not positive numbers are skipped; one above 6
  // raises ERangeError); empty when the dataset has no such field.
  TFolioTypeSet BillPrintCorrOnlyTypeSet();

  // ---- operations ----

  // Filters the clone to FieldName = KeyValue and answers its row count; the
  // filter stays set.
  int MatchCount(const String& FieldName, int KeyValue);
  // Numbers the departments of each hotel of SharedHotelsDataset 1, 2, 3 ...
  // in the clone's order (SortNumber); the changes stay in the client
  // dataset until the caller applies them.
  void RefreshOrder(TDataSet* SharedHotelsDataset);
  // The next free department number of the hotel of the current row (of
  // LastHotelNumber while a row without hotel number is being edited or
  // inserted): the character after the hotel's highest department number,
  // "1" for a hotel without departments, "0" when its highest number is not
  // in the alphabet. After "Z" it raises Exception "TDepartmentFX.GetNextValid
  // (Current department = Z)" CR "Range check error".
  char32_t GetNextValid(int LastHotelNumber);
  // Locates Name without regard to case on the query itself.
  bool FindName(const String& Value);
  // Locate on the client dataset.
  bool FindDepartmentNumber(char32_t Value);
  bool FindPKDepartmentNumber(int Value);
  // False unless the client exists and is open; else locates the pair.
  bool FindByHotel(int AHotelNumber, int APkDepartment);
  // The column's value of the department with that key; Null when absent or
  // while the dataset is closed.
  Variant GetFieldValue(int ADepartmentId, const String& AFieldName);
  // Reopens with the criterion DepartmentNumber and closes again in any
  // case; False when no row.
  bool GetPK_Department(char32_t ADepartmentNumber, int& APK_Department);
  // The department numbers of all rows concatenated; the client's current
  // row stays where it was.
  String GetDepartmentList();
  // The department number of a key in the shared instance; 0 when absent.
  char32_t DepartmentNumberById(int ADepartmentId);

  // ---- class-level operations ----

  // The open shared instance of the active departments on the default state.
  static TDepartmentFX* Shared();
  // All departments, including those marked as deleted; made and opened on
  // first call, freed at the unit's shut-down.
  static TDepartmentFX* SharedInclDisabled();
  static String DepartmentStr();
  // The characters at the positions of the comma-separated list; a position
  // outside 1..35 raises ERangeError, an item that is not a number
  // EConvertError.
  static String DepartmentStrList(const String& APK_Departments);
  // False for a value longer than one character; else whether its character
  // is in AValidDepartments (when not empty) or in the alphabet. An empty
  // value raises ERangeError.
  static bool Validate(const String& AValue, const String& AValidDepartments);
  // Upper-cases Departments and drops the characters that are not valid;
  // answers the outcome of the last character: 0 kept, 1 not a department
  // number, 2 not in AValidDepartments; -1 for an empty text.
  static int ValidateStr(String& Departments, String AValidDepartments);
  static bool IsDepartmentInHotel(const String& ADepartmentNumber, int AHotelNumber);
  // The keys of the department numbers, joined with ","; a missing number
  // leaves an empty item. The second form does so hotel by hotel.
  static String PKDepartmentStrList(const String& ADepartments);
  static String PKDepartmentStrList(const String& ADepartments, const String& AHotelCSV);
  // Lookups in the shared instance; a hotel number below 0 looks at the
  // department number (key) alone. 0 / empty when not found.
  static int DepartmentNumberToPK_Department(const String& ADepartmentNumber, int AHotelNumber);
  static String PK_DepartmentToDepartmentNumber(int APK_Department, int AHotelNumber);
  // Flags of a department by its key in the shared instance; False (-1 for
  // the transfer ware) when not found.
  static bool ForceUponOperator(int aDepartmentNumber);
  static bool UseOneClickPosting(int aDepartmentID);
  static bool UseQuickLogin(int aDepartmentNumber);
  static bool QuickUserChange(int aDepartmentNumber);
  static int TransferWareID(int aDepartmentNumber);
  // The first active auto-charge department of a hotel by department number;
  // -1 when there is none. With AWorkAsUsual hotel 0 also takes departments
  // of all hotels and a negative hotel number any hotel.
  static int GetDefaultAutoChargeDepartment(int AHotelNumber, bool AWorkAsUsual);
  // The default payment ware of a department, read on AConnection when given
  // (else the default state); False when none (ADefaultPayment -1).
  static bool GetDefaultPayment(TSQLConnection* AConnection, int APK_Department, int& ADefaultPayment);

 private:
  // The flag's row in the shared instance's client by key; null when absent.
  static TField* SharedField(int APK_Department, const String& AFieldName);

  TClientDataSet* FClone = nullptr;  // owned through the component tree
  String FAll;
  String FHotelNumbers;
};

namespace DepartmentFX {
// Forgets both shared instances.
void Initialization();
// Frees the instance of SharedInclDisabled.
void Finalization();
}  // namespace DepartmentFX

}  // namespace mirvano
