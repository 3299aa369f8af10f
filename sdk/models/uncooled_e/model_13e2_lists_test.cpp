// The arithmetic of cameras 13E2 and 149D against the cameras' numbers: the exposure in
// both modes and depths (offsets, lines, frame length, shutter, ticks, readout ticks over
// F + G + c + d lines, loop period, the 149D camera's timing rows), precise 0 and line
// length 0, the 24-bit frame; mode lists and windows; the frame memory's two packings;
// line lengths by record, mode and depth, kept even; bounds; region alignment; sequencer
// rows.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "models/common/chip_230b_test_support.h"
#include "models/common/io_line_541a.h"
#include "models/uncooled_e/model_13e2_lists.h"

namespace ostrel::models::uncooled_e {
namespace {

using uncooled_a::testing::Pair32Of;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;

TEST(Model13E2Arithmetic, ExposureTable) {
  struct Case {
    const char* what;
    Exposure13E2Inputs in;
    uint32_t offset, lines, frame, shutter;
    uint64_t ticks, readout, loop;
  };
  // Mode 0 at 8 bits over USB 3: line length 546, frame minimum 2998 (H + 150), one
  // readout 2848 + 116 = 2964 lines; readout ticks (2964 + 21 + 36 + 8) x 546 x 50 / 74.25.
  const auto full = [](uint32_t t, uint32_t l = 546, uint32_t p = 100, bool trigger = false) {
    return Exposure13E2Inputs{.time_us = t, .line_length = l, .precise = p, .min_frame = 2998, .window_h = 2848,
                              .trigger = trigger};
  };
  const Case cases[] = {
      // 742,500,000 / 54,600 = 13,598 lines at 10 fps; 9,997 us are 1,359 lines.
      {"10 ms at 10 fps", full(10000), 3, 1359, 13598, 12239, 499850, 1113692, 5000000},
      {"at or below the offset: 50 ticks, one line", full(3), 2, 1, 13598, 13597, 50, 1113692, 5000000},
      {"trigger: trunc(546 x 8 / 74.25 + 2.53) = 61 us", full(10000, 546, 100, true), 61, 1352, 13598, 12246, 496950,
       1113692, 5000000},
      {"trigger at or below its offset", full(40, 546, 100, true), 39, 1, 13598, 13597, 50, 1113692, 5000000},
      {"precise 0: the frame minimum, no loop period", full(10000, 546, 0), 3, 1359, 2998, 1639, 499850, 1113692, 0},
      // A line length of 0 counts as one clock: 742,277 lines past the minimum frame.
      {"line length 0", full(10000, 0), 3, 742277, 742317, 40, 499850, 0, 5000000},
      {"past the frame: s0 + n, the shutter at s0 = 40", full(2000000), 3, 271978, 272018, 40, 99999850, 1113692,
       5000000},
      {"n at 0xFFFFF5 and above: the frame at 24 bits", full(130000000), 3, 17678571, 0xFFFFFF, 40, 6499999850,
       1113692, 5000000},
      // Mode 1, high depth, skipping: line length 516, minimum 1631, readout 1460 lines,
      // d 8, c 48, s0 56.
      {"mode 1 deep skipping", {10000, 516, 100, 1631, 1408, 1, true, true, false}, 3, 1439, 14389, 12950, 499850,
       532678, 5000000},
      {"mode 1 deep trigger offset: trunc(516 x 8 / 74.25 + 2.53)", {10000, 516, 100, 1631, 1408, 1, true, true, true},
       58, 1431, 14389, 12958, 497100, 532678, 5000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exposure13E2 r = ComputeExposure13E2(c.in);
    EXPECT_EQ(r.offset, c.offset);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame_length, c.frame);
    EXPECT_EQ(r.shutter, c.shutter);
    EXPECT_EQ(r.ticks, std::min<uint64_t>(c.ticks, 0xFFFFFFFF));
    EXPECT_EQ(r.readout, c.readout);
    EXPECT_EQ(r.loop, c.loop);
    ASSERT_EQ(r.list.triples().size(), 15u);
    EXPECT_EQ(Pair32Of(r.list, 0xEC06, 0xEC10), r.ticks);
    EXPECT_EQ(Pair32Of(r.list, 0xEC0C, 0xEC25), c.readout);
    EXPECT_EQ(Pair32Of(r.list, 0xEC35, 0xEC36), c.loop);
  }
  // The rows in order, for 10 ms at 10 fps: shutter 12,239 = 0x002FCF, frame 13,598 = 0x00351E.
  EXPECT_EQ(PairsOf(ComputeExposure13E2(full(10000)).list),
            (Pairs{{0x1002, 0x3401}, {0x1004, 0x40CF}, {0x1004, 0x412F}, {0x1004, 0x4200}, {0x1002, 0xD41E},
                   {0x1002, 0xD535}, {0x1002, 0xD600}, {0x1002, 0x3400}, {0xEC06, 0x0007}, {0xEC10, 0xA08A},
                   {0xEC26, 150}, {0xEC0C, 0x0010}, {0xEC25, 0xFE5C}, {0xEC35, 0x004C}, {0xEC36, 0x4B40}}));
}

// Just below 0xFFFFF5 lines the frame s0 + n passes 24 bits: it is held at 0xFFFFFF, so
// the sensor's three bytes never read a short frame (0x00001C) for the longest exposures.
TEST(Model13E2Arithmetic, ALongExposureNeverWrapsTheFrameLength) {
  const Exposure13E2 r = ComputeExposure13E2({.time_us = 123371763, .line_length = 546, .precise = 100,
                                              .min_frame = 2998, .window_h = 2848});
  ASSERT_EQ(r.lines, 0xFFFFF4u);
  EXPECT_EQ(r.frame_length, 0xFFFFFFu);
  EXPECT_EQ(r.shutter, 40u);
  const Pairs p = PairsOf(r.list);
  EXPECT_EQ(p[4][1], 0xD4FFu);
  EXPECT_EQ(p[5][1], 0xD5FFu);
  EXPECT_EQ(p[6][1], 0xD6FFu);
}

// The 149D camera's six rows after the loop period: the shutter, the strobe delay counted
// back from the shutter line + 4 ((12,239 + 4) x 546 / 74.25 = 90,029 us) in video mode
// and the duration, both from the times the I/O part keeps (0 here).
TEST(Model13E2Arithmetic, The149DCameraAddsItsTimingRows) {
  Exposure13E2Inputs in{.time_us = 10000, .line_length = 546, .precise = 100, .min_frame = 2998, .window_h = 2848,
                        .timing_rows = true};
  Exposure13E2 r = ComputeExposure13E2(in);
  ASSERT_EQ(r.list.triples().size(), 21u);
  const Pairs all = PairsOf(r.list);
  const Pairs tail(all.begin() + 15, all.end());
  EXPECT_EQ(tail, (Pairs{{0xEC30, 0}, {0xEC31, 12239}, {0xEC1C, 0x0044}, {0xEC1D, 0xAFCA}, {0xEC20, 0}, {0xEC21, 0}}));
  EXPECT_EQ(r.strobe, 4501450u);
  in.trigger = true;
  r = ComputeExposure13E2(in);
  EXPECT_EQ(Pair32Of(r.list, 0xEC1C, 0xEC1D), 0u);
  // A line length of 0: no time from the frame start, the 1-tick floor.
  in = {.time_us = 10000, .line_length = 0, .precise = 100, .min_frame = 2998, .window_h = 2848, .timing_rows = true};
  EXPECT_EQ(ComputeExposure13E2(in).strobe, 1u);
}

// The strobe times kept across exposures (10 ms at 546 clocks, precise 100: shutter
// 12,239, frame 13,598 lines = 99,993 us): in video mode the delay counts back from
// 90,029 us (1 tick once it reaches it) and the duration stops 1 us short of the frame;
// in a trigger mode both are the times themselves.
TEST(Model13E2Arithmetic, The149DStrobeRowsRepeatTheKeptTimes) {
  struct Case {
    bool trigger;
    uint32_t delay_us, duration_us;
    uint32_t delay_ticks, duration_ticks;
  };
  for (const Case& c : {Case{false, 100, 1000, 4496450, 50000}, Case{false, 90029, 200000, 1, 4999600},
                        Case{false, 100000, 99992, 1, 4999600}, Case{false, 0, 99993, 4501450, 4999600},
                        Case{true, 100, 200000, 5000, 10000000}, Case{true, 0, 0, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.trigger << " " << c.delay_us << " " << c.duration_us);
    const Exposure13E2Inputs in{.time_us = 10000, .line_length = 546, .precise = 100, .min_frame = 2998,
                                .window_h = 2848, .trigger = c.trigger, .timing_rows = true,
                                .strobe_delay_us = c.delay_us, .strobe_duration_us = c.duration_us};
    const Exposure13E2 r = ComputeExposure13E2(in);
    EXPECT_EQ(Pair32Of(r.list, 0xEC1C, 0xEC1D), c.delay_ticks);
    EXPECT_EQ(Pair32Of(r.list, 0xEC20, 0xEC21), c.duration_ticks);
    // The immediate writes of the I/O part give the same ticks for the same shutter and frame.
    EXPECT_EQ(StrobeDelayTicks13E2(c.trigger, r.shutter, 546, c.delay_us), c.delay_ticks);
    EXPECT_EQ(StrobeDurationTicks13E2(c.trigger, r.frame_length, 546, c.duration_us), c.duration_ticks);
  }
  // The 13E2 camera's exposure leaves the strobe registers to the I/O part.
  const Exposure13E2Inputs plain{.time_us = 10000, .line_length = 546, .precise = 100, .min_frame = 2998,
                                 .window_h = 2848, .strobe_delay_us = 100, .strobe_duration_us = 1000};
  for (const auto& p : PairsOf(ComputeExposure13E2(plain).list)) EXPECT_TRUE(p[0] < 0xEC1C || p[0] > 0xEC21);
}

TEST(Model13E2Arithmetic, ModeListsByModeDepthAndSkipFlag) {
  EXPECT_EQ(PairsOf(ModeList13E2(0, false, false)),
            (Pairs{{0x1002, 0xE208}, {0x1002, 0xE324}, {0x1002, 0xE610}, {0x1002, 0x3C02}, {0x1002, 0xD028},
                   {0x1002, 0xD10B}, {0x1002, 0xD228}, {0x1002, 0xD30B}, {0x1002, 0xE504}, {0x1007, 0x2141},
                   {0x1007, 0x4610}}));
  const Pairs deep0 = PairsOf(ModeList13E2(0, true, true));
  EXPECT_EQ(deep0[0][1], 0xE204u);
  EXPECT_EQ(deep0[1][1], 0xE318u);
  EXPECT_EQ(deep0[2][1], 0xE60Cu);
  EXPECT_EQ(PairsOf(ModeList13E2(1, false, true)),
            (Pairs{{0x1002, 0x3C09}, {0x1002, 0xE210}, {0x1002, 0xE340}, {0x1002, 0xE620}, {0x1002, 0xD094},
                   {0x1002, 0xD105}, {0x1002, 0xD294}, {0x1002, 0xD305}, {0x1002, 0xE508}, {0x1007, 0x2121},
                   {0x1007, 0x4608}}));
  const Pairs binned_deep = PairsOf(ModeList13E2(1, true, false));
  EXPECT_EQ(binned_deep[0][1], 0x3C11u);
  EXPECT_EQ(binned_deep[1][1], 0xE208u);
  EXPECT_EQ(binned_deep[2][1], 0xE330u);
  EXPECT_EQ(binned_deep[3][1], 0xE618u);
}

TEST(Model13E2Arithmetic, WindowsByMode) {
  struct Case {
    const char* what;
    uint8_t mode;
    bool skipping;
    uint32_t w, h, x, y;
    Pairs list;
  };
  const Case cases[] = {
      {"mode 0 full: w, h + 48, crop 1 / 68", 0, false, 2848, 2848, 0, 0,
       {{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300}, {0x1003, 0x2420},
        {0x1003, 0x250B}, {0x1003, 0x2650}, {0x1003, 0x270B}, {0x0800, 712}, {0x0900, 2848}, {0x0A00, 1},
        {0x0B00, 68}}},
      {"mode 0 region: offsets in the sensor", 0, true, 512, 256, 2320, 300,
       {{0x1003, 0x0403}, {0x1003, 0x2010}, {0x1003, 0x2109}, {0x1003, 0x222C}, {0x1003, 0x2301}, {0x1003, 0x2400},
        {0x1003, 0x2502}, {0x1003, 0x2630}, {0x1003, 0x2701}, {0x0800, 128}, {0x0900, 256}, {0x0A00, 1},
        {0x0B00, 68}}},
      {"mode 1 binning: w + 16, h + 32, crop row 34", 1, false, 1408, 1408, 0, 0,
       {{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300}, {0x1003, 0x2490},
        {0x1003, 0x2505}, {0x1003, 0x26A0}, {0x1003, 0x2705}, {0x0800, 352}, {0x0900, 1408}, {0x0A00, 1},
        {0x0B00, 34}}},
      {"mode 1 skipping: the FPGA crops, x / 4 + 2, y + 34", 1, true, 512, 256, 100, 8,
       {{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 128}, {0x0900, 256}, {0x0A00, 27}, {0x0B00, 42}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PairsOf(Window13E2(c.mode, c.skipping, c.w, c.h, c.x, c.y)), c.list);
  }
}

// 2848 x 2848 at 8 bits: 8,115,200 bytes a slot, 62 frames; whole frames u = 506,944 + 4
// = 506,948: 0x5A00 = 4 << 8, 0x5C00 = 7921; per line 0x5A00 = (800 / 16) << 8 | 2, 3 x
// 2848 rows.
TEST(Model13E2Arithmetic, FrameMemoryAndBothPackings) {
  const Ring whole = Ring13E2(2848, 2848, false, false, true);
  EXPECT_EQ(whole.frame_bytes, 8115200u);
  EXPECT_EQ(whole.count, 62u);
  EXPECT_EQ(PairsOf(whole.bulk)[0], (std::array<uint32_t, 2>{0xB600, 62}));
  EXPECT_EQ(whole.packing[0], (std::array<uint16_t, 2>{0x5A00, 0x0400}));
  EXPECT_EQ(whole.packing[1], (std::array<uint16_t, 2>{0x5C00, 7921}));
  EXPECT_FALSE(whole.packing[2].has_value());
  const Ring line = Ring13E2(2848, 2848, false, false, false);
  EXPECT_EQ(line.packing[0], (std::array<uint16_t, 2>{0x5A00, 50 << 8 | 2}));
  EXPECT_EQ(line.packing[1], (std::array<uint16_t, 2>{0x5C00, 3 * 2848}));
  // High depth: 512-pixel blocks, (2848 mod 512) / 8 = 36 -> 0x2405, 6 x 2848 rows.
  const Ring deep = Ring13E2(2848, 2848, true, false, false);
  EXPECT_EQ(deep.packing[0], (std::array<uint16_t, 2>{0x5A00, 36 << 8 | 5}));
  EXPECT_EQ(deep.packing[1], (std::array<uint16_t, 2>{0x5C00, 6 * 2848}));
  EXPECT_EQ(PairsOf(Ring13E2(2848, 2848, false, true, true).bulk)[0], (std::array<uint32_t, 2>{0xB600, 0}));
}

TEST(Model13E2Arithmetic, LineLengthsMinimaAndBounds) {
  struct Case {
    const char* what;
    bool usb3;
    uint8_t mode;
    bool deep;
    uint8_t percent;
    uint32_t base, written, kept;
  };
  const Case cases[] = {
      {"USB 3 mode 0", true, 0, false, 100, 546, 546, 546},
      {"USB 3 mode 0 deep", true, 0, true, 100, 1092, 1092, 1092},
      {"USB 3 mode 1 at 50 %", true, 1, false, 50, 258, 516, 516},
      {"USB 2 mode 0 deep: 12488", false, 0, true, 100, 12488, 12488, 12488},
      {"USB 2 mode 1: written odd, kept even", false, 1, false, 100, 2827, 2827, 2828},
      {"past 0xFFFE", false, 0, false, 9, 6244, 0xFFFE, 0xFFFE},
      {"0 % as 1 %", true, 0, false, 0, 546, 54600, 54600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t base = BaseLine13E2(c.usb3, c.mode, c.deep);
    EXPECT_EQ(base, c.base);
    const LineLength13E2 l = LineLengthOf13E2(base, c.percent);
    EXPECT_EQ(l.written, c.written);
    EXPECT_EQ(l.kept, c.kept);
  }
  EXPECT_EQ(PairsOf(LineLengthList13E2(2827)),
            (Pairs{{0x1002, 0x3401}, {0x1002, 0xD80B}, {0x1002, 0xD90B}, {0x1002, 0x3400}}));
  EXPECT_EQ(MinFrame13E2(0, true, 2848), 2998u);
  EXPECT_EQ(MinFrame13E2(1, false, 1408), 1558u);
  EXPECT_EQ(MinFrame13E2(1, true, 1408), 1631u);
  EXPECT_EQ(ReadoutLines13E2(0, true, 2848), 2964u);
  EXPECT_EQ(ReadoutLines13E2(1, false, 1408), 1476u);
  EXPECT_EQ(ReadoutLines13E2(1, true, 1408), 1460u);
  // 742,500,000 / (2998 x 546) = 453; one readout plus 1 us: 458; the slowest frames.
  EXPECT_EQ(MaxPrecise13E2(false, 2964, 2998, 546), 453u);
  EXPECT_EQ(MaxPrecise13E2(true, 2964, 2998, 546), 458u);
  EXPECT_EQ(MaxPrecise13E2(false, 2964, 2998, 0), 0u);
  EXPECT_EQ(MinPrecise13E2(true, 546, 546), 0u);
  EXPECT_EQ(MinPrecise13E2(false, 546, 546), 1u);
  EXPECT_EQ(MinPrecise13E2(false, 546, 0), 1u);
}

TEST(Model13E2Arithmetic, RegionsAlignToSixteenAndGrowToTheSmallestWindow) {
  struct Case {
    const char* what;
    RoiRect in, out;
  };
  const Case cases[] = {
      {"all zero: the whole mode", {0, 0, 0, 0}, {0, 0, 2848, 2848}},
      {"100 wide at the left edge grows right to 256", {0, 0, 100, 100}, {0, 0, 256, 112}},
      {"at the right edge it grows left", {2800, 100, 2848, 120}, {2592, 96, 2848, 128}},
      {"rows step by 16", {17, 33, 1000, 500}, {16, 32, 1008, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AlignRoi13E2(c.in, 2848, 2848), c.out);
  }
}

TEST(Model13E2Arithmetic, GainAndSequencerRowsFromAFloorOf100) {
  struct Case {
    uint32_t gain, code;
  };
  for (const Case& c : {Case{100, 0}, Case{200, 60}, Case{400, 120}, Case{50, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(uncooled_a::GainList541a(c.gain)),
              (Pairs{{0x1002, 0x3401}, {0x1007, 0x1400 | (c.code & 0xFF)}, {0x1007, 0x1500 | (c.code >> 8)},
                     {0x1002, 0x3400}}));
    EXPECT_EQ(PairsOf(SequencerGainList13E2(3, c.gain)), (Pairs{{0xEC52, 3}, {0xEC42, 0}, {0xEC43, c.code + 1}}));
  }
  EXPECT_EQ(PairsOf(SequencerExposureList13E2(2, 498450)), (Pairs{{0xEC52, 2}, {0xEC44, 0x0007}, {0xEC46, 0x9B12}}));
  EXPECT_EQ(ExposureOffset13E2(10000, 546, 0, true, true), 31u);  // trunc(546 x 4 / 74.25 + 2.53)
}

}  // namespace
}  // namespace ostrel::models::uncooled_e
