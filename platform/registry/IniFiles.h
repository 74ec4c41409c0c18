// A reader of INI files with the Windows rules: section and key names
// compare without regard to case, the first occurrence of a key counts, and
// a missing file reads as empty. On Windows the system's profile routines
// read the file; elsewhere it is read once, when the reader is created.
// Values that are not valid UTF-8 are taken as the ANSI code page.
#pragma once

#include <map>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace mirvano {

class TIniFile : public TObject {
 public:
  explicit TIniFile(const String& AFileName);
  ~TIniFile() override;
  MIRVANO_CLASS_NAME(TIniFile)

  const String& FileName() const { return FFileName; }
  String ReadString(const String& Section, const String& Ident, const String& Default) const;
  // Whether the section holds a key.
  bool SectionExists(const String& Section) const;
  bool ValueExists(const String& Section, const String& Ident) const;

 private:
  String FFileName;
#ifndef _WIN32
  // lower-case section -> lower-case key -> value
  std::map<String, std::map<String, String>> FSections;
#endif
};

}  // namespace mirvano
