// The 0x2402 sensor's arithmetic against the cameras' numbers: clock dividers and line
// lengths of both tables by resolution, speed (above 4 as 4), window width and depth, and
// B122's 8-bit half; the 65535-line fit; exposure lines of both forms and the long form,
// their overflow to line length 0xFFFE and the line-length 0 row; gain codes and words
// with the floor; black level; window registers of both resolutions, camera 1003's shift.
#include "models/cmos_b/model_1002_arithmetic.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ostrel::models::cmos_b {
namespace {

using Pairs1002 = std::vector<std::pair<uint16_t, uint16_t>>;

Pairs1002 SensorPairs(const HwList& list) {
  Pairs1002 out;
  for (const HwTriple& t : list.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

constexpr Clocking1002 kA = Clocking1002::kTableA;
constexpr Clocking1002 kB = Clocking1002::kTableB;
constexpr Clocking1002 kB8 = Clocking1002::kTableB8Bit;

TEST(Sensor2402Clocking, DividersAndLineLengthByTable) {
  const struct {
    const char* name;
    Timing1002 t;
    bool long_mode;
    Clock1002 want;
  } cases[] = {
      {"A speed 0 full width", {kA, 0, 0, 1280, false}, false, {42, 2, 6, 2200}},
      {"A speed 0 deep: H 12", {kA, 0, 0, 1280, true}, false, {42, 2, 12, 2200}},
      {"A speed 1 width 1024", {kA, 0, 1, 1024, false}, false, {42, 2, 6, 1800}},
      {"A speed 2 width 1100", {kA, 0, 2, 1100, false}, false, {42, 2, 6, 1650}},
      {"A speed 3 width 1150", {kA, 0, 3, 1150, false}, false, {42, 2, 6, 1500}},
      {"A speed 3 width 1200", {kA, 0, 3, 1200, false}, false, {42, 2, 6, 1550}},
      {"A speed 4 8-bit", {kA, 0, 4, 100, false}, false, {42, 2, 6, 1450}},
      {"A speed 4 deep", {kA, 0, 4, 1280, true}, false, {42, 2, 12, 1500}},
      {"A speed 9 takes level 4's", {kA, 0, 9, 1280, false}, false, {42, 2, 6, 1450}},
      {"A 640 x 480 speed 0", {kA, 1, 0, 640, false}, false, {42, 2, 6, 2200}},
      {"A 640 x 480 speed 3", {kA, 1, 3, 640, true}, false, {42, 2, 12, 1600}},
      {"A long exposure", {kA, 0, 0, 1280, false}, true, {32, 6, 12, 0xFFFE}},
      {"B speed 0 full 8-bit", {kB, 0, 0, 1280, false}, false, {40, 2, 8, 2300}},
      {"B speed 0 full deep", {kB, 0, 0, 1280, true}, false, {40, 2, 16, 2700}},
      {"B speed 1 width 1024 deep", {kB, 0, 1, 1000, true}, false, {40, 2, 16, 2030}},
      {"B speed 2 width 1150 8-bit", {kB, 0, 2, 1150, false}, false, {40, 2, 8, 1700}},
      {"B speed 3 width 1200 8-bit: H 6", {kB, 0, 3, 1200, false}, false, {40, 2, 6, 2550}},
      {"B speed 4 deep: H 16, one column", {kB, 0, 4, 1280, true}, false, {40, 2, 16, 2200}},
      {"B 640 x 480 speed 1 deep", {kB, 1, 1, 640, true}, false, {40, 2, 16, 2600}},
      {"B 640 x 480 speed 2 8-bit", {kB, 1, 2, 640, false}, false, {40, 2, 8, 2300}},
      {"B 640 x 480 speed 3 8-bit: H 5", {kB, 1, 3, 640, false}, false, {40, 2, 5, 2400}},
      {"B 640 x 480 speed 4 deep", {kB, 1, 4, 640, true}, false, {40, 2, 16, 2300}},
      {"B speed 7 takes level 4's", {kB, 0, 7, 1280, false}, false, {40, 2, 6, 2200}},
      {"B122 deep runs 8-bit: H 8, 2300", {kB8, 0, 0, 1280, true}, false, {40, 2, 8, 2300}},
      {"B122 640 x 480 speed 4 deep: H 5", {kB8, 1, 4, 640, true}, false, {40, 2, 5, 2300}},
      {"B long exposure", {kB, 1, 2, 640, true}, true, {32, 6, 12, 0xFFFE}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Clock1002 c = ClockOf1002(k.t, k.long_mode);
    EXPECT_EQ(c.m, k.want.m);
    EXPECT_EQ(c.b, k.want.b);
    EXPECT_EQ(c.h, k.want.h);
    EXPECT_EQ(c.line, k.want.line);
  }
}

TEST(Sensor2402Clocking, AnExposurePast65535LinesRunsTheLongestLine) {
  const Timing1002 a{kA, 0, 0, 1280, false};
  EXPECT_EQ(LongestExposure1002(ClockOf1002(a, false)), 3432786u);
  EXPECT_EQ(ClockFor1002(a, false, 3432786).line, 2200) << "exactly the longest still fits";
  EXPECT_EQ(ClockFor1002(a, false, 3432787).line, 0xFFFE);
  const Timing1002 b{kB, 0, 0, 1280, false};
  EXPECT_EQ(LongestExposure1002(ClockOf1002(b, false)), 5024350u);
  const Clock1002 c = ClockFor1002(b, false, 6000000);
  EXPECT_EQ(SensorPairs(ClockList1002(c)),
            (Pairs1002{{0x3030, 40}, {0x302E, 2}, {0x302C, 2}, {0x302A, 8}, {0x300C, 0xFFFE}}));
}

TEST(Sensor2402Exposure, LinesOfBothFormsTheLongFormAndOverflow) {
  const struct {
    const char* name;
    Timing1002 t;
    bool long_mode;
    uint32_t time, line;
    Lines1002 want;
  } cases[] = {
      {"first form: truncated at K 42", {kA, 0, 0, 1280, false}, false, 10000, 2200, {190, 2200}},
      {"first form deep: K 21", {kA, 0, 0, 1280, true}, false, 10000, 2200, {95, 2200}},
      {"first form past 0xFFFF lines: 0xFFFE", {kA, 0, 0, 1280, false}, false, 4000000, 2200, {2563, 0xFFFE}},
      {"first form at the threshold", {kA, 0, 0, 1280, false}, false, 100000000, 2200, {64088, 0xFFFE}},
      {"first form clamps at 0xFFFF", {kA, 0, 0, 1280, false}, false, 0xFFFFFFFFu, 2200, {0xFFFF, 0xFFFE}},
      {"second form: rounded, K 30", {kB, 0, 0, 1280, false}, false, 10000, 2300, {130, 2300}},
      {"second form speed 4: K 40", {kB, 0, 4, 1280, false}, false, 10000, 1830, {219, 1830}},
      {"second form 640 x 480 speed 3: K 48", {kB, 1, 3, 640, false}, false, 10000, 2300, {209, 2300}},
      {"second form deep: K 15", {kB, 0, 0, 1280, true}, false, 10000, 2700, {56, 2700}},
      {"B122 deep keeps K 30", {kB8, 0, 0, 1280, true}, false, 10000, 2300, {130, 2300}},
      {"second form reaching 0x10000: 0xFFFE", {kB, 0, 0, 1280, false}, false, 6000000, 2300, {2747, 0xFFFE}},
      {"long form", {kB, 0, 0, 1280, false}, true, 100000001, 0xFFFE, {8138, 0xFFFE}},
      {"long form clamps at 0xFFFF", {kA, 0, 0, 1280, false}, true, 0xFFFFFFFFu, 0xFFFE, {0xFFFF, 0xFFFE}},
      {"line length 0, first form: 0 lines", {kA, 0, 0, 1280, false}, false, 10000, 0, {0, 0}},
      {"line length 0, second form: 0 lines", {kB, 0, 0, 1280, false}, false, 10000, 0, {0, 0}},
      {"line length 0, long form: 0 lines", {kB, 0, 0, 1280, false}, true, 10000, 0, {0, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(LinesOf1002(k.t, k.long_mode, k.time, k.line), k.want);
  }
}

TEST(Sensor2402Gain, CoarseCodesWordsAndFineGainWithTheFloor) {
  const struct {
    uint16_t percent;
    uint8_t code;
    uint16_t b0, e4, fine;  // from reads 0xFFFF
  } cases[] = {
      {0, 0, 0xFFCF, 0xFEFF, 32},    // the floor: unity, not a black picture
      {99, 0, 0xFFCF, 0xFEFF, 32},
      {100, 0, 0xFFCF, 0xFEFF, 32},
      {124, 0, 0xFFCF, 0xFEFF, 39},
      {125, 1, 0xFFCF, 0xFFFF, 32},
      {150, 1, 0xFFCF, 0xFFFF, 38},
      {200, 2, 0xFFDF, 0xFEFF, 32},
      {250, 3, 0xFFDF, 0xFFFF, 32},
      {400, 4, 0xFFEF, 0xFEFF, 32},
      {500, 5, 0xFFEF, 0xFFFF, 32},
      {800, 6, 0xFFFF, 0xFEFF, 32},
      {1000, 7, 0xFFFF, 0xFFFF, 32},
      {2000, 7, 0xFFFF, 0xFFFF, 64},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.percent);
    const uint8_t code = GainToCoarseCode(k.percent);
    EXPECT_EQ(code, k.code);
    EXPECT_EQ(CoarseWord30B0(0xFFFF, code), k.b0);
    EXPECT_EQ(CoarseWord3EE4(0xFFFF, code), k.e4);
    EXPECT_EQ(FineGain305E(k.percent, code), k.fine);
  }
  EXPECT_EQ(CoarseWord30B0(0, 7), 0x30);
  EXPECT_EQ(CoarseWord3EE4(0, 7), 0x100);
}

TEST(Sensor2402BlackLevel, TwelveBitUnits) {
  EXPECT_EQ(BlackLevel1002(5, false), 80);
  EXPECT_EQ(BlackLevel1002(5, true), 5);
}

TEST(Sensor2402Window, RegistersOfBothResolutions) {
  const struct {
    const char* name;
    uint32_t l, t, r, b;
    uint8_t index;
    bool shifted;
    Window1002 want;
  } cases[] = {
      {"all zero at index 0: the whole frame", 0, 0, 0, 0, 0, false, {0, 1279, 0, 959, 1000, 0, 1280}},
      {"all zero at 640 x 480", 0, 0, 0, 0, 1, false, {0, 1281, 0, 961, 520, 2, 640}},
      {"a region at index 0", 100, 50, 1124, 818, 0, false, {100, 1123, 50, 817, 808, 0, 1024}},
      {"a region at 640 x 480", 10, 20, 330, 260, 1, false, {20, 661, 40, 521, 280, 2, 320}},
      {"1003 at index 0: one column on", 0, 0, 0, 0, 0, true, {1, 1280, 0, 959, 1000, 0, 1280}},
      {"1003 at 640 x 480", 10, 20, 330, 260, 1, true, {21, 662, 40, 521, 280, 2, 320}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Window1002 w = WindowOf1002(k.l, k.t, k.r, k.b, k.index, k.shifted);
    EXPECT_EQ(w, k.want);
  }
  EXPECT_EQ(SensorPairs(WindowList1002(WindowOf1002(0, 0, 0, 0, 1, false))),
            (Pairs1002{{0x3004, 0}, {0x3008, 1281}, {0x3002, 0}, {0x3006, 961}, {0x300A, 520}, {0x3032, 2}}));
}

}  // namespace
}  // namespace ostrel::models::cmos_b
