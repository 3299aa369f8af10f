// The 8256 x 5616 arithmetic of the later board without the I/O block, both firmware
// generations: mode table lengths, line lengths by generation, level, mode, depth and
// link, the sensor line registers, exposure with a line length of 0, the first
// generation's fourfold gain in the full readout, packing, region and window rows.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "models/common/family_8256.h"

namespace ostrel::models::cooled_b {
namespace {

TEST(Sensor8256Arithmetic, ModeTablesLineLengthsAndSensorLines) {
  for (const auto& [mode, rows] : {std::pair<uint8_t, size_t>{0, 201}, {1, 169}, {2, 178}, {3, 178}, {9, 201}}) {
    const std::vector<uint16_t> t = ModeTable8256(mode);
    EXPECT_EQ(t.size(), rows * 2) << int(mode);
    EXPECT_EQ(t[0], 0x3004);
  }
  struct Case {
    uint16_t level;
    uint8_t mode;
    bool deep, usb3, second;
    uint32_t line;
  };
  for (const Case& c : {Case{0, 0, true, true, false, 3520}, Case{0, 0, false, true, false, 1760},
                        Case{1, 2, false, true, false, 500}, Case{5, 3, true, true, false, 180},
                        Case{0, 1, true, true, true, 4400}, Case{1, 0, false, true, true, 1370},
                        Case{2, 3, false, false, true, 5520}, Case{2, 7, false, true, true, 1030}}) {
    EXPECT_EQ(LineLength8256(c.level, c.mode, c.deep, c.usb3, c.second), c.line)
        << c.level << " " << int(c.mode) << " " << c.deep << " " << c.usb3 << " " << c.second;
  }
  EXPECT_EQ(SensorLine8256(0, true), 0u);
  EXPECT_EQ(SensorLine8256(2, false), 0u);
  EXPECT_EQ(SensorLine8256(1, true), 2500u);
  EXPECT_EQ(SensorLine8256(3, false), 1320u);
}

TEST(Sensor8256Arithmetic, ExposureLinesFrameLengthAndShutter) {
  struct Case {
    const char* name;
    uint32_t time_us, line, height;
    uint8_t mode;
    bool second;
    uint32_t lines, vmax, shs;
  };
  const Case cases[] = {
      {"line length 0: 4 lines", 10000, 0, 5616, 0, true, 4, 5788, 5784},
      {"second generation, 48 a microsecond", 10000, 1030, 5616, 0, true, 466, 5788, 5322},
      {"first generation, 20 a microsecond", 10000, 440, 5616, 0, false, 455, 5788, 5333},
      {"binned base H / 2 + 100", 0, 1100, 2808, 1, true, 4, 1504, 1500},
      {"cropped base 1200", 0, 460, 720, 3, true, 4, 1200, 1196},
      {"stretched", 10000000, 1030, 5616, 0, true, 466019, 466031, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure8256 e = ExposureOf8256(c.time_us, c.line, c.height, c.mode, c.second);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
  }
}

TEST(Sensor8256Arithmetic, GainPackingRegionAndWindow) {
  EXPECT_EQ(GainCode8256(100, 0, false), 1536u);  // mapped as 400 %
  EXPECT_EQ(GainCode8256(100, 1, false), 0u);
  EXPECT_EQ(GainCode8256(100, 0, true), 0u);
  EXPECT_EQ(GainCode8256(4000, 2, true), 1996u);
  struct Case {
    uint32_t w;
    bool deep, second;
    uint16_t word;
    uint32_t blocks;
  };
  for (const Case& c : {Case{8256, false, false, uint16_t((8256 / 8 % 64) * 256 + 8256 / 512), 8256 / 512 + 1},
                        Case{8256, true, false, uint16_t((8256 / 4 % 64) * 256 + 8256 / 256), 8256 / 256 + 1},
                        Case{8256, false, true, uint16_t((8256 % 1024) / 16 * 256 + 8), 9},
                        Case{1024, false, true, 1, 1}, Case{1028, false, true, 1, 1}, Case{1032, false, true, 1, 2},
                        Case{516, true, true, 1, 2}}) {
    const Packing8256 p = PackingOf8256(c.w, 100, c.deep, c.second);
    EXPECT_EQ(p.word, c.word) << c.w << " " << c.deep << " " << c.second;
    EXPECT_EQ(p.total, c.blocks * 100) << c.w << " " << c.deep << " " << c.second;
  }
  const RoiRect r = AlignRoi8256NoIo({100, 10, 110, 20}, 8256, 5616);
  EXPECT_EQ((std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom}), (std::array<int32_t, 4>{96, 8, 256, 72}));
  const Window8256 first = WindowOf8256(160, 64, 32, 16, 0, false);
  ASSERT_EQ(first.sensor.size(), 34u);
  EXPECT_EQ(first.sensor[5], 32u + 96);         // 0x3036: x + 96
  EXPECT_EQ(first.sensor[9] | first.sensor[11] << 8, 32u + 160 + 176);  // 0x3038 / 0x3039: x + w + 176
  EXPECT_EQ(first.camera, (std::array<uint16_t, 4>{40, 64, 8, 4}));
  const Window8256 second = WindowOf8256(160, 64, 32, 16, 1, true);
  EXPECT_EQ(second.sensor[15], 16u / 4 + 1);  // 0x30E0
  EXPECT_EQ(second.camera, (std::array<uint16_t, 4>{40, 64, 6, 16}));
  const Window8256 cropped = WindowOf8256(160, 64, 32, 16, 2, true);
  EXPECT_TRUE(cropped.sensor.empty());
  EXPECT_EQ(cropped.camera, (std::array<uint16_t, 4>{40, 64, 32 / 4 + 6, 16 + 9}));
}

}  // namespace
}  // namespace ostrel::models::cooled_b
