// The 0x0577 cameras' arithmetic as tables of cases: exposure to lines, frame length and
// halvings by variant and USB mode (line length 0 included), gain codes, line length by
// speed, index and width, the window registers and the aligned region; and the rows
// themselves against the catalogue's resolution tables and the shared interface-chip
// programme.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/bridge.h"
#include "models/cmos_a/model_1377.h"

namespace ostrel::models::cmos_a {
namespace {

using V = Variant0577;

// The value of `reg` in a {register, value} list; -1 when absent.
int ValueIn(const Pairs0577& rows, uint16_t reg) {
  // Testing i + 1 against the size keeps rows[i + 1] in range for an odd length, and lets an empty
  // list skip the loop; size() - 1 would wrap to a huge value there. The first match wins, so
  // asking for 0x0104 in an exposure list answers the opening 1, not the closing 0.
  for (size_t i = 0; i + 1 < rows.size(); i += 2) {
    if (rows[i] == reg) return rows[i + 1];
  }
  // No 16-bit register value can equal -1, so a missing register can't pass for one that holds 0.
  return -1;
}

// One exposure call and what it must answer. The inputs are the arguments of ExposureOf0577 in
// order, followed by the three numbers the register list is built from.
struct ExposureCase {
  const char* name;
  V variant;
  bool usb3;
  uint32_t time_us;
  // The line length is in sensor clocks and divides the exposure's clocks, so 0 is a case of its
  // own: it must answer the 8-line minimum instead of dividing.
  uint16_t line_length, height;
  // Lines and frame are the values after halving, as they go to the registers, not the full
  // counts.
  uint32_t lines, frame, halvings;
};

// The expected frame is the larger of lines and height + 38, plus 22, and is halved together with
// the lines until both fit their registers. For 2 s at 420 clocks and line length 4600, 840000000
// / 4600 gives 182608 lines and a frame of 182630; two halvings leave 45652 and 45657. In the
// longest case 16 halvings would leave 65535 in both, and the 17 expected show that 65535 is
// halved once more.
TEST(Exposure0577, LinesFrameLengthAndHalvings) {
  const ExposureCase cases[] = {
      {"A USB 3 one second halves once", V::kA, true, 1000000, 5880, 2748, 35714, 35725, 1},
      {"B one second, rounded, no halving", V::kB, true, 1000000, 5880, 2748, 28571, 28593, 0},
      {"B ignores the USB mode", V::kB, false, 1000000, 5880, 2748, 28571, 28593, 0},
      {"A USB 2 at 168", V::kA, false, 1000000, 5880, 2748, 28571, 28593, 0},
      {"A 13A3 10 ms at 4600", V::kA, true, 10000, 4600, 2548, 913, 2608, 0},
      {"A 13A3 2 s USB 3", V::kA, true, 2000000, 4600, 2548, 45652, 45657, 2},
      {"A 13A3 2 s USB 2", V::kA, false, 2000000, 4600, 2548, 36521, 36532, 1},
      {"A exposure 0 takes 8 lines", V::kA, true, 0, 5880, 2748, 8, 2808, 0},
      {"B exposure 0 takes 8 lines", V::kB, false, 0, 5880, 2748, 8, 2808, 0},
      {"A truncates", V::kA, false, 35, 5880, 100, 8, 160, 0},
      {"B rounds to the nearest line", V::kB, false, 2835, 168, 100, 2835, 2857, 0},
      {"A line length 0 gives 8 lines", V::kA, true, 1000000, 0, 2748, 8, 2808, 0},
      {"B line length 0 gives 8 lines", V::kB, false, 1000000, 0, 2748, 8, 2808, 0},
      // The low 32 bits of 4294967295 x 420 lines (4294966876), halved 17 times.
      {"A longest time at line length 1", V::kA, true, 0xFFFFFFFFu, 1, 2748, 32767, 32767, 17},
      // 13A5 at its full 2448 lines: a short exposure keeps the frame at 2508 lines; 3 s
      // needs 85736 lines and halves once, 10 s three times.
      {"B 13A5 10 ms", V::kB, false, 10000, 5880, 2448, 286, 2508, 0},
      {"B 13A5 3 s halves once", V::kB, false, 3000000, 5880, 2448, 42857, 42868, 1},
      {"B 13A5 10 s halves three times", V::kB, false, 10000000, 5880, 2448, 35714, 35717, 3},
      // At a line length of 168 a microsecond is a line.
      {"B 13A5 below height + 38", V::kB, false, 2485, 168, 2448, 2485, 2508, 0},
      {"B 13A5 at height + 38 lines + 22", V::kB, false, 2486, 168, 2448, 2486, 2508, 0},
      {"B 13A5 past height + 38", V::kB, false, 2487, 168, 2448, 2487, 2509, 0},
      {"B line length 0 at 13A5's height", V::kB, false, 10000, 0, 2448, 8, 2508, 0},
  };
  for (const ExposureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure0577 e = ExposureOf0577(c.variant, c.usb3, c.time_us, c.line_length, c.height);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.halvings, c.halvings);
    // The whole list is rebuilt from the expected numbers, so a missing row, an extra one or a
    // changed order fails as well as a wrong value. High bytes come before low bytes, the halvings
    // go to both 0x3100 and 0x3210, and the 0x0104 rows must stay first and last for the sensor to
    // take the group together.
    const Pairs0577 want = {0x0104, 1,
                           0x0202, uint16_t(c.lines >> 8),
                           0x0203, uint16_t(c.lines & 0xFF),
                           0x0340, uint16_t(c.frame >> 8),
                           0x0341, uint16_t(c.frame & 0xFF),
                           0x3100, uint16_t(c.halvings),
                           0x3210, uint16_t(c.halvings),
                           0x0104, 0};
    EXPECT_EQ(e.rows, want);
  }
}

// These bytes are written out by hand, so they don't depend on the shifts the table test uses to
// build its list. 1000000 x 420 / 5880 gives 71428 lines, halved to 35714 = 0x8B82; the frame of
// 71450 halves to 35725 = 0x8B8D.
TEST(Exposure0577, TheRegistersOfOneSecondOnAUsb3Record) {
  const Exposure0577 e = ExposureOf0577(V::kA, true, 1000000, 5880, 2748);
  EXPECT_EQ(ValueIn(e.rows, 0x0202), 0x8B);
  EXPECT_EQ(ValueIn(e.rows, 0x0203), 0x82);
  EXPECT_EQ(ValueIn(e.rows, 0x0340), 0x8B);
  EXPECT_EQ(ValueIn(e.rows, 0x0341), 0x8D);
  EXPECT_EQ(ValueIn(e.rows, 0x3100), 1);
  EXPECT_EQ(ValueIn(e.rows, 0x3210), 1);
}

// The codes equal (gain - 100) x 1024 / gain rounded down: 150 gives 51200 / 150 = 341, and 101
// gives 1024 / 101 = 10. Gains below 100, 0 included, must answer code 0, with no division by zero
// and no negative result wrapping round.
TEST(Gain0577, CodesFromTheGainFloor) {
  const std::pair<uint16_t, uint16_t> cases[] = {{100, 0},   {150, 341}, {200, 512}, {400, 768},
                                                 {1600, 960}, {101, 10}, {0, 0},     {50, 0}};
  for (const auto& [gain, code] : cases) {
    SCOPED_TRACE(gain);
    const Gain0577 g = GainOf0577(gain);
    EXPECT_EQ(g.code, code);
    // The code is ten bits wide, so the mask with 3 keeps its top two bits for 0x0204. The list is
    // compared for a code of 0 too: the hold, both bytes and the release are still written.
    EXPECT_EQ(g.rows, (Pairs0577{0x0104, 1, 0x0204, uint16_t((code >> 8) & 3), 0x0205, uint16_t(code & 0xFF), 0x0104, 0}));
  }
  EXPECT_EQ(ValueIn(GainOf0577(200).rows, 0x0204), 2);
  EXPECT_EQ(ValueIn(GainOf0577(200).rows, 0x0205), 0);
}

// One speed setting and the line length it must give. The label picks the row, and with it the
// variant and the number of resolutions.
struct LineCase {
  const char* label;
  bool usb3;
  uint16_t level;
  uint8_t index;
  uint16_t width;
  // The value after the 16-bit wrap and after raising to the minimum. A constant too big for
  // uint16_t can't stand in these braces without a cast, hence the cast in the 8000-wide case,
  // where 73440 wraps to 7904.
  uint16_t line;
};

// Each formula is kept as a product so that its factor and offset can be read against the level,
// index and USB mode it belongs to. The minimum is 4600 at index 0 and 3000 at the binned indexes:
// width 320 at level 2, index 2 on USB 3 gives 2 x (320 + 1140) = 2920 and is raised to 3000.
TEST(LineLength0577, ByVariantLevelIndexAndUsbMode) {
  const LineCase cases[] = {
      // Variant A, three resolutions.
      {"CModel1377", true, 0, 0, 3664, 9 * (3664 + 160)},
      {"CModel1377", false, 1, 0, 3664, 6 * (3664 + 600)},
      {"CModel1377", true, 2, 0, 3664, 4 * (3664 + 660)},
      {"CModel1377", false, 2, 0, 3664, 4 * (3664 + 900)},
      {"CModel1377", true, 0, 1, 1832, 6 * 1832 + 680},
      {"CModel1377", false, 0, 1, 1832, 2 * (1832 + 1140)},
      {"CModel1377", true, 1, 1, 1832, 4 * (1832 + 130)},
      {"CModel1377", false, 2, 1, 1832, 4 * (1832 + 625)},
      {"CModel1377", false, 0, 2, 912, 10 * 912 + 680},
      {"CModel1377", true, 2, 2, 320, 3000},  // 2920 is below the binned minimum
      {"CModel1377", false, 2, 2, 912, 2 * (912 + 1250)},
      {"CModel1377", true, 7, 2, 912, 2 * (912 + 1140)},  // levels past 2 read as 2
      {"CModel1377", true, 2, 0, 320, 4600},              // the full readout's minimum
      {"CModel1377", true, 0, 0, 8000, uint16_t(9 * (8000 + 160))},  // 16-bit arithmetic
      // Two resolutions: index 1 and above take the index-1 columns.
      {"CModel13A3", true, 0, 1, 1664, 6 * 1664 + 680},
      {"CModel13A3", false, 0, 1, 1664, 2 * (1664 + 1140)},
      {"CModel13A3", false, 2, 2, 1664, 4 * (1664 + 625)},
      // Variant B, no USB test.
      {"CModel13A7", true, 0, 0, 3264, 9 * (3264 + 160)},
      {"CModel13A7", false, 1, 0, 3264, 6 * (3264 + 600)},
      {"CModel13A7", true, 0, 1, 1600, 9 * 1600 + 2500},
      {"CModel13A7", false, 1, 1, 1600, 6 * 1600 + 2500},
      {"CModel13A7", true, 2, 1, 1600, 4 * (1600 + 625)},
      {"CModel13A7", true, 0, 2, 800, 10 * 800 + 680},
      {"CModel13A7", true, 2, 2, 800, 2 * (800 + 1250)},
      {"CModel13A7", true, 2, 1, 100, 3000},  // 2900 is below the binned minimum
      {"CModel13A7", true, 0, 5, 800, 10 * 800 + 680},  // indexes past 2 read as 2
      {"CModel1377", true, 0, 5, 912, 6 * 912 + 680},
      // The 8 to 12 MP cameras.
      {"CModel13A5", false, 0, 1, 1600, 16900},
      {"CModel13A5", false, 2, 2, 800, 4100},
      {"CModel13A5", false, 0, 0, 3264, 9 * 3264 + 1440},
      {"CModel13A5", false, 2, 0, 200, 4600},  // 4400 is below the full readout's minimum
      {"CModel13A6", false, 1, 2, 872, 6 * 872 + 680},
      {"CModel137E", false, 1, 1, 1792, 6 * 1792 + 2500},
      {"CModel137F", false, 2, 0, 3840, 4 * 3840 + 3600},
      {"CModel137F", false, 9, 2, 960, 2 * 960 + 2500},  // levels past 2 read as 2
      {"CModel137F", false, 0, 0, 0, 4600},  // 137F before its start: no width yet
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " level " + std::to_string(c.level) + " index " + std::to_string(c.index) +
                 (c.usb3 ? " USB 3" : " USB 2"));
    const LineLength0577 l = LineLengthOf0577(Row0577Of(c.label), c.usb3, c.level, c.index, c.width);
    EXPECT_EQ(l.line_length, c.line);
    // The line length goes out high byte first inside its own hold and release: 9 x (3664 + 160) =
    // 34416 = 0x8670 writes 0x86 to 0x0342 and 0x70 to 0x0343.
    EXPECT_EQ(l.rows, (Pairs0577{0x0104, 1, 0x0342, uint16_t(c.line >> 8), 0x0343, uint16_t(c.line & 0xFF), 0x0104, 0}));
  }
}

// One image region and the sensor window it must give. Width, height, x and y are in output pixels
// of the resolution index; the start and end are in pixels of the unbinned array.
struct WindowCase {
  const char* label;
  uint8_t index;
  uint16_t width, height, x, y;
  uint16_t x_start, y_start, x_end, y_end;
};

// The start is the row's origin plus the offset times the binning scale, and the end is inclusive,
// hence the - 1. For 1377 at index 2 with x = 8, the start is 192 + 4 x 8 = 224 and the end 224 +
// 4 x (912 + 8) - 1 = 3903. Without the scale on the offset, a binned region would land in the
// wrong place.
TEST(Window0577, StartAndEndOnTheSensorArray) {
  const WindowCase cases[] = {
      {"CModel1377", 0, 3664, 2748, 0, 0, 192, 144, 192 + 3672 - 1, 144 + 2756 - 1},
      {"CModel1377", 1, 1832, 1374, 0, 0, 192, 144, 192 + 2 * 1840 - 1, 144 + 2 * 1382 - 1},
      {"CModel1377", 2, 912, 686, 8, 2, 192 + 32, 144 + 8, 224 + 4 * 920 - 1, 152 + 4 * 694 - 1},
      {"CModel1379", 0, 320, 32, 96, 100, 104 + 96, 100, 200 + 328 - 1, 100 + 40 - 1},
      // Two resolutions: index 1 scales by 2, any other by 1.
      {"CModel13A3", 1, 1664, 1272, 0, 0, 360, 244, 360 + 2 * 1672 - 1, 244 + 2 * 1280 - 1},
      {"CModel13A3", 2, 320, 32, 0, 0, 360, 244, 360 + 328 - 1, 244 + 40 - 1},
      // 13A7's binned readouts start further in.
      {"CModel13A7", 0, 3264, 2448, 0, 0, 392, 294, 392 + 3272 - 1, 294 + 2456 - 1},
      {"CModel13A7", 1, 1600, 1200, 0, 0, 424, 318, 424 + 2 * 1608 - 1, 318 + 2 * 1208 - 1},
      {"CModel13A7", 2, 800, 600, 0, 0, 424, 318, 424 + 4 * 808 - 1, 318 + 4 * 608 - 1},
      {"CModel13A5", 0, 3264, 2448, 0, 0, 392, 294, 392 + 3272 - 1, 294 + 2456 - 1},
      {"CModel13A5", 1, 1600, 1200, 0, 0, 424, 318, 424 + 2 * 1608 - 1, 318 + 2 * 1208 - 1},
      {"CModel13A6", 2, 320, 32, 8, 2, 280 + 32, 210 + 8, 312 + 4 * 328 - 1, 218 + 4 * 40 - 1},
      {"CModel137E", 0, 3584, 2748, 0, 0, 232, 144, 232 + 3592 - 1, 144 + 2756 - 1},
      {"CModel137F", 1, 1920, 1516, 0, 0, 104, 0, 104 + 2 * 1928 - 1, 2 * 1524 - 1},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " index " + std::to_string(c.index));
    const Window0577 w = WindowOf0577(Row0577Of(c.label), c.index, c.width, c.height, c.x, c.y);
    EXPECT_EQ(w.x_start, c.x_start);
    EXPECT_EQ(w.y_start, c.y_start);
    EXPECT_EQ(w.x_end, c.x_end);
    EXPECT_EQ(w.y_end, c.y_end);
    // The sensor's output is 8 columns and 8 rows larger than the image. The margin is added
    // before scaling, so at index 2 it covers 32 array pixels each way.
    const uint16_t ow = c.width + 8, oh = c.height + 8;
    const Pairs0577 sensor = {0x0344, uint16_t(c.x_start >> 8), 0x0345, uint16_t(c.x_start & 0xFF),
                             0x0346, uint16_t(c.y_start >> 8), 0x0347, uint16_t(c.y_start & 0xFF),
                             0x0348, uint16_t(c.x_end >> 8),   0x0349, uint16_t(c.x_end & 0xFF),
                             0x034A, uint16_t(c.y_end >> 8),   0x034B, uint16_t(c.y_end & 0xFF),
                             0x034C, uint16_t(ow >> 8),        0x034D, uint16_t(ow & 0xFF),
                             0x034E, uint16_t(oh >> 8),        0x034F, uint16_t(oh & 0xFF),
                             0x0401, 0, 0x0404, 0, 0x0405, 0x10, 0x0408, 0, 0x0409, 0, 0x040A, 0, 0x040B, 0,
                             0x040C, uint16_t(ow >> 8),        0x040D, uint16_t(ow & 0xFF),
                             0x040E, uint16_t(oh >> 8),        0x040F, uint16_t(oh & 0xFF)};
    EXPECT_EQ(w.sensor, sensor);
    // The interface chip takes the image size without the margin of 8, and low byte first, the
    // reverse of the sensor. Width 3664 = 0x0E50 goes out as 0x50 to 0x2724 and 0x0E to 0x2725,
    // while the sensor gets 3672 = 0x0E58 as 0x0E, 0x58. The rows with constant values must be the
    // same for all cameras and indexes.
    const Pairs0577 bridge = {0x27E5, 0xE9, 0x27E6, 0x0B, 0x2710, 0x73, 0x2720, 4, 0x2721, 0, 0x2722, 4, 0x2723, 0,
                             0x2724, uint16_t(c.width & 0xFF), 0x2725, uint16_t(c.width >> 8),
                             0x2726, uint16_t(c.height & 0xFF), 0x2727, uint16_t(c.height >> 8)};
    EXPECT_EQ(w.bridge, bridge);
  }
}

struct RoiCase {
  const char* name;
  const char* label;
  uint8_t index;
  // Both rectangles read left, top, right, bottom, with right and bottom exclusive: a whole
  // resolution ends at its width and height.
  RoiRect in, out;
};

// Edges snap outwards first and the minimum size is applied to the result. Columns 100 to 300
// become 96 to 304, which is 208 wide, so the right edge moves to 96 + 320 = 416. At the right
// border the left edge moves instead: 3664 - 320 = 3344. Snapping inwards would cut off pixels
// that were asked for.
TEST(AlignRoi0577, EvenRowsColumnsOfEightAtLeast320By32) {
  const RoiCase cases[] = {
      {"widened to the right", "CModel1377", 0, {100, 101, 300, 201}, {96, 100, 416, 202}},
      {"no room on the right grows left", "CModel1377", 0, {3600, 0, 3664, 100}, {3344, 0, 3664, 100}},
      {"all zero is the whole resolution", "CModel1377", 1, {0, 0, 0, 0}, {0, 0, 1832, 1374}},
      {"13A3 two-resolution index 1 whole", "CModel13A3", 1, {0, 0, 0, 0}, {0, 0, 1664, 1272}},
      // Room on the right (3664 - 1832 = 1832) equals the left: grows to the left.
      {"equal room grows left", "CModel1377", 0, {1832, 0, 1832 + 64, 32}, {1832 + 64 - 320, 0, 1832 + 64, 32}},
      {"short rows grow down", "CModel1377", 0, {0, 10, 320, 20}, {0, 10, 320, 42}},
      {"short rows at the bottom grow up", "CModel1377", 0, {0, 2740, 320, 2748}, {0, 2716, 320, 2748}},
      {"large regions only snap", "CModel1377", 0, {9, 3, 1001, 501}, {8, 2, 1008, 502}},
      {"13A5 100 x 10 at 0, 0 rounds out then grows", "CModel13A5", 0, {0, 0, 100, 10}, {0, 0, 320, 32}},
      {"137F all zero at index 2", "CModel137F", 2, {0, 0, 0, 0}, {0, 0, 960, 758}},
      {"13A6 at the binned right edge grows left", "CModel13A6", 1, {1700, 1301, 1744, 1308},
       {1424, 1276, 1744, 1308}},
  };
  for (const RoiCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlignRoi0577(Row0577Of(c.label), c.index, c.in), c.out);
  }
}

// Sizes count 16-bit words, two to a pair, so begin() + 4 covers two pairs and end() - 2 the last
// one. The size checks are ASSERTs because the iterator arithmetic after them would leave the span
// if a table were shorter.
TEST(Tables0577, TheGivenRowsStandAsTheSensorTakesThem) {
  const std::span<const uint16_t> pll = PllTable0577(), setup = SetupTable0577(), mode = ModeTable0577();
  ASSERT_EQ(pll.size(), 2u * 17);
  ASSERT_EQ(setup.size(), 2u * 204);
  ASSERT_EQ(mode.size(), 2u * 24);
  EXPECT_EQ(std::vector<uint16_t>(pll.begin(), pll.begin() + 4), (std::vector<uint16_t>{0x0136, 0x18, 0x0137, 0x00}));
  EXPECT_EQ(std::vector<uint16_t>(pll.end() - 2, pll.end()), (std::vector<uint16_t>{0x0823, 0x00}));
  EXPECT_EQ(std::vector<uint16_t>(setup.begin(), setup.begin() + 8),
            (std::vector<uint16_t>{0x3C7E, 0x02, 0x3C7F, 0x02, 0x38A8, 0x1F, 0x38A9, 0xFF}));
  EXPECT_EQ(std::vector<uint16_t>(setup.end() - 8, setup.end()),
            (std::vector<uint16_t>{0x3E35, 0x01, 0x3F4A, 0x03, 0x3F4B, 0xBF, 0x3F26, 0x00}));
  // The placeholder rows never touch a register the driver computes or streams with.
  for (size_t i = 0; i < setup.size(); i += 2) {
    const uint16_t reg = setup[i];
    // The bound 0x0500 covers the exposure, gain, line-length and window registers, the highest of
    // which is 0x040F; 0x3100 and 0x3210, which hold the halvings, lie above it and are named
    // separately. A set-up row on one of them would compete with a computed value.
    EXPECT_FALSE(reg < 0x0500 || reg == 0x3100 || reg == 0x3210 || reg == 0xFFFF) << std::hex << reg;
  }
  EXPECT_EQ(std::vector<uint16_t>(mode.begin(), mode.begin() + 2), (std::vector<uint16_t>{0x3030, 0x01}));
  EXPECT_EQ(std::vector<uint16_t>(mode.end() - 2, mode.end()), (std::vector<uint16_t>{0x3F50, 0x00}));
  // Binning: index 1 the second table, 2 the third, others the first; two-resolution
  // rows the second at index 1 only.
  const Row0577& r1377 = Row0577Of("CModel1377");
  const Row0577& r13a3 = Row0577Of("CModel13A3");
  const std::pair<const Row0577*, uint8_t> picks[] = {{&r1377, 0}, {&r1377, 1}, {&r1377, 2}, {&r1377, 5},
                                                      {&r13a3, 1}, {&r13a3, 2}};
  // Both lists run parallel to picks. An index past the table falls back differently here than in
  // the line length: index 5 of 1377 takes the first binning table but the index-2 line length,
  // and index 2 of 13A3 takes the first binning table but the index-1 line length.
  const uint16_t want_0901[] = {0x11, 0x22, 0x42, 0x11, 0x22, 0x11};
  const uint16_t want_0387[] = {0x01, 0x01, 0x03, 0x01, 0x01, 0x01};
  for (size_t i = 0; i < std::size(picks); ++i) {
    const std::span<const uint16_t> b = BinningTable0577(*picks[i].first, picks[i].second);
    ASSERT_EQ(b.size(), 20u);
    // b[3] is the value of the second pair; b[18] and b[19] are the register and value of the
    // tenth and last.
    EXPECT_EQ(b[3], want_0901[i]) << i;
    EXPECT_EQ(b[18], 0x0387);
    EXPECT_EQ(b[19], want_0387[i]) << i;
  }
}

TEST(Tables0577, TheInterfaceChipProgrammeTakes3OnlyOnAUsb3VariantA) {
  const auto a3 = BridgeTable0577(V::kA, true), a2 = BridgeTable0577(V::kA, false);
  const auto b3 = BridgeTable0577(V::kB, true), b2 = BridgeTable0577(V::kB, false);
  // Pairs are numbered from 1, so pair 61 starts at word 2 x 60 = 120, with its value at 121.
  constexpr size_t kPair61 = 2 * 60;
  ASSERT_EQ(a3[kPair61], 0x275A);
  EXPECT_EQ(a3[kPair61 + 1], 3);
  EXPECT_EQ(a2[kPair61 + 1], 9);
  EXPECT_EQ(b3[kPair61 + 1], 9);
  EXPECT_EQ(b2, a2);
  // All else the same, and as the shared programme gives it.
  auto a3_as_9 = a3;
  // The changed copy proves that pair 61 is the sole difference between the two USB modes. A
  // second difference would fail the next comparison.
  a3_as_9[kPair61 + 1] = 9;
  EXPECT_EQ(a3_as_9, a2);
  EXPECT_EQ(a2, BridgeProgrammeOf(kBridge0577));
  // The rows the 3328 x 2548 camera's table is known by.
  const std::pair<size_t, std::pair<uint16_t, uint16_t>> known[] = {
      {21, {0x27D1, 0x02}}, {33, {0x27D1, 0x02}}, {28, {0x2660, 1}}, {29, {0x2660, 0}}, {30, {0x276C, 1}},
      {31, {0x276C, 0}},    {53, {0x20F0, 0x03}}, {65, {0x20F0, 0x03}}, {55, {0x27EF, 0}}, {66, {0x27EF, 0}},
      {67, {0x276C, 1}},    {68, {0x276C, 0}},    {69, {0x376C, 1}},    {70, {0x376C, 0}}, {51, {0x27E5, 0xAD}},
      {52, {0x27E6, 0x07}}, {1, {0x2708, 0xF1}},  {5, {0x2706, 0x03}}};
  // With 71 entries the pair numbers 1 to 70 index directly and entry 0 stays unused. Known pairs
  // have to be marked because some break the general bounds below: pair 1 carries 0xF1, and pairs
  // 69 and 70 address 0x376C.
  std::vector<bool> given(71, false);
  for (const auto& [pair, rv] : known) {
    // Position matters as well as content, since several registers are written more than once:
    // 0x2660 takes 1 at pair 28 and 0 at pair 29, so swapping the two would leave it at 1.
    EXPECT_EQ(a3[2 * (pair - 1)], rv.first) << "pair " << pair;
    EXPECT_EQ(a3[2 * (pair - 1) + 1], rv.second) << "pair " << pair;
    given[pair] = true;
  }
  // Pair 61 was checked above. Pairs 2 to 4 are left out of the bounds and rest on the comparison
  // with the shared programme alone.
  given[2] = given[3] = given[4] = given[61] = true;
  // The others address the chip's registers 0x2003-0x27F5 with values up to 0xF0.
  for (size_t pair = 1; pair <= 70; ++pair) {
    if (given[pair]) continue;
    EXPECT_GE(a3[2 * (pair - 1)], 0x2003) << "pair " << pair;
    EXPECT_LE(a3[2 * (pair - 1)], 0x27F5) << "pair " << pair;
    EXPECT_LE(a3[2 * (pair - 1) + 1], 0xF0) << "pair " << pair;
  }
}

// The rows' sizes are the catalogue's resolution tables of their records, and the
// variant follows the registrations: A with a USB 3 record and its twin, B with one.
TEST(Pairs0577, SizesAndVariantsFollowTheRecords) {
  ASSERT_EQ(Rows0577().size(), 18u);
  for (const Row0577& row : Rows0577()) {
    SCOPED_TRACE(std::string(row.label));
    // Dropping the six characters of "CModel" turns the label into the catalogue's class key:
    // "CModel1377" becomes "M1377".
    const std::string key = "M" + std::string(row.label.substr(6));
    std::vector<const ModelRecord*> records;
    for (size_t i = 0; i < Models().size(); ++i) {
      const ModelRecord* m = Models().at(i);
      // Empty slots and records without a name are passed over, so they don't count towards the
      // one or two records that decide the variant.
      if (m != nullptr && m->info.name != nullptr && key == m->cls) records.push_back(m);
    }
    // An ASSERT, because records.front() below needs at least one element. A failure leaves the
    // whole test, so the rows after it go unchecked in that run.
    ASSERT_FALSE(records.empty()) << key;
    EXPECT_EQ(row.variant == Variant0577::kA, records.size() == 2);
    for (const ModelRecord* m : records) {
      // The counts must agree before the loop indexes both tables by the row's count. For a row
      // with two resolutions the third size is not compared.
      ASSERT_EQ(m->info.preview, row.resolutions);
      for (uint8_t i = 0; i < row.resolutions; ++i) {
        EXPECT_EQ(m->restab[i].width, row.sizes[i].width) << int(i);
        EXPECT_EQ(m->restab[i].height, row.sizes[i].height) << int(i);
      }
    }
    // Just the first record found is tested, so catalogue order matters: in a variant A pair the
    // record met first must carry bit 0x40, whatever its twin holds, and a variant B record must
    // not carry it.
    EXPECT_EQ((records.front()->info.flag & 0x40) != 0, row.variant == Variant0577::kA);
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_a
