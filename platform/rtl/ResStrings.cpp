#include "platform/rtl/ResStrings.h"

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
  std::ifstream in(AFileName, std::ios::binary);
  if (!in) throw Exception(Format("Language file %s cannot be read", {AFileName}));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw Exception(Format("Language file %s cannot be read", {AFileName}));
  SetLanguageTable(ParseLanguageText(text.str(), AFileName));
}

}  // namespace mirvano
