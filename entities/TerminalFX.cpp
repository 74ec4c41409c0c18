/*
 * Covers workstation rows: registering a workstation, locating rows, and reading or writing the
 * night-audit and terminate-all flags. The flags are read as COUNT queries on Terminals. Two
 * unit-level pointers exist: a lazily made shared instance, and an observer that Initialization
 * creates and Finalization deletes. On a reconnect message the observer calls
 * DoStateReconnectAllowedCheck, which queries Terminals through IsNightAuditRunning to decide
 * whether the announcing state may keep its reconnect.
 */
#include "entities/TerminalFX.h"

#include <memory>

#include "data/DBState.h"
#include "data/MirvanoFX.h"
#include "foundation/FileLog.h"

namespace mirvano {

namespace {

TTerminalFX* gShared = nullptr;
TerminalFX::TStateObserver* gStateObserver = nullptr;

}  // namespace

TTerminalFX::TTerminalFX(TComponent* AOwner, TXState* AState) : TBaseTerminalsFX(AOwner, AState) { NameAfterClass(); }

void TTerminalFX::Connect(const String& ATerminalName) {
  // Closing first lets the Name set next act as the filter of the following Open, so the read
  // returns only this workstation's row.
  Close();
  Properties()->SetName(ATerminalName);
  Open();
  // No matching row: the query is closed again and an insert with this name is prepared instead.
  if (IsEmpty()) {
    Close();
    Insert();
    Properties()->SetName(ATerminalName);
    Properties()->SetNightAuditRunning(false);
  } else if (Properties()->TerminateOnce()) {
    Close();
    Edit();
    Properties()->SetTerminateOnce(false);
  }
}

bool TTerminalFX::FindName(const String& ATerminalName) {
  // Guards against Locate on a missing or closed client; the lookup ignores case, so "office"
  // finds "Office".
  if (!HasClient() || !Client()->Active()) return false;
  return Client()->Locate(MirvanoDef->Terminals()->Name(), Variant(ATerminalName), loCaseInsensitive);
}

bool TTerminalFX::GotoTerminateAll() {
  return Client()->Locate(MirvanoDef->Terminals()->TerminateAll(), Variant(true));
}

void TTerminalFX::DoStateReconnectAllowedCheck(TObject* Sender) {
  auto* state = dynamic_cast<TDbState*>(Sender);
  if (state == nullptr) return;
  // Reset to True first, so an earlier refusal does not stick once the audit has ended.
  state->SetReconnectAllowed(true);
  if (IsNightAuditRunning(nullptr)) {
    state->SetReconnectAllowed(false);
    LogMethodText(LogSink, letDebug, state->ClassName() + ".DoStateReconnectAllowedCheck",
                  "SQLConnection not reconnected. NightAudit Is Running!");
  }
}

// Every failure, including a missing table or a broken connection, answers False, and the
// reconnect check then allows the reconnect.
bool TTerminalFX::IsNightAuditRunning(TXState* AState) {
  try {
    TBaseQuery query(nullptr, AState);
    query.SQL().Add("/*" + StaticClassName() +
                    ".GetNightAuditRunning*/ SELECT COUNT(*) FROM Terminals  WITH (NOLOCK) WHERE NightAuditRunning>0");
    query.Open();
    return query.Fields(0).AsInteger() > 0;
  } catch (...) {
    // A night audit that cannot be read counts as none.
    return false;
  }
}

bool TTerminalFX::GetTerminateAll(TSQLConnection* ASQLConnection) {
  TExtSQLQuery query(nullptr);
  if (ASQLConnection != nullptr) query.SetSQLConnection(ASQLConnection);
  // The tag names the query class, giving "TExtSQLQuery.GetTerminateAll", unlike the night-audit
  // check, which names TTerminalFX.
  query.SQL().Add("/*" + query.ClassName() +
                  ".GetTerminateAll*/SELECT COUNT (*) FROM Terminals  WITH (NOLOCK) WHERE TerminateAll>0");
  query.Open();
  return query.Fields(0).AsInteger() > 0;
}

bool TTerminalFX::SetNightAuditRunning(TXState* XState, const String& ATerminal, bool Running) {
  TTerminalFX terminal(nullptr, XState);
  TTerminalsAccess* row = terminal.Properties();
  // The Name set before Open limits the client to this workstation's row; an empty result means
  // the row has to be inserted.
  if (Running) {
    row->SetName(ATerminal);
    TBasicClient* client = terminal.Client();
    client->Open();
    if (client->IsEmpty()) {
      client->Insert();
      row->SetName(ATerminal);
    } else {
      client->Edit();
    }
    row->SetTerminateOnce(false);
    row->SetNightAuditRunning(true);
    try {
      // Failed rows that do not raise count as a failure too.
      return client->ExtApplyUpdates();
    } catch (...) {
      return false;
    }
  }
  // This path sets no Name, so the prepared update reaches every row of Terminals.
  terminal.Edit();
  row->SetTerminateOnce(false);
  row->SetNightAuditRunning(false);
  // Reports True only when at least one row changed, so an empty table answers False.
  return terminal.ExecSQL(false, true) > 0;
}

TTerminalFX* TTerminalFX::Shared() {
  if (gShared == nullptr) {
    // Bound to whichever state is the default at the first call; later changes of the default do
    // not rebind it.
    auto instance = std::make_unique<TTerminalFX>(nullptr, TXState::GetDefaultState());
    instance->Client()->Open();
    gShared = instance.release();
  }
  return gShared;
}

namespace TerminalFX {

void TStateObserver::Update(int Msg, void* Data) {
  TMirvanoObserver::Update(Msg, Data);
  // Any other message gets only the inherited handling, so Terminals is queried only on
  // reconnects.
  if (Msg == bmStateReconnect) TTerminalFX::DoStateReconnectAllowedCheck(static_cast<TObject*>(Data));
}

void TUnitController::Initialization() {
  gShared = nullptr;
  gStateObserver = new TStateObserver();
}

void TUnitController::Finalization() {
  delete gShared;
  gShared = nullptr;
  delete gStateObserver;
  gStateObserver = nullptr;
}

}  // namespace TerminalFX

}  // namespace mirvano
