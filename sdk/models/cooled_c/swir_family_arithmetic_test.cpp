// The short-wave infrared family's arithmetic against its documented numbers: exposure
// lines and ticks, the frame stretch by 15 lines and its 24-bit cap, gain codes, line
// lengths, frame-rate bounds (the trigger-mode bound in 64 bits), the ring, windows, the
// region rule and region bursts, the depth set, start-up tables, the sensor's
// temperature and model number, the denoise weights.
#include "models/cooled_c/swir_family.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "models/cooled_c/hw_rows_test_support.h"
#include "models/common/io_family_timing.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::Rows;
using testing::RowsOf;

TEST(SwirArithmetic, ExposureLinesFrameAndShutter) {
  // precise is the frame rate in tenths of a frame per second, so 300 means 30 fps, a period of
  // 33333 us and, at 50 ticks a microsecond, 1666650 ticks.
  struct Case {
    const char* name;
    uint32_t time_us, line, precise;
    bool overclock;
    uint64_t ticks, period_ticks, readout_ticks;
    uint32_t lines, vmax, shutter;
    bool fits;
  };
  // Minimum frame and readout lines 1070 (1024 + 46); 30 fps at L 516: vmax 4796.
  const Case cases[] = {
      {"1000 us", 1000, 516, 300, false, 49600, 1666650, 371797, 143, 4796, 4653, true},
      {"overclock", 1000, 516, 300, true, 49600, 1666650, 239869, 221, 7434, 7213, true},
      {"one line short of the margin", 33227, 516, 300, false, 1660950, 1666650, 371797, 4780, 4796, 16, true},
      {"reaching frame - 15", 33234, 516, 300, false, 1661300, 1666650, 371797, 4781, 4796, 15, false},
      {"stretched", 100000, 516, 300, false, 4999600, 1666650, 371797, 14388, 14403, 15, false},
      {"8 us: no lines", 8, 516, 300, false, 0, 1666650, 371797, 0, 4796, 15, true},
      // Below 8 us the camera's difference wraps: the frame is capped at 24 bits.
      {"0 us", 0, 516, 300, false, 214748364400ull, 1666650, 371797, 618025816, 0xFFFFFF, 15, false},
      // The zero-divisor rule: the minimum frame, no period, no lines.
      {"precise 0", 1000, 516, 0, false, 49600, 0, 371797, 143, 1070, 927, true},
      {"line length 0", 1000, 0, 300, false, 49600, 1666650, 0, 0, 1070, 15, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SwirExposure e = SwirExposureOf(
        c.time_us, {.line_length = c.line, .precise = c.precise, .min_frame = 1070, .frame_lines = 1070,
                    .overclock = c.overclock});
    // Exposure ticks are the time less 8 us, times 50: (1000 - 8) x 50 = 49600. The subtraction is
    // unsigned, which is why 0 us gives (2^32 - 8) x 50 and needs a 64-bit result.
    EXPECT_EQ(e.expo_ticks, c.ticks);
    EXPECT_EQ(e.period_ticks, c.period_ticks);
    // Readout is frame lines x line length over the pixel clock, in ticks: 1070 x 516 / 74.25 MHz
    // = 7435.96 us, or 371797. The overclock divides by 115.0875 MHz instead and gives 239869.
    EXPECT_EQ(e.readout_ticks, c.readout_ticks);
    // Exposure lines are rounded to the nearest: 992 us x 74.25 / 516 = 142.74 gives 143, while
    // 33219 us gives 4780.06 and stays at 4780. Rounding up would move the second case over the
    // margin.
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    // The shutter is the frame less the exposure lines, 4796 - 143 = 4653. Its floor is 15, seen
    // when the frame is stretched to lines + 15 (14388 + 15 = 14403) and also when there are no
    // lines at all.
    EXPECT_EQ(e.shutter, c.shutter);
    // An exposure fits only while its lines stay below vmax - 15 of the unstretched frame: 4780
    // passes, 4781 does not, although vmax is still 4796 in both.
    EXPECT_EQ(e.fits, c.fits);
  }
}

TEST(SwirArithmetic, ExposureListWritesAntiShutterOnlyWhenTheExposureFits) {
  const SwirTiming t{.line_length = 516, .precise = 300, .min_frame = 1070, .frame_lines = 1070};
  const SwirExposure fits = SwirExposureOf(1000, t);  // shutter 4653 = 0x122D, vmax 4796 = 0x12BC
  // A row to 0x10pp writes the sensor register whose high byte is pp; the value holds the low
  // address byte, then the data. So {0x1004, 0x402D} puts 0x2D at 0x0440, and shutter 0x122D goes
  // out low byte first. The 0x3401 and 0x3400 rows hold and release the sensor, so that shutter
  // and frame length change together. Tick counts are split into high and low 16-bit words.
  EXPECT_EQ(RowsOf(SwirExposureList(fits, true)),
            (Rows{{0x1002, 0x3401}, {0x1004, 0x402D}, {0x1004, 0x4112}, {0x1004, 0x4200}, {0x1002, 0xD4BC},
                  {0x1002, 0xD512}, {0x1002, 0xD600}, {0x1002, 0x3400}, {0x7E00, 1}, {0xEC05, 0},
                  {0xEC06, 49600}, {0xEC26, 400}, {0xEC24, 371797 >> 16}, {0xEC25, 371797 & 0xFFFF},
                  {0xEC35, 1666650 >> 16}, {0xEC36, 1666650 & 0xFFFF}}));
  // Finds the anti-shutter value in a list. A list without the 0x7E00 row returns 0xFFFF, so a
  // missing row fails the checks against 0 instead of passing as "off".
  const auto anti = [](const HwList& l) {
    for (const auto& [reg, value] : RowsOf(l))
      if (reg == 0x7E00) return value;
    return uint16_t(0xFFFF);
  };
  // The exposure fits here, but the caller has not asked for the anti-shutter; both conditions
  // must hold before 1 is written.
  EXPECT_EQ(anti(SwirExposureList(fits, false)), 0);
  EXPECT_EQ(anti(SwirExposureList(SwirExposureOf(100000, t), true)), 0);  // stretched: never active
}

TEST(SwirArithmetic, GainCodes) {
  // Gain is in percent and the code in tenths of a dB: 100 is unity, 0 dB; 1000 is ten times, 20
  // dB, code 200.
  EXPECT_EQ(GainCodeOf(kTenthDbGain, 100), 0);
  EXPECT_EQ(GainCodeOf(kTenthDbGain, 1000), 200);
  EXPECT_EQ(GainCodeOf(kTenthDbGain, 0), 0);  // the gain floor: never a log of 0
  // 20 x log10(50) = 33.98 dB, cut to 339, not rounded to 340.
  EXPECT_EQ(GainCodeOf(kTenthDbGain, 5000), 339);
  // 339 is 0x153: 0x53 goes to sensor 0x0714 and 0x01 to 0x0715, both inside the hold.
  EXPECT_EQ(RowsOf(SwirGainList(5000)), (Rows{{0x1002, 0x3401}, {0x1007, 0x1453}, {0x1007, 0x1501}, {0x1002, 0x3400}}));
  // The sequencer does not take the bare sensor code: gain 100, code 0 above, is written as 1.
  EXPECT_EQ(RowsOf(SwirSequencerGainList(3, 100)), (Rows{{0xEC52, 3}, {0xEC40, 1}}));
}

TEST(SwirArithmetic, BaseLinesAndLineLengths) {
  struct Case {
    const char* name;
    const SwirRow* row;
    bool usb3, deep, wide;
    uint32_t base;
  };
  // Over USB 3 either deep or wide selects the 970 line. Over USB 2 the line depends on the width,
  // and depth doubles it: 2786 to 5572, 1363 to 2726.
  const Case cases[] = {
      {"USB 3 8 bits", &kC17, true, false, false, 516},   {"USB 3 deep", &kC17, true, true, false, 970},
      {"USB 3 low noise", &kC29, true, false, true, 970}, {"USB 2 1280", &kC17, false, false, false, 2786},
      {"USB 2 1280 deep", &kC17, false, true, false, 5572}, {"USB 2 640", &kC21, false, false, false, 1363},
      {"USB 2 640 deep", &kC20, false, true, false, 2726},
  };
  for (const Case& c : cases) EXPECT_EQ(SwirBaseLine(*c.row, c.usb3, c.deep, c.wide), c.base) << c.name;
  EXPECT_EQ(LineLengthFor(516, 100), 516u);
  EXPECT_EQ(LineLengthFor(516, 33), 1564u);  // 1563 raised to even
  EXPECT_EQ(LineLengthFor(516, 1), 51600u);
  EXPECT_EQ(RowsOf(SwirLineLengthList(1564)), (Rows{{0x1002, 0x3401}, {0x1002, 0xD81C}, {0x1002, 0xD906}, {0x1002, 0x3400}}));
  // The minimum frame adds blanking to the height: 512 + 46 = 558. The 640 sensor's half
  // resolution adds only 40, so 256 gives 296.
  EXPECT_EQ(SwirFrameLines(kC17, 1, 512), 558u);
  EXPECT_EQ(SwirFrameLines(kC20, 1, 256), 296u);
  EXPECT_EQ(SwirFrameLines(kC21, 0, 512), 558u);
}

TEST(SwirArithmetic, FrameRateBounds) {
  const SwirTiming t{.line_length = 516, .precise = 300, .min_frame = 1070, .frame_lines = 1070};
  EXPECT_EQ(SwirMaxPrecise(false, t), 1344u);  // 742500000 / (1070 x 516)
  EXPECT_EQ(SwirMaxPrecise(true, t), 1344u);   // 10^7 / (7435.96 us + 1)
  // In video mode the lowest rate is 1, a tenth of a frame per second; trigger mode allows 0.
  EXPECT_EQ(SwirMinPrecise(false, 516, 516, false), 1u);
  EXPECT_EQ(SwirMinPrecise(true, 516, 516, false), 0u);
  // Line length 0 never divides.
  EXPECT_EQ(SwirMaxPrecise(false, {.line_length = 0, .min_frame = 1070, .frame_lines = 1070}), 0u);
  // The trigger formula adds 1 us to the readout, so a zero line length would not fault by itself
  // but answer 10^7. It must still read 0.
  EXPECT_EQ(SwirMaxPrecise(true, {.line_length = 0, .min_frame = 1070, .frame_lines = 1070}), 0u);
  // A frame whose lines x line length passes 32 bits reads 58 s, not the 440 us of the
  // wrapped product (which would answer 22675).
  EXPECT_EQ(SwirMaxPrecise(true, {.line_length = 50000, .min_frame = 85900, .frame_lines = 85900}), 0u);
}

TEST(SwirArithmetic, RingFromTheCountHeldBefore) {
  // The frame size is the picture plus 4104 bytes, and the count is 512000000 / 1314824 - 1 = 388.
  // Size and offset are each split over two 16-bit registers.
  const SwirRing first = SwirRingOf(1280, 1024, false, false, 0);  // 1314824 bytes a frame
  EXPECT_EQ(first.count, 388);
  EXPECT_EQ(RowsOf(first.bulk), (Rows{{0xB600, 388}, {0xB800, 0x1008}, {0xBA00, 0x14}, {0xBC00, 0}, {0xBE00, 0}}));
  EXPECT_EQ(RowsOf(first.transfer), (Rows{{0x5A00, 8}, {0x5C00, 2560}, {0x5E00, 0}}));
  const uint32_t deep_size = 1280 * 1024 * 2 + 4104;  // 2625544
  const SwirRing deep = SwirRingOf(1280, 1024, true, true, first.count);
  EXPECT_EQ(deep.count, 512000000 / deep_size - 1);
  // The offset uses the count held before, not the new one, with the new frame size: 388 x 2625544
  // = 1018711072, which still fits 32 bits.
  const uint32_t offset = 388 * deep_size;
  EXPECT_EQ(RowsOf(deep.bulk), (Rows{{0xB600, 0},
                                     {0xB800, deep_size & 0xFFF8},
                                     {0xBA00, deep_size >> 16},
                                     {0xBC00, offset & 0xFFFF},
                                     {0xBE00, offset >> 16}}));
  // In both cases the transfer length is half the picture's bytes plus 32. Bits 2 to 7 go to
  // 0x5A00 and the bits from 8 up to 0x5C00.
  EXPECT_EQ(RowsOf(deep.transfer), (Rows{{0x5A00, (1310752 >> 2) & 0x3F}, {0x5C00, 1310752 >> 8}, {0x5E00, 0}}));
}

TEST(SwirArithmetic, Windows) {
  EXPECT_EQ(RowsOf(SwirWindowList(kC17, 1280, 1024, 16, 8, false)),
            (Rows{{0x1002, 0x3401}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2208}, {0x1003, 0x2300},
                  {0x1003, 0x2466}, {0x1003, 0x2505}, {0x1003, 0x2608}, {0x1003, 0x2704}, {0x1002, 0x3400},
                  {0xA200, 320}, {0xA400, 1024}, {0xA600, 28}, {0xA800, 22}}));
  const Rows small = RowsOf(SwirWindowList(kC20, 640, 512, 0, 0, false));
  // Rows 5 and 6 carry the sensor's window width, the picture's plus 102: 640 + 102 = 742 = 0x2E6.
  EXPECT_EQ(small[5], (std::pair<uint16_t, uint16_t>{0x1003, 0x24E6}));
  EXPECT_EQ(small[6], (std::pair<uint16_t, uint16_t>{0x1003, 0x2502}));
  // With the last argument true no sensor row is written, only the four FPGA rows. 0xA200 counts
  // in units of four pixels: 640 / 4 = 160.
  EXPECT_EQ(RowsOf(SwirWindowList(kC17, 640, 512, 8, 4, true)),
            (Rows{{0xA200, 160}, {0xA400, 512}, {0xA600, 16}, {0xA800, 22}}));
}

TEST(SwirArithmetic, RegionRule) {
  struct Case {
    const char* name;
    RoiRect in;
    SwirSize size;
    RoiRect out;
  };
  // A region is at least 128 x 8. A smaller one grows right and down, or moves its start back at
  // the border: left 1270 becomes 1280 - 128 = 1152. The top keeps its line, 5 or 10.
  const Case cases[] = {
      {"narrow and low", {3, 5, 20, 9}, {1280, 1024}, {0, 5, 128, 13}},
      {"all zero: the whole resolution", {}, {640, 512}, {0, 0, 640, 512}},
      {"at the right and bottom edges", {1270, 1020, 1280, 1024}, {1280, 1024}, {1152, 1016, 1280, 1024}},
      {"already aligned", {64, 10, 512, 300}, {1280, 1024}, {64, 10, 512, 300}},
      // Outside input: edges past the frame are taken at its border.
      {"hostile edges", {-50, -3, 99999, 99999}, {640, 512}, {0, 0, 640, 512}},
  };
  for (const Case& c : cases) EXPECT_EQ(SwirAlignRoi(c.in, c.size), c.out) << c.name;
}

TEST(SwirArithmetic, RegionBurst) {
  const RoiRect rects[] = {{0, 0, 256, 100}, {0, 200, 256, 300}};
  const RoiRect bounding{0, 0, 256, 200};
  HwList l;
  ASSERT_EQ(SwirRoiList(kC17, rects, 2, bounding, l), S_OK);
  const Rows rows = RowsOf(l);
  // Five opening rows, then ten for each region (eight window rows and two that close it), then
  // five closing rows.
  ASSERT_EQ(rows.size(), 5u + 10 * 2 + 5);
  EXPECT_EQ(Rows(rows.begin(), rows.begin() + 5),
            (Rows{{0x1002, 0x0C01}, {0x1002, 0x0001}, {0x1002, 0x3401}, {0x1003, 0x040F}, {0x1003, 0x0500}}));
  // Region 0: vertical start 1024 - 100 = 924 = 0x39C; not the last: width and height as given.
  EXPECT_EQ(Rows(rows.begin() + 5, rows.begin() + 15),
            (Rows{{0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x229C}, {0x1003, 0x2303}, {0x1003, 0x2400},
                  {0x1003, 0x2501}, {0x1003, 0x2664}, {0x1003, 0x2700}, {0x1002, 0x3400}, {0x1002, 0x0000}}));
  // Region 1, the last: start 724 = 0x2D4 at 0x0328..., width 256 + 100, height 100 + 8.
  EXPECT_EQ(Rows(rows.begin() + 15, rows.begin() + 23),
            (Rows{{0x1003, 0x2800}, {0x1003, 0x2900}, {0x1003, 0x2AD4}, {0x1003, 0x2B02}, {0x1003, 0x2C64},
                  {0x1003, 0x2D01}, {0x1003, 0x2E6C}, {0x1003, 0x2F00}}));
  // The FPGA window takes the bounding frame, 256 / 4 = 64 by 200 lines. The 100 lines between the
  // two regions are not part of it, because the regions are stacked.
  EXPECT_EQ(Rows(rows.end() - 5, rows.end()),
            (Rows{{0xA200, 64}, {0xA400, 200}, {0xA600, 24}, {0xA800, 22}, {0x1002, 0x0C00}}));
}

TEST(SwirArithmetic, RegionListsTheWindowCannotHoldAreRefused) {
  const RoiRect nine[9] = {};
  const RoiRect past_the_sensor[] = {{0, 0, 256, 1100}};
  const RoiRect inverted[] = {{300, 0, 256, 100}};
  const RoiRect negative[] = {{-8, 0, 256, 100}};
  struct Case {
    const char* name;
    const SwirRow* row;
    const RoiRect* rects;
    uint32_t count;
  };
  const Case cases[] = {{"nine regions", &kC17, nine, 9},
                        {"past the 640 x 512 sensor", &kC21, past_the_sensor, 1},
                        {"right before left", &kC17, inverted, 1},
                        {"negative left", &kC17, negative, 1},
                        {"null list", &kC17, nullptr, 2}};
  for (const Case& c : cases) {
    HwList l;
    // A row put in beforehand lets the check below catch a refusal that clears the list as well as
    // one that leaves half a burst behind.
    l.Fpga(0x1234, 5);
    EXPECT_EQ(SwirRoiList(*c.row, c.rects, c.count, {0, 0, 256, 100}, l), E_INVALIDARG) << c.name;
    EXPECT_EQ(RowsOf(l), (Rows{{0x1234, 5}})) << c.name;  // untouched
  }
}

TEST(SwirArithmetic, DepthSetAndStartTables) {
  // The first set has a sixth row, to sensor 0x07C0, the low byte of the black level; the second
  // set leaves it out.
  EXPECT_EQ(RowsOf(SwirDepthSet(true, true)), (Rows{{0x1004, 0x0025}, {0x1006, 0x3001}, {0x1012, 0x6A40},
                                                    {0x1012, 0x6C82}, {0x1019, 0x7826}, {0x1007, 0xC090}}));
  EXPECT_EQ(RowsOf(SwirDepthSet(false, false)),
            (Rows{{0x1004, 0x0045}, {0x1006, 0x3002}, {0x1012, 0x6A70}, {0x1012, 0x6CBA}, {0x1019, 0x783E}}));
  struct Case {
    const SwirRow* row;
    size_t pairs;
    bool black_row;
    uint16_t frame_high;  // sensor 0x02D5
  };
  for (const Case& c : {Case{&kC17, 282, true, 0x04}, Case{&kC29, 281, false, 0x04}, Case{&kC21, 285, true, 0x02},
                        Case{&kC20, 285, true, 0x02}}) {
    SCOPED_TRACE(c.pairs);
    const auto table = SwirStartTable(*c.row);
    ASSERT_EQ(table.size(), c.pairs);
    EXPECT_EQ(table.front(), (HwTriple{kTargetFpga, 0x1002, 0x0680}));
    EXPECT_EQ(table.back(), (HwTriple{kTargetFpga, 0x1019, 0xC246}));
    const auto has = [&](uint16_t reg, uint16_t value) {
      for (const HwTriple& t : table)
        if (t.reg == reg && t.value == value) return true;
      return false;
    };
    EXPECT_EQ(has(0x1007, 0xC0F0), c.black_row);
    // This is the second byte of the frame length, so it follows the sensor's height: 1070 is
    // 0x42E and gives 0x04, 558 is 0x22E and gives 0x02.
    EXPECT_TRUE(has(0x1002, uint16_t(0xD500 | c.frame_high)));
    EXPECT_TRUE(has(0x1002, 0xD8CC));
    // These two rows must be present for the 640 sensor and absent for the 1280 one.
    EXPECT_EQ(has(0x1007, 0x2129), c.row->small);
    EXPECT_EQ(has(0x1007, 0x460A), c.row->small);
  }
}

TEST(SwirArithmetic, TemperatureModelNumberAndDenoise) {
  struct Case {
    uint16_t a, b;
    int16_t tenths;
    uint16_t written;
  };
  // a holds the low 8 bits and b the top 4 of a signed 12-bit reading in steps of 0.125 degC:
  // 0x150 = 336, 336 / 8 = 42.0. The two results differ only in rounding, which shows on negative
  // fractions: -1.25 tenths reads -1 but is written as -2.
  const Case cases[] = {{0xF8, 0x0F, -10, 0xFFF6},  // -1.0 degC
                        {0xFF, 0x0F, -1, 0xFFFE},   // -0.125: toward zero read, rounded down written
                        {0x50, 0x01, 420, 420},     // 42.0
                        {0xFFFF, 0xFFF7, 2558, 2558}};  // bits above the 12 ignored: 255.875
  for (const Case& c : cases) {
    const SwirTemperature t = SwirTemperatureOf(c.a, c.b);
    EXPECT_EQ(t.tenths, c.tenths) << c.a;
    EXPECT_EQ(t.written, c.written) << c.a;
  }
  // The number is the low 7 bits of b, times 8, plus the top 3 bits of a: 123 x 8 + 6 = 990.
  EXPECT_EQ(SwirModelNumberOf(0xC0, 0x7B), 990);
  EXPECT_EQ(SwirModelNumberOf(0xE0, 0x7B), 991);
  EXPECT_EQ(SwirModelNumberOf(0xE0, 0xFB), 991);  // bit 7 of b is not the number's
  // The 1280 record expects 990 and the 640 record 991; a start that reads another number fails.
  EXPECT_EQ(SwirModelNumber(kC29), 990);
  EXPECT_EQ(SwirModelNumber(kC20), 991);

  const Rows off = RowsOf(SwirDenoiseList(0));
  ASSERT_EQ(off.size(), 29u);
  for (const auto& [reg, value] : off) {
    // At strength 0 just three of the 29 registers are non-zero: 15 in 0x6000 and 0xDC00, 8 in
    // 0xF800.
    const uint16_t expected = reg == 0x6000 || reg == 0xDC00 ? 15 : reg == 0xF800 ? 8 : 0;
    EXPECT_EQ(value, expected) << std::hex << reg;
  }
  const Rows on = RowsOf(SwirDenoiseList(50));
  EXPECT_EQ(on.back(), (std::pair<uint16_t, uint16_t>{0xF800, 0}));
}

}  // namespace
}  // namespace ostrel::models::cooled_c
