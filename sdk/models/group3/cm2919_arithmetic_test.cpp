// The arithmetic of the overclocked short-wave infrared three, as tables of cases:
// exposure (lines, frame length, shutter, FPGA ticks), gain codes, line length by
// bandwidth and base, frame-rate bounds, window and multi-region registers, region
// alignment, the frame memory, the thermometer and the start tables' shapes.
#include "models/group3/cm2919_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/model_pixel_format.h"
#include "models/frame/gain_codes.h"
#include "models/group3/list_test_support.h"

namespace ostrel::models::group3 {
namespace {

using Triples = std::vector<HwTriple>;
using testing::PairValue;

// Sensor and FPGA writes alike are expected as kTargetFpga triples. A sensor write carries its
// page in reg and packs the low address and the data byte into value, so F(0x1002, 0x3409) puts 9
// at address 0x34 of page 0x1002.
HwTriple F(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

// The value a sensor register (page 0x10HH, address LL) gets in a list: the last write.
int SensorValue(const HwList& list, uint16_t page, uint8_t low) {
  // An address the list does not write leaves -1. Combined with other bytes by shift and OR it
  // keeps the result negative, so a missing byte cannot pass for a zero one.
  int v = -1;
  for (const HwTriple& t : list.triples()) {
    // No early exit: a later write to the same address replaces the earlier one, as it would when
    // the list is sent in order.
    if (t.reg == page && (t.value >> 8) == low) v = t.value & 0xFF;
  }
  return v;
}

// One row of the exposure table: the inputs and what Cm2919ExposureOf must return for them, both
// as fields of the result and as register values in its list.
struct ExposureCase {
  const char* name;
  Cm2919ExposureInputs in;
  // shutter is the frame length less the lines, raised to even: 2568 - 77 = 2491 gives 2492, while
  // 2140 - 8 = 2132 stays. Rows with no lines expect 52. timer_frame does not follow min_frame:
  // LineLengthZero passes 2141 and still expects 2140.
  uint32_t lines, frame_length, shutter, timer_frame;
  // Fifty ticks per microsecond, after 8 us are taken off time_us: (1008 - 8) x 50 = 50,000. The
  // type is 64 bits wide because the longest case reaches 199,999,999,600.
  uint64_t ticks;   // 0xEC05/0xEC06
  // The frame period is first cut to whole microseconds and then turned into ticks: 10,000,000 /
  // 300 = 33,333 us, x 50 = 1,666,650. Multiplying before dividing would give 1,666,666 instead.
  uint64_t period;  // 0xEC35/0xEC36
};

constexpr Cm2919Clock kPlain{};
// The overclocked case takes both of its results from these numbers: 1000 us x 86.13 / 550 =
// 156.6, so 157 lines, and 861,300,000 / (300 x 550) = 5220 for the frame length.
constexpr Cm2919Clock kFast{.p = 86.13, .w = 861300000};

// Lines round to the nearest: 100 us x 74.25 / 964 = 7.7 gives 8. The frame length from the rate
// is cut and then raised to even, 2567.4 to 2568, and a minimum frame of 2141 likewise becomes
// 2142.
const ExposureCase kExposureCases[] = {
    // 742,500,000 / (300 x 964) = 2567 -> 2568; 1000 us x 74.25 / 964 = 77 lines.
    {"WorkedExample", {.time_us = 1008, .precise = 300, .line_length = 964, .min_frame = 2140, .window_height = 2048},
     77, 2568, 2492, 2140, 50000, 1666650},
    // Lines reaching the frame length less 52 move the frame length; shutter 52.
    {"LongExposureMovesTheFrame",
     {.time_us = 1000008, .precise = 300, .line_length = 964, .min_frame = 2140, .window_height = 2048},
     77023, 77075, 52, 2140, 50000000, 1666650},
    {"VeryLongExposureStopsAt24Bits",
     {.time_us = 4000000000u, .precise = 1, .line_length = 964, .min_frame = 2140, .window_height = 2048},
     308091286, 0xFFFFFF, 52, 2140, 199999999600, 500000000},
    // The frame rate's frame is shorter than the window's: the window's holds.
    {"MinimumFrameHolds", {.time_us = 108, .precise = 2000, .line_length = 964, .min_frame = 2140, .window_height = 2048},
     8, 2140, 2132, 2140, 5000, 250000},
    {"BinnedTimerFrame",
     {.time_us = 1008, .precise = 300, .line_length = 964, .min_frame = 1116, .resolution = 1, .window_height = 1024},
     77, 2568, 2492, 1116, 50000, 1666650},
    {"OverclockedClock",
     {.time_us = 1008, .precise = 300, .line_length = 550, .min_frame = 2140, .window_height = 2048, .clock = kFast},
     157, 5220, 5064, 2140, 50000, 1666650},
    // Below 8 us no exposure, not a wrapped one of 86 s.
    {"BelowTheOffsetIsNone", {.time_us = 3, .precise = 300, .line_length = 964, .min_frame = 2140, .window_height = 2048},
     0, 2568, 52, 2140, 0, 1666650},
    // Zero divisors: no frame rate, no line length.
    {"PreciseZero", {.time_us = 1008, .precise = 0, .line_length = 964, .min_frame = 2140, .window_height = 2048},
     77, 2140, 2064, 2140, 50000, 0},
    {"LineLengthZero", {.time_us = 1008, .precise = 300, .line_length = 0, .min_frame = 2141, .window_height = 2048},
     0, 2142, 52, 2140, 50000, 1666650},
};

class Cm2919ExposureTest : public ::testing::TestWithParam<ExposureCase> {};

// Checks each result twice, as a returned field and as the bytes the list would send, so a correct
// calculation with a wrong register split still fails.
TEST_P(Cm2919ExposureTest, LinesFrameShutterAndTicks) {
  const ExposureCase& c = GetParam();
  Cm2919ExposureInputs in = c.in;
  if (in.clock.w == 0) in.clock = kPlain;
  const Cm2919Exposure e = Cm2919ExposureOf(in);
  EXPECT_EQ(e.lines, c.lines);
  EXPECT_EQ(e.frame_length, c.frame_length);
  EXPECT_EQ(e.shutter, c.shutter);
  EXPECT_EQ(e.timer_frame, c.timer_frame);
  // Fatal on a mismatch, because the checks below index into the list.
  ASSERT_EQ(e.list.triples().size(), 15u);
  // The list starts by writing 9 to address 0x34 and writes 8 there at index 7. The six places
  // between match the three shutter and three frame-length bytes. The gain and line lists use the
  // same pair around their writes.
  EXPECT_EQ(e.list.triples().front(), F(0x1002, 0x3409));
  EXPECT_EQ(e.list.triples()[7], F(0x1002, 0x3408));
  // Three bytes, lowest first: a shutter of 2492 is 0x0009BC, so 0x40 gets 0xBC, 0x41 gets 0x09
  // and 0x42 gets 0.
  EXPECT_EQ(SensorValue(e.list, 0x1004, 0x40) | SensorValue(e.list, 0x1004, 0x41) << 8 |
                SensorValue(e.list, 0x1004, 0x42) << 16,
            int(c.shutter));
  // The frame length also has three bytes, which is why the longest exposure expects it held at
  // 0xFFFFFF.
  EXPECT_EQ(SensorValue(e.list, 0x1002, 0xD4) | SensorValue(e.list, 0x1002, 0xD5) << 8 |
                SensorValue(e.list, 0x1002, 0xD6) << 16,
            int(c.frame_length));
  // The register pair holds 32 bits, so only the low half of the 64-bit tick count is compared.
  // For the longest case 199,999,999,600 leaves 2,431,503,984.
  EXPECT_EQ(PairValue(e.list, 0xEC05, 0xEC06), c.ticks & 0xFFFFFFFF);
  EXPECT_EQ(PairValue(e.list, 0xEC35, 0xEC36), c.period);
  EXPECT_EQ(e.list.triples()[10], F(0xEC26, 400));
}

// The case name becomes part of the test name, so gtest needs it unique within the table and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, Cm2919ExposureTest, ::testing::ValuesIn(kExposureCases),
                         [](const ::testing::TestParamInfo<ExposureCase>& info) { return std::string(info.param.name); });

TEST(Cm2919ArithmeticTest, ReadoutTicksOfTheTimerFrame) {
  // 964 x 50 x 2140 / 74.25 = 1,389,198 ticks.
  const Cm2919Exposure e =
      Cm2919ExposureOf({.time_us = 1008, .precise = 300, .line_length = 964, .min_frame = 2140, .window_height = 2048});
  // The quotient is 1,389,198.65 and is cut, whereas exposure lines are rounded. The two halves
  // lie in registers that are not neighbours, the upper one in 0xEC0C.
  EXPECT_EQ(PairValue(e.list, 0xEC0C, 0xEC25), 1389198u);
}

TEST(Cm2919ArithmeticTest, GainCodesInTenthsOfADecibel) {
  // The code is 200 x log10(gain / 100), cut to a whole number: 200 % gives 60.2, so 60, and 3162
  // % gives 299.99, so 299 and not 300.
  const std::pair<uint32_t, uint16_t> cases[] = {{100, 0}, {200, 60}, {150, 35}, {1000, 200}, {3162, 299},
                                                 // below 100 % (and 0) count as 100 %
                                                 {50, 0}, {0, 0}};
  for (const auto& [gain, code] : cases) {
    SCOPED_TRACE(gain);
    EXPECT_EQ(GainCodeOf(kTenthDbGain, gain), code);
    const HwList l = Cm2919GainList(gain);
    // The code has nine bits: the low eight go to address 0x14 and bit 8 to 0x15. For 3162 %, 299
    // is 0x12B, sent as 0x142B and 0x1501.
    EXPECT_EQ(l.triples(), (Triples{F(0x1002, 0x3409), F(0x1007, uint16_t(0x1400 | (code & 0xFF))),
                                    F(0x1007, uint16_t(0x1500 | ((code >> 8) & 1))), F(0x1002, 0x3408)}));
  }
}

// The line is base x 100 / percent, raised to even and kept between 2 and 0xFFFE, the largest even
// value of 16 bits: 489 at 50 % gives 978.
TEST(Cm2919ArithmeticTest, LineLengthByBandwidthAndBase) {
  struct Case {
    uint32_t base, percent, line;
  } const cases[] = {
      {964, 100, 964}, {489, 50, 978}, {489, 100, 490},  // odd raised to even
      {5774, 1, 0xFFFE},                                 // 577,400 held
      {964, 0, 0xFFFE},                                  // no bandwidth counts as 1 %
      {0, 100, 2},                                       // no base: the shortest even line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + " at " + std::to_string(c.percent));
    EXPECT_EQ(Cm2919LineLength(c.base, c.percent), c.line);
  }
  // 964 is 0x03C4: the low byte goes to address 0xD8 and the high byte to 0xD9.
  EXPECT_EQ(Cm2919LineList(964).triples(),
            (Triples{F(0x1002, 0x3409), F(0x1002, 0xD8C4), F(0x1002, 0xD903), F(0x1002, 0x3408)}));
}

TEST(Cm2919ArithmeticTest, BaseLinesByModelAndState) {
  // The base depends on more than the sample depth: on CM2914 over USB 3, RAW12PACK and RAW12 are
  // both deep but expect 598 and 800. Over USB 2, CM2919 at full resolution doubles from 5774 to
  // 11548 for 12-bit samples.
  struct Case {
    const Cm2919Row* row;
    Cm2919LineInputs in;
    uint32_t base;
  } const cases[] = {
      {&kCM2919, {.resolution = 0, .format = RAW12, .deep = true, .usb3 = true}, 964},
      {&kCM2919, {.resolution = 0, .format = RAW8, .deep = false, .usb3 = true}, 550},
      {&kCM2919, {.resolution = 1, .format = RAW8, .deep = false, .usb3 = true}, 489},
      {&kCM2919, {.resolution = 0, .format = RAW8, .deep = false, .usb3 = false}, 5774},
      {&kCM2919, {.resolution = 0, .format = RAW12, .deep = true, .usb3 = false}, 11548},
      {&kCM2919, {.resolution = 1, .format = RAW12, .deep = true, .usb3 = false}, 2762},
      {&kCM2918, {.resolution = 0, .format = RAW8, .deep = false, .usb3 = true}, 560},
      {&kCM2918, {.resolution = 0, .format = RAW12, .deep = true, .usb3 = true}, 964},
      {&kCM2914, {.resolution = 0, .format = RAW12PACK, .deep = true, .usb3 = true}, 598},
      {&kCM2914, {.resolution = 0, .format = RAW12, .deep = true, .usb3 = true}, 800},
      {&kCM2914, {.resolution = 0, .format = RAW8, .deep = false, .usb3 = true}, 489},
      {&kCM2914, {.resolution = 1, .format = RAW8, .deep = false, .usb3 = true}, 489},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row->frame.label) + " format " + std::to_string(c.in.format));
    EXPECT_EQ(Cm2919BaseLine(c.row->model, c.in), c.base);
  }
}

TEST(Cm2919ArithmeticTest, FrameRateBounds) {
  const Cm2919RateInputs video{.trigger = false, .timer_frame = 2140, .min_frame = 2140, .line_length = 964,
                               .base_line = 964};
  // Rates are in tenths of a frame per second and are cut, not rounded: 359.9 gives 359, that is
  // 35.9 frames per second.
  EXPECT_EQ(Cm2919MaxPrecise(video), 359u);  // 742,500,000 / (2140 x 964)
  Cm2919RateInputs trigger = video;
  trigger.trigger = true;
  EXPECT_EQ(Cm2919MaxPrecise(trigger), 359u);  // 10,000,000 / (2140 x 964 / 74.25 + 1)
  // The video minimum is 1 for every base line length; the trigger-mode one rounds to 0.
  for (uint32_t base : {489u, 550u, 964u, 5774u, 11548u}) {
    Cm2919RateInputs in = video;
    in.base_line = base;
    EXPECT_EQ(Cm2919MinPrecise(in), 1u) << base;
  }
  EXPECT_EQ(Cm2919MinPrecise(trigger), 0u);
  // With a line length of zero the divisor would be zero; the expected answer is a rate of 0.
  Cm2919RateInputs zero = video;
  zero.line_length = 0;
  EXPECT_EQ(Cm2919MaxPrecise(zero), 0u);
  // The overclocked clock of CM2919: 861,300,000 / (1116 x 550).
  const Cm2919RateInputs fast{.min_frame = 1116, .line_length = 550, .base_line = 489,
                              .clock = Cm2919ClockOf(kCM2919.model, true)};
  EXPECT_EQ(Cm2919MaxPrecise(fast), 1403u);
  EXPECT_EQ(Cm2919ClockOf(kCM2918.model, true).w, 742500000u);  // no overclock on CM2918
  // The overclocked rate belongs to the model: CM2914 expects a higher one than the 861,300,000 of
  // CM2919.
  EXPECT_EQ(Cm2919ClockOf(kCM2914.model, true).w, 957825000u);
}

TEST(Cm2919ArithmeticTest, WindowRegistersByReadout) {
  const HwList full = Cm2919WindowList(kCM2919.model, 0, 1024, 512, 64, 300);
  ASSERT_EQ(full.triples().size(), 14u);
  // The start row 300 is sent unchanged, low byte at 0x22. The height at 0x26 and 0x27 is 8 rows
  // more than the window's 512.
  EXPECT_EQ(SensorValue(full, 0x1003, 0x22) | SensorValue(full, 0x1003, 0x23) << 8, 300);
  EXPECT_EQ(SensorValue(full, 0x1003, 0x26) | SensorValue(full, 0x1003, 0x27) << 8, 520);
  // The FPGA gets the width in units of four pixels, 1024 / 4 = 256, and the height without the 8
  // extra rows.
  EXPECT_EQ(Triples(full.triples().end() - 4, full.triples().end()),
            (Triples{F(0x0800, 256), F(0x0900, 512), F(0x0A00, 20), F(0x0B00, 24)}));
  EXPECT_EQ(Cm2919WindowList(kCM2918.model, 0, 1024, 512, 64, 300).triples()[12], F(0x0A00, 18));
  // With resolution 1 the list is these four FPGA writes alone, with no sensor window, and 0x0A00
  // and 0x0B00 take other values than at full resolution.
  EXPECT_EQ(Cm2919WindowList(kCM2919.model, 1, 640, 256, 32, 10).triples(),
            (Triples{F(0x0800, 160), F(0x0900, 256), F(0x0A00, 9), F(0x0B00, 34)}));
  EXPECT_EQ(Cm2919WindowList(kCM2918.model, 1, 640, 256, 32, 10).triples()[2], F(0x0A00, 10));
}

TEST(Cm2919ArithmeticTest, RegionsAlignToTheGridAndGrow) {
  struct Case {
    // The rectangles are corners, not sizes. A region too small grows to 128 x 8, so {3, 5, 40, 9}
    // ends at 128 and 13, and an empty one becomes the whole 2560 x 2048 frame.
    RoiRect in, out;
  } const cases[] = {
      {{3, 5, 40, 9}, {0, 5, 128, 13}},
      {{0, 0, 0, 0}, {0, 0, 2560, 2048}},
      {{2500, 2045, 2550, 2047}, {2432, 2039, 2560, 2047}},  // near the corner: grows back
      {{16, 100, 400, 300}, {16, 100, 400, 300}},
  };
  for (const Case& c : cases) EXPECT_EQ(Cm2919AlignRoi(c.in, 2560, 2048), c.out);
}

TEST(Cm2919ArithmeticTest, MultiRegionMaskAndRows) {
  // The regions differ in position but are both 256 x 100, and the third argument of the call
  // below is the rectangle enclosing them.
  const RoiRect two[] = {{0, 0, 256, 100}, {512, 200, 768, 300}};
  const HwList l = Cm2919RoiListPairs(two, 2, {0, 0, 768, 300});
  const Triples& t = l.triples();
  // Two mask bits per region, so two regions set the low four. The low byte goes to address 0x04
  // and the high byte to 0x05.
  EXPECT_EQ(t[3], F(0x1003, 0x040F));  // M = 0x000F
  EXPECT_EQ(t[4], F(0x1003, 0x0500));
  // Each region takes eight writes from index 5 on, so the second starts at index 13. Its left
  // edge is sent with 96 added: 512 + 96 = 608, low byte 0x60.
  EXPECT_EQ(t[5], F(0x1003, 0x2000 + 96));
  EXPECT_EQ(t[7], F(0x1003, 0x2200 + ((2048 - 100) & 0xFF)));
  EXPECT_EQ(t[13], F(0x1003, 0x2800 + ((512 + 96) & 0xFF)));  // sensor 0x0328
  EXPECT_EQ(t[19], F(0x1003, 0x2E00 + ((100 + 8) & 0xFF)));   // the last region's 8 rows
  EXPECT_EQ(t[11], F(0x1003, 0x2600 + 100));
  // The FPGA window is that of the enclosing rectangle, 768 / 4 = 192 by 300, not the 200 rows the
  // two regions add up to.
  EXPECT_EQ(Triples(t.end() - 5, t.end()),
            (Triples{F(0x0800, 192), F(0x0900, 300), F(0x0A00, 0), F(0x0B00, 24), F(0x1002, 0x0C00)}));
  // Eight regions fill the 16-bit mask. Zeroed rectangles are enough here, since even empty
  // regions set their bits.
  const RoiRect eight[8] = {};
  EXPECT_EQ(Cm2919RoiListPairs(eight, 8, {0, 0, 0, 0}).triples()[3], F(0x1003, 0x04FF));
  EXPECT_EQ(Cm2919RoiListPairs(eight, 8, {0, 0, 0, 0}).triples()[4], F(0x1003, 0x05FF));
}

TEST(Cm2919ArithmeticTest, FrameMemoryOfTheWindow) {
  // CM2914, packed 12-bit, 2048 x 1536: 4,722,688 bytes, 107 frames.
  const Cm2919Ring packed = Cm2919DdrRing(kCM2914.model, 2048, 1536, RAW12PACK, true, false);
  // A frame takes its pixel bytes plus 4096: 2048 x 1536 x 12 / 8 + 4096 = 4,722,688. 512,000,000
  // divided by that is 108 whole frames, less one.
  EXPECT_EQ(packed.count, 107);
  EXPECT_EQ(packed.list.triples().front(), F(0xEF00, 1));
  EXPECT_EQ(PairValue(packed.list, 0xBA00, 0xB800) & ~7ull, 4722688ull & ~7ull);
  // The size in 128-bit blocks plus 4 is split over two registers: 294,912 + 4 = 294,916 puts its
  // low six bits, 4, in the upper byte of 0x5A00 and the rest, 4608, in 0x5C00.
  const uint32_t bits = 12 * 2048 * 1536;
  EXPECT_EQ(packed.list.triples()[6], F(0x5A00, uint16_t((((bits >> 7) + 4) & 0x3F) << 8)));
  EXPECT_EQ(packed.list.triples()[7], F(0x5C00, uint16_t(((bits + 512) >> 13) & 0xFFFF)));
  const Cm2919Ring raw8 = Cm2919DdrRing(kCM2914.model, 2048, 1536, RAW8, false, true);
  EXPECT_EQ(raw8.list.triples().front(), F(0xEF00, 3));
  EXPECT_EQ(raw8.list.triples()[1], F(0xB600, 0));  // real-time: none held
  // The count is still worked out in real-time mode, 162 - 1 = 161, although 0xB600 gets 0.
  EXPECT_EQ(raw8.count, uint16_t(512000000 / (2048 * 1536 + 4096) - 1));
  // CM2919, 12-bit 2560 x 2048: 10,489,856 bytes, 47 frames, blocks of 8 pixels.
  const Cm2919Ring deep = Cm2919DdrRing(kCM2919.model, 2560, 2048, RAW12, true, false);
  EXPECT_EQ(deep.count, 47);
  // Unpacked 12-bit samples take two bytes, so 8 pixels are again 128 bits: 655,360 + 4 blocks
  // split into 4 and 10,240.
  const uint32_t k = (2560 * 2048 >> 3) + 4;
  EXPECT_EQ(Triples(deep.list.triples().end() - 2, deep.list.triples().end()),
            (Triples{F(0x5A00, uint16_t((k & 0x3F) << 8)), F(0x5C00, uint16_t((k >> 6) & 0xFFFF))}));
}

TEST(Cm2919ArithmeticTest, ThermometerBytes) {
  // The bytes, low one first, form a 12-bit two's complement number in eighths of a degree; the
  // result is in tenths. 0x0CC is 204, and 204 x 10 / 8 = 255.
  EXPECT_EQ(Cm2919Temperature(0xCC, 0x00), 255);   // 25.5 deg C
  EXPECT_EQ(Cm2919Temperature(0xF8, 0x0F), -10);   // -1.0 deg C
  // 0x803 is -2045, which makes -2556.25 tenths. The fraction is dropped towards zero; rounding
  // down would give -2557.
  EXPECT_EQ(Cm2919Temperature(0x03, 0x08), -2556);  // -256 + 0.375
  EXPECT_EQ(Cm2919Temperature(0x00, 0x00), 0);
}

TEST(Cm2919ArithmeticTest, TriggerSwitchAndPriming) {
  const HwList on = Cm2919SensorTriggerList(1);
  // Address 0x0C is set to 1 first and goes back to 0 only at the end, after the wait that follows
  // the 0xEC00 write.
  EXPECT_EQ(on.triples(), (Triples{F(0x1002, 0x0C01), F(0x1002, 0x0001), F(0x1006, 1), F(0x1004, 0x302B),
                                   F(0x1002, 0x0000), F(0xEC00, 1), {kTargetWait, kTargetWait, 5}, F(0x1002, 0x0C00)}));
  EXPECT_EQ(Cm2919SensorTriggerList(0).triples()[3], F(0x1004, 0x3029));
  // The count register 0xEC03 holds 2 while 0xEC0A is pulsed 0, 1, 0, and gets the caller's 7 only
  // after the wait. With false the list is one triple shorter.
  EXPECT_EQ(Cm2919PrimingList(7, true).triples(),
            (Triples{F(0xEC03, 2), F(0xEC0A, 0), F(0xEC0A, 1), F(0xEC0A, 0), {kTargetWait, kTargetWait, 30},
                     F(0xEC03, 7)}));
  EXPECT_EQ(Cm2919PrimingList(7, false).triples().size(), 5u);
}

TEST(Cm2919ArithmeticTest, StartTablesKeepTheirRowsAndShapes) {
  const std::span<const HwTriple> b2919 = Cm2919StartB(kCM2919);
  const std::span<const HwTriple> b2918 = Cm2919StartB(kCM2918);
  const std::span<const HwTriple> b2914 = Cm2919StartB(kCM2914);
  // Fatal size checks, so that the fixed indexes below stay inside the tables.
  ASSERT_EQ(b2919.size(), 87u);
  ASSERT_EQ(b2918.size(), 70u);
  ASSERT_EQ(b2914.size(), 89u);
  EXPECT_EQ(b2919[0], F(0x1002, 0xF780));
  EXPECT_EQ(b2919[7], F(0x1004, 0xD10F));
  EXPECT_EQ(b2919[86], F(0x101C, 0xD1CC));
  for (const auto table : {b2919, b2918, b2914}) {
    // Rows are in ascending register order and may repeat a register, so the rows of one page lie
    // together. The search for a page's first row further down relies on this.
    for (size_t i = 1; i < table.size(); ++i) EXPECT_LE(table[i - 1].reg, table[i].reg) << i;
  }
  // CM2918: the two extra rows right before {0x1007, 0x4205}; no 0x1005 rows.
  size_t at = 0;
  while (at < b2918.size() && !(b2918[at] == F(0x1007, 0x4205))) ++at;
  // Keeps at - 2 from wrapping around, since at is unsigned. If the row is not found, at equals
  // the table size and the two checks below compare the last two rows.
  ASSERT_GE(at, 2u);
  EXPECT_EQ(b2918[at - 2], F(0x1007, 0x205F));
  EXPECT_EQ(b2918[at - 1], F(0x1007, 0x4000));
  for (const HwTriple& t : b2918) EXPECT_NE(t.reg, 0x1005);
  // CM2914: the two extra rows before the first 0x1019 and 0x101C rows.
  for (size_t i = 1; i < b2914.size(); ++i) {
    // True only where the page begins, so the row before it is the last one of the preceding page.
    if (b2914[i].reg == 0x1019 && b2914[i - 1].reg != 0x1019) {
      EXPECT_EQ(b2914[i - 1], F(0x1018, 0x6F2F));
    }
    if (b2914[i].reg == 0x101C && b2914[i - 1].reg != 0x101C) {
      EXPECT_EQ(b2914[i - 1], F(0x101B, 0x0702));
    }
  }
}

}  // namespace
}  // namespace ostrel::models::group3
