/*
 * Tests TString's validators: card numbers by prefix, length and checksum, together with the
 * message each check leaves. It also covers EAN length and prefix stripping, e-mail address
 * syntax, forbidden file name characters, and filtering of number lists.
 */
#include <gtest/gtest.h>

#include "foundation/StringCL.h"

namespace mirvano {
namespace {

// Every refusal message starts with this heading and two carriage returns, followed by the reason.
const String kWrong = "Wrong creditcard number:\r\r";

TEST(StringCLValidate, CreditCards) {
  struct Case {
    const char* Number;
    bool Valid;
    String Message;
  };
  // On success the message is the card type name. Blanks and dashes are removed before checking. A
  // number that becomes empty counts as valid with an empty message. A non-ASCII digit such as
  // U+0665 is refused as an invalid character, not read as a digit.
  const Case cases[] = {
      {"4111 1111 1111 1111", true, "VISA"},
      {"4111-1111-1111-1112", false, kWrong + "Bad checksum!"},
      {"4222222222222", true, "VISA"},  // 13 digits
      {"4571 0000 0000 0001", true, "VISA/Dankort"},
      {"4175 0000 0000 0001", true, "VISA Electron (DK)"},
      {"5019 0000 0000 0008", true, "Dankort"},
      {"5555 5555 5555 4444", true, "Mastercard"},
      {"5100 0000 0000 0008", true, "Mastercard/Eurocard"},
      {"5413 0300 0000 0007", true, "Mastercard/Eurocard"},
      {"3782 822463 10005", true, "American Express"},
      {"3747 000000 00003", true, "American Express (DK)"},
      {"3056 930902 5904", true, "Diners Club/Carte Blanche"},
      {"3614 8000 0000 05", true, "Diners Club (DK)"},
      {"6011 1111 1111 1117", true, "Discover"},
      {"6304 0000 0000 0000 000", true, "Irish laser"},  // 19 digits
      {"2014 0000 0000 001", true, "enRoute"},         // 15 digits, no checksum
      {"2149 0000 0000 002", true, "enRoute"},
      {"2014 0000 0000 0012", false, kWrong + "Length is incorrect!"},
      {"3782 822463 1000", false, kWrong + "Length is incorrect!"},  // 14 digits of American Express
      {"4111 1111 1111", false, kWrong + "Length is incorrect!"},
      {"41111111111", false, kWrong + "Length is incorrect!"},
      {"411111111111111111111111111111", false, kWrong + "Length is too long!"},
      {"4111111111111111111111111111", false, kWrong + "Length is incorrect!"},  // 28 digits
      {"9111 1111 1111 1111", false, kWrong + "Unknown Card Type!"},
      {"4111 1111 1111 111a", false, kWrong + "Invalid characters in cardnumber!"},
      {"4111 1111 1111 111\u0665", false, kWrong + "Invalid characters in cardnumber!"},
      {" - ", true, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    // Seeded with a stale text, so every case also shows that the message is reset.
    String message = "old";
    EXPECT_EQ(TString::ValidCreditCard(c.Number, message), c.Valid) << c.Number;
    EXPECT_EQ(message, c.Message) << c.Number;
  }
}

TEST(StringCLValidate, EanNumbers) {
  // Needs exactly Len characters, all ASCII digits.
  EXPECT_TRUE(TString::ValidEANNumber("5701234567890", 13));
  EXPECT_FALSE(TString::ValidEANNumber("570123456789", 13));
  EXPECT_FALSE(TString::ValidEANNumber("570123456789x", 13));

  struct Case {
    const char* Value;
    int Length;
    bool Force;
    bool Valid;
    const char* After;
  };
  // ValidateEAN fails when the value is shorter than the length. When its digits exceed the
  // length, the value is cut to its last digits: 13 digits for length 12 drop one leading digit.
  // Without Force, this happens only if every dropped digit is a zero; otherwise the call fails
  // and the value stays as typed.
  const Case cases[] = {
      {"0057012345678", 13, false, true, "0057012345678"},
      {"0005701234567", 12, false, true, "005701234567"},
      {"1005701234567", 12, false, false, "1005701234567"},
      {"1005701234567", 12, true, true, "005701234567"},
      {"00-57012345678", 12, false, true, "057012345678"},  // digits only once stripped
      {"57-0123", 6, false, true, "57-0123"},              // six digits: kept as typed
      {"57012", 6, false, false, "57012"},
  };
  for (const Case& c : cases) {
    String value = c.Value;
    EXPECT_EQ(TString::ValidateEAN(value, c.Length, c.Force), c.Valid) << c.Value;
    EXPECT_EQ(value, c.After) << c.Value;
  }
}

TEST(StringCLValidate, EmailAddresses) {
  // A dot may not start, end or repeat in the local part. A quoted local part allows blanks and
  // backslash escapes but no carriage return. The domain needs at least one dot and labels of
  // ASCII letters and digits, with hyphens only inside a label. Unquoted characters above 255 are
  // refused.
  const std::pair<const char*, bool> cases[] = {
      {"a@example.com", true},
      {"a@localhost", false},
      {"anna.berg@mail-1.example.dk", true},
      {"anna..berg@example.com", false},
      {"\"anna berg\"@example.com", true},
      {"\"a\\\"b\"@example.com", true},
      {"\"a\rb\"@example.com", false},
      {"a@example.com.", false},
      {"a@-example.com", false},
      {"a@exa--mple.com", true},
      {"a@example-.com", false},
      {".a@example.com", false},
      {"a.@example.com", false},
      {"a/b@example.com", false},
      {"\u00e5sa@example.com", true},
      {"a@\u00e5.com", false},
      {"\u20ac@example.com", false},
      {"a@b@example.com", false},
      {"", false},
  };
  for (const auto& [address, valid] : cases) EXPECT_EQ(TString::ValidEmailAddress(address), valid) << address;
}

TEST(StringCLValidate, FileNamesAndNumberLists) {
  EXPECT_TRUE(TString::ValidFileName("Day log 2014.txt"));
  EXPECT_TRUE(TString::ValidFileName(""));
  for (const char* bad : {"a\"b", "a*b", "a/b", "a:b", "a<b", "a>b", "a?b", "a\\b", "a|b"})
    EXPECT_FALSE(TString::ValidFileName(bad)) << bad;

  // Elements that are not non-negative integers are dropped, including empty fields, decimals and
  // values too large for an int. The rest are rejoined with the same separator.
  EXPECT_EQ(TString::ValidNumberCSV("1,a,3", U','), "1,3");
  EXPECT_EQ(TString::ValidNumberCSV(",1,,2,", U','), "1,2");
  EXPECT_EQ(TString::ValidNumberCSV("-1", U','), "");
  EXPECT_EQ(TString::ValidNumberCSV("0;7;1.5;99999999999", U';'), "0;7");
}

}  // namespace
}  // namespace mirvano
