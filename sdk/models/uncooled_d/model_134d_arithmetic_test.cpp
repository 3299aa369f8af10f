// The 5312 x 4592 family's arithmetic against its numbers: exposure with its offset,
// frame length, shutter line, ticks and trigger-output delays (precise 0 and line length
// 0 rows among them), gain codes, line length and timing word by model, index, depth and
// interface, frame memory and line packing, region alignment, windows and mode lists of
// both models, frame-rate bounds and the thermometer.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/uncooled_a/chip_230b_test_support.h"
#include "models/uncooled_d/model_134d.h"

namespace ostrel::models::uncooled_d {
namespace {

using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;

// Each row is worked with a 74.25 MHz line clock and 20 ns ticks, 50 to the microsecond. For 10 ms
// at 1068 clocks a line, 3 us of offset leaves 9997 us: 9997 x 74.25 / 1068 + 0.5 gives 695 lines,
// and 9997 x 50 gives 499850 ticks.
TEST(Model134DArithmetic, ExposureTable) {
  struct Case {
    const char* what;
    ExposureInputs134D in;
    // The expected columns follow this order, and the braces in the table fill them by position.
    // Inserting or moving a field here silently shifts the numbers of the rows below, since nearly
    // all of them share one type.
    uint32_t offset, lines, vmax, shs, ticks, offset_ticks, readout, loop, delay1, delay2;
  };
  // Index 0 at 100 % over USB 3 in 8 bits: line length 1068, floor 4712 (H + 120).
  const auto in = [](uint32_t t, uint32_t hmax, uint32_t precise, bool trigger = false, uint32_t d1 = 0,
                     uint32_t d2 = 0) {
    // precise is a frame rate in tenths, so 100 means 10 fps: 74,250,000 / (10 x 1068) gives a
    // frame of 6952 lines and a loop of 5,000,000 ticks. The shutter line is the frame less the
    // exposure, 6952 - 695 = 6257.
    return ExposureInputs134D{.time_us = t, .hmax = hmax, .precise = precise, .vmax_floor = 4712, .height = 4592,
                              .index = 0, .trigger = trigger, .delay1_us = d1, .delay2_us = d2};
  };
  // The reduced case is built apart because the helper fixes index 0 and the full height. Its
  // offset of 33 us is the 2.46 us plus four lines of 574 clocks, about 30.9 us, cut to a whole
  // number; 33 x 50 gives the 1650 offset ticks.
  ExposureInputs134D reduced = in(2000000, 574, 100, true, 100, 200);
  // Index, floor and height have to change together: 2388 is the binned floor for a height of
  // 2288, H + 100. Leaving 4712 here would describe a readout that matches neither index.
  reduced.index = 1, reduced.vmax_floor = 2388, reduced.height = 2288;
  // In video mode the first delay counts back from the shutter line plus four lines, in whole
  // microseconds: (6257 + 4) x 1068 / 74.25 is 90057 us, or 4502850 ticks, and a delay of 500 us
  // makes it 89557 us, or 4477850. A delay beyond that point stops at 1 tick instead of wrapping.
  // In trigger mode the delays are plain conversions, 100 us to 5000 ticks.
  const Case cases[] = {
      {"10 ms at 10 fps", in(10000, 1068, 100), 3, 695, 6952, 6257, 499850, 150, 3388832, 5000000, 4502850, 0},
      {"at or below the offset: 1 us of ticks, one line", in(2, 1068, 100), 1, 1, 6952, 6951, 50, 50, 3388832,
       5000000, 5001950, 0},
      {"precise 0: the floor, no loop period", in(10000, 1068, 0), 3, 695, 4712, 4017, 499850, 150, 3388832, 0,
       2891850, 0},
      {"line length 0: one line, no division, no frame to cut to", in(10000, 0, 100), 3, 1, 4712, 4711, 499850, 150,
       0, 5000000, 1, 0},
      {"past the frame: lines + 10, shutter at 10", in(2000000, 1068, 100), 3, 139045, 139055, 10, 99999850, 150,
       3388832, 5000000, 10050, 0},
      {"trigger at index 1: four lines of offset, lines + 14, the delays themselves", reduced, 33, 258707, 258721,
       14, 99998350, 1650, 908350, 5000000, 5000, 10000},
      {"trigger at or below its 19 us offset", in(20, 1068, 100, true), 19, 1, 6952, 6951, 50, 950, 3388832, 5000000,
       0, 0},
      {"300 s: frame length at 24 bits, ticks saturated at 32", in(300000000, 1068, 100), 3, 20856741, 0xFFFFFF, 10,
       0xFFFFFFFF, 150, 3388832, 5000000, 10050, 0},
      {"video: delays past the start and the frame", in(10000, 1068, 100, false, 200000, 200000), 3, 695, 6952, 6257,
       499850, 150, 3388832, 5000000, 1, 4999750},
      {"video: delays inside the frame", in(10000, 1068, 100, false, 500, 700), 3, 695, 6952, 6257, 499850, 150,
       3388832, 5000000, 4477850, 35000},
  };
  // The two short exposures expect an offset one below the requested time, 2 to 1 and 20 to 19, so
  // 1 us or 50 ticks remain and the line count holds at 1. At 300 s the tick product passes 32
  // bits and the 20856741 lines pass 24 bits, so both results are held at their maximum while the
  // shutter line stays at 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exposure134D e = ExposureOf134D(c.in);
    EXPECT_EQ(e.offset_us, c.offset);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    EXPECT_EQ(e.exposure_ticks, c.ticks);
    EXPECT_EQ(e.offset_ticks, c.offset_ticks);
    EXPECT_EQ(e.readout_ticks, c.readout);
    EXPECT_EQ(e.loop_ticks, c.loop);
    EXPECT_EQ(e.delay1_ticks, c.delay1);
    EXPECT_EQ(e.delay2_ticks, c.delay2);
    // Readout lines depend on the height and not on the frame length: 4592 + 120 at index 0, and
    // 2350 for the one reduced case. That is why the readout ticks stay 3388832 when the exposure
    // stretches the frame: 50 x 1068 x 4712 / 74.25.
    EXPECT_EQ(e.readout_lines, c.in.index == 0 ? 4712u : 2350u);
  }
  // With unsigned arithmetic, one less than a time of 0 would become 0xFFFFFFFF, so zero needs its
  // own answer.
  EXPECT_EQ(ExposureOffset134D(false, 0, 1068, 0), 0u);  // t 0: no wrapped offset
}

// Two byte orders meet in this list. The 24-bit frame length and shutter go to the 0x10xx
// registers low byte first, with the byte's address in the upper half of the value (0xD4EF,
// 0xD5CD, 0xD6AB), while the 0xECxx registers take 32-bit values as two 16-bit halves, high half
// first.
TEST(Model134DArithmetic, ExposureListCarriesEveryValueHighHalfFirst) {
  // The digits differ from field to field so that a swapped half or a value sent to another
  // field's register shows up. The shutter is sent twice, as bytes in the 0x1004 rows and as
  // halves in 0xEC30 and 0xEC31, and the two copies must agree.
  const Exposure134D e{.vmax = 0xABCDEF, .shs = 0x123456, .exposure_ticks = 0x11112222, .offset_ticks = 0x3333,
                       .readout_ticks = 0x44445555, .loop_ticks = 0x66667777, .delay1_ticks = 0x88889999,
                       .delay2_ticks = 0xAAAABBBB};
  // The rows 0x3401 and 0x3400 bracket the sensor bytes of frame length and shutter, and the
  // 0xECxx rows come after the closing one. The comparison is exact, so a change of order fails as
  // well as a change of value.
  EXPECT_EQ(PairsOf(ExposureList134D(e)),
            (Pairs{{0x1002, 0x3401}, {0x1004, 0x4056}, {0x1004, 0x4134}, {0x1004, 0x4212},
                   {0x1002, 0xD4EF}, {0x1002, 0xD5CD}, {0x1002, 0xD6AB}, {0x1002, 0x3400},
                   {0xEC05, 0x1111}, {0xEC06, 0x2222}, {0xEC26, 0x3333}, {0xEC24, 0x4444},
                   {0xEC25, 0x5555}, {0xEC35, 0x6666}, {0xEC36, 0x7777}, {0xEC30, 0x0012},
                   {0xEC31, 0x3456}, {0xEC1C, 0x8888}, {0xEC1D, 0x9999}, {0xEC20, 0xAAAA},
                   {0xEC21, 0xBBBB}}));
}

// The code is 200 x log10(gain / 100), cut to a whole number: 150 % gives 35.2 and so 35, 200 %
// gives 60.2 and so 60. The floor at 100 % keeps the logarithm from going negative, or from being
// taken of zero.
TEST(Model134DArithmetic, GainCodesInTenthsOfADecibel) {
  struct Case {
    uint32_t gain, code;
  };
  // Below 100 % counts as 100 %.
  const Case cases[] = {{100, 0}, {150, 35}, {200, 60}, {1000, 200}, {10000, 400}, {50, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCode134D(c.gain), c.code);
    // The code is split over two byte rows, low byte first. Of these cases just 10000 % reaches
    // the second one: 400 is 0x190, sent as 0x1490 and 0x1501.
    EXPECT_EQ(PairsOf(GainList134D(c.gain)), (Pairs{{0x1002, 0x3401},
                                                   {0x1007, 0x1400 | (c.code & 0xFF)},
                                                   {0x1007, 0x1500 | (c.code >> 8)},
                                                   {0x1002, 0x3400}}));
  }
}

// The line length is the base x 100 / percent, cut to a whole number, raised to the next even
// number if odd and capped at 0xFFFE, which is itself even. At 43 %, 1067 x 100 / 43 gives 2481
// and so 2482; at 42 % it gives 2540, which stays.
TEST(Model134DArithmetic, LineLengthAndTimingWordByModelIndexDepthAndInterface) {
  using M = Model134D;
  struct Case {
    const char* what;
    BandwidthInputs134D in;
    // base is the line length before the percentage and the rounding to even, which is why 1067
    // stands beside 1068 and 573 beside 574. Deep samples double the base, so 2134 needs no
    // rounding.
    uint32_t floor, base, hmax;
    // g and h are the high and low parts of one timing word, and 15 with 0xFF is the largest value
    // in the table. The word depends on more than the line length: 574 gives 2, 0x40 on the
    // reduced 134D but 1, 0x29 on the 134F.
    uint8_t g, h;
  };
  // The floor follows model, index and skip flag. Binning at index 2 doubles the height first, 2 x
  // 1144 + 100 = 2388, the same as index 1 with 2288 + 100. Skipping on the 134D uses a fixed
  // 2740, and the 134F expects 2760 with the flag set or clear.
  const Case cases[] = {
      {"134D full, USB 3, 8 bits: 1067 made even", {M::k134D, 0, 4592, false, true, false, 100}, 4712, 1067, 1068, 4,
       0x28},
      {"full, deep", {M::k134D, 0, 4592, false, true, true, 100}, 4712, 2134, 2134, 11, 0x18},
      {"full at 13 %", {M::k134D, 0, 4592, false, true, false, 13}, 4712, 1067, 8208, 15, 0xFF},
      {"full at 42 %: at the top threshold", {M::k134D, 0, 4592, false, true, false, 42}, 4712, 1067, 2540, 15, 0xFF},
      {"full at 43 %: just below it", {M::k134D, 0, 4592, false, true, false, 43}, 4712, 1067, 2482, 13, 0x7C},
      {"full at 255 %: below every threshold", {M::k134D, 0, 4592, false, true, false, 255}, 4712, 1067, 418, 0, 0},
      {"USB 2 full", {M::k134D, 0, 4592, false, false, false, 100}, 4712, 12670, 12670, 15, 0xFF},
      {"USB 2 full deep: doubled", {M::k134D, 0, 4592, false, false, true, 100}, 4712, 25340, 25340, 15, 0xFF},
      {"USB 2 deep at 1 %: capped", {M::k134D, 0, 4592, false, false, true, 1}, 4712, 25340, 0xFFFE, 15, 0xFF},
      {"percent 0: the longest line, no division", {M::k134D, 0, 4592, false, true, false, 0}, 4712, 1067, 0xFFFE,
       15, 0xFF},
      {"USB 2 reduced", {M::k134D, 1, 2288, false, false, false, 100}, 2388, 6804, 6804, 15, 0xFF},
      {"USB 2 reduced deep", {M::k134D, 2, 1144, false, false, true, 100}, 2388, 13608, 13608, 15, 0xFF},
      {"134D index 1 binning: H + 100, reduced column", {M::k134D, 1, 2288, false, true, false, 100}, 2388, 573, 574,
       2, 0x40},
      {"134D index 1 skipping", {M::k134D, 1, 2288, true, true, false, 100}, 2740, 573, 574, 2, 0x40},
      {"134D index 2 binning: 2H + 100", {M::k134D, 2, 1144, false, true, false, 100}, 2388, 573, 574, 2, 0x40},
      {"134D index 2 skipping", {M::k134D, 2, 1144, true, true, false, 100}, 2740, 573, 574, 2, 0x40},
      {"134D index 1 deep", {M::k134D, 1, 2288, false, true, true, 100}, 2388, 1146, 1146, 4, 0xBF},
      {"134F index 1: floor 2760, full column", {M::k134F, 1, 2288, false, true, false, 100}, 2760, 573, 574, 1,
       0x29},
      {"134F index 2 deep", {M::k134F, 2, 1144, true, true, true, 100}, 2760, 1146, 1146, 4, 0x28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bandwidth134D b = BandwidthOf134D(c.in);
    EXPECT_EQ(b, (Bandwidth134D{c.floor, c.base, c.hmax, c.g, c.h}));
  }
  // The line length 1068 is 0x042C and goes out low byte first, 0xD82C then 0xD904, inside the
  // 0x3401 and 0x3400 pair. The timing word 4, 0x28 then follows in three places, each time behind
  // a row with 0x73.
  EXPECT_EQ(PairsOf(BandwidthList134D(BandwidthOf134D(cases[0].in))),
            (Pairs{{0x1002, 0x3401}, {0x1002, 0xD82C}, {0x1002, 0xD904}, {0x1002, 0x3400}, {0x1008, 0x4C73},
                   {0x1008, 0x4E28}, {0x1008, 0x4F04}, {0x1008, 0x7473}, {0x1008, 0x7628}, {0x1008, 0x7704},
                   {0x1008, 0x9C73}, {0x1008, 0x9E28}, {0x1008, 0x9F04}}));
}

// A slot is the frame's bytes plus 4096, and the count is 512,000,000 / slot, cut, minus one. The
// full 8-bit frame takes 5312 x 4592 + 4096 = 24396800 bytes; 20 slots fit, so the count is 19.
TEST(Model134DArithmetic, FrameMemoryAndLinePacking) {
  struct Case {
    const char* what;
    uint32_t w, h;
    bool deep, realtime;
    uint32_t slot;
    uint16_t count;
    Pairs ring;
    uint16_t packing, rows;
  };
  // The ring rows carry 32-bit values low half first: 0x01744400 is the slot size and 0x1BA10C00
  // is 19 slots. Packing counts whole 1024-byte blocks in the low byte and the rest in units of 16
  // bytes above it: 5312 is 5 blocks and 192 bytes, so 12 and 5. Rows count the partial block too,
  // 6 x 4592, while 1024 columns have no rest and need one block a line.
  const Case cases[] = {
      {"full frame, 8 bits", 5312, 4592, false, false, 24396800, 19,
       {{0xB600, 19}, {0xB800, 0x4400}, {0xBA00, 0x0174}, {0xBC00, 0x0C00}, {0xBE00, 0x1BA1}}, 12 * 256 + 5,
       6 * 4592},
      {"full frame, deep", 5312, 4592, true, false, 48789504, 9,
       {{0xB600, 9}, {0xB800, 0x7800}, {0xBA00, 0x02E8}, {0xBC00, 0x3800}, {0xBE00, 0x1A2C}}, 24 * 256 + 10,
       11 * 4592},
      {"real time: no ring count", 5312, 4592, false, true, 24396800, 19,
       {{0xB600, 0}, {0xB800, 0x4400}, {0xBA00, 0x0174}, {0xBC00, 0x0C00}, {0xBE00, 0x1BA1}}, 12 * 256 + 5,
       6 * 4592},
      {"1024 columns: whole blocks only", 1024, 32, false, false, 1024 * 32 + 4096, uint16_t(512000000 / 36864 - 1),
       {}, 1, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameMemory134D m = FrameMemoryOf134D(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(m.slot_bytes, c.slot);
    EXPECT_EQ(m.count, c.count);
    // An empty ring in the table means the row does not check the ring, not that the ring is
    // expected to be empty. In real time just the 0xB600 row turns to 0; the count member keeps
    // its 19.
    if (!c.ring.empty()) EXPECT_EQ(PairsOf(m.ring), c.ring);
    EXPECT_EQ(m.packing, c.packing);
    EXPECT_EQ(m.packing_rows, c.rows);
  }
}

// The regions asked for are grown to at least 256 x 32 and kept inside the frame of their index.
// Growth goes right and down where there is room, otherwise back from the far edge: the left edge
// 5056 is 5312 - 256, and the top 2248 is 2280 - 32.
TEST(Model134DArithmetic, RegionAlignmentAndItsWindow) {
  struct Case {
    const char* what;
    uint8_t index;
    RoiRect in, aligned;
  };
  // A rectangle of four zeros stands for the whole frame of the given index, so the index has to
  // be right even when no region is set. Top edges are rounded down to a multiple of 8, as 100 to
  // 96 shows.
  const Case cases[] = {
      {"all zero: the full frame", 0, {0, 0, 0, 0}, {0, 0, 5312, 4592}},
      {"all zero at index 2", 2, {0, 0, 0, 0}, {0, 0, 1312, 1144}},
      {"100 wide at the right edge: widened to the left", 0, {5200, 100, 5300, 200}, {5056, 96, 5312, 200}},
      {"small at the top left: widened right and down", 0, {10, 10, 20, 20}, {0, 8, 256, 40}},
      {"low at the bottom: grown upward", 1, {0, 2270, 640, 2280}, {0, 2248, 640, 2280}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RoiRect r = AlignRoi134D(c.in, c.index);
    EXPECT_EQ(r.left, c.aligned.left);
    EXPECT_EQ(r.top, c.aligned.top);
    EXPECT_EQ(r.right, c.aligned.right);
    EXPECT_EQ(r.bottom, c.aligned.bottom);
  }

  struct WinCase {
    const char* what;
    Model134D model;
    uint8_t index;
    bool skip;
    RoiRect in;
    uint32_t w, h, x, y;
  };
  // Where columns count from the right, x is the readout width less the region's right edge: 5312
  // - 2000 = 3312 at full size, 2640 - 2000 = 640 when binning at index 1. Where they count from
  // the left, x is the left edge itself. The y value is the top edge in both cases.
  const WinCase windows[] = {
      {"all zero: the full frame", Model134D::k134D, 0, false, {0, 0, 0, 0}, 5312, 4592, 0, 0},
      {"134D counts columns from the right", Model134D::k134D, 0, false, {1000, 200, 2000, 400}, 1000, 200, 3312, 200},
      {"134D binning at index 1: from the right", Model134D::k134D, 1, false, {1000, 200, 2000, 400}, 1000, 200, 640,
       200},
      {"134D skipping at index 1: from the left", Model134D::k134D, 1, true, {1000, 200, 2000, 400}, 1000, 200, 1000,
       200},
      {"134D skipping at index 0: the skip flag does not count", Model134D::k134D, 0, true, {1000, 200, 2000, 400},
       1000, 200, 3312, 200},
      {"134F: from the left", Model134D::k134F, 0, false, {1000, 200, 2000, 400}, 1000, 200, 1000, 200},
  };
  for (const WinCase& c : windows) {
    SCOPED_TRACE(c.what);
    const Window134D w = WindowOfRegion134D(c.model, c.in, c.index, c.skip);
    EXPECT_EQ(w.w, c.w);
    EXPECT_EQ(w.h, c.h);
    EXPECT_EQ(w.x, c.x);
    EXPECT_EQ(w.y, c.y);
  }
}

// With a sensor window, the 0x1003 rows hold x, y, width and height, each low byte first: 5312 +
// 16 is 0x14D0, sent as 0x24D0 and 0x2514. Binning at index 2 works in doubled units, so x 16
// becomes 0x20 and the width 2 x 1312 + 16 = 2640.
TEST(Model134DArithmetic, WindowWritesByModelIndexAndSkip) {
  using M = Model134D;
  struct Case {
    const char* what;
    M model;
    uint8_t index;
    bool skip;
    Window134D win;
    Pairs list;
    Pairs singles;
    // Rows outside the list are separate writes, and their order against the list matters to the
    // test: the 134D expects them after it, the reduced 134F before it.
    bool singles_first;
  };
  // The reduced skipping cases send no sensor window, so the position is applied through 0x0A00
  // and 0x0B00: at index 1, 100 / 4 + 3 = 28 and 8 + 46 = 54. At index 2 the 134F is given the
  // doubled size, 1312 / 2 = 656 groups of four columns and 2 x 1144 = 2288 lines, with offsets 16
  // / 2 + 2 = 10 and 2 x 8 + 46 = 62.
  const Case cases[] = {
      {"134D full: sensor window W + 16, H + 40",
       M::k134D, 0, false, {5312, 4592, 0, 0},
       {{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300}, {0x1003, 0x24D0},
        {0x1003, 0x2514}, {0x1003, 0x2618}, {0x1003, 0x2712}, {0x0800, 1328}, {0x0900, 4592}, {0x0A00, 2},
        {0x0B00, 76}},
       {}, false},
      {"134D index 2 binning: doubled sensor window, H + 20",
       M::k134D, 2, false, {1312, 1144, 16, 8},
       {{0x1003, 0x0403}, {0x1003, 0x2020}, {0x1003, 0x2100}, {0x1003, 0x2210}, {0x1003, 0x2300}, {0x1003, 0x2450},
        {0x1003, 0x250A}, {0x1003, 0x2604}, {0x1003, 0x2709}, {0x0800, 328}, {0x0900, 1144}},
       {{0x0A00, 0}, {0x0B00, 20}}, false},
      {"134D index 1 binning", M::k134D, 1, false, {2640, 2288, 0, 0},
       {{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300}, {0x1003, 0x2460},
        {0x1003, 0x250A}, {0x1003, 0x2604}, {0x1003, 0x2709}, {0x0800, 660}, {0x0900, 2288}},
       {{0x0A00, 2}, {0x0B00, 46}}, false},
      {"134D index 1 skipping: FPGA offsets", M::k134D, 1, true, {2640, 2288, 100, 8},
       {{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 660}, {0x0900, 2288}},
       {{0x0A00, 28}, {0x0B00, 54}}, false},
      {"134D index 2 skipping", M::k134D, 2, true, {1312, 1144, 100, 8},
       {{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 328}, {0x0900, 1144}},
       {{0x0A00, 25}, {0x0B00, 28}}, false},
      {"134F full: the FPGA crops columns",
       M::k134F, 0, false, {5312, 4592, 16, 8},
       {{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2208}, {0x1003, 0x2300}, {0x1003, 0x24DC},
        {0x1003, 0x2514}, {0x1003, 0x2618}, {0x1003, 0x2712}, {0x0800, 1328}, {0x0900, 4592}, {0x0A00, 6},
        {0x0B00, 75}},
       {}, false},
      {"134F index 1", M::k134F, 1, false, {2640, 2288, 16, 8},
       {{0x0800, 660}, {0x0900, 2288}, {0x0A00, 6}, {0x0B00, 54}},
       {{0x1003, 0x0400}, {0x1003, 0x0500}}, true},
      {"134F index 2: the FPGA halves the 2 x 2 readout", M::k134F, 2, false, {1312, 1144, 16, 8},
       {{0x0800, 656}, {0x0900, 2288}, {0x0A00, 10}, {0x0B00, 62}},
       {{0x1003, 0x0400}, {0x1003, 0x0500}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowWrites134D w = WindowWrites134DOf(c.model, c.index, c.skip, c.win);
    EXPECT_EQ(PairsOf(w.list), c.list);
    Pairs singles;
    // single_count says how many entries of singles are in use, so the loop stops there and the
    // rest is not compared.
    for (uint8_t i = 0; i < w.single_count; ++i) singles.push_back({w.singles[i][0], w.singles[i][1]});
    EXPECT_EQ(singles, c.singles);
    EXPECT_EQ(w.singles_first, c.singles_first);
  }
}

// The full 134D list has 16 rows. At the reduced indexes a 17th comes in at position 13, ahead of
// the last three: 0x1F03 on the 134D, whose value equals the readout height (0x08F0 is 2288,
// 0x0478 is 1144), and a 0x1008 row on the 134F.
TEST(Model134DArithmetic, ModeListsByModelIndexAndSkip) {
  using M = Model134D;
  EXPECT_EQ(PairsOf(ModeList134D(M::k134D, 0, false)),
            (Pairs{{0x1002, 0x3C00}, {0x1002, 0xD0D0}, {0x1002, 0xD114}, {0x1002, 0xD2D0}, {0x1002, 0xD314},
                   {0x1002, 0xE202}, {0x1002, 0xE304}, {0x1002, 0xE502}, {0x1002, 0xE606}, {0x1004, 0x3E33},
                   {0x1007, 0x2119}, {0x1007, 0x22B2}, {0x1007, 0x4686}, {0x0400, 0}, {0x0D00, 0}, {0x0E00, 0}}));
  EXPECT_EQ(PairsOf(ModeList134D(M::k134D, 2, false)),
            (Pairs{{0x1002, 0x3C10}, {0x1002, 0xD0D0}, {0x1002, 0xD108}, {0x1002, 0xD2D0}, {0x1002, 0xD308},
                   {0x1002, 0xE204}, {0x1002, 0xE30C}, {0x1002, 0xE504}, {0x1002, 0xE610}, {0x1004, 0x3E4B},
                   {0x1007, 0x21C9}, {0x1007, 0x22B0}, {0x1007, 0x4632}, {0x1F03, 0x0478}, {0x0400, 3},
                   {0x0D00, 1}, {0x0E00, 4}}));
  // Skipping and binning at the same index differ at both ends of the list: the first row is
  // 0x3C08 against 0x3C10, and the closing 0x0E00 row is 0 against 4.
  const Pairs skip2 = PairsOf(ModeList134D(M::k134D, 2, true));
  EXPECT_EQ(skip2.front(), (std::array<uint32_t, 2>{0x1002, 0x3C08}));
  EXPECT_EQ(skip2.back(), (std::array<uint32_t, 2>{0x0E00, 0}));
  const Pairs bin1 = PairsOf(ModeList134D(M::k134D, 1, false));
  EXPECT_EQ(bin1.front(), (std::array<uint32_t, 2>{0x1002, 0x3C10}));
  EXPECT_EQ(bin1[13], (std::array<uint32_t, 2>{0x1F03, 0x08F0}));
  EXPECT_EQ(PairsOf(ModeList134D(M::k134F, 2, false)),
            (Pairs{{0x1002, 0x3C08}, {0x1002, 0xD068}, {0x1002, 0xD10A}, {0x1002, 0xD268}, {0x1002, 0xD30A},
                   {0x1002, 0xE204}, {0x1002, 0xE308}, {0x1002, 0xE502}, {0x1002, 0xE60C}, {0x1004, 0x3E4B},
                   {0x1007, 0x210D}, {0x1007, 0x22B1}, {0x1007, 0x4643}, {0x1008, 0x0D04}, {0x0400, 3},
                   {0x0D00, 1}, {0x0E00, 1}}));
  EXPECT_EQ(PairsOf(ModeList134D(M::k134F, 0, false)).size(), 16u);  // no 0x1008 row at index 0

  // At index 0 there is nothing to bin or skip, so switching must write nothing. At the reduced
  // indexes the order turns round with the direction: skipping clears 0x0D00 before the sensor
  // row, binning writes the sensor row before it sets 0x0D00 and 0x0E00.
  EXPECT_TRUE(BinSkipList134D(0, true).triples().empty());
  EXPECT_EQ(PairsOf(BinSkipList134D(1, true)), (Pairs{{0x0D00, 0}, {0x1002, 0x3C08}}));
  EXPECT_EQ(PairsOf(BinSkipList134D(2, false)), (Pairs{{0x1002, 0x3C10}, {0x0D00, 1}, {0x0E00, 4}}));
}

TEST(Model134DArithmetic, StartListsAndTriggerEnable) {
  ASSERT_EQ(StartListA134D().size(), 19u);
  EXPECT_EQ(StartListA134D().back(), (HwTriple{kTargetWait, kTargetWait, 10}));
  const auto b = StartListB134D();
  // The size is asserted before the ends are read, because front and back on an empty span are
  // undefined.
  ASSERT_EQ(b.size(), 329u);
  EXPECT_EQ(b.front(), (HwTriple{kTargetFpga, 0x1002, 0x04A8}));
  EXPECT_EQ(b.back(), (HwTriple{kTargetFpga, 0x101A, 0xBC85}));
  // Window order, and every row the mode lists rewrite is there.
  for (size_t i = 1; i < b.size(); ++i) EXPECT_LE(b[i - 1].reg, b[i].reg) << i;
  // These nine values are also rows of the 134D's index 0 mode list, so the start table and that
  // list agree on the full-size readout. A change to one of them has to be made in both places.
  for (const auto& [reg, value] : Pairs{{0x1002, 0xD0D0}, {0x1002, 0xD114}, {0x1002, 0xD2D0}, {0x1002, 0xD314},
                                        {0x1002, 0xE502}, {0x1004, 0x3E33}, {0x1007, 0x2119}, {0x1007, 0x22B2},
                                        {0x1007, 0x4686}}) {
    // Pairs hold 32-bit numbers while a triple holds 16-bit ones, hence the casts before the
    // search.
    EXPECT_NE(std::find(b.begin(), b.end(), HwTriple{kTargetFpga, uint16_t(reg), uint16_t(value)}), b.end())
        << reg << " " << value;
  }
  ASSERT_EQ(StartListC134D().size(), 15u);
  EXPECT_EQ(StartListC134D()[6], (HwTriple{kTargetFpga, 0x1006, 0x0000}));
  ASSERT_EQ(StartListD134D().size(), 5u);
  EXPECT_EQ(StartListD134D().back(), (HwTriple{kTargetFpga, 0xEE00, 1}));
  // Both directions send seven rows. The 0x1006 sensor row changes first, a wait of 5 follows, and
  // 0xEC00 comes last, so the FPGA switch is not written until the sensor row has had that wait.
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    const HwList l = TriggerEnableList134D(on);
    ASSERT_EQ(l.triples().size(), 7u);
    EXPECT_EQ(l.triples()[2], (HwTriple{kTargetFpga, 0x1006, uint16_t(on ? 0x000A : 0)}));
    EXPECT_EQ(l.triples()[4], (HwTriple{kTargetWait, kTargetWait, 5}));
    EXPECT_EQ(l.triples()[6], (HwTriple{kTargetFpga, 0xEC00, uint16_t(on ? 1 : 0)}));
  }
}

// Rates are in tenths of a frame per second, cut down: 742,500,000 / (4712 x 1068) is 147.5, so
// 147 or 14.7 fps. The minimum is 1 in video mode and 0 in trigger mode.
TEST(Model134DArithmetic, FrameRateBoundsAndThermometer) {
  struct Case {
    const char* what;
    bool trigger;
    uint32_t readout, floor, hmax, base, max, min;
  };
  // The reduced trigger row shows which line count applies there: 742,500,000 / (2350 x 574) gives
  // 550, while the floor of 2388 would give 541. A line length of 0 has to answer a maximum of 0
  // instead of dividing.
  const Case cases[] = {
      {"video, full, USB 3", false, 4712, 4712, 1068, 1067, 147, 1},
      {"video, USB 2 deep: min still 1", false, 4712, 4712, 25340, 25340, 6, 1},
      {"trigger, full", true, 4712, 4712, 1068, 1067, 147, 0},
      {"trigger, reduced: R 2350", true, 2350, 2388, 574, 573, 550, 0},
      {"video, line length 0: no division", false, 4712, 4712, 0, 1067, 0, 1},
      {"video, base 0: no division", false, 4712, 4712, 1068, 0, 147, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MaxFrameRate134D(c.trigger, c.readout, c.floor, c.hmax), c.max);
    EXPECT_EQ(MinFrameRate134D(c.trigger, c.hmax, c.base), c.min);
  }
  // The reading rises by about 7.6 for each raw count, (1891 - 1) / (300 - 52), and crosses zero
  // just below 52. The result must therefore be signed, as the raw value 40 shows.
  EXPECT_EQ(Temperature134D(300), 1891);
  EXPECT_EQ(Temperature134D(52), 1);
  EXPECT_EQ(Temperature134D(40), -89);  // truncated toward zero
}

}  // namespace
}  // namespace ostrel::models::uncooled_d
