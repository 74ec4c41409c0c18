/*
 * Keeps a tree of owned components, where an owner deletes the components it holds, and each
 * component may be linked both ways to others for removal notices. Inserting a component first
 * checks that its name is unique among the new owner's components, ignoring case, and only then
 * detaches it from its previous owner. Destruction runs in a fixed order: linked components are
 * unlinked and told of the removal, owned components are deleted newest first, and then the
 * component leaves its owner. Notification passes each insert or removal down through the owned
 * components.
 */
#include "platform/components/Components.h"

#include <algorithm>

#include "platform/rtl/Format.h"

namespace mirvano {

// The first character must be an ASCII letter or underscore, and the rest may also be digits:
// "_a1" passes, while "1a", "" and any non-ASCII byte fail.
bool IsValidIdent(const String& name) {
  if (name.empty()) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Tell those that asked; each removes itself from our list.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    auto& theirs = other->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError(Format("List index out of bounds (%d)", {index}));
  return components_[index];
}

int TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  const auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const String& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

// Renaming a component to its own name in another case passes, and empty names never clash; with
// no component, as on insertion, any match is a clash.
void TComponent::ValidateRename(TComponent* component, const String& current, const String& next) const {
  if (component != nullptr && SameText(current, next)) return;
  if (next.empty()) return;
  TComponent* found = FindComponent(next);
  if (found != nullptr && found != component)
    throw EComponentError(Format("A component named %s already exists", {next}));
}

void TComponent::SetName(const String& name) {
  // Compared exactly, so a change of case only still goes through ValidateRename, which lets it
  // pass.
  if (name_ == name) return;
  if (!name.empty() && !IsValidIdent(name))
    throw EComponentError(Format("'%s' is not a valid component name", {name}));
  if (owner_ != nullptr) owner_->ValidateRename(this, name_, name);
  name_ = name;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component == nullptr || component->owner_ == this) return;
  ValidateRename(nullptr, String(), component->name_);
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component == nullptr || component->owner_ != this) return;
  Notification(component, opRemove);
  components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    // Owner is cleared before delete so the child's destructor does not call RemoveComponent on
    // this list.
    c->owner_ = nullptr;
    delete c;
  }
}

// Links both ways without duplicates, so the destruction of either side tells the other.
void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
    freeNotifies_.push_back(component);
  auto& theirs = component->freeNotifies_;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component == nullptr) return;
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
  auto& theirs = component->freeNotifies_;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component != nullptr) {
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component),
                        freeNotifies_.end());
  }
  // Forward to the owned components; the list may change underneath.
  for (size_t i = components_.size(); i-- > 0;) {
    // A handler may remove components, so the index is rechecked against the current size instead
    // of relying on an iterator.
    if (i >= components_.size()) continue;
    if (components_[i] != component) components_[i]->Notification(component, operation);
  }
}

}  // namespace mirvano
