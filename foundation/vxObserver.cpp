#include "foundation/vxObserver.h"

#include <algorithm>

#include "platform/rtl/Format.h"

namespace mirvano {

TvxObserver::TvxObserver() = default;

TvxObserver::~TvxObserver() { SetSubject(nullptr); }

void TvxObserver::Update(int Msg, void* Data) {
  if (OnUpdate && !IsUpdating()) OnUpdate(this, Msg, Data);
}

void TvxObserver::Call(int Msg, TObject* Caller, TvxValueArray Data) {
  if (OnCall) OnCall(this, Msg, Caller, std::move(Data));
}

void TvxObserver::SetSubject(TvxSubject* value) {
  if (FSubject != nullptr) FSubject->Detach(this);
  if (value != nullptr) value->Attach(this);
}

TvxSubject::~TvxSubject() { Clear(); }

void TvxSubject::Attach(TvxObserver* AObserver) {
  if (AObserver == nullptr || HasObserver(AObserver)) return;
  // An observer has one subject: the former one lets it go, so that no list
  // keeps an observer whose destructor would not find it.
  if (AObserver->FSubject != nullptr && AObserver->FSubject != this) AObserver->FSubject->Detach(AObserver);
  FList.push_back(AObserver);
  AObserver->FSubject = this;
}

void TvxSubject::Detach(TvxObserver* AObserver) {
  if (AObserver == nullptr) return;
  auto it = std::find(FList.begin(), FList.end(), AObserver);
  if (it != FList.end()) FList.erase(it);
  if (AObserver->FSubject == this) AObserver->FSubject = nullptr;
}

bool TvxSubject::HasObserver(const TvxObserver* AObserver) const {
  return std::find(FList.begin(), FList.end(), AObserver) != FList.end();
}

TvxObserver* TvxSubject::CreateAttached(TvxUpdateNotifyEvent AOnUpdate) {
  auto* observer = new TvxObserver();
  observer->OnUpdate = std::move(AOnUpdate);
  Attach(observer);
  return observer;
}

void TvxSubject::Clear() {
  while (!FList.empty()) FList.back()->SetSubject(nullptr);
}

void TvxSubject::Notify(int Msg, void* Data) {
  if (!FEnabled) return;
  const int count = Count();
  for (int i = 0; i < count && i < Count(); ++i) {
    TvxObserver* observer = FList[i];
    try {
      observer->Update(Msg, Data);
      // The observer may have been detached by its own Update.
      if (i < Count() && FList[i] == observer) {
        TvxValueArray values(1);
        if (Data != nullptr) values[0] = Data;
        observer->Call(Msg, nullptr, std::move(values));
      }
    } catch (Exception& e) {
      e.SetMessage(Format("%s.Notify: %d", {ClassName(), i}));
      throw;
    }
  }
}

void TvxSubject::Notify(int Msg, TObject* Caller, const TvxValueArray& Data) {
  if (!FEnabled) return;
  const int count = Count();
  for (int i = 0; i < count && i < Count(); ++i) FList[i]->Call(Msg, Caller, Data);
}

TvxObserver* TvxSubject::Observers(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
  return FList[index];
}

void TvxSubject::SetObservers(int index, TvxObserver* observer) {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
  TvxObserver* former = FList[index];
  if (former == observer) return;
  // Every entry stays linked to this subject and appears once, so a freed
  // observer always leaves the list and Clear always ends.
  if (observer != nullptr && observer->FSubject != nullptr) observer->FSubject->Detach(observer);
  // Detaching the new observer from this list moves the entries behind it.
  const auto at = std::find(FList.begin(), FList.end(), former);
  const auto position = at - FList.begin();
  FList.erase(at);
  if (former->FSubject == this) former->FSubject = nullptr;
  if (observer == nullptr) return;
  FList.insert(FList.begin() + position, observer);
  observer->FSubject = this;
}

}  // namespace mirvano
