#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

TEST(Streams, MemoryStreamReadsWritesAndSeeks) {
  TMemoryStream stream;
  EXPECT_EQ(stream.Write("abc", 3), 3);
  EXPECT_EQ(stream.GetPosition(), 3);
  stream.SetPosition(5);  // a write past the end fills the gap with zeros
  EXPECT_EQ(stream.Write("z", 1), 1);
  EXPECT_EQ(stream.Memory(), (std::vector<std::uint8_t>{'a', 'b', 'c', 0, 0, 'z'}));

  char buffer[8] = {};
  EXPECT_EQ(stream.Seek(-2, soEnd), 4);
  EXPECT_EQ(stream.Read(buffer, 8), 2);  // only what is left
  EXPECT_EQ(buffer[1], 'z');
  EXPECT_EQ(stream.Read(buffer, 8), 0);
  EXPECT_EQ(stream.Seek(-10, soCurrent), 0);

  stream.SetPosition(6);
  stream.SetSize(2);
  EXPECT_EQ(stream.GetSize(), 2);
  EXPECT_EQ(stream.GetPosition(), 2);
}

}  // namespace
}  // namespace mirvano
