// Components: objects in an ownership tree. An owner frees what it owns when
// it is freed; names are unique among the components of one owner; a
// component can ask to be told when another one is freed.
#pragma once

#include <vector>

#include "platform/rtl/SysUtils.h"

namespace mirvano {

// "A component named %s already exists", "'%s' is not a valid component name".
MIRVANO_DECLARE_EXCEPTION(EComponentError, Exception);

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : unsigned { csDestroying = 1, csLoading = 2, csDesigning = 4 };

class TComponent : public TObject {
 public:
  // Joins `owner` (when given), which will free it.
  explicit TComponent(TComponent* owner = nullptr);
  // Tells every component that asked for it (Notification with opRemove),
  // frees the owned components (last first), then leaves the owner.
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  MIRVANO_CLASS_NAME(TComponent)

  TComponent* Owner() const { return owner_; }
  const String& Name() const { return name_; }
  // An identifier (letters, digits, "_", no leading digit) or empty; unique,
  // without regard to case, among the owner's components.
  void SetName(const String& name);
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  // The owned component of that name (case ignored), or null.
  TComponent* FindComponent(const String& name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Frees the owned components, last first.
  void DestroyComponents();

  // Both components are told when the other is freed.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  unsigned ComponentState() const { return state_; }
  // Marks the component as being freed.
  void Destroying() { state_ |= csDestroying; }
  long Tag = 0;

 protected:
  // Told about components inserted into or removed from this owner, and
  // about freed components this one asked to hear of. The base forwards to
  // the owned components.
  virtual void Notification(TComponent* component, TOperation operation);

 private:
  void ValidateRename(TComponent* component, const String& current, const String& next) const;
  TComponent* owner_ = nullptr;
  String name_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  unsigned state_ = 0;
};

// Whether `name` is an identifier: a letter or "_" and then letters, digits
// and "_".
bool IsValidIdent(const String& name);

}  // namespace mirvano
