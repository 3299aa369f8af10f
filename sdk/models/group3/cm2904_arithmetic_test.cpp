// CM2904's arithmetic as register lists: exposure (lines, frame length, shutter, timer
// ticks, readout lead, long-exposure words), gain codes and stages, line length by
// bandwidth, window, frame-rate bounds, sequencer entries, black level and the readout
// tables.
#include "models/frame/gain_codes.h"
#include "models/group3/cm2904_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "models/group3/list_test_support.h"

namespace ostrel::models::group3 {
namespace {

constexpr HwTriple P(uint8_t page, uint8_t reg, uint8_t data) { return Cm2904Page(page, reg, data); }
constexpr HwTriple F(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
using Triples = std::vector<HwTriple>;

TEST(Cm2904Exposure, TheDocumentedCaseInFull) {
  // 10,000 us at line length 1200, precise 140, full resolution without low noise.
  const Cm2904ExposureResult r = Cm2904Exposure({1200, 140, 4224, 4168, 0, false}, 10000);
  EXPECT_EQ(r.ticks, 500000u);
  EXPECT_EQ(r.lines, 600u);
  EXPECT_EQ(r.frame, 4285u);
  EXPECT_EQ(r.span, 3685u);
  EXPECT_EQ(r.shutter, 1842u);
  EXPECT_EQ(r.list.triples(),
            (Triples{P(0, 0x18, 0x32), P(0, 0x19, 0x07), F(0x0500, 0), F(0x0600, 4285), F(0x1F06, 0),
                     F(0x1F07, 2485), F(0xEC05, 0), F(0xEC06, 7), F(0xEC10, 0xA120), F(0xEC30, 46),
                     F(0xEC31, 0xDB71), F(0xEC24, 0), F(0xEC0C, 52), F(0xEC25, 0xFA48), F(0xEC62, 0),
                     F(0xEC63, 601), F(0xEC66, 4224)}));
}

TEST(Cm2904Exposure, ShutterFormsFrameLengthAndWideProducts) {
  struct Case {
    const char* name;
    Cm2904ExposureInputs in;
    uint32_t time_us;
    uint32_t lines, frame, span, shutter;
    uint64_t lead;        // 0x1F06/0x1F07
    uint64_t span_ticks;  // 0xEC30/0xEC31
  };
  const Case cases[] = {
      {"2 x 2 counts single lines", {906, 370, 2140, 2084, 1, false}, 10000, 795, 2147, 1352, 1352, 0, 850633},
      {"low noise counts single lines", {1200, 140, 4224, 4168, 0, true}, 10000, 600, 4285, 3685, 3685, 2485, 3070833},
      {"3 x 3 keeps an even frame", {1200, 141, 1442, 1386, 2, false}, 10000, 600, 4256, 3656, 1828, 2456, 3046666},
      {"past the frame: two lines of margin", {1200, 140, 4224, 4168, 0, false}, 100000, 6000, 6002, 1, 1, 4202, 833},
      {"past the frame: one line in 2 x 2", {906, 370, 2140, 2084, 1, false}, 100000, 7947, 7948, 1, 1, 5564, 629},
      {"precise not yet set: the minimum frame", {1200, 0, 4224, 4168, 0, false}, 10000, 600, 4224, 3624, 1812, 2424,
       3020000},
      {"line length not yet set: no lines", {0, 140, 4224, 4168, 0, false}, 10000, 2, 4224, 4222, 2111, 4224, 0},
      // A small window reads out in less than the sensor's 30 ms: no lead (not a wrap).
      {"small window has no readout lead", {450, 0, 88, 32, 0, false}, 1000, 160, 162, 1, 1, 0, 312},
      // Above about 1.2 s of span the product passes 32 bits.
      {"a long span in 64 bits", {65534, 1, 4224, 4168, 0, false}, 1000, 2, 10986, 10984, 5492, 10954, 499878788},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2904ExposureResult r = Cm2904Exposure(c.in, c.time_us);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame, c.frame);
    EXPECT_EQ(r.span, c.span);
    EXPECT_EQ(r.shutter, c.shutter);
    EXPECT_EQ(testing::PairValue(r.list, 0x1F06, 0x1F07), c.lead);
    EXPECT_EQ(testing::PairValue(r.list, 0xEC30, 0xEC31), c.span_ticks);
    EXPECT_EQ(testing::PairValue(r.list, 0xEC62, 0xEC63), uint64_t(c.lines) + 1);
    EXPECT_EQ(testing::PairValue(r.list, 0x0500, 0x0600), c.frame);
  }
}

TEST(Cm2904Gain, CodesStagesAndConversionGain) {
  struct Case {
    uint16_t percent;
    bool cg;
    uint16_t code;
    uint8_t stage, level;  // page 0 0x2F, 0x4F
  };
  const Case cases[] = {{100, false, 0, 0x00, 0x00},    {0, false, 0, 0x00, 0x00},    {200, false, 2048, 0x00, 0x02},
                        {200, true, 2048, 0x01, 0x02},  {1000, false, 3686, 0x10, 0x04}, {1000, true, 3686, 0x11, 0x04},
                        {10000, false, 4055, 0x10, 0x04}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.percent << " % cg " << c.cg);
    EXPECT_EQ(GainCodeOf(kInverse12BitGain, c.percent), c.code);
    const uint8_t lo = uint8_t(c.code & 0xFF), hi = uint8_t(c.code >> 8);
    EXPECT_EQ(Cm2904GainList(c.percent, c.cg).triples(), (Triples{P(0, 0x30, lo), P(0, 0x31, hi), P(0, 0x32, lo),
                                                                  P(0, 0x33, hi), P(0, 0x2F, c.stage), P(0, 0x4F, c.level)}));
  }
}

TEST(Cm2904Timing, BaseAndLineLengthByBandwidth) {
  struct Base {
    bool usb3;
    uint8_t mode;
    bool deep, low_noise;
    uint32_t width, base;
  };
  const Base bases[] = {{true, 0, false, false, 2000, 450},  {true, 0, false, false, 6224, 1200},
                        {true, 0, true, false, 6224, 2500},  {true, 0, true, true, 6224, 5000},
                        {true, 1, true, false, 3104, 1200},  {true, 1, false, false, 3104, 906},
                        {true, 2, true, false, 2064, 790},   {true, 2, false, false, 2064, 454},
                        {false, 0, true, false, 6224, 28800}, {false, 1, false, false, 3104, 4712},
                        {false, 2, true, false, 2064, 5904}};
  for (const Base& b : bases) {
    SCOPED_TRACE(::testing::Message() << b.usb3 << " mode " << int(b.mode) << " deep " << b.deep);
    EXPECT_EQ(Cm2904BaseLine(b.usb3, b.mode, b.deep, b.low_noise, b.width), b.base);
  }
  const std::array<uint32_t, 3> lines[] = {{450, 100, 450},  {450, 50, 900},       {450, 33, 1364},
                                           {450, 1, 45000},  {14400, 1, 65534},    {450, 0, 65534}};
  for (const auto& [base, bandwidth, line] : lines) {
    EXPECT_EQ(Cm2904LineLength(base, bandwidth), line) << base << " at " << bandwidth << " %";
  }
}

TEST(Cm2904Timing, FrameRateBoundsAndTriggerFrames) {
  EXPECT_EQ(Cm2904MaxPrecise(4224, 1200), 142u);
  EXPECT_EQ(Cm2904MaxPrecise(4224, 0), 0u);
  EXPECT_EQ(Cm2904MaxPrecise(0, 1200), 0u);
  EXPECT_EQ(Cm2904MinPrecise(1200), 1u);
  EXPECT_EQ(Cm2904MinPrecise(0), 1u);
  EXPECT_EQ(Cm2904TriggerFrames(3, false), 3u);
  EXPECT_EQ(Cm2904TriggerFrames(3, true), 5u);
  EXPECT_EQ(Cm2904TriggerFrames(0xFFFE, true), 0x1FFFBu);
}

TEST(Cm2904Window, FullAndBinnedForms) {
  EXPECT_EQ(Cm2904WindowList(0, 6224, 4168, 0, 0, false).triples(),
            (Triples{P(0, 0xA7, 0x01), P(1, 0xD8, 0x04), P(0, 0x08, 25), P(0, 0x09, 0), P(0, 0x0A, 0x70),
                     P(0, 0x0B, 0x10), P(0, 0xA8, 0), P(0, 0xA9, 0), P(1, 0xDD, 0x78), P(1, 0xDE, 0x18),
                     F(0x0800, 1556), F(0x0900, 4168), F(0x0A00, 6), F(0x0B00, 45)}));
  EXPECT_EQ(Cm2904WindowList(0, 96, 32, 4128, 0, true).triples().back(), F(0x0B00, 43));
  EXPECT_EQ(Cm2904WindowList(0, 96, 32, 4128, 0, true).triples()[6], P(0, 0xA8, 0x02));
  EXPECT_EQ(Cm2904WindowList(0, 96, 32, 4128, 0, true).triples()[7], P(0, 0xA9, 0x01));
  EXPECT_EQ(Cm2904WindowList(1, 3104, 2084, 32, 100, false).triples(),
            (Triples{P(0, 0xA7, 0x00), P(1, 0xD8, 0x00), P(0, 0x08, 0xE1), P(0, 0x09, 0), P(0, 0x0A, 0x4C),
                     P(0, 0x0B, 0x08), F(0x0800, 776), F(0x0900, 2084), F(0x0A00, 14), F(0x0B00, 23)}));
  EXPECT_EQ(Cm2904WindowList(2, 2064, 1386, 16, 10, false).triples()[2], P(0, 0x08, 57));
  EXPECT_EQ(Cm2904WindowList(2, 2064, 1386, 16, 10, false).triples()[8], F(0x0A00, 8));
}

TEST(Cm2904Sequencer, EntriesCarryTicksShutterFrameAndGain) {
  const HwList e = Cm2904SequencerExposure({1200, 140, 4224, 4168, 0, false}, 2, 10000);
  EXPECT_EQ(e.triples(), (Triples{F(0xEC52, 2), F(0xEC44, 0), F(0xEC45, 7), F(0xEC46, 0xA120), F(0xEC48, 1812),
                                  F(0xEC49, 0), F(0xEC4A, 4224), F(0xEC40, 0x21), F(0xEC41, 0x2DC0)}));
  // Single-step (2 x 2): the shutter in whole lines.
  EXPECT_EQ(Cm2904SequencerExposure({906, 370, 2140, 2084, 1, false}, 1, 10000).triples()[4], F(0xEC48, 1345));
  EXPECT_EQ(Cm2904SequencerGain(3, 200).triples(), (Triples{F(0xEC52, 3), F(0xEC42, 0x200), F(0xEC43, 2049)}));
  EXPECT_EQ(Cm2904SequencerGain(3, 1000).triples()[1], F(0xEC42, 0x410));
  EXPECT_EQ(Cm2904SequencerGain(3, 100).triples()[1], F(0xEC42, 0));
}

TEST(Cm2904SensorControls, BlackLevelAndReadoutTables) {
  EXPECT_EQ(Cm2904BlackLevelList(10, false).triples(),
            (Triples{P(0, 0x42, 0x80), P(0, 0x43, 0x0A), P(0, 0x44, 0x80), P(0, 0x45, 0x0A)}));
  EXPECT_EQ(Cm2904BlackLevelList(0x123, true).triples(),
            (Triples{P(0, 0x42, 0x23), P(0, 0x43, 0x01), P(0, 0x44, 0x23), P(0, 0x45, 0x01)}));
  struct Table {
    uint8_t mode;
    bool deep, low_noise;
    size_t rows;
    HwTriple first, second;
  };
  const Table tables[] = {{0, true, false, 125, P(0, 0x01, 0x00), P(0, 0x02, 0x80)},
                          {0, false, false, 125, P(0, 0x01, 0x00), P(0, 0x02, 0x54)},
                          {0, true, true, 125, P(0, 0x01, 0x01), P(0, 0x02, 0x80)},
                          {0, false, true, 125, P(0, 0x01, 0x01), P(0, 0x02, 0x54)},
                          {1, true, false, 125, P(0, 0x01, 0x05), P(0, 0x02, 0x54)},
                          {2, false, false, 126, F(0x2000, 2), P(0, 0x01, 0x07)}};
  for (const Table& t : tables) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(t.mode) << " deep " << t.deep << " ln " << t.low_noise);
    const std::span<const HwTriple> rows = Cm2904ModeTable(t.mode, t.deep, t.low_noise);
    ASSERT_EQ(rows.size(), t.rows);
    EXPECT_EQ(rows[0], t.first);
    EXPECT_EQ(rows[1], t.second);
    EXPECT_EQ(rows.back(), P(10, 0x7B, 0));
  }
}

}  // namespace
}  // namespace ostrel::models::group3
