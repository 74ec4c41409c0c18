#include "platform/rtl/ResStrings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/rtl/Format.h"

namespace mirvano {

namespace {

// Never destroyed: units read their texts from their shut-downs too, which
// may run after the static objects of this library are gone.
std::mutex& TableLock() {
  static std::mutex* const lock = new std::mutex;
  return *lock;
}
std::map<String, String>& Table() {
  static std::map<String, String>* const table = new std::map<String, String>;
  return *table;
}

[[noreturn]] void Malformed(const String& AFileName, int ALine, const String& AWhat) {
  throw Exception(Format("Language file %s, line %d: %s", {AFileName, ALine, AWhat}));
}

// The length of the well-formed UTF-8 sequence at `pos` (no overlong forms,
// no surrogates, nothing above U+10FFFF), or 0 when it is not one.
size_t Utf8SequenceAt(const String& s, size_t pos) {
  const auto byte = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const unsigned b0 = byte(pos);
  if (b0 < 0x80) return 1;
  size_t length;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
  return length;
}

// Fails naming the line of the first byte that is not UTF-8.
void CheckUtf8(const String& AText, const String& AFileName) {
  int lineNo = 1;
  for (size_t pos = 0; pos < AText.size();) {
    if (AText[pos] == '\n') ++lineNo;
    const size_t length = Utf8SequenceAt(AText, pos);
    if (length == 0)
      Malformed(AFileName, lineNo,
                Format("not UTF-8 text (byte %s)", {IntToHex(static_cast<unsigned char>(AText[pos]), 2)}));
    pos += length;
  }
}

[[noreturn]] void Unreadable(const String& AFileName, const String& AWhy) {
  throw Exception(Format("Language file %s cannot be read: %s", {AFileName, AWhy}));
}

}  // namespace

String LoadResString(const String& AName, const String& ADefault) {
  std::lock_guard<std::mutex> guard(TableLock());
  const auto& table = Table();
  auto it = table.find(AName);
  return it == table.end() ? ADefault : it->second;
}

String LoadResString(const TResString& ARes) { return LoadResString(String(ARes.Name), String(ARes.Default)); }

void SetLanguageTable(std::map<String, String> ATable) {
  std::lock_guard<std::mutex> guard(TableLock());
  Table().swap(ATable);
}

std::map<String, String> ParseLanguageText(const String& AText, const String& AFileName) {
  CheckUtf8(AText, AFileName);
  std::map<String, String> table;
  size_t pos = AText.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int lineNo = 0;
  while (pos < AText.size()) {
    size_t end = AText.find('\n', pos);
    if (end == String::npos) end = AText.size();
    String line = AText.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == String::npos) Malformed(AFileName, lineNo, "\"=\" missing");
    const String name = Trim(line.substr(0, eq));
    if (name.empty()) Malformed(AFileName, lineNo, "name missing");
    String text;
    for (size_t i = eq + 1; i < line.size(); ++i) {
      if (line[i] != '\\') {
        text += line[i];
        continue;
      }
      if (++i == line.size()) Malformed(AFileName, lineNo, "\"\\\" at the end of the line");
      switch (line[i]) {
        case 'r': text += '\r'; break;
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case '\\': text += '\\'; break;
        default: Malformed(AFileName, lineNo, Format("unknown escape \"\\%s\"", {String(1, line[i])}));
      }
    }
    table[name] = text;
  }
  return table;
}

void LoadLanguageFile(const String& AFileName) {
  // Read whole and checked before the table changes: a folder, a missing or
  // an unreadable file fails here and the table in use stays.
  std::error_code error;
  const auto status = std::filesystem::status(AFileName, error);
  if (error) Unreadable(AFileName, error.message());
  if (std::filesystem::is_directory(status)) Unreadable(AFileName, "it is a folder");
  std::ifstream in(AFileName, std::ios::binary);
  if (!in) Unreadable(AFileName, std::strerror(errno));
  std::ostringstream text;
  if (in.peek() != std::char_traits<char>::eof() && !(text << in.rdbuf())) Unreadable(AFileName, "read error");
  if (in.bad()) Unreadable(AFileName, "read error");
  SetLanguageTable(ParseLanguageText(text.str(), AFileName));
}

}  // namespace mirvano
