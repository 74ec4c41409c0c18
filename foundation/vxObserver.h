// A minimal subject/observer pair. A subject keeps its observers in attach
// order and passes each a message code and a data pointer; an observer
// forwards what it receives to the handlers its owner installs, or a subclass
// overrides Update and Call.
#pragma once

#include <any>
#include <functional>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace mirvano {

class TvxSubject;
class TvxObserver;

// Run-time values handed to Call; an empty std::any stands for nil.
using TvxValueArray = std::vector<std::any>;

using TvxUpdateNotifyEvent = std::function<void(TvxObserver* Sender, int Msg, void* Data)>;
using TvxCallNotifyEvent =
    std::function<void(TvxObserver* Sender, int Msg, TObject* Caller, TvxValueArray Data)>;

class TvxObserver : public TObject {
 public:
  TvxObserver();
  // Detaches from the subject first, so no subject keeps a freed observer.
  ~TvxObserver() override;
  TvxObserver(const TvxObserver&) = delete;
  TvxObserver& operator=(const TvxObserver&) = delete;
  MIRVANO_CLASS_NAME(TvxObserver)

  void BeginUpdate() { ++FUpdateCount; }
  // Never goes below zero.
  void EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
  }
  bool IsUpdating() const { return FUpdateCount > 0; }

  // Calls OnUpdate(this, Msg, Data) when set and not updating.
  virtual void Update(int Msg, void* Data);
  // Calls OnCall(this, Msg, Caller, Data) when set, updating or not.
  virtual void Call(int Msg, TObject* Caller, TvxValueArray Data);

  TvxSubject* Subject() const { return FSubject; }
  // Detaches from the current subject, then attaches to `value` (when not
  // null): setting the same subject again moves the observer to the end.
  void SetSubject(TvxSubject* value);

  TvxUpdateNotifyEvent OnUpdate;
  TvxCallNotifyEvent OnCall;

 private:
  friend class TvxSubject;
  int FUpdateCount = 0;
  TvxSubject* FSubject = nullptr;
};

class TvxSubject : public TObject {
 public:
  TvxSubject() = default;
  // Detaches every observer (last first); the observers are not freed.
  ~TvxSubject() override;
  TvxSubject(const TvxSubject&) = delete;
  TvxSubject& operator=(const TvxSubject&) = delete;
  MIRVANO_CLASS_NAME(TvxSubject)

  // Ignores null and observers already attached. An observer attached to
  // another subject leaves that one first.
  void Attach(TvxObserver* AObserver);
  void Detach(TvxObserver* AObserver);
  bool HasObserver(const TvxObserver* AObserver) const;
  // A new plain observer with OnUpdate set, attached; the caller owns it.
  TvxObserver* CreateAttached(TvxUpdateNotifyEvent AOnUpdate);
  void Clear();

  // When enabled: Update(Msg, Data) and then Call(Msg, nil, [Data]) on each
  // observer in list order. A failure ends the notification; its message is
  // replaced by "<subject class>.Notify: <position>" and it is raised again.
  // The number of observers is taken at the start; observers attached or
  // detached meanwhile never make it read past the end of the list.
  void Notify(int Msg, void* Data);
  // When enabled: Call(Msg, Caller, Data) on each observer; a failure passes
  // on unchanged.
  void Notify(int Msg, TObject* Caller, const TvxValueArray& Data);

  int Count() const { return static_cast<int>(FList.size()); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  // Out-of-range positions raise EListError.
  TvxObserver* Observers(int index) const;
  // Replaces the observer at `index`: the former one is detached, the new
  // one leaves its former subject (or its other place here) and takes the
  // position. Null removes the entry.
  void SetObservers(int index, TvxObserver* observer);

 private:
  std::vector<TvxObserver*> FList;
  bool FEnabled = true;
};

}  // namespace mirvano
