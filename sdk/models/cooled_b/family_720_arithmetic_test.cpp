// The 720 x 540 (chip id 0x287A) arithmetic of the first board without the I/O lines
// against the camera's numbers: exposure into lines, frame length and shutter (the
// stretched frame, its saturation, 0 us and a count past 32 bits), line lengths by
// speed, link and depth, the frame ring and packing, the gain code with its floor, the
// black level, sharpening and denoise rows, the region rule, the window, depth and
// start rows.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/sensor/isp_denoise.h"
#include "models/cooled_b/family_720.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
using ostrel::testing::SensorRow;

TEST(Sensor720Arithmetic, ExposureIntoLinesFrameAndShutter) {
  struct Case {
    uint32_t t, line, height;
    uint32_t lines, frame, shutter;
  };
  for (const Case& c : {Case{1000, 160, 540, 305, 586, 281},          // 1000 x 50 / 164 + 0.5 = 305.4
                        Case{0, 160, 540, 1, 586, 585},               // at least one line
                        Case{1871, 160, 540, 570, 586, 16},           // the last line inside the frame
                        Case{1872, 160, 540, 571, 586, 15},           // H + 31: the frame stretches
                        Case{1968, 160, 540, 600, 615, 15},           // g + 15, shutter 15
                        Case{1000, 160, 100, 305, 320, 15},           // a low window stretches sooner
                        Case{0xFFFFFFEFu, 46, 540, 0xFFFFFFEFu, 0xFFFFFFFEu, 15},
                        Case{0xFFFFFFF0u, 46, 540, 0xFFFFFFF0u, 0xFFFFFFFFu, 15},  // saturated, never wrapped
                        Case{0xFFFFFFFFu, 0, 540, 1, 586, 585}}) {     // past 32 bits: counted as none
    SCOPED_TRACE(::testing::Message() << c.t << " us at " << c.line);
    const Exposure720 x = ExposureOf720(c.t, c.line, c.height);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    const uint32_t s = c.shutter, v = c.frame;
    EXPECT_EQ(RowsOf(x.list),
              (Rows{SensorRow(0x0208, 1), SensorRow(0x028D, uint8_t(s)), SensorRow(0x028E, uint8_t(s >> 8)),
                    SensorRow(0x028F, uint8_t((s >> 16) & 0x0F)), {0xAE00, uint16_t(v >> 16)},
                    {0xAC00, uint16_t(v & 0xFFFF)}, SensorRow(0x0208, 0)}));
  }
}

TEST(Sensor720Arithmetic, LineLengthsRingAndPacking) {
  struct Line {
    uint16_t speed;
    bool deep, usb3;
    uint32_t line;
  };
  for (const Line& c : {Line{0, true, true, 532}, Line{0, false, true, 320}, Line{1, true, true, 400},
                        Line{1, false, true, 240}, Line{2, false, true, 160}, Line{9, true, true, 266},
                        Line{0, false, false, 2060}, Line{0, true, false, 4120}, Line{1, false, false, 1546},
                        Line{7, true, false, 2060}}) {
    EXPECT_EQ(LineLength720(c.speed, c.deep, c.usb3), c.line) << c.speed << c.deep << c.usb3;
  }
  // 720 x 540 at 8 bits: 392,904 bytes a frame, 1302 of them in the memory.
  const Ring720 plain = ConfigDdrFrames720(720, 540, false, false);
  EXPECT_EQ(plain.frames, 1302u);
  EXPECT_EQ(RowsOf(plain.ring), (Rows{{0xB600, 1302}, {0xB800, 65224}, {0xBA00, 5}, {0xBC00, 52528}, {0xBE00, 7805}}));
  EXPECT_EQ(RowsOf(plain.packing), (Rows{{0x5A00, 32}, {0x5C00, 759}, {0x5E00, 0}}));
  // Two bytes a sample; real time leaves the ring count 0 but keeps the frames.
  const Ring720 deep = ConfigDdrFrames720(720, 540, true, true);
  EXPECT_EQ(deep.frames, 653u);
  EXPECT_EQ(RowsOf(deep.ring), (Rows{{0xB600, 0}, {0xB800, 60808}, {0xBA00, 11}, {0xBC00, 58344}, {0xBE00, 7788}}));
  EXPECT_EQ(RowsOf(deep.packing), (Rows{{0x5A00, 56}, {0x5C00, 1518}, {0x5E00, 0}}));
}

TEST(Sensor720Arithmetic, GainBlackLevelAndSharpening) {
  struct Gain {
    uint32_t percent;
    uint16_t code;
  };
  for (const Gain& c : {Gain{100, 0}, Gain{1000, 200}, Gain{200, 60}, Gain{5000, 339}, Gain{50, 0}, Gain{0, 0}}) {
    EXPECT_EQ(GainCode720(c.percent), c.code) << c.percent;
  }
  EXPECT_EQ(RowsOf(GainList720(5000)), (Rows{SensorRow(0x0208, 1), SensorRow(0x0404, 339 & 0xFF),
                                             SensorRow(0x0405, 1), SensorRow(0x0208, 0)}));
  // 8 bits count 16 steps a level; the sensor takes a quarter; the high nibble first.
  EXPECT_EQ(RowsOf(BlackLevelList720(100, false)), (Rows{SensorRow(0x0455, 0x01), SensorRow(0x0454, 0x90)}));
  EXPECT_EQ(RowsOf(BlackLevelList720(100, true)), (Rows{SensorRow(0x0455, 0x00), SensorRow(0x0454, 25)}));
  EXPECT_EQ(RowsOf(BlackLevelList720(0xFFFF, true)), (Rows{SensorRow(0x0455, 0x0F), SensorRow(0x0454, 0xFF)}));
  // A level past what 16 steps a level hold in 32 bits is taken in 64 bits, never overflowed.
  EXPECT_EQ(RowsOf(BlackLevelList720(INT32_MAX, false)), (Rows{SensorRow(0x0455, 0x0F), SensorRow(0x0454, 0xFC)}));
  EXPECT_EQ(RowsOf(SharpenList720(300)), (Rows{{0x7800, 100}, {0x4200, 100}}));
  EXPECT_EQ(RowsOf(SharpenList720(1000)), (Rows{{0x7800, 333 & 0xFF}, {0x4200, 333 & 0xFF}}));
}

TEST(Sensor720Arithmetic, DenoiseRowsTakeTheTablesEntries) {
  // Off: the centre entries alone, control word 8.
  const Rows off = RowsOf(DenoiseList720(0));
  ASSERT_EQ(off.size(), 29u);
  for (size_t i = 0; i < off.size(); ++i) {
    const uint16_t want = i == 0 || i == 22 ? 15 : i == 28 ? 8 : 0;
    EXPECT_EQ(off[i].second, want) << "row " << i << " register " << off[i].first;
  }
  EXPECT_EQ(off[22].first, 0xDC00u);
  EXPECT_EQ(off[28].first, 0xF800u);
  // On: each register carries its own entry of the range and spatial tables.
  DenoiseRangeTable r{};
  DenoiseSpatialTable s{};
  ASSERT_EQ(CalcDenoiseCoef(60, r, s), 0);
  const Rows on = RowsOf(DenoiseList720(60));
  ASSERT_EQ(on.size(), 29u);
  const std::pair<uint16_t, int16_t> probes[] = {{0x6000, r[0]},  {0x7000, r[8]},  {0xC200, r[9]},  {0xC600, r[13]},
                                                 {0xCE00, r[25]}, {0x7400, r[31]}, {0xDA00, r[51]}, {0xDE00, s[1]},
                                                 {0x7600, s[6]},  {0xF200, s[10]}, {0xF600, s[12]}, {0xF800, 0}};
  for (const auto& [reg, value] : probes) {
    bool found = false;
    for (const auto& row : on) {
      if (row.first != reg) continue;
      found = true;
      EXPECT_EQ(row.second, uint16_t(value)) << std::hex << reg;
    }
    EXPECT_TRUE(found) << std::hex << reg;
  }
  EXPECT_NE(on[11].second, 0u);  // a strength that spreads reaches past the centre
}

TEST(Sensor720Arithmetic, RegionWindowDepthAndStartRows) {
  struct Case {
    RoiRect in, out;
  };
  for (const Case& c : {Case{{0, 0, 0, 0}, {0, 0, 720, 540}}, Case{{0, 0, 0, 2}, {0, 0, 128, 32}},
                        Case{{5, 5, 100, 20}, {0, 4, 128, 36}}, Case{{700, 520, 715, 535}, {592, 504, 720, 536}},
                        Case{{9, 3, 301, 99}, {8, 2, 304, 100}}}) {
    const RoiRect a = AlignRoi720(c.in);
    EXPECT_TRUE(a.left == c.out.left && a.top == c.out.top && a.right == c.out.right && a.bottom == c.out.bottom)
        << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom << " -> " << a.left << "," << a.top
        << "," << a.right << "," << a.bottom;
  }
  EXPECT_EQ(RowsOf(WindowList720(720, 540, 0, 0)),
            (Rows{SensorRow(0x0510, 0), SensorRow(0x0511, 0), SensorRow(0x0512, 0), SensorRow(0x0513, 0),
                  SensorRow(0x0514, 0xE0), SensorRow(0x0515, 0x02), SensorRow(0x0516, 0x24), SensorRow(0x0517, 0x02),
                  {0xA200, 180}, {0xA400, 540}, {0xA600, 2}, {0xA800, 10}}));
  EXPECT_EQ(RowsOf(WindowList720(128, 32, 592, 300)),
            (Rows{SensorRow(0x0510, 0x50), SensorRow(0x0511, 0x02), SensorRow(0x0512, 0x2C), SensorRow(0x0513, 0x01),
                  SensorRow(0x0514, 144), SensorRow(0x0515, 0), SensorRow(0x0516, 40), SensorRow(0x0517, 0),
                  {0xA200, 32}, {0xA400, 32}, {0xA600, 2}, {0xA800, 10}}));
  EXPECT_EQ(RowsOf(DepthList720(true)), (Rows{{0xB200, 1}, SensorRow(0x0200, 1), SensorRow(0x020C, 1),
                                              SensorRow(0x0216, 1), SensorRow(0x0382, 0x04), {0x0200, 1},
                                              SensorRow(0x0200, 0)}));
  EXPECT_EQ(RowsOf(DepthList720(false)), (Rows{{0xB200, 1}, SensorRow(0x0200, 1), SensorRow(0x020C, 2),
                                               SensorRow(0x0216, 2), SensorRow(0x0382, 0x01), {0x0200, 0},
                                               SensorRow(0x0200, 0)}));
  const Rows start = RowsOf(StartList720());
  ASSERT_EQ(start.size(), 19u);
  EXPECT_EQ(start[15], SensorRow(0x020A, 0));
  EXPECT_EQ(start[16], SensorRow(0x0200, 0));
  EXPECT_EQ(start[17].second, 30u);  // 30 ms
  EXPECT_EQ(start[18], (std::pair<uint16_t, uint16_t>{0xEE00, 1}));
  // The trims never touch what the operations write: hold, standby, shutter, depth, gain,
  // black level, window.
  for (size_t i = 0; i < 15; ++i) {
    const uint16_t page = uint16_t(start[i].first - 0x1000), address = start[i].second >> 8;
    EXPECT_TRUE((page == 2 || page == 4 || page == 5) && address >= 0xC0) << std::hex << start[i].first;
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_b
