// The framework's exception, whose message names the class and the method
// that raised it ("TStateCollection.Get: Invalid Pool Meta Data! ..."), and
// the enumerations and records shared by the whole framework.
#pragma once

#include <vector>

#include "foundation/EnumSet.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

class EMirvanoException : public Exception {
 public:
  // Message: AClassName + "." + ProcName + ": " + Msg.
  EMirvanoException(const String& AClassName, const String& ProcName, const String& Msg);
  // Message: AClassName + "." + ProcName + ": " + Msg used as a Format pattern
  // with Args. The names are part of the pattern, so a "%" in them is read as
  // a directive; a mismatch raises the EConvertError of Format.
  static EMirvanoException CreateFmt(const String& AClassName, const String& ProcName,
                                     const String& Msg, const std::vector<TVarRec>& Args);
  MIRVANO_CLASS_NAME(EMirvanoException)

 protected:
  struct TPrebuilt {};
  EMirvanoException(TPrebuilt, const String& message) : Exception(message) {}
  static String FormatMessage(const String& AClassName, const String& ProcName, const String& Msg,
                              const std::vector<TVarRec>& Args);
};

// A lost database connection found by a commit, rollback, reconnect, apply
// of cached updates or drop of a state.
class EBrokenConnectionException : public EMirvanoException {
 public:
  using EMirvanoException::EMirvanoException;
  static EBrokenConnectionException CreateFmt(const String& AClassName, const String& ProcName,
                                              const String& Msg, const std::vector<TVarRec>& Args);
  MIRVANO_CLASS_NAME(EBrokenConnectionException)
};

// --- shared enumerations and records ---


// The parts of the wider hotel program.
enum TProgramPart {
  ppMarketing,
  ppReception,
  ppCashier,
  ppImport,
  ppHotelSetup,
  ppManagement,
  ppAll,
  ppComponent,
  ppReports,
  ppInterface,
  ppSelector,
  ppWebUpdate,
  ppNightAudit,
  ppSQLMonitor,
  ppUnknown,
  ppPDA,
  ppNightAuditStub
};
inline constexpr int ProgramPartCount = 17;

// The number series; IdentityTableNames gives each series' table key.
enum TIdentityType {
  idtAllotment,
  idtBill,
  idtCancellation,
  idtConferenceRooms,
  idtConferenceRoomTables,
  idtConferenceRoomTypes,
  idtCustomer,
  idtFolio,
  idtGlobalTransaction,
  idtInvoice,
  idtPacket,
  idtPacketItem,
  idtPersonel,
  idtProducts,
  idtProductWareLink,
  idtReservationAddress,
  idtReservation,
  idtReservationRoomLine,
  idtRooms,
  idtSMSImport,
  idtYield,
  idtSideHouse,
  idtGiftCertificate,
  idtCashBoxReportPrint,
  idtCreditCard,
  idtCourseCertificate,
  idtCampaignCode,
  idtProjectCode,
  idtTextMessage,
  idtOTARequestor,
  idtNotes,
  idtOTALog,
  idtOTAAlias,
  idtHallStatusType,
  idtWareGroup,
  idtCashBoxReportPrintCopy,
  idtCashBoxXReportPrint
};
inline constexpr int IdentityTypeCount = 37;
using TIdentityTypeSet = TEnumSet<TIdentityType, IdentityTypeCount>;

enum TCentralOfficeType {
  cotNone,
  cotChainQuery,
  cotChainDirect,
  cotCentralNoLink,
  cotCentralDirect,
  cotInternetCentral,
  cotInternetDirect,
  cotMPMS
};

enum TAccessLevel { alReadOnly, alReadWrite, alNoAccess };

// States of a booking-plan cell.
enum TDot {
  dotFree,
  dotDeparture,
  dotTentative,
  dotWaitinglist,
  dotProvisional,
  dotDayroom,
  dotConfirmed,
  dotGuaranteed,
  dotInhouse,
  dotOutOfOrder,
  dotMarking,
  dotLinkedHall,
  dotOutOfHouse,
  dotMarkingOOO,
  dotOutForService,
  dotNotSalable
};
inline constexpr int DotCount = 16;

enum TSortOrder { sortNone, sortAscending, sortDescending };

enum TCompareOption { coCaseInsensitive, coRemoveInvalidChars, coByChar };
using TCompareOptionSet = TEnumSet<TCompareOption, 3>;

enum TFileUpdateMethod { fumSkip, fumReplace, fumAddReplace };

enum TInstallPackageFileAttr { ipfaExe, ipfaPlg, ipfaService, ipfaZip, ipfaDll, ipfaConfig, ipfaBat };
inline constexpr int InstallPackageFileAttrCount = 7;

// One column of a grid: its field, caption and width.
struct TColumnProperty {
  String Field;
  String FieldName;
  String Caption;
  std::int32_t Width = 0;
  TSortOrder SortOrder = sortNone;
  bool LockedWidth = false;
  bool LookUp = false;
  String LookUpForreignKey;
};

struct TDeleteInfo {
  std::int32_t Deleted = 0;
  std::int32_t TotalRowsAffected = 0;
  TDateTime TimeSpent = 0;
};

// A file's version: major, minor, release, build and two texts of its
// version resource.
struct TVersionNumber {
  std::uint16_t V1 = 0;
  std::uint16_t V2 = 0;
  std::uint16_t V3 = 0;
  std::uint16_t V4 = 0;
  String Comments;
  String SubVersionRevision;
};

struct TInstallPackageFileRecord {
  String Dir;
  String Name;
  TInstallPackageFileAttr Attr = ipfaExe;
  TFileUpdateMethod Method = fumSkip;
};

}  // namespace mirvano
