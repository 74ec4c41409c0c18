// Base of the static tool classes (TFileCL, TString, ...): they hold only
// class-level operations and are never instantiated.
#pragma once

namespace mirvano {

class TBaseCL {
 public:
  TBaseCL() = delete;
};

}  // namespace mirvano
