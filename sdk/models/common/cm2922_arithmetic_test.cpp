// CM2922's arithmetic without a device: exposure (line step, longest exposure, the
// stretched line length, lines, frame lines, exposure value and the eleven sensor
// rows), gain codes, line length by speed and resolution, and the window rows.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "models/common/cm2922_driver.h"

namespace ostrel::models::group3 {
namespace {

struct ExposureCase {
  const char* name;
  uint32_t line_length;
  uint8_t resolution;
  uint32_t time_us;
  uint32_t step, longest, stretched, lines, frame, value;
};

// The text's examples, the stretch threshold, the zero line length and the limits.
constexpr ExposureCase kExposureCases[] = {
    {"10 ms keeps the line", 2200, 0, 10000, 1734, 3816651, 2200, 168, 1125, 336},
    {"5 s stretches the line to 2884", 2200, 0, 5000000, 1734, 3816651, 2884, 64363, 64363, 128726},
    {"the longest exposure keeps the line", 2200, 0, 3816651, 1734, 3816651, 2200, 64405, 64405, 128810},
    {"one microsecond more stretches it", 2200, 0, 3816652, 1734, 3816651, 2202, 64347, 64347, 128694},
    {"resolution 1 keeps 600 frame lines, value 4 N", 3000, 1, 10000, 1748, 5246949, 3000, 123, 600, 492},
    {"resolution 1, a short exposure", 5000, 1, 200, 1748, 8744915, 5000, 1, 600, 4},
    // 4 N passes 16 bits here: the value keeps its 20 bits.
    {"resolution 1, 1.9 s keeps 20 bits", 2000, 1, 1900000, 1748, 3497966, 2000, 35268, 35268, 141072},
    {"line length 0, time 0 exposes no line", 0, 0, 0, 1734, 0, 0, 0, 1125, 0},
    {"line length 0 is stretched like any", 0, 0, 1000, 1734, 0, 2, 18562, 18562, 37124},
    {"the longest time holds line length and lines", 2200, 0, 0xFFFFFFFFu, 1734, 3816651, 0x1FFFF, 0xFFFF, 0xFFFB,
     0x1FFFE},
};

TEST(Cm2922ArithmeticTest, ExposureLinesFrameAndValue) {
  for (const ExposureCase& c : kExposureCases) {
    SCOPED_TRACE(c.name);
    const Cm2922Exposure e = Cm2922ExposureOf(c.line_length, c.resolution, c.time_us);
    EXPECT_EQ(e.step_us, c.step);
    EXPECT_EQ(e.longest_us, c.longest);
    EXPECT_EQ(e.line_length, c.stretched);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.value, c.value);
  }
}

TEST(Cm2922ArithmeticTest, ExposureRowsCarryLineFrameAndValue) {
  // 10 ms at line length 2200: line 0x0898, frame 1125 (0x0465) + 4, value 336 (0x150).
  const std::array<uint16_t, 22> ten_ms = {0x320C, 0x08, 0x320D, 0x98, 0x322E, 0x04, 0x322F, 0x65,
                                           0x3230, 0x00, 0x3231, 0x04, 0x320E, 0x04, 0x320F, 0x69,
                                           0x3E00, 0x00, 0x3E01, 0x15, 0x3E02, 0x00};
  EXPECT_EQ(Cm2922ExposureOf(2200, 0, 10000).rows, ten_ms);
  // A 20-bit value: 141072 = 0x22710 spreads over the three exposure registers.
  const Cm2922Exposure long_binned = Cm2922ExposureOf(2000, 1, 1900000);
  EXPECT_EQ(long_binned.rows[17], 0x22);
  EXPECT_EQ(long_binned.rows[19], 0x71);
  EXPECT_EQ(long_binned.rows[21], 0x00);
  // The longest line length keeps its low 16 bits in the two line-length registers.
  const Cm2922Exposure longest = Cm2922ExposureOf(2200, 0, 0xFFFFFFFFu);
  EXPECT_EQ(longest.rows[1], 0xFF);
  EXPECT_EQ(longest.rows[3], 0xFF);
}

TEST(Cm2922ArithmeticTest, GainCoarseRangeAndFineStep) {
  struct Case {
    uint16_t percent;
    uint8_t coarse, fine;
  };
  const Case cases[] = {{100, 3, 32}, {199, 3, 63},  {200, 7, 32},  {399, 7, 63}, {400, 15, 32},
                        {799, 15, 62}, {800, 31, 32}, {1000, 31, 40}, {0, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    const Cm2922Gain g = Cm2922GainOf(c.percent);
    EXPECT_EQ(g.coarse, c.coarse);
    EXPECT_EQ(g.fine, c.fine);
  }
}

TEST(Cm2922ArithmeticTest, LineLengthBySpeedAndResolution) {
  struct Case {
    uint16_t speed;
    uint8_t resolution;
    uint16_t line_length;
  };
  const Case cases[] = {{0, 0, 5000}, {0, 1, 5000}, {1, 0, 3000}, {1, 1, 4000},
                        {2, 0, 2200}, {2, 1, 3000}, {9, 0, 2200}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cm2922LineLength(c.speed, c.resolution), c.line_length) << c.speed << " " << int(c.resolution);
  }
}

TEST(Cm2922ArithmeticTest, WindowRowsAddTheBorderOnTheSensorOnly) {
  const std::array<uint16_t, 16> sensor = {0x3213, 2, 0x3212, 0, 0x3209, 0x84, 0x3208, 0x07,
                                           0x3211, 2, 0x3210, 0, 0x320B, 0x3C, 0x320A, 0x04};
  EXPECT_EQ(Cm2922SensorWindow(1920, 1080), sensor);
  const std::array<uint16_t, 18> bridge = {0x2710, 0x73, 0x2720, 0, 0x2721, 0, 0x2722, 2, 0x2723, 0,
                                           0x2724, 0xC0, 0x2725, 0x03, 0x2726, 0x1C, 0x2727, 0x02};
  EXPECT_EQ(Cm2922BridgeWindow(960, 540), bridge);
}

TEST(Cm2922ArithmeticTest, GeometryByResolutionIndex) {
  EXPECT_EQ(Cm2922GeometryOf(0).width, 1920u);
  EXPECT_EQ(Cm2922GeometryOf(0).height, 1080u);
  EXPECT_EQ(Cm2922GeometryOf(1).width, 960u);
  EXPECT_EQ(Cm2922GeometryOf(1).height, 540u);
  EXPECT_EQ(Cm2922GeometryOf(7).width, 1920u);
}

// The tables the driver writes: none sleeps, and none writes the streaming register
// on before the end (the binned table ends with it; the full one leaves it to the start).
TEST(Cm2922ArithmeticTest, TablesNeitherSleepNorStreamEarly) {
  for (uint8_t r : {uint8_t(0), uint8_t(1)}) {
    const std::span<const uint16_t> t = Cm2922SensorTable(r);
    for (size_t i = 0; i + 2 < t.size(); i += 2) {
      EXPECT_NE(t[i], 0xFFFF) << "row " << i / 2;
      EXPECT_FALSE(t[i] == 0x0100 && t[i + 1] != 0) << "row " << i / 2;
    }
  }
  const std::span<const uint16_t> bridge = Cm2922BridgeTable();
  ASSERT_EQ(bridge.size(), 140u);
  for (size_t i = 0; i < bridge.size(); i += 2) EXPECT_NE(bridge[i], 0xFFFF) << "row " << i / 2;
}

}  // namespace
}  // namespace ostrel::models::group3
