#include "platform/rtl/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/rtl/Text.h"

namespace mirvano {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format");

String TVarRec::AsText() const {
  switch (type_) {
    case vtChar:
      return String(1, static_cast<char>(int_));
    case vtWideChar:
      return CharToUtf8(static_cast<char32_t>(int_));
    default:
      return text_;
  }
}

const Variant& TVarRec::AsVariant() const {
  static const Variant* const empty = new Variant();
  return variant_ ? *variant_ : *empty;
}

TVarRec TVarRec::Text(TVarRecType type, String text) {
  TVarRec r(std::move(text));
  r.type_ = type;
  return r;
}

// --- decimal digits of a value --------------------------------------------------

namespace {

// value = 0.Digits x 10^Exponent; Digits without trailing zeros, empty for 0.
struct TDecimal {
  bool Negative = false;
  bool NaN = false;
  bool Infinite = false;
  int Exponent = 0;
  String Digits;
};

// Rounds `d` to `keep` significant digits, halves away from zero.
void RoundDigits(TDecimal& d, int keep) {
  if (keep >= static_cast<int>(d.Digits.size())) return;
  if (keep < 0) {
    d.Digits.clear();
  } else {
    bool up = d.Digits[keep] >= '5';
    d.Digits.resize(keep);
    if (up) {
      int i = keep - 1;
      while (i >= 0 && d.Digits[i] == '9') d.Digits[i--] = '0';
      if (i < 0) {
        d.Digits.insert(d.Digits.begin(), '1');
        d.Exponent++;
        d.Digits.resize(std::max(keep, 1));
      } else {
        d.Digits[i]++;
      }
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) {
    d.Exponent = 0;
    d.Negative = false;
  }
}

// Up to `precision` (max 18) significant digits, and no digit below the
// `decimals`-th decimal.
TDecimal FloatToDecimal(long double value, int precision, int decimals) {
  TDecimal d;
  if (std::isnan(value)) {
    d.NaN = true;
    return d;
  }
  if (std::isinf(value)) {
    d.Infinite = true;
    d.Negative = value < 0;
    return d;
  }
  if (value == 0) return d;
  d.Negative = value < 0;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
  String text(buf, res.ptr);
  size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i)
    if (text[i] >= '0' && text[i] <= '9') d.Digits += text[i];
  int exp10 = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exp10);
  d.Exponent = exp10 + 1;
  if (precision > 18) precision = 18;
  int keep = precision;
  if (decimals < 9999) keep = std::min(keep, d.Exponent + decimals);
  if (keep < 0) {
    d.Digits.clear();
  } else {
    RoundDigits(d, keep);
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) {
    d.Exponent = 0;
    d.Negative = false;
  }
  return d;
}

TDecimal CurrencyToDecimal(Currency value, int decimals) {
  TDecimal d;
  Int64 raw = value.Raw();
  if (raw == 0) return d;
  d.Negative = raw < 0;
  UInt64 u = raw < 0 ? UInt64(0) - static_cast<UInt64>(raw) : static_cast<UInt64>(raw);
  d.Digits = std::to_string(u);
  d.Exponent = static_cast<int>(d.Digits.size()) - 4;
  if (decimals < 4) RoundDigits(d, d.Exponent + decimals);
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) {
    d.Exponent = 0;
    d.Negative = false;
  }
  return d;
}

char DigitAt(const TDecimal& d, int i) { return i >= 0 && i < static_cast<int>(d.Digits.size()) ? d.Digits[i] : '0'; }

String Special(const TDecimal& d) {
  if (d.NaN) return "NAN";
  return d.Negative ? "-INF" : "INF";
}

String ExponentText(int exp, int minDigits, bool plusSign) {
  String out = exp < 0 ? "-" : (plusSign ? "+" : "");
  String digits = std::to_string(std::abs(exp));
  while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
  return out + digits;
}

// Integer and fraction digits of a rounded decimal, grouped when asked.
String FixedText(const TDecimal& d, int decimals, bool group, const TFormatSettings& fs) {
  String intPart;
  if (d.Exponent <= 0) {
    intPart = "0";
  } else {
    for (int i = 0; i < d.Exponent; ++i) intPart += DigitAt(d, i);
  }
  if (group && intPart.size() > 3) {
    String grouped;
    String sep = SeparatorText(fs.ThousandSeparator);
    int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
      if (i > 0 && (n - i) % 3 == 0) grouped += sep;
      grouped += intPart[i];
    }
    intPart = grouped;
  }
  if (decimals <= 0) return intPart;
  String out = intPart + SeparatorText(fs.DecimalSeparator);
  for (int i = 0; i < decimals; ++i) out += DigitAt(d, d.Exponent + i);
  return out;
}

String GeneralText(const TDecimal& d, int precision, int expDigits, const TFormatSettings& fs) {
  if (d.Digits.empty()) return "0";
  String sign = d.Negative ? "-" : "";
  int n = static_cast<int>(d.Digits.size());
  if (d.Exponent > precision || d.Exponent < -3) {
    String out = sign + d.Digits.substr(0, 1);
    if (n > 1) out += SeparatorText(fs.DecimalSeparator) + d.Digits.substr(1);
    return out + "E" + ExponentText(d.Exponent - 1, expDigits, false);
  }
  String out = sign;
  if (d.Exponent <= 0) {
    out += "0" + SeparatorText(fs.DecimalSeparator) + String(-d.Exponent, '0') + d.Digits;
    return out;
  }
  for (int i = 0; i < d.Exponent; ++i) out += DigitAt(d, i);
  if (n > d.Exponent) out += SeparatorText(fs.DecimalSeparator) + d.Digits.substr(d.Exponent);
  return out;
}

String ExponentFormText(const TDecimal& d, int precision, int expDigits, const TFormatSettings& fs) {
  String out = d.Negative ? "-" : "";
  out += DigitAt(d, 0);
  if (precision > 1) {
    out += SeparatorText(fs.DecimalSeparator);
    for (int i = 1; i < precision; ++i) out += DigitAt(d, i);
  }
  int exp = d.Digits.empty() ? 0 : d.Exponent - 1;
  return out + "E" + ExponentText(exp, expDigits, true);
}

String CurrencyText(const String& number, bool negative, int decimals, const TFormatSettings& fs) {
  (void)decimals;
  const String& c = fs.CurrencyString;
  const String& n = number;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: return n + c;
      case 2: return c + " " + n;
      case 3: return n + " " + c;
      default: return c + n;
    }
  }
  switch (fs.NegCurrFormat) {
    case 1: return "-" + c + n;
    case 2: return c + "-" + n;
    case 3: return c + n + "-";
    case 4: return "(" + n + c + ")";
    case 5: return "-" + n + c;
    case 6: return n + "-" + c;
    case 7: return n + c + "-";
    case 8: return "-" + n + " " + c;
    case 9: return "-" + c + " " + n;
    case 10: return n + " " + c + "-";
    case 11: return c + " " + n + "-";
    case 12: return c + " -" + n;
    case 13: return n + "- " + c;
    case 14: return "(" + c + " " + n + ")";
    case 15: return "(" + n + " " + c + ")";
    default: return "(" + c + n + ")";
  }
}

// Renders a decimal that was already rounded as the format needs.
String RenderDecimal(const TDecimal& d, TFloatFormat format, int precision, int digits,
                     const TFormatSettings& fs) {
  if (d.NaN || d.Infinite) return Special(d);
  switch (format) {
    case ffGeneral:
      return GeneralText(d, precision, digits, fs);
    case ffExponent:
      return ExponentFormText(d, precision, digits, fs);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      if (d.Exponent > precision) return GeneralText(d, precision, 0, fs);
      String number = FixedText(d, digits, format != ffFixed, fs);
      if (format == ffCurrency) return CurrencyText(number, d.Negative, digits, fs);
      return d.Negative ? "-" + number : number;
    }
  }
  return String();
}

int ClampPrecision(int precision, int max) { return precision < 2 ? 2 : (precision > max ? max : precision); }

String FloatText(long double value, TFloatFormat format, int precision, int digits,
                 const TFormatSettings& fs) {
  precision = ClampPrecision(precision, 18);
  if (digits < 0) digits = 0;
  if (digits > 18) digits = 18;
  TDecimal d;
  switch (format) {
    case ffGeneral:
    case ffExponent:
      d = FloatToDecimal(value, precision, 9999);
      if (format == ffGeneral && digits > 4) digits = 4;
      break;
    default:
      d = FloatToDecimal(value, 18, digits);
      break;
  }
  return RenderDecimal(d, format, precision, digits, fs);
}

String CurrText(Currency value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  if (digits < 0) digits = 0;
  if (digits > 4 && format != ffExponent) digits = 4;
  TDecimal d;
  if (format == ffGeneral || format == ffExponent) {
    d = CurrencyToDecimal(value, 4);
    RoundDigits(d, precision);
  } else {
    d = CurrencyToDecimal(value, digits);
  }
  return RenderDecimal(d, format, precision, digits, fs);
}

}  // namespace

String FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& settings) {
  return FloatText(value, format, precision, digits, settings);
}

String FloatToStrF(long double value, TFloatFormat format, int precision, int digits) {
  return FloatText(value, format, precision, digits, FormatSettings());
}

String FloatToStr(long double value, const TFormatSettings& settings) {
  return FloatText(value, ffGeneral, 15, 0, settings);
}

String FloatToStr(long double value) { return FloatToStr(value, FormatSettings()); }

String CurrToStr(Currency value, const TFormatSettings& settings) {
  return CurrText(value, ffGeneral, 19, 0, settings);
}

String CurrToStr(Currency value) { return CurrToStr(value, FormatSettings()); }

String CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings) {
  return CurrText(value, format, 19, digits, settings);
}

String CurrToStrF(Currency value, TFloatFormat format, int digits) {
  return CurrToStrF(value, format, digits, FormatSettings());
}

// --- FormatFloat ----------------------------------------------------------------------

namespace {

// Splits a FormatFloat pattern into its sections, keeping quoted parts.
std::vector<String> Sections(const String& pattern) {
  std::vector<String> out(1);
  char quote = 0;
  for (char c : pattern) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

String FormatSection(const String& section, const TDecimal& source, bool negativeSign,
                     bool isCurrency, Currency curr, long double value, const TFormatSettings& fs) {
  // Analyse the placeholders.
  int intZeros = 0, intDigits = 0, fracZeros = 0, fracDigits = 0;
  bool inFraction = false, thousands = false, scientific = false;
  bool expPlus = false;
  int expZeros = 0;
  bool seenZero = false;
  char quote = 0;
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '0' || c == '#') {
      if (inFraction) {
        ++fracDigits;
        if (c == '0') fracZeros = fracDigits;
      } else {
        ++intDigits;
        if (c == '0') seenZero = true;
        if (seenZero) ++intZeros;
      }
    } else if (c == '.') {
      inFraction = true;
    } else if (c == ',') {
      thousands = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < section.size() &&
               (section[i + 1] == '+' || section[i + 1] == '-')) {
      scientific = true;
      expPlus = section[i + 1] == '+';
      size_t j = i + 2;
      while (j < section.size() && section[j] == '0') ++j, ++expZeros;
      break;
    }
  }
  (void)source;
  TDecimal d;
  if (scientific) {
    int sig = std::max(1, intDigits) + fracDigits;
    d = isCurrency ? CurrencyToDecimal(curr, 4) : FloatToDecimal(value, 15, 9999);
    RoundDigits(d, sig);
  } else {
    d = isCurrency ? CurrencyToDecimal(curr, fracDigits) : FloatToDecimal(value, 15, fracDigits);
  }
  if (!d.Digits.empty() || d.Exponent != 0) d.Negative = false;
  // Build the number text.
  String intText, fracText, expText;
  if (scientific) {
    int shift = std::max(1, intDigits);
    int exp = d.Digits.empty() ? 0 : d.Exponent - shift;
    for (int i = 0; i < shift; ++i) intText += DigitAt(d, i);
    while (intText.size() > 1 && intText[0] == '0' && static_cast<int>(intText.size()) > intZeros)
      intText.erase(0, 1);
    for (int i = 0; i < fracDigits; ++i) fracText += DigitAt(d, shift + i);
    expText = ExponentText(exp, std::max(1, expZeros), expPlus);
  } else {
    for (int i = 0; i < d.Exponent; ++i) intText += DigitAt(d, i);
    while (static_cast<int>(intText.size()) < intZeros) intText.insert(intText.begin(), '0');
    for (int i = 0; i < fracDigits; ++i) fracText += DigitAt(d, d.Exponent + i);
  }
  while (static_cast<int>(fracText.size()) > fracZeros && !fracText.empty() && fracText.back() == '0')
    fracText.pop_back();
  // Lay the pattern out: literals stay in place; the integer digits fill the
  // integer placeholders from the right, the ones beyond them go at the first
  // placeholder; the fraction digits fill the fraction placeholders.
  String out = negativeSign && !(d.Digits.empty()) ? "-" : "";
  const String thousandSep = SeparatorText(fs.ThousandSeparator);
  const int n = static_cast<int>(intText.size());
  auto emitDigit = [&](int q) {
    out += intText[q];
    if (thousands && !scientific && q < n - 1 && (n - 1 - q) % 3 == 0) out += thousandSep;
  };
  int intPlaceholder = 0, fracPlaceholder = 0;
  bool afterPoint = false, pointDone = false;
  quote = 0;
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        out += c;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if ((c == '0' || c == '#') && !afterPoint) {
      int j = n - intDigits + intPlaceholder;  // digit for this placeholder
      if (intPlaceholder == 0)
        for (int q = 0; q < j; ++q) emitDigit(q);
      if (j >= 0) emitDigit(j);
      ++intPlaceholder;
    } else if ((c == '0' || c == '#') && afterPoint) {
      if (fracPlaceholder < static_cast<int>(fracText.size())) out += fracText[fracPlaceholder];
      ++fracPlaceholder;
    } else if (c == ',') {
      // thousands marker: the separators come with the digits
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
      if (intPlaceholder == 0) {
        for (int q = 0; q < n; ++q) emitDigit(q);
        intPlaceholder = intDigits;
      }
      if (!pointDone && !fracText.empty()) out += SeparatorText(fs.DecimalSeparator);
      pointDone = true;
    } else if (scientific && (c == 'E' || c == 'e') && i + 1 < section.size() &&
               (section[i + 1] == '+' || section[i + 1] == '-')) {
      out += c;
      out += expText;
      i += 1;
      while (i + 1 < section.size() && section[i + 1] == '0') ++i;
    } else {
      out += c;
    }
  }
  if (intPlaceholder == 0)
    for (int q = 0; q < n; ++q) emitDigit(q);
  return out;
}

String FormatFloatImpl(const String& pattern, bool isCurrency, Currency curr, long double value,
                       const TFormatSettings& fs) {
  if (!isCurrency && (std::isnan(value) || std::isinf(value)))
    return Special(FloatToDecimal(value, 15, 9999));
  if (pattern.empty())
    return isCurrency ? CurrToStr(curr, fs) : FloatToStr(value, fs);
  std::vector<String> sections = Sections(pattern);
  bool negative = isCurrency ? curr.Raw() < 0 : value < 0;
  bool zero = isCurrency ? curr.Raw() == 0 : value == 0;
  const String* section = &sections[0];
  bool sign = negative;
  if (zero && sections.size() >= 3 && !sections[2].empty()) {
    section = &sections[2];
    sign = false;
  } else if (negative && sections.size() >= 2 && !sections[1].empty()) {
    section = &sections[1];
    sign = false;
  }
  return FormatSection(*section, TDecimal(), sign, isCurrency, curr, value, fs);
}

}  // namespace

String FormatFloat(const String& pattern, long double value, const TFormatSettings& settings) {
  return FormatFloatImpl(pattern, false, Currency(), value, settings);
}

String FormatFloat(const String& pattern, long double value) {
  return FormatFloat(pattern, value, FormatSettings());
}

String FormatCurr(const String& pattern, Currency value) {
  return FormatFloatImpl(pattern, true, value, 0, FormatSettings());
}

// --- text to number ----------------------------------------------------------------

bool TryStrToFloat(const String& text, long double& value, const TFormatSettings& settings) {
  String s = Trim(text);
  if (s.empty()) return false;
  const String sep = SeparatorText(settings.DecimalSeparator);
  String plain;
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') plain += s[i++];
  bool digits = false, point = false;
  while (i < s.size()) {
    if (s[i] >= '0' && s[i] <= '9') {
      plain += s[i++];
      digits = true;
    } else if (!point && s.compare(i, sep.size(), sep) == 0) {
      plain += '.';
      i += sep.size();
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    bool expDigits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      plain += s[i++];
      expDigits = true;
    }
    if (!expDigits) return false;
  }
  if (i != s.size()) return false;
  const char* first = plain.data();
  if (*first == '+') ++first;
  long double v = 0;
  auto res = std::from_chars(first, plain.data() + plain.size(), v);
  if (res.ec != std::errc() || res.ptr != plain.data() + plain.size()) return false;
  value = v;
  return true;
}

bool TryStrToFloat(const String& text, long double& value) {
  return TryStrToFloat(text, value, FormatSettings());
}

bool TryStrToFloat(const String& text, double& value) {
  long double v;
  if (!TryStrToFloat(text, v)) return false;
  value = static_cast<double>(v);
  return true;
}

long double StrToFloat(const String& text, const TFormatSettings& settings) {
  long double v;
  if (!TryStrToFloat(text, v, settings))
    throw EConvertError("'" + text + "' is not a valid floating point value");
  return v;
}

long double StrToFloat(const String& text) { return StrToFloat(text, FormatSettings()); }

long double StrToFloatDef(const String& text, long double defaultValue) {
  long double v;
  return TryStrToFloat(text, v) ? v : defaultValue;
}

bool TryStrToCurr(const String& text, Currency& value) {
  if (Currency::TryParse(text, value, FormatSettings().DecimalSeparator)) return true;
  long double v;
  if (!TryStrToFloat(text, v)) return false;
  try {
    value = Currency::FromLongDouble(v);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

Currency StrToCurr(const String& text) {
  Currency c;
  if (!TryStrToCurr(text, c)) throw EConvertError("'" + text + "' is not a valid floating point value");
  return c;
}

// --- Format --------------------------------------------------------------------------

namespace {

class TFormatter {
 public:
  TFormatter(const String& pattern, const TVarRec* args, size_t count, const TFormatSettings& fs)
      : pattern_(pattern), args_(args), count_(count), fs_(fs) {}

  String Run() {
    String out;
    size_t i = 0;
    const size_t n = pattern_.size();
    while (i < n) {
      size_t pct = pattern_.find('%', i);
      if (pct == String::npos) {
        out.append(pattern_, i, String::npos);
        break;
      }
      out.append(pattern_, i, pct - i);
      i = pct + 1;
      if (i >= n) Invalid();
      if (pattern_[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      // [index ":"] ["-"] [width] ["." precision] type
      int number = -1;
      bool haveNumber = ReadNumber(i, number);
      if (haveNumber && i < n && pattern_[i] == ':') {
        argIndex_ = static_cast<size_t>(number);
        ++i;
        haveNumber = false;
      }
      bool left = false;
      if (!haveNumber && i < n && pattern_[i] == '-') {
        left = true;
        ++i;
      }
      int width = -1;
      if (haveNumber)
        width = number;
      else
        ReadNumber(i, width);
      int precision = -1;
      if (i < n && pattern_[i] == '.') {
        ++i;
        if (!ReadNumber(i, precision)) precision = 0;
      }
      if (i >= n) Invalid();
      char type = pattern_[i++];
      if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 32);
      String field = Directive(type, precision);
      if (width > 0) {
        int len = Length(field);
        if (len < width) {
          String pad(static_cast<size_t>(width - len), ' ');
          field = left ? field + pad : pad + field;
        }
      }
      out += field;
    }
    return out;
  }

 private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + pattern_ + "' invalid or incompatible with argument");
  }
  [[noreturn]] void Missing() const { throw EConvertError("No argument for format '" + pattern_ + "'"); }

  const TVarRec& Next() {
    if (argIndex_ >= count_) Missing();
    return args_[argIndex_++];
  }

  // The next argument for a directive of `type`; a variant is read as the
  // plain value the directive wants.
  TVarRec Take(char type) {
    const TVarRec& a = Next();
    if (a.VType() != vtVariant) return a;
    const Variant& v = a.AsVariant();
    switch (type) {
      case 'S':
        return TVarRec(VarToStr(v));
      case 'D':
      case 'U':
      case 'X':
        if (!v.IsOrdinal()) Invalid();
        return TVarRec(static_cast<long long>(v.AsInt64()));
      case 'P':
        Invalid();
      default:
        if (v.VarType() == varCurrency) return TVarRec(v.AsCurrency());
        if (!v.IsNumeric() && v.VarType() != varDate) Invalid();
        return TVarRec(v.AsExtended());
    }
  }

  // Digits, or "*" taking an integer argument. False when neither is there.
  bool ReadNumber(size_t& i, int& value) {
    if (i < pattern_.size() && pattern_[i] == '*') {
      ++i;
      const TVarRec& a = Next();
      if (a.VType() != vtInteger) Invalid();
      value = static_cast<int>(a.AsInt64());
      return true;
    }
    if (i >= pattern_.size() || pattern_[i] < '0' || pattern_[i] > '9') return false;
    long long v = 0;
    while (i < pattern_.size() && pattern_[i] >= '0' && pattern_[i] <= '9') {
      v = v * 10 + (pattern_[i++] - '0');
      if (v > 0x7FFFFFF) Invalid();
    }
    value = static_cast<int>(v);
    return true;
  }

  static String ZeroPad(String digits, int precision) {
    if (precision > 0 && static_cast<int>(digits.size()) < precision)
      digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    return digits;
  }

  String Directive(char type, int precision) {
    switch (type) {
      case 'D': {
        const TVarRec a = Take(type);
        if (!a.IsInteger()) Invalid();
        if (a.IsUnsigned()) return ZeroPad(std::to_string(static_cast<UInt64>(a.AsInt64())), precision);
        Int64 v = a.AsInt64();
        UInt64 mag = v < 0 ? UInt64(0) - static_cast<UInt64>(v) : static_cast<UInt64>(v);
        return (v < 0 ? "-" : "") + ZeroPad(std::to_string(mag), precision);
      }
      case 'U': {
        const TVarRec a = Take(type);
        if (!a.IsInteger()) Invalid();
        UInt64 v = static_cast<UInt64>(a.AsInt64());
        if (a.VType() == vtInteger) v &= 0xFFFFFFFFULL;
        return ZeroPad(std::to_string(v), precision);
      }
      case 'X': {
        const TVarRec a = Take(type);
        if (!a.IsInteger()) Invalid();
        UInt64 v = static_cast<UInt64>(a.AsInt64());
        if (a.VType() == vtInteger) v &= 0xFFFFFFFFULL;
        // Not through IntToHex, which shows a small negative 64-bit value in
        // 32 bits: a 64-bit argument keeps all its digits.
        static const char hex[] = "0123456789ABCDEF";
        String digits;
        do {
          digits.insert(digits.begin(), hex[v & 0xF]);
          v >>= 4;
        } while (v != 0);
        return ZeroPad(digits, precision);
      }
      case 'E':
      case 'F':
      case 'G':
      case 'N':
      case 'M': {
        const TVarRec a = Take(type);
        TFloatFormat format;
        int prec, digits;
        switch (type) {
          case 'E': format = ffExponent, prec = precision < 0 ? 15 : precision, digits = 3; break;
          case 'F': format = ffFixed, prec = 18, digits = precision < 0 ? 2 : precision; break;
          case 'G': format = ffGeneral, prec = precision < 0 ? 15 : precision, digits = 3; break;
          case 'N': format = ffNumber, prec = 18, digits = precision < 0 ? 2 : precision; break;
          default: format = ffCurrency, prec = 18, digits = precision < 0 ? fs_.CurrencyDecimals : precision; break;
        }
        if (a.VType() == vtExtended) return FloatText(a.AsExtended(), format, prec, digits, fs_);
        if (a.VType() == vtCurrency) return CurrText(a.AsCurrency(), format, format == ffExponent || format == ffGeneral ? ClampPrecision(prec, 19) : 19, digits, fs_);
        Invalid();
      }
      case 'P': {
        const TVarRec a = Take(type);
        if (a.VType() != vtPointer && a.VType() != vtObject) Invalid();
        return IntToHex(static_cast<Int64>(reinterpret_cast<std::uintptr_t>(a.AsPointer())),
                        static_cast<int>(sizeof(void*) * 2));
      }
      case 'S': {
        const TVarRec a = Take(type);
        if (!a.IsText()) Invalid();
        String text = a.AsText();
        if (precision >= 0 && precision < Length(text)) text = Copy(text, 1, precision);
        return text;
      }
      default:
        Invalid();
    }
  }

  const String& pattern_;
  const TVarRec* args_;
  size_t count_;
  const TFormatSettings& fs_;
  size_t argIndex_ = 0;
};

}  // namespace

String Format(const String& pattern, const TVarRec* args, size_t count, const TFormatSettings& settings) {
  return TFormatter(pattern, args, count, settings).Run();
}

String Format(const String& pattern, const std::vector<TVarRec>& args, const TFormatSettings& settings) {
  return Format(pattern, args.data(), args.size(), settings);
}

String Format(const String& pattern, const std::vector<TVarRec>& args) {
  return Format(pattern, args.data(), args.size(), FormatSettings());
}

String Format(const String& pattern, std::initializer_list<TVarRec> args) {
  return Format(pattern, args.begin(), args.size(), FormatSettings());
}

}  // namespace mirvano
