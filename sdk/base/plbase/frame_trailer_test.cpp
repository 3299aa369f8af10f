/*
 * Checks the decoding of position blocks, the split of timestamps and the frame byte counts
 * against values worked out by hand. The position tests start from one valid block built by
 * Block() and overwrite a few bytes of it, so each shows which bytes decide the outcome. Parsing
 * and splitting meet in the month carry test, where the parsed start time is turned back into
 * calendar parts.
 */
#include "base/plbase/frame_trailer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "base/plbase/pixel_formats.h"

namespace ostrel {
namespace {

// A position block: 2024-02-29 12:34:56.789.012.345 to one second later, 120 deg
// 30.3' E, 31 deg 12.34567' S, 7 satellites.
std::array<uint8_t, kGpsBlockSize> Block() {
  std::array<uint8_t, kGpsBlockSize> b{};
  const uint8_t start[9] = {2, 4, 0, 2, 2, 9, 12, 34, 56};
  std::memcpy(b.data(), start, 9);
  // The u16 fields are stored low byte first: 789 is 0x0315, so the bytes are 0x15 and 0x03. Byte
  // 12 keeps its zero from the initialised array because the value 12 fits in the low byte.
  b[9] = 789 & 0xFF;
  b[10] = 789 >> 8;
  b[11] = 12;
  b[13] = 345 & 0xFF;
  b[14] = 345 >> 8;
  std::memcpy(b.data() + 15, b.data(), 15);
  // The end time is a copy of the start with only the second raised from 56 to 57, hence the
  // difference of exactly 1000000000 ns.
  b[15 + 8] = 57;
  b[30] = 0;
  b[31] = 7;
  const uint8_t lon[10] = {1, 2, 0, 3, 0, 3, 0, 0, 0, 0};
  std::memcpy(b.data() + 32, lon, 10);
  b[42] = 'E';
  const uint8_t lat[9] = {3, 1, 1, 2, 3, 4, 5, 6, 7};
  std::memcpy(b.data() + 43, lat, 9);
  b[52] = 'S';
  b[53] = 1;
  const uint8_t alt[6] = {',', 'M', ',', 5, '.', 3};
  std::memcpy(b.data() + 54, alt, 6);
  return b;
}

TEST(GpsBlock, DecodesPositionAndTimes) {
  GpsPosition pos;
  ASSERT_TRUE(ParseGpsInfo(pos, Block().data()));
  EXPECT_EQ(pos.longitude, 120505000);  // 120.505 degrees east
  // The seven minute digits count 1/100000 minute, so dividing by 6 gives millionths of a degree:
  // 1234567 / 6 = 205761, and south makes it -31205761.
  EXPECT_EQ(pos.latitude, -(31000000 + 1234567 / 6));
  EXPECT_EQ(pos.altitude, 5300);
  EXPECT_EQ(pos.satellites, 7);
  // 2024-02-29T12:34:56 UTC is 1709210096 s since 1970.
  EXPECT_EQ(pos.utc_start, ((1709210096ull * 1000 + 789) * 1000 + 12) * 1000 + 345);
  EXPECT_EQ(pos.utc_end - pos.utc_start, 1000000000ull);
}

TEST(GpsBlock, AbsentAndNoFix) {
  auto b = Block();
  b[53] = 0;
  GpsPosition pos;
  EXPECT_FALSE(ParseGpsInfo(pos, b.data()));
  b = Block();
  b[30] = 21;
  b[31] = 21;
  pos = {};
  ASSERT_TRUE(ParseGpsInfo(pos, b.data()));
  EXPECT_NE(pos.utc_start, 0u);
  EXPECT_EQ(pos.longitude, 0);
  EXPECT_EQ(pos.satellites, 0);
  // As tens and units, 2 and 1 make 21 satellites; the bytes 21 and 21 used above are the no-fix
  // marker instead.
  b[30] = 2;
  b[31] = 1;
  ASSERT_TRUE(ParseGpsInfo(pos, b.data()));
  EXPECT_EQ(pos.satellites, 21);
}

TEST(GpsBlock, DamagedCoordinateDigitsGiveTimesOnly) {
  // These are the first and last longitude degree digits, the last longitude minute digit, and the
  // first and last latitude digits. One bad digit in either coordinate must leave both at 0.
  for (const int at : {32, 34, 41, 43, 51}) {
    auto b = Block();
    b[at] = 0xFF;
    GpsPosition pos;
    ASSERT_TRUE(ParseGpsInfo(pos, b.data())) << at;
    EXPECT_NE(pos.utc_start, 0u) << at;
    EXPECT_EQ(pos.longitude, 0) << at;
    EXPECT_EQ(pos.latitude, 0) << at;
  }
}

TEST(GpsBlock, MonthsBeyondTheYearCarry) {
  auto b = Block();
  b[2] = 1;
  b[3] = 4;  // month 14 of 2024 is February 2025
  b[5] = 8;  // day 28
  GpsPosition pos;
  ASSERT_TRUE(ParseGpsInfo(pos, b.data()));
  DateTimeParts t{};
  ASSERT_TRUE(TimestampToDateTime(pos.utc_start, t));
  EXPECT_EQ(t.year, 2025);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 28);
}

TEST(GpsBlock, AltitudeForms) {
  struct Case {
    std::array<uint8_t, 6> field;
    int32_t mm;
  };
  // The whole metres end just before the '.', with one tenths digit after it, while the start of
  // the number moves with its length and sign: 2 1 2 3 . 4 is 2123.4 m, or 2123400 mm.
  const Case cases[] = {
      {{',', 'M', ',', 5, '.', 3}, 5300},
      {{'M', ',', '-', 5, '.', 3}, -5300},
      {{'M', ',', 4, 5, '.', 3}, 45300},
      {{',', '-', 4, 5, '.', 3}, -45300},
      {{',', 1, 2, 3, '.', 4}, 123400},
      {{'-', 1, 2, 3, '.', 4}, -123400},
      {{2, 1, 2, 3, '.', 4}, 2123400},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseGpsAltitude(c.field.data()), c.mm);
}

TEST(Timestamp, SplitsIntoCalendarAndSubseconds) {
  DateTimeParts t{};
  ASSERT_TRUE(TimestampToDateTime(((1709210096ull * 1000 + 789) * 1000 + 12) * 1000 + 345, t));
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.minute, 34);
  EXPECT_EQ(t.second, 56);
  EXPECT_EQ(t.millisecond, 789);
  EXPECT_EQ(t.microsecond, 12);
  EXPECT_EQ(t.nanosecond, 345);
}

TEST(FrameBytes, ByPixelFormatWithAndWithoutThePaddingOfPackedSamples) {
  struct Case {
    uint8_t format;
    uint64_t pixels;
    uint32_t trailer;
    uint64_t frame;   // the frame's size
    uint64_t padded;  // the room a read of it needs from a device that pads
  };
  const Case cases[] = {
      // Packed samples: 1001 x 3 / 2 = 1501, padded to 16 bytes 1504; 4608 is padded already.
      {RAW12PACK, 1001, 16, 1501 + 16, 1504 + 16}, {RAW12PACK, 1001, 0, 1501, 1504},
      {RAW12PACK, 3072, 16, 4608 + 16, 4608 + 16}, {RAW12PACK, 1, 0, 1, 16},
      {RAW8, 100, 0, 100, 100},                    {RAW12, 100, 4, 204, 204},
      {RGB888, 10, 0, 30, 30},                     {YUV444, 10, 0, 30, 30},
      {VUYY, 10, 0, 10, 10},                       {HDR12HL, 10, 0, 20, 20},
      {GMCY8, 10, 2, 12, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameBytesOf(c.format, c.pixels, c.trailer), c.frame) << int(c.format) << " " << c.pixels;
    EXPECT_EQ(PaddedFrameBytesOf(c.format, c.pixels, c.trailer), c.padded) << int(c.format) << " " << c.pixels;
  }
}

}  // namespace
}  // namespace ostrel
