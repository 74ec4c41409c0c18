// Tags of the unit controllers: every unit with module-wide state has a
// class TUnitController (in a namespace named after the unit) with two
// class-level procedures, Initialization and Finalization, which the unit
// list calls at load and unload. The tags below are declarative data that
// each controller carries; start-up and shut-down never read them: the
// order is that of the unit list.
#pragma once

#include <optional>

namespace mirvano {

// Tags a class as a unit controller.
struct UnitControllerAttribute {};

struct TCommonAttribute {
  constexpr explicit TCommonAttribute(int AIndex) : Index(AIndex) {}
  int Index;
};

// Init(n) on Initialization, Done(n) on Finalization.
struct InitAttribute : TCommonAttribute {
  using TCommonAttribute::TCommonAttribute;
};
struct DoneAttribute : TCommonAttribute {
  using TCommonAttribute::TCommonAttribute;
};

// The tags one controller carries.
struct TUnitControllerTags {
  std::optional<UnitControllerAttribute> UnitController;
  std::optional<InitAttribute> Init;
  std::optional<DoneAttribute> Done;
};

// A controller tagged as such, with Init(init) and Done(done).
constexpr TUnitControllerTags ControllerTags(int init, int done) {
  return TUnitControllerTags{UnitControllerAttribute{}, InitAttribute(init), DoneAttribute(done)};
}

// A controller that carries no tags at all.
inline constexpr TUnitControllerTags NoControllerTags{};

}  // namespace mirvano
