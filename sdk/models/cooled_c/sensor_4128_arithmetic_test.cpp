// The 4128 x 2808 pair's arithmetic: exposure lines, frame length, shutter and readout
// rows by readout (global reset, a line length of 0, counts past 32 bits, the frame's
// end), the exposure and sequencer rows, gain codes, line lengths and the sensor's line
// value, the window rows counted from the right edge, the region rule and the readout
// tables' rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/common/family_a6.h"
#include "models/cooled_c/hw_rows_test_support.h"
#include "models/cooled_c/sensor_4128.h"

namespace ostrel::models::cooled_c {
namespace {

using cooled_b::Exposure4128;
using testing::Rows;
using testing::RowsOf;

// The line count is the ticks over the line length, rounded to the nearest and at least 4: 48000 /
// 3600 = 13.3 counts 13, 48000 / 1800 = 26.7 counts 27. The frame is the readout's shortest frame
// V (1479 in readout 0), or lines + m once that is longer. The shutter is frame - lines, or just
// the margin m under global reset (5 in readout 0, 7 in readout 3).
TEST(Sensor4128Arithmetic, ExposureLinesFrameShutterAndRows) {
  struct Case {
    const char* name;
    uint32_t time, line;
    uint8_t mode;
    uint32_t height;
    bool global_reset;
    // 64 bits wide because the longest time, 0xFFFFFFFF us x 48, does not fit in 32.
    uint64_t ticks;
    // The rows are half the height in readouts 0 and 1 (2808 / 2 = 1404) and the whole height in
    // readout 2; readout 3 expects 1200, the same as its frame.
    uint32_t lines, frame, shutter, rows;
  };
  // The two cases around V - m use times in multiples of 75 us, so that 75 x 48 = 3600 ticks make
  // exactly one line and no rounding blurs the limit of 1479 - 5 = 1474. In the last case
  // 21474836448 / 5 = 4294967289.6 rounds up to 0xFFFFFFFA, and the margin of 5 brings the frame
  // exactly to the largest 32-bit value.
  const Case cases[] = {
      {"1000 us at 3600 in readout 0", 1000, 3600, 0, 2808, false, 48000, 13, 1479, 1466, 1404},
      {"global reset keeps the margin", 1000, 3600, 0, 2808, true, 48000, 13, 1479, 5, 1404},
      {"global reset in readout 3", 1000, 3600, 3, 720, true, 48000, 13, 1200, 7, 1200},
      {"readout 1", 1000, 1800, 1, 2160, false, 48000, 27, 1155, 1128, 1080},
      {"readout 2 counts the whole window", 1000, 1100, 2, 1080, false, 48000, 44, 1252, 1208,
       1080},
      {"one microsecond still counts 4 lines", 1, 3600, 0, 2808, false, 48, 4, 1479, 1475, 1404},
      {"line length 0 counts 4 lines", 1000, 0, 0, 2808, false, 48000, 4, 1479, 1475, 1404},
      {"a frame's worth stretches the frame", 1000000, 3600, 0, 2808, false, 48000000, 13333, 13338,
       5, 1404},
      {"exactly V - m lines stretches it", 1474 * 75, 48 * 75, 0, 2808, false, 5306400, 1474, 1479,
       5, 1404},
      {"one line short of V - m does not", 1473 * 75, 48 * 75, 0, 2808, false, 5302800, 1473, 1479,
       6, 1404},
      {"past 32 bits counts the minimum", 0xFFFFFFFF, 1, 0, 2808, false, 0xFFFFFFFFull * 48, 4,
       1479, 1475, 1404},
      {"near the end the frame saturates", 447392426, 5, 0, 2808, false, 21474836448ull, 0xFFFFFFFA,
       0xFFFFFFFF, 5, 1404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure4128 e =
        cooled_b::ExposureOf4128(c.time, c.line, c.mode, c.height, c.global_reset);
    EXPECT_EQ(e.ticks, c.ticks);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    EXPECT_EQ(e.rows, c.rows);
  }
}

TEST(Sensor4128Arithmetic, ExposureRowsInTheirOrder) {
  // 1479 - 13 = 1466 = 0x05BA goes to the sensor low byte first, while the camera's own pairs,
  // such as 0xEC30 / 0xEC31, take the high word first. The two 0x302B rows must enclose the
  // shutter bytes, so the comparison covers the order as well as the values.
  const Exposure4128 e = cooled_b::ExposureOf4128(1000, 3600, 0, 2808, false);
  // 3600 x 1466 = 5277600 = 0x0050'87A0; 3600 x 1404 = 5054400 = 0x004D'1FC0.
  EXPECT_EQ(RowsOf(e.list), (Rows{{0x302B, 1},
                                  {0x302C, 0xBA},
                                  {0x302D, 0x05},
                                  {0x302B, 0},
                                  {0x0500, 0},
                                  {0x0600, 1479},
                                  {0xEC05, 0},
                                  {0xEC06, 0},
                                  {0xEC10, 48000},
                                  {0xEC30, 0x0050},
                                  {0xEC31, 0x87A0},
                                  {0xEC24, 0},
                                  {0xEC0C, 0x004D},
                                  {0xEC25, 0x1FC0},
                                  {0xEC62, 0},
                                  {0xEC63, 13},
                                  {0xEC64, 0},
                                  {0xEC65, 1466},
                                  {0xEC66, 1404}}));
  // The list mixes two targets: these 4 are the hold, the two shutter bytes and the release, and
  // the other 15 rows are camera registers.
  EXPECT_EQ(RowsOf(e.list, kTargetSensor20).size(), 4u);
}

TEST(Sensor4128Arithmetic, SequencerStepExposure) {
  // Global reset puts the shutter at the margin, so 0xEC48 is 5 and not 1466, and the shutter's
  // ticks fit in the low word 0xEC41.
  const Exposure4128 e = cooled_b::ExposureOf4128(1000, 3600, 0, 2808, true);
  EXPECT_EQ(RowsOf(SequencerExposureList4128(2, e, 3600)), (Rows{{0xEC52, 2},
                                                                 {0xEC44, 0},
                                                                 {0xEC45, 0},
                                                                 {0xEC46, 48000},
                                                                 {0xEC48, 5},
                                                                 {0xEC49, 0},
                                                                 {0xEC4A, 1479},
                                                                 {0xEC40, 0},
                                                                 {0xEC41, 18000}}));  // 3600 x 5
}

// Worked through: 200 % gives 0.5 x 2048 = 1024 = 0x0400, and 5000 % gives 0.98 x 2048 = 2007.04,
// cut to 2007 = 0x07D7. The code is split low byte first over 0x300A and 0x300B. Without the floor
// at 100 %, a gain of 50 would give a negative code and 0 would divide by zero.
TEST(Sensor4128Arithmetic, GainCodesInsideTheRegisterHold) {
  struct Case {
    uint32_t gain;
    uint16_t low, high;
  };
  // (1 - 100 / g) x 2048 truncated; below 100 % (and 0 %) as 100 %.
  for (const Case& c : {Case{100, 0, 0}, Case{200, 0x00, 0x04}, Case{400, 0x00, 0x06},
                        Case{5000, 0xD7, 0x07}, Case{50, 0, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(RowsOf(cooled_b::GainList4128(c.gain)),
              (Rows{{0x302B, 1}, {0x300A, c.low}, {0x300B, c.high}, {0x302B, 0}}));
  }
}

// The camera's line length depends on speed, readout, depth and link; USB 2 stretches it, from
// 7200 to 63000 at speed 0 in readout 0. The sensor's line value ignores speed and link in these
// cases, except in readout 2, where it equals the camera's line length (1100 or 6000).
TEST(Sensor4128Arithmetic, LineLengthsAndTheSensorsLineValue) {
  struct Case {
    uint16_t speed;
    uint8_t mode;
    bool deep, usb3;
    uint32_t line, sensor;
  };
  // Depth alone moves the sensor's value in readout 3: 540 at 8 bits and 1080 deep, with the
  // camera's line at 700 in both.
  const Case cases[] = {
      {0, 0, true, true, 7200, 2500},
      {2, 1, false, true, 1080, 1280},
      {1, 2, true, true, 1100, 1100},
      {1, 3, false, true, 700, 540},
      {1, 3, true, true, 700, 1080},
      {0, 0, true, false, 63000, 2500},
      {2, 1, false, false, 12900, 1280},
      {1, 2, false, false, 6000, 6000},
      {2, 3, true, false, 3000, 1080},
      {7, 0, false, true, 1080, 1280},  // a speed above the records' 2 runs at the fastest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "speed " << c.speed << " mode " << int(c.mode) << " deep "
                                      << c.deep << " usb3 " << c.usb3);
    EXPECT_EQ(cooled_b::LineLength4128(c.speed, c.mode, c.deep, c.usb3), c.line);
    EXPECT_EQ(cooled_b::SensorLine4128(c.mode, c.deep, c.line), c.sensor);
  }
  // 1080 = 0x0438, so the low byte is 0x38 and the high byte 0x04. The same value goes into three
  // register pairs under one hold, after the camera's own line length in 0x0700.
  const uint16_t lo = 1080 & 0xFF, hi = 1080 >> 8;
  EXPECT_EQ(RowsOf(cooled_b::SpeedList4128(700, 1080)), (Rows{{0x0700, 700},
                                                              {0x302B, 1},
                                                              {0x3084, lo},
                                                              {0x3085, hi},
                                                              {0x3086, lo},
                                                              {0x3087, hi},
                                                              {0x30AC, lo},
                                                              {0x30AD, hi},
                                                              {0x302B, 0}}));
}

// In the first list 0x3036 / 0x3037 hold the right offset + 48 (3128 + 48 = 3176), 0x30DE / 0x30DF
// hold (2808 - 500) / 4 = 577, and 0x0B00 is the base 10 + 4 for readout 0.
TEST(Sensor4128Arithmetic, WindowRowsCountFromTheRightEdge) {
  // A region of 1000 x 500 at the left edge of readout 0 starts 3128 columns from the right.
  EXPECT_EQ(RowsOf(cooled_b::WindowList4128(1000, 500, 3128, 0, 0, kC10.output_top_base)),
            (Rows{{0x3034, 0},          {0x3035, 1},           {0x3036, 3176 & 0xFF},
                  {0x3037, 3176 >> 8},  {0x3038, 4264 & 0xFF}, {0x3039, 4264 >> 8},
                  {0x30DD, 1},          {0x30E0, 1},           {0x30E1, 0},
                  {0x30DE, 577 & 0xFF}, {0x30DF, 577 >> 8},    {0x30E2, 0},
                  {0x312F, 8},          {0x3130, 554 & 0xFF},  {0x3131, 554 >> 8},
                  {0x3132, 546 & 0xFF}, {0x3133, 546 >> 8},    {0x0800, 250},
                  {0x0900, 500},        {0x0A00, 2},           {0x0B00, 14}}));
  struct Case {
    const char* name;
    uint8_t mode;
    const Cooled4128Row* row;
    uint32_t w, h, right, top;
    // Total rows in the list: 21 in readouts 0 and 1, 20 in readout 2, and only the 4 camera rows
    // in readout 3.
    size_t count;
    uint16_t column, line;
  };
  // A top offset reaches 0x0B00 only in readout 3 (10 + 100 = 110). Readout 2 with a top of 8
  // keeps 10 there, because its sensor rows carry the offset. The colour camera's base is one
  // higher, hence 15, 11 and 111.
  const Case cases[] = {
      {"readout 0 colour", 0, &kC11, 4128, 2808, 0, 0, 21, 2, 15},
      {"readout 1", 1, &kC10, 4096, 2160, 0, 0, 21, 7, 10},
      {"readout 1 colour", 1, &kC11, 4096, 2160, 0, 0, 21, 7, 11},
      {"readout 2", 2, &kC10, 512, 256, 400, 8, 20, 400 / 4 + 8, 10},
      {"readout 3 camera rows only", 3, &kC10, 256, 128, 64, 100, 4, 64 / 4 + 4, 110},
      {"readout 3 colour", 3, &kC11, 256, 128, 64, 100, 4, 64 / 4 + 4, 111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HwList l =
        cooled_b::WindowList4128(c.w, c.h, c.right, c.top, c.mode, c.row->output_top_base);
    const Rows rows = RowsOf(l);
    // Has to stop the test on a mismatch, since the checks below index back from the end of the
    // list.
    ASSERT_EQ(rows.size(), c.count);
    // The camera rows close the list in every readout, so counting from the end finds them whether
    // or not sensor rows come before.
    EXPECT_EQ(rows[rows.size() - 4], (std::pair<uint16_t, uint16_t>{0x0800, uint16_t(c.w / 4)}));
    EXPECT_EQ(rows[rows.size() - 3], (std::pair<uint16_t, uint16_t>{0x0900, uint16_t(c.h)}));
    EXPECT_EQ(rows[rows.size() - 2], (std::pair<uint16_t, uint16_t>{0x0A00, c.column}));
    EXPECT_EQ(rows.back(), (std::pair<uint16_t, uint16_t>{0x0B00, c.line}));
  }
  // Readout 2 leaves 0x3133 to its mode table; its rows are counted in pairs of rows.
  const Rows binned = RowsOf(cooled_b::WindowList4128(512, 256, 400, 8, 2, 10));
  // These indexes are fixed positions in the list. Each pair also compares the register number, so
  // an added or moved row shows up as a wrong register and not only as a wrong value.
  EXPECT_EQ(binned[1], (std::pair<uint16_t, uint16_t>{0x3035, 0}));
  EXPECT_EQ(binned[7], (std::pair<uint16_t, uint16_t>{0x30E0, 4}));           // 8 / 2
  EXPECT_EQ(binned[9], (std::pair<uint16_t, uint16_t>{0x30DE, 412 & 0xFF}));  // (1080 - 256) / 2
  EXPECT_EQ(binned[11], (std::pair<uint16_t, uint16_t>{0x30E2, 3}));
  EXPECT_EQ(binned[15], (std::pair<uint16_t, uint16_t>{0x3132, (256 + 16) & 0xFF}));
}

// Edges are left, top, right, bottom. Left and top round down and right and bottom round up, on a
// grid of 16 columns and 4 rows, and the smallest region is 128 x 64. For the case near the
// corner, 4110 rounds to 4112 and 2805 to 2808; growing right from 4096 would pass column 4128, so
// the left edge becomes 4112 - 128 = 3984 and the top 2808 - 64 = 2744.
TEST(Sensor4128Arithmetic, RegionRule) {
  struct Case {
    const char* name;
    uint8_t mode;
    RoiRect in, out;
  };
  const Case cases[] = {
      {"all zero in readout 3 is the whole readout", 3, {0, 0, 0, 0}, {0, 0, 1360, 720}},
      {"10 x 10 at (100, 100) grows right and down", 0, {100, 100, 110, 110}, {96, 100, 224, 164}},
      {"near the right and bottom edges it grows left and up",
       0,
       {4100, 2800, 4110, 2805},
       {3984, 2744, 4112, 2808}},
      {"a wide region keeps its grid", 1, {17, 5, 1001, 399}, {16, 4, 1008, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cooled_b::AlignRoi4128(c.in, c.mode), c.out);
  }
}

TEST(Sensor4128Arithmetic, ReadoutTablesCarryTheirRows) {
  struct Case {
    uint8_t mode;
    bool deep;
    size_t count;
    uint16_t r3004, r3005, r3068, r3080, r3600;
  };
  // Readout 3 is tried deep because that is where 0x3068 must be 0x00, against 0x44 for deep
  // readout 0.
  for (const Case& c : {Case{0, true, 25, 0x00, 0x0B, 0x44, 0x00, 0x90},
                        Case{0, false, 25, 0x00, 0x06, 0x1A, 0x01, 0x7D},
                        Case{1, false, 25, 0x1A, 0x06, 0x1A, 0x00, 0x90},
                        Case{2, false, 38, 0x0A, 0x26, 0x1A, 0x00, 0x90},
                        Case{3, true, 38, 0x4F, 0x35, 0x00, 0x00, 0x90}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " deep " << c.deep);
    const HwList l = ModeTableList4128(c.mode, c.deep);
    const Rows rows = RowsOf(l);
    // Stops before front() and back() are called on a list that could be empty.
    ASSERT_EQ(rows.size(), c.count);
    EXPECT_EQ(rows.front(), (std::pair<uint16_t, uint16_t>{0x0400, c.mode}));
    EXPECT_EQ(RowsOf(l, kTargetFpga).size(), 1u);  // the readout register, then sensor rows
    // Answers the first row for a register, or -1 when there is none. A 16-bit value can never be
    // -1, so a missing row is not mistaken for the 0x00 expected of 0x3068 or 0x3080.
    const auto value = [&](uint16_t reg) {
      for (const auto& [r, v] : rows)
        if (r == reg) return int(v);
      return -1;
    };
    EXPECT_EQ(value(0x3004), c.r3004);
    EXPECT_EQ(value(0x3005), c.r3005);
    EXPECT_EQ(value(0x3068), c.r3068);
    EXPECT_EQ(value(0x3080), c.r3080);
    EXPECT_EQ(value(0x3600), c.r3600);
    EXPECT_EQ(rows.back(), (std::pair<uint16_t, uint16_t>{0x3ED1, 0x10}));
  }
  // An unknown readout gives no rows at all, not even the 0x0400 write, so the camera is not
  // switched to a readout without a table.
  EXPECT_TRUE(ModeTableList4128(4, false).triples().empty());
  // The start-up's sensor table: 145 rows from 0x3047 = 0x01 to 0x3143 = 0x00.
  const Rows setup = RowsOf(HwList(kTargetSensor20).Append(cooled_a::A6SensorTable()));
  ASSERT_EQ(setup.size(), 145u);
  EXPECT_EQ(setup.front(), (std::pair<uint16_t, uint16_t>{0x3047, 0x01}));
  EXPECT_EQ(setup.back(), (std::pair<uint16_t, uint16_t>{0x3143, 0x00}));
}

}  // namespace
}  // namespace ostrel::models::cooled_c
