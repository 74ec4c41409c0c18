#include "platform/os/Machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/os/Guid.h"
#include "platform/os/Module.h"

namespace mirvano::os {
namespace {

TEST(OsMachine, Utf16LengthCountsCodeUnits) {
  struct TCase {
    const char* Text;
    std::size_t Units;
  } cases[] = {{"", 0}, {"abc", 3}, {"åäö", 3}, {"€", 1}, {"a😀b", 4}};
  for (const TCase& c : cases) EXPECT_EQ(Utf16Length(c.Text), c.Units) << c.Text;
}

TEST(OsMachine, ComputerNameFailsWhenTheBufferIsTooSmall) {
  std::string name;
  ASSERT_TRUE(ComputerName(256, name));
  ASSERT_FALSE(name.empty());
  std::string other = "unchanged";
  EXPECT_FALSE(ComputerName(name.size(), other));  // no room for the terminator
  EXPECT_EQ(other, "unchanged");
  EXPECT_TRUE(ComputerName(name.size() + 1, other));
  EXPECT_EQ(other, name);
}

TEST(OsMachine, ModuleFileNameIsCutToTheBuffer) {
  const std::string full = FrameworkModuleFileName(4096);
  ASSERT_GT(full.size(), 5u);
  EXPECT_EQ(FrameworkModuleFileName(6), full.substr(0, 5));
  EXPECT_EQ(FrameworkModuleFileName(0), "");
  EXPECT_EQ(ModuleFileNameOf(nullptr, 260), "");
}

TEST(OsGuid, RegistryFormAndVersion) {
  TGUID a, b;
  ASSERT_TRUE(CreateGuid(a));
  ASSERT_TRUE(CreateGuid(b));
  const std::string text = GuidToString(a);
  ASSERT_EQ(text.size(), 38u);
  EXPECT_EQ(text.front(), '{');
  EXPECT_EQ(text.back(), '}');
  for (std::size_t dash : {9u, 14u, 19u, 24u}) EXPECT_EQ(text[dash], '-');
  EXPECT_EQ(text[15], '4');  // random identifiers
  EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
  EXPECT_NE(text, GuidToString(b));
  TGUID fixed;
  fixed.D1 = 0x0123ABCD;
  fixed.D2 = 0x00EF;
  fixed.D3 = 0x4001;
  const std::uint8_t tail[8] = {0x80, 1, 2, 3, 4, 5, 6, 0xFF};
  std::copy(tail, tail + 8, fixed.D4);
  EXPECT_EQ(GuidToString(fixed), "{0123ABCD-00EF-4001-8001-0203040506FF}");
}

}  // namespace
}  // namespace mirvano::os
