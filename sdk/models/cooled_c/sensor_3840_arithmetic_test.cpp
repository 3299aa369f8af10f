// The 3840 x 2160 colour cameras' arithmetic against the cameras' numbers: exposure of
// both generations (the 6-line margin and the stretched frame, the frame length by mode
// or by the precise frame rate with its minimum, precise 0 and line length 0, ticks
// saturated at 32 bits), the trigger block's timer rows, the sequencer steps with their
// margins, gain codes with the conversion-gain factor, line lengths by speed level and by
// bandwidth, the transfer size, the region rules and the window rows, the mode lists'
// telling rows.
#include "models/common/sensor_3840.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "models/common/io_family_timing.h"
#include "models/cooled_c/hw_rows_test_support.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::Rows;

// The camera rows of a list, or those of `target`.
Rows RowsOf(const HwList& l, uint16_t target = kTargetFpga) { return testing::RowsOf(l, target); }

uint16_t ValueOf(const HwList& l, uint16_t reg) {
  for (const HwTriple& t : l.triples())
    if (t.reg == reg) return t.value;
  ADD_FAILURE() << "no row " << std::hex << reg;
  return 0;
}

// ---- Earlier generation: exposure ------------------------------------------------------

TEST(Sensor3840Arithmetic, EarlierExposureFrameShutterAndTimerRows) {
  struct Case {
    const char* name;
    uint32_t time_us, line, height;
    uint8_t mode;
    uint32_t lines, frame, shutter;
  };
  const Case cases[] = {
      // 1000 us at 34.783 ticks: 34783 ticks, 35 lines at L 1000 (to nearest).
      {"1000 us", 1000, 1000, 2160, 0, 35, 2250, 2215},
      {"0 us is one line", 0, 1000, 2160, 0, 1, 2250, 2249},
      // The frame is the window height + 90 in mode 0 ...
      {"a 372-row window", 1000, 1000, 372, 0, 35, 462, 427},
      // ... and 2250 in mode 1 whatever the window.
      {"mode 1", 1000, 1000, 372, 1, 35, 2250, 2215},
      // From frame - 6 lines on the frame is lines + 6 with the shutter at 6.
      {"just below the margin", 64370, 1000, 2160, 0, 2239, 2250, 11},
      {"at the margin", 64515, 1000, 2160, 0, 2244, 2250, 6},
      {"one longer than the frame", 100000, 1000, 2160, 0, 3478, 3484, 6},
      // No line length yet counts one line.
      {"line length 0", 1000, 0, 2160, 0, 1, 2250, 2249},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cooled_b::Exposure3840 x = cooled_b::ExposureOf3840(c.time_us, c.line, c.height, c.mode);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
  }
  // The camera rows of 1000 us at L 1000: S = 1000 x 2215, F = 1000 x 1080.
  const cooled_b::Exposure3840 x = cooled_b::ExposureOf3840(1000, 1000, 2160, 0);
  EXPECT_EQ(RowsOf(ExposureRows3840C23(x, 1000)), (Rows{{0x4000, 0},
                                                        {0x5000, 2250},
                                                        {0xEC05, 0},
                                                        {0xEC06, 34783},
                                                        {0xEC2A, 2215000 >> 16},
                                                        {0xEC2B, 2215000 & 0xFFFF},
                                                        {0xEC24, 0},
                                                        {0xEC29, 1080000 >> 16},
                                                        {0xEC25, 1080000 & 0xFFFF}}));
  // The held shutter on the sensor: 0x3001 = 1, the 20-bit shutter, 0x3001 = 0.
  EXPECT_EQ(RowsOf(x.sensor, kTargetSensor34),
            (Rows{{0x3001, 1}, {0x3050, 2215 & 0xFF}, {0x3051, 2215 >> 8}, {0x3052, 0}, {0x3001, 0}}));
}

TEST(Sensor3840Arithmetic, EarlierLongExposuresSaturateTheTicksAndStretchTheFrame) {
  // 1000 s: 3.4783e10 ticks do not fit 32 bits and are written as the largest count, not
  // a wrapped short one; the frame follows the 34,783,000 lines.
  const cooled_b::Exposure3840 x = cooled_b::ExposureOf3840(1000000000, 1000, 2160, 0);
  EXPECT_EQ(x.lines, 34783000u);
  EXPECT_EQ(x.frame, 34783006u);
  const HwList rows = ExposureRows3840C23(x, 1000);
  EXPECT_EQ(ValueOf(rows, 0x4000), 34783006u >> 16);
  EXPECT_EQ(ValueOf(rows, 0x5000), 34783006u & 0xFFFF);
  EXPECT_EQ(ValueOf(rows, 0xEC05), 0xFFFFu);
  EXPECT_EQ(ValueOf(rows, 0xEC06), 0xFFFFu);
  const HwList step = SequencerRows3840C23(1, x, 1000);
  EXPECT_EQ(ValueOf(step, 0xEC41), 0xFFFFu);
  EXPECT_EQ(ValueOf(step, 0xEC42), 0xFFFFu);
}

TEST(Sensor3840Arithmetic, EarlierSequencerStepRows) {
  const cooled_b::Exposure3840 x = cooled_b::ExposureOf3840(1000, 1000, 2160, 0);
  EXPECT_EQ(RowsOf(SequencerRows3840C23(2, x, 1000)), (Rows{{0xEC52, 2},
                                                            {0xEC41, 0},
                                                            {0xEC42, 34783},
                                                            {0xEC43, 2215},
                                                            {0xEC45, 0},
                                                            {0xEC44, 2250},
                                                            {0xEC38, 2215000 >> 16},
                                                            {0xEC39, 2215000 & 0xFFFF}}));
}

// ---- Fourth generation: exposure -------------------------------------------------------

TEST(Sensor3840Arithmetic, FourthExposureByThePreciseFrameRate) {
  struct Case {
    const char* name;
    uint32_t time_us, line, min_frame, precise;
    uint8_t mode;
    uint32_t lines, frame, shutter;
  };
  const Case cases[] = {
      // 240,000,000 / (240 x 300) = 3333 lines above the minimum 2250.
      {"30 frames a second", 1000, 240, 2250, 300, 0, 100, 3333, 3233},
      // A frame rate asking fewer lines than the minimum keeps the minimum.
      {"100 frames a second", 1000, 240, 2250, 1000, 0, 100, 2250, 2150},
      {"precise 0", 1000, 240, 2250, 0, 0, 100, 2250, 2150},
      {"lines to nearest", 1005, 240, 2250, 300, 0, 101, 3333, 3232},
      {"0 us is one line", 0, 240, 2250, 300, 0, 1, 3333, 3332},
      {"just below the margin", 33260, 240, 2250, 300, 0, 3326, 3333, 7},
      {"at the margin", 33270, 240, 2250, 300, 0, 3327, 3333, 6},
      {"one longer than the frame", 40000, 240, 2250, 300, 0, 4000, 4006, 6},
      // No line length yet counts one tick a line: finite, never a division by zero.
      {"line length 0", 1000, 0, 2250, 300, 0, 24000, 800000, 776000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExposureResult r = Exposure3840C24({.line_length = c.line, .min_frame = c.min_frame, .precise = c.precise,
                                              .mode = c.mode},
                                             c.time_us);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame_length, c.frame);
    EXPECT_EQ(r.shutter, c.shutter);
  }
  const ExposureResult r = Exposure3840C24({.line_length = 240, .min_frame = 2250, .precise = 300, .mode = 0}, 1000);
  ASSERT_EQ(r.list.triples().size(), 14u);
  EXPECT_EQ(RowsOf(r.list, kTargetSensor34),
            (Rows{{0x3001, 1}, {0x3050, 3233 & 0xFF}, {0x3051, 3233 >> 8}, {0x3052, 0}, {0x3001, 0}}));
  // E = 24000, S = 240 x 3233, G = 240 x 2175.
  EXPECT_EQ(RowsOf(r.list), (Rows{{0x0500, 0},
                                  {0x0600, 3333},
                                  {0xEC06, 0},
                                  {0xEC10, 24000},
                                  {0xEC30, 775920 >> 16},
                                  {0xEC31, 775920 & 0xFFFF},
                                  {0xEC24, 0},
                                  {0xEC0C, 522000 >> 16},
                                  {0xEC25, 522000 & 0xFFFF}}));
}

TEST(Sensor3840Arithmetic, FourthSequencerStepKeepsEightLinesAndCapsTheFrame) {
  const group2::Cm2807Timing t{.line_length = 240, .min_frame = 2250, .precise = 300, .mode = 0};
  // 100 lines fit the 3333-line frame with the 8-line margin.
  const group2::SequencerEntry fit = group2::Cm2807SequencerEntry(t, 3, 1000);
  EXPECT_EQ(fit.shutter, 3233u);
  EXPECT_EQ(fit.frame_length, 3333u);
  // 10000 lines stretch it to lines + 8, shutter 8.
  const group2::SequencerEntry e = group2::Cm2807SequencerEntry(t, 3, 100000);
  EXPECT_EQ(RowsOf(e.list, 0), (Rows{{0xEC52, 3},
                                     {0xEC44, 2400000 >> 16},
                                     {0xEC46, 2400000 & 0xFFFF},
                                     {0xEC48, 8},
                                     {0xEC49, 0},
                                     {0xEC4A, 10008},
                                     {0xEC40, 0},
                                     {0xEC41, 1920}}));
  // From 0xFFFF7 lines the frame is capped at 0xFFFFF.
  EXPECT_EQ(group2::Cm2807SequencerEntry(t, 0, 50000000).frame_length, 0xFFFFFu);
}

// ---- Gain --------------------------------------------------------------------------------

TEST(Sensor3840Arithmetic, GainCodesInThreeTenthDecibelSteps) {
  struct Case {
    uint32_t gain;
    bool high_conversion_gain;
    uint16_t code;
  };
  const Case cases[] = {{100, false, 0}, {200, false, 20}, {5000, false, 113},
                        {0, false, 0},   {50, false, 0},    // below unity: unity
                        {100, true, 14}, {200, true, 34},  {5000, true, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << " %, high conversion gain " << c.high_conversion_gain);
    EXPECT_EQ(GainCodeOf(ThirdDbGainAt(c.high_conversion_gain), c.gain), c.code);
  }
  // The fourth generation's list: the code held on the sensor, x 1.67 with the high
  // conversion gain.
  EXPECT_EQ(RowsOf(group2::Cm2807GainList(200, 1), kTargetSensor34),
            (Rows{{0x3001, 1}, {0x306C, 34}, {0x306D, 0}, {0x3001, 0}}));
  EXPECT_EQ(RowsOf(group2::Cm2807GainList(5000, 0), kTargetSensor34),
            (Rows{{0x3001, 1}, {0x306C, 113}, {0x306D, 0}, {0x3001, 0}}));
}

// ---- Line length, transfer size ----------------------------------------------------------

TEST(Sensor3840Arithmetic, EarlierLineLengthBySpeedModeLinkAndDepth) {
  struct Case {
    uint16_t level;
    uint8_t mode;
    bool deep, usb3;
    uint32_t line;
  };
  const Case cases[] = {{0, 0, true, true, 3072}, {4, 0, false, true, 358}, {2, 1, true, true, 380},
                        {3, 0, false, false, 3840}, {3, 0, true, false, 7680}, {1, 1, false, false, 3000},
                        {1, 1, true, false, 6000},  {7, 0, true, true, 500},   {7, 0, true, false, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " mode " << int(c.mode) << " deep " << c.deep
                                      << " usb3 " << c.usb3);
    EXPECT_EQ(cooled_b::LineLength3840(c.level, c.mode, c.deep, c.usb3), c.line);
  }
}

TEST(Sensor3840Arithmetic, FourthLineLengthByBandwidth) {
  struct Case {
    bool usb3;
    uint8_t mode;
    bool deep;
    uint8_t percent;
    uint32_t line;
  };
  const Case cases[] = {
      {true, 0, false, 100, 240}, {true, 0, true, 100, 480}, {true, 1, false, 100, 180},  // 179 raised to even
      {true, 0, false, 50, 480},  {false, 0, false, 100, 2700}, {false, 1, true, 100, 2684},
      // 5400 x 100 at 1 % is 540,000: clamped.
      {false, 0, true, 1, 0xFFFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "usb3 " << c.usb3 << " mode " << int(c.mode) << " deep " << c.deep << " "
                                      << int(c.percent) << " %");
    EXPECT_EQ(LineLengthFor(group2::Cm2807BaseLine(c.usb3, c.mode, c.deep), c.percent), c.line);
  }
  // The fastest frame at 24 MHz: 240,000,000 / (2250 x 240); before a line length is
  // known there is no rate to offer, never a division by zero.
  EXPECT_EQ(MaxPreciseOf(kPreciseTicks3840C24, 2250, 240), 444u);
  EXPECT_EQ(MaxPreciseOf(kPreciseTicks3840C24, 2250, 0), 0u);
  EXPECT_EQ(MinPreciseOf(kPreciseTicks3840C24, 240, 0xFFFFFFFE), 1u);
  EXPECT_EQ(MinPreciseOf(kPreciseTicks3840C24, 0, 0xFFFFFFFE), 1u);
}

TEST(Sensor3840Arithmetic, EarlierTransferSizeByDepth) {
  struct Case {
    uint32_t w, h;
    bool deep;
    uint16_t r, q;
  };
  const Case cases[] = {{3840, 2160, false, 8, 16200},
                        {3840, 2160, true, 8, 32400},
                        {312, 372, false, 52, 226},
                        {312, 372, true, 32, 453}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << (c.deep ? " deep" : ""));
    EXPECT_EQ(RowsOf(TransferRows3840C23(c.w, c.h, c.deep)), (Rows{{0x5A00, c.r}, {0x5C00, c.q}, {0x5E00, 0}}));
  }
}

// ---- Region and window -------------------------------------------------------------------

TEST(Sensor3840Arithmetic, RegionRulesOfBothGenerations) {
  struct Case {
    const char* name;
    bool fourth;
    uint8_t mode;
    RoiRect in, out;
  };
  const Case cases[] = {
      {"all zero is the full frame", false, 0, {0, 0, 0, 0}, {0, 0, 3840, 2160}},
      {"narrow at the left widens right", false, 0, {0, 0, 100, 100}, {0, 0, 312, 372}},
      {"narrow at the right widens left", false, 0, {3800, 0, 3840, 400}, {3528, 0, 3840, 400}},
      {"mode 1 only rounds", false, 1, {5, 7, 50, 21}, {0, 4, 72, 24}},
      {"fourth: all zero", true, 0, {0, 0, 0, 0}, {0, 0, 3840, 2160}},
      {"fourth: narrow at the left", true, 0, {0, 0, 100, 100}, {0, 0, 304, 372}},
      {"fourth: narrow at the right", true, 0, {3800, 0, 3840, 400}, {3536, 0, 3840, 400}},
      {"fourth: mode 1 only rounds", true, 1, {5, 7, 50, 21}, {0, 4, 64, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.fourth ? group2::Cm2807AlignRoi(c.in, c.mode) : cooled_b::AlignRoi3840(c.in, c.mode), c.out);
  }
}

TEST(Sensor3840Arithmetic, EarlierWindowRowsByMode) {
  // Mode 0: the sensor crop (x from the right edge, width and height + 48) and the
  // camera window with offsets 8 and 12.
  const HwList full = WindowRows3840C23(312, 372, 3528, 0, 0);
  EXPECT_EQ(RowsOf(full, kTargetSensor34), (Rows{{0x303C, 0xC8},
                                                 {0x303D, 0x0D},
                                                 {0x303E, 360 & 0xFF},
                                                 {0x303F, 360 >> 8},
                                                 {0x3044, 0},
                                                 {0x3045, 0},
                                                 {0x3046, 420 & 0xFF},
                                                 {0x3047, 420 >> 8}}));
  EXPECT_EQ(RowsOf(full), (Rows{{0xA200, 78}, {0xA400, 372}, {0xA600, 8}, {0xA800, 12}}));
  // Mode 1: the camera window alone at ((x + 4) / 4, y + 6).
  EXPECT_EQ(RowsOf(WindowRows3840C23(1920, 1080, 8, 2, 1)),
            (Rows{{0xA200, 480}, {0xA400, 1080}, {0xA600, 3}, {0xA800, 8}}));
  EXPECT_TRUE(WindowRows3840C23(1920, 1080, 0, 0, 2).triples().empty());
}

// ---- Tables -----------------------------------------------------------------------------

TEST(Sensor3840Arithmetic, EarlierListsKeepTheirCountsAndTellingRows) {
  const auto value = [](std::span<const uint16_t> list, uint16_t reg) {
    for (size_t i = 0; i + 1 < list.size(); i += 2)
      if (list[i] == reg) return int32_t(list[i + 1]);
    return -1;
  };
  for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(mode));
    const std::span<const uint16_t> start = StartList3840C23(mode);
    ASSERT_EQ(start.size(), 28u);
    EXPECT_EQ(value(start, 0x311C), mode == 0 ? 0xC0 : 0x9B);
    EXPECT_EQ(start[26], 0xFFFFu);  // closing 10 ms
    EXPECT_EQ(start[27], 10u);
    const std::span<const uint16_t> list = ModeList3840C23(mode);
    ASSERT_EQ(list.size(), mode == 0 ? 74u : 80u);
    EXPECT_EQ((std::vector<uint16_t>(list.begin(), list.begin() + 8)),
              (std::vector<uint16_t>{0x3008, 0x7F, 0x3009, 0, 0x300A, 0x5B, 0x300B, 0x50}));
    EXPECT_EQ(value(list, 0x301C), mode == 0 ? 4 : 0);
    EXPECT_EQ(value(list, 0x3022), mode == 0 ? 0 : 1);
    EXPECT_EQ(value(list, 0x3031), mode == 0 ? 1 : 0);
    EXPECT_EQ(value(list, 0x3020), mode == 0 ? -1 : 1);
    EXPECT_EQ(value(list, 0x30D5), mode == 0 ? -1 : 2);
    EXPECT_EQ(value(list, 0x311C), mode == 0 ? 0xC0 : 0x9B);
    EXPECT_EQ(value(list, 0x3D01), 3);
    EXPECT_EQ(list[list.size() - 4], 0x3D28u);
    EXPECT_EQ(list[list.size() - 3], mode == 0 ? 0x5Fu : 0x4Fu);
    EXPECT_EQ(list[list.size() - 1], 0u);
    // No row of a list is a register the driver writes elsewhere (shutter, gain,
    // window, black level, standby, conversion gain).
    for (const uint16_t reg : {0x3001, 0x3050, 0x3084, 0x303C, 0x30DC, 0x3000, 0x3034}) {
      EXPECT_EQ(value(list, uint16_t(reg)), -1) << std::hex << reg;
    }
  }
  EXPECT_TRUE(ModeList3840C23(2).empty());
  EXPECT_TRUE(StartList3840C23(2).empty());
  const std::span<const uint16_t> common = cooled_b::CommonList3840();
  ASSERT_EQ(common.size(), 54u);
  EXPECT_EQ(common[0], 0x3324u);
  EXPECT_EQ(common[52], 0x36A4u);
}

TEST(Sensor3840Arithmetic, FourthModeTablesDifferOnlyInTheirReadoutRows) {
  const HwList full = ModeTable3840C24(0), binned = ModeTable3840C24(1);
  ASSERT_EQ(full.triples().size(), 20u);
  ASSERT_EQ(binned.triples().size(), 20u);
  EXPECT_EQ(full.triples().back(), (HwTriple{kTargetFpga, 0x0400, 0}));
  EXPECT_EQ(binned.triples().back(), (HwTriple{kTargetFpga, 0x0400, 1}));
  Rows differ;
  for (size_t i = 0; i < 19; ++i) {
    EXPECT_EQ(full.triples()[i].target, kTargetSensor34);
    EXPECT_EQ(full.triples()[i].reg, binned.triples()[i].reg);
    if (full.triples()[i].value != binned.triples()[i].value) differ.emplace_back(full.triples()[i].reg, 0);
  }
  EXPECT_EQ(differ, (Rows{{0x3018, 0}, {0x301B, 0}, {0x30D5, 0}}));
  EXPECT_EQ(ValueOf(full, 0x3018), 0x14u);
  EXPECT_EQ(ValueOf(binned, 0x3018), 0x10u);
  EXPECT_EQ(ValueOf(binned, 0x301B), 1u);
  EXPECT_EQ(ValueOf(full, 0x30D5), 4u);
  EXPECT_EQ(ValueOf(binned, 0x30D5), 2u);
  EXPECT_TRUE(ModeTable3840C24(2).triples().empty());
}

}  // namespace
}  // namespace ostrel::models::cooled_c
