// Helpers of the caption units: arrays of resource strings named
// "<prefix>.<index>", loaded into arrays of texts.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/SystemTL.h"
#include "platform/rtl/ResStrings.h"

namespace mirvano {

// The resource string "<APrefix>.<AIndex>" with its base text ADefault.
inline String LoadIndexedResString(const char* APrefix, std::size_t AIndex, const char* ADefault) {
  return LoadResString(String(APrefix) + "." + std::to_string(AIndex), ADefault);
}

// Loads ATarget[i] from the resource string "<APrefix>.<i>" whose base text is
// ADefaults[i].
template <std::size_t N>
void LoadCaptionArray(const char* APrefix, const char* const (&ADefaults)[N], String (&ATarget)[N]) {
  for (std::size_t i = 0; i < N; ++i) ATarget[i] = LoadIndexedResString(APrefix, i, ADefaults[i]);
}

template <std::size_t N>
void ClearCaptionArray(String (&ATarget)[N]) {
  for (String& s : ATarget) String().swap(s);
}

// Empties every text of a column layout.
template <std::size_t N>
void ClearColumns(TColumnProperty (&AColumns)[N]) {
  for (TColumnProperty& c : AColumns) c = TColumnProperty();
}

}  // namespace mirvano
