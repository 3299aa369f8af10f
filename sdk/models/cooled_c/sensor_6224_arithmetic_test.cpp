// The 6224 x 4168 pair's arithmetic against the cameras' numbers: the exposure with its
// frame length from the precise frame rate (at least the window + 56, even in the 3 x 3
// readout; precise 0 and line length 0), the one- and two-line shutter schemes, the
// timer rows; the line length at 100 % by link, mode, depth, low noise and width with the
// frame-rate bounds; gain codes and the sequencer's range word; the black level; the
// sequencer steps of both classes.
#include "models/cooled_c/sensor_6224.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "models/cooled_c/hw_rows_test_support.h"
#include "models/common/io_family_timing.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::Rows;
using testing::RowsOf;

cooled_b::Exposure6224Inputs FullFrame(uint32_t precise, uint32_t line = 1200) {
  return {.line_period = line, .window_height = 4168, .mode = 0, .version = 0x0406, .precise = precise};
}

TEST(Sensor6224Arithmetic, ExposureFrameLengthShutterAndTimerRows) {
  // 1000 us, full readout without low noise, L 1200, precise 142.
  const cooled_b::Exposure6224 x = cooled_b::ExposureOf6224(1000, FullFrame(142));
  EXPECT_EQ(x.frame, 4225u);
  EXPECT_EQ(x.lines, 60u);
  EXPECT_EQ(x.margin, 4165u);
  EXPECT_EQ(x.shutter, 2082u);  // the sensor counts pairs of lines
  EXPECT_EQ(RowsOf(x.main), (Rows{{0x0500, 0},
                                  {0x0600, 4225},
                                  {0x1F06, 0},
                                  {0x1F07, 2425},
                                  {0xEC05, 0},
                                  {0xEC06, 0},
                                  {0xEC10, 50000},
                                  {0xEC30, 3470833 >> 16},
                                  {0xEC31, 3470833 & 0xFFFF},
                                  {0xEC24, 0},
                                  {0xEC0C, 3546666 >> 16},
                                  {0xEC25, 3546666 & 0xFFFF},
                                  {0xEC62, 0},
                                  {0xEC63, 61},
                                  {0xEC66, 4224}}));
  struct Case {
    const char* name;
    uint32_t time_us;
    cooled_b::Exposure6224Inputs in;
    uint32_t frame, margin, shutter;
  };
  cooled_b::Exposure6224Inputs binned = FullFrame(142);
  binned.mode = 1;
  binned.window_height = 2084;
  cooled_b::Exposure6224Inputs third = FullFrame(0, 454);
  third.mode = 2;
  third.window_height = 1386;
  cooled_b::Exposure6224Inputs third_odd = third;
  third_odd.precise = 2001;  // 720,000,000 / (454 x 2001) = 792: below the minimum 1442
  cooled_b::Exposure6224Inputs third_slow = third;
  third_slow.precise = 1000;  // 1585.9 lines: 1585, raised to 1586
  const Case cases[] = {
      {"precise 0 is the minimum frame", 1000, FullFrame(0), 4224, 4164, 2082},
      {"a slow rate lengthens the frame", 1000, FullFrame(50), 12000, 11940, 5970},
      {"line length 0 counts no lines", 1000, FullFrame(142, 0), 4224, 4222, 2111},
      {"mode 1: one-line scheme", 1000, binned, 4225, 4165, 4165},
      {"mode 2: the minimum", 1000, third_odd, 1442, 1442 - 159, (1442 - 159) / 2},
      {"mode 2: an odd frame raised to even", 1000, third_slow, 1586, 1586 - 159, (1586 - 159) / 2},
      // From frame - 2 lines on the frame is lines + 2 and the shutter 1.
      {"two-line margin", 140800, FullFrame(142), 8450, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cooled_b::Exposure6224 e = cooled_b::ExposureOf6224(c.time_us, c.in);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.margin, c.margin);
    EXPECT_EQ(e.shutter, c.shutter);
  }
}

TEST(Sensor6224Arithmetic, LineLengthAndFrameRateBounds) {
  struct Case {
    bool usb3;
    uint8_t mode;
    bool deep, low_noise;
    uint32_t width, base;
  };
  const Case cases[] = {{true, 0, false, false, 6224, 1200}, {true, 0, false, false, 3000, 578},
                        {true, 0, false, false, 2000, 450},  {true, 0, true, false, 6224, 2500},
                        {true, 0, true, true, 6224, 5000},   {true, 1, true, false, 3104, 1200},
                        {true, 1, false, false, 3104, 906},  {true, 2, true, false, 2064, 790},
                        {true, 2, false, false, 2064, 454},  {false, 0, true, false, 6224, 28800},
                        {false, 0, false, true, 6224, 14400}, {false, 1, true, false, 3104, 9424},
                        {false, 2, false, false, 2064, 2952}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "usb3 " << c.usb3 << " mode " << int(c.mode) << " deep " << c.deep
                                      << " low noise " << c.low_noise << " width " << c.width);
    EXPECT_EQ(BaseLine6224(c.usb3, c.mode, c.deep, c.low_noise, c.width), c.base);
  }
  // 50 %: twice the base; 1 % of USB 2's 28800 clamps; an odd result is raised.
  EXPECT_EQ(LineLengthFor(1200, 50), 2400u);
  EXPECT_EQ(LineLengthFor(28800, 1), 0xFFFEu);
  EXPECT_EQ(LineLengthFor(906, 33), 2746u);
  // The bounds: 142 for the full frame at 1200, 19 for a base of 1200; nothing divides by 0.
  EXPECT_EQ(MaxPreciseOf(kPreciseTicks6224, 4224, 1200), 142u);
  EXPECT_EQ(MinPreciseOf(kPreciseTicks6224, 1200, 32767), 19u);
  EXPECT_EQ(MaxPreciseOf(kPreciseTicks6224, 4224, 0), 0u);
  EXPECT_EQ(MinPreciseOf(kPreciseTicks6224, 0, 32767), 1u);
}

TEST(Sensor6224Arithmetic, GainCodesAndRangeWords) {
  struct Case {
    uint32_t gain;
    bool high_cg, bit;
    uint16_t code, word;
  };
  const Case cases[] = {{100, false, true, 0, 0},          {0, false, true, 0, 0},  // below unity: unity
                        {200, false, true, 2048, 0x200},    {800, false, true, 3584, 0x410},
                        {800, true, true, 3584, 0x411},     {800, true, false, 3584, 0x410},
                        {190, false, true, 1940, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << " % cg " << c.high_cg << " bit " << c.bit);
    EXPECT_EQ(GainCodeOf(kInverse12BitGain, c.gain), c.code);
    EXPECT_EQ(RangeWord6224(c.gain, c.high_cg, c.bit), c.word);
  }
  // The live list: both code copies, then 0:2F (bit 4 from 3580, bit 0 the conversion gain)
  // and 0:4F.
  EXPECT_EQ(RowsOf(cooled_b::GainList6224(800, true)), (Rows{{0x1000, 0x3000},
                                                             {0x1000, 0x310E},
                                                             {0x1000, 0x3200},
                                                             {0x1000, 0x330E},
                                                             {0x1000, 0x2F11},
                                                             {0x1000, 0x4F04}}));
}

TEST(Sensor6224Arithmetic, BlackLevelByDepth) {
  EXPECT_EQ(RowsOf(BlackLevelList6224C(64, false)),
            (Rows{{0x1000, 0x4200}, {0x1000, 0x4340}, {0x1000, 0x4400}, {0x1000, 0x4540}}));
  EXPECT_EQ(RowsOf(BlackLevelList6224C(64, true)),
            (Rows{{0x1000, 0x4240}, {0x1000, 0x4300}, {0x1000, 0x4440}, {0x1000, 0x4500}}));
}

TEST(Sensor6224Arithmetic, SequencerStepsOfBothClasses) {
  // Monochrome: the frame from precise, the shutter time 4165 lines x 1200 x 50 / 72.
  EXPECT_EQ(RowsOf(SequencerRows6224(2, 1000, FullFrame(142), Step6224::kMonochrome)),
            (Rows{{0xEC52, 2},
                  {0xEC44, 0},
                  {0xEC45, 0},
                  {0xEC46, 50000},
                  {0xEC48, 2082},
                  {0xEC49, 0},
                  {0xEC4A, 4225},
                  {0xEC40, 3470833 >> 16},
                  {0xEC41, 3470833 & 0xFFFF}}));
  // Colour: the minimum frame whatever the rate, the shutter time 1200 x 2082.
  EXPECT_EQ(RowsOf(SequencerRows6224(2, 1000, FullFrame(142), Step6224::kColour)),
            (Rows{{0xEC52, 2},
                  {0xEC44, 0},
                  {0xEC45, 0},
                  {0xEC46, 50000},
                  {0xEC48, 2082},
                  {0xEC49, 0},
                  {0xEC4A, 4224},
                  {0xEC40, (1200 * 2082) >> 16},
                  {0xEC41, (1200 * 2082) & 0xFFFF}}));
  // The slowest line at the slowest rate: the product kept in 64 bits before the 50 / 72
  // (65534 x 10984 x 50 would wrap 32 bits).
  const HwList slow = SequencerRows6224(0, 1000, FullFrame(1, 0xFFFE), Step6224::kMonochrome);
  const uint32_t f = uint32_t(uint64_t(65534) * 10984 * 50 / 72);
  EXPECT_EQ(slow.triples()[7].value, f >> 16);
  EXPECT_EQ(slow.triples()[8].value, f & 0xFFFF);
}

// Sensor register (bank << 8 | address) and data of a table row through its window.
std::pair<uint16_t, uint8_t> SensorOf(const HwTriple& t) {
  return {uint16_t((t.reg - 0x1000) << 8 | t.value >> 8), uint8_t(t.value & 0xFF)};
}

TEST(Sensor6224Arithmetic, ModeTablesKeepTheirCountsTellingRowsAndDifferences) {
  struct Table {
    const char* name;
    uint8_t mode;
    bool low_noise, deep;
    uint8_t readout, depth, low_noise_row;
  };
  const Table tables[] = {{"8-bit", 0, false, false, 0x00, 0x54, 0x00},   {"deep", 0, false, true, 0x00, 0x80, 0x00},
                          {"8-bit low noise", 0, true, false, 0x01, 0x54, 0x01},
                          {"deep low noise", 0, true, true, 0x01, 0x80, 0x01},
                          {"2 x 2", 1, false, true, 0x05, 0x54, 0x00},   {"3 x 3", 2, false, false, 0x07, 0x54, 0x00}};
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    std::span<const HwTriple> rows = ModeTable6224(t.mode, t.low_noise, t.deep);
    ASSERT_EQ(rows.size(), t.mode == 2 ? 126u : 125u);
    if (t.mode == 2) {
      EXPECT_EQ(rows[0], (HwTriple{kTargetFpga, 0x2000, 2}));
      rows = rows.subspan(1);
    }
    EXPECT_EQ(SensorOf(rows[0]), (std::pair<uint16_t, uint8_t>{0x0001, t.readout}));
    EXPECT_EQ(SensorOf(rows[1]), (std::pair<uint16_t, uint8_t>{0x0002, t.depth}));
    EXPECT_EQ(SensorOf(rows.back()), (std::pair<uint16_t, uint8_t>{0x0A7B, 0x00}));
    // Banks 0, 2, 5, 6 and 10 in that order, nothing the driver writes itself.
    uint16_t bank = 0;
    for (const HwTriple& r : rows) {
      const auto [reg, data] = SensorOf(r);
      EXPECT_GE(reg >> 8, bank);
      bank = uint16_t(reg >> 8);
      EXPECT_TRUE(bank == 0 || bank == 2 || bank == 5 || bank == 6 || bank == 10) << std::hex << reg;
      for (const uint16_t own : {0x0000, 0x0003, 0x0008, 0x0018, 0x002F, 0x0030, 0x0042, 0x004F, 0x00A7})
        EXPECT_NE(reg, own);
      if (reg == 0x02D3) {
        EXPECT_EQ(data, t.low_noise_row);
      }
      if (reg == 0x002A) {
        EXPECT_EQ(data, t.mode == 0 ? 0x0A : 0x04);
      }
    }
  }
  const auto differing = [](std::span<const HwTriple> a, std::span<const HwTriple> b) {
    std::vector<uint16_t> regs;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].value != b[i].value) regs.push_back(SensorOf(a[i]).first);
    return regs;
  };
  EXPECT_EQ(differing(ModeTable6224(0, false, false), ModeTable6224(0, false, true)).size(), 48u);
  const std::vector<uint16_t> low_noise_deep = differing(ModeTable6224(0, false, true), ModeTable6224(0, true, true));
  EXPECT_EQ(low_noise_deep, (std::vector<uint16_t>{0x0001, 0x02D3, 0x0677, 0x0A2F, 0x0A30, 0x0A31, 0x0A32, 0x0A33,
                                                   0x0A34}));
  EXPECT_EQ(differing(ModeTable6224(0, false, false), ModeTable6224(1, false, false)),
            (std::vector<uint16_t>{0x0001, 0x002A}));
  EXPECT_EQ(differing(ModeTable6224(1, false, false), ModeTable6224(2, false, false).subspan(1)),
            (std::vector<uint16_t>{0x0001}));
}

TEST(Sensor6224Arithmetic, ShutterRowsByVersionWordAndSingleFrames) {
  cooled_b::Exposure6224Inputs old_fpga = FullFrame(142);
  old_fpga.version = 0x0405;
  const cooled_b::Exposure6224 a = cooled_b::ExposureOf6224(1000, old_fpga);
  EXPECT_EQ(RowsOf(a.shutter_list), (Rows{{0x1000, 0x1800 | (2082 & 0xFF)}, {0x1000, 0x1900 | (2082 >> 8)}}));
  const cooled_b::Exposure6224 b = cooled_b::ExposureOf6224(1000, FullFrame(142));
  EXPECT_EQ(RowsOf(b.shutter_list), (Rows{{0x1F0A, 0},
                                          {0x1F0B, 4225},
                                          {0x1000, 0x1800 | (2082 & 0xFF)},
                                          {0x1000, 0x1900 | (2082 >> 8)}}));
  // A single triggered frame: the sensor side's frame of lines + 8, one line of shutter.
  cooled_b::Exposure6224Inputs single = FullFrame(142);
  single.trigger = true;
  single.burst = 1;
  const cooled_b::Exposure6224 c = cooled_b::ExposureOf6224(1000, single);
  EXPECT_EQ(RowsOf(c.shutter_list), (Rows{{0x1F0A, 0}, {0x1F0B, 68}, {0x1000, 0x1801}, {0x1000, 0x1900}}));
}

}  // namespace
}  // namespace ostrel::models::cooled_c
