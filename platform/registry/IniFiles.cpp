#include "platform/registry/IniFiles.h"

#include "platform/rtl/AnsiCodePage.h"

#ifdef _WIN32
#include <windows.h>
#include <vector>
#else
#include <ini.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#endif

namespace mirvano {

namespace {

bool ValidUtf8(const String& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    if (c < 0x80)
      n = 0;
    else if ((c >> 5) == 0x6)
      n = 1;
    else if ((c >> 4) == 0xE)
      n = 2;
    else if ((c >> 3) == 0x1E)
      n = 3;
    else
      return false;
    if (i + n >= s.size() && n > 0) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += n + 1;
  }
  return true;
}

String ToText(const String& raw) { return ValidUtf8(raw) ? raw : AnsiToUtf8(raw); }

}  // namespace

#ifdef _WIN32

TIniFile::TIniFile(const String& AFileName) : FFileName(AFileName) {}
TIniFile::~TIniFile() = default;

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) const {
  std::vector<char> buffer(2048);
  const std::string file = Utf8ToAnsi(FFileName);
  const DWORD n = GetPrivateProfileStringA(Utf8ToAnsi(Section).c_str(), Utf8ToAnsi(Ident).c_str(),
                                           Utf8ToAnsi(Default).c_str(), buffer.data(),
                                           static_cast<DWORD>(buffer.size()), file.c_str());
  return ToText(String(buffer.data(), n));
}

bool TIniFile::SectionExists(const String& Section) const {
  std::vector<char> buffer(4096);
  const DWORD n = GetPrivateProfileSectionA(Utf8ToAnsi(Section).c_str(), buffer.data(),
                                            static_cast<DWORD>(buffer.size()), Utf8ToAnsi(FFileName).c_str());
  return n > 0;
}

bool TIniFile::ValueExists(const String& Section, const String& Ident) const {
  const String marker = "\x01\x02missing\x02\x01";
  return ReadString(Section, Ident, marker) != marker;
}

#else

namespace {

// The reader library is built for its own dialect: an indented line continues
// the value above it, " ;" starts a comment inside a value. The lines are
// brought to the Windows rules before it sees them: leading blanks go, and a
// ";" after the "=" is handed over as kKeptSemicolon and restored with the
// value.
constexpr char kKeptSemicolon = '\x01';

struct TIniSource {
  std::string Text;
  size_t Pos = 0;
};

char* ReadIniLine(char* str, int num, void* stream) {
  auto& source = *static_cast<TIniSource*>(stream);
  if (source.Pos >= source.Text.size() || num <= 1) return nullptr;
  size_t end = source.Text.find('\n', source.Pos);
  end = end == std::string::npos ? source.Text.size() : end + 1;
  std::string line = source.Text.substr(source.Pos, end - source.Pos);
  source.Pos = end;
  const size_t first = line.find_first_not_of(" \t");
  line.erase(0, first == std::string::npos ? line.size() : first);
  const size_t eq = line.find('=');
  if (eq != std::string::npos && !line.empty() && line[0] != '[' && line[0] != ';')
    for (size_t i = eq + 1; i < line.size(); ++i)
      if (line[i] == ';') line[i] = kKeptSemicolon;
  const size_t n = std::min(line.size(), static_cast<size_t>(num - 1));
  line.copy(str, n);
  str[n] = '\0';
  return str;
}

// A value as the Windows profile routines give it: one pair of enclosing
// quotation marks (both double or both single) is dropped.
String WindowsValue(const char* raw) {
  String value = raw != nullptr ? raw : "";
  for (char& c : value)
    if (c == kKeptSemicolon) c = ';';
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

int OnEntry(void* user, const char* section, const char* name, const char* value) {
  auto& sections = *static_cast<std::map<String, std::map<String, String>>*>(user);
  auto& keys = sections[LowerCase(section)];
  if (name == nullptr) return 1;  // a section without keys
  const String key = LowerCase(name);
  if (keys.count(key) == 0) keys[key] = ToText(WindowsValue(value));
  return 1;
}
}  // namespace

TIniFile::TIniFile(const String& AFileName) : FFileName(AFileName) {
  // A missing or unreadable file reads as empty; lines the reader cannot
  // take are skipped.
  std::ifstream file(FFileName, std::ios::binary);
  if (!file) return;
  TIniSource source;
  source.Text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  ini_parse_stream(ReadIniLine, &source, OnEntry, &FSections);
}

TIniFile::~TIniFile() = default;

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) const {
  auto s = FSections.find(LowerCase(Section));
  if (s == FSections.end()) return Default;
  auto k = s->second.find(LowerCase(Ident));
  return k == s->second.end() ? Default : k->second;
}

bool TIniFile::SectionExists(const String& Section) const { return FSections.count(LowerCase(Section)) != 0; }

bool TIniFile::ValueExists(const String& Section, const String& Ident) const {
  auto s = FSections.find(LowerCase(Section));
  return s != FSections.end() && s->second.count(LowerCase(Ident)) != 0;
}

#endif

}  // namespace mirvano
