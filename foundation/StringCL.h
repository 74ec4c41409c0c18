// Text tools: stripping and keeping characters, splitting and joining,
// tokens, tags, CSV lists, names and comparison; the forgiving conversions of
// typed dates, times and amounts and the display of numbers and prices; the
// checks of card numbers, EAN codes, e-mail addresses, file names and number
// lists; base64 and the 7-bit SMS alphabet.
//
// Texts are UTF-8; positions and lengths count characters as UTF-16 code
// units, from 1. A character set holds characters 0 to 255; a character above
// 255 is never a member of one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/BaseCL.h"
#include "foundation/ReservationTL.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Variants.h"

namespace mirvano {

using ShortStringArray = std::vector<String>;

// The bytes that MIMEEncode reads.
using TMimeBytes = std::uint8_t[];
using PMimeBytes = const std::uint8_t*;

// A base64 text that cannot be decoded, or a failed encoding.
MIRVANO_DECLARE_EXCEPTION(EMimeError, Exception);

// What SetToCSV needs to know of a set type: its size in bytes (1, 2 or 4).
struct TSetTypeInfo {
  int Size;
};
template <typename E, int Count>
constexpr TSetTypeInfo SetTypeInfoOf(const TEnumSet<E, Count>&) {
  return TSetTypeInfo{Count <= 8 ? 1 : Count <= 16 ? 2 : 4};
}

// The start or end texts of PosToken: an array of values, or one value.
class TTokenValues {
 public:
  TTokenValues(const Variant& AValue) : FValues{AValue} {}
  TTokenValues(const char* AValue) : FValues{Variant(AValue)} {}
  TTokenValues(const String& AValue) : FValues{Variant(AValue)} {}
  TTokenValues(std::vector<Variant> AArray) : FValues(std::move(AArray)), FIsArray(true) {}

  bool IsArray() const { return FIsArray; }
  const std::vector<Variant>& Values() const { return FValues; }

 private:
  std::vector<Variant> FValues;
  bool FIsArray = false;
};

class TString : public TBaseCL {
 public:
  TString() = delete;

  // --- stripping, keeping and replacing characters ---

  // AString without any "[" and "]".
  static String StripBrackets(const String& AString);
  // Every file-name character (blank " * / : < > ? \ |) replaced by
  // AReplaceChar (which may be empty or longer than one character).
  static String StripInvalidFileChars(const String& Value, const String& AReplaceChar);
  // As StripInvalidFileChars, also for "-" and ".".
  static String StripInvalidComponentNameChars(const String& Value, const String& AReplaceChar);
  // Every character that does not occur in AValidChars replaced by the first
  // character of AReplaceChar, or removed when AReplaceChar is empty.
  static String StripInvalidChars(const String& AString, const String& AValidChars, const String& AReplaceChar);
  // With AOnlyLeading false the three-argument form. With it true: leading
  // ALeadingChar characters are dropped, the first other character is kept as
  // it is, and each later character not in AValidChars is replaced by the
  // whole AReplaceChar.
  static String StripInvalidChars(const String& AString, const String& AValidChars, bool AOnlyLeading,
                                  char32_t ALeadingChar, const String& AReplaceChar);
  // Value without double quotes and apostrophes.
  static String StripInvalidSQLChars(const String& Value);
  // The text of an HTML fragment: tags and line breaks dropped, runs of blanks
  // before blanks and tags dropped, the five basic entities replaced.
  static String StripHTMLTags(const String& AHTML);
  // The text of an RTF fragment: control words dropped up to their ";".
  static String StripRTFTags(const String& ARTF);
  // AStr keeping only * + - / digits, the letters A-Z a-z and
  // Å Æ Ö Ø å æ ö ø.
  static String QualifyString(const String& AStr);
  static String FastKeepChars(const String& AText, const TSysCharSet& AChars);
  static String ExtractNumbers(const String& AStr);
  // S without the trailing characters that occur in Chars.
  static String RightTrimChars(const String& S, const String& Chars);
  // AString without a final CR LF.
  static String TrimTrailingLineFeed(const String& AString);
  // The part after the first "_"; unchanged when there is none.
  static String RemoveCountryCodeFromPhoneMask(const String& APhoneMask);
  // Apostrophes doubled and the LIKE wildcards % - [ ] _ written as "[c]",
  // for a quoted SQL pattern.
  static String EscapeString(const String& AStr);
  // Form encoding of a parameter value: blank as "+", the other reserved and
  // non-ASCII characters up to 255 as "%XX".
  static String ConvertParam(const String& AParam);
  // Lower case, then the letters a-z at the start and after each blank upper
  // case.
  static String UpcaseFirstChar(const String& AString);
  // AStr trimmed; "(Empty)" when nothing remains.
  static String Empty(const String& AStr);
  // Key-press filter: digits, comma and backspace pass, every other key
  // becomes NUL.
  static void NumKeyCommaOnly(char32_t& Key);

  // --- lists, tokens, tags and CSV ---

  // The part of S before the first Token; that part and the Token are removed
  // from S (all of S when it holds no Token).
  static String ResolveNextToken(String& S, char32_t Token);
  // The parts between separators, empty parts included; none for an empty
  // text.
  static ShortStringArray Explode(const String& AStr, char32_t ASeparator);
  static String Implode(const std::vector<String>& AList, char32_t ASeparator);
  // Each element framed by ABeginStr and AEndStr, joined by ASeparatorStr.
  static String ArrayToCSV(const String& ASeparatorStr, const String& ABeginStr, const String& AEndStr,
                           const std::vector<String>& AArray);
  template <std::size_t N>
  static String ArrayToCSV(const String& ASeparatorStr, const String& ABeginStr, const String& AEndStr,
                           const char* const (&AArray)[N]) {
    return ArrayToCSV(ASeparatorStr, ABeginStr, AEndStr, std::vector<String>(AArray, AArray + N));
  }
  // EmptyValue when Str is empty; otherwise the position of Sep+SubStr+Sep in
  // Str comparing upper-case forms, 0 when absent.
  static int PosCSV(const String& SubStr, const String& Str, int EmptyValue, const String& Sep);
  static String ReservationStatusToCSV(const TReservationStatusSet& AStatusSet);
  static String ReservationTypeToCSV(const TReservationTypeSet& ATypeSet);
  // The ordinals (0 to 31) of the members of a set of Info.Size bytes at
  // SetParam, joined by ",".
  static String SetToCSV(const TSetTypeInfo& Info, const void* SetParam);
  template <typename E, int Count>
  static String SetToCSV(const TEnumSet<E, Count>& ASet) {
    static_assert(Count <= 32, "SetToCSV reads sets of at most 32 members");
    const std::uint32_t bits = static_cast<std::uint32_t>(ASet.Bits());
    return SetToCSV(SetTypeInfoOf(ASet), &bits);
  }
  // The smallest position in Str of StartText + SubStr + EndText over the
  // start and end texts (of an array its first StartCount or EndCount
  // elements, as far as it has them; of a single value that value, empty
  // when null); 0 when no pattern occurs. With BreakAfterFirstMatch the first
  // pattern found decides.
  static int PosToken(const String& SubStr, const String& Str, int StartCount, int EndCount,
                      const TTokenValues& StartValues, const TTokenValues& EndValues, bool BreakAfterFirstMatch);
  // "<ATag>AString</ATag>", tag and text trimmed.
  static String TagAdd(const String& ATag, const String& AString);
  // The text between the first "<ATag>" and the following "</ATag>"; false
  // (and AString empty) when the opening tag is missing.
  static bool TaggedToString(const String& ATag, const String& ATaggedValue, String& AString);
  static int StringArrayElementMaxLength(const std::vector<String>& AStringArray);
  // Source when Target is empty; otherwise Target + Wildcard + Source.
  static String ConcatWithWildcard(const String& Target, const String& Source, const String& Wildcard);

  // --- searching, counting and comparing ---

  static int CharacterCount(char32_t ACharValue, const String& AString);
  // Non-overlapping occurrences; 0 when either text is empty.
  static int CountPos(const String& SubStr, const String& S);
  // Position of the last occurrence; 0 when none.
  static int LastPos(const String& SubStr, const String& S);
  // Every text of Texts occurs in AString (letters a-z compared without case).
  static bool TextInString(const std::vector<String>& Texts, const String& AString);
  // Array holds Value (letters a-z compared without case).
  static bool IndexOf(const String& Value, const std::vector<String>& Array);
  // Only the digits 0-9 (true for the empty text).
  static bool IsNumeric(const String& AStr);
  static bool ValidateString(const String& AStr, const TSysCharSet& AValidChars);
  // No character occurs twice (case counts).
  static bool Unique(const String& AString);
  // Locale comparison of Str and AStr with the options: coCaseInsensitive
  // brings Str itself to upper case; coByChar answers, for unequal non-empty
  // texts, the number of characters of Str missing from the other text, which
  // coRemoveInvalidChars removes from Str.
  static int CompareStr(String& Str, const String& AStr, const TCompareOptionSet& CompareOptionSet);

  // --- names, identifiers and others ---

  // A person's name after a format of the letters F, L, M (first, last, middle
  // name) and the separators between them, e.g. "L, F".
  static String FormatFullName(const String& AFormat, const String& AFirstName, const String& ALastName,
                               const String& AMiddleName);
  // AStr filled on the left with AChar to ALength characters; a longer text
  // cut to its first ALength characters.
  static String LeftPadStr(const String& AStr, char32_t AChar, int ALength);
  // The value as text; ADefaultValue when it is null.
  static String VarToStrDef(const Variant& AVariant, const String& ADefaultValue);
  static String SmokerToStr(TSmokerStatus ASmoker);
  static TSmokerStatus StrToSmoker(const String& AString);
  // The first three groups of a new GUID as 16 upper-case hexadecimal digits;
  // empty when no GUID can be made.
  static String GetGlobalUniqueIdentifier();
  // ALength random digits "0" to "8".
  static String RandomNumbers(int ALength);
  // ALength random characters of RandomStringAlphabet; empty for 0 or less.
  static String RandomString(int ALength);

  // --- dates, times and amounts typed by a user ---
  //
  // All of them read and write with the process format settings. They answer
  // a default instead of failing, except where said.

  // The amount in AString: trimmed, only "-", the digits and the decimal
  // separator kept, read with the process settings and, failing that, with
  // the Danish ones (decimal comma); ADefault when neither reads it.
  static Currency ToCurrDef(const String& AString, Currency ADefault);
  static Currency ToCurr(const String& AString);
  // The date and time in ADate, completed as QualifyDateTime does; when that
  // fails, ADate read as it stands; 0 for an empty or unreadable text.
  static TDateTime ToDateTime(const String& ADate);
  // The time of day in ADate, completed as QualifyTime does; -1.0 for an
  // empty or unreadable text.
  static TDateTime ToTime(const String& ADate);
  // ADate completed to a full date (a day, day and month, or the digits of
  // day, month and year in several orders, filled in from ASystemDate) and
  // formatted with ResultFormat, or the short date format when that is empty;
  // empty when no date can be made. A date part that reads as a number
  // outside 0 to 65535 raises ERangeError.
  static String QualifyDate(TDateTime ASystemDate, const String& ADate, const String& ResultFormat);
  // ATime completed to a time (hours, or hours and minutes with or without
  // separator, seconds dropped; "," "." ":" all read as the time separator)
  // and formatted as hours and minutes; empty when no time can be made.
  // Changes the process settings for good: a time read sets the long time
  // format to hours and minutes, and a text of 5, 6 or 8 characters sets the
  // short time format to the form it is read with.
  static String QualifyTime(const String& ATime);
  // A four-digit year: 1000 to 9999 as they are, 51 to 99 in the 1900s, 1 to
  // 50 in the 2000s; empty otherwise.
  static String QualifyYear(const String& AYear);
  // The date part (up to the first blank) and the time part qualified and
  // joined by a blank; the date is completed from the current moment.
  static String QualifyDateTime(const String& ADateTime);

  // --- numbers and prices for display ---

  // ANumber zero-filled on the left to ADigits characters; longer texts as
  // they are.
  static String FormatNumber(int ANumber, int ADigits);
  static String FormatReferenceNumber(int ANumber);  // 6 digits
  static String FormatGuestNumber(int ANumber);      // 3 digits
  // The reference number with 6 digits, then AChar and the guest number with
  // 3 digits when it is above 0, otherwise four blanks when AFullLength.
  static String FormatCompleteNumber(int AReferenceNumber, int AGuestNumber, bool AFullLength, char32_t AChar);
  // Value with thousands grouping and NumberOfDecimalsInPrices decimals.
  static String FormatPrice(std::uint8_t NumberOfDecimalsInPrices, Currency Value);
  // Value with at least NumDigit digits, zero-filled, the sign in front.
  static String LeadingZeros(int NumDigit, int Value);
  // Empty for 0, otherwise the decimal text of I.
  static String VXIntToStrNoZero(int I);
  // Splits an amount followed by a currency code ("1 234,50 DKK" with a
  // no-break blank in the amount). A text of blanks only changes nothing.
  static void ExtractCurrencyNumberAndCurrencyCode(const String& AStr, Currency& ACurrencyValue,
                                                   String& ACurrencyCode);

  // --- validation ---

  // Checks a card number (blanks and hyphens ignored) against the card-prefix
  // table, its accepted lengths and the Luhn checksum. MessageText gets the
  // card name, or "Wrong creditcard number:" + CR CR + the reason; an empty
  // number is accepted with an empty MessageText.
  static bool ValidCreditCard(const String& CardNumber, String& MessageText);
  // EAN has exactly Len characters, all digits (no check digit computed).
  static bool ValidEANNumber(const String& EAN, int Len);
  // AValue holds at least AValidLength characters; when it has more than
  // AValidLength digits, the surplus leading digits must be zeros (or
  // ForceStripPrefixChars set) and AValue becomes its last AValidLength
  // digits.
  static bool ValidateEAN(String& AValue, int AValidLength, bool ForceStripPrefixChars);
  // A local part of words or quoted texts joined by full stops, "@", and a
  // domain of at least two labels of letters, digits and inner hyphens.
  static bool ValidEmailAddress(const String& emailAddress);
  // No " * / : < > ? \ | in AFileName.
  static bool ValidFileName(const String& AFileName);
  // The elements of Value that read as whole numbers of 0 or more, joined by
  // Separator.
  static String ValidNumberCSV(const String& Value, char32_t Separator);

  // --- encoding ---

  // The base64 text (no line breaks) of the ASize bytes at P; empty for
  // ASize 0 or less. A failure raises EMimeError.
  static String MIMEEncode(PMimeBytes P, int ASize);
  // A new stream, positioned at its start, of the bytes of the base64 text
  // ACode (characters outside the alphabet are skipped). Its last ADiscard
  // bytes stand for "=" fill and are zero. A second-last "=" without a last
  // "=" raises EMimeError "Invalid Mime Code".
  static std::unique_ptr<TMemoryStream> MIMEDeCode(const String& ACode, int& ADiscard);
  // Bytes, one a character (UTF-16 unit): the index of the character in the
  // GSM 7-bit default alphabet, or the low 8 bits of its code when it is not
  // there.
  static std::string ConvertTo7Bit(const String& AText);
};

// The alphabet of RandomString.
inline constexpr const char* RandomStringAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace mirvano
