// The eight-mode camera's arithmetic by tables of cases, without a device: exposure,
// gain, line length, ring and packing, region and window by mode.
#include <gtest/gtest.h>

#include <vector>

#include "models/frame/gain_codes.h"
#include "models/common/cm2805_driver.h"

namespace ostrel::models::group2 {
namespace {

// The tests feed fixed inputs to the eight-mode camera's arithmetic and compare numbers and
// register lists with expected ones, so a changed formula or a reordered register write shows up
// without hardware. Most cases take a mode row from kRowCM2805 and pass it to a free function.
// Register lists are flattened to pairs before comparison. The tests share no mutable state and
// can run in any sequence. The index is not range-checked, so callers must stay within the row's
// modes.
const EightModeReadout& ModeOf(uint8_t m) { return kRowCM2805.modes[m]; }

// Pairs of a list as (register, value), for comparing with the documented rows.
std::vector<std::pair<uint16_t, uint16_t>> PairsOf(const HwList& list) {
  // List order is kept, so comparing two results checks the sequence and number of writes as well
  // as their values. Anything else a triple holds is not compared.
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
  for (const HwTriple& t : list.triples()) pairs.emplace_back(t.reg, t.value);
  return pairs;
}

// The inputs stand beside the complete expected result, which is compared as one value, so a wrong
// derived field fails the case even when the line count is right.
struct ExposureCase {
  const char* name;
  uint8_t mode;
  uint32_t time_us;
  uint32_t line_length;
  uint32_t window_height;
  EightModeExposure want;
};

// Ticks are time x 50, and lines are ticks / line length, rounded. For 1 ms at 1048: 50000 / 1048
// = 47.7, so 48 lines; the frame is 5616 + 100 = 5716 and the shutter 5716 - 48 = 5668. The last
// field adds the base frame, 2400 and the final frame, multiplies by the line length and subtracts
// the ticks: 13832 x 1048 - 50000 = 14445936. At 1 s only the final frame grows; the first term
// stays 5716.
TEST(EightModeExposure, LinesFrameLengthShutterAndTicks) {
  const ExposureCase cases[] = {
      // 1000 us at speed 2, USB 3, mode 0, 8 bits: L 1048.
      {"1 ms full frame", 0, 1000, 1048, 5616, {50000, 48, 5716, 5668, 14445936}},
      // 1 s: the lines pass the frame base, which grows to lines + 12.
      {"1 s full frame", 0, 1000000, 1048, 5616, {50000000, 47710, 47722, 12, (5716ull + 2400 + 47722) * 1048 - 50000000}},
      // 0.477 lines round to 0 and are raised to 4.
      {"10 us shortest", 0, 10, 1048, 5616, {500, 4, 5716, 5712, (5716ull + 2400 + 5716) * 1048 - 500}},
      // Half-size mode 1, L 1130: base 2808 / 2 + 100.
      {"1 ms half mode", 1, 1000, 1130, 2808, {50000, 44, 1504, 1460, (1504ull + 2400 + 1504) * 1130 - 50000}},
      // FPGA-window modes have the fixed base 1200 and offset 8.
      {"1 ms FPGA-window mode", 6, 1000, 650, 1080, {50000, 77, 1200, 1123, (1200ull + 2400 + 1200) * 650 - 50000}},
      // No line length yet: the shortest exposure, no division.
      {"line length 0", 0, 1000, 0, 5616, {50000, 4, 5716, 5712, 0}},
      // The record's longest time: 60 s stays inside the 32-bit tick registers.
      {"60 s", 0, 60000000, 1048, 5616, {3000000000ull, 2862595, 2862607, 12, (5716ull + 2400 + 2862607) * 1048 - 3000000000ull}},
  };
  for (const ExposureCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EightModeExposureOf(ModeOf(c.mode), c.time_us, c.line_length, c.window_height, 50.0), c.want);
  }
}

// The FPGA registers take 16-bit words, so 5,940,064 is sent as 0x5A and 0xA360, while the shutter
// registers take bytes, low one first: 5668 = 0x1624 goes out as 0x24, then 0x16. The shutter list
// opens with 0x302B = 1 and closes with 0x302B = 0, as do the gain and line-length lists below.
TEST(EightModeExposure, RegisterListsOfTheDocumentedExample) {
  const EightModeExposure e = EightModeExposureOf(ModeOf(0), 1000, 1048, 5616, 50.0);
  // L x SHS = 5,940,064 = 0x5A_A360; X = 14,445,936 = 0xDC_6D70.
  const std::vector<std::pair<uint16_t, uint16_t>> fpga = {{0x0500, 0},      {0x0600, 5716},   {0xEC06, 0},
                                                           {0xEC10, 50000},  {0xEC30, 0x5A},   {0xEC31, 0xA360},
                                                           {0xEC24, 0},      {0xEC0C, 0xDC},   {0xEC25, 0x6D70}};
  EXPECT_EQ(PairsOf(EightModeExposureFpga(e, 1048)), fpga);
  const std::vector<std::pair<uint16_t, uint16_t>> sensor = {{0x302B, 1}, {0x302C, 5668 & 0xFF}, {0x302D, 5668 >> 8},
                                                             {0x300E, 0}, {0x300F, 0},           {0x302B, 0}};
  EXPECT_EQ(PairsOf(EightModeShutter(e.shs)), sensor);
  const std::vector<std::pair<uint16_t, uint16_t>> sequencer = {{0xEC52, 3},    {0xEC44, 0},    {0xEC46, 50000},
                                                                {0xEC48, 5668}, {0xEC49, 0},    {0xEC4A, 5716},
                                                                {0xEC40, 0x5A}, {0xEC41, 0xA360}};
  // The entry index goes first, to 0xEC52. The entry repeats the ticks, shutter, frame length and
  // L x SHS, but has no counterpart to the X words of the direct FPGA list.
  EXPECT_EQ(PairsOf(EightModeSequencerExposure(3, e, 1048)), sequencer);
}

// The expected codes follow 2048 - 2048 x 100 / gain, truncated: 150 gives 2048 - 1365.33 =
// 682.67, so 682. Gains below 100 give code 0, and that includes 0, which must not reach the
// division.
TEST(EightModeGain, CodesAndRows) {
  const struct {
    uint16_t gain;
    uint16_t code;
  } cases[] = {{100, 0}, {200, 1024}, {1000, 1843}, {150, 682}, {99, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kInverseFraction11Bit, c.gain), c.code);
  }
  const std::vector<std::pair<uint16_t, uint16_t>> rows = {{0x302B, 1}, {0x300A, 0x00}, {0x300B, 4}, {0x302B, 0}};
  // Code 1024 is 0x0400, so the low byte 0x00 goes to 0x300A and the high byte 4 to 0x300B.
  EXPECT_EQ(PairsOf(EightModeGainList(GainCodeOf(kInverseFraction11Bit, 200))), rows);
}

// The cases with speed 3 and speed 9 both expect 736 although connection, mode and depth differ,
// which pins the result for speeds above 2.
TEST(EightModeSpeed, LineLengthByModeConnectionAndDepth) {
  const struct {
    uint16_t speed;
    bool usb3;
    uint8_t mode;
    bool deep;
    uint32_t want;
  } cases[] = {
      {2, true, 0, false, 1048}, {2, true, 1, false, 1130}, {2, true, 2, true, 1600},  {2, true, 7, true, 500},
      {2, true, 6, true, 650},   {0, true, 5, true, 5280},  {0, false, 0, true, 60000}, {1, false, 7, false, 1500},
      {2, false, 4, true, 24000}, {3, true, 0, false, 736}, {9, false, 6, true, 736},
  };
  for (const auto& c : cases) {
    // The mode is cast to int because a uint8_t would be streamed as a character.
    SCOPED_TRACE(::testing::Message() << "speed " << c.speed << " usb3 " << c.usb3 << " mode " << int(c.mode));
    EXPECT_EQ(EightModeLineLength(kRowCM2805, c.speed, c.usb3, c.mode, c.deep), c.want);
  }
  const std::vector<std::pair<uint16_t, uint16_t>> rows = {{0x302B, 1},    {0x3084, 0x18}, {0x3085, 0x04},
                                                           {0x3086, 0x18}, {0x3087, 0x04}, {0x30AC, 0x18},
                                                           {0x30AD, 0x04}, {0x302B, 0}};
  // The same length is written to three register pairs, low byte first, so all three must change
  // together.
  EXPECT_EQ(PairsOf(EightModeLineLengthList(1048)), rows);  // 0x0418
}

// One 8-bit frame is 8176 x 5616 = 45,916,416 bytes, and its slot is 4096 bytes larger:
// 45,920,512, or 700 x 65536 + 45312, the two slot words in the list. The last two words carry the
// size of all ten slots.
TEST(EightModeRing, FullWindowAndRealTime) {
  const EightModeRing ring8 = EightModeRingOf(8176, 5616, false, false);
  EXPECT_EQ(ring8.frames, 10);
  const uint32_t slot8 = 45920512;
  const uint32_t total8 = 10 * slot8;
  const std::vector<std::pair<uint16_t, uint16_t>> rows8 = {{0xB600, 10},
                                                            {0xB800, 45312},
                                                            {0xBA00, 700},
                                                            {0xBC00, uint16_t(total8 & 0xFFFF)},
                                                            {0xBE00, uint16_t(total8 >> 16)}};
  EXPECT_EQ(PairsOf(ring8.ring), rows8);
  // This is 45,916,416 / 16 + 4: the count covers the image without the 4096 extra bytes of the
  // slot.
  EXPECT_EQ(ring8.blocks, 2869780u);
  EXPECT_EQ(ring8.packing, (std::array<uint16_t, 3>{5120, 44840, 0}));

  const EightModeRing deep = EightModeRingOf(8176, 5616, true, false);
  EXPECT_EQ(deep.frames, 4);
  // Deep pixels take two bytes, so the slot is 2 x 45,916,416 + 4096 = 91,836,928. The mask keeps
  // the low word and clears its last three bits.
  EXPECT_EQ(PairsOf(deep.ring)[1].second, 91836928u & 0xFFF8);
  // The divisor is 8 instead of 16 because each pixel is twice as large; the added 4 stays.
  EXPECT_EQ(deep.blocks, 8176u * 5616 / 8 + 4);

  // Real time is signalled by a ring length of 0 in the first register, in place of the 10 frames
  // expected above for the same window.
  EXPECT_EQ(PairsOf(EightModeRingOf(8176, 5616, false, true).ring)[0], (std::pair<uint16_t, uint16_t>{0xB600, 0}));
}

// Left edges snap down and right edges up, so the result still covers the request: in mode 7,
// 17..300 becomes 16..304. Minimum sizes apply as well: in mode 0 a bottom of 50 becomes 64.
TEST(EightModeRegion, AlignmentByMode) {
  const struct {
    const char* name;
    uint8_t mode;
    RoiRect in;
    RoiRect want;
  } cases[] = {
      {"snapped, height grown", 0, {10, 3, 100, 50}, {0, 0, 112, 64}},
      {"all zero is the frame", 0, {0, 0, 0, 0}, {0, 0, 8176, 5616}},
      {"half mode widened to 96 to the right", 1, {200, 100, 210, 200}, {192, 100, 288, 200}},
      // Rounding up past the 4080-wide frame stops at its edge; the left edge, grown to
      // the left, stays on the 96 grid.
      {"widened to the left at the frame edge", 1, {4050, 0, 4060, 100}, {3936, 0, 4080, 100}},
      {"mode 7 step 16", 7, {17, 5, 300, 100}, {16, 4, 304, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame size is passed separately from the mode row, and the last branch holds mode 7's
    // size. A new case for another mode needs its own branch here.
    const int32_t w = c.mode == 0 ? 8176 : c.mode == 1 ? 4080 : 1360;
    const int32_t h = c.mode == 0 ? 5616 : c.mode == 1 ? 2808 : 720;
    const RoiRect got = AlignEightMode(c.in, ModeOf(c.mode), w, h);
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.right, c.want.right);
    EXPECT_EQ(got.bottom, c.want.bottom);
  }
}

// In these cases A is the left offset plus 96 (modes 0 and 4) or 48 (modes 1, 3 and 5), and B is A
// + width + 88 or, in modes 4 and 5, + 80. Mode 1: 96 + 48 = 144 and 144 + 960 + 88 = 1192. The
// first FPGA word is width / 4 and the second is the height.
TEST(EightModeWindow, SensorAndFpgaRegistersByMode) {
  // The full frame in mode 0: A 96, B 8360, V 0, D 0, E 5694, F 5662.
  const EightModeWindow full = EightModeWindowOf(ModeOf(0), 8176, 5616, 0, 0);
  const std::vector<std::pair<uint16_t, uint16_t>> rows = {
      {0x3034, 0},    {0x3035, 1},    {0x3036, 96},   {0x3037, 0},    {0x3038, 8360 & 0xFF}, {0x3039, 8360 >> 8},
      {0x30DD, 1},    {0x30E0, 0},    {0x30E1, 0},    {0x30DE, 0},    {0x30DF, 0},           {0x30E2, 0},
      {0x312F, 0x20}, {0x3130, 5694 & 0xFF}, {0x3131, 5694 >> 8}, {0x3132, 5662 & 0xFF}, {0x3133, 5662 >> 8}};
  EXPECT_EQ(PairsOf(full.sensor), rows);
  EXPECT_EQ(full.fpga, (std::array<uint16_t, 4>{2044, 5616, 15, 31}));

  const struct {
    const char* name;
    uint8_t mode;
    uint32_t w, h, c, top;
    uint16_t a, b, v, d;
    std::array<uint16_t, 4> fpga;
  } cases[] = {
      {"mode 1 region", 1, 960, 400, 96, 100, 144, 1192, 26, 602, {240, 400, 7, 16}},
      {"mode 3", 3, 3696, 2778, 0, 0, 48, 3832, 0, 0, {924, 2778, 7, 17}},
      {"mode 4", 4, 8176, 4320, 0, 0, 96, 8352, 0, 0, {2044, 4320, 17, 31}},
      {"mode 5 offset", 5, 960, 200, 480, 40, 528, 1568, 10, 490, {240, 200, 7, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EightModeWindow w = EightModeWindowOf(ModeOf(c.mode), c.w, c.h, c.c, c.top);
    const auto pairs = PairsOf(w.sensor);
    // An ASSERT, not an EXPECT, since the reads below index as far as 10 and a shorter list would
    // be read past its end.
    ASSERT_EQ(pairs.size(), 17u);
    // Each value is rebuilt from two byte writes, low byte first, so this depends on the positions
    // in the list and not on register addresses.
    EXPECT_EQ(pairs[2].second | pairs[3].second << 8, c.a);
    EXPECT_EQ(pairs[4].second | pairs[5].second << 8, c.b);
    EXPECT_EQ(pairs[7].second | pairs[8].second << 8, c.v);
    EXPECT_EQ(pairs[9].second | pairs[10].second << 8, c.d);
    EXPECT_EQ(w.fpga, c.fpga);
  }

  // FPGA-window modes move only the FPGA window: c / 4 + 2 (mode 6) or + 1 (mode 7), top + 8.
  const EightModeWindow m6 = EightModeWindowOf(ModeOf(6), 512, 256, 400, 20);
  // The sensor list must be empty here, so moving the region in mode 6 causes no sensor window
  // writes.
  EXPECT_TRUE(m6.sensor.triples().empty());
  EXPECT_EQ(m6.fpga, (std::array<uint16_t, 4>{128, 256, 102, 28}));
  EXPECT_EQ(EightModeWindowOf(ModeOf(7), 512, 256, 400, 20).fpga, (std::array<uint16_t, 4>{128, 256, 101, 28}));
}

// Eight-bit levels are multiplied by 16 before the division by 4, deep ones are only divided, and
// fractions are dropped: 1023 / 4 = 255.75 gives 255.
TEST(EightModeBlackLevel, ScaledAtEightBits) {
  EXPECT_EQ(BlackLevel3042(10, false), 40);   // 160 / 4
  EXPECT_EQ(BlackLevel3042(10, true), 2);     // 10 / 4
  EXPECT_EQ(BlackLevel3042(64, false), 0);    // 1024 / 4 = 256 keeps its low byte
  EXPECT_EQ(BlackLevel3042(1023, true), 255);
}

TEST(EightModeTables, LengthsAndTellingRows) {
  EXPECT_EQ(EightModeTableA().size(), 11u);
  // The size is asserted first because front() and back() on an empty table are undefined.
  ASSERT_EQ(EightModeTableB().size(), 205u);
  EXPECT_EQ(EightModeTableB().front().reg, 0x3047);
  EXPECT_EQ(EightModeTableB().back().reg, 0x3EFC);
  // Row count and first four values are needed together to tell modes apart: modes 0 and 4 start
  // alike but have 56 and 71 rows, while modes 0 and 2 both have 56 and differ in the third value.
  const size_t rows[] = {56, 24, 56, 35, 71, 35, 33, 33};
  const uint8_t readout[8][4] = {{0x1C, 0x06, 0x00, 0xA7}, {0x00, 0x06, 0x00, 0xA0}, {0x1C, 0x06, 0x02, 0xA7},
                                 {0x00, 0x06, 0x02, 0xA0}, {0x1C, 0x06, 0x00, 0xA7}, {0x01, 0x06, 0x00, 0xA0},
                                 {0x0A, 0x26, 0x00, 0xA1}, {0x4F, 0x35, 0x00, 0xA0}};
  for (uint8_t m = 0; m < 8; ++m) {
    SCOPED_TRACE(int(m));
    const auto table = EightModeTable(m);
    ASSERT_EQ(table.size(), rows[m]);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(table[i].reg, 0x3004 + i);
      EXPECT_EQ(table[i].value, readout[m][i]);
    }
  }
  // Mode 8 is one past the last, and the answer is an empty table, not a read beyond the modes.
  EXPECT_TRUE(EightModeTable(8).empty());
}

}  // namespace
}  // namespace ostrel::models::group2
