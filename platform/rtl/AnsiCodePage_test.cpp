/*
 * Checks the conversions: every byte survives ANSI to UTF-8 and back exactly, and sample bytes
 * match their characters in both directions. Input without an ANSI byte, or input that is not
 * UTF-8, turns into '?' with exact reported false.
 */
#include "platform/rtl/AnsiCodePage.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

TEST(AnsiCodePage, EveryByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    const std::string ansi(1, static_cast<char>(b));
    bool exact = false;
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(ansi), &exact), ansi) << b;
    EXPECT_TRUE(exact) << b;
  }
}

TEST(AnsiCodePage, Windows1252Characters) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  } cases[] = {
      {0x80, 0x20AC}, {0x8A, 0x0160}, {0x96, 0x2013}, {0x9F, 0x0178}, {0xD6, 0x00D6},
      {0xE5, 0x00E5}, {0x41, 0x0041}, {0xA0, 0x00A0},
      // The five bytes the code page leaves undefined map to C1 controls.
      {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiCharToUnicode(c.byte), c.unicode) << int(c.byte);
    unsigned char back = 0;
    EXPECT_TRUE(UnicodeToAnsiChar(c.unicode, back));
    EXPECT_EQ(back, c.byte);
  }
  EXPECT_EQ(Utf8ToAnsi("Öresavrundning"), "\xD6resavrundning");
  EXPECT_EQ(AnsiToUtf8("M\xE5ltider \x80"), "Måltider €");
}

TEST(AnsiCodePage, CharactersWithoutAByteBecomeQuestionMarks) {
  bool exact = true;
  EXPECT_EQ(Utf8ToAnsi("a漢b", &exact), "a?b");
  EXPECT_FALSE(exact);
  // The lone 80 is a continuation byte with no lead, and the trailing C3 lead byte has no
  // continuation, so each becomes one '?'.
  EXPECT_EQ(Utf8ToAnsi("\x80x\xC3", &exact), "?x?");  // not UTF-8
  EXPECT_FALSE(exact);
  EXPECT_EQ(Utf8ToAnsi("a😀", &exact), "a?");
  unsigned char b = 0;
  EXPECT_FALSE(UnicodeToAnsiChar(0x0100, b));
  // 0x1081 shares its low byte with 0x81 but lies outside the code page.
  EXPECT_FALSE(UnicodeToAnsiChar(0x0081 + 0x1000, b));
}

}  // namespace
}  // namespace mirvano
