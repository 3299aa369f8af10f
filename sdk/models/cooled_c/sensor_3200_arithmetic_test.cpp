// The 3200 x 2200 pair's arithmetic against its numbers: exposure with the frame from the
// rate, its stretch and the 24-bit cap, the long line above 100 s, the long-exposure set
// in a trigger mode only, no ticks for 5 us or less, a rate or a line length of 0; the
// 35-row exposure list; sequencer steps by FPGA version; line lengths by link, depth and
// bandwidth; frame-rate bounds in both forms; the window writers of both cameras, the
// region's start from the bottom edge, the readout, trigger-switch and start-up lists.
#include "models/cooled_c/sensor_3200.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_c {
namespace {

using Pairs = ostrel::testing::Rows;
using ostrel::testing::RowsOf;

Pairs RegsOf(const HwList& l) { return RowsOf(l, kTargetFpga); }
uint32_t ValueOf(const HwList& l, uint16_t reg) {
  uint32_t v = 0xFFFFFFFF;
  for (const HwTriple& t : l.triples())
    if (t.reg == reg) v = t.value;
  return v;
}

const Exposure3200Inputs kFull{.line_length = 640, .precise = 100, .min_frame = 2256, .window_height = 2200};

TEST(Sensor3200Arithmetic, ExposureFromTheRateAndItsStretch) {
  struct Case {
    const char* name;
    uint32_t t;
    Exposure3200Inputs in;
    uint64_t ticks;
    uint32_t line, lines, frame, shutter;
  };
  Exposure3200Inputs binned = kFull;
  binned.index = 1;
  binned.min_frame = 1156;
  Exposure3200Inputs no_rate = kFull;
  no_rate.precise = 0;
  Exposure3200Inputs no_line = kFull;
  no_line.line_length = 0;
  Exposure3200Inputs short_line = kFull;
  short_line.line_length = 400;
  const Case cases[] = {
      // u = 995: 115 lines of 640; 742,500,000 / (100 x 640) = 11601 lines, shutter the rest.
      {"1 ms at 10 frames a second", 1000, kFull, 49750, 640, 115, 11601, 11486},
      // 1 s: 116015 lines reach the frame less 12: the frame is lines + 12, shutter 12.
      {"1 s stretches the frame", 1000000, kFull, 49999750, 640, 116015, 116027, 12},
      {"binned: margin 14", 1000000, binned, 49999750, 640, 116015, 116029, 14},
      // Above 100 s on the line of 20000: 371250 lines.
      {"100,000,001 us on the long line", 100000001, kFull, 4999999800, 20000, 371250, 371262, 12},
      {"100 s on the ordinary line", 100000000, kFull, 4999999750, 640, 11601562, 11601574, 12},
      // 18,562,499 lines pass 0xFFFFEF: the sensor's 24 bits.
      {"the 24-bit cap", 100000000, short_line, 4999999750, 400, 18562499, 0xFFFFFF, 12},
      // 5 us or less: no ticks and one line, never a wrapped count.
      {"5 us", 5, kFull, 0, 640, 1, 11601, 11600},
      {"0 us", 0, kFull, 0, 640, 1, 11601, 11600},
      // No rate yet, or no line length: the fewest lines, one line without a length.
      {"precise 0", 1000, no_rate, 49750, 640, 115, 2256, 2141},
      {"line length 0", 1000, no_line, 49750, 0, 1, 2256, 2255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure3200 e = ExposureOf3200(c.t, c.in);
    EXPECT_EQ(e.ticks, c.ticks);
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
  }
  EXPECT_EQ(ExposureOf3200(1000, no_rate).period, 0u);
  EXPECT_EQ(ExposureOf3200(1000, no_line).readout, 0u);
}

TEST(Sensor3200Arithmetic, TheListOfOneExposure) {
  const Exposure3200 e = ExposureOf3200(1000, kFull);
  EXPECT_EQ(e.readout, 974006u);         // trunc(640 x 50 x 2260 / 74.25)
  EXPECT_EQ(e.period, 5000000u);         // 10,000,000 / 100 x 50
  EXPECT_EQ(e.shutter_ticks, 4951900u);  // trunc(trunc(11490 x 640 / 74.25) x 50)
  const HwList l = ExposureList3200(e);
  ASSERT_EQ(l.triples().size(), 35u);
  const Pairs r = RegsOf(l);
  EXPECT_EQ(r[0], (std::pair<uint16_t, uint16_t>{0x1007, 0x9CFF}));
  EXPECT_EQ(r[11], (std::pair<uint16_t, uint16_t>{0x1007, 0xB30F}));
  const Pairs bracket(r.begin() + 12, r.begin() + 20);
  EXPECT_EQ(bracket, (Pairs{{0x1002, 0x3401}, {0x1004, 0x4000 | (11486 & 0xFF)}, {0x1004, 0x4100 | (11486 >> 8)},
                            {0x1004, 0x4200}, {0x1002, 0xD400 | (11601 & 0xFF)}, {0x1002, 0xD500 | (11601 >> 8)},
                            {0x1002, 0xD600}, {0x1002, 0x3400}}));
  const Pairs block(r.begin() + 20, r.end());
  EXPECT_EQ(block, (Pairs{{0xEC05, 0}, {0xEC06, 0}, {0xEC10, 49750}, {0xEC26, 250}, {0xEC24, 0},
                          {0xEC0C, 974006 >> 16}, {0xEC25, 974006 & 0xFFFF}, {0xEC35, 5000000 >> 16},
                          {0xEC36, 5000000 & 0xFFFF}, {0xEC30, 0}, {0xEC31, 11486}, {0xEC1C, 4951900 >> 16},
                          {0xEC1D, 4951900 & 0xFFFF}, {0xEC20, 0}, {0xEC20, 0}}));
}

TEST(Sensor3200Arithmetic, TheLongExposureSetInATriggerModeOnly) {
  Exposure3200Inputs trigger = kFull;
  trigger.trigger = true;
  struct Case {
    uint32_t t;
    bool trigger, long_set;
  };
  for (const Case& c : {Case{5000001, true, true}, Case{5000000, true, false}, Case{6000000, false, false}}) {
    SCOPED_TRACE(c.t);
    const Exposure3200 e = ExposureOf3200(c.t, c.trigger ? trigger : kFull);
    EXPECT_EQ(e.long_set, c.long_set);
    const HwList l = ExposureList3200(e);
    EXPECT_EQ(l.triples()[0].value, c.long_set ? 0x9CCCu : 0x9CFFu);
    EXPECT_EQ(l.triples()[11].value, c.long_set ? 0xB301u : 0xB30Fu);
    // The shutter ticks are the video mode's: none in a trigger mode.
    EXPECT_EQ(e.shutter_ticks == 0, c.trigger);
  }
}

TEST(Sensor3200Arithmetic, SequencerStepsByFpgaVersion) {
  // 100 s: 4,999,999,750 ticks, past 32 bits.
  EXPECT_EQ(RegsOf(SequencerExposureList3200(2, 100000000, 1034)),
            (Pairs{{0xEC52, 2}, {0xEC44, 0xFFFF}, {0xEC46, 0xFFFF}}));
  EXPECT_EQ(RegsOf(SequencerExposureList3200(2, 100000000, 1035)),
            (Pairs{{0xEC52, 2}, {0xEC44, 1}, {0xEC45, 0x2A05}, {0xEC46, 0xF106}}));
  EXPECT_EQ(RegsOf(SequencerExposureList3200(1, 3, 1035)), (Pairs{{0xEC52, 1}, {0xEC44, 0}, {0xEC45, 0}, {0xEC46, 0}}));
}

TEST(Sensor3200Arithmetic, LineLengthsByLinkDepthAndBandwidth) {
  struct Base {
    uint8_t index;
    bool usb3, deep;
    uint32_t base;
  };
  for (const Base& b : {Base{0, true, false, 640}, Base{0, true, true, 1280}, Base{1, true, false, 480},
                        Base{1, true, true, 632}, Base{0, false, false, 6580}, Base{0, false, true, 13160},
                        Base{1, false, false, 3568}, Base{1, false, true, 7136}}) {
    EXPECT_EQ(LineLengthBase3200(b.index, b.usb3, b.deep), b.base) << int(b.index) << b.usb3 << b.deep;
  }
  EXPECT_EQ(MinFrame3200(0, 2200), 2256u);
  EXPECT_EQ(MinFrame3200(1, 1100), 1156u);
  EXPECT_EQ(LineLength3200(640, 100, 10000), 640u);
  EXPECT_EQ(LineLength3200(640, 30, 10000), 2134u);     // 2133, raised to even
  EXPECT_EQ(LineLength3200(13160, 10, 10000), 0xFFFEu);  // at most 0xFFFE
  EXPECT_EQ(LineLength3200(640, 100, 100000001), 20000u);  // the long line
  EXPECT_EQ(LineLength3200(640, 0, 10000), 64000u);      // 0 % counts as 1 %
  EXPECT_EQ(RegsOf(LineLengthList3200(2134)), (Pairs{{0x1002, 0x3401}, {0x1002, 0xD856}, {0x1002, 0xD908},
                                                     {0x1002, 0x3400}}));
}

TEST(Sensor3200Arithmetic, FrameRateBoundsInBothForms) {
  const Bounds3200Inputs video{.line_length = 640, .min_frame = 2256, .min_line = 640, .window_height = 2200};
  EXPECT_EQ(MaxPrecise3200(video), 514u);
  EXPECT_EQ(MinPrecise3200(video), 1u);
  Bounds3200Inputs trigger = video;
  trigger.trigger_rate = true;
  EXPECT_EQ(MaxPrecise3200(trigger), 504u);  // trunc(10^7 / (2300 x 640 / 74.25 + 1))
  EXPECT_EQ(MinPrecise3200(trigger), 0u);    // 10^7 / (640 x 882.6 + 15,000,000)
  // A length of 0: no bound beyond 0 and 1, never a division by zero.
  EXPECT_EQ(MaxPrecise3200({.line_length = 0, .min_frame = 2256}), 0u);
  EXPECT_EQ(MinPrecise3200({.min_line = 0}), 1u);
}

TEST(Sensor3200Arithmetic, WindowWritersOfBothCameras) {
  const HwList mono = SensorWindowList4(0, 3200, 2200, 0, 0);
  ASSERT_EQ(mono.triples().size(), 13u);
  EXPECT_EQ(RegsOf(mono), (Pairs{{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200},
                                 {0x1003, 0x2300}, {0x1003, 0x2400 | (3216 & 0xFF)}, {0x1003, 0x2500 | (3216 >> 8)},
                                 {0x1003, 0x2600 | (2208 & 0xFF)}, {0x1003, 0x2700 | (2208 >> 8)}, {0x0800, 800},
                                 {0x0900, 2200}, {0x0A00, 2}, {0x0B00, 0x14}}));
  EXPECT_EQ(ValueOf(SensorWindowList5(0, 3200, 2200, 0, 0), 0x0B00), 0x13u);
  EXPECT_EQ(RegsOf(SensorWindowList4(1, 256, 32, 96, 40)),
            (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 64}, {0x0900, 32}, {0x0A00, 25}, {0x0B00, 56}}));
  EXPECT_EQ(ValueOf(SensorWindowList5(1, 256, 32, 96, 40), 0x0B00), 57u);
  // The region's start at the full readout counts from the frame's bottom edge.
  EXPECT_EQ(RegionStartY3200(0, 0, 2200), 0u);
  EXPECT_EQ(RegionStartY3200(0, 100, 1100), 1100u);
  EXPECT_EQ(RegionStartY3200(1, 100, 1100), 100u);
  EXPECT_EQ(RegionStartY3200(0, 0, 4000), 0u);  // past the frame: never a wrapped start
}

TEST(Sensor3200Arithmetic, ReadoutTriggerSwitchAndStartupLists) {
  EXPECT_EQ(RegsOf(ResolutionList3200(0)), (Pairs{{0x1002, 0x3401}, {0x1002, 0x3C00}, {0x1002, 0xE20C},
                                                  {0x1002, 0xE308}, {0x1002, 0x3400}, {0x0400, 0}}));
  EXPECT_EQ(RegsOf(ResolutionList3200(1)), (Pairs{{0x1002, 0x3401}, {0x1002, 0x3C11}, {0x1002, 0xE20E},
                                                  {0x1002, 0xE30A}, {0x1002, 0x3400}, {0x0400, 1}}));
  const HwList on = TriggerEnableList3200(true);
  ASSERT_EQ(on.triples().size(), 8u);
  EXPECT_EQ(ValueOf(on, 0x1006), 1u);
  EXPECT_EQ(ValueOf(on, 0x1004), 0x303Bu);
  EXPECT_EQ(on.triples().back().target, kTargetWait);
  EXPECT_EQ(on.triples().back().value, 10u);
  EXPECT_EQ(ValueOf(TriggerEnableList3200(false), 0x1004), 0x3039u);
  const HwList table = SensorTable3200();
  ASSERT_EQ(table.triples().size(), 154u);
  EXPECT_EQ(table.triples().front().target, kTargetWait);
  EXPECT_EQ(table.triples().front().value, 10u);
  EXPECT_EQ(table.triples().back().target, kTargetWait);
  EXPECT_EQ(table.triples().back().value, 5u);
  EXPECT_EQ(table.triples()[1].reg, 0x1004u);  // the family's first row
  EXPECT_EQ(SetupList3200().triples().size(), 11u);
  EXPECT_EQ(ValueOf(SetupList3200(), 0x1007), 0x1001u);
  const HwList closing = ClosingList3200();
  ASSERT_EQ(closing.triples().size(), 5u);
  EXPECT_EQ(closing.triples().back().value, 25u);
}

}  // namespace
}  // namespace ostrel::models::cooled_c
