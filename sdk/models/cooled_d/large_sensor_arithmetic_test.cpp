// The large-sensor cameras' arithmetic against the cameras' numbers: readout tables,
// window rows, the frame ring and its transfer layout, line periods, exposure (halving,
// stretching, the wrapped frame less 300 ms, line period 0), gain codes with the gain
// floor, black level, denoise and the region rule.
#include "models/cooled_d/large_sensor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/sensor/isp_denoise.h"

namespace ostrel::models::cooled_d {
namespace {

using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;
// Flattens a list to register and value in writing order, so comparing two results also checks
// order and length. A wrong target is reported but its pair is still added, so the later
// comparison shows the whole list.
Pairs PairsOf(const HwList& l) {
  Pairs out;
  for (const HwTriple& t : l.triples()) {
    EXPECT_EQ(t.target, kTargetFpga);
    out.emplace_back(t.reg, t.value);
  }
  return out;
}
// One write to sensor page 0 has the register number in the high byte and the data in the low
// byte: S(0x06, 95) is {0x1000, 0x065F}. The data is one byte wide, so a 16-bit value takes two
// calls.
std::pair<uint16_t, uint16_t> S(uint8_t reg, uint8_t data) { return {0x1000, uint16_t(reg << 8 | data)}; }

TEST(LargeSensorArithmetic, ReadoutTablesByIndexDepthAndLowNoise) {
  struct Case {
    const LargeSensorRow* row;
    uint8_t index;
    bool deep, low_noise;
    uint16_t readout;
    uint8_t mode;
    size_t rows;
  };
  // Low noise changes the mode byte only in the full readout, by setting its lowest bit: 0x80
  // becomes 0x81 and 0x00 becomes 0x01. The binned rows that have it on keep 0x84 and 0x85. At
  // high depth the full and 2 x 2 readouts share the readout value 0, so only the mode byte tells
  // them apart there.
  const Case cases[] = {
      {&kD04, 1, false, true, 2, 0x84, 97},  {&kD04, 1, true, false, 0, 0x04, 98}, {&kD04, 2, true, true, 3, 0x85, 97},
      {&kD04, 3, false, false, 4, 0x8C, 97}, {&kD04, 0, false, true, 1, 0x81, 97}, {&kD04, 7, false, true, 1, 0x81, 97},
      {&kD04, 0, false, false, 1, 0x80, 97}, {&kD04, 0, true, true, 0, 0x01, 99},  {&kD04, 0, true, false, 0, 0x00, 98},
      {&kD05, 0, true, true, 0, 0x01, 99},   {&kD06, 0, true, true, 0, 0x01, 97},  {&kD06, 1, true, false, 0, 0x04, 97},
      {&kD06, 0, true, false, 0, 0x00, 97},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.index) << " deep " << c.deep
                                      << " low noise " << c.low_noise);
    const LargeMode m = ModeOfLarge(*c.row, c.index, c.deep, c.low_noise);
    EXPECT_EQ(m.readout, c.readout);
    // A wrong size ends the test here, because the lines below index the first rows and call
    // back().
    ASSERT_EQ(m.table.size(), c.rows);
    EXPECT_EQ(m.table[0], (HwTriple{kTargetFpga, 0x1000, 0x0004}));
    EXPECT_EQ(m.table[1], (HwTriple{kTargetFpga, 0x1000, uint16_t(0x0100 | c.mode)}));
    EXPECT_EQ(m.table[2], (HwTriple{kTargetFpga, 0x1000, 0x0210}));
    // Only sensor pages 0, 1, 2, 4, 5, 6, 7 and 10; the table ends on page 10; no row
    // touches a page-0 register the driver writes itself (below 0x60).
    for (size_t i = 3; i < m.table.size(); ++i) {
      // A register below 0x1000 wraps to a large page number (0x0800 gives 0xF800), so it fails
      // the check instead of passing as page 2 or less.
      const uint16_t page = uint16_t(m.table[i].reg - 0x1000);
      EXPECT_TRUE(page <= 2 || (page >= 4 && page <= 7) || page == 10) << i;
      // The high byte of the value is the sensor's register number. The loop skips the first three
      // rows because they write registers 0x00 to 0x02, which this limit would reject.
      EXPECT_GE(m.table[i].value >> 8, 0x60) << i;
    }
    EXPECT_EQ(m.table.back().reg, 0x100A);
  }
  // D05 takes D04's tables; D06 has its own.
  EXPECT_EQ(ModeOfLarge(kD05, 2, false, false).table.data(), ModeOfLarge(kD04, 2, false, false).table.data());
  // These compare addresses, not contents: two separate arrays with equal rows would still count
  // as different tables.
  EXPECT_NE(ModeOfLarge(kD06, 2, false, false).table.data(), ModeOfLarge(kD04, 2, false, false).table.data());
}

TEST(LargeSensorArithmetic, WindowRowsOfEachReadoutAndModel) {
  struct Case {
    const LargeSensorRow* row;
    uint8_t index;
    bool deep;
    uint32_t first, rows, column;
    int32_t mode;  // -1: the full readout writes it apart
  };
  // A 256 x 100 window at (64, 10).
  const Case cases[] = {
      {&kD04, 0, false, 95, 120, 28, -1},   {&kD04, 1, true, 101, 110, 21, 0x3D}, {&kD04, 1, false, 101, 110, 21, 0x33},
      {&kD04, 2, false, 115, 110, 18, 0x23}, {&kD04, 3, false, 177, 110, 16, 0x13}, {&kD05, 0, true, 95, 105, 28, -1},
      {&kD05, 1, true, 101, 110, 22, 0x3D},  {&kD05, 2, true, 115, 120, 21, 0x25}, {&kD05, 3, false, 177, 110, 18, 0x13},
      {&kD06, 1, true, 101, 110, 21, 0x31},  {&kD06, 2, false, 115, 110, 21, 0x24}, {&kD06, 3, true, 177, 110, 16, 0x18},
  };
  // For D04's full readout the 120 rows are the 100 asked for plus 20 extra, and column 28 is (64
  // + 48) / 4 with a bias of 48. The 64 expected in 0x0800 is the width 256 / 4; that x is also 64
  // is a coincidence.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.index) << " deep " << c.deep);
    Pairs want = {S(0x06, c.first & 0xFF), S(0x07, c.first >> 8), S(0x08, c.rows & 0xFF), S(0x09, c.rows >> 8),
                  {0x0800, 64},           {0x0900, 100},         {0x0A00, uint16_t(c.column)}};
    // Without this pair the expected list is one shorter, so a full readout that wrote 0x0B00 in
    // this list would fail the comparison.
    if (c.mode >= 0) want.emplace_back(0x0B00, uint16_t(c.mode));
    EXPECT_EQ(PairsOf(WindowListLarge(*c.row, c.index, 256, 100, 64, 10, c.deep)), want);
  }
  // The full readout's mode constant, high depth / 8 bits, with low noise on and off.
  EXPECT_EQ(FullModeConstant(kD04, true, true), 0x6A);
  // Low noise counts at 8 bits too, unlike in the line period: the constant is two lower with it
  // on, 0x60 against 0x62 here, and likewise on D05 and D06.
  EXPECT_EQ(FullModeConstant(kD04, false, true), 0x60);
  EXPECT_EQ(FullModeConstant(kD04, false, false), 0x62);
  EXPECT_EQ(FullModeConstant(kD05, true, false), 0x69);
  EXPECT_EQ(FullModeConstant(kD05, false, true), 0x5F);
  EXPECT_EQ(FullModeConstant(kD05, false, false), 0x61);
  EXPECT_EQ(FullModeConstant(kD06, false, true), 0x66);
  EXPECT_EQ(FullModeConstant(kD06, true, false), 0x6E);
  EXPECT_EQ(FullModeConstant(kD06, false, false), 0x68);
}

TEST(LargeSensorArithmetic, FrameRingAndTransferLayout) {
  struct Case {
    uint32_t w, h;
    bool deep;
    uint16_t frames;
  };
  // The full D04 frame at high depth takes 203,657,728 bytes; five fit in the memory and the count
  // is one less, 4. For 128 x 32 a frame is 12,288 bytes and 83,333 fit, so 83,332 is cut to 16
  // bits and 17,796 remains.
  for (const Case& c : {Case{11648, 8742, true, 4}, Case{11648, 8742, false, 9}, Case{14176, 10640, true, 2},
                        Case{1280, 970, false, 821}, Case{128, 32, true, 0xFFFF & (1024000000 / (128 * 32 * 2 + 4096) - 1)}}) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " deep " << c.deep);
    const uint32_t pixels = c.w * c.h;
    const uint32_t bytes = pixels * (c.deep ? 2 : 1) + 4096;
    const LargeRing r = RingOfLarge(c.w, c.h, c.deep, false);
    EXPECT_EQ(r.frames, c.frames);
    // The ring's size follows from the count after its cut to 16 bits, so the count and the size
    // written to the camera agree even for the smallest window.
    const uint32_t ring = uint32_t(c.frames) * bytes;
    EXPECT_EQ(PairsOf(r.ring), (Pairs{{0xB600, c.frames}, {0xB800, uint16_t(bytes & 0xFFF8)}, {0xBA00, uint16_t(bytes >> 16)},
                                      {0xBC00, uint16_t(ring)}, {0xBE00, uint16_t(ring >> 16)}}));
    // In bytes the layout is the same at both depths: 64 bytes past the frame, blocks of 1024
    // bytes and a remainder in units of 32. Only the sample counts differ, as a deep sample takes
    // two bytes.
    const uint32_t sent = pixels + (c.deep ? 32 : 64);
    const uint32_t unit = c.deep ? 512 : 1024;
    EXPECT_EQ(PairsOf(r.packing), (Pairs{{0x5A00, uint16_t((sent % unit) / (c.deep ? 16 : 32))},
                                         {0x5C00, uint16_t(sent / unit)}, {0x5E00, uint16_t((sent / unit) >> 16)}}));
    EXPECT_EQ(PairsOf(RingOfLarge(c.w, c.h, c.deep, true).ring)[0], (std::pair<uint16_t, uint16_t>{0xB600, 0}));
  }
  // 1280 x 970 at 8 bits: 1,241,664 samples sent, 1212 blocks and 18 units of 32 over.
  EXPECT_EQ(PairsOf(RingOfLarge(1280, 970, false, false).packing), (Pairs{{0x5A00, 18}, {0x5C00, 1212}, {0x5E00, 0}}));
  // The full 14176 x 10640 deep frame: its 294,595 blocks pass 16 bits.
  EXPECT_EQ(PairsOf(RingOfLarge(14176, 10640, true, false).packing), (Pairs{{0x5A00, 2}, {0x5C00, 32451}, {0x5E00, 4}}));
  // The largest window 16-bit sides can name counts its blocks without overflow.
  EXPECT_EQ(PairsOf(RingOfLarge(65535, 65535, true, false).packing), (Pairs{{0x5A00, 2}, {0x5C00, 0xFF00}, {0x5E00, 0x7F}}));
}

TEST(LargeSensorArithmetic, LinePeriodsBySpeedLinkReadoutAndDepth) {
  struct Case {
    const LargeSensorRow* row;
    uint16_t speed;
    bool usb3;
    uint8_t index;
    bool deep, low_noise;
    uint32_t line;
  };
  // Speeds 5 and 9 use the entries of speed 2, and readout 3 those of readout 2. Low noise splits
  // the high-depth periods, 11792 against 9248, but leaves the 8-bit one at 5200.
  const Case cases[] = {
      {&kD04, 0, true, 0, true, true, 11792},   {&kD04, 0, true, 0, true, false, 9248}, {&kD04, 0, true, 0, false, true, 5200},
      {&kD04, 0, false, 0, true, true, 37200},  {&kD04, 0, false, 0, false, false, 46240},
      {&kD04, 1, true, 1, true, true, 7842},    {&kD04, 1, false, 1, true, false, 49480}, {&kD04, 2, true, 2, false, false, 876},
      {&kD04, 9, true, 3, false, false, 876},   {&kD04, 2, false, 3, true, false, 17520}, {&kD05, 1, true, 0, true, true, 7842},
      {&kD06, 0, true, 0, true, true, 10380},   {&kD06, 2, true, 0, true, true, 6540},    {&kD06, 2, true, 0, true, false, 5450},
      {&kD06, 1, false, 0, false, false, 36508}, {&kD06, 0, false, 1, true, false, 65400}, {&kD06, 5, true, 3, false, false, 962},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineLengthOfLarge(*c.row->lines, c.speed, c.usb3, c.index, c.deep, c.low_noise), c.line)
        << c.row->frame.label << " speed " << c.speed << " usb3 " << c.usb3 << " index " << int(c.index);
  }
}

TEST(LargeSensorArithmetic, ExposureLinesFrameAndShutter) {
  struct Case {
    const char* what;
    uint32_t time_us;
    LargeTiming t;
    uint32_t lines, frame, shutter;
  };
  // Full readout, 8742 rows + 120 = 8862; 1000 us at 5200 ticks a line: 72000 / 5200 =
  // 13.85 -> 14 lines.
  const Case cases[] = {
      {"full, low noise off: halved", 1000, {5200, 8742, 0, false, 120}, 14, 8862, (8862 - 14) / 2},
      {"full, low noise on: not halved", 1000, {5200, 8742, 0, true, 120}, 14, 8862, 8862 - 14},
      {"2 x 2: never halved", 1000, {3720, 4370, 1, false, 80}, 19, 4450, 4450 - 19},
      {"3 x 3: halved", 1000, {1752, 2912, 2, true, 60}, 41, 2972, (2972 - 41) / 2},
      {"9 x 9: halved", 1000, {876, 970, 3, true, 60}, 82, 1030, (1030 - 82) / 2},
      {"short: at least 3 lines", 1, {5200, 8742, 0, true, 120}, 3, 8862, 8859},
      {"line period 0: no lines, no division", 1000, {0, 8742, 0, true, 120}, 3, 8862, 8859},
      {"e = F - 4 still fits", 156, {72, 100, 2, true, 60}, 156, 160, 2},
      {"e = F - 3 stretches the frame", 157, {72, 100, 2, true, 60}, 157, 160, 3},
      {"past the frame", 1000, {72, 100, 2, true, 60}, 1000, 1003, 3},
      {"an hour", 3600000000u, {5200, 8742, 0, false, 120}, 49846154, 49846157, 3},
  };
  // Lines are rounded to the nearest: 72000 / 3720 is 19.35 and gives 19. A frame stretches once
  // fewer than 4 lines would be left; it then becomes e + 3 with shutter 3, not halved even in the
  // readouts that halve. So e = 156 in a frame of 160 gives 4 / 2 = 2, while 157 gives 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LargeExposure x = ExposureOfLarge(c.time_us, c.t);
    // The product needs 64 bits: an hour is 259,200,000,000 ticks, far past 32 bits.
    EXPECT_EQ(x.ticks, uint64_t(c.time_us) * 72);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    // 300 ms at 72 ticks a microsecond is 21,600,000 ticks. Unsigned arithmetic makes a shorter
    // frame wrap here just as in the code under test.
    EXPECT_EQ(x.frame_less_300ms, uint64_t(c.t.line_length) * x.frame - 21600000ull);
  }
  // The margins past the window: 120 full, 80 in the 2 x 2 readout (D06 60), 60 else.
  EXPECT_EQ(ExposureMarginLarge(kD04, 0), 120u);
  EXPECT_EQ(ExposureMarginLarge(kD05, 1), 80u);
  EXPECT_EQ(ExposureMarginLarge(kD06, 1), 60u);
  EXPECT_EQ(ExposureMarginLarge(kD04, 2), 60u);
  EXPECT_EQ(ExposureMarginLarge(kD04, 3), 60u);
  // A frame under 0.3 s wraps: 8862 lines of 876 ticks is 7,763,112 ticks.
  const LargeExposure wrapped = ExposureOfLarge(1000, {876, 8742, 0, false, 120});
  EXPECT_EQ(wrapped.frame_less_300ms, 7763112ull - 21600000ull);
  EXPECT_EQ(ExposureListLarge(wrapped, 876).triples()[4].value, 0xFFFF);  // 0x1F05, bits 32-47 all set
}

TEST(LargeSensorArithmetic, ExposureListsInTheirOrder) {
  const LargeExposure x = ExposureOfLarge(1000, {5200, 8742, 0, false, 120});  // e 14, F 8862, S 4424
  // 5200 x 8862 is 46,082,400, so this frame is longer than 300 ms and the difference, 24,482,400,
  // does not wrap.
  const uint64_t d = 5200ull * 8862 - 21600000;
  const uint32_t s = 5200 * 4424;
  const uint64_t m = 1036ull * 5200;
  // The 48-bit values go out high part first, but their registers are not consecutive: the ticks
  // use 0xEC05, 0xEC06 and 0xEC10. The 72,000 ticks split into 1 and 6464.
  EXPECT_EQ(PairsOf(ExposureListLarge(x, 5200)),
            (Pairs{S(0x16, 4424 & 0xFF), S(0x17, 4424 >> 8), {0x0500, 0}, {0x0600, 8862},
                   {0x1F05, uint16_t(d >> 32)}, {0x1F06, uint16_t(d >> 16)}, {0x1F07, uint16_t(d)},
                   {0xEC05, 0}, {0xEC06, 1}, {0xEC10, uint16_t(72000 - 65536)},
                   {0xEC30, uint16_t(s >> 16)}, {0xEC31, uint16_t(s)},
                   {0xEC24, 0}, {0xEC0C, uint16_t(m >> 16)}, {0xEC25, uint16_t(m)}}));
  // The step is cut to 16 bits, so 0x10002 is written as 2. Here the shutter fits one register,
  // 0xEC48, instead of two sensor bytes.
  EXPECT_EQ(PairsOf(SequencerExposureListLarge(0x10002, x, 5200)),
            (Pairs{{0xEC52, 2}, {0xEC44, 0}, {0xEC45, 1}, {0xEC46, uint16_t(72000 - 65536)}, {0xEC48, 4424},
                   {0xEC49, 0}, {0xEC4A, 8862}, {0xEC40, uint16_t(s >> 16)}, {0xEC41, uint16_t(s)}}));
}

TEST(LargeSensorArithmetic, GainCodesBlackLevelAndDenoise) {
  // The division drops its fraction: 409500 / 200 gives 2047 and 4095 - 2047 is 2048; at 10000 the
  // quotient is 40 and the code 4055. Gains 0 and 1 test the floor, and 0 would otherwise divide
  // by zero.
  for (const auto& [gain, code] : {std::pair<uint32_t, uint16_t>{100, 0}, {0, 0}, {1, 0}, {200, 2048}, {10000, 4055}}) {
    SCOPED_TRACE(gain);
    EXPECT_EQ(PairsOf(GainListLarge(gain)),
              (Pairs{S(0x2E, code & 0xFF), S(0x2F, code >> 8), S(0x30, code & 0xFF), S(0x31, code >> 8)}));
    // The sequencer subtracts the same quotient from 0x1000 instead of 0x0FFF, so its code is one
    // higher, and it takes the value whole rather than in bytes.
    EXPECT_EQ(PairsOf(SequencerGainListLarge(3, gain)),
              (Pairs{{0xEC52, 3}, {0xEC42, uint16_t(code + 1)}, {0xEC43, uint16_t(code + 1)}}));
  }
  EXPECT_EQ(PairsOf(BlackLevelListLarge(5, false)), (Pairs{S(0x40, 0x80), S(0x41, 5), S(0x42, 0x80), S(0x43, 5)}));
  EXPECT_EQ(PairsOf(BlackLevelListLarge(0x1234, true)),
            (Pairs{S(0x40, 0x34), S(0x41, 0x12), S(0x42, 0x34), S(0x43, 0x12)}));
  // Denoise: 28 weights at 0x8100-0x9C00, the strength last.
  DenoiseRangeTable w{};
  // The expected weights come from the same library routine, so this checks which weights are sent
  // and in what order, not their values.
  DenoiseSpatialTable q{};
  (void)CalcDenoiseCoef(7, w, q);
  const Pairs d = PairsOf(DenoiseListLarge(7));
  ASSERT_EQ(d.size(), 29u);
  // The first eleven weights go out in table order; from entry 11 on the table index jumps, to
  // w[13] there, while the register still rises by 0x100 an entry. Entries 22 to 27 come from the
  // second table.
  for (uint16_t i = 0; i <= 10; ++i) EXPECT_EQ(d[i], (std::pair<uint16_t, uint16_t>{uint16_t(0x8100 + (i << 8)), uint16_t(w[i])}));
  EXPECT_EQ(d[11], (std::pair<uint16_t, uint16_t>{0x8C00, uint16_t(w[13])}));
  EXPECT_EQ(d[21], (std::pair<uint16_t, uint16_t>{0x9600, uint16_t(w[51])}));
  EXPECT_EQ(d[22], (std::pair<uint16_t, uint16_t>{0x9700, uint16_t(q[0])}));
  EXPECT_EQ(d[24], (std::pair<uint16_t, uint16_t>{0x9900, uint16_t(q[6])}));
  EXPECT_EQ(d[27], (std::pair<uint16_t, uint16_t>{0x9C00, uint16_t(q[12])}));
  EXPECT_EQ(d[28], (std::pair<uint16_t, uint16_t>{0x9F00, 7}));
}

TEST(LargeSensorArithmetic, RegionRule) {
  struct Case {
    RoiRect in;
    uint32_t w, h;
    RoiRect out;
  };
  // In the second case columns 10 to 50 widen to 0 to 64, still under 128, so the right side moves
  // to 128, and 15 rows become 32 downwards. The third lies near the far corner, so left and top
  // move instead: 11584 becomes 11520 and 8730 becomes 8708.
  const Case cases[] = {
      {{0, 0, 0, 0}, 11648, 8742, {0, 0, 11648, 8742}},
      {{10, 5, 50, 20}, 11648, 8742, {0, 5, 128, 37}},
      {{11600, 8730, 11640, 8740}, 11648, 8742, {11520, 8708, 11648, 8740}},
      {{33, 7, 300, 100}, 1280, 970, {32, 7, 320, 100}},
      {{1250, 0, 1280, 970}, 1280, 970, {1152, 0, 1280, 970}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlignRoiLarge(c.in, c.w, c.h), c.out) << c.in.left << "," << c.in.top << "," << c.in.right;
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_d
