#include <gtest/gtest.h>

#include <cstring>

#include "foundation/StringCL.h"

namespace mirvano {
namespace {

TEST(StringCLEncode, MimeEncodeKnownTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"Man", "TWFu"}, {"Ma", "TWE="}, {"M", "TQ=="}, {"", ""}, {"Many hands", "TWFueSBoYW5kcw=="},
  };
  for (const auto& [text, code] : cases)
    EXPECT_EQ(TString::MIMEEncode(reinterpret_cast<PMimeBytes>(text), static_cast<int>(std::strlen(text))), code)
        << text;
}

std::vector<std::uint8_t> Decode(const String& code, int& discard) {
  return TString::MIMEDeCode(code, discard)->Memory();
}

TEST(StringCLEncode, MimeDecode) {
  struct Case {
    const char* Code;
    std::vector<std::uint8_t> Bytes;
    int Discard;
  };
  const Case cases[] = {
      {"TWFu", {'M', 'a', 'n'}, 0},
      {"TWE=", {'M', 'a', 0}, 1},
      {"TQ==", {'M', 0, 0}, 2},
      {"TW\r\nFu", {'M', 'a', 'n'}, 0},
      {"TWFu TWFu\n", {'M', 'a', 'n', 'M', 'a', 'n'}, 0},
      {"TWE", {'M', 'a'}, 0},   // incomplete last group of three characters
      {"TQ", {'M'}, 0},         // of two
      {"TWFuT", {'M', 'a', 'n'}, 0},  // a single character is ignored
      {"TWE=\r\n", {'M', 'a'}, 0},    // the fill is not last: skipped, the group is incomplete
      {"=", {}, 0},                   // no byte written, none to discard
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    int discard = -1;
    EXPECT_EQ(Decode(c.Code, discard), c.Bytes) << c.Code;
    EXPECT_EQ(discard, c.Discard) << c.Code;
  }

  int discard = 0;
  auto stream = TString::MIMEDeCode("TWFu", discard);
  EXPECT_EQ(stream->GetPosition(), 0);
  for (const char* bad : {"TW=E", "TWE=\u00e9"}) {
    try {
      TString::MIMEDeCode(bad, discard);
      ADD_FAILURE() << bad << " decoded";
    } catch (const EMimeError& e) {
      EXPECT_EQ(e.Message(), "Invalid Mime Code");
    }
  }
  // Characters outside the alphabet are skipped, whatever their size.
  EXPECT_EQ(Decode("TW\u00e9Fu", discard), (std::vector<std::uint8_t>{'M', 'a', 'n'}));
}

TEST(StringCLEncode, MimeRoundTripOfEveryByteValue) {
  std::vector<std::uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  // Every remainder of the length modulo three.
  for (int size : {256, 255, 254}) {
    const String code = TString::MIMEEncode(bytes.data(), size);
    EXPECT_EQ(code.size(), static_cast<std::size_t>((size + 2) / 3 * 4));
    int discard = -1;
    std::vector<std::uint8_t> decoded = Decode(code, discard);
    ASSERT_GE(decoded.size(), static_cast<std::size_t>(discard));
    decoded.resize(decoded.size() - discard);
    EXPECT_EQ(decoded, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + size)) << size;
  }
}

TEST(StringCLEncode, ConvertTo7Bit) {
  struct Case {
    const char* Text;
    std::string Bytes;
  };
  const Case cases[] = {
      {"@", std::string(1, '\0')},
      {"\u00a3", "\x01"},
      {"$", "\x02"},
      {"\u00c4", "\x5b"},  // Ä: 91
      {"\u20ac", "\xac"},  // not in the basic set: the low byte of its code
      {"\x1b", "\x1b"},
      {"\u00e0", "\x7f"},
      {"\u00a7", "\x5f"},
      {"_", "\x11"},
      {"\u03a9", "\x15"},
      {"\u00c7", "\x09"},
      {"Hej \u00c5se!\r\n", "Hej \x0e" "se!\r\n"},
      {"`", "`"},  // not in the basic set
  };
  for (const Case& c : cases) EXPECT_EQ(TString::ConvertTo7Bit(c.Text), c.Bytes) << c.Text;
  // One byte a character, also for a character that counts twice.
  EXPECT_EQ(TString::ConvertTo7Bit("a\U0001F600b").size(), 4u);
}

}  // namespace
}  // namespace mirvano
