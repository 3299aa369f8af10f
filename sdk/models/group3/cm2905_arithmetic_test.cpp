// CM2905's arithmetic: the exposure on a fixed frame (window height + 60), gain and
// black-level registers, line length by speed level and window width, the window forms
// and the readout tables.
#include "models/group3/cm2905_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "models/group3/list_test_support.h"

namespace ostrel::models::group3 {
namespace {

// Expectations give page, register and byte, and leave the packing into a triple to the helper the
// driver uses too.
constexpr HwTriple P(uint8_t page, uint8_t reg, uint8_t data) { return Cm2904Page(page, reg, data); }
constexpr HwTriple F(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
using Triples = std::vector<HwTriple>;

// A line lasts line_length / 72 us, so 10 ms at 1832 is 393 lines. The frame is 6380 + 60 = 6440
// and the remaining 6047 lines are the span. The shutter holds them halved, 3023, where it counts
// line pairs, and whole in low noise or 2 x 2. A zero time or line length still gives 2 lines, and
// 1 s stretches the frame to 39301 + 2.
TEST(Cm2905Exposure, FixedFrameShutterFormsAndSpan) {
  struct Case {
    const char* name;
    Cm2904ExposureInputs in;
    uint32_t time_us;
    uint32_t lines, frame, span, shutter;
  };
  // The frame rate has no say: precise 140 is ignored.
  const Case cases[] = {
      {"full, 8-bit, 10 ms", {1832, 140, 0, 6380, 0, false}, 10000, 393, 6440, 6047, 3023},
      {"full, low noise: single lines", {1832, 0, 0, 6380, 0, true}, 10000, 393, 6440, 6047, 6047},
      {"2 x 2: single lines, no span", {1180, 0, 0, 3190, 1, false}, 10000, 610, 3250, 1, 2640},
      {"3 x 3: line pairs, no span", {600, 0, 0, 2124, 2, false}, 10000, 1200, 2184, 1, 492},
      {"past the frame", {1832, 0, 0, 6380, 0, false}, 1000000, 39301, 39303, 1, 1},
      {"zero exposure", {1832, 0, 0, 6380, 0, false}, 0, 2, 6440, 6438, 3219},
      {"line length not yet set", {0, 0, 0, 6380, 0, false}, 10000, 2, 6440, 6438, 3219},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2904ExposureResult r = Cm2905Exposure(c.in, c.time_us);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame, c.frame);
    EXPECT_EQ(r.span, c.span);
    EXPECT_EQ(r.shutter, c.shutter);
    // The low byte comes first and the second register keeps seven bits: 3023 is 0x0BCF, so 0xCF,
    // then 0x0B.
    EXPECT_EQ(r.list.triples()[0], P(0, 0x16, uint8_t(c.shutter & 0xFF)));
    EXPECT_EQ(r.list.triples()[1], P(0, 0x17, uint8_t((c.shutter >> 8) & 0x7F)));
    // The division comes last, so one truncation is expected: 1832 * 6047 * 50 / 72 gives 7693127.
    EXPECT_EQ(testing::PairValue(r.list, 0xEC30, 0xEC31), uint64_t(c.in.line_length) * c.span * 50 / 72);
    // The last triple stays at window height + 60 even where the exposure stretches the frame: at
    // 1 s r.frame is 39303 and this is still 6440.
    EXPECT_EQ(r.list.triples().back(), F(0xEC66, uint16_t(c.in.window_height + 60)));
  }
}

// One pair of bytes appears twice, at 0x2E/0x2F and 0x30/0x31. The codes at 0x2D and 0x4D come
// behind them, at indexes 4 and 5.
TEST(Cm2905Gain, CodesOnTheirOwnRegisters) {
  EXPECT_EQ(Cm2905GainList(15000).triples(), (Triples{P(0, 0x2E, 0xE4), P(0, 0x2F, 0x0F), P(0, 0x30, 0xE4),
                                                      P(0, 0x31, 0x0F), P(0, 0x2D, 0x10), P(0, 0x4D, 0x04)}));
  EXPECT_EQ(Cm2905GainList(100).triples()[4], P(0, 0x2D, 0x00));
  EXPECT_EQ(Cm2905GainList(200).triples()[5], P(0, 0x4D, 0x02));
  EXPECT_EQ(Cm2905BlackLevelList(10, false).triples(),
            (Triples{P(0, 0x40, 0x80), P(0, 0x41, 0x0A), P(0, 0x42, 0x80), P(0, 0x43, 0x0A)}));
}

// Full-resolution lengths are 32 + width * base / 9568 with a floor: 1000 wide at base 1800 gives
// 220, hence 640.
TEST(Cm2905Speed, LineLengthByLevelModeDepthAndWidth) {
  struct Case {
    const char* name;
    Cm2905SpeedInputs in;
    uint16_t level;
    uint32_t line;
  };
  const Case cases[] = {
      {"full width, level 2", {true, 0, false, false, 9568}, 2, 1832},
      {"1000 wide is raised to 640", {true, 0, false, false, 1000}, 2, 640},
      {"level 0, deep", {true, 0, true, false, 9568}, 0, 7232},
      {"level 0, deep, low noise", {true, 0, true, true, 9568}, 0, 12032},
      {"narrow deep low noise floor", {true, 0, true, true, 96}, 1, 5630},
      {"narrow 8-bit low noise floor", {true, 0, false, true, 96}, 1, 1180},
      {"narrow deep floor", {true, 0, true, false, 96}, 2, 2820},
      {"2 x 2 takes the table", {true, 1, false, false, 4784}, 1, 1700},
      {"3 x 3 deep", {true, 2, true, false, 3184}, 0, 2200},
      {"higher levels as level 2", {true, 2, false, false, 3184}, 7, 600},
      {"USB 2 full", {false, 0, false, false, 9568}, 0, 29532},
      {"USB 2 2 x 2 deep", {false, 1, true, false, 4784}, 2, 9424},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cm2905LineLength(c.in, c.level), c.line);
  }
}

// In the full form 9568 + 40 is 0x2588 and 6380 + 10 is 0x18F6. In 2 x 2, y = 100 starts at 2 *
// 100 + 25 = 0xE1.
TEST(Cm2905Window, FullAndBinnedForms) {
  EXPECT_EQ(Cm2905WindowList(0, 9568, 6380, 0, 0, false).triples(),
            (Triples{P(0, 0xA5, 0x01), P(1, 0x87, 0x04), P(0, 0xA6, 0), P(0, 0xA7, 0), P(1, 0x8C, 0x88),
                     P(1, 0x8D, 0x25), P(0, 0x06, 25), P(0, 0x07, 0), P(0, 0x08, 0xF6), P(0, 0x09, 0x18),
                     F(0x0800, 2392), F(0x0900, 6380), F(0x0A00, 6), F(0x0B00, 47)}));
  EXPECT_EQ(Cm2905WindowList(0, 96, 32, 0, 0, true).triples().back(), F(0x0B00, 45));
  EXPECT_EQ(Cm2905WindowList(1, 4784, 3190, 32, 100, false).triples(),
            (Triples{P(0, 0xA5, 0x00), P(1, 0x87, 0x00), P(0, 0x06, 0xE1), P(0, 0x07, 0), P(0, 0x08, 0x80),
                     P(0, 0x09, 0x0C), F(0x0800, 1196), F(0x0900, 3190), F(0x0A00, 11), F(0x0B00, 29)}));
  // The binned list has no x or width rows for the sensor, so 0x06 sits at index 2. Here y = 10
  // gives 3 * 10 + 27 = 57 and x = 16 gives (16 + 8) / 4 = 6.
  const Triples three = Cm2905WindowList(2, 3184, 2124, 16, 10, false).triples();
  EXPECT_EQ(three[2], P(0, 0x06, 57));
  EXPECT_EQ(three[8], F(0x0A00, 6));
  EXPECT_EQ(three[9], F(0x0B00, 25));
}

TEST(Cm2905Tables, RowCountsAndTheirDescribedRows) {
  struct Table {
    uint8_t mode;
    bool deep, low_noise;
    size_t rows;
    uint8_t mode_byte;
  };
  const Table tables[] = {{0, true, false, 158, 0x00}, {0, false, false, 158, 0x80}, {0, true, true, 158, 0x01},
                          {0, false, true, 158, 0x81}, {1, false, false, 163, 0x85}, {2, true, false, 163, 0x89}};
  for (const Table& t : tables) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(t.mode) << " deep " << t.deep << " ln " << t.low_noise);
    const std::span<const HwTriple> rows = Cm2905ModeTable(t.mode, t.deep, t.low_noise);
    // Stops the test on a wrong size, since the lines below index the rows and an empty span has
    // none.
    ASSERT_EQ(rows.size(), t.rows);
    EXPECT_EQ(rows[0], P(0, 0x00, 0x04));
    EXPECT_EQ(rows[1], P(0, 0x01, t.mode_byte));
    EXPECT_EQ(rows.back(), P(10, 0x96, 0x01));
  }
}

}  // namespace
}  // namespace ostrel::models::group3
