// Cameras 149B, 1499, 1475, 1476, 14E3, 1524 and 12AD without a device: the exposure's lines, frame
// length and shutter line with their rows, the gain codes, the line length by speed,
// USB mode and resolution, the window rows and the region alignment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/cmos_a/model_149b.h"

namespace ostrel::models::cmos_a {
namespace {

using Words = std::vector<uint16_t>;

// Rows are filled by position, so field order is part of the contract. The last six fields are
// plain integers, and swapping time_us with an expected value would still compile. The row is held
// as a pointer, so building the table never reads the camera row itself.
struct ExposureCase {
  const char* name;
  const Row149B* row;
  uint32_t line_length, height;
  uint8_t index;
  uint32_t time_us;
  uint32_t lines, frame, shutter;
};

// The case is held by the gtest base class, so each table entry runs as a test of its own.
class ExposureTable149B : public ::testing::TestWithParam<ExposureCase> {};

// The three expectations don't stop at a failure, so a wrong line count is reported together with
// the frame length and shutter it led to. In every case here the shutter equals frame minus lines.
TEST_P(ExposureTable149B, LinesFrameLengthAndShutterLine) {
  const ExposureCase& c = GetParam();
  const Exposure149B e = ExposureOf149B(*c.row, c.line_length, c.height, c.index, c.time_us);
  EXPECT_EQ(e.lines, c.lines);
  EXPECT_EQ(e.frame, c.frame);
  EXPECT_EQ(e.shutter, c.shutter);
}

// Lines are time x factor / line length + 0.5, cut to an integer and never below 1. For 149B,
// 10000 x 66 / 1500 = 440, the frame floor is 1520 + 130 = 1650 and the shutter is 1650 - 440 =
// 1210. Boundary cases set the line length equal to the factor (66 on 149B, 24 on 1524), so that
// microseconds equal lines. For 1476, 99 is twice its factor of 49.5, so the time is twice the
// lines.
const ExposureCase kExposures[] = {
    {"Row149B_10ms", &kCModel149B, 1500, 1520, 0, 10000, 440, 1650, 1210},
    {"Row149B_1s", &kCModel149B, 1500, 1520, 0, 1000000, 44000, 44003, 3},
    {"Row149B_zero_time_one_line", &kCModel149B, 1500, 1520, 0, 0, 1, 1650, 1649},
    {"Row149B_zero_line_length_one_line", &kCModel149B, 0, 1520, 0, 10000, 1, 1650, 1649},
    {"Row149B_lines_past_32_bits_count_as_none", &kCModel149B, 1, 1520, 0, 4000000000u, 1, 1650,
     1649},
    {"Row149B_last_line_below_the_frame_cap", &kCModel149B, 66, 1520, 0, 0xFFFFB, 0xFFFFB, 0xFFFFE,
     3},
    {"Row149B_frame_capped_at_20_bits", &kCModel149B, 66, 1520, 0, 0xFFFFC, 0xFFFFC, 0xFFFFF, 3},
    {"Row149B_just_below_the_floor", &kCModel149B, 66, 1520, 0, 1646, 1646, 1650, 4},
    {"Row149B_at_the_floor", &kCModel149B, 66, 1520, 0, 1647, 1647, 1650, 3},
    {"Row1475_factor_49_5", &kCModel1475, 1500, 1520, 0, 10000, 330, 1650, 1320},
    {"Row14E3_index1_doubles_the_floor", &kCModel14E3, 500, 760, 1, 10000, 480, 1650, 1170},
    {"Row14E3_index0_margin_8", &kCModel14E3, 500, 760, 0, 1000000, 48000, 48008, 8},
    {"Row12AD_index1_floor_4500", &kCModel12AD, 275, 972, 1, 10000, 1800, 4500, 2700},
    {"Row12AD_index1_margin_17", &kCModel12AD, 275, 972, 1, 1000000, 180000, 180017, 17},
    {"Row12AD_index0_margin_9", &kCModel12AD, 550, 1944, 0, 1000000, 90000, 90009, 9},
    // A 20-bit shutter line: 2 x 40000 + 612 - 1.
    {"Row12AD_shutter_past_16_bits", &kCModel12AD, 550, 40000, 0, 0, 1, 80612, 80611},
    // Cameras 1476 and 1524.
    // 100000 x 49.5 / 7200 + 0.5 = 688; V = 1520 + 130.
    {"M1476_index0_hmax7200_100ms", &kCModel1476, 7200, 1520, 0, 100000, 688, 1650, 962},
    // 1e6 x 49.5 / 7200 = 6875 lines, past the frame: F = lines + 3, S = 3.
    {"M1476_long_exposure_stretches_the_frame", &kCModel1476, 7200, 1520, 0, 1000000, 6875,
     6878, 3},
    {"M1476_last_line_inside_the_frame", &kCModel1476, 99, 1520, 0, 3292, 1646, 1650, 4},
    {"M1476_first_line_past_the_frame", &kCModel1476, 99, 1520, 0, 3294, 1647, 1650, 3},
    {"M1476_crop3_height760", &kCModel1476, 1800, 760, 3, 10000, 275, 890, 615},
    {"M1476_line_length0_one_line", &kCModel1476, 0, 1520, 0, 100000, 1, 1650, 1649},
    {"M1476_frame_capped_at_20_bits", &kCModel1476, 99, 1520, 0, 2 * 0xFFFFC, 0xFFFFC, 0xFFFFF,
     3},
    // 10000 x 24 / 1400 + 0.5 = 171; binned: V = 2 x 760 + 130.
    {"M1524_binned_doubles_the_floor", &kCModel1524, 1400, 760, 1, 10000, 171, 1650, 1479},
    {"M1524_full_margin8_inside", &kCModel1524, 24, 1520, 0, 1641, 1641, 1650, 9},
    {"M1524_full_margin8_past", &kCModel1524, 24, 1520, 0, 1642, 1642, 1650, 8},
    {"M1524_long_exposure", &kCModel1524, 5000, 1520, 0, 2000000, 9600, 9608, 8},
    {"M1524_line_length0_one_line", &kCModel1524, 0, 760, 1, 10000, 1, 1650, 1649},
    {"M1524_frame_capped_at_20_bits", &kCModel1524, 24, 1520, 0, 0xFFFF7, 0xFFFF7, 0xFFFFF, 8},
    {"M1524_frame_just_below_the_cap", &kCModel1524, 24, 1520, 0, 0xFFFF6, 0xFFFF6, 0xFFFFE, 8},
};
// The name becomes part of the gtest test name, so it must be unique within the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ExposureTable149B, ::testing::ValuesIn(kExposures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExposureRows149B, ShutterThenFrameLengthLowByteFirst) {
  // 1210 is 0x04BA and 1650 is 0x0672, each split into low byte, high byte and a third register.
  // The whole vector is compared, so the write order is checked as well as the values.
  EXPECT_EQ(ExposureOf149B(kCModel149B, 1500, 1520, 0, 10000).rows,
            (Words{0x3058, 0xBA, 0x3059, 0x04, 0x305A, 0, 0x3030, 0x72, 0x3031, 0x06, 0x3032, 0}));
  // 44003 is 0xABE3, which still fits in 16 bits, so the third frame register stays 0 although the
  // frame was stretched far past its floor.
  EXPECT_EQ(ExposureOf149B(kCModel149B, 1500, 1520, 0, 1000000).rows,
            (Words{0x3058, 3, 0x3059, 0, 0x305A, 0, 0x3030, 0xE3, 0x3031, 0xAB, 0x3032, 0}));
  // 14E3's own registers; 12AD's shutter takes bits 16-19 in its third register.
  EXPECT_EQ(ExposureOf149B(kCModel14E3, 500, 760, 1, 10000).rows,
            (Words{0x3050, 0x92, 0x3051, 0x04, 0x3052, 0, 0x3028, 0x72, 0x3029, 0x06, 0x302A, 0}));
  // 80611 is 0x13AE3 and 80612 is 0x13AE4, so both third registers receive 1. Masking the shutter
  // to 16 bits would pass on the smaller values above and fail only here.
  EXPECT_EQ(ExposureOf149B(kCModel12AD, 550, 40000, 0, 0).rows,
            (Words{0x3058, 0xE3, 0x3059, 0x3A, 0x305A, 1, 0x3030, 0xE4, 0x3031, 0x3A, 0x3032, 1}));
}

// The code is 20 x log10(percent / 100) / 0.3, cut rather than rounded: 1000 percent is 20 dB, 20
// / 0.3 = 66.7, and the code is 66. Zero percent has no logarithm and must still give code 0.
TEST(Gain149B, CodesInThreeTenthDecibelSteps) {
  struct Case {
    uint16_t percent, code;
  };
  // Below unity the frame's floor holds the code at 0.
  for (const Case& c :
       {Case{100, 0}, Case{200, 20}, Case{1000, 66}, Case{5000, 113}, Case{50, 0}, Case{0, 0}}) {
    EXPECT_EQ(GainCode149B(c.percent), c.code) << c.percent;
  }
  // A conversion gain of 1 changes nothing on this row: the code stays 113 and no 0x3030 row
  // appears. On 149B that address is the low byte of the frame length, so a conversion gain
  // written there would corrupt the timing.
  EXPECT_EQ(GainRows149B(kCModel149B, 5000, 1), (Words{0x30E8, 113, 0x30E9, 0}));
  EXPECT_EQ(GainRows149B(kCModel12AD, 1000, 0), (Words{0x30E8, 66, 0x30E9, 0}));
  // 14E3: the conversion gain at 0x3030 first; with it on the gain counts 3.24 times
  // (200 -> 648 -> 54).
  EXPECT_EQ(GainRows149B(kCModel14E3, 200, 0), (Words{0x3030, 0, 0x3070, 20, 0x3071, 0}));
  // 648 percent is 16.23 dB, and 16.23 / 0.3 = 54.1 gives 54. The same request with conversion
  // gain off gives 20, so the factor must be applied before the code is computed.
  EXPECT_EQ(GainRows149B(kCModel14E3, 200, 1), (Words{0x3030, 1, 0x3070, 54, 0x3071, 0}));
}

TEST(LineLength149B, BySpeedUsbModeAndResolution) {
  struct Case {
    const Row149B* row;
    uint16_t level;
    bool usb3;
    uint8_t index;
    uint16_t length;
  };
  // The scaled USB 2 values follow from the USB 3 ones: 12AD at level 2, index 1 has 275, and 275
  // x 1.7 = 467.5 becomes 467. Row 1475 answers 7200 for either USB flag.
  const Case kCases[] = {
      {&kCModel149B, 0, true, 0, 3000},
      {&kCModel149B, 2, true, 3, 696},
      {&kCModel149B, 1, false, 1, 5474},
      {&kCModel149B, 2, false, 3, 2468},
      {&kCModel1499, 1, true, 2, 1272},
      // A level above 2 takes level 2, an index above 3 index 3.
      {&kCModel149B, 7, true, 9, 696},
      {&kCModel1475, 0, true, 0, 7200},
      {&kCModel1475, 0, false, 0, 7200},
      {&kCModel1475, 2, false, 2, 2200},
      {&kCModel14E3, 0, false, 0, 5000},
      {&kCModel14E3, 1, false, 1, 1050},
      {&kCModel14E3, 2, false, 3, 500},
      {&kCModel12AD, 2, true, 1, 275},
      {&kCModel12AD, 0, true, 0, 1460},
      // USB 2: x 2.5 at index 0, x 1.7 elsewhere, truncated.
      {&kCModel12AD, 2, false, 0, 1825},
      {&kCModel12AD, 2, false, 1, 467},
      {&kCModel12AD, 1, false, 1, 620},
  };
  for (const Case& c : kCases) {
    // The label, level, USB flag and index are streamed because all cases share one test body. The
    // index is cast to int since a uint8_t would print as a character.
    EXPECT_EQ(LineLengthOf149B(*c.row, c.level, c.usb3, c.index), c.length)
        << c.row->frame.label << " level " << c.level << " usb3 " << c.usb3 << " index "
        << int(c.index);
  }
}

// The sensor rows are register and value words in turn, low byte before high byte, so value n sits
// at word 2n + 1. The numeric subscripts below depend on this order and must be adjusted if a row
// is inserted or moved.
TEST(Window149B, TheSensorDeliversMoreThanTheChipCutsOut) {
  const Window149B full = WindowOf149B(kCModel149B, 0, 2688, 1520, 0, 0);
  // The window is larger than the image: 0x0A98 is 2712 = 2688 + 24, and 0x0602 is 1538 = 1520 +
  // 18. The last pair is 0x0644 = 1604, which is 60 + 1538 + 6.
  EXPECT_EQ(full.sensor,
            (Words{0x302C, 36, 0x302D, 0, 0x302E, 0x98, 0x302F, 0x0A, 0x3056, 0x02, 0x3057, 0x06,
                   0x3074, 60, 0x3075, 0, 0x3076, 0x02, 0x3077, 0x06, 0x30C6, 0,    0x30C7, 0,
                   0x30CE, 0,  0x30CF, 0, 0x30D8, 0x44, 0x30D9, 0x06}));
  // The chip cuts the image back out of the wider sensor window: it skips 12 columns, half of the
  // 24 extra, and takes 2688 x 1520 (0x0A80 by 0x05F0).
  EXPECT_EQ(full.bridge, (Words{0x2710, 0x73, 0x2720, 0x0C, 0x2721, 0, 0x2722, 0x1E, 0x2723, 0,
                                0x2724, 0x80, 0x2725, 0x0A, 0x2726, 0xF0, 0x2727, 0x05}));
  // Index 3 starts at line 440: the two bands move (18 / 100), the end stays 1224.
  const Window149B quarter = WindowOf149B(kCModel149B, 3, 1344, 760, 0, 0);
  // The smaller window is centred: 36 + (2688 - 1344) / 2 = 708 across and 60 + (1520 - 760) / 2 =
  // 440 down. The end is 440 + 778 + 6 = 1224.
  EXPECT_EQ(quarter.sensor[1], 708u & 0xFF);
  EXPECT_EQ(quarter.sensor[3], 708u >> 8);
  EXPECT_EQ(Words(quarter.sensor.begin() + 12, quarter.sensor.end()),
            (Words{0x3074, 0xB8, 0x3075, 1,   0x3076, 0x0A, 0x3077, 0x03, 0x30C6, 18,
                   0x30C7, 0,    0x30CE, 100, 0x30CF, 0,    0x30D8, 0xC8, 0x30D9, 0x04}));
  // A region's x offset of 2368 gives X start 2404.
  EXPECT_EQ(Words(WindowOf149B(kCModel149B, 0, 320, 32, 2368, 0).sensor).at(1), 0x64u);
  // 2404 is 0x0964, so word 1 holds 0x64 and word 3 holds 0x09.
  EXPECT_EQ(Words(WindowOf149B(kCModel149B, 0, 320, 32, 2368, 0).sensor).at(3), 0x09u);
  // The frame end stops at 1604.
  EXPECT_EQ(WindowOf149B(kCModel149B, 0, 2688, 1520, 0, 400).sensor.back(), 0x06u);
  // Words 29 and 31 hold the low and high byte of 0x0644 = 1604, the same end as the full frame at
  // offset 0, although y is 400 here.
  EXPECT_EQ(WindowOf149B(kCModel149B, 0, 2688, 1520, 0, 400).sensor.at(29), 0x44u);

  // 14E3: binned, the sensor's window counts twice.
  EXPECT_EQ(WindowOf149B(kCModel14E3, 1, 1344, 760, 10, 4).sensor,
            (Words{0x303C, 20, 0x303D, 0, 0x303E, 0x90, 0x303F, 0x0A, 0x3044, 8, 0x3045, 0, 0x3046,
                   0x04, 0x3047, 0x06}));
  // Word 3 is the low byte of 0x2720, the chip's left crop. Sensor values are doubled when binned,
  // but the crop counts image pixels: the 16 extra sensor columns (2704 - 2 x 1344) are 8 after
  // binning, and 4 of them are skipped on the left.
  EXPECT_EQ(WindowOf149B(kCModel14E3, 1, 1344, 760, 0, 0).bridge[3], 4u);
  EXPECT_EQ(WindowOf149B(kCModel14E3, 0, 2688, 1520, 0, 0).bridge[7], 32u);

  // 12AD: binned, only the chip crops, at the offset + (8, 20).
  const Window149B binned = WindowOf149B(kCModel12AD, 1, 1296, 972, 100, 10);
  // An empty sensor list is the expected answer for this mode, not a failure; the region then
  // rests on the chip rows alone, 100 + 8 = 108 and 10 + 20 = 30.
  EXPECT_TRUE(binned.sensor.empty());
  EXPECT_EQ(binned.bridge, (Words{0x2710, 0x73, 0x2720, 108, 0x2721, 0, 0x2722, 30, 0x2723, 0,
                                  0x2724, 0x10, 0x2725, 0x05, 0x2726, 0xCC, 0x2727, 0x03}));
  // Full: Y start 176, size 3928, the end capped at 4172 (0x104C); bands from line 276.
  const Window149B full12 = WindowOf149B(kCModel12AD, 0, 2592, 1944, 0, 0);
  // Widths count once and rows twice: 0x0A38 is 2616 = 2592 + 24 and 0x07AC is 1964 = 1944 + 20,
  // while 0x0F58 is 3928 = 2 x 1964.
  EXPECT_EQ(full12.sensor,
            (Words{0x302C, 48,  0x302D, 0, 0x302E, 0x38, 0x302F, 0x0A, 0x3056, 0xAC, 0x3057, 0x07,
                   0x3074, 176, 0x3075, 0, 0x3076, 0x58, 0x3077, 0x0F, 0x30C6, 0,    0x30C7, 0,
                   0x30CE, 0,   0x30CF, 0, 0x30D8, 0x4C, 0x30D9, 0x10}));
  EXPECT_EQ(full12.bridge[7], 0x20u);
  // Word 21 is the low byte at 0x30C6. A y offset of 50 moves the start to 176 + 2 x 50 = 276, the
  // first line at which the band value becomes 18; the full frame above keeps it at 0.
  EXPECT_EQ(WindowOf149B(kCModel12AD, 0, 320, 372, 0, 50).sensor[21], 18u);
}

// Both rectangles are left, top, right, bottom, with right and bottom as end positions rather than
// sizes.
struct RoiCase {
  const char* name;
  const Row149B* row;
  uint8_t index;
  RoiRect in, out;
};
class Roi149B : public ::testing::TestWithParam<RoiCase> {};
TEST_P(Roi149B, AlignsToTheSensorsGridAndSmallestWindow) {
  const RoiCase& c = GetParam();
  EXPECT_EQ(AlignRoi149B(*c.row, c.index, c.in), c.out);
}
// A region that is too small grows to the right and down, and moves its start back when the frame
// ends first: 2688 - 320 = 2368. Only the rectangle with four zeros means the full frame; zero
// width with a non-zero bottom is enlarged to the smallest window, 320 x 32. Binned 12AD has no
// such minimum: 101 to 201 becomes 96 to 216, both multiples of 24.
const RoiCase kRois[] = {
    {"Row149B_grows_to_320_wide", &kCModel149B, 0, {100, 101, 300, 201}, {96, 100, 416, 202}},
    {"Row149B_no_room_on_the_right", &kCModel149B, 0, {2600, 0, 2688, 100}, {2368, 0, 2688, 100}},
    {"Row149B_zero_width_grows", &kCModel149B, 0, {0, 0, 0, 10}, {0, 0, 320, 32}},
    {"Row149B_all_zero_is_the_frame", &kCModel149B, 0, {0, 0, 0, 0}, {0, 0, 2688, 1520}},
    {"Row149B_index3_frame", &kCModel149B, 3, {0, 0, 0, 0}, {0, 0, 1344, 760}},
    {"Row149B_low_rows_grow_up", &kCModel149B, 0, {0, 1500, 480, 1510}, {0, 1478, 480, 1510}},
    {"Row14E3_index1_frame", &kCModel14E3, 1, {0, 0, 0, 0}, {0, 0, 1344, 760}},
    {"Row12AD_binned_only_snaps", &kCModel12AD, 1, {101, 101, 201, 203}, {96, 100, 216, 204}},
    {"Row12AD_full_frame", &kCModel12AD, 0, {0, 0, 0, 0}, {0, 0, 2592, 1944}},
    {"Row12AD_smallest_window", &kCModel12AD, 0, {100, 100, 200, 200}, {96, 100, 408, 472}},
};
INSTANTIATE_TEST_SUITE_P(Cases, Roi149B, ::testing::ValuesIn(kRois),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tables149B, CountsAndTheRowsGiven) {
  // Spans count words, not pairs, so 26 pairs give 52; the sizes below are written as 2 x pairs
  // for the same reason.
  EXPECT_EQ(SetupTableA149B(kCModel149B).size(), 52u);
  EXPECT_EQ(SetupTableA149B(kCModel1475)[1], 0x3Bu);
  EXPECT_EQ(SetupTableA149B(kCModel12AD)[1], 0x2Du);
  EXPECT_TRUE(SetupTableA149B(kCModel14E3).empty());
  EXPECT_EQ(SetupTableB149B(kCModel149B).size(), 2 * 78u);
  EXPECT_EQ(SetupTableB149B(kCModel14E3).size(), 2 * 128u);
  EXPECT_EQ(SetupTableB149B(kCModel12AD).size(), 2 * 66u);
  EXPECT_EQ(ModeTable149B(kCModel149B).size(), 2 * 10u);
  EXPECT_EQ(ModeTable149B(kCModel14E3).size(), 2 * 17u);
  EXPECT_EQ(ModeTable149B(kCModel12AD).size(), 2 * 8u);
  // The window-mode table depends on the resolution index as well as the sensor, so both forms are
  // checked.
  EXPECT_EQ(WindowModeTable149B(kCModel12AD, 0).size(), 2 * 37u);
  EXPECT_EQ(WindowModeTable149B(kCModel12AD, 1).size(), 2 * 45u);
  EXPECT_EQ(WindowModeTable149B(kCModel14E3, 0).size(), 2 * 7u);
  EXPECT_EQ(WindowModeTable149B(kCModel14E3, 1).size(), 2 * 6u);
  EXPECT_EQ(ModeAndWindowTable149B().size(), 2 * 31u);
  // The interface chip's 0x275A (pair 61) by camera, and the later sensors' pairs 32 and 58.
  for (const auto& [row, value] : {std::pair{&kCModel149B, 1},
                                   {&kCModel1499, 1},
                                   {&kCModel1475, 2},
                                   {&kCModel14E3, 1},
                                   {&kCModel12AD, 3}}) {
    const std::span<const uint16_t> b = BridgeTable149B(*row);
    // This check has to stop the test, because the subscripts below would read past the end of a
    // shorter span. 140 words are 70 pairs.
    ASSERT_EQ(b.size(), 140u);
    // Pairs are numbered from 1, so pair 61 starts at word 2 x 60. Checking the register address
    // first shows that the value compared next really belongs to 0x275A.
    EXPECT_EQ(b[2 * 60], 0x275Au);
    EXPECT_EQ(b[2 * 60 + 1], value) << row->frame.label;
    EXPECT_EQ(b[2 * 31 + 1], 0x23u);
    EXPECT_EQ(b[2 * 57 + 1], 0x20u);
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_a
