// Sets (or unsets) an environment variable for the lifetime of the object and
// puts the former value back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace mirvano::testing {

class TScopedEnv {
 public:
  // No value unsets the variable.
  TScopedEnv(const char* name, std::optional<std::string> value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  // nullptr unsets the variable.
  TScopedEnv(const char* name, const char* value)
      : TScopedEnv(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt) {}
  ~TScopedEnv() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

}  // namespace mirvano::testing
