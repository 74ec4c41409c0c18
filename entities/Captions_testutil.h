// Test helpers of the caption and settings units: a language table that holds
// for the lifetime of the object, and a message sink that collects texts.
#pragma once

#include <map>
#include <vector>

#include "platform/rtl/ResStrings.h"
#include "platform/vcl/Dialogs.h"

namespace mirvano {

// Installs a language table; the base language comes back at the end.
class TLanguageScope {
 public:
  explicit TLanguageScope(std::map<String, String> ATable) { SetLanguageTable(std::move(ATable)); }
  ~TLanguageScope() { SetLanguageTable({}); }
  TLanguageScope(const TLanguageScope&) = delete;
  TLanguageScope& operator=(const TLanguageScope&) = delete;
};

// Collects every message box text while it lives.
class TCollectedMessages {
 public:
  TCollectedMessages() {
    FPrevious = SetMessageSink([this](const String& AText) { Texts.push_back(AText); });
  }
  ~TCollectedMessages() { SetMessageSink(FPrevious); }
  TCollectedMessages(const TCollectedMessages&) = delete;
  TCollectedMessages& operator=(const TCollectedMessages&) = delete;

  std::vector<String> Texts;

 private:
  TMessageSink FPrevious;
};

}  // namespace mirvano
