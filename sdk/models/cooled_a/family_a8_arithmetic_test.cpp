// Family A8's arithmetic as tables of cases, one board column: exposure to lines, frame
// length and shutter; gain codes; line lengths by speed, link, depth and window; the
// readout modes; the region rule; the window rows; the line transfer and the frame
// memory; the black level.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "models/common/family_a8.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cooled_a {
namespace {

// A sensor row through the FPGA window, as the lists carry it.
HwTriple Sensor(uint16_t reg, uint16_t data) {
  // The high byte of the sensor address picks the window register and its low byte travels above
  // the data, so Sensor(0x006F, 0x2C) becomes register 0x1000 with value 0x6F2C. `data` has to fit
  // in 8 bits: it is ORed in unmasked, and a higher bit would change the address. That is why the
  // callers split wider values into two rows.
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}
HwTriple Fpga(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

constexpr A8Board kFirst = A8Board::kFirst;
constexpr A8Board kRev4 = A8Board::kRev4;

// The helper returns both the numbers and the register list made from them, and each case checks
// the two together, so a right count written to the wrong register still fails.
TEST(FamilyA8Arithmetic, ExposureLinesFrameLengthAndShutter) {
  struct Case {
    const char* what;
    A8Board board;
    uint32_t time_us;
    int32_t line_length;
    uint8_t index;
    uint32_t frame_rows;
    uint32_t lines, frame, shutter;
  };
  // Lines are time x clock / line length, rounded to nearest, with 48 ticks per us on the first
  // board: 1000 x 48 / 2192 = 21.9, so 22. In the full mode the frame is the rows plus 80 (3648 +
  // 80 = 3728) until the lines come within 15 of it, then lines + 15. The binned modes have frame
  // lengths of their own, whatever rows are passed: 2240, 3713 and 3744 for indices 1 to 3. The
  // shutter is frame minus lines throughout.
  const Case cases[] = {
      {"1 ms at L 2192 over the full window", kFirst, 1000, 2192, 0, 3648, 22, 3728, 3706},
      {"10 s: the frame follows the lines", kFirst, 10000000, 2192, 0, 3648, 218978, 218993, 15},
      {"resolution 3, 50 us: 4 lines raised to 8 at a fixed shutter", kFirst, 50, 600, 3, 3648, 8, 3744, 3736},
      {"resolution 3, exactly 8 lines: the ordinary rule", kFirst, 100, 600, 3, 3648, 8, 3744, 3736},
      {"resolution 1 at L 1560", kFirst, 1000, 1560, 1, 3648, 31, 2240, 2209},
      {"resolution 2 at L 750", kFirst, 1000, 750, 2, 3648, 64, 3713, 3649},
      {"the start value of frame rows", kFirst, 1000, 2320, 0, 3728, 21, 3808, 3787},
      {"3650 lines stay inside the frame", kFirst, 100000, 1315, 0, 3648, 3650, 3728, 78},
      {"V - 16 lines keep V", kFirst, 3712, 48, 0, 3648, 3712, 3728, 16},
      {"V - 15 lines lengthen the frame", kFirst, 3713, 48, 0, 3648, 3713, 3728, 15},
      {"line length 0 gives 4 lines", kFirst, 1000, 0, 0, 3648, 4, 3728, 3724},
      {"0 us gives 4 lines", kFirst, 0, 2192, 0, 3648, 4, 3728, 3724},
      {"a count past 32 bits gives 4 lines", kFirst, 0xFFFFFFFF, 1, 0, 3648, 4, 3728, 3724},
      {"Rev4: 49 ticks per us over its window height", kRev4, 1000, 2192, 0, 3648, 22, 3728, 3706},
      {"Rev4: 1 s", kRev4, 1000000, 2192, 0, 3648, 22354, 22369, 15},
      {"Rev4 resolution 1: below 8 lines raised to 8", kRev4, 50, 1560, 1, 2160, 8, 2240, 2232},
      {"Rev4 resolution 3: no minimum beyond 4", kRev4, 50, 600, 3, 1216, 4, 3744, 3740},
      {"Rev4 line length 0", kRev4, 1000, 0, 2, 1824, 4, 3713, 3709},
      {"Rev4 a 240-row window", kRev4, 1000, 2192, 0, 240, 22, 320, 298},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const A8Exposure e = A8ExposureOf(c.board, c.time_us, c.line_length, c.index, c.frame_rows);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    const bool rev4 = c.board == kRev4;
    // Comparing the whole vector fixes the order and the number of rows as well: shutter low byte,
    // shutter high byte, then the frame's high word before its low word. The boards differ here
    // only in the two frame registers.
    EXPECT_EQ(e.list.triples(),
              (std::vector<HwTriple>{Sensor(0x000B, c.shutter & 0xFF), Sensor(0x000C, (c.shutter >> 8) & 0xFF),
                                     Fpga(rev4 ? 0x0500 : 0x4000, uint16_t(c.frame >> 16)),
                                     Fpga(rev4 ? 0x0600 : 0x5000, uint16_t(c.frame & 0xFFFF))}));
  }
  // 10 s written as the frame length's high and low words.
  const A8Exposure ten = A8ExposureOf(kFirst, 10000000, 2192, 0, 3648);
  // 218993 = 3 x 65536 + 22385, a frame length that needs the high word.
  EXPECT_EQ(ten.list.triples()[2], Fpga(0x4000, 3));
  EXPECT_EQ(ten.list.triples()[3], Fpga(0x5000, 22385));
}

TEST(FamilyA8Arithmetic, GainCodes) {
  struct Case {
    uint16_t gain;
    uint16_t code;
    uint8_t low, high;
  };
  // The code is 2048 - 204800 / gain with the quotient cut to an integer: gain 300 gives 2048 -
  // 682 = 1366 = 0x556, sent as 0x56 then 0x05. Gain 100 is code 0, and gain 0 answers code 0 too
  // instead of dividing.
  for (const Case& c : {Case{100, 0, 0x00, 0x00}, Case{300, 0x556, 0x56, 0x05}, Case{150, 0x2AB, 0xAB, 0x02},
                        Case{101, 21, 0x15, 0x00}, Case{200, 1024, 0x00, 0x04}, Case{10000, 2028, 0xEC, 0x07},
                        Case{0, 0, 0x00, 0x00}}) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kInverse11BitGain, c.gain), c.code);
    EXPECT_EQ(A8GainList(c.gain).triples(), (std::vector<HwTriple>{Sensor(0x0009, c.low), Sensor(0x000A, c.high)}));
  }
}

TEST(FamilyA8Arithmetic, LineLengthBySpeedLinkDepthAndWindow) {
  struct Case {
    const char* what;
    uint16_t level;
    uint8_t index;
    bool usb3, deep;
    uint32_t width;
    int32_t length;
  };
  // In the full mode the length is 32 plus a base scaled by width / 5440, so a base of 2160 gives
  // 1112 at 2720 pixels. The minimum of 720 or 7200 is applied last, which is how USB 2 at level 9
  // turns 2192 into 7200. The binned cases take their length straight from a table, without the 32
  // or the minimum: 380 is below 720 and stays.
  const Case cases[] = {
      {"USB 3 speed 0, 8 bits, full width: 32 + 2160", 0, 0, true, false, 5440, 2192},
      {"the same deep", 0, 0, true, true, 5440, 4352},
      {"half the width", 0, 0, true, false, 2720, 1112},
      {"a narrow window stops at 720 on USB 3", 3, 0, true, false, 256, 720},
      {"USB 2 stops at 7200", 3, 0, false, false, 256, 7200},
      {"USB 2 speed 0 deep", 0, 0, false, true, 5440, 43232},
      {"USB 3 resolution 1", 1, 1, true, true, 5440, 2100},
      {"USB 3 resolution 2", 2, 2, true, false, 5440, 380},
      {"USB 3 resolution 3 is the same at both depths", 0, 3, true, true, 5440, 600},
      {"USB 2 resolution 3", 3, 3, false, true, 5440, 1600},
      {"USB 2 resolution 1", 2, 1, false, false, 5440, 6900},
      {"levels above 3: 2160 in the binned modes", 4, 2, false, true, 5440, 2160},
      {"levels above 3: base 2160 in the full mode", 9, 0, true, true, 5440, 2192},
      {"levels above 3 on USB 2 stop at 7200", 9, 0, false, false, 5440, 7200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(A8LineLength(c.level, c.index, c.usb3, c.deep, c.width), c.length);
  }
}

TEST(FamilyA8Arithmetic, ReadoutModesByResolution) {
  struct Case {
    A8Board board;
    uint8_t index;
    bool deep;
    std::array<uint8_t, 5> sensor;  // 0x0003-0x0007
    uint16_t mode_reg, mode;
  };
  // The first board writes the resolution index itself as the mode, while Rev4 uses the codes 0,
  // 3, 1, 2 for indices 0 to 3. Depth changes the full mode's sensor bytes on the first board
  // (0x01, 0x20 against 0x03, 0x30) but not on Rev4, which has one set for both.
  const Case cases[] = {
      {kFirst, 0, false, {0x00, 0x00, 0x01, 0x20, 0x50}, 0x2000, 0},
      {kFirst, 0, true, {0x00, 0x00, 0x03, 0x30, 0x50}, 0x2000, 0},
      {kFirst, 1, true, {0x00, 0x54, 0x41, 0x00, 0x00}, 0x2000, 1},
      {kFirst, 2, false, {0x22, 0x19, 0x11, 0x50, 0x00}, 0x2000, 2},
      {kFirst, 3, false, {0x33, 0x2E, 0x18, 0x10, 0x00}, 0x2000, 3},
      {kRev4, 0, false, {0x00, 0x00, 0x03, 0x10, 0x00}, 0x0400, 0},
      {kRev4, 0, true, {0x00, 0x00, 0x03, 0x10, 0x00}, 0x0400, 0},
      {kRev4, 1, false, {0x00, 0x54, 0x41, 0x00, 0x00}, 0x0400, 3},
      {kRev4, 2, true, {0x22, 0x19, 0x11, 0x50, 0x00}, 0x0400, 1},
      {kRev4, 3, false, {0x33, 0x2E, 0x18, 0x10, 0x00}, 0x0400, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.board == kRev4 ? "Rev4" : "first") << " index " << int(c.index)
                                      << " deep " << c.deep);
    // The expected list is built in write order: the five sensor registers, the board's mode
    // register, then the depth flag at 0x0200, which both boards share.
    std::vector<HwTriple> want;
    for (size_t i = 0; i < 5; ++i) want.push_back(Sensor(uint16_t(0x0003 + i), c.sensor[i]));
    want.push_back(Fpga(c.mode_reg, c.mode));
    want.push_back(Fpga(0x0200, c.deep ? 1 : 0));
    EXPECT_EQ(A8ModeList(c.board, c.index, c.deep).triples(), want);
  }
}

TEST(FamilyA8Arithmetic, RegionRule) {
  struct Case {
    const char* what;
    A8Board board;
    uint8_t index;
    uint32_t width, height;
    RoiRect in, out;
  };
  // Rectangles are left, top, right, bottom. Left and top round down and right and bottom round
  // up, on a grid of 8 x 4 on the first board: {9, 3, 1001, 502} becomes {8, 0, 1008, 504}. The
  // minimum size comes after the grid and moves the right or bottom edge first; at the sensor's
  // edge the left or top moves instead, as in 5440 - 240 = 5200.
  const Case cases[] = {
      {"grown to 240 x 240 in the full mode", kFirst, 0, 5440, 3648, {10, 10, 100, 100}, {8, 8, 248, 248}},
      {"only the grid in resolution 2", kFirst, 2, 2736, 1824, {10, 10, 100, 100}, {8, 8, 104, 100}},
      {"all zero: the whole sensor", kFirst, 0, 5440, 3648, {0, 0, 0, 0}, {0, 0, 5440, 3648}},
      {"all zero stays in the other modes", kFirst, 1, 4096, 2160, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"grown towards the side with room", kFirst, 0, 5440, 3648, {5400, 3600, 5440, 3648},
       {5200, 3408, 5440, 3648}},
      {"a region wide enough stays", kFirst, 0, 5440, 3648, {9, 3, 1001, 502}, {8, 0, 1008, 504}},
      {"Rev4: a 16 grid and 256 x 32", kRev4, 0, 5440, 3648, {10, 10, 100, 100}, {0, 0, 256, 112}},
      {"Rev4: in every mode", kRev4, 3, 1824, 1216, {10, 10, 100, 20}, {0, 0, 256, 32}},
      {"Rev4: all zero the mode's frame", kRev4, 2, 2736, 1824, {0, 0, 0, 0}, {0, 0, 2736, 1824}},
      {"Rev4: grown to the left at the right edge", kRev4, 1, 4096, 2160, {4000, 2150, 4096, 2160},
       {3840, 2128, 4096, 2160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(A8AlignRoi(c.board, c.in, c.index, c.width, c.height), c.out);
  }
}

TEST(FamilyA8Arithmetic, WindowRowsByResolution) {
  // Full mode: the sensor crop centred by (3648 - h) / 2, the output window at 30 / 41.
  EXPECT_EQ(A8WindowRows(0, 1000, 500, 400, 300).triples(),
            (std::vector<HwTriple>{Sensor(0x006F, 300 & 0xFF), Sensor(0x0070, 300 >> 8), Sensor(0x0071, 1574 & 0xFF),
                                   Sensor(0x0072, 1574 >> 8), Fpga(0xA200, 250), Fpga(0xA400, 500),
                                   Fpga(0xA600, 130), Fpga(0xA800, 41)}));
  // The binned modes write no sensor crop, so the region's top goes into the output window instead
  // of the fixed 41 of the full mode.
  struct Case {
    uint8_t index;
    uint16_t start, top;
  };
  // `start` is added after the left edge is divided by 4: 64 / 4 + 20 = 36 for index 1. `top` is
  // added to the top edge in whole rows: 8 + 17 = 25.
  for (const Case& c : {Case{1, 20, 17}, Case{2, 17, 15}, Case{3, 11, 15}}) {
    SCOPED_TRACE(int(c.index));
    EXPECT_EQ(A8WindowRows(c.index, 512, 256, 64, 8).triples(),
              (std::vector<HwTriple>{Fpga(0xA200, 128), Fpga(0xA400, 256), Fpga(0xA600, uint16_t(16 + c.start)),
                                     Fpga(0xA800, uint16_t(8 + c.top))}));
  }
  struct Rev4Case {
    uint8_t index;
    uint16_t x, y;
  };
  // Rev4 adds its horizontal offset in pixels before dividing by 4, so index 0 gives (64 + 92) / 4
  // = 39. Its full mode also places the region through the FPGA alone, with no sensor rows.
  for (const Rev4Case& c : {Rev4Case{0, (64 + 92) >> 2, 8 + 41}, Rev4Case{1, (64 + 100) >> 2, 8 + 15},
                            Rev4Case{2, (64 + 48) >> 2, 8 + 15}, Rev4Case{3, (64 + 32) >> 2, 8 + 15}}) {
    SCOPED_TRACE(int(c.index));
    EXPECT_EQ(A8Rev4WindowRows(c.index, 512, 256, 64, 8).triples(),
              (std::vector<HwTriple>{Fpga(0x0800, 128), Fpga(0x0900, 256), Fpga(0x0A00, c.x), Fpga(0x0B00, c.y)}));
  }
}

TEST(FamilyA8Arithmetic, FirstBoardLineTransfer) {
  struct Case {
    uint32_t w, h;
    bool deep;
    std::array<uint16_t, 3> words;
  };
  // The words match a line cut into blocks of 512 bytes. The first holds the whole blocks in its
  // low byte and the rest / 8 in its high byte: 5440 = 10 x 512 + 320 gives 0x280A. The other two
  // are the low and high words of height x blocks, a part block counting as one: 3648 x 22 = 80256
  // = 65536 + 14720 for the deep frame.
  for (const Case& c : {Case{5440, 3648, true, {0x1015, 14720, 1}}, Case{5440, 3648, false, {0x280A, 40128, 0}},
                        Case{512, 100, false, {0x0001, 100, 0}}, Case{256, 240, true, {0x0001, 240, 0}},
                        Case{264, 240, false, {0x2100, 240, 0}}}) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " deep " << c.deep);
    EXPECT_EQ(A8LineTransfer(c.w, c.h, c.deep), c.words);
  }
}

TEST(FamilyA8Arithmetic, FourthRevisionFrameMemory) {
  const A8FrameMemory m = A8FrameMemoryOf(5440, 3648, false, false);
  // One byte a pixel plus 4096: 5440 x 3648 + 4096.
  EXPECT_EQ(m.ring.slot_bytes, 19849216u);
  // 512000000 / 19849216 is 25 whole slots, less one.
  EXPECT_EQ(m.ring.depth, 24u);
  // After the depth come the slot size as low and high word (302 x 65536 + 0xE000) and depth x
  // slot size the same way (7269 x 65536 + 0). The last three rows carry the transfer count, here
  // in 16-pixel units plus 4: 1240324 = 19380 x 64 + 4, with the remainder 4 in the high byte of
  // 0x5A00.
  EXPECT_EQ(m.rows.triples(), (std::vector<HwTriple>{Fpga(0xB600, 24), Fpga(0xB800, 0xE000), Fpga(0xBA00, 302),
                                                     Fpga(0xBC00, 0), Fpga(0xBE00, 7269), Fpga(0x5A00, 0x0400),
                                                     Fpga(0x5C00, 19380), Fpga(0x5E00, 0)}));
  // Realtime: no frames kept.
  EXPECT_EQ(A8FrameMemoryOf(5440, 3648, false, true).rows.triples()[0], Fpga(0xB600, 0));
  // Deep: two bytes a pixel, the transfer in 8-pixel units.
  const A8FrameMemory deep = A8FrameMemoryOf(5440, 3648, true, false);
  EXPECT_EQ(deep.ring.slot_bytes, 2u * 5440 * 3648 + 4096);
  // With slots twice as large only 12 fit, so the ring is 11 deep.
  EXPECT_EQ(deep.ring.depth, 512000000u / (2u * 5440 * 3648 + 4096) - 1);
  const uint32_t q = 5440 * 3648 / 8 + 4;
  EXPECT_EQ(deep.rows.triples()[5], Fpga(0x5A00, uint16_t((q % 64) << 8)));
  EXPECT_EQ(deep.rows.triples()[6], Fpga(0x5C00, uint16_t(q / 64)));
  EXPECT_EQ(deep.rows.triples()[7], Fpga(0x5E00, uint16_t((q / 64) >> 16)));
}

TEST(FamilyA8Arithmetic, BlackLevelCode) {
  struct Case {
    uint16_t level;
    bool deep;
    uint8_t code;
  };
  // Eight-bit levels are multiplied by 4 and deep ones divided by 4: 40 gives 160 = 0xA0 and 300
  // gives 75 = 0x4B. The code keeps the low byte only, so an 8-bit level of 64 reaches 256 and
  // comes out as 0.
  for (const Case& c : {Case{40, false, 0xA0}, Case{300, true, 0x4B}, Case{64, false, 0x00}, Case{0, true, 0},
                        Case{1023, true, 0xFF}}) {
    SCOPED_TRACE(::testing::Message() << c.level << " deep " << c.deep);
    EXPECT_EQ(A8BlackLevelCode(c.level, c.deep), c.code);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_a
