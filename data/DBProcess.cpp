/*
 * Builds and runs TDbProcess's queries about server processes. Each Select... method replaces the
 * query's statement in one update through SetStatement. Text values go in as parameters; only
 * integers read from the server or from the state are written into the statement text.
 * GetErrorStatus and TraceProcessInfo open what those methods set, and TraceProcessInfo waits
 * between attempts through a replaceable hook guarded by gWaitLock. The host suite's program names
 * come from the state's connection file or from a fixed list of six, and each name becomes a LIKE
 * pattern that matches anywhere in the server's program name.
 */
#include "data/DBProcess.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace mirvano {

namespace {

// Guards the hook that TraceWait holds, against SetTraceWait replacing it while
// WaitBetweenAttempts copies it.
std::mutex gWaitLock;

TTraceWait& TraceWait() {
  // Allocated once and never destroyed, so the hook stays usable during static destruction.
  static TTraceWait* wait = new TTraceWait;
  return *wait;
}

void WaitBetweenAttempts(int AMilliseconds) {
  TTraceWait wait;
  {
    std::lock_guard<std::mutex> guard(gWaitLock);
    // The hook is copied under the lock and called after the lock is released, so a waiting thread
    // never holds gWaitLock.
    wait = TraceWait();
  }
  // An empty function, whether the default or set by SetTraceWait(nullptr), falls back to sleeping
  // the calling thread.
  if (wait)
    wait(AMilliseconds);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds));
}

// Sets the statement of AQuery to ALines in one change.
void SetStatement(TSQLQuery& AQuery, const std::vector<String>& ALines) {
  TStringList& sql = AQuery.SQL();
  sql.BeginUpdate();
  // If an Add throws, EndUpdate still runs before the rethrow, so every BeginUpdate is matched by
  // exactly one EndUpdate.
  try {
    sql.Clear();
    for (const String& line : ALines) sql.Add(line);
  } catch (...) {
    sql.EndUpdate();
    throw;
  }
  sql.EndUpdate();
}

// A LIKE pattern that finds AText anywhere, its own wildcards taken
// literally.
String ContainsPattern(const String& AText) {
  String pattern = "%";
  for (char c : AText) {
    // Each of LIKE's wildcards is wrapped in brackets. For example, "Bar 50%" gives "%Bar 50[%]%"
    // and "[Desk]" gives "%[[]Desk]%".
    if (c == '%' || c == '_' || c == '[')
      pattern += String("[") + c + "]";
    else
      pattern += c;
  }
  return pattern + "%";
}

}  // namespace

const THostSuitePrograms& DefaultHostSuitePrograms() {
  // A function-local static, built on first use and shared by every caller.
  static const THostSuitePrograms programs = {"Marketing", "Reception", "Cashier",
                                              "Import",    "Hotel Setup", "Management"};
  return programs;
}

void SetTraceWait(TTraceWait AWait) {
  std::lock_guard<std::mutex> guard(gWaitLock);
  TraceWait() = std::move(AWait);
}

void TDbProcess::SelectErrorStatus() {
  SetStatement(*this, {"/*" + ClassName() + ".SelectErrorStatus*/SELECT @@ERROR, @@SPID"});
}

int TDbProcess::GetErrorStatus(TXState* AState) {
  int result = 0;
  try {
    // The state is bound before the statement is set, so the query reports on that state's own
    // connection.
    SetState(AState);
    SelectErrorStatus();
    Open();
    // Without a row, FError and FSPId keep their earlier values and the answer stays 0.
    if (!IsEmpty()) {
      FError = Fields(0).AsInteger();
      FSPId = Fields(1).AsInteger();
      result = FError;
    }
  } catch (...) {
    // FError is left as it was. Only the process id and the answer mark the failure.
    FSPId = -1;
    result = -1;
  }
  try {
    Close();
  } catch (...) {
    // Closing buffered rows does not fail; nothing may reach the caller.
  }
  return result;
}

void TDbProcess::SelectProcessInfo(int SPId) {
  SetStatement(*this, {
      "/*" + ClassName() +
          ".SelectProcessInfo*/SELECT spid, LTRIM(RTRIM(hostprocess)) AS hpid, LTRIM(RTRIM(hostname)) AS Terminal",
      ", LTRIM(RTRIM((select name from master..sysdatabases  WITH (NOLOCK) where dbid = "
      "master..sysprocesses.dbid))) as DatabaseName",
      ", LTRIM(RTRIM(program_name)) AS Program",
      "from master..sysprocesses  WITH (NOLOCK)",
      "where spid in (",
      "select blocked",
      "from master..sysprocesses  WITH (NOLOCK)",
      "where blocked <> 0 and spid = " + IntToStr(SPId) + ")",
  });
}

int TDbProcess::TraceProcessInfo(int SPId) {
  SelectProcessInfo(SPId);
  // Counts down once per Open. For example, if a blocker appears on the third open, the counter
  // goes 9, 8, 7 with two waits, and 7 is returned.
  int attemptsLeft = 10;
  do {
    --attemptsLeft;
    Open();
    // The tenth, empty result is neither closed nor waited for: the counter is 0 there, so the
    // query stays open on it.
    if (IsEmpty() && attemptsLeft > 0) {
      Close();
      WaitBetweenAttempts(200);
    }
  } while (!(Active() && !IsEmpty()) && attemptsLeft > 0);
  return attemptsLeft;
}

THostSuitePrograms TDbProcess::HostSuitePrograms() {
  // The value is trimmed as a whole here, and each name is trimmed again below.
  const String configured =
      State() != nullptr ? Trim(State()->GetServiceParam("DBProcess", "HostSuitePrograms", String())) : String();
  if (configured.empty()) return DefaultHostSuitePrograms();
  TStringList names;
  names.Delimiter = ';';
  // With a strict delimiter, only ';' splits the text, so a name such as "Hotel Setup" stays
  // whole.
  names.StrictDelimiter = true;
  names.SetDelimitedText(configured);
  THostSuitePrograms programs;
  int count = 0;
  for (int i = 0; i < names.Count(); ++i) {
    const String name = Trim(names[i]);
    // Empty pieces such as the one between ";;" are skipped and not counted.
    if (name.empty()) continue;
    // Names past the sixth are still counted, so that too many names fail the check below, but
    // they are not stored.
    if (count < 6) programs[count] = name;
    ++count;
  }
  if (count != 6)
    throw Exception(ClassName() +
                    ".SelectMirvanoConnections: The key HostSuitePrograms of section DBProcess must name six "
                    "programs separated by \";\".");
  return programs;
}

void TDbProcess::SelectConnections(const String& AMethod, const String& ADatabaseName) {
  std::vector<String> lines = {
      "/*" + ClassName() + "." + AMethod +
          "*/SELECT p.spid, LTRIM(RTRIM(p.program_name)) AS Program, d.name AS DatabaseName",
      "FROM master..sysprocesses p WITH (NOLOCK)",
      "JOIN master..sysdatabases d ON d.dbid = p.dbid",
      "WHERE d.name = :DatabaseName",
  };
  if (AMethod == "SelectMirvanoConnections") {
    const THostSuitePrograms programs = HostSuitePrograms();
    String tests;
    for (size_t i = 0; i < programs.size(); ++i)
      tests += String(i == 0 ? "" : " OR ") + "p.program_name LIKE :Program" + IntToStr(static_cast<int>(i) + 1);
    lines.push_back("AND (" + tests + ")");
    SetStatement(*this, lines);
    // The pattern values are set after SetStatement, which replaces the whole statement.
    for (size_t i = 0; i < programs.size(); ++i)
      ParamByName("Program" + IntToStr(static_cast<int>(i) + 1)).SetAsString(ContainsPattern(programs[i]));
  } else {
    // The own process id comes from the state, so the query needs one bound.
    if (State() == nullptr) throw Exception(ClassName() + "." + AMethod + ": The query has no state.");
    lines.push_back("AND p.spid <> " + IntToStr(State()->SPID()));
    SetStatement(*this, lines);
  }
  // Both branches end here, so every connection list takes the database name as a parameter.
  ParamByName("DatabaseName").SetAsString(ADatabaseName);
}

void TDbProcess::SelectMirvanoConnections(const String& ADatabaseName) {
  SelectConnections("SelectMirvanoConnections", ADatabaseName);
}

void TDbProcess::SelectAllConnections(const String& ADatabaseName) {
  SelectConnections("SelectAllConnections", ADatabaseName);
}

}  // namespace mirvano
