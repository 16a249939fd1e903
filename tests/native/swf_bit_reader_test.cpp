// The bit reader: fields across byte boundaries, byte reads after bit fields, and reads past
// the end giving zeros and a flag.
#include <gtest/gtest.h>

#include "swf/format/bit_reader.h"

namespace {

TEST(BitReader, FieldsAcrossBytesThenBytesAfterTheLastField) {
  const std::uint8_t data[] = {0b10110011, 0b01010101, 0xFF, 0x34, 0x12, 0x80, 0, 0, 0, 0, 0, 0, 0};
  swf::BitReader r(data);
  EXPECT_EQ(r.ub(3), 0b101u);
  EXPECT_EQ(r.sb(7), -51);  // 1001101 as a signed 7-bit field
  EXPECT_EQ(r.ub(6), 0b010101u);
  EXPECT_EQ(r.position(), 2u);
  EXPECT_EQ(r.u8(), 0xFF);      // starts at the next whole byte
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.ub(1), 1u);
  r.align();
  EXPECT_EQ(r.position(), 6u);
  EXPECT_EQ(r.ub(32), 0u);
  EXPECT_EQ(r.ub(0), 0u);
  EXPECT_EQ(r.sb(0), 0);
  EXPECT_FALSE(r.overrun());
  EXPECT_EQ(r.remaining(), 3u);
}

TEST(BitReader, ReadsPastTheEndGiveZerosAndAreFlagged) {
  const std::uint8_t data[] = {0xFF, 0xFF};
  swf::BitReader r(data);
  EXPECT_EQ(r.ub(12), 0xFFFu);
  EXPECT_EQ(r.ub(8), 0xF0u);  // four real bits, four zeros
  EXPECT_TRUE(r.overrun());
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_EQ(r.position(), 2u);

  swf::BitReader skipper(data);
  skipper.skip(5);
  EXPECT_TRUE(skipper.overrun());
  EXPECT_EQ(skipper.remaining(), 0u);
}

}  // namespace
