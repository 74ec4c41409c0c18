// TString: checks of card numbers, EAN codes, e-mail addresses, file names
// and lists of numbers.
#include "foundation/StringCL.h"
#include "foundation/WareTL.h"

#include <cstring>

namespace mirvano {

namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// The card numbers of at most this many digits are checked.
constexpr int kLongestCardNumber = 28;

// The card number lengths that each row of CreditCardPrefixTable accepts, in
// the order of the table. The enRoute rows (the first two) take 15 digits and
// no checksum.
struct TCardLengths {
  int First;
  int Second;  // 0: only First
};
constexpr TCardLengths kCardLengths[CreditCardPrefixCount] = {
    {15, 0}, {15, 0},                                    // enRoute
    {14, 0}, {14, 0}, {14, 0}, {14, 0}, {14, 0}, {14, 0},  // Diners Club/Carte Blanche
    {15, 0},                                             // American Express
    {14, 0}, {14, 0},                                    // Diners Club (DK), Diners Club/Carte Blanche
    {15, 0}, {15, 0},                                    // American Express (DK), American Express
    {14, 0},                                             // Diners Club/Carte Blanche
    {13, 16}, {13, 16}, {13, 16}, {13, 16},              // VISA/Dankort, VISA Electron (DK), VISA, Dankort
    {16, 0}, {16, 0}, {16, 0}, {16, 0}, {16, 0}, {16, 0}, {16, 0}, {16, 0},  // Mastercard ..., Discover
    {16, 19}, {16, 19}, {16, 19}, {16, 19},              // Irish laser
};
constexpr bool IsChecksumExempt(int row) { return row < 2; }

bool LuhnHolds(const String& digits) {
  int sum = 0;
  bool doubled = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int digit = *it - '0';
    if (doubled) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

bool Refuse(String& MessageText, const char* reason) {
  MessageText = String("Wrong creditcard number:") + "\r\r" + reason;
  return false;
}

// Characters of the local part of an e-mail address and of a domain label.
bool IsLocalPartChar(char16_t c) {
  return c == 33 || (c >= 35 && c <= 39) || c == 42 || c == 43 || c == 45 || (c >= 48 && c <= 57) || c == 61 ||
         c == 63 || (c >= 65 && c <= 90) || (c >= 94 && c <= 126) || (c >= 128 && c <= 255);
}
bool IsDomainChar(char16_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || IsDigit(c); }

}  // namespace

bool TString::ValidCreditCard(const String& CardNumber, String& MessageText) {
  MessageText.clear();
  String number;
  for (char32_t c : Utf8ToUtf32(CardNumber))
    if (c != U' ' && c != U'-') AppendUtf8(number, c);
  if (number.empty()) return true;
  for (char c : number)
    if (!IsDigit(static_cast<unsigned char>(c))) return Refuse(MessageText, "Invalid characters in cardnumber!");

  // The row with the longest matching prefix decides.
  int row = -1;
  std::size_t longest = 0;
  for (int i = 0; i < CreditCardPrefixCount; ++i) {
    const std::size_t length = std::strlen(CreditCardPrefixTable[i].Prefix);
    if (number.compare(0, length, CreditCardPrefixTable[i].Prefix) == 0 && length > longest) {
      row = i;
      longest = length;
    }
  }
  if (row < 0) return Refuse(MessageText, "Unknown Card Type!");
  const int digits = static_cast<int>(number.size());
  if (digits > kLongestCardNumber) return Refuse(MessageText, "Length is too long!");
  const TCardLengths& accepted = kCardLengths[row];
  if (digits <= 11 || (digits != accepted.First && digits != accepted.Second))
    return Refuse(MessageText, "Length is incorrect!");
  if (!IsChecksumExempt(row) && !LuhnHolds(number)) return Refuse(MessageText, "Bad checksum!");
  MessageText = CreditCardPrefixTable[row].Name;
  return true;
}

bool TString::ValidEANNumber(const String& EAN, int Len) {
  if (Length(EAN) != Len) return false;
  for (char c : EAN)
    if (!IsDigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool TString::ValidateEAN(String& AValue, int AValidLength, bool ForceStripPrefixChars) {
  if (Length(AValue) < AValidLength) return false;
  const String digits = ExtractNumbers(AValue);
  const int count = static_cast<int>(digits.size());
  if (count <= AValidLength) return true;
  const int surplus = count - AValidLength;
  if (!ForceStripPrefixChars && digits.find_first_not_of('0') < static_cast<std::size_t>(surplus)) return false;
  AValue = digits.substr(static_cast<std::size_t>(surplus));
  return true;
}

bool TString::ValidEmailAddress(const String& emailAddress) {
  int state = 0;
  bool domainFullStop = false;
  for (char16_t c : Utf8ToUtf16(emailAddress)) {
    int next = -1;
    switch (state) {
      case 0:
        next = IsLocalPartChar(c) ? 1 : c == u'"' ? 2 : -1;
        break;
      case 1:
        next = IsLocalPartChar(c) ? 1 : c == u'.' ? 5 : c == u'@' ? 6 : -1;
        break;
      case 2:
        next = c == u'\\' ? 3 : c == u'"' ? 4 : (c <= 255 && c != u'\r') ? 2 : -1;
        break;
      case 3:
        next = 2;
        break;
      case 4:
        next = c == u'.' ? 5 : c == u'@' ? 6 : -1;
        break;
      case 5:
        next = IsLocalPartChar(c) ? 1 : c == u'"' ? 2 : -1;
        break;
      case 6:
        next = IsDomainChar(c) ? 7 : -1;
        break;
      case 7:
        next = IsDomainChar(c) ? 7 : c == u'.' ? 6 : c == u'-' ? 8 : -1;
        if (next == 6) domainFullStop = true;
        break;
      case 8:
        next = IsDomainChar(c) ? 7 : c == u'-' ? 8 : -1;
        break;
    }
    if (next < 0) return false;
    state = next;
  }
  return state == 7 && domainFullStop;
}

bool TString::ValidFileName(const String& AFileName) {
  return AFileName.find_first_of("\"*/:<>?\\|") == String::npos;
}

String TString::ValidNumberCSV(const String& Value, char32_t Separator) {
  String result;
  const String separator = CharToUtf8(Separator);
  for (const String& element : Explode(Value, Separator)) {
    int number;
    if (!TryStrToInt(element, number) || number < 0) continue;
    if (!result.empty()) result += separator;
    result += element;
  }
  return result;
}

}  // namespace mirvano
