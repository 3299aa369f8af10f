// The 8256 x 5616 arithmetic of both boards with the I/O block: the rows' own window
// values, the exposure ticks in 32 bits on the first board and 48 on the later one, the
// later board's exposure table, the first board's low-noise rows (a frame shorter than
// the mode's written as 0), the gain code, the region rule of each row and the still
// switch's exposure rescale.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "models/cooled_b/family_8256_io.h"
#include "models/frame/gain_codes.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

using Row = std::pair<uint16_t, uint16_t>;

TEST(Sensor8256IoArithmetic, EachRowKeepsItsModeZeroWindowAndLineLengths) {
  struct Case {
    const Sensor8256IoRow* row;
    uint16_t column, p, e_add, other_line;
    uint32_t start_line;
  };
  for (const Case& c : {Case{&kTB09, 13, 0x20, 78, 736, 2320}, Case{&kTB19, 14, 0x10, 62, 1030, 430}}) {
    const group2::EightModeReadout m = Readout8256(*c.row, 0);
    EXPECT_EQ(m.window.fpga_x, c.column);
    EXPECT_EQ(m.window.fpga_y, 31);
    EXPECT_EQ(m.window.p, c.p);
    EXPECT_EQ(m.window.e_add, c.e_add);
    EXPECT_EQ(c.row->sensor.start_line_length, c.start_line);
    EXPECT_EQ(group2::EightModeLineLength(c.row->sensor, 3, true, 0, false), c.other_line);
    EXPECT_EQ(group2::EightModeLineLength(c.row->sensor, 0, true, 0, true), 8000u);
    EXPECT_EQ(group2::EightModeLineLength(c.row->sensor, 2, false, 7, false), 1120u);
  }
  // A mode past the table reads as a camera-cropped one without a frame constant.
  EXPECT_EQ(Readout8256(kTB19, 9).kind, group2::EightModeKind::kFpgaOnly);
  EXPECT_EQ(Readout8256(kTB19, 9).k, 0u);
}

TEST(Sensor8256IoArithmetic, ExposureTicksAndTheLaterBoardsTable) {
  const group2::EightModeReadout full = Readout8256(kTB09, 0);
  // 60 s on the first board: 3,000,000,000 ticks in the 32-bit pair.
  const group2::EightModeExposure minute = group2::EightModeExposureOf(full, 60000000, 2320, 5616, kIoClock8256);
  EXPECT_EQ(minute.ticks, 3000000000u);
  const Rows fpga = RowsOf(group2::EightModeExposureFpga(minute, 2320));
  EXPECT_EQ(fpga[2], (Row{0xEC06, 0xB2D0}));
  EXPECT_EQ(fpga[3], (Row{0xEC10, 0x5E00}));
  // Short exposures take 4 lines; no line length counts 4 lines too.
  for (const uint32_t line : {2320u, 0u}) {
    const group2::EightModeExposure e = group2::EightModeExposureOf(full, 1, line, 5616, kIoClock8256);
    EXPECT_EQ(e.lines, 4u);
    EXPECT_EQ(e.vmax, 5716u);
    EXPECT_EQ(e.shs, 5712u);
  }
  // The later board's 3600 s carries bits 32-47 to 0xEC05.
  const group2::EightModeReadout binned = Readout8256(kTB19, 1);
  const group2::EightModeExposure hour = group2::EightModeExposureOf(binned, 3600000000u, 430, 2808, kIoClock8256);
  EXPECT_EQ(hour.ticks, 0x29E8D60800ull);
  EXPECT_EQ(hour.shs, 8u);
  const Rows rows = RowsOf(ExposureList8256Later(hour, binned, 430, 2808));
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_EQ(rows[0].second, 1u);  // the group hold
  EXPECT_EQ(rows[6], (Row{0xEC05, 0x0029}));
  EXPECT_EQ(rows[7], (Row{0xEC06, 0xE8D6}));
  EXPECT_EQ(rows[8], (Row{0xEC10, 0x0800}));
  EXPECT_EQ(rows[9], (Row{0xEC30, (430u * 8) >> 16}));
  EXPECT_EQ(rows[10], (Row{0xEC31, (430u * 8) & 0xFFFF}));
  EXPECT_EQ(rows[13], (Row{0xEC25, uint16_t(430u * 1404)}));  // rows R = H / 2
  EXPECT_EQ(rows[15], (Row{0xEC63, hour.lines & 0xFFFF}));
  EXPECT_EQ(rows[17], (Row{0xEC65, 8}));
  EXPECT_EQ(rows[18], (Row{0xEC66, 1404}));
  // The camera-cropped modes count 1080 rows.
  const group2::EightModeExposure small = group2::EightModeExposureOf(Readout8256(kTB19, 6), 1000, 650, 1080, 50.0);
  EXPECT_EQ(RowsOf(ExposureList8256Later(small, Readout8256(kTB19, 6), 650, 1080)).back(), (Row{0xEC66, 1080}));
}

TEST(Sensor8256IoArithmetic, LowNoiseRowsNeverWrapANegativeCount) {
  const auto values = [](const HwList& l) {
    std::array<uint8_t, 10> v{};
    for (size_t i = 0; i < 10; ++i) v[i] = uint8_t(l.triples()[i].value & 0xFF);
    return v;
  };
  const HwList on = LowNoiseList8256(5716 + 0x0123, 5716, true);
  ASSERT_EQ(on.triples().size(), 10u);
  EXPECT_EQ(on.triples()[0].reg, 0x332C);
  EXPECT_EQ(on.triples()[9].reg, 0x35B9);
  EXPECT_EQ(values(on), (std::array<uint8_t, 10>{0x23, 0x01, 0x23, 0x01, 0x23, 0x01, 0x23, 0x01, 0x1E, 0x01}));
  // A window smaller than the mode leaves the frame below K: 0, not a wrapped count.
  EXPECT_EQ(values(LowNoiseList8256(3000, 5716, true)), (std::array<uint8_t, 10>{}));
  EXPECT_EQ(values(LowNoiseList8256(5716 + 3, 5716, true)), (std::array<uint8_t, 10>{3, 0, 3, 0, 3, 0, 3, 0, 0, 0}));
  EXPECT_EQ(values(LowNoiseList8256(9000, 5716, false)), (std::array<uint8_t, 10>{}));
}

TEST(Sensor8256IoArithmetic, GainRegionAndStillRescale) {
  for (const auto& [gain, code] : {std::pair<uint16_t, uint16_t>{100, 0}, {5000, 2007}, {200, 1024}, {0, 0}})
    EXPECT_EQ(GainCodeOf(kInverseFraction11Bit, gain), code) << gain;
  struct Case {
    const Sensor8256IoRow* row;
    uint8_t mode;
    int32_t width, height;
    RoiRect in, out;
  };
  for (const Case& c : {Case{&kTB09, 1, 4080, 2808, {100, 10, 110, 20}, {96, 8, 192, 72}},
                        Case{&kTB19, 0, 8256, 5616, {100, 10, 110, 20}, {96, 8, 224, 72}},
                        Case{&kTB09, 0, 8176, 5616, {0, 0, 0, 0}, {0, 0, 8176, 5616}},
                        Case{&kTB19, 6, 2048, 1080, {0, 0, 0, 0}, {0, 0, 2048, 1080}}}) {
    const RoiRect r = AlignRoi8256(*c.row, c.in, c.mode, c.width, c.height);
    EXPECT_EQ((std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom}),
              (std::array<int32_t, 4>{c.out.left, c.out.top, c.out.right, c.out.bottom}))
        << c.row->frame.label << " mode " << int(c.mode);
  }
  EXPECT_EQ(StillExposure8256(kTB09, 100000, 0, 1, false), 112500u);
  EXPECT_EQ(StillExposure8256(kTB09, 100000, 0, 1, true), uint32_t(100000 * 1.125 / 4.56));
  EXPECT_EQ(StillExposure8256(kTB19, 100000, 1, 0, false), uint32_t(100000 / 1.125));
  EXPECT_EQ(StillExposure8256(kTB19, 100000, 0, 2, true), 100000u);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
