// CM2809 / CM2810 register arithmetic by tables of cases: exposure, gain, frame timing,
// frame memory, window, region and sequencer lists, each without a camera.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "models/common/cm2809_driver.h"

namespace ostrel::models::group2 {
namespace {

using Rows = std::vector<std::pair<uint16_t, uint16_t>>;

// Flattens a list to register and value pairs in write order. The callers compare whole vectors,
// so a missing, extra or reordered row fails a case just as a wrong value does.
Rows Cm2809RowsOf(const HwList& list) {
  Rows rows;
  for (const HwTriple& t : list.triples()) {
    // The pair drops the target, so it has to be checked here. The check is non-fatal: a row for
    // another target fails the test but still lands in the result.
    EXPECT_EQ(t.target, kTargetFpga);
    rows.emplace_back(t.reg, t.value);
  }
  return rows;
}

// The FPGA rows after the shutter rows: frame length, readout ticks L x (frame - shutter),
// exposure ticks L x shutter, and L x minimum frame length.
Rows Cm2809TimingRows(uint32_t vmax, std::pair<uint16_t, uint16_t> readout,
                      std::pair<uint16_t, uint16_t> exposure, std::pair<uint16_t, uint16_t> floor) {
  // Each 32-bit quantity is split into a high word and then a low word. The frame length 61877
  // becomes 0 and 61877, while 3,712,502 becomes 56 and 42,486. The row at 0xEC24 is 0 in each
  // case, and the minimum-frame product goes to 0xEC0C and 0xEC25, which are not neighbours.
  return {{0x0500, vmax >> 16},
          {0x0600, vmax & 0xFFFF},
          {0xEC05, readout.first},
          {0xEC06, readout.second},
          {0xEC30, exposure.first},
          {0xEC31, exposure.second},
          {0xEC24, 0},
          {0xEC0C, floor.first},
          {0xEC25, floor.second}};
}

// Lines are the exposure in clock ticks divided by the line length, rounded to nearest: 10,000 us
// x 74.25 / 1200 = 618.75 gives 619 on the CM2809, and 10,000 x 72 / 1200 gives 600 on the CM2810.
// The shutter is the frame length minus those lines, 4676 - 619 = 4057, so a longer exposure means
// a smaller shutter value.
TEST(Cm2809Arithmetic, Exposure) {
  // `precise` is the frame rate in tenths of a frame per second, so 140 means 14.0. `frame` is the
  // length this rate asks for, held at `min_frame` or above and made even. `vmax` is the length
  // really written; it exceeds `frame` only when the exposure does not fit. In that case it
  // becomes lines + 2 and the shutter stays at 12, as with 61875 lines, which give 61877.
  struct Case {
    const char* name;
    const Cm2809Row* row;
    uint32_t time_us, line_length, min_frame, precise;
    uint32_t lines, frame, vmax, shutter;
    std::pair<uint16_t, uint16_t> readout, exposure, floor;
  };
  // The word pairs are products with the line length. In the first case 1200 x 619 = 742,800 = 11
  // x 65536 + 21904 for the readout, 1200 x 4057 = 4,868,400 = 74 x 65536 + 18736 for the
  // exposure, and 1200 x 4676 = 5,611,200 = 85 x 65536 + 40640 for the floor. A line length of 0
  // must not divide: it yields the two-line minimum and zero products.
  const Case cases[] = {
      // 742,500,000 / 168,000 = 4419, below the full window's 4676.
      {"CM2809 precise 140, 10 ms",
       &kCm2809,
       10000,
       1200,
       4676,
       140,
       619,
       4676,
       4676,
       4057,
       {11, 21904},
       {74, 18736},
       {85, 40640}},
      {"CM2809 odd frame raised to even",
       &kCm2809,
       10000,
       1200,
       4224,
       140,
       619,
       4420,
       4420,
       3801,
       {11, 21904},
       {69, 39216},
       {77, 22528}},
      {"CM2809 precise 0 takes the minimum frame",
       &kCm2809,
       10000,
       1200,
       4676,
       0,
       619,
       4676,
       4676,
       4057,
       {11, 21904},
       {74, 18736},
       {85, 40640}},
      {"CM2809 line length 0",
       &kCm2809,
       10000,
       0,
       4676,
       140,
       2,
       4676,
       4676,
       4674,
       {0, 0},
       {0, 0},
       {0, 0}},
      {"CM2809 longer than the frame",
       &kCm2809,
       1000000,
       1200,
       4676,
       140,
       61875,
       4676,
       61877,
       12,
       {1132, 51248},
       {0, 14400},
       {85, 40640}},
      // 1200 x 3,712,490 passes 32 bits: the readout ticks saturate instead of wrapping.
      {"CM2809 60 s saturates the readout ticks",
       &kCm2809,
       60000000,
       1200,
       4676,
       140,
       3712500,
       4676,
       3712502,
       12,
       {0xFFFF, 0xFFFF},
       {0, 14400},
       {85, 40640}},
      // t x 74.25 / 2 is past 2^32 lines: counted as 0, then the two-line minimum.
      {"CM2809 2^32 lines count as 0",
       &kCm2809,
       4000000000u,
       2,
       4676,
       0,
       2,
       4676,
       4676,
       4674,
       {0, 4},
       {0, 9348},
       {0, 9352}},
      {"CM2810 precise 140, 10 ms",
       &kCm2810,
       10000,
       1200,
       4136,
       140,
       600,
       4286,
       4286,
       3686,
       {10, 64640},
       {67, 32288},
       {75, 48000}},
      {"CM2810 precise 0",
       &kCm2810,
       10000,
       1200,
       4136,
       0,
       600,
       4136,
       4136,
       3536,
       {10, 64640},
       {64, 48896},
       {75, 48000}},
      {"CM2810 line length 0",
       &kCm2810,
       10000,
       0,
       4136,
       140,
       2,
       4136,
       4136,
       4134,
       {0, 0},
       {0, 0},
       {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2809Exposure e =
        Cm2809ExposureOf(*c.row, c.time_us, {c.line_length, c.min_frame, c.precise});
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shutter, c.shutter);
    // The expected rows are built from the table's shutter, not from the computed one, so an error
    // in the calculation cannot cancel itself out in the register rows.
    const uint32_t s = c.shutter;
    Rows expected;
    // The row's address picks the shutter encoding. The CM2809 takes three writes to 0x1004, with
    // 0x40, 0x41 and 0x42 in the upper byte and one shutter byte in the lower. 4057 is 0x0FD9 and
    // gives 0x40D9, 0x410F and 0x4200.
    if (c.row == &kCm2809) {
      expected = {{0x1004, 0x4000 | (s & 0xFF)},
                  {0x1004, 0x4100 | ((s >> 8) & 0xFF)},
                  {0x1004, 0x4200 | (s >> 16)}};
    } else {
      // The CM2810 has only two shutter bytes here, both written to 0x1000. 3686 is 0x0E66 and
      // gives 0x0E66 and 0x0F0E.
      expected = {{0x1000, 0x0E00 | (s & 0xFF)}, {0x1000, 0x0F00 | ((s >> 8) & 0xFF)}};
    }
    const Rows timing = Cm2809TimingRows(c.vmax, c.readout, c.exposure, c.floor);
    // The shutter rows have to come first, followed by the timing rows, because the comparison is
    // order-sensitive.
    expected.insert(expected.end(), timing.begin(), timing.end());
    EXPECT_EQ(Cm2809RowsOf(e.list), expected);
  }
}

// Gain is a percentage, and 0 counts as 100. The decibel form is 200 x log10(gain / 100) cut to an
// integer: 200 gives 60 and 5000 gives 339; gains under 100 give 0. The inverse form is 2047 -
// 2047 x 100 / (gain x 1.5) with an integer quotient: 100 gives 2047 - 1364 = 683 and 1000 gives
// 2047 - 136 = 1911.
TEST(Cm2809Arithmetic, Gain) {
  struct Case {
    Cm2809Gain form;
    uint16_t gain, code;
  };
  const Case cases[] = {
      {Cm2809Gain::kTenthDecibel, 100, 0},
      {Cm2809Gain::kTenthDecibel, 200, 60},
      {Cm2809Gain::kTenthDecibel, 1000, 200},
      {Cm2809Gain::kTenthDecibel, 5000, 339},
      {Cm2809Gain::kTenthDecibel, 0, 0},
      {Cm2809Gain::kTenthDecibel, 50, 0},
      {Cm2809Gain::kInverse2047, 100, 683},
      {Cm2809Gain::kInverse2047, 1000, 1911},
      {Cm2809Gain::kInverse2047, 0, 683},
      // g x 1.5 past 16 bits: the divisor saturates at 65535 rather than wrapping to 0.
      {Cm2809Gain::kInverse2047, 43691, 2044},
      {Cm2809Gain::kInverse2047, 65535, 2044},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(Cm2809GainCode(c.form, c.gain), c.code);
    const uint16_t lo = c.code & 0xFF;
    // The decibel code has nine bits, so the second write carries bit 8 alone: 339 is 0x153 and
    // gives 0x1453 and 0x1501.
    if (c.form == Cm2809Gain::kTenthDecibel) {
      EXPECT_EQ(Cm2809RowsOf(Cm2809GainList(c.form, c.gain)),
                (Rows{{0x1007, 0x1400 | lo}, {0x1007, 0x1500 | ((c.code >> 8) & 1)}}));
    } else {
      // The inverse code keeps four bits in its upper part, and the same code is written twice, at
      // 0x26 / 0x27 and again at 0x28 / 0x29. 683 is 0x2AB and gives 0x26AB, 0x2702, 0x28AB and
      // 0x2902.
      const uint16_t hi = (c.code >> 8) & 0xF;
      EXPECT_EQ(Cm2809RowsOf(Cm2809GainList(c.form, c.gain)), (Rows{{0x1000, 0x2600 | lo},
                                                                    {0x1000, 0x2700 | hi},
                                                                    {0x1000, 0x2800 | lo},
                                                                    {0x1000, 0x2900 | hi}}));
    }
  }
}

// Bandwidth: line length at 100 % by mode, speed and depth, the even line length of
// the percentage and the transfer register.
TEST(Cm2809Arithmetic, Cm2809FrameTiming) {
  // `full_line` is the length at 100 % before any rounding; `line_length` is that length x 100 /
  // `percent`, made even and capped at 65534, the largest even 16-bit value. A lower percentage
  // therefore lengthens the line and slows the readout.
  struct Case {
    const Cm2809Row* row;
    uint8_t mode;
    uint32_t height;
    bool usb3, deep;
    uint8_t percent;
    uint32_t min_frame, full_line, line_length;
    uint16_t transfer;
  };
  // The minimum frame is the height plus a blanking that can depend on the mode: 4496 + 180 = 4676
  // in CM2809 mode 0, but 2240 + 140 = 2380 in its mode 1. A region shortens it as well, 32 + 180
  // = 212. The transfer value is four times larger for deep samples and twelve times larger on USB
  // 2: 500, 2000, 6000 and 24000. At 7 % a line of 5904 would become 84,342 and is capped.
  const Case cases[] = {
      {&kCm2809, 0, 4496, true, false, 100, 4676, 781, 782, 500},  // 781 rounded up to even
      {&kCm2809, 0, 4496, true, false, 1, 4676, 781, 65534, 500},  // 78,100 held at 65534
      {&kCm2809, 0, 4496, true, false, 50, 4676, 781, 1562, 500},
      {&kCm2809, 0, 32, true, true, 100, 212, 2496, 2496, 2000},
      {&kCm2809, 1, 2240, false, false, 100, 2380, 3950, 3950, 6000},
      {&kCm2809, 1, 2240, false, true, 100, 2380, 12000, 12000, 24000},
      {&kCm2810, 0, 3956, true, false, 100, 4136, 1200, 1200, 500},
      {&kCm2810, 1, 1978, true, true, 50, 2158, 2000, 4000, 2000},
      {&kCm2810, 2, 1318, false, false, 100, 1498, 2952, 2952, 6000},
      {&kCm2810, 2, 1318, false, true, 7, 1498, 5904, 65534, 24000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.row->frame.label << " mode " << int(c.mode) << " " << int(c.percent));
    const Cm2809FrameTiming t =
        Cm2809FrameTimingOf(*c.row, {c.mode, c.height, c.usb3, c.deep, c.percent});
    EXPECT_EQ(t.min_frame, c.min_frame);
    EXPECT_EQ(t.full_line, c.full_line);
    EXPECT_EQ(t.line_length, c.line_length);
    EXPECT_EQ(t.transfer, c.transfer);
  }
}

// Both bounds are in tenths of a frame per second. The maximum is numerator / (minimum frame x
// line length): 742,500,000 / (4676 x 782) gives 203, or 20.3 frames per second.
TEST(Cm2809Arithmetic, FrameRateBounds) {
  struct Case {
    uint32_t numerator, min_frame, line_length, full_line, max, min;
  };
  // The zero cases guard the divisions: a zero line or frame length gives a maximum of 0, while a
  // zero full line gives a minimum of 1. The minimum does not depend on the minimum frame, so the
  // last case still expects 19.
  for (const Case& c :
       {Case{742500000, 4676, 782, 781, 203, 30}, Case{720000000, 4136, 1200, 1200, 145, 19},
        Case{720000000, 4136, 0, 0, 0, 1}, Case{720000000, 0, 1200, 1200, 0, 19}}) {
    SCOPED_TRACE(c.line_length);
    EXPECT_EQ(MaxFrameRateOf(c.numerator, c.min_frame, c.line_length), c.max);
    EXPECT_EQ(MinFrameRateOf(c.numerator, c.full_line), c.min);
  }
}

// A slot is the frame's bytes plus 4096, doubled for deep samples before that addition: 4496 x
// 4496 + 4096 = 20,218,112. 0xB800 and 0xBA00 hold its low and high words (308 x 65536 + 33024),
// and 0xBC00 and 0xBE00 hold slot x frames, here 485,234,688.
TEST(Cm2809Arithmetic, FrameMemory) {
  struct Case {
    uint32_t width, height;
    bool deep, realtime;
    uint16_t frames;
    Rows ring, packing;
  };
  // Realtime zeroes only the count written to 0xB600; `ring_frames` and the other rows stay as
  // they are without it. In the packing rows, 0x5C00 and 0x5E00 hold the low and high words of the
  // frame's bytes / 1024: 20,214,016 / 1024 gives 19740. In the oversized case the slot is held at
  // 0xFFFFFFF8 and the ring is empty.
  const Case cases[] = {
      // 20,218,112-byte slots, 24 of them.
      {4496,
       4496,
       false,
       false,
       24,
       {{0xB600, 24}, {0xB800, 33024}, {0xBA00, 308}, {0xBC00, 6144}, {0xBE00, 7404}},
       {{0x5A00, 20}, {0x5C00, 19740}, {0x5E00, 0}}},
      {4496,
       4496,
       false,
       true,
       24,
       {{0xB600, 0}, {0xB800, 33024}, {0xBA00, 308}, {0xBC00, 6144}, {0xBE00, 7404}},
       {{0x5A00, 20}, {0x5C00, 19740}, {0x5E00, 0}}},
      {4496,
       4496,
       true,
       false,
       11,
       {{0xB600, 11}, {0xB800, 61952}, {0xBA00, 616}, {0xBC00, 26112}, {0xBE00, 6786}},
       {{0x5A00, 36}, {0x5C00, 39480}, {0x5E00, 0}}},
      // A frame larger than the memory: no ring, never a wrapped count.
      {65535,
       65535,
       true,
       false,
       0,
       {{0xB600, 0}, {0xB800, 0xFFF8}, {0xBA00, 0xFFFF}, {0xBC00, 0}, {0xBE00, 0}},
       {{0x5A00, 4}, {0x5C00, 0xFF00}, {0x5E00, 0x7F}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.width << " deep " << c.deep << " realtime " << c.realtime);
    const DdrFrames3 d = ConfigDdrFrames3(c.width, c.height, c.deep, c.realtime);
    EXPECT_EQ(d.ring_frames, c.frames);
    EXPECT_EQ(Cm2809RowsOf(d.ring), c.ring);
    EXPECT_EQ(Cm2809RowsOf(d.packing), c.packing);
  }
}

// 0x0800 takes the width in units of four pixels and 0x0900 the height in lines, so 4496 x 4496
// gives 1124 and 4496.
TEST(Cm2809Arithmetic, SensorWindow) {
  struct Case {
    const char* name;
    const Cm2809Row* row;
    uint8_t mode;
    uint32_t w, h, x, y;
    Rows rows;
  };
  // In CM2809 mode 0 the vertical start goes to the sensor as y + 20, so 300 gives 320 = 0x140,
  // split into 0x2240 and 0x2301. The horizontal start does not: the sensor's 0x24 / 0x25 rows
  // stay the same, and 0x0A00 moves from 2 to 2 + 4368 / 4 = 1094. The 0x3401 and 0x3400 writes
  // must enclose these sensor rows. Mode 1 writes no sensor window, only its mode value.
  const Case cases[] = {
      {"CM2809 mode 0 full",
       &kCm2809,
       0,
       4496,
       4496,
       0,
       0,
       {{0x1002, 0x3401},
        {0x1003, 0x0403},
        {0x1003, 0x2000},
        {0x1003, 0x2100},
        {0x1003, 0x2214},
        {0x1003, 0x2300},
        {0x1003, 0x24A0},
        {0x1003, 0x2511},
        {0x1003, 0x26E0},
        {0x1003, 0x2711},
        {0x1002, 0x3400},
        {0x0800, 1124},
        {0x0900, 4496},
        {0x0A00, 2},
        {0x0B00, 104}}},
      {"CM2809 mode 0 region",
       &kCm2809,
       0,
       128,
       32,
       4368,
       300,
       {{0x1002, 0x3401},
        {0x1003, 0x0403},
        {0x1003, 0x2000},
        {0x1003, 0x2100},
        {0x1003, 0x2240},
        {0x1003, 0x2301},
        {0x1003, 0x24A0},
        {0x1003, 0x2511},
        {0x1003, 0x2670},
        {0x1003, 0x2700},
        {0x1002, 0x3400},
        {0x0800, 32},
        {0x0900, 32},
        {0x0A00, 1094},
        {0x0B00, 104}}},
      {"CM2809 mode 1",
       &kCm2809,
       1,
       2240,
       2240,
       16,
       10,
       {{0x1003, 0x0400}, {0x0800, 560}, {0x0900, 2240}, {0x0A00, 4}, {0x0B00, 83}}},
      {"CM2810 mode 0",
       &kCm2810,
       0,
       5280,
       3956,
       0,
       0,
       {{0x1000, 0x1C4C},
        {0x1000, 0x1D00},
        {0x1000, 0x1E98},
        {0x1000, 0x1F0F},
        {0x0800, 1320},
        {0x0900, 3956},
        {0x0A00, 19},
        {0x0B00, 85}}},
      {"CM2810 mode 1",
       &kCm2810,
       1,
       2640,
       1978,
       16,
       10,
       {{0x1000, 0x1C40},
        {0x1000, 0x1D00},
        {0x1000, 0x1EE6},
        {0x1000, 0x1F07},
        {0x0800, 660},
        {0x0900, 1978},
        {0x0A00, 11},
        {0x0B00, 67}}},
      {"CM2810 mode 2",
       &kCm2810,
       2,
       1760,
       1318,
       0,
       4,
       {{0x1000, 0x1C3C},
        {0x1000, 0x1D00},
        {0x1000, 0x1E4A},
        {0x1000, 0x1F05},
        {0x0800, 440},
        {0x0900, 1318},
        {0x0A00, 6},
        {0x0B00, 55}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cm2809RowsOf(Cm2809WindowList(*c.row, c.mode, c.w, c.h, c.x, c.y)), c.rows);
  }
}

// The sequencer list starts with the step index at 0xEC52. 0xEC45 and 0xEC46 carry the exposure
// time in ticks directly, not lines x line length as in the exposure list: 742,500 ticks give 11
// and 21604, where 619 whole lines gave 21904.
TEST(Cm2809Arithmetic, Sequencer) {
  struct Case {
    const char* name;
    const Cm2809Row* row;
    uint32_t time_us, line_length, precise;
    Rows rows;
  };
  // 0xEC48 is the shutter, 0xEC4A the frame length, and 0xEC40 / 0xEC41 the line length x shutter.
  // For the CM2810 at 10 ms, 4285 - 600 = 3685 and 1200 x 3685 = 4,422,000 = 67 x 65536 + 31088.
  // The frame length stays odd here, unlike in the exposure list.
  const Case cases[] = {
      // 720,000,000 / 168,000 = 4285, no floor and no even rounding.
      {"CM2810 10 ms",
       &kCm2810,
       10000,
       1200,
       140,
       {{0xEC52, 1},
        {0xEC44, 0},
        {0xEC45, 10},
        {0xEC46, 64640},
        {0xEC48, 3685},
        {0xEC49, 0},
        {0xEC4A, 4285},
        {0xEC40, 67},
        {0xEC41, 31088}}},
      {"CM2810 precise 0 takes the minimum frame",
       &kCm2810,
       10000,
       1200,
       0,
       {{0xEC52, 1},
        {0xEC44, 0},
        {0xEC45, 10},
        {0xEC46, 64640},
        {0xEC48, 3536},
        {0xEC49, 0},
        {0xEC4A, 4136},
        {0xEC40, 64},
        {0xEC41, 48896}}},
      {"CM2810 line length 0",
       &kCm2810,
       10000,
       0,
       140,
       {{0xEC52, 1},
        {0xEC44, 0},
        {0xEC45, 10},
        {0xEC46, 64640},
        {0xEC48, 4134},
        {0xEC49, 0},
        {0xEC4A, 4136},
        {0xEC40, 0},
        {0xEC41, 0}}},
      // 742,500 ticks; 619 lines; 742,500,000 / 168,000 = 4419.
      {"CM2809 10 ms",
       &kCm2809,
       10000,
       1200,
       140,
       {{0xEC52, 1},
        {0xEC44, 0},
        {0xEC45, 11},
        {0xEC46, 21604},
        {0xEC48, 3800},
        {0xEC49, 0},
        {0xEC4A, 4419},
        {0xEC40, 69},
        {0xEC41, 38016}}},
      {"CM2809 longer than the frame",
       &kCm2809,
       1000000,
       1200,
       140,
       {{0xEC52, 1},
        {0xEC44, 0},
        {0xEC45, 1132},
        {0xEC46, 63248},
        {0xEC48, 12},
        {0xEC49, 0},
        {0xEC4A, 61877},
        {0xEC40, 0},
        {0xEC41, 14400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both models get a minimum frame of 4136 here, not the CM2809's 4676, so its rate-derived
    // 4419 lines are not raised.
    EXPECT_EQ(Cm2809RowsOf(
                  Cm2809SequencerExposure(*c.row, 1, c.time_us, {c.line_length, 4136, c.precise})),
              c.rows);
  }
  // The sequencer stores the gain code plus one: 200 % has code 60 and is written as 61, to both
  // gain registers.
  EXPECT_EQ(Cm2809RowsOf(Cm2809SequencerGain(Cm2809Gain::kTenthDecibel, 2, 200)),
            (Rows{{0xEC52, 2}, {0xEC42, 61}, {0xEC43, 61}}));
  // The inverse form fills 0xEC43 alone, again one above its code: 683 becomes 684.
  EXPECT_EQ(Cm2809RowsOf(Cm2809SequencerGain(Cm2809Gain::kInverse2047, 3, 100)),
            (Rows{{0xEC52, 3}, {0xEC43, 684}}));
}

// The start tables keep the cameras' lengths and their known rows.
TEST(Cm2809Arithmetic, Tables) {
  // These size checks are fatal because the loop and the fixed indexes below would otherwise read
  // past a shorter table.
  ASSERT_EQ(kCm2809.mode_tables[0].size(), 351u);
  ASSERT_EQ(kCm2809.mode_tables[1].size(), 351u);
  size_t differing = 0;
  for (size_t i = 0; i < 351; ++i)
    differing += kCm2809.mode_tables[0][i] == kCm2809.mode_tables[1][i] ? 0 : 1;
  // The two CM2809 mode tables may differ in exactly 15 positions, so an edit made to just one of
  // them changes this count unless it touches a row that already differs.
  EXPECT_EQ(differing, 15u);
  EXPECT_EQ(kCm2809.mode_tables[1][70], (HwTriple{kTargetFpga, 0x1008, 0x1000}));
  EXPECT_EQ(kCm2809.mode_tables[0][350], (HwTriple{kTargetFpga, 0x101A, 0xBC85}));
  EXPECT_EQ(kCm2809.start_triples.size(), 4u);
  for (size_t m = 0; m < 3; ++m) {
    SCOPED_TRACE(m);
    // Fatal for the same reason: rows up to 204 are indexed below. A failure also leaves the test,
    // so later modes go unchecked.
    ASSERT_EQ(kCm2810.mode_tables[m].size(), 205u);
    constexpr uint16_t kFirst[] = {0x030E, 0x0303, 0x0305};
    EXPECT_EQ(kCm2810.mode_tables[m][0], (HwTriple{kTargetFpga, 0x1000, kFirst[m]}));
    EXPECT_EQ(kCm2810.mode_tables[m][204], (HwTriple{kTargetFpga, 0x101F, 0x350F}));
    // Only row 0 may differ between the CM2810 modes. A change to any later row must be made in
    // all three tables.
    for (size_t i = 1; i < 205; ++i)
      EXPECT_EQ(kCm2810.mode_tables[m][i], kCm2810.mode_tables[0][i]);
  }
  EXPECT_EQ(kCm2810.start_triples.size(), 7u);
}

}  // namespace
}  // namespace ostrel::models::group2
