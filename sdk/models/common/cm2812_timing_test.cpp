// CM2812 register arithmetic by tables of cases: the exposure's shutter forms by FPGA
// version and readout, frame timing with low noise, window, sequencer and tables.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "models/common/cm2812_driver.h"

namespace ostrel::models::group2 {
namespace {

using Rows = std::vector<std::pair<uint16_t, uint16_t>>;

Rows Cm2812RowsOf(const HwList& list) {
  Rows rows;
  for (const HwTriple& t : list.triples()) {
    EXPECT_EQ(t.target, kTargetFpga);
    rows.emplace_back(t.reg, t.value);
  }
  return rows;
}

TEST(Cm2812Arithmetic, Exposure) {
  struct Case {
    const char* name;
    Cm2812Inputs in;
    uint32_t frame, shutter;
    Rows shutter_rows;
    std::pair<uint16_t, uint16_t> a, b, floor;
  };
  // 720,000,000 / (1200 x 140) = 4285, even 4286; 10 ms is 600 lines.
  const Cm2812Inputs base{.mode = 0,
                          .version = 1064,
                          .line_length = 1200,
                          .min_frame = 4224,
                          .precise = 140,
                          .window_height = 4168};
  Cm2812Inputs v1065 = base, timed = base, low_noise = base, precise0 = base, line0 = base,
               mode1 = base;
  v1065.version = 1065;
  timed.version = 1065;
  timed.trigger = true;
  low_noise.low_noise = true;
  precise0.precise = 0;
  line0.line_length = 0;
  mode1.mode = 1;
  const Case cases[] = {
      {"version 1064: the sensor shutter alone",
       base,
       4286,
       1843,
       {{0x1000, 0x1833}, {0x1000, 0x1907}},
       {10, 64640},
       {67, 32288},
       {77, 22528}},
      {"version 1065: the FPGA frame words first",
       v1065,
       4286,
       1843,
       {{0x1F0A, 0}, {0x1F0B, 4286}, {0x1000, 0x1833}, {0x1000, 0x1907}},
       {10, 64640},
       {67, 32288},
       {77, 22528}},
      {"version 1065, single triggered frame: FPGA-timed",
       timed,
       4286,
       1843,
       {{0x1F0A, 0}, {0x1F0B, 608}, {0x1000, 0x1801}, {0x1000, 0x1900}},
       {10, 64640},
       {0, 1200},
       {77, 22528}},
      {"mode 0 low noise: single-line shutter",
       low_noise,
       4286,
       3686,
       {{0x1000, 0x1866}, {0x1000, 0x190E}},
       {10, 64640},
       {67, 32288},
       {77, 22528}},
      {"mode 1: single-line shutter",
       mode1,
       4286,
       3686,
       {{0x1000, 0x1866}, {0x1000, 0x190E}},
       {10, 64640},
       {67, 32288},
       {77, 22528}},
      {"precise 0 takes the minimum frame",
       precise0,
       4224,
       1812,
       {{0x1000, 0x1814}, {0x1000, 0x1907}},
       {10, 64640},
       {66, 23424},
       {77, 22528}},
      {"line length 0",
       line0,
       4224,
       2111,
       {{0x1000, 0x183F}, {0x1000, 0x1908}},
       {0, 0},
       {0, 0},
       {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2812Exposure e = Cm2812ExposureOf(10000, c.in);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    EXPECT_EQ(Cm2812RowsOf(e.shutter_list), c.shutter_rows);
    EXPECT_EQ(Cm2812RowsOf(e.main), (Rows{{0x0500, c.frame >> 16},
                                          {0x0600, c.frame & 0xFFFF},
                                          {0xEC05, c.a.first},
                                          {0xEC06, c.a.second},
                                          {0xEC30, c.b.first},
                                          {0xEC31, c.b.second},
                                          {0xEC24, 0},
                                          {0xEC0C, c.floor.first},
                                          {0xEC25, c.floor.second}}));
  }
}

TEST(Cm2812Arithmetic, FrameTimingWithLowNoise) {
  struct Case {
    uint8_t mode;
    bool usb3, deep, low_noise;
    uint8_t percent;
    uint32_t full_line, line_length;
    uint16_t transfer;
  };
  for (const Case& c : {Case{0, true, true, false, 100, 2500, 2500, 2000},
                        Case{0, true, true, true, 100, 5000, 5000, 2000},
                        Case{0, true, false, true, 100, 1200, 1200, 500},
                        Case{0, false, true, true, 100, 28800, 28800, 24000},
                        Case{1, true, true, true, 50, 1200, 2400, 2000},
                        Case{2, true, false, false, 1, 454, 45400, 500}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " low noise " << c.low_noise);
    const Cm2809FrameTiming t =
        FrameTiming2Of({c.mode, 4168, c.usb3, c.deep, c.low_noise, c.percent});
    EXPECT_EQ(t.min_frame, 4224u);
    EXPECT_EQ(t.full_line, c.full_line);
    EXPECT_EQ(t.line_length, c.line_length);
    EXPECT_EQ(t.transfer, c.transfer);
  }
}

TEST(Cm2812Arithmetic, Window) {
  EXPECT_EQ(Cm2812RowsOf(Cm2812WindowList(0, false, 6224, 4168, 0, 0)), (Rows{{0x1000, 0xA701},
                                                                              {0x1001, 0xD804},
                                                                              {0x1000, 0x0819},
                                                                              {0x1000, 0x0900},
                                                                              {0x1000, 0x0A70},
                                                                              {0x1000, 0x0B10},
                                                                              {0x1000, 0xA800},
                                                                              {0x1000, 0xA900},
                                                                              {0x1001, 0xDD78},
                                                                              {0x1001, 0xDE18},
                                                                              {0x0800, 1556},
                                                                              {0x0900, 4168},
                                                                              {0x0A00, 5},
                                                                              {0x0B00, 45}}));
  // x = 4352: x / 16 = 272 (low byte 0x10) and bit 12 set.
  EXPECT_EQ(Cm2812RowsOf(Cm2812WindowList(0, true, 128, 32, 4352, 10)), (Rows{{0x1000, 0xA701},
                                                                              {0x1001, 0xD804},
                                                                              {0x1000, 0x0823},
                                                                              {0x1000, 0x0900},
                                                                              {0x1000, 0x0A48},
                                                                              {0x1000, 0x0B00},
                                                                              {0x1000, 0xA810},
                                                                              {0x1000, 0xA901},
                                                                              {0x1001, 0xDDA8},
                                                                              {0x1001, 0xDE00},
                                                                              {0x0800, 32},
                                                                              {0x0900, 32},
                                                                              {0x0A00, 5},
                                                                              {0x0B00, 43}}));
  EXPECT_EQ(Cm2812RowsOf(Cm2812WindowList(1, false, 3104, 2084, 16, 10)), (Rows{{0x1000, 0xA700},
                                                                                {0x1001, 0xD800},
                                                                                {0x1000, 0x082D},
                                                                                {0x1000, 0x0900},
                                                                                {0x1000, 0x0A4C},
                                                                                {0x1000, 0x0B08},
                                                                                {0x0800, 776},
                                                                                {0x0900, 2084},
                                                                                {0x0A00, 6},
                                                                                {0x0B00, 23}}));
  EXPECT_EQ(Cm2812RowsOf(Cm2812WindowList(2, false, 2064, 1386, 0, 0)), (Rows{{0x1000, 0xA700},
                                                                              {0x1001, 0xD800},
                                                                              {0x1000, 0x081B},
                                                                              {0x1000, 0x0900},
                                                                              {0x1000, 0x0A92},
                                                                              {0x1000, 0x0B05},
                                                                              {0x0800, 516},
                                                                              {0x0900, 1386},
                                                                              {0x0A00, 1},
                                                                              {0x0B00, 23}}));
}

TEST(Cm2812Arithmetic, Sequencer) {
  // 720,000 ticks; 600 lines; frame 4285 without floor or even rounding: 1842 pairs.
  EXPECT_EQ(Cm2812RowsOf(Cm2812SequencerExposure(1, 10000, false, {1200, 4224, 140})),
            (Rows{{0xEC52, 1},
                  {0xEC44, 0},
                  {0xEC45, 10},
                  {0xEC46, 64640},
                  {0xEC48, 1842},
                  {0xEC49, 0},
                  {0xEC4A, 4285},
                  {0xEC40, 33},
                  {0xEC41, 47712}}));
  EXPECT_EQ(Cm2812RowsOf(Cm2812SequencerExposure(1, 10000, true, {1200, 4224, 140})),
            (Rows{{0xEC52, 1},
                  {0xEC44, 0},
                  {0xEC45, 10},
                  {0xEC46, 64640},
                  {0xEC48, 3685},
                  {0xEC49, 0},
                  {0xEC4A, 4285},
                  {0xEC40, 67},
                  {0xEC41, 31088}}));
  // Precise 0 and line length 0: the minimum frame length, never a division by 0.
  EXPECT_EQ(Cm2812RowsOf(Cm2812SequencerExposure(2, 10000, false, {1200, 4224, 0})),
            (Rows{{0xEC52, 2},
                  {0xEC44, 0},
                  {0xEC45, 10},
                  {0xEC46, 64640},
                  {0xEC48, 1812},
                  {0xEC49, 0},
                  {0xEC4A, 4224},
                  {0xEC40, 33},
                  {0xEC41, 11712}}));
  EXPECT_EQ(Cm2812RowsOf(Cm2812SequencerExposure(2, 10000, false, {0, 4224, 140})),
            (Rows{{0xEC52, 2},
                  {0xEC44, 0},
                  {0xEC45, 10},
                  {0xEC46, 64640},
                  {0xEC48, 2111},
                  {0xEC49, 0},
                  {0xEC4A, 4224},
                  {0xEC40, 0},
                  {0xEC41, 0}}));
  struct Gain {
    uint16_t gain, range, value;
  };
  for (const Gain& g :
       {Gain{100, 0, 1}, Gain{200, 0x0200, 2049}, Gain{1000, 0x0410, 3687}, Gain{0, 0, 1}}) {
    SCOPED_TRACE(g.gain);
    EXPECT_EQ(Cm2812RowsOf(Cm2812SequencerGain(3, g.gain)),
              (Rows{{0xEC52, 3}, {0xEC42, g.range}, {0xEC43, g.value}}));
  }
}

TEST(Cm2812Arithmetic, Tables) {
  struct Table {
    uint8_t mode;
    bool deep, low_noise;
    size_t rows;
    HwTriple first, row28, row107;
  };
  for (const Table& t : {Table{0,
                               true,
                               false,
                               125,
                               {kTargetFpga, 0x1000, 0x0100},
                               {kTargetFpga, 0x1002, 0xD300},
                               {kTargetFpga, 0x1006, 0x7711}},
                         Table{0,
                               true,
                               true,
                               125,
                               {kTargetFpga, 0x1000, 0x0101},
                               {kTargetFpga, 0x1002, 0xD301},
                               {kTargetFpga, 0x1006, 0x7733}},
                         Table{0,
                               false,
                               true,
                               125,
                               {kTargetFpga, 0x1000, 0x0101},
                               {kTargetFpga, 0x1002, 0xD301},
                               {kTargetFpga, 0x1006, 0x7733}}}) {
    SCOPED_TRACE(::testing::Message() << t.deep << t.low_noise);
    const auto table = Cm2812ReadoutTable(t.mode, t.deep, t.low_noise);
    ASSERT_EQ(table.size(), t.rows);
    EXPECT_EQ(table[0], t.first);
    EXPECT_EQ(table[28], t.row28);
    EXPECT_EQ(table[107], t.row107);
    EXPECT_EQ(table[t.rows - 3], (HwTriple{kTargetFpga, 0x100A, 0x7900}));
  }
  EXPECT_EQ(Cm2812ReadoutTable(0, true, true)[116], (HwTriple{kTargetFpga, 0x100A, 0x3701}));
  EXPECT_EQ(Cm2812ReadoutTable(1, false, false).size(), 125u);
  EXPECT_EQ(Cm2812ReadoutTable(2, false, false).size(), 126u);
  EXPECT_EQ(Cm2812ReadoutTable(2, false, false)[0], (HwTriple{kTargetFpga, 0x2000, 0x0002}));
  EXPECT_EQ(kCm2812.start_triples.size(), 10u);
}

}  // namespace
}  // namespace ostrel::models::group2
