/*
 * Builds the framework exception's message as AClassName + "." + ProcName + ": " + Msg, for both
 * the plain and the formatted form. CreateFmt runs the whole joined text through Format with Args.
 * It then passes the finished text to the protected TPrebuilt-tagged constructor, which takes the
 * message as it is, so the prefix is added once. EBrokenConnectionException reuses the same shared
 * formatter.
 */
#include "foundation/SystemTL.h"

namespace mirvano {

EMirvanoException::EMirvanoException(const String& AClassName, const String& ProcName, const String& Msg)
    : Exception(AClassName + "." + ProcName + ": " + Msg) {}

// Any EConvertError from Format propagates to the caller of CreateFmt before an exception object
// exists.
String EMirvanoException::FormatMessage(const String& AClassName, const String& ProcName,
                                        const String& Msg, const std::vector<TVarRec>& Args) {
  return Format(AClassName + "." + ProcName + ": " + Msg, Args);
}

EMirvanoException EMirvanoException::CreateFmt(const String& AClassName, const String& ProcName,
                                               const String& Msg, const std::vector<TVarRec>& Args) {
  // The TPrebuilt tag picks the constructor that takes the message unchanged; the public
  // three-argument constructor would add the prefix a second time.
  return EMirvanoException(TPrebuilt{}, FormatMessage(AClassName, ProcName, Msg, Args));
}

EBrokenConnectionException EBrokenConnectionException::CreateFmt(const String& AClassName,
                                                                 const String& ProcName,
                                                                 const String& Msg,
                                                                 const std::vector<TVarRec>& Args) {
  // Goes through the same prebuilt path, so the result is an EBrokenConnectionException with the
  // same message layout as EMirvanoException::CreateFmt.
  return EBrokenConnectionException(TPrebuilt{}, FormatMessage(AClassName, ProcName, Msg, Args));
}

}  // namespace mirvano
