/*
 * Runs the logging routines against a sink that keeps every posted message. The checks cover
 * method-stack bookkeeping, line splitting, copying and naming of parameters, the count check, and
 * masking of passwords and card data. Each check builds its own TTestSink and reads what Post
 * received. An index into posted is therefore the order of the logging calls. Nothing here
 * installs the module-wide LogSink.
 */
#include "foundation/FileLog.h"

#include <gtest/gtest.h>

#include "platform/components/Components.h"

namespace mirvano {
namespace {

// Records each Post call instead of rendering it and takes ownership of the message, so the checks
// can read it after the logging call has returned.
class TTestSink : public TLogSink {
 public:
  MIRVANO_CLASS_NAME(TTestSink)
  struct TPosted {
    TLogEntryType type;
    int id;
    std::unique_ptr<TLogMessage> message;
  };
  std::vector<TPosted> posted;
  void Post(TLogEntryType type, int id, std::unique_ptr<TLogMessage> message) override {
    posted.push_back({type, id, std::move(message)});
  }
  // Expects the i-th message to be a TStringListLog, posted with id 1024. at() throws for an index
  // past the end.
  std::vector<String> Lines(size_t i) const {
    auto* m = dynamic_cast<TStringListLog*>(posted.at(i).message.get());
    std::vector<String> out;
    for (int j = 0; j < m->StringList.Count(); ++j) out.push_back(m->StringList[j]);
    return out;
  }
  // The same for a parameter list; the reference cast throws std::bad_cast if the message is of
  // another kind.
  TParameterList& Params(size_t i) const { return dynamic_cast<TParameterList&>(*posted.at(i).message); }
};

TEST(FileLogTest, WithoutSinkEveryRoutineDoesNothing) {
  TStringList lines;
  LogEnterMethod(nullptr, "A");
  LogExitMethod(nullptr);
  EXPECT_EQ(LogCurrentMethod(nullptr), "N/A");
  LogText(nullptr, letInfo, "x");
  LogStrings(nullptr, letInfo, lines);
  LogMethodText(nullptr, letInfo, "A", "x");
  LogParams(nullptr, letInfo, "t", "a;b", {1}, ppsBasic);  // even a mismatch passes silently
  LogMethodParams(nullptr, letInfo, "A", "t", "a", {1, 2}, ppsBasic);
  LogSetUserNumber(nullptr, 5);
  // Initialization resets LogSink, so it is null afterwards whatever the routines above did.
  FileLog::TUnitController::Initialization();
  EXPECT_EQ(LogSink, nullptr);
}

// Each step enters or leaves one method, then checks the stack and the innermost name. Entering
// the same name twice stacks it twice. Leaving an empty stack keeps it empty and still reports
// N/A.
TEST(FileLogTest, MethodStack) {
  TTestSink sink;
  struct Step {
    const char* enter;  // null: leave
    const char* stack;
    const char* current;
  } steps[] = {
      {"A", "\"A\"", "A"},
      {"B", "\"A\";\"B\"", "B"},
      {"A", "\"A\";\"B\";\"A\"", "A"},
      {nullptr, "\"A\";\"B\"", "B"},
      {nullptr, "\"A\"", "A"},
      {nullptr, "", "N/A"},
      {nullptr, "", "N/A"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.stack);
    if (s.enter)
      LogEnterMethod(&sink, s.enter);
    else
      LogExitMethod(&sink);
    EXPECT_EQ(sink.MethodStack, s.stack);
    EXPECT_EQ(LogCurrentMethod(&sink), s.current);
  }
}

// CR LF counts as one break, while a lone CR or LF each split, so "a\rb\nc" gives three lines. The
// entry type goes both to Post and into the message. LogMethodText enters its method only around
// its own post.
TEST(FileLogTest, TextIsPostedAsLines) {
  TTestSink sink;
  LogText(&sink, letDebug, "one\r\ntwo");
  LogText(&sink, letInfo, "a\rb\nc");
  LogMethodText(&sink, letError, "TLoginSMX.Login", "failed");
  ASSERT_EQ(sink.posted.size(), 3u);
  EXPECT_EQ(sink.posted[0].id, lmStringList);
  EXPECT_EQ(sink.posted[0].type, letDebug);
  EXPECT_EQ(sink.posted[0].message->EntryType, letDebug);
  EXPECT_EQ(sink.Lines(0), (std::vector<String>{"one", "two"}));
  EXPECT_EQ(sink.Lines(1), (std::vector<String>{"a", "b", "c"}));
  EXPECT_EQ(sink.MethodStack, "");  // entered and left
}

// Names split at both ',' and ';' without trimming, so ", HotelNumber" yields " HotelNumber" with
// its leading blank. Objects are described by their class and then their component name or list
// capacity and count. A null object or pointer reads ^(NIL).
TEST(FileLogTest, ParametersAreCopiedAndNamed) {
  TTestSink sink;
  TComponent component;
  component.SetName("Query1");
  TStringList list;
  list.Add("x");
  int value = 0;
  LogParams(&sink, letInfo, "Text", "UserID;PK_Department, HotelNumber;Obj;Comp;List;Ptr;Nil",
            {7, String("dept"), 3.5, static_cast<const TObject*>(nullptr), &component, &list,
             static_cast<const void*>(&value), static_cast<const void*>(nullptr)},
            ppsBasic2);
  ASSERT_EQ(sink.posted.size(), 1u);
  EXPECT_EQ(sink.posted[0].id, lmParameterList);
  TParameterList& p = sink.Params(0);
  EXPECT_EQ(p.Style, ppsBasic2);
  EXPECT_EQ(p.ParamNameArray,
            (TParamNameArray{"UserID", "PK_Department", " HotelNumber", "Obj", "Comp", "List", "Ptr", "Nil"}));
  EXPECT_EQ(p.ConstArray[0].AsInt64(), 7);
  EXPECT_EQ(p.ConstArray[1].AsText(), "dept");
  EXPECT_EQ(p.ConstArray[2].AsExtended(), 3.5L);
  // Even a null object turns into text rather than staying a pointer.
  EXPECT_EQ(p.ConstArray[3].VType(), vtString);
  EXPECT_EQ(p.ConstArray[3].AsText(), "$_H_TObject =  ^(NIL)");
  EXPECT_EQ(p.ConstArray[4].AsText(), "$_H_TObject = TComponent (Query1)");
  EXPECT_EQ(p.ConstArray[5].AsText(), "$_H_TObject = TStringList (capacity=4, count=1)");
  // A non-null pointer's text holds its address, which differs from run to run, so only the prefix
  // is compared.
  EXPECT_EQ(p.ConstArray[6].AsText().rfind("$_H_Pointer =  ^(", 0), 0u);
  EXPECT_EQ(p.ConstArray[7].AsText(), "$_H_Pointer =  ^(NIL)");
}

// Empty pieces between separators are kept, one trailing separator adds no name, and an empty list
// gives no names. The values are sized to the expected names, so no count mismatch can raise.
TEST(FileLogTest, NameSplitting) {
  struct Case {
    const char* names;
    TParamNameArray expected;
  } cases[] = {
      {"a;;b", {"a", "", "b"}},
      {"a;", {"a"}},
      {";a", {"", "a"}},
      {"", {}},
      {"a,b;c", {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    TTestSink sink;
    TConstArray values(c.expected.size(), TVarRec(1));
    LogParams(&sink, letInfo, "", c.names, values, ppsBasic);
    ASSERT_EQ(sink.posted.size(), 1u);
    EXPECT_EQ(sink.Params(0).ParamNameArray, c.expected);
  }
}

// The message names the sink's class, the given method and text, and both counts. Nothing is
// posted, and the stack is back at the outer method, so the inner method is left even on failure.
TEST(FileLogTest, CountMismatchRaisesAndStillLeavesTheMethod) {
  TTestSink sink;
  LogEnterMethod(&sink, "TDepartmentFX.Load");
  try {
    LogMethodParams(&sink, letInfo, "TDepartmentFX.Find", "Open", "UserID;PK_Department;HotelNumber", {1, 2},
                    ppsBasic);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), "Exception");
    EXPECT_EQ(e.Message(),
              "TTestSink.Add: Number of elements mismatch in TDepartmentFX.Find.Open! (Names=3,Params=2)");
  }
  EXPECT_TRUE(sink.posted.empty());
  EXPECT_EQ(sink.MethodStack, "\"TDepartmentFX.Load\"");
}

// A parameter named Password is masked whole. A connection string passed as a Variant stays a
// Variant, with only its Password value masked. PWD inside NoPwd is not matched. A value in braces
// or double quotes is masked up to its closing mark, even past ';'.
TEST(FileLogTest, PasswordsNeverGoOutInTheClear) {
  TTestSink sink;
  LogParams(&sink, letInfo, "Connect", "User_Name;Password;ConnectionString",
            {"sa", "secret", Variant("Server=x;Password=secret;Database=y")}, ppsBasic);
  TParameterList& p = sink.Params(0);
  EXPECT_EQ(p.ConstArray[0].AsText(), "sa");
  EXPECT_EQ(p.ConstArray[1].AsText(), "***");
  EXPECT_EQ(p.ConstArray[2].VType(), vtVariant);
  EXPECT_EQ(p.ConstArray[2].AsVariant().AsString(), "Server=x;Password=***;Database=y");
  LogText(&sink, letDebug, "DriverName=MSSQL\r\nPassword=secret\r\nPWD=x;UID=sa");
  EXPECT_EQ(sink.Lines(1), (std::vector<String>{"DriverName=MSSQL", "Password=***", "PWD=***;UID=sa"}));
  EXPECT_EQ(MaskPasswords("NoPwd=1;keep"), "NoPwd=1;keep");
  EXPECT_EQ(MaskPasswords("UID=sa;PWD={a;b};X=1"), "UID=sa;PWD=***;X=1");
  EXPECT_EQ(MaskPasswords("Password=\"a;b\""), "Password=***");
}

// Names containing cardcode, cardstring or passwd are masked whatever their value, card sentinels
// included. FK_Card contains none of these, so it keeps its value.
TEST(FileLogTest, CardDataNeverGoesOutInTheClear) {
  TTestSink sink;
  LogParams(&sink, letInfo, "LoginViaCard", "AModule;ALoginCardCode;CardString;FK_Card;Passwd",
            {"Cashier", ";1234?", " ^77? ", "5", "pw"}, ppsBasic);
  TParameterList& p = sink.Params(0);
  EXPECT_EQ(p.ConstArray[0].AsText(), "Cashier");
  EXPECT_EQ(p.ConstArray[1].AsText(), "***");
  EXPECT_EQ(p.ConstArray[2].AsText(), "***");
  EXPECT_EQ(p.ConstArray[3].AsText(), "5");
  EXPECT_EQ(p.ConstArray[4].AsText(), "***");
}

// Free texts: the staff table's password column, the login switch in any
// sign and case, and card data.
TEST(FileLogTest, LoginSecretsInTextsNeverGoOutInTheClear) {
  // The cases are a quoted SQL value holding ';', switches using '=' or a letter as separator, a
  // quoted value, and a wholly quoted switch that ends at its closing quote. Card items may have
  // blanks around '='. A switch with an empty value still gets *** before the next blank.
  TTestSink sink;
  LogText(&sink, letDebug,
          "UPDATE Personel SET PASSWD = 'se;cret' WHERE UserIDNumber = 5\n"
          "Started: prog.exe /User:U1 /Password:secret /Hotel:3\n"
          "prog.exe -PASSWORD=secret\n"
          "prog.exe /password:\"se cret\" /Hotel:3\n"
          "prog.exe \"-Passwordxsecret and more\" /Hotel:3\n"
          "Card: CardString=;1234?; ALoginCardCode = 77; CardNo=88\n"
          "/Password: /User:U1");
  EXPECT_EQ(sink.Lines(0), (std::vector<String>{"UPDATE Personel SET PASSWD = ***",
                                                "Started: prog.exe /User:U1 /Password:*** /Hotel:3",
                                                "prog.exe -PASSWORD=***",
                                                "prog.exe /password:*** /Hotel:3",
                                                "prog.exe \"-Passwordx***\" /Hotel:3",
                                                "Card: CardString=***; ALoginCardCode = ***; CardNo=***",
                                                "/Password:*** /User:U1"}));
  // The same in a parameter list's text and values.
  LogParams(&sink, letInfo, "Run /Password:secret", "CommandLine", {"/User:U1 -password:secret"}, ppsBasic);
  EXPECT_EQ(sink.Params(1).Text, "Run /Password:***");
  EXPECT_EQ(sink.Params(1).ConstArray[0].AsText(), "/User:U1 -password:***");
  // A '-password' inside a word is left alone. In '/Passwords' the 's' is taken as the separator,
  // and the empty value is masked.
  EXPECT_EQ(MaskPasswords("a-password b /Passwords"), "a-password b /Passwords***");
}

// Without a Writer the call changes nothing. With one, the number lands in the writer. The table
// lookups check the last value-tag name and the warning prefix.
TEST(FileLogTest, UserNumberGoesToTheWriter) {
  TTestSink sink;
  LogSetUserNumber(&sink, 5);  // no writer: nothing
  TLogWriter writer;
  sink.Writer = &writer;
  LogSetUserNumber(&sink, 42);
  EXPECT_EQ(writer.UserNumber, 42);
  EXPECT_STREQ(VarTypeNames[17], "vtUnicodeString");
  EXPECT_STREQ(EntryTypePrefixes[letWarning], "Warn.:");
}

}  // namespace
}  // namespace mirvano
