// The CSonyCmos 3.1 MP sensor's arithmetic against the cameras' numbers: frame length and
// shutter start by clock, port and index (F312's integer form), the switch to the longest
// line past 17 bits and back, the line-length 0 row, the gain law with its floor, line
// lengths by speed, readout modes by model and index, and the still's rescaling.
#include "models/cmos_b/model_c312_arithmetic.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ostrel::models::cmos_b {
namespace {

struct WriteC312 {
  uint16_t target;
  uint16_t reg;
  uint16_t value;
  friend bool operator==(const WriteC312&, const WriteC312&) = default;
};
using WritesC312 = std::vector<WriteC312>;

WritesC312 WritesOfC312(const HwList& list) {
  WritesC312 out;
  for (const HwTriple& t : list.triples()) out.push_back({t.target, t.reg, t.value});
  return out;
}

constexpr uint16_t kS = kTargetSensor34;
constexpr uint16_t kF = kTargetFpga;
constexpr uint16_t kW = kTargetWait;

TEST(SensorC312Exposure, FrameLengthAndShutterStart) {
  const struct {
    const char* name;
    KindC312 kind;
    bool usb3;
    uint8_t index;
    uint32_t time_us;
    uint32_t line;
    ExposureC312 want;
  } cases[] = {
      {"USB 2, 10 ms at 3732", KindC312::kC312, false, 0, 10000, 3732, {72, 3732, 1608, 1536}},
      {"USB 3 counts 107.9 clocks", KindC312::kC312, true, 0, 10000, 3732, {289, 3732, 1608, 1319}},
      {"index 1: 27 clocks, four times", KindC312::kC312, true, 1, 10000, 3732, {290, 3732, 1608, 1318}},
      {"index 2: 11.97 clocks", KindC312::k3314, false, 2, 1000000, 2488, {4811, 2488, 4811, 0}},
      {"long: frame the lines", KindC312::kC312, false, 0, 1000000, 3732, {7235, 3732, 7235, 0}},
      {"past 17 bits: line 4095", KindC312::kC312, false, 0, 18500000, 3732, {121978, 4095, 121978, 0}},
      {"frame capped at 17 bits", KindC312::kC312, false, 0, 20000000, 3732, {131868, 4095, 0x1FFFF, 0}},
      {"line length 0: the longest", KindC312::kC312, false, 0, 10000, 0, {66, 4095, 1608, 1542}},
      {"F312 index 1: integer, m 2", KindC312::kF312, false, 1, 10000, 3732, {515, 3732, 1608, 1093}},
      {"F312 index 2: 21.3, m 3", KindC312::kF312, false, 2, 10000, 3732, {517, 3732, 1608, 1091}},
      {"F312 index 0 ignores the port", KindC312::kF312, true, 0, 10000, 3732, {128, 3732, 1608, 1480}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExposureOfC312(c.kind, c.usb3, c.index, c.time_us, c.line), c.want) << c.name;
  }
}

TEST(SensorC312Exposure, LongestLineWrittenAndWrittenBack) {
  const ExposureC312 long_one = ExposureOfC312(KindC312::kC312, false, 0, 18500000, 3732);
  EXPECT_EQ(WritesOfC312(ExposureListC312(long_one, 3732)),
            (WritesC312{{kS, 0x07, 0xFF}, {kS, 0x08, 0x0F}, {kS, 0x09, 0x7A}, {kS, 0x0A, 0xDC},
                        {kS, 0x0B, 0x01}, {kS, 0x0C, 0}, {kS, 0x0D, 0}}));
  const ExposureC312 short_one = ExposureOfC312(KindC312::kC312, false, 0, 10000, 3732);
  EXPECT_EQ(WritesOfC312(ExposureListC312(short_one, long_one.line)),
            (WritesC312{{kS, 0x07, 0x94}, {kS, 0x08, 0x0E}, {kS, 0x09, 0x48}, {kS, 0x0A, 0x06},
                        {kS, 0x0B, 0}, {kS, 0x0C, 0x00}, {kS, 0x0D, 0x06}}));
  EXPECT_EQ(ExposureListC312(short_one, 3732).triples().size(), 5u);
}

TEST(SensorC312Gain, CodesWithTheFloor) {
  const struct {
    uint16_t percent;
    uint16_t code;
  } cases[] = {
      {0, 299},     // below 100 % counts as 100 %: the step is never negative
      {99, 299},    {100, 299},  {101, 299}, {103, 324}, {79, 299},
      {200, 860},   // q 260, b 53
      {262, 959},   // q 340, b 80: the table's last
      {264, 1983},  // b 81: the low bits stay 959, the upper ones b - 80
      {400, 62399},  // q 520, b 140: upper bits 60
      {407, 0xFFBF},  // q 529, b 143: the top code, upper bits 63
      // Past it the code would wrap out of 16 bits (410 % to 959, 500 % to 0x9FBF: less
      // gain than at 400 %): it holds at the top.
      {410, 0xFFBF},  {500, 0xFFBF}, {1000, 0xFFBF},
  };
  for (const auto& c : cases) EXPECT_EQ(GainCodeC312(c.percent), c.code) << c.percent;
  EXPECT_EQ(WritesOfC312(GainListC312(100)), (WritesC312{{kS, 0x05, 0x2B}, {kS, 0x06, 0x01}, {kS, 0x61, 0}}));
  EXPECT_EQ(WritesOfC312(GainListC312(264)), (WritesC312{{kS, 0x05, 0xBF}, {kS, 0x06, 0x03}, {kS, 0x61, 1}}));
}

TEST(SensorC312Speed, LineLengthByLevel) {
  const struct {
    KindC312 kind;
    uint16_t level;
    uint32_t line;
  } cases[] = {
      {KindC312::kC312, 0, 3732}, {KindC312::kC312, 1, 2986}, {KindC312::kC312, 2, 2488},
      {KindC312::k3314, 3, 2488}, {KindC312::kF312, 2, 2488}, {KindC312::kF312, 3, 3732},
  };
  for (const auto& c : cases) EXPECT_EQ(SpeedLineC312(c.kind, c.level), c.line) << int(c.kind) << c.level;
  EXPECT_EQ(WritesOfC312(LineListC312(3732)), (WritesC312{{kS, 0x07, 0x94}, {kS, 0x08, 0x0E}}));
  EXPECT_EQ(WritesOfC312(LineListC312(2986)), (WritesC312{{kS, 0x07, 0xAA}, {kS, 0x08, 0x0B}}));
  EXPECT_EQ(WritesOfC312(LineListC312(2488)), (WritesC312{{kS, 0x07, 0xB8}, {kS, 0x08, 0x09}}));
}

TEST(SensorC312Readout, ModeByModelPortAndIndex) {
  const struct {
    const char* name;
    KindC312 kind;
    bool usb3;
    uint8_t index;
    WritesC312 want;
  } cases[] = {
      {"C312 full", KindC312::kC312, false, 0, {{kF, 0x2000, 0}, {kW, kW, 10}, {kS, 0x02, 0x00}, {kS, 0x04, 0x09}}},
      {"C312 2 x 2", KindC312::kC312, true, 1, {{kF, 0x2000, 1}, {kW, kW, 10}, {kS, 0x02, 0x12}, {kS, 0x04, 0x09}}},
      {"C312 other index: 0x04 only", KindC312::kC312, false, 2, {{kS, 0x04, 0x09}}},
      {"3314 full on USB 3", KindC312::k3314, true, 0, {{kF, 0x2000, 0}, {kW, kW, 10}, {kS, 0x02, 0x00}, {kS, 0x04, 0x09}}},
      {"3314 full on USB 2", KindC312::k3314, false, 0, {{kF, 0x2000, 0}, {kW, kW, 10}, {kS, 0x02, 0x00}, {kS, 0x04, 0x12}}},
      {"3314 2 x 2", KindC312::k3314, false, 1, {{kF, 0x2000, 1}, {kW, kW, 10}, {kS, 0x02, 0x12}, {kS, 0x04, 0x09}}},
      {"3314 other index: nothing", KindC312::k3314, false, 2, {}},
      {"F312 full", KindC312::kF312, true, 0, {{kF, 0x2000, 0}, {kW, kW, 10}, {kS, 0x02, 0x00}, {kS, 0x04, 0x12}}},
      {"F312 3 x 3", KindC312::kF312, false, 2, {{kF, 0x2000, 2}, {kW, kW, 10}, {kS, 0x02, 0x24}, {kS, 0x04, 0x09}}},
      {"F312 other index: nothing", KindC312::kF312, false, 3, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(WritesOfC312(ReadoutModeListC312(c.kind, c.usb3, c.index)), c.want) << c.name;
}

TEST(SensorC312Still, ExposureRescaledByTheResolutionChange) {
  EXPECT_EQ(StillExposureC312(10000, 0, 1), 2500u);
  EXPECT_EQ(StillExposureC312(10000, 1, 0), 40000u);
  EXPECT_EQ(StillExposureC312(10000, 0, 2), 1111u);
  EXPECT_EQ(StillExposureC312(10000, 1, 1), 10000u);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
