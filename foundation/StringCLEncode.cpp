// TString: base64 in the MIME form and the 7-bit alphabet of SMS messages.
#include <exception>

#include "foundation/StringCL.h"

namespace mirvano {

namespace {

constexpr const char* kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a base64 character, -1 outside the alphabet.
int Base64Index(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The basic character set of the GSM 7-bit default alphabet: the character
// of each 7-bit code. Code 27 is the escape to the extension table and stands
// for the escape character itself.
constexpr char16_t kGsmDefaultAlphabet[128] = {
    u'@',    u'\u00A3', u'$',      u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC',  // 0x00
    u'\u00F2', u'\u00C7', u'\n',   u'\u00D8', u'\u00F8', u'\r',     u'\u00C5', u'\u00E5',  // 0x08
    u'\u0394', u'_',    u'\u03A6', u'\u0393', u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8',  // 0x10
    u'\u03A3', u'\u0398', u'\u039E', u'\x1B', u'\u00C6', u'\u00E6', u'\u00DF', u'\u00C9',  // 0x18
    u' ',    u'!',      u'"',      u'#',      u'\u00A4', u'%',      u'&',      u'\'',      // 0x20
    u'(',    u')',      u'*',      u'+',      u',',      u'-',      u'.',      u'/',       // 0x28
    u'0',    u'1',      u'2',      u'3',      u'4',      u'5',      u'6',      u'7',       // 0x30
    u'8',    u'9',      u':',      u';',      u'<',      u'=',      u'>',      u'?',       // 0x38
    u'\u00A1', u'A',    u'B',      u'C',      u'D',      u'E',      u'F',      u'G',       // 0x40
    u'H',    u'I',      u'J',      u'K',      u'L',      u'M',      u'N',      u'O',       // 0x48
    u'P',    u'Q',      u'R',      u'S',      u'T',      u'U',      u'V',      u'W',       // 0x50
    u'X',    u'Y',      u'Z',      u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7',  // 0x58
    u'\u00BF', u'a',    u'b',      u'c',      u'd',      u'e',      u'f',      u'g',       // 0x60
    u'h',    u'i',      u'j',      u'k',      u'l',      u'm',      u'n',      u'o',       // 0x68
    u'p',    u'q',      u'r',      u's',      u't',      u'u',      u'v',      u'w',       // 0x70
    u'x',    u'y',      u'z',      u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',  // 0x78
};

String EncodeBase64(PMimeBytes P, int ASize) {
  String code;
  if (ASize <= 0) return code;
  code.reserve(static_cast<std::size_t>((ASize + 2) / 3) * 4);
  for (int i = 0; i < ASize; i += 3) {
    const int count = ASize - i < 3 ? ASize - i : 3;
    std::uint32_t group = std::uint32_t(P[i]) << 16;
    if (count > 1) group |= std::uint32_t(P[i + 1]) << 8;
    if (count > 2) group |= P[i + 2];
    code += kBase64Alphabet[(group >> 18) & 63];
    code += kBase64Alphabet[(group >> 12) & 63];
    code += count > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=';
    code += count > 2 ? kBase64Alphabet[group & 63] : '=';
  }
  return code;
}

}  // namespace

String TString::MIMEEncode(PMimeBytes P, int ASize) {
  try {
    return EncodeBase64(P, ASize);
  } catch (const std::exception& e) {
    throw EMimeError(e.what());
  }
}

std::unique_ptr<TMemoryStream> TString::MIMEDeCode(const String& ACode, int& ADiscard) {
  const std::u16string code = Utf8ToUtf16(ACode);
  const std::size_t length = code.size();
  ADiscard = 0;
  if (length == 1) {
    ADiscard = code[0] == u'=' ? 1 : 0;
  } else if (length >= 2) {
    if (code[length - 2] == u'=') {
      if (code[length - 1] != u'=') throw EMimeError("Invalid Mime Code");
      ADiscard = 2;
    } else {
      ADiscard = code[length - 1] == u'=' ? 1 : 0;
    }
  }
  // The fill characters read as the alphabet's zero; everything outside the
  // alphabet (line breaks, blanks) is skipped.
  std::vector<std::uint8_t> values;
  values.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const int value = i >= length - ADiscard ? 0 : code[i] < 128 ? Base64Index(static_cast<unsigned char>(code[i])) : -1;
    if (value >= 0) values.push_back(static_cast<std::uint8_t>(value));
  }
  auto stream = std::make_unique<TMemoryStream>();
  std::uint8_t bytes[3];
  for (std::size_t i = 0; i < values.size(); i += 4) {
    // A last group of two or three characters gives one or two bytes; a last
    // single character gives none.
    const std::size_t count = values.size() - i < 4 ? values.size() - i : 4;
    if (count < 2) break;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) group = (group << 6) | (k < count ? values[i + k] : 0u);
    bytes[0] = static_cast<std::uint8_t>(group >> 16);
    bytes[1] = static_cast<std::uint8_t>(group >> 8);
    bytes[2] = static_cast<std::uint8_t>(group);
    stream->Write(bytes, static_cast<std::int64_t>(count - 1));
  }
  if (ADiscard > stream->GetSize()) ADiscard = static_cast<int>(stream->GetSize());
  stream->SetPosition(0);
  return stream;
}

std::string TString::ConvertTo7Bit(const String& AText) {
  std::string bytes;
  for (char16_t c : Utf8ToUtf16(AText)) {
    int code = -1;
    for (int i = 0; i < 128 && code < 0; ++i)
      if (kGsmDefaultAlphabet[i] == c) code = i;
    bytes += static_cast<char>(code >= 0 ? code : (c & 0xFF));
  }
  return bytes;
}

}  // namespace mirvano
