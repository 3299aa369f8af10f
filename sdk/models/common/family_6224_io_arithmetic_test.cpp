// The 6224 x 4168 later-board (I/O block) arithmetic against the camera's numbers: the
// start-up tables' telling rows, line period by level, link, mode, depth and low noise,
// exposure into lines, frame length, shutter and I/O timing (with the zero line period,
// the stretched frame and the wrapped short-frame count), the long-exposure and burst
// rows, gain code and ranges, black level, the region rule and the window tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "models/common/family_6224_io.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
using ostrel::testing::SensorRow;

// Sensor register -> data of a start-up table (window rows only).
std::map<uint16_t, uint8_t> SensorDataOf(std::span<const HwTriple> table) {
  std::map<uint16_t, uint8_t> out;
  for (const HwTriple& t : table) {
    EXPECT_EQ(t.target, kTargetFpga);
    if (t.reg >= 0x1000 && t.reg <= 0x100A) out[uint16_t((t.reg - 0x1000) << 8 | t.value >> 8)] = uint8_t(t.value);
  }
  return out;
}

size_t Differences(const std::map<uint16_t, uint8_t>& a, const std::map<uint16_t, uint8_t>& b) {
  size_t n = 0;
  for (const auto& [reg, data] : a) n += b.at(reg) != data;
  return n;
}

TEST(Sensor6224IoArithmetic, StartupTablesWriteTheSameRegistersWithTheirTellingRows) {
  const auto deep = SensorDataOf(StartupTable6224(0, false, true));
  const auto bits8 = SensorDataOf(StartupTable6224(0, false, false));
  const auto deep_ln = SensorDataOf(StartupTable6224(0, true, true));
  const auto bits8_ln = SensorDataOf(StartupTable6224(0, true, false));
  const auto mode1 = SensorDataOf(StartupTable6224(1, false, true));
  const std::span<const HwTriple> mode2_table = StartupTable6224(2, true, true);
  const auto mode2 = SensorDataOf(mode2_table);
  // The same 125 registers in the same order, beginning with 0x0001 and 0x0002.
  for (const auto& table : {StartupTable6224(0, false, true), StartupTable6224(0, true, false), StartupTable6224(1, false, false)}) {
    ASSERT_EQ(table.size(), 125u);
    for (size_t i = 0; i < table.size(); ++i) {
      const uint16_t reg = StartupRegisters6224()[i];
      EXPECT_EQ(RowsOf(HwList().Add(table[i])).front().first, SensorRow(reg, 0).first) << i;
      EXPECT_EQ(table[i].value >> 8, reg & 0xFF) << i;
    }
  }
  ASSERT_EQ(mode2_table.size(), 126u);
  EXPECT_EQ(mode2_table[0], (HwTriple{kTargetFpga, 0x2000, 2}));
  EXPECT_EQ(StartupRegisters6224().front(), 0x0001);
  EXPECT_EQ(StartupRegisters6224()[1], 0x0002);
  EXPECT_EQ(StartupRegisters6224().back(), 0x0A7B);
  // No table touches a register the driver writes itself.
  for (const uint16_t reg : StartupRegisters6224()) {
    for (const uint16_t own : {0x0000, 0x0003, 0x0008, 0x0009, 0x000A, 0x000B, 0x0018, 0x0019, 0x002F, 0x0030,
                               0x0031, 0x0032, 0x0033, 0x0042, 0x0043, 0x0044, 0x0045, 0x004F, 0x00A7, 0x00A8,
                               0x00A9, 0x01D8, 0x01DD, 0x01DE, 0x01EE}) {
      EXPECT_NE(reg, own);
    }
  }
  // Depth: 48 rows differ, among them the named ones.
  EXPECT_EQ(Differences(deep, bits8), 48u);
  struct Pair {
    uint16_t reg;
    uint8_t deep, bits8;
  };
  for (const Pair& p : {Pair{0x0002, 0x80, 0x54}, Pair{0x0069, 0x30, 0x00}, Pair{0x00E2, 0x22, 0x88},
                        Pair{0x068A, 0x22, 0x88}, Pair{0x0512, 0x70, 0xBF}, Pair{0x0514, 0x70, 0xBF},
                        Pair{0x0A2F, 0x8F, 0x95}, Pair{0x0A36, 0x8F, 0x95}, Pair{0x0A30, 0x01, 0x00},
                        Pair{0x0A37, 0x01, 0x00}}) {
    EXPECT_EQ(deep.at(p.reg), p.deep) << std::hex << p.reg;
    EXPECT_EQ(bits8.at(p.reg), p.bits8) << std::hex << p.reg;
  }
  EXPECT_EQ(deep.at(0x0001), 0x00);
  // Low noise at high depth: the mode, 0x02D3, 0x0677 and the six 0x0A2F-group rows.
  EXPECT_EQ(Differences(deep_ln, deep), 9u);
  EXPECT_EQ(deep_ln.at(0x0001), 0x01);
  EXPECT_EQ(deep_ln.at(0x02D3), 0x01);
  EXPECT_EQ(deep_ln.at(0x0677), 0x33);
  EXPECT_EQ(deep.at(0x0677), 0x11);
  for (const uint16_t reg : {0x0A2F, 0x0A30, 0x0A31, 0x0A32, 0x0A36, 0x0A37}) EXPECT_EQ(deep_ln.at(reg), bits8.at(reg));
  // At 8 bits only the mode and 0x02D3 change.
  EXPECT_EQ(Differences(bits8_ln, bits8), 2u);
  EXPECT_EQ(bits8_ln.at(0x02D3), 0x01);
  // The binned tables: the 8-bit normal table with their mode and 0x002A = 0x04, at any
  // depth or low-noise setting.
  EXPECT_EQ(Differences(mode1, bits8), 2u);
  EXPECT_EQ(mode1.at(0x0001), 0x05);
  EXPECT_EQ(mode1.at(0x002A), 0x04);
  EXPECT_EQ(bits8.at(0x002A), 0x0A);
  EXPECT_EQ(Differences(mode2, mode1), 1u);
  EXPECT_EQ(mode2.at(0x0001), 0x07);
}

TEST(Sensor6224IoArithmetic, LinePeriodByLevelLinkModeDepthAndLowNoise) {
  struct Case {
    uint16_t level;
    uint8_t mode;
    bool deep, low_noise, usb3;
    uint32_t period;
  };
  for (const Case& c : {Case{0, 0, false, false, true, 2400}, Case{0, 0, true, false, true, 5000},
                        Case{0, 0, true, true, true, 10000}, Case{0, 0, false, true, true, 2400},
                        Case{0, 0, true, true, false, 59000}, Case{0, 1, true, false, true, 4800},
                        Case{0, 2, false, false, false, 6250}, Case{1, 0, true, true, true, 6692},
                        Case{1, 1, true, true, true, 1606}, Case{1, 2, true, false, false, 8300},
                        Case{2, 0, true, false, true, 2500}, Case{2, 0, true, true, true, 5000},
                        Case{2, 1, false, false, false, 4712}, Case{2, 2, true, false, true, 790},
                        Case{7, 2, false, false, false, 2952},   // above level 2: the fastest
                        Case{2, 9, false, false, true, 454}}) {  // above mode 2: mode 2's
    EXPECT_EQ(LinePeriod6224(c.level, c.mode, c.deep, c.low_noise, c.usb3), c.period)
        << c.level << " " << int(c.mode) << " " << c.deep << c.low_noise << c.usb3;
  }
}

TEST(Sensor6224IoArithmetic, ExposureToLinesFrameLengthShutterAndIoTiming) {
  struct Case {
    const char* name;
    uint32_t time_us;
    Exposure6224Inputs in;
    uint32_t lines, frame, margin, shutter, short_frame;
  };
  const Exposure6224Inputs full{.line_period = 1200, .window_height = 4168, .mode = 0, .version = 0x0406};
  Exposure6224Inputs low_noise = full;
  low_noise.low_noise = true;
  Exposure6224Inputs no_line = full;
  no_line.line_period = 0;
  Exposure6224Inputs mode1 = full;
  mode1.mode = 1, mode1.window_height = 2084, mode1.line_period = 906;
  Exposure6224Inputs mode2_ln{.line_period = 454, .window_height = 1386, .mode = 2, .low_noise = true, .version = 0x0406};
  Exposure6224Inputs odd = full;
  odd.line_period = 72;
  const Case cases[] = {
      {"two-line step", 10000, full, 600, 4224, 3624, 1812, 4224 - 1800},
      {"one-line step in low noise", 10000, low_noise, 600, 4224, 3624, 3624, 2424},
      {"0 us: two lines", 0, full, 2, 4224, 4222, 2111, 2424},
      {"0 us: one line", 0, low_noise, 1, 4224, 4223, 4223, 2424},
      {"stretched frame", 100000, full, 6000, 6002, 1, 1, 6002 - 1800},
      {"stretched frame, one line", 100000, low_noise, 6000, 6001, 1, 1, 6001 - 1800},
      {"no line period: no lines, nothing taken off", 10000, no_line, 2, 4224, 4222, 2111, 4224},
      {"mode 1 one-line step", 10000, mode1, 795, 2140, 1345, 1345, 4294967052u},  // 2140 - 2384, wrapped
      // Mode 2 takes the two-line step whatever the low-noise flag; the frame less 30 ms
      // is kept as the camera takes it, wrapped below 0.
      {"mode 2, wrapped short frame", 10000, mode2_ln, 1586, 1588, 1, 1, 4294964127u},
      {"frame length capped", 4294967294u, odd, 0xFFFFFFFEu, 0xFFFFFFFDu, 1, 1, 0xFFFFFFFDu - 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure6224 x = ExposureOf6224(c.time_us, c.in);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.margin, c.margin);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.short_frame, c.short_frame);
    EXPECT_EQ(x.ticks, uint64_t(c.time_us) * 50);
    EXPECT_EQ(x.main.triples().size(), 15u);
  }
  // A quotient past 32 bits counts no lines.
  Exposure6224Inputs one = full;
  one.line_period = 1;
  EXPECT_EQ(ExposureOf6224(3600000000u, one).lines, 2u);
  // The 15 rows of 10 ms at full frame.
  const Exposure6224 x = ExposureOf6224(10000, full);
  EXPECT_EQ(RowsOf(x.main, kTargetFpga),
            (Rows{{0x0500, 0}, {0x0600, 4224}, {0x1F06, 0}, {0x1F07, 2424}, {0xEC05, 0}, {0xEC06, 500000 >> 16},
                  {0xEC10, 500000 & 0xFFFF}, {0xEC30, 3020000 >> 16}, {0xEC31, 3020000 & 0xFFFF}, {0xEC24, 0},
                  {0xEC0C, 3546666 >> 16}, {0xEC25, 3546666 & 0xFFFF}, {0xEC62, 0}, {0xEC63, 601}, {0xEC66, 4224}}));
  // 3600 s: the 48-bit tick count holds it whole; mode 2 counts 1442 rows.
  const Exposure6224 hour = ExposureOf6224(3600000000u, mode2_ln);
  EXPECT_EQ(hour.ticks, 180000000000ull);
  EXPECT_EQ(RowsOf(hour.main)[4].second, uint16_t(180000000000ull >> 32));
  EXPECT_EQ(RowsOf(hour.main).back(), (std::pair<uint16_t, uint16_t>{0xEC66, 1442}));
}

TEST(Sensor6224IoArithmetic, ShutterRowsByFpgaVersionAndSingleTriggeredFrame) {
  Exposure6224Inputs in{.line_period = 1200, .window_height = 4168, .mode = 0, .version = 0x0405, .trigger = true,
                        .burst = 1};
  // Older FPGAs: the sensor's shutter alone.
  EXPECT_EQ(RowsOf(ExposureOf6224(10000, in).shutter_list), (Rows{SensorRow(0x0018, 1812 & 0xFF), SensorRow(0x0019, 1812 >> 8)}));
  // From 0x0406 the frame length too; a single triggered frame is timed by the camera.
  in.version = 0x0406;
  const Exposure6224 single = ExposureOf6224(10000, in);
  EXPECT_EQ(RowsOf(single.shutter_list),
            (Rows{{0x1F0A, 0}, {0x1F0B, 608}, SensorRow(0x0018, 0x01), SensorRow(0x0019, 0x00)}));
  EXPECT_EQ(RowsOf(single.main)[8].second, 833u);  // X = P x 50 / 72
  in.burst = 3;
  const Exposure6224 burst = ExposureOf6224(10000, in);
  EXPECT_EQ(RowsOf(burst.shutter_list),
            (Rows{{0x1F0A, 0}, {0x1F0B, 4224}, SensorRow(0x0018, 1812 & 0xFF), SensorRow(0x0019, 1812 >> 8)}));
  in.trigger = false, in.burst = 1;
  EXPECT_EQ(RowsOf(ExposureOf6224(10000, in).shutter_list)[1].second, 4224u);
}

TEST(Sensor6224IoArithmetic, LongExposureTablesAndBurstRows) {
  EXPECT_EQ(RowsOf(LongExposureEnter6224()), (Rows{SensorRow(0x0003, 0x11), {0xEC69, 1}, {0x1F03, 1}}));
  EXPECT_EQ(RowsOf(LongExposureLeave6224()),
            (Rows{{0x1F03, 0}, SensorRow(0x0003, 0x10), {0xEC69, 0}, SensorRow(0x01EE, 0x01)}));
  EXPECT_EQ(RowsOf(LongBurstList(3, false)), (Rows{{0xEC0E, 0}, {0xEC03, 3}}));
  EXPECT_EQ(RowsOf(LongBurstList(3, true)), (Rows{{0xEC0E, 0}, {0xEC03, 5}}));
  // 2n - 1 past 16 bits carries into the high word.
  EXPECT_EQ(RowsOf(LongBurstList(0xFFFE, true)), (Rows{{0xEC0E, 1}, {0xEC03, 0xFFFB}}));
}

TEST(Sensor6224IoArithmetic, GainCodeRangesAndTheGainFloor) {
  struct Case {
    uint32_t gain;
    bool cg;
    uint16_t code;
    uint8_t range, band;
  };
  for (const Case& c : {Case{100, false, 0, 0x00, 0x00}, Case{100, true, 0, 0x01, 0x00},
                        Case{200, false, 2048, 0x00, 0x02}, Case{1000, false, 3686, 0x10, 0x04},
                        Case{1000, true, 3686, 0x11, 0x04}, Case{197, false, 2017, 0x00, 0x00},
                        Case{10000, false, 4055, 0x10, 0x04},
                        // Below 100 % (0 included) the code divides by 100 %, never by 0.
                        Case{0, false, 0, 0x00, 0x00}, Case{50, true, 0, 0x01, 0x00}}) {
    SCOPED_TRACE(::testing::Message() << c.gain << " % cg " << c.cg);
    EXPECT_EQ(RowsOf(GainList6224(c.gain, c.cg)),
              (Rows{SensorRow(0x0030, c.code & 0xFF), SensorRow(0x0031, c.code >> 8), SensorRow(0x0032, c.code & 0xFF),
                    SensorRow(0x0033, c.code >> 8), SensorRow(0x002F, c.range), SensorRow(0x004F, c.band)}));
    EXPECT_EQ(RangeByte6224(c.gain, c.cg), c.range);
  }
  EXPECT_EQ(RowsOf(BlackLevelList6224(0x1234, true)),
            (Rows{SensorRow(0x0042, 0x34), SensorRow(0x0043, 0x12), SensorRow(0x0044, 0x34), SensorRow(0x0045, 0x12)}));
  EXPECT_EQ(RowsOf(BlackLevelList6224(0x34, false)),
            (Rows{SensorRow(0x0042, 0x80), SensorRow(0x0043, 0x34), SensorRow(0x0044, 0x80), SensorRow(0x0045, 0x34)}));
}

TEST(Sensor6224IoArithmetic, RegionRuleOnTheGridWithItsMinimum) {
  struct Case {
    RoiRect in;
    uint8_t mode;
    RoiRect out;
  };
  for (const Case& c : {Case{{0, 0, 50, 10}, 0, {0, 0, 96, 32}},
                        Case{{6200, 4160, 6224, 4168}, 0, {6128, 4136, 6224, 4168}},
                        Case{{0, 0, 0, 0}, 0, {0, 0, 6224, 4168}}, Case{{0, 0, 0, 0}, 1, {0, 0, 3104, 2084}},
                        Case{{0, 0, 0, 0}, 2, {0, 0, 2064, 1386}}, Case{{17, 5, 500, 301}, 0, {16, 4, 512, 304}}}) {
    const RoiRect r = AlignRoi6224(c.in, c.mode);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

TEST(Sensor6224IoArithmetic, WindowTablesByMode) {
  EXPECT_EQ(RowsOf(WindowList6224(6224, 4168, 0, 0, 0, false, kTB17)),
            (Rows{SensorRow(0x00A7, 0x01), SensorRow(0x01D8, 0x04), SensorRow(0x0008, 25), SensorRow(0x0009, 0),
                  SensorRow(0x000A, (4208) & 0xFF), SensorRow(0x000B, 4208 >> 8), SensorRow(0x00A8, 0),
                  SensorRow(0x00A9, 0), SensorRow(0x01DD, 6264 & 0xFF), SensorRow(0x01DE, 6264 >> 8),
                  {0x0800, 1556}, {0x0900, 4168}, {0x0A00, 6}, {0x0B00, 45}}));
  // A column offset of 4096 and more sets 0x00A9; in low noise the output row is two lower.
  const Rows shifted = RowsOf(WindowList6224(96, 32, 4112, 100, 0, true, kTB18));
  EXPECT_EQ(shifted[6], SensorRow(0x00A8, (4112 / 16) & 0xFF));
  EXPECT_EQ(shifted[7], SensorRow(0x00A9, 1));
  EXPECT_EQ(shifted.back(), (std::pair<uint16_t, uint16_t>{0x0B00, 42}));
  EXPECT_EQ(RowsOf(WindowList6224(96, 32, 4112, 100, 0, false, kTB18)).back().second, 44);
  EXPECT_EQ(RowsOf(WindowList6224(3104, 2084, 32, 10, 1, false, kTB17)),
            (Rows{SensorRow(0x00A7, 0x00), SensorRow(0x01D8, 0x00), SensorRow(0x0008, 45), SensorRow(0x0009, 0),
                  SensorRow(0x000A, 2124 & 0xFF), SensorRow(0x000B, 2124 >> 8), {0x0800, 776}, {0x0900, 2084},
                  {0x0A00, 14}, {0x0B00, 23}}));
  const Rows mode2 = RowsOf(WindowList6224(2064, 1386, 32, 100, 2, true, kTB18));
  EXPECT_EQ(mode2.size(), 10u);
  EXPECT_EQ(mode2[2], SensorRow(0x0008, (327) & 0xFF));
  EXPECT_EQ(mode2[3], SensorRow(0x0009, 327 >> 8));
  EXPECT_EQ(mode2[8], (std::pair<uint16_t, uint16_t>{0x0A00, 12}));
  EXPECT_EQ(mode2[9], (std::pair<uint16_t, uint16_t>{0x0B00, 22}));
}

}  // namespace
}  // namespace ostrel::models::cooled_b
