// The framework's exception: its message names the class and the method
// that raised it ("TStateCollection.Get: Invalid Pool Meta Data! ...").
#pragma once

#include <vector>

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

}  // namespace mirvano
