// Resource strings and the replaceable language table.
//
// A resource string is a display text with a name and a default in the base
// language, compiled into the unit that shows it. A unit reads its resource
// strings with LoadResString, which answers the text of the current language
// table for the name, or the default when the table has none. The host
// switches the language by loading another table (LoadLanguageFile or
// SetLanguageTable) and then asks the units to read their texts again.
//
// Language files are UTF-8 text, one resource string a line:
//
//     # a comment line; empty lines are skipped
//     FolioKL.FolioMessages.3=Skriv ett efternamn.
//
// The name runs to the first "=", the text is the rest of the line. Inside
// the text "\r" stands for a carriage return, "\n" for a line feed, "\t" for a
// tab and "\\" for a backslash. A UTF-8 byte-order mark at the start and a
// carriage return at the end of each line are ignored.
#pragma once

#include <map>

#include "platform/rtl/SysUtils.h"

namespace mirvano {

// One resource string: its name (unit, a point, the identifier) and its text
// in the base language.
struct TResString {
  const char* Name;
  const char* Default;
};

// The text of `ARes` in the current language.
String LoadResString(const TResString& ARes);
String LoadResString(const String& AName, const String& ADefault);

// Replaces the language table (an empty table: the base language).
void SetLanguageTable(std::map<String, String> ATable);
// Reads a language file whole, checks it and makes it the language table. A
// missing or unreadable file or a folder raises Exception naming the file; text
// that is not UTF-8 or a malformed line raises Exception naming the file and the
// line. The current table then stays as it was.
void LoadLanguageFile(const String& AFileName);
// Parses the text of a language file (AFileName only names it in errors); the
// whole text must be UTF-8.
std::map<String, String> ParseLanguageText(const String& AText, const String& AFileName);

}  // namespace mirvano
