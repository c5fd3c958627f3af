// The one binary encoding: numbers low byte first on every machine, byte
// strings after their length, and a reader that says when it ran short.
#include <gtest/gtest.h>

#include <string>

#include "base/LittleEndian.h"

using namespace base;

namespace {

using namespace std::string_literals;
using base::LittleEndianReader;
using base::LittleEndianWriter;

TEST(LittleEndian, NumbersGoLowByteFirstAndBytesAfterTheirLength) {
  LittleEndianWriter writer;
  writer.U32(0x04030201).U64(0x0807060504030201).Bytes("ab").Raw("!");
  const std::string bytes = writer.Release();
  EXPECT_EQ(bytes, "\x01\x02\x03\x04"s + "\x01\x02\x03\x04\x05\x06\x07\x08"s + "\x02\0\0\0\0\0\0\0ab!"s);
  LittleEndianReader reader(bytes);
  EXPECT_EQ(reader.U32(), 0x04030201u);
  EXPECT_EQ(reader.U64(), 0x0807060504030201u);
  EXPECT_EQ(reader.Bytes(), "ab");
  EXPECT_EQ(reader.Raw(1), "!");
  EXPECT_TRUE(reader.ok());
  EXPECT_TRUE(reader.empty());
}

TEST(LittleEndian, ReadingPastTheEndGivesZerosAndStaysNotOk) {
  const std::string bytes = "\x05\0\0\0\0\0\0\0abc"s;  // says 5 bytes, holds 3
  LittleEndianReader reader(bytes);
  EXPECT_EQ(reader.Bytes(), "");
  EXPECT_FALSE(reader.ok());
  EXPECT_EQ(reader.U64(), 0u);
  EXPECT_FALSE(reader.ok());
}

}  // namespace
