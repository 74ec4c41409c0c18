#include "foundation/FileLog.h"

#include <cctype>
#include <cstdint>

#include "platform/components/Components.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Variants.h"

namespace mirvano {

const char* const VarTypeNames[18] = {
    "vtInteger", "vtBoolean",   "vtChar",       "vtExtended", "vtString",     "vtPointer",
    "vtPChar",   "vtObject",    "vtClass",      "vtWideChar", "vtPWideChar",  "vtAnsiString",
    "vtCurrency", "vtVariant",  "vtInterface",  "vtWideString", "vtInt64",    "vtUnicodeString"};

const char* const BooleanTexts[2] = {"False", "True"};

const char* const EntryTypePrefixes[5] = {"", "Info.: ", "Debug: ", "Warn.:", "Error: "};

TLogSink* LogSink = nullptr;

// --- secrets -------------------------------------------------------------------------

bool IsSecretName(const String& Name) {
  String n = LowerCase(Trim(Name));
  return n.find("password") != String::npos || n == "pwd" || n.find("passwd") != String::npos ||
         n.find("cardstring") != String::npos || n.find("cardcode") != String::npos || n.find("cardno") != String::npos;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A secret found in a text: where its value begins, and whether it is the
// value of a login command-line switch (/Password:...).
struct TSecretAt {
  size_t ValueStart = String::npos;
  bool Switch = false;
  bool Card = false;
};

// The next "<key>=" at or after `from` (blanks allowed around "="), for the
// keys that name a password or card data; "pwd" not inside a longer word.
TSecretAt FindKeyValue(const String& lower, size_t from) {
  static const char* const keys[] = {"password", "passwd", "pwd", "cardstring", "cardcode", "cardno"};
  TSecretAt best;
  size_t bestAt = String::npos;
  for (const char* key : keys) {
    const size_t len = std::char_traits<char>::length(key);
    for (size_t at = lower.find(key, from); at != String::npos && at < bestAt; at = lower.find(key, at + 1)) {
      if (len == 3 && at > 0 && std::isalnum(static_cast<unsigned char>(lower[at - 1]))) continue;
      size_t p = at + len;
      while (p < lower.size() && IsBlank(lower[p])) ++p;
      if (p >= lower.size() || lower[p] != '=') continue;
      ++p;
      while (p < lower.size() && IsBlank(lower[p])) ++p;
      bestAt = at;
      best.ValueStart = p;
      best.Card = len != 3 && key[0] == 'c';
      break;
    }
  }
  return best;
}

// The next login switch "/password" or "-password" (any case) with its
// separator character, at or after `from`.
TSecretAt FindPasswordSwitch(const String& lower, size_t from) {
  TSecretAt hit;
  for (size_t at = lower.find("password", from); at != String::npos; at = lower.find("password", at + 1)) {
    if (at == 0 || (lower[at - 1] != '/' && lower[at - 1] != '-')) continue;
    const size_t separator = at + 8;
    if (separator >= lower.size() || IsBlank(lower[separator]) || lower[separator] == '\r' ||
        lower[separator] == '\n' || lower[separator] == '=')
      continue;  // no value here ("=" is a key's and found as one)
    hit.ValueStart = separator + 1;
    hit.Switch = true;
    return hit;
  }
  return hit;
}

// Where the value starting at `start` ends.
size_t ValueEnd(const String& Text, const TSecretAt& hit) {
  const size_t start = hit.ValueStart;
  const char open = start < Text.size() ? Text[start] : 0;
  if (hit.Switch) {
    // A switch's value ends at a blank, or at the closing quote when the value
    // or the whole parameter is quoted (/Password:"a b", "/Password:a b").
    const size_t sign = start - 10;  // "/password" and the separator come before
    const bool parameterQuoted = sign > 0 && Text[sign - 1] == '"';
    if (open == '"') {
      const size_t closing = Text.find('"', start + 1);
      return closing == String::npos ? Text.size() : closing + 1;
    }
    if (parameterQuoted) {
      const size_t closing = Text.find('"', start);
      return closing == String::npos ? Text.size() : closing;
    }
    size_t end = start;
    while (end < Text.size() && !IsBlank(Text[end]) && Text[end] != '\r' && Text[end] != '\n') ++end;
    return end;
  }
  if (hit.Card && (open == ';' || open == '%')) {
    // Card data as a reader gives it, between its start sentinel (";" or "%")
    // and its end sentinel "?".
    size_t end = start + 1;
    while (end < Text.size() && Text[end] != '?' && Text[end] != '\r' && Text[end] != '\n') ++end;
    return end < Text.size() && Text[end] == '?' ? end + 1 : end;
  }
  size_t end = start;
  const char close = open == '{' ? '}' : open;
  const size_t closing = (open == '"' || open == '\'' || open == '{') ? Text.find(close, start + 1) : String::npos;
  if (closing != String::npos) end = closing + 1;  // a quoted value may hold ";"
  while (end < Text.size() && Text[end] != ';' && Text[end] != '\r' && Text[end] != '\n') ++end;
  return end;
}

}  // namespace

String MaskPasswords(const String& Text) {
  const String lower = LowerCase(Text);
  String out;
  size_t i = 0;
  while (i < Text.size()) {
    TSecretAt hit = FindKeyValue(lower, i);
    const TSecretAt sw = FindPasswordSwitch(lower, i);
    if (sw.ValueStart < hit.ValueStart) hit = sw;
    if (hit.ValueStart == String::npos) {
      out.append(Text, i, String::npos);
      break;
    }
    const size_t end = ValueEnd(Text, hit);
    out.append(Text, i, hit.ValueStart - i);
    out += "***";
    i = end > hit.ValueStart ? end : hit.ValueStart;
  }
  return out;
}

// --- method stack -----------------------------------------------------------------------

void LogEnterMethod(TLogSink* Sink, const String& MethodName) {
  if (Sink == nullptr) return;
  String entry = "\"" + MethodName + "\"";
  if (Sink->MethodStack.empty())
    Sink->MethodStack = entry;
  else
    Sink->MethodStack += ";" + entry;
}

void LogExitMethod(TLogSink* Sink) {
  if (Sink == nullptr) return;
  size_t cut = Sink->MethodStack.rfind(';');
  if (cut == String::npos)
    Sink->MethodStack.clear();
  else
    Sink->MethodStack.erase(cut);
}

String LogCurrentMethod(TLogSink* Sink) {
  if (Sink == nullptr) return "N/A";
  String s = Sink->MethodStack;
  size_t cut = s.rfind(';');
  if (cut != String::npos) s.erase(0, cut + 1);
  String out;
  for (char c : s)
    if (c != '"') out += c;
  return out.empty() ? String("N/A") : out;
}

// --- lines ----------------------------------------------------------------------------------

void LogStrings(TLogSink* Sink, TLogEntryType EntryType, const TStrings& Strings) {
  if (Sink == nullptr) return;
  auto message = std::make_unique<TStringListLog>();
  message->EntryType = EntryType;
  for (int i = 0; i < Strings.Count(); ++i) message->StringList.Add(MaskPasswords(Strings[i]));
  Sink->Post(EntryType, lmStringList, std::move(message));
}

void LogText(TLogSink* Sink, TLogEntryType EntryType, const String& Text) {
  if (Sink == nullptr) return;
  TStringList lines;
  lines.SetText(Text);
  LogStrings(Sink, EntryType, lines);
}

void LogMethodText(TLogSink* Sink, TLogEntryType EntryType, const String& MethodName, const String& Text) {
  if (Sink == nullptr) return;
  LogEnterMethod(Sink, MethodName);
  try {
    LogText(Sink, EntryType, Text);
  } catch (...) {
    LogExitMethod(Sink);
    throw;
  }
  LogExitMethod(Sink);
}

// --- parameter lists ------------------------------------------------------------------------

namespace {

TParamNameArray SplitNames(const String& Names) {
  TParamNameArray out;
  String rest = StringReplace(Names, ",", ";", rfReplaceAll);
  while (!rest.empty()) {
    size_t cut = rest.find(';');
    if (cut == String::npos) {
      out.push_back(rest);
      break;
    }
    out.push_back(rest.substr(0, cut));
    rest.erase(0, cut + 1);
  }
  return out;
}

TVarRec ShortText(const String& text) { return TVarRec::Text(vtString, Copy(text, 1, 255)); }

TVarRec DescribeObject(const TObject* object) {
  const String head = String("$_H_") + "TObject = ";
  if (object == nullptr) return ShortText(head + " ^(NIL)");
  String text = head + object->ClassName();
  if (const auto* component = dynamic_cast<const TComponent*>(object)) {
    text += " (" + component->Name() + ")";
  } else if (const auto* list = dynamic_cast<const TList*>(object)) {
    text += " (capacity=" + IntToStr(list->Capacity()) + ", count=" + IntToStr(list->Count()) + ")";
  } else if (const auto* strings = dynamic_cast<const TStringList*>(object)) {
    text += " (capacity=" + IntToStr(strings->Capacity()) + ", count=" + IntToStr(strings->Count()) + ")";
  }
  return ShortText(text);
}

TVarRec CopyValue(const TVarRec& value, bool secret) {
  if (secret) return ShortText("***");
  switch (value.VType()) {
    case vtPointer: {
      const String head = String("$_H_") + "Pointer = ";
      if (value.AsPointer() == nullptr) return ShortText(head + " ^(NIL)");
      return ShortText(head + " ^(" +
                       IntToHex(static_cast<Int64>(reinterpret_cast<std::uintptr_t>(value.AsPointer())), 8) + ")");
    }
    case vtObject:
      return DescribeObject(value.AsObject());
    case vtString:
    case vtPChar:
    case vtPWideChar:
    case vtAnsiString:
    case vtWideString:
    case vtUnicodeString:
      // Texts are held by value; mask any password they carry.
      return TVarRec::Text(value.VType(), MaskPasswords(value.AsText()));
    case vtVariant:
      if (value.AsVariant().IsStr()) return TVarRec(Variant(MaskPasswords(value.AsVariant().AsString())));
      return value;
    default:
      return value;
  }
}

}  // namespace

void LogParams(TLogSink* Sink, TLogEntryType EntryType, const String& Text, const String& Names,
               const TConstArray& Values, TParamPrintStyle Style) {
  if (Sink == nullptr) return;
  auto list = std::make_unique<TParameterList>();
  list->EntryType = EntryType;
  list->Text = MaskPasswords(Text);
  list->Style = Style;
  list->ParamNameArray = SplitNames(Names);
  for (size_t i = 0; i < Values.size(); ++i) {
    bool secret = i < list->ParamNameArray.size() && IsSecretName(list->ParamNameArray[i]);
    list->ConstArray.push_back(CopyValue(Values[i], secret));
  }
  if (list->ParamNameArray.size() != list->ConstArray.size()) {
    const size_t names = list->ParamNameArray.size(), values = list->ConstArray.size();
    list.reset();
    throw Exception(Sink->ClassName() + ".Add: Number of elements mismatch in " + LogCurrentMethod(Sink) +
                    "." + MaskPasswords(Text) + "! (Names=" + IntToStr(static_cast<Int64>(names)) +
                    ",Params=" + IntToStr(static_cast<Int64>(values)) + ")");
  }
  Sink->Post(EntryType, lmParameterList, std::move(list));
}

void LogMethodParams(TLogSink* Sink, TLogEntryType EntryType, const String& MethodName, const String& Text,
                     const String& Names, const TConstArray& Values, TParamPrintStyle Style) {
  if (Sink == nullptr) return;
  LogEnterMethod(Sink, MethodName);
  try {
    LogParams(Sink, EntryType, Text, Names, Values, Style);
  } catch (...) {
    LogExitMethod(Sink);
    throw;
  }
  LogExitMethod(Sink);
}

void LogSetUserNumber(TLogSink* Sink, int UserNumber) {
  if (Sink == nullptr || Sink->Writer == nullptr) return;
  std::lock_guard<std::mutex> lock(Sink->Writer->Lock);
  Sink->Writer->UserNumber = UserNumber;
}

namespace FileLog {
void TUnitController::Initialization() { LogSink = nullptr; }
void TUnitController::Finalization() {}
}  // namespace FileLog

}  // namespace mirvano
