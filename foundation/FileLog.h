// Trace messages and the module-wide routines that post them to a log sink.
//
// The sink is an object outside this module that renders and stores the
// messages; the module only builds them and hands them over. LogSink is null
// after start-up and nothing here installs one, so with no sink every routine
// does nothing. Parameter lists never carry a password in the clear: the
// value of a parameter named like a password or card data, and any password
// or card data inside a traced text (see MaskPasswords), read "***".
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/UnitController.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"

namespace mirvano {

enum TLogEntryType { letNone, letInfo, letDebug, letWarning, letError };
enum TParamPrintStyle { ppsBasic, ppsBasic2, ppsExtended };

using TParamNameArray = std::vector<String>;
using TConstArray = std::vector<TVarRec>;

// Message ids passed with a posted message.
inline constexpr int lmStringList = 1024;     // a TStringListLog
inline constexpr int lmParameterList = 1025;  // a TParameterList

// Names of the value tags, by tag number.
extern const char* const VarTypeNames[18];
// "False", "True".
extern const char* const BooleanTexts[2];
// By TLogEntryType: "", "Info.: ", "Debug: ", "Warn.:", "Error: ".
extern const char* const EntryTypePrefixes[5];

class TLogMessage : public TObject {
 public:
  MIRVANO_CLASS_NAME(TLogMessage)
  TLogEntryType EntryType = letNone;
  int UserNumber = 0;  // filled by the sink
  String GUID;         // filled by the sink
  String MethodName;   // filled by the sink
};

class TParameterList : public TLogMessage {
 public:
  MIRVANO_CLASS_NAME(TParameterList)
  String Text;
  TParamPrintStyle Style = ppsBasic;
  TParamNameArray ParamNameArray;
  TConstArray ConstArray;
};

class TStringListLog : public TLogMessage {
 public:
  MIRVANO_CLASS_NAME(TStringListLog)
  TStringList StringList;
};

// The part of a sink that stamps messages with the user number, guarded by
// its own lock, which the sink shares with whatever else reads it.
class TLogWriter {
 public:
  std::mutex Lock;
  int UserNumber = 0;
};

// What the routines need of a sink.
class TLogSink : public TObject {
 public:
  MIRVANO_CLASS_NAME(TLogSink)
  // Entered methods, each in double quotes, separated by ";", innermost last.
  String MethodStack;
  // Optional; not owned.
  TLogWriter* Writer = nullptr;
  // Takes ownership of the message. Failures pass to the caller.
  virtual void Post(TLogEntryType EntryType, int MessageId, std::unique_ptr<TLogMessage> Message) = 0;
};

// The sink the routines are given; null unless someone installs one.
extern TLogSink* LogSink;

void LogEnterMethod(TLogSink* Sink, const String& MethodName);
void LogExitMethod(TLogSink* Sink);
// The innermost method without quotes, "N/A" for an empty stack or no sink.
String LogCurrentMethod(TLogSink* Sink);
// Splits Text at CR LF, CR and LF and posts the lines (id 1024).
void LogText(TLogSink* Sink, TLogEntryType EntryType, const String& Text);
// Posts a copy of Strings (id 1024).
void LogStrings(TLogSink* Sink, TLogEntryType EntryType, const TStrings& Strings);
void LogMethodText(TLogSink* Sink, TLogEntryType EntryType, const String& MethodName, const String& Text);
// Posts a parameter list (id 1025). Names are cut at "," and ";"; values are
// copied so that they stay valid after the caller's variables are gone
// (pointers and objects become describing texts). A count mismatch raises
// Exception "<sink class>.Add: Number of elements mismatch in <method>.<Text>!
// (Names=<n>,Params=<m>)".
void LogParams(TLogSink* Sink, TLogEntryType EntryType, const String& Text, const String& Names,
               const TConstArray& Values, TParamPrintStyle Style);
void LogMethodParams(TLogSink* Sink, TLogEntryType EntryType, const String& MethodName, const String& Text,
                     const String& Names, const TConstArray& Values, TParamPrintStyle Style);
void LogSetUserNumber(TLogSink* Sink, int UserNumber);

// The text with every secret value replaced by "***": the value of every
// "Password=", "Passwd=", "PWD=" (not inside a longer word), "CardString=",
// "CardCode=" and "CardNo=" item (any case, blanks allowed around "="), up to
// the next ";" or line end (a quoted value may hold ";"; card data that
// begins with a start sentinel ";" or "%" runs to its end sentinel "?");
// and the value of every login switch "/Password:" or "-Password:" (any
// case, any separator character), up to the next blank, or to its closing
// quote when the value or the whole switch is quoted.
String MaskPasswords(const String& Text);
// Whether a parameter name names a secret: a password (contains "password"
// or "passwd", or is "pwd") or the data of a card (contains "cardstring",
// "cardcode" or "cardno").
bool IsSecretName(const String& Name);

namespace FileLog {
class TUnitController {
 public:
  static constexpr TUnitControllerTags Tags = ControllerTags(0, 0);
  // LogSink := null.
  static void Initialization();
  static void Finalization();
};
}  // namespace FileLog

}  // namespace mirvano
