/*
 * Checks the text of EMirvanoException. The plain constructor joins class, method and message as
 * "Class.Method: message" and formats nothing. CreateFmt formats the whole joined text as one
 * pattern. A derived exception keeps its own class name when it is caught as the base.
 */
#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

#include "foundation/BaseCL.h"

namespace mirvano {
namespace {

TEST(SystemTLTest, MessageNamesClassAndMethod) {
  struct Case {
    const char* cls;
    const char* proc;
    const char* msg;
    const char* expected;
  } cases[] = {
      {"TStateCollection", "Get", "Invalid Pool Meta Data! Validation failed",
       "TStateCollection.Get: Invalid Pool Meta Data! Validation failed"},
      {"TFoo", "Bar", "", "TFoo.Bar: "},
      {"T%d", "Get", "100%", "T%d.Get: 100%"},  // no formatting in Create
  };
  // SCOPED_TRACE tags any failure with the expected text, so it shows which case failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EMirvanoException e(c.cls, c.proc, c.msg);
    EXPECT_EQ(e.Message(), c.expected);
    EXPECT_EQ(e.ClassName(), "EMirvanoException");
  }
}

TEST(SystemTLTest, CreateFmtFormatsTheWholeText) {
  EXPECT_EQ(EMirvanoException::CreateFmt("TPool", "Get", "%d of %s", {3, "x"}).Message(),
            "TPool.Get: 3 of x");
  // The names are part of the pattern.
  EXPECT_EQ(EMirvanoException::CreateFmt("T%s", "Get", "%d", {"A", 1}).Message(), "TA.Get: 1");
  // The names join the pattern, so a %d there with no argument raises EConvertError, and so does a
  // %d given a string.
  EXPECT_THROW(EMirvanoException::CreateFmt("T%d", "Get", "x", {}), EConvertError);
  EXPECT_THROW(EMirvanoException::CreateFmt("T", "Get", "%d", {"x"}), EConvertError);
}

TEST(SystemTLTest, BrokenConnectionIsAFrameworkException) {
  try {
    throw EBrokenConnectionException::CreateFmt("TMSQLConnection", "Commit", "%s", {"lost"});
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(), "TMSQLConnection.Commit: lost");
    EXPECT_EQ(e.ClassName(), "EBrokenConnectionException");
    EXPECT_NE(dynamic_cast<const EBrokenConnectionException*>(&e), nullptr);
  }
  static_assert(!std::is_default_constructible_v<TBaseCL>);
}

}  // namespace
}  // namespace mirvano
