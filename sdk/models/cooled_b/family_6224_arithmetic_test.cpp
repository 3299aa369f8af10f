// The 6224 x 4168 arithmetic of the later board without the I/O block: exposure into
// shutter, frame length and the frame less 300 ms (wrapped for short frames), the line
// packing, the window pairs of both rows by mode, and the choice of the long single
// triggered frame.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/cooled_b/family_6224.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
using ostrel::testing::SensorRow;

// The first case is 10,000 us x 72 / 1,200 = 600 lines in a frame of 4168 + 56 = 4224. With the
// two-line step the shutter is (4224 - 600) / 2 = 1812; low noise steps by one line and gives
// 3624.
TEST(Sensor6224Arithmetic, ExposureToShutterFrameLengthAndTheLongCount) {
  struct Case {
    const char* name;
    uint32_t time_us, line_period, height;
    uint8_t mode;
    bool low_noise;
    uint32_t lines, frame, shutter;
    uint64_t long_count;
  };
  // The remaining cases hold the edges: an exposure longer than the window stretches the frame to
  // 60,002 lines with the shutter at 1, a time of 0 still exposes one line, and a line period of 0
  // falls back to the two-line minimum without dividing by zero.
  const Case cases[] = {
      // A frame shorter than 300 ms wraps the count, as the camera takes it.
      {"two-line step, short frame", 10000, 1200, 4168, 0, false, 600, 4224, 1812, uint64_t(5068800) - 21600000},
      {"one-line step in low noise", 10000, 1200, 4168, 0, true, 600, 4224, 3624, uint64_t(5068800) - 21600000},
      {"stretched frame", 1000000, 1200, 4168, 0, false, 60000, 60002, 1, 72002400 - 21600000},
      {"mode 1 one-line step", 0, 906, 2084, 1, false, 1, 2140, 2139, uint64_t(906 * 2140) - 21600000},
      {"no line period", 10000, 0, 4168, 0, false, 2, 4224, 2111, uint64_t(0) - 21600000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure6224NoIo x = ExposureOf6224NoIo(c.time_us, c.line_period, c.height, c.mode, c.low_noise);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.long_count, c.long_count);
    // Compares the whole list, so the order of the pairs is fixed as well as their values. For a
    // wrapped count the casts keep bits 0 to 47, the part that is sent.
    EXPECT_EQ(RowsOf(x.list),
              (Rows{SensorRow(0x0018, c.shutter & 0xFF), SensorRow(0x0019, (c.shutter >> 8) & 0x7F),
                    {0x4000, c.frame >> 16}, {0x5000, c.frame & 0xFFFF},
                    {0x4400, uint16_t(c.long_count >> 32)}, {0x4500, uint16_t(c.long_count >> 16)},
                    {0x4600, uint16_t(c.long_count)}}));
  }
}

TEST(Sensor6224Arithmetic, LinePackingByDepth) {
  struct Case {
    uint32_t w, h;
    bool deep;
    uint16_t word;
    uint32_t total;
  };
  // Widths of exactly one block leave no rest and add no extra block. Width 96 has no whole block
  // but a rest of 96 / 16 = 6, so the word is 0x0600 and each row still counts one block. Width 0
  // gives zero for both.
  for (const Case& c : {Case{6224, 4168, false, 0x0506, 7 * 4168}, Case{6224, 4168, true, 0x0A0C, 13 * 4168},
                        Case{1024, 100, false, 0x0001, 100}, Case{512, 100, true, 0x0001, 100},
                        Case{96, 32, false, 0x0600, 32}, Case{0, 32, true, 0, 0}}) {
    const Packing6224 p = PackingOf6224(c.w, c.h, c.deep);
    EXPECT_EQ(p.word, c.word) << c.w << " " << c.deep;
    EXPECT_EQ(p.total, c.total) << c.w << " " << c.deep;
  }
}

TEST(Sensor6224Arithmetic, WindowPairsOfBothRowsByMode) {
  EXPECT_EQ(RowsOf(WindowList6224NoIo(6224, 4168, 0, 0, 0, false, kTB26)),
            (Rows{SensorRow(0x0008, 25), SensorRow(0x0009, 0), SensorRow(0x000A, 4208 & 0xFF),
                  SensorRow(0x000B, 4208 >> 8), {0xA200, 1556}, {0xA400, 4168}, {0xA600, 6}, {0xA800, 45}}));
  // The output value is the last pair of the list, hence back().
  EXPECT_EQ(RowsOf(WindowList6224NoIo(96, 32, 0, 0, 0, true, kTB27)).back().second, 43);
  struct Case {
    uint8_t mode;
    const Sensor6224Row* row;
    uint16_t column, top, output;
  };
  // With x = 32 and y = 10 the rows agree in mode 0 and part in the others: mode 1 gives column 16
  // on TB26 and 14 on TB27, mode 2 gives 14 and 12.
  for (const Case& c : {Case{0, &kTB26, (32 + 24) / 4, 10 + 25, 45}, Case{0, &kTB27, (32 + 24) / 4, 10 + 25, 45},
                        Case{1, &kTB26, (32 + 32) / 4, 20 + 25, 23}, Case{1, &kTB27, (32 + 24) / 4, 20 + 25, 23},
                        Case{2, &kTB26, (32 + 24) / 4, 30 + 27, 23}, Case{2, &kTB27, (32 + 16) / 4, 30 + 27, 23}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " colour " << c.row->colour);
    const Rows rows = RowsOf(WindowList6224NoIo(256, 128, 32, 10, c.mode, false, *c.row));
    // The tops used here stay below 256, so the low byte in the first pair is the whole value.
    EXPECT_EQ(rows[0], SensorRow(0x0008, c.top));
    EXPECT_EQ(rows[6], (std::pair<uint16_t, uint16_t>{0xA600, c.column}));
    EXPECT_EQ(rows[7], (std::pair<uint16_t, uint16_t>{0xA800, c.output}));
  }
}

// The limit is strict: exactly 5,000,000 us stays on the ordinary path and one microsecond more
// leaves it. A count of 2 or free running does not qualify, however long the exposure.
TEST(Sensor6224Arithmetic, OnlyASingleFrameLongerThanFiveSecondsTakesTheLongSequence) {
  EXPECT_FALSE(LongSingleFrame(1, 5000000));
  EXPECT_TRUE(LongSingleFrame(1, 5000001));
  EXPECT_FALSE(LongSingleFrame(2, 9000000));
  EXPECT_FALSE(LongSingleFrame(0xFFFF, 9000000));
}

}  // namespace
}  // namespace ostrel::models::cooled_b
