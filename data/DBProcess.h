// A base query that asks the server about its own processes: the error
// status and process id of a connection, the process that blocks another
// one, and the connections of the host suite's programs or of all other
// programs to a database.
//
// The Select... operations only set the statement (replacing it); the caller
// opens the query. Texts reach the statements as parameters; only process ids
// that the system reads from the server are written into the text.
#pragma once

#include <array>
#include <functional>

#include "data/BaseX.h"

namespace mirvano {

// The host suite's desktop programs whose connections
// SelectMirvanoConnections lists: each name matches as a part of the server's
// program name. A connection file may name others in section "DBProcess",
// key "HostSuitePrograms": six names separated by ";".
using THostSuitePrograms = std::array<String, 6>;
// "Marketing", "Reception", "Cashier", "Import", "Hotel Setup", "Management".
const THostSuitePrograms& DefaultHostSuitePrograms();

// How TraceProcessInfo waits between its attempts; by default the calling
// thread sleeps. An empty function restores the default (tests pass their
// own, so they don't sleep).
using TTraceWait = std::function<void(int AMilliseconds)>;
void SetTraceWait(TTraceWait AWait);

class TDbProcess : public TBaseQuery {
 public:
  // Bound to AState when given, otherwise to the default state.
  explicit TDbProcess(TComponent* AOwner, TXState* AState = nullptr) : TBaseQuery(AOwner, AState) {}
  MIRVANO_CLASS_NAME(TDbProcess)

  // "/*TDbProcess.SelectErrorStatus*/SELECT @@ERROR, @@SPID".
  void SelectErrorStatus();
  // Binds the query to AState and reads its error status and process id.
  // Answers the error number (0 without a row). Never fails: on any failure
  // SPId becomes -1 and the answer is -1. The query is closed afterwards.
  int GetErrorStatus(TXState* AState);
  // The statement that answers the process by which SPId is blocked (spid,
  // hpid, Terminal, DatabaseName, Program), or no row.
  void SelectProcessInfo(int SPId);
  // Opens the blocking-process statement for SPId up to ten times, waiting
  // 200 ms after each attempt without a row while attempts are left. Answers
  // the attempts left: a blocker found at attempt k (1 to 9) gives 10 - k
  // and leaves the query open on its row; 0 means the tenth attempt ran (its
  // result is left open). Failures pass to the caller.
  int TraceProcessInfo(int SPId);
  // Process id, program and database name of every connection to the
  // database ADatabaseName whose program is one of the host suite's.
  void SelectMirvanoConnections(const String& ADatabaseName);
  // The same for every connection to ADatabaseName except the one of this
  // query's own state.
  void SelectAllConnections(const String& ADatabaseName);

  // The process id the last GetErrorStatus read; -1 after a failed read.
  int SPId() const { return FSPId; }
  int Error() const { return FError; }
  // A thread that the caller associates with this query; not used here.
  TObject* Thread() const { return FThread; }
  void SetThread(TObject* Value) { FThread = Value; }

 private:
  // The selection and join that both connection lists share, for the
  // operation AMethod.
  void SelectConnections(const String& AMethod, const String& ADatabaseName);
  THostSuitePrograms HostSuitePrograms();

  int FError = 0;
  int FSPId = 0;
  TObject* FThread = nullptr;  // not owned
};

}  // namespace mirvano
