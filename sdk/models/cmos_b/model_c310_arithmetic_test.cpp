// The 16-bit-register 3.1 MP sensor's arithmetic against the cameras' numbers: exposure
// lines, the stretch past 16 bits and the write-back, the line-length 0 row, gain codes of
// both tables, line lengths by model, port and index, and the window lists.
#include "models/cmos_b/model_c310_arithmetic.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ostrel::models::cmos_b {
namespace {

using PairsC310 = std::vector<std::pair<uint16_t, uint16_t>>;

PairsC310 SensorPairsC310(const HwList& list) {
  PairsC310 out;
  for (const HwTriple& t : list.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

TEST(SensorC310Exposure, LinesAndStretchedLineLength) {
  const struct {
    const char* name;
    uint32_t time_us;
    uint16_t level;
    uint32_t line;
    ShutterC310 want;
  } cases[] = {
      {"level 0, 10 ms at 6000: rounded", 10000, 0, 6000, {133, 6000}},
      {"level 0, 2 s fits 16 bits", 2000000, 0, 6000, {26667, 6000}},
      {"level 1 counts 90 clocks", 10000, 1, 6000, {150, 6000}},
      {"level 2 counts 98 clocks", 10000, 2, 6000, {163, 6000}},
      {"level 5 counts as level 2", 10000, 5, 6000, {163, 6000}},
      {"5 s: halved once, line doubled", 5000000, 0, 6000, {33333, 12000}},
      {"10 s at 2300: halved three times", 10000000, 0, 2300, {43478, 18400}},
      {"line length 0: no lines", 10000, 0, 0, {0, 0}},
      {"past 32 bits counts as 0", 0xFFFFFFFF, 2, 1, {0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(ShutterOfC310(c.time_us, c.level, c.line), c.want) << c.name;
}

TEST(SensorC310Exposure, B310TruncatesAtTwentyClocks) {
  const struct {
    const char* name;
    uint32_t time_us;
    uint32_t line;
    ShutterC310 want;
  } cases[] = {
      {"10 ms at 2400: truncated", 10000, 2400, {83, 2400}},
      {"10 s at 1600: halved once", 10000000, 1600, {62500, 3200}},
      {"300 s does not wrap 32 bits", 300000000, 2400, {39062, 153600}},
      {"line length 0: no lines", 10000, 0, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(ShutterOfB310(c.time_us, c.line), c.want) << c.name;
}

TEST(SensorC310Exposure, LineLengthWrittenOnlyWhenItChangesAndWrittenBack) {
  // A long exposure doubles 0x300C; the next short one writes the base line back.
  const ShutterC310 long_one = ShutterOfC310(5000000, 0, 6000);
  EXPECT_EQ(SensorPairsC310(ShutterListC310(long_one, 6000, true)), (PairsC310{{0x300C, 6000}, {0x3012, 33333}}));
  const ShutterC310 short_one = ShutterOfC310(10000, 0, 6000);
  EXPECT_EQ(SensorPairsC310(ShutterListC310(short_one, long_one.line, true)),
            (PairsC310{{0x300C, 3000}, {0x3012, 133}}));
  EXPECT_EQ(SensorPairsC310(ShutterListC310(short_one, 6000, true)), (PairsC310{{0x3012, 133}}));
  // B310's field is the register value itself.
  EXPECT_EQ(SensorPairsC310(ShutterListC310({31250, 6400}, 1600, false)), (PairsC310{{0x300C, 6400}, {0x3012, 31250}}));
  // A line length of 0 never reaches the register.
  EXPECT_EQ(SensorPairsC310(ShutterListC310({0, 0}, 2300, true)), (PairsC310{{0x3012, 0}}));
}

TEST(SensorC310Gain, CodesOfBothTables) {
  const struct {
    uint16_t percent;
    uint16_t code;
    uint16_t code_b310;
  } cases[] = {
      {0, 6, 6},       {50, 6, 6},       {100, 6, 6},     {103, 6, 6},     {104, 7, 7},
      {107, 7, 7},     {108, 8, 8},      {129, 11, 11},   {130, 12, 12},   {172, 16, 16},
      {173, 18, 18},   {199, 20, 20},    {200, 22, 22},   {259, 26, 26},   {260, 28, 28},
      {288, 28, 28},   {289, 30, 30},    {324, 30, 30},   {325, 30, 32},   {433, 30, 36},
      {519, 30, 40},   {649, 30, 44},    {866, 30, 48},   {867, 30, 56},   {65535, 30, 56},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GainCodeC310(c.percent, false), c.code) << c.percent;
    EXPECT_EQ(GainCodeC310(c.percent, true), c.code_b310) << c.percent;
  }
}

TEST(SensorC310Lines, LineRegisterByModelPortAndIndex) {
  const struct {
    KindC310 kind;
    bool usb3;
    uint8_t index;
    uint16_t want;
  } cases[] = {
      {KindC310::kC310, true, 0, 1150},  {KindC310::kC310, true, 1, 1150},
      {KindC310::kC310, false, 0, 3000}, {KindC310::kC310, false, 1, 1500},
      {KindC310::kC310, false, 2, 2500}, {KindC310::k3312, true, 1, 1150},
      {KindC310::k3312, false, 0, 3000}, {KindC310::k3312, false, 1, 1500},
      {KindC310::k3312, false, 2, 3000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineRegisterC310(c.kind, c.usb3, c.index), c.want) << int(c.kind) << c.usb3 << int(c.index);
  }
  EXPECT_EQ(ClockMultiplierC310(0), 120);
  EXPECT_EQ(ClockMultiplierC310(1), 135);
  EXPECT_EQ(ClockMultiplierC310(2), 147);
  EXPECT_EQ(ClockMultiplierC310(9), 147);
}

TEST(SensorC310Lines, Rows3312ReadsAfterThePicture) {
  const struct {
    uint32_t width;
    bool usb3;
    bool more;
  } cases[] = {
      {1920, true, false}, {1920, false, true}, {1280, true, true},
      {1280, false, true}, {640, false, false}, {2048, false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadsRowsMore3312(c.width, c.usb3), c.more) << c.width << " " << c.usb3;
}

TEST(SensorC310Lines, B310SpeedDoublesTheLevelsValue) {
  EXPECT_EQ(SpeedLineB310(0, 0), 2400);
  EXPECT_EQ(SpeedLineB310(0, 1), 2400);
  EXPECT_EQ(SpeedLineB310(1, 0), 2000);
  EXPECT_EQ(SpeedLineB310(1, 1), 1800);
  EXPECT_EQ(SpeedLineB310(2, 0), 1600);
  EXPECT_EQ(SpeedLineB310(4, 1), 1500);
}

TEST(SensorC310Window, ListsByModelAndIndex) {
  const struct {
    const char* name;
    HwList list;
    PairsC310 want;
  } cases[] = {
      {"C310 full", WindowListC310(KindC310::kC310, true, 0, 2048, 1534),
       {{0x30A2, 1}, {0x30A6, 1}, {0x3004, 134}, {0x3008, 2181}, {0x3002, 6}, {0x3006, 1539},
        {0x300A, 1560}, {0x3040, 0}, {0x301A, 0x10DE}}},
      {"C310 2 x 2", WindowListC310(KindC310::kC310, false, 1, 1024, 770),
       {{0x30A2, 3}, {0x30A6, 3}, {0x3004, 134}, {0x3008, 2179}, {0x3002, 6}, {0x3006, 1543},
        {0x300A, 800}, {0x3040, 0}, {0x301A, 0x10DE}}},
      {"3312 full on USB 3", WindowListC310(KindC310::k3312, true, 0, 1920, 1080),
       {{0x30A2, 1}, {0x30A6, 1}, {0x3004, 134}, {0x3008, 2053}, {0x3002, 6}, {0x3006, 1085},
        {0x300A, 1200}, {0x3040, 0}, {0x301A, 0x10DE}}},
      {"3312 full on USB 2: four rows more", WindowListC310(KindC310::k3312, false, 0, 1920, 1080),
       {{0x30A2, 1}, {0x30A6, 1}, {0x3004, 134}, {0x3008, 2053}, {0x3002, 6}, {0x3006, 1089},
        {0x300A, 1200}, {0x3040, 0}, {0x301A, 0x10DE}}},
      {"3312 720p", WindowListC310(KindC310::k3312, false, 1, 1280, 720),
       {{0x30A2, 1}, {0x30A6, 1}, {0x3004, 134}, {0x3008, 1413}, {0x3002, 6}, {0x3006, 729},
        {0x300A, 800}, {0x3040, 0}, {0x301A, 0x10DE}}},
      {"another index: the resolution from 0", WindowListC310(KindC310::kC310, false, 2, 640, 480),
       {{0x30A2, 1}, {0x30A6, 1}, {0x3004, 0}, {0x3008, 640}, {0x3002, 0}, {0x3006, 480},
        {0x300A, 640}, {0x3040, 0}, {0x301A, 0x10DE}}},
      {"B310 full", WindowListB310(0),
       {{0x30A2, 1}, {0x30A6, 1}, {0x3004, 134}, {0x3008, 2181}, {0x3002, 4}, {0x3006, 1539},
        {0x300A, 1630}, {0x3040, 0}, {0x301A, 0x10DC}}},
      {"B310 skipped", WindowListB310(1),
       {{0x30A2, 3}, {0x30A6, 3}, {0x3004, 134}, {0x3008, 2179}, {0x3002, 4}, {0x3006, 1537},
        {0x300A, 830}, {0x3040, 0x3000}, {0x301A, 0x10DC}}},
      {"B310 another index", WindowListB310(2),
       {{0x30A2, 1}, {0x30A6, 1}, {0x3004, 0}, {0x3008, 0}, {0x3002, 0}, {0x3006, 0},
        {0x300A, 160}, {0x3040, 0}, {0x301A, 0x10DC}}},
  };
  for (const auto& c : cases) EXPECT_EQ(SensorPairsC310(c.list), c.want) << c.name;
}

}  // namespace
}  // namespace ostrel::models::cmos_b
