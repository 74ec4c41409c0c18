// The workstations: the entity of table Terminals, and the terminal observer
// that decides whether a connection state may keep a reopened connection.
//
// One row per workstation, by Name: the night-audit flag (a night audit runs
// while any row has NightAuditRunning above 0), the terminate flags and the
// workstation's cash desk. A state that reopened its connection announces
// message 40 on the global broadcaster; the terminal observer allows the
// reconnect unless a night audit is running, which it reads from Terminals
// every time. Without this observer no reconnect is ever kept.
#pragma once

#include "data/DataComponents.h"
#include "entities/BaseTerminalsFX.h"
#include "foundation/MirvanoBroadcaster.h"
#include "foundation/UnitController.h"

namespace mirvano {

class TSQLConnection;

class TTerminalFX : public TBaseTerminalsFX {
 public:
  // Bound to AState when given, otherwise to the default state; named after
  // its class.
  explicit TTerminalFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TTerminalFX)

  // Prepares the write that registers workstation ATerminalName and leaves it
  // pending on the closed query (the caller runs it with ExecSQL): an insert
  // with NightAuditRunning False when no row has that name; an update that
  // sets TerminateOnce False for that name when its row has TerminateOnce
  // True; otherwise nothing is pending. Reads the row through the query.
  void Connect(const String& ATerminalName);
  // Moves the open client dataset to the row whose Name equals ATerminalName
  // without regard to case; False when none is found or the client is closed.
  bool FindName(const String& ATerminalName);
  // Moves the open client dataset to the first row whose TerminateAll is
  // True; False when there is none.
  bool GotoTerminateAll();

  // The reconnect decision for message 40: when Sender is a connection state,
  // sets its ReconnectAllowed True, or False (with a debug trace) while a
  // night audit is running. Anything else is left alone.
  static void DoStateReconnectAllowedCheck(TObject* Sender);
  // True when at least one Terminals row has NightAuditRunning above 0; False
  // otherwise and on any failure. Null AState means the default state.
  static bool IsNightAuditRunning(TXState* AState);
  // True when at least one Terminals row has TerminateAll above 0, read on
  // the default state or on ASQLConnection when given. Failures pass on.
  static bool GetTerminateAll(TSQLConnection* ASQLConnection);
  // Running True: marks workstation ATerminal (its row made when missing) as
  // running the night audit, with TerminateOnce False, through the client's
  // updates on XState; False when applying fails (the failure is kept in).
  // Running False: clears NightAuditRunning and TerminateOnce on every row of
  // Terminals (ATerminal is not used); True when a row changed. Failures pass
  // on.
  static bool SetNightAuditRunning(TXState* XState, const String& ATerminal, bool Running);
  // The unit's instance with all rows of Terminals open in its client
  // dataset: made on the first call, without owner, on the default state of
  // that moment; freed when the unit shuts down.
  static TTerminalFX* Shared();
};

namespace TerminalFX {

// The terminal observer: answers message 40 with the reconnect decision
// (Data is the announcing object as a TObject).
class TStateObserver : public TMirvanoObserver {
 public:
  MIRVANO_CLASS_NAME(TStateObserver)
  void Update(int Msg, void* Data) override;
};

class TUnitController {
 public:
  static constexpr TUnitControllerTags Tags = ControllerTags(0, 0);
  // No shared instance; creates the terminal observer, which attaches itself
  // to the global broadcaster.
  static void Initialization();
  // Frees the shared instance when there is one, then the observer.
  static void Finalization();
};

}  // namespace TerminalFX

}  // namespace mirvano
