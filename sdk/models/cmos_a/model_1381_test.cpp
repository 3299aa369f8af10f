// The CCmos cameras with directly addressed sensor registers.
// - Tables of cases over every row: exposure (lines, frame length, shutter, margin),
//   gain codes, line lengths by FPGA generation, level and resolution (Hred taken off),
//   regions, windows and mode rows.
// - 1381 on its simulated camera: the open reading the FPGA version, the start at each
//   resolution (sensor-ready wait, tables, window, readout mode, frames running), frames
//   of the window's geometry, settings, region, still form, stop; the older FPGA; the
//   mended faults (a sensor never ready ends the start; a failing write in the exposure
//   or speed still releases the hold and is answered).
// - Through the exported C API: open, stream, no trigger input, stop.
#include "models/cmos_a/model_1381.h"
#include "models/cmos_a/model_1381_records_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/model_pixel_format.h"
#include "models/frame/camera_fixture.h"
#include "models/frame/driver_test_support.h"
#include "ostrel.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::Op;
using camsim::OpKind;
using camsim::Space;
using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

// Index into Models(): OpenRow looks it up with at(), which throws on an index out of range, and
// the API test hands the same number to OpenThroughApi.
constexpr size_t kRecord1381 = 412;

// Filters the trace from `mark` on to one address space and keeps the order of sending, so a test
// can compare whole sequences. The interleaving of sensor and FPGA writes is lost here; a test
// that needs it has to look at the trace itself.
Writes WritesIn(camsim::SimCamera& cam, size_t mark, Space space) {
  Writes out;
  for (const Op& op : cam.trace().Since(mark, OpKind::kRegisterWrite)) {
    if (op.space == space) out.emplace_back(op.address, op.value);
  }
  return out;
}
// The rows of `target` in a list, as {register, value}.
Writes RowsOf(const HwList& l, uint16_t target) {
  Writes out;
  for (const HwTriple& t : l.triples()) {
    if (t.target == target) out.emplace_back(t.reg, t.value);
  }
  return out;
}
// Returns the value that stands after the sequence, since a start may write one register several
// times. A register that was never written gives 0xDEADBEEF, so a missing write fails a comparison
// with a real value, and tests also compare with that number to show that a register was left
// alone.
uint32_t Last(const Writes& w, uint32_t reg) {
  uint32_t v = 0xDEADBEEF;
  for (const auto& [r, value] : w) {
    if (r == reg) v = value;
  }
  return v;
}

// The row is not used; it is passed so that the calls read alike. The full height is fixed at
// 1100, which is where the expected frame length of 1100 for 110F comes from. The reductions Hred
// and Vred are not set here, so a test that needs them sets them afterwards or gets them from
// WindowOf.
DirectState StateOf(const DirectRow& /*row*/, uint8_t r, uint32_t line, uint32_t height, bool new_fpga = true) {
  return {.resolution = r, .new_fpga = new_fpga, .line = line, .height = height, .full_height = 1100};
}

// ---- Arithmetic over the rows --------------------------------------------------------

struct ExposureCase {
  const char* name;
  const DirectRow* row;
  uint8_t resolution;
  // Inputs: the line length in sensor clocks, the window height in rows and the exposure time in
  // microseconds.
  uint32_t line, height, time_us;
  // Expected results: the exposure in lines, the frame length in lines and the shutter value,
  // which in most rows is the frame length less the exposure.
  uint32_t lines, frame, shutter;
};

// Two regimes are covered. While the exposure fits, the frame length stays at its base and the
// shutter is the remainder: 1381 at height 1536 has 1536 + 145 = 1681, and 1681 - 52 = 1629. When
// it doesn't fit, the frame grows to the exposure plus a margin and the shutter stays at a small
// constant: 5172 + 10 = 5182 with shutter 10.
TEST(DirectExposure, LinesFrameLengthAndShutterByRow) {
  // The 1381 rows agree with 27 clocks a microsecond, rounded to the nearest line: 270000 / 5220 =
  // 51.7 gives 52, and 270000 / 2136 = 126.4 gives 126. Time 0 still gives one line, and so does a
  // line length of 0, which can't be divided by. 1106 breaks the pattern by one: its frame is 1080
  // + 45 = 1125, but its shutter is 1080 + 44 - 98 = 1026.
  const ExposureCase cases[] = {
      {"1381 exposure 0 is one line", &kCModel1381, 0, 5220, 1536, 0, 1, 1681, 1680},
      {"1381 10 ms", &kCModel1381, 0, 5220, 1536, 10000, 52, 1681, 1629},
      {"1381 resolution 1 frame 1225", &kCModel1381, 1, 4800, 1080, 10000, 56, 1225, 1169},
      {"1381 resolution 3 frame 2h + 145", &kCModel1381, 3, 2136, 768, 10000, 126, 1681, 1555},
      {"1381 long: margin 10", &kCModel1381, 0, 5220, 1536, 1000000, 5172, 5182, 10},
      {"13C3 resolution 1 frame 2h + 145", &kCModel13C3, 1, 2136, 768, 10000, 126, 1681, 1555},
      {"1107 resolution 1 at 0.75 x 64", &kCModel1107, 1, 8280, 1080, 1000000, 5797, 5807, 10},
      {"1107 resolution 0", &kCModel1107, 0, 9720, 1536, 10000, 66, 1681, 1615},
      {"110F long: margin 8", &kCModel110F, 0, 3600, 960, 1000000, 15819, 15827, 8},
      {"110F frame F - Vred", &kCModel110F, 0, 3600, 960, 10000, 158, 1100, 942},
      {"110F binned: k / 4", &kCModel110F, 1, 1900, 480, 1000000, 7493, 7501, 8},
      {"1106 short: h + 44 - lines", &kCModel1106, 0, 6800, 1080, 10000, 98, 1125, 1026},
      {"1106 long: frame + 8, shutter 7", &kCModel1106, 0, 6800, 1080, 1000000, 9779, 9787, 7},
      {"1208 integer conversion, frame 2h + 612", &kCModel1208, 0, 1680, 1944, 10000, 143, 4500, 4357},
      {"1208 long: margin 17", &kCModel1208, 1, 400, 972, 1000000, 60000, 60017, 17},
      {"1208 line length 0: one line", &kCModel1208, 0, 0, 1944, 10000, 1, 4500, 4499},
      {"128C fixed 2150", &kCModel128C, 0, 11200, 1944, 10000, 43, 2150, 2107},
      {"128C long: margin 8", &kCModel128C, 0, 11200, 1944, 1000000, 4286, 4294, 8},
      {"1108 resolution 1 frame 1650", &kCModel1108, 1, 7560, 720, 10000, 169, 1650, 1481},
      {"1108 exposure 0", &kCModel1108, 0, 30000, 1728, 0, 1, 1768, 1767},
  };
  for (const ExposureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // ExposureOf works on the row and the state alone, so these cases need no camera. Checking the
    // lines first shows whether a failure lies in the time conversion or in the frame and shutter
    // rule.
    const DirectExposure e = ExposureOf(*c.row, StateOf(*c.row, c.resolution, c.line, c.height), c.time_us);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.timing.frame, c.frame);
    EXPECT_EQ(e.timing.shutter, c.shutter);
  }
}

// The order matters as much as the values: the sensor rows stand between setting the hold register
// to 1 and setting it back to 0, and the release has to come last. The shutter is split into bytes
// from the lowest register up, so 0x065D goes out as 0x5D, 0x06, 0.
TEST(DirectExposure, RowsFollowEachMembersOrderAndRegisters) {
  const DirectState s = StateOf(kCModel1381, 0, 5220, 1536);
  const DirectExposure e = ExposureOf(kCModel1381, s, 10000);  // S = 1629 = 0x065D
  EXPECT_EQ(RowsOf(e.rows, kTargetCmos), (Writes{{0x3001, 1}, {0x301E, 0x5D}, {0x301F, 0x06}, {0x3020, 0}, {0x3001, 0}}));
  // Row 0 sets the hold, so row 1 is the first one written under it. 0x4000 takes the high half of
  // the frame length and 0x5000 the low half.
  EXPECT_EQ(e.rows.triples()[1].reg, 0x4000) << "the frame length before the shutter";
  EXPECT_TRUE(e.list.triples().empty());
  const DirectExposure e128 = ExposureOf(kCModel128C, StateOf(kCModel128C, 0, 11200, 1944), 10000);
  EXPECT_EQ(e128.rows.triples().back(), (HwTriple{kTargetCmos, 0x3007, 0}));
  EXPECT_EQ(e128.rows.triples()[4].reg, 0x4000) << "the shutter before the frame length";
  // 1208 splits the work: its sensor rows go into `list` and the frame length stays in `rows`. The
  // shutter is 4500 - 143 = 4357 = 0x1105, sent as 0x05 and 0x11. The frame length of 4500 fits in
  // the low half, so 0x4000 gets 0.
  const DirectExposure e1208 = ExposureOf(kCModel1208, StateOf(kCModel1208, 0, 1680, 1944), 10000);
  EXPECT_EQ(RowsOf(e1208.list, kTargetCmos), (Writes{{0x3001, 1}, {0x3058, 0x05}, {0x3059, 0x11}, {0x305A, 0}, {0x3001, 0}}));
  EXPECT_EQ(RowsOf(e1208.rows, kTargetFpga), (Writes{{0x4000, 0}, {0x5000, 4500}}));
}

// The gain is in hundredths, so 100 is 1 x and 1600 is 16 x. The rows hold the full expected
// sensor sequence, with the hold where the row has one.
struct GainCase {
  const char* name;
  const DirectRow* row;
  uint16_t gain;
  Writes rows;
};

// Most expected codes agree with tenths of a decibel, cut down to a whole number: 4 x is 12.04 dB
// and gives 120, 60 x is 35.56 dB and gives 355 = 0x163, split into 0x63 and 1. 1106 and 1208
// agree with steps of 0.3 dB instead, where 10 x is 20 dB and gives 66.
TEST(DirectGain, CodesByLawAndRegisters) {
  const GainCase cases[] = {
      {"1381 unity", &kCModel1381, 100, {{0x3001, 1}, {0x3014, 0}, {0x3015, 0}, {0x3001, 0}}},
      {"1381 below unity floors at 100", &kCModel1381, 50, {{0x3001, 1}, {0x3014, 0}, {0x3015, 0}, {0x3001, 0}}},
      {"1381 4 x: 120", &kCModel1381, 400, {{0x3001, 1}, {0x3014, 120}, {0x3015, 0}, {0x3001, 0}}},
      {"1381 16 x: 240", &kCModel1381, 1600, {{0x3001, 1}, {0x3014, 240}, {0x3015, 0}, {0x3001, 0}}},
      {"110F 2 bits high: 60 x: 355", &kCModel110F, 6000, {{0x3001, 1}, {0x3014, 0x63}, {0x3015, 1}, {0x3001, 0}}},
      {"1106 one register, no hold", &kCModel1106, 1000, {{0x3014, 66}}},
      {"1208 3 bits high", &kCModel1208, 1000, {{0x3001, 1}, {0x30E8, 66}, {0x30E9, 0}, {0x3001, 0}}},
      {"128C log law: 2 x", &kCModel128C, 200, {{0x3007, 1}, {0x301F, 60}, {0x3020, 0}, {0x3007, 0}}},
      {"128C unity", &kCModel128C, 100, {{0x3007, 1}, {0x301F, 0}, {0x3020, 0}, {0x3007, 0}}},
      {"1108 as 128C", &kCModel1108, 1000, {{0x3007, 1}, {0x301F, 200}, {0x3020, 0}, {0x3007, 0}}},
  };
  for (const GainCase& c : cases) {
    SCOPED_TRACE(c.name);
    // GainRows needs just the gain part of the row. The vector comparison also covers order and
    // length, so an extra row or a missing hold release fails the case.
    EXPECT_EQ(RowsOf(GainRows(c.row->gain, c.gain), kTargetCmos), c.rows);
  }
}

// `hred` is the amount by which the window is narrower than the full resolution; `line` is the
// expected line length after that reduction, where the row applies one.
struct LineCase {
  const char* name;
  const DirectRow* row;
  bool new_fpga;
  uint8_t resolution;
  uint16_t level;
  uint32_t hred;
  uint16_t line;
};

// A level beyond the table is handled differently by row: 1381 takes level 7 as its last level, 2,
// while 110F, 1106 and 1108 fall back to level 0. The reduction comes off after the table lookup,
// once in 110F (2500 - 100 = 2400) and three times in 1108 (17280 - 3 x 10 = 17250).
TEST(DirectSpeed, LineLengthsByFpgaLevelAndResolution) {
  const LineCase cases[] = {
      {"1381 new r0 l0", &kCModel1381, true, 0, 0, 0, 5220},
      {"1381 new r1 l1", &kCModel1381, true, 1, 1, 0, 2400},
      {"1381 new r3 l2", &kCModel1381, true, 3, 2, 0, 544},
      {"1381 new level 7 as 2", &kCModel1381, true, 2, 7, 0, 1100},
      {"1381 older r1 l0", &kCModel1381, false, 1, 0, 0, 5440},
      {"1381 older r3 l1", &kCModel1381, false, 3, 1, 0, 1100},
      {"13C3 new r1 l0", &kCModel13C3, true, 1, 0, 0, 2136},
      {"13C3 older r1 l2", &kCModel13C3, false, 1, 2, 0, 550},
      {"1107 r2 l1", &kCModel1107, false, 2, 1, 0, 5280},
      {"110F r0 l1 less Hred", &kCModel110F, false, 0, 1, 100, 2400},
      {"110F r1 level 3 as level 0", &kCModel110F, false, 1, 3, 100, 1900},
      {"1106 level 9 as level 0", &kCModel1106, false, 0, 9, 0, 6800},
      {"1208 r1 l2", &kCModel1208, false, 1, 2, 0, 200},
      {"128C r0 l2 less Hred", &kCModel128C, false, 0, 2, 32, 3668},
      {"128C r2 l0", &kCModel128C, false, 2, 0, 32, 2200},
      {"1108 r0 l1 less 3 Hred", &kCModel1108, false, 0, 1, 10, 17250},
      {"1108 r1 level 5 as level 0", &kCModel1108, false, 1, 5, 10, 7560},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The line and height of 1000 are fillers. No case expects 1000, so a LineLengthOf that merely
    // handed back the line of the state would fail.
    DirectState s = StateOf(*c.row, c.resolution, 1000, 1000, c.new_fpga);
    s.hred = c.hred;
    EXPECT_EQ(LineLengthOf(*c.row, s, c.level), c.line);
  }
}

// Rectangles are left, top, right, bottom, with right and bottom exclusive, so the width is right
// - left.
struct RoiCase {
  const char* name;
  const DirectRow* row;
  uint8_t resolution;
  RoiRect in, out;
};

// Left and top round down and right and bottom round up, so the result covers what was asked for.
// A result below the minimum then grows right and down, or left and up when it would pass the
// edge. For 1381 the minimum is 368 x 304: at the right edge 2048 - 368 = 1680 becomes the new
// left, and at the bottom 1080 rounds up to 1088 and 1088 - 304 = 784 becomes the new top.
TEST(DirectRegion, AlignedGrownAndCentredByRow) {
  // 1208 at full resolution keeps its region centred in height: the bottom is the frame height
  // less the top, so top 400 gives 1944 - 400 = 1544, and top 0 gives the whole 1944 rows. An
  // all-zero rectangle stands for the whole resolution and not for an empty region.
  const RoiCase cases[] = {
      {"1381 all zero: the whole resolution", &kCModel1381, 3, {}, {0, 0, 1024, 768}},
      {"1381 100 x 100 at the left grows right and down", &kCModel1381, 0, {0, 0, 100, 100}, {0, 0, 368, 304}},
      {"1381 at the right edge grows left", &kCModel1381, 0, {1948, 0, 2048, 100}, {1680, 0, 2048, 304}},
      {"1381 at the bottom grows up", &kCModel1381, 1, {16, 1000, 500, 1080}, {16, 784, 512, 1088}},
      {"1381 rounded to 16", &kCModel1381, 0, {17, 33, 500, 400}, {16, 32, 512, 400}},
      {"1381 negative coordinates count as 0", &kCModel1381, 0, {-40, -8, 400, 320}, {0, 0, 400, 320}},
      {"110F reduced resolution only rounds", &kCModel110F, 1, {3, 3, 9, 9}, {2, 2, 10, 10}},
      {"110F full resolution minimum", &kCModel110F, 0, {3, 3, 9, 9}, {2, 2, 370, 306}},
      {"1106 multiples of 4", &kCModel1106, 0, {1, 2, 401, 402}, {0, 0, 404, 404}},
      {"1107 resolution 1 only rounds", &kCModel1107, 1, {1, 1, 9, 9}, {0, 0, 16, 10}},
      {"1107 resolution 2 minimum", &kCModel1107, 2, {0, 0, 8, 2}, {0, 0, 368, 304}},
      {"1208 top of the frame: an equal bottom margin", &kCModel1208, 0, {0, 0, 100, 100}, {0, 0, 312, 1944}},
      {"1208 centred", &kCModel1208, 0, {240, 400, 960, 1000}, {240, 400, 960, 1544}},
      {"1208 reduced only rounds", &kCModel1208, 1, {25, 5, 49, 9}, {24, 4, 72, 12}},
      {"128C minimum 64 x 32", &kCModel128C, 0, {0, 0, 8, 2}, {0, 0, 64, 32}},
      {"1108 minimum 368 x 304", &kCModel1108, 0, {3064, 1720, 3072, 1728}, {2704, 1424, 3072, 1728}},
      {"1108 all zero", &kCModel1108, 0, {}, {0, 0, 3072, 1728}},
  };
  for (const RoiCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlignRoiOf(*c.row, c.resolution, c.in), c.out);
  }
}

// `w` and `h` are the output size, `x` and `y` its offset. The expected rows are split by target
// because the FPGA and the sensor take the window separately.
struct WindowCase {
  const char* name;
  const DirectRow* row;
  uint8_t resolution;
  bool new_fpga;
  uint32_t w, h, x, y;
  Writes fpga;
  Writes sensor;  // empty: not checked
};

// The FPGA rows come as width, height, horizontal start and vertical start. The width is counted
// in groups of pixels that differ by row: 2048 / 4 = 512 in 1381, 2592 / 8 = 324 in 1208, and the
// plain 1280 in 110F. 128C at resolution 2 sends 640 / 2 = 320 and twice the height, 960.
TEST(DirectWindow, WindowRowsByMemberResolutionAndFpga) {
  // In the sensor rows of 1381, the pairs are low byte then high byte: vertical start, height,
  // horizontal start, width. The newer FPGA asks for 10 more rows, 0x060A = 1546 for 1536.
  // Resolution 2 is centred in the full 2048 x 1536: (2048 - 1600) / 2 + 8 = 232 and (1536 - 1200)
  // / 2 + 8 = 176. Resolution 3 keeps the full sensor window while the FPGA gets 1024 / 4 = 256.
  const WindowCase cases[] = {
      {"1381 r0 new", &kCModel1381, 0, true, 2048, 1536, 0, 0,
       {{0xA200, 512}, {0xA400, 1536}, {0xA600, 0}, {0xA800, 27}},
       {{0x3001, 1}, {0x3036, 0x1A}, {0x3038, 8}, {0x3039, 0}, {0x303A, 0x0A}, {0x303B, 6},
        {0x303C, 8}, {0x303D, 0}, {0x303E, 0}, {0x303F, 8}, {0x3001, 0}}},
      {"1381 r0 older", &kCModel1381, 0, false, 2048, 1536, 0, 0,
       {{0xA200, 512}, {0xA400, 1536}, {0xA600, 0}, {0xA800, 12}},
       {{0x3001, 1}, {0x3036, 0x18}, {0x3038, 8}, {0x3039, 0}, {0x303A, 0}, {0x303B, 6},
        {0x303C, 8}, {0x303D, 0}, {0x303E, 0}, {0x303F, 8}, {0x3001, 0}}},
      {"1381 r1 cut by the FPGA", &kCModel1381, 1, true, 1920, 1080, 64, 32,
       {{0xA200, 480}, {0xA400, 1080}, {0xA600, 16}, {0xA800, 53}}, {}},
      {"1381 r1 older", &kCModel1381, 1, false, 1920, 1080, 0, 0,
       {{0xA200, 480}, {0xA400, 1080}, {0xA600, 0}, {0xA800, 14}}, {}},
      {"1381 r2 offsets", &kCModel1381, 2, true, 1600, 1200, 0, 0,
       {{0xA200, 400}, {0xA400, 1200}, {0xA600, 0}, {0xA800, 27}},
       {{0x3001, 1}, {0x3036, 0x1A}, {0x3038, 176}, {0x3039, 0}, {0x303A, 0xBA}, {0x303B, 4},
        {0x303C, 232}, {0x303D, 0}, {0x303E, 0x40}, {0x303F, 6}, {0x3001, 0}}},
      {"1381 r3 twice the output", &kCModel1381, 3, true, 1024, 768, 0, 0,
       {{0xA200, 256}, {0xA400, 768}, {0xA600, 0}, {0xA800, 15}},
       {{0x3001, 1}, {0x3036, 0x1A}, {0x3038, 8}, {0x3039, 0}, {0x303A, 0x0A}, {0x303B, 6},
        {0x303C, 8}, {0x303D, 0}, {0x303E, 0}, {0x303F, 8}, {0x3001, 0}}},
      {"13C3 r1 twice the output", &kCModel13C3, 1, false, 1024, 768, 0, 0,
       {{0xA200, 256}, {0xA400, 768}, {0xA600, 0}, {0xA800, 6}}, {}},
      {"1107 r1", &kCModel1107, 1, false, 1920, 1080, 8, 4,
       {{0x8200, 480}, {0x8400, 1080}, {0x8600, 4}, {0x8800, 25}}, {}},
      {"110F r0 reductions", &kCModel110F, 0, false, 1280, 960, 0, 0,
       {{0x8200, 1280}, {0x8400, 960}, {0x8600, 4}, {0x8800, 17}}, {}},
      {"110F r1 starts", &kCModel110F, 1, false, 640, 480, 2, 2,
       {{0x8200, 640}, {0x8400, 480}, {0x8600, 10}, {0x8800, 15}}, {}},
      {"1208 r0", &kCModel1208, 0, false, 2592, 1944, 0, 0,
       {{0xA200, 324}, {0xA400, 1944}, {0xA600, 2}, {0xA800, 12}}, {}},
      {"1208 r1", &kCModel1208, 1, false, 1296, 972, 16, 4,
       {{0xA200, 162}, {0xA400, 972}, {0xA600, 3}, {0xA800, 12}}, {}},
      {"128C r2 doubled height", &kCModel128C, 2, false, 640, 480, 4, 2,
       {{0x8200, 320}, {0x8400, 960}, {0x8600, 2}, {0x8800, 17}}, {}},
      {"1108 r0", &kCModel1108, 0, false, 3072, 1728, 0, 0,
       {{0x8200, 768}, {0x8400, 1728}, {0x8600, 1}, {0x8800, 19}}, {}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DirectWindow w = WindowOf(*c.row, StateOf(*c.row, c.resolution, 1000, 1000, c.new_fpga), c.w, c.h, c.x, c.y);
    EXPECT_EQ(RowsOf(w.rows, kTargetFpga), c.fpga);
    if (!c.sensor.empty()) {
      EXPECT_EQ(RowsOf(w.rows, kTargetCmos), c.sensor);
    }
  }
}

// WindowOf returns the updated state beside the rows, because the line length and the exposure
// depend on the window. With 110F at 1280 x 960, a window of 1200 x 900 leaves 80 columns and 60
// rows as reductions. For 1208 the new height itself has to reach the state, since its frame
// length is twice the height plus 612.
TEST(DirectWindow, ReductionsFollowTheWindow) {
  const DirectWindow f = WindowOf(kCModel110F, StateOf(kCModel110F, 0, 1900, 960), 1200, 900, 0, 0);
  EXPECT_EQ(f.state.hred, 80u);
  EXPECT_EQ(f.state.vred, 60u);
  const DirectWindow c = WindowOf(kCModel128C, StateOf(kCModel128C, 1, 2240, 960), 1200, 900, 0, 0);
  EXPECT_EQ(c.state.hred, 80u);
  const DirectWindow h = WindowOf(kCModel1208, StateOf(kCModel1208, 0, 1680, 1944), 312, 372, 0, 0);
  EXPECT_EQ(h.state.height, 372u);
}

// Checks the value that selects the FPGA's readout mode. The reduced resolutions listed with 2 are
// the ones whose window reads twice the output, resolution 3 of 1381 and 1 of 13C3, and resolution
// 2 of 128C; 1108 leaves the register alone.
TEST(DirectMode, ReadoutModeSelectByResolution) {
  struct Case {
    const DirectRow* row;
    uint8_t resolution;
    uint32_t select;  // 0x2000 in the mode's rows; 0xDEADBEEF: none
  };
  const Case cases[] = {{&kCModel1381, 0, 0}, {&kCModel1381, 3, 2}, {&kCModel1381, 1, 0}, {&kCModel13C3, 1, 2},
                        {&kCModel13C3, 0, 0}, {&kCModel128C, 1, 1}, {&kCModel128C, 2, 2}, {&kCModel128C, 0, 0},
                        {&kCModel1108, 1, 0xDEADBEEF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row->frame->label);
    SCOPED_TRACE(int(c.resolution));
    const DirectMode m = ModeOf(*c.row, StateOf(*c.row, c.resolution, 1000, 1000));
    // The select may stand before the mode table or after it, so both FPGA parts are joined in
    // their order of sending before the last value is taken.
    Writes fpga = RowsOf(m.before, kTargetFpga);
    const Writes tail = RowsOf(m.tail, kTargetFpga);
    fpga.insert(fpga.end(), tail.begin(), tail.end());
    EXPECT_EQ(Last(fpga, 0x2000), c.select);
  }
  // Row counts guard against a table that lost or gained rows. For 1208 the two resolutions have
  // tables of different length, 63 rows against 55, so picking the wrong one shows up here.
  EXPECT_EQ(ModeOf(kCModel13C3, StateOf(kCModel13C3, 0, 1000, 1000)).table.triples().size(), 27u);
  EXPECT_EQ(ModeOf(kCModel1208, StateOf(kCModel1208, 1, 1000, 1000)).table.triples().size(), 63u);
  EXPECT_EQ(ModeOf(kCModel1208, StateOf(kCModel1208, 0, 1000, 1000)).table.triples().size(), 55u);
}

// Probes a few registers that tell the tables apart instead of comparing them whole. 0x3061
// separates the newer FPGA (0xB1) from the older (0x31), and 0x3171 separates resolution 1 (0x16)
// from resolution 0 (0x18) under the newer one.
TEST(DirectMode, ModeTablesByFpgaAndResolution) {
  const Writes new_r1 = RowsOf(ModeTableOf(kCModel1381, StateOf(kCModel1381, 1, 0, 0, true)), kTargetCmos);
  EXPECT_EQ(new_r1.front(), (std::pair<uint32_t, uint32_t>{0x3061, 0xB1}));
  EXPECT_EQ(Last(new_r1, 0x3171), 0x16u);
  EXPECT_EQ(Last(RowsOf(ModeTableOf(kCModel1381, StateOf(kCModel1381, 0, 0, 0, true)), kTargetCmos), 0x3171), 0x18u);
  const Writes older = RowsOf(ModeTableOf(kCModel1381, StateOf(kCModel1381, 1, 0, 0, false)), kTargetCmos);
  EXPECT_EQ(Last(older, 0x3061), 0x31u);
  EXPECT_EQ(Last(older, 0x3171), 0x1Au);
  EXPECT_EQ(Last(older, 0x316C), 0x2Cu);
  // The older tables of 1381 and 13C3 carry the same value 0x2C at different registers, 0x316C and
  // 0x306C. The second check shows that 13C3 leaves 0x316C unwritten, so swapping the two tables
  // would fail.
  const Writes older13C3 = RowsOf(ModeTableOf(kCModel13C3, StateOf(kCModel13C3, 1, 0, 0, false)), kTargetCmos);
  EXPECT_EQ(Last(older13C3, 0x306C), 0x2Cu);
  EXPECT_EQ(Last(older13C3, 0x316C), 0xDEADBEEFu);
  EXPECT_EQ(Last(RowsOf(ModeTableOf(kCModel1107, StateOf(kCModel1107, 1, 0, 0)), kTargetCmos), 0x3061), 0x81u);
  EXPECT_EQ(Last(RowsOf(ModeTableOf(kCModel1107, StateOf(kCModel1107, 2, 0, 0)), kTargetCmos), 0x3171), 0x20u);
}

// ---- 1381 on its simulated camera ----------------------------------------------------

class Model1381Test : public ostrel::testing::DriverSimTest<CModel1381, DirectRow> {
 protected:
  // Opens the driver of `row` for `record` on `profile` (kept by the caller: the camera
  // refers to it).
  CModel1381& OpenRow(const DirectRow& row, size_t record, const camsim::Profile& profile) {
    // The camera has to be plugged in first, because its path is what the driver is built with.
    // The config comes before the driver that is given a pointer to it. A test that opens several
    // cameras in a loop resets the driver before calling this again, so no driver is left holding
    // the config that is replaced here.
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel1381>(row, Models().at(record), config.get(), sim.Path(*cam));
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a reference doesn't allow. OpenUSB and PlbFirstOpen2 together form the open, whose traffic
    // the tests inspect from mark 0.
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  CModel1381& OpenOn(const camsim::Profile& profile) { return OpenRow(kCModel1381, kRecord1381, profile); }
  // Reads one frame of `size`, which the camera sends only when its window registers
  // program exactly that size.
  void ExpectAFrameOf(CModel1381& d, const DirectSize& size) {
    // Strict register geometry ties the frame to what the driver wrote: a wrong width or height in
    // the window registers leaves ReadFrame without its frame. RAW8 takes one byte a pixel, which
    // sets the size of the buffer.
    camsim::FrameStream::Settings settings = SmallFrames({size.width, size.height, camsim::PixelEncoding::kRaw8, 8});
    settings.geometry_source = camsim::GeometrySource::kRegistersStrict;
    camsim::FrameStream stream(*cam, settings);
    stream.Start();
    std::vector<uint8_t> buffer(size_t(size.width) * size.height, 0);
    PlbFrame f;
    f.data = buffer.data();
    f.pixel_format = RAW8;
    EXPECT_EQ(d.ReadFrame(f, size.width, size.height, nullptr), 1);
  }
  const camsim::Profile& Standard() const { return *camsim::FindProfile("SIM-M1381"); }
  // The standard camera with `address` in `space` answering `value` (or no such answer).
  const camsim::Profile& Answering(Space space, uint32_t address, std::optional<uint32_t> value) {
    // The copy and its responder list are members, so the returned reference stays good while the
    // camera uses it. Another call rewrites both, so one changed profile can be in use at a time.
    profile_ = Standard();
    answers_.clear();
    for (const camsim::Responder& r : profile_.responders) {
      if (r.space == space && r.address == address) {
        // No value means that the responder is dropped, so the address has no answer. An address
        // that the standard profile doesn't answer is not added; the override works on existing
        // responders alone.
        if (value) answers_.push_back({space, address, camsim::ResponderKind::kConstant, *value});
      } else {
        answers_.push_back(r);
      }
    }
    profile_.responders = answers_;
    return profile_;
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

// The open may read but must not program the sensor; that is left to StartCamera. Version 0x0103
// is one that gets the newer tables and line lengths; 0x0102 gets the older ones.
TEST_F(Model1381Test, TheOpenReadsTheFpgaVersionOnly) {
  CModel1381& d = OpenOn(Standard());
  EXPECT_EQ(d.fpga_version(), 0x0103);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  EXPECT_TRUE(WritesIn(*cam, 0, Space::kRegister).empty()) << "no sensor write at open";
}

// Runs the same start once for each of the four resolutions of 1381.
class Model1381StartTest : public Model1381Test, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(Model1381StartTest, WaitsForTheSensorProgramsItAndRunsTheFrames) {
  const uint8_t r = GetParam();
  const DirectSize size = kCModel1381.sizes[r];
  CModel1381& d = OpenOn(Standard());
  // Marks the trace after the open, so the checks below see the traffic of the start alone.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(r), S_OK);
  // The ready word is read before any sensor write.
  const std::vector<Op> reads = cam->trace().Since(mark, OpKind::kRegisterRead);
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads.front().space, Space::kSensor);
  EXPECT_EQ(reads.front().address, 0x3016u);
  const Writes sensor = WritesIn(*cam, mark, Space::kRegister);
  // Guards front() below, which is undefined on an empty vector.
  ASSERT_FALSE(sensor.empty());
  const std::vector<Op> ops = cam->trace().Since(mark);
  const auto first_of = [&ops](OpKind kind) {
    return std::find_if(ops.begin(), ops.end(), [kind](const Op& op) { return op.kind == kind; });
  };
  // Both searches run over one list, so the smaller iterator is the earlier operation. The write
  // may be in either space, so this also covers FPGA writes ahead of the ready wait.
  EXPECT_LT(first_of(OpKind::kRegisterRead), first_of(OpKind::kRegisterWrite));
  // The sensor goes to standby before its tables are loaded; StopCamera leaves it with the same
  // write.
  EXPECT_EQ(sensor.front(), (std::pair<uint32_t, uint32_t>{0x3003, 1}));
  // Standby, then the new FPGA's release rows.
  EXPECT_EQ(Last(sensor, 0x3044), 0xA5u);
  EXPECT_EQ(Last(sensor, 0x3000), 0u);
  const Writes fpga = WritesIn(*cam, mark, Space::kFpga);
  EXPECT_EQ(Last(fpga, 0xA200), size.width / 4u);
  EXPECT_EQ(Last(fpga, 0xA400), size.height);
  EXPECT_EQ(Last(fpga, 0x2000), r == 3 ? 2u : 0u);
  EXPECT_EQ(Last(fpga, 0x8000), d.line_length());
  ASSERT_GE(fpga.size(), 2u);
  // The last two FPGA writes stop the output and then start it. Running must come last, so that no
  // frame is sent while the window and mode are half programmed.
  EXPECT_EQ(fpga[fpga.size() - 2], (std::pair<uint32_t, uint32_t>{0x0A00, 0}));
  EXPECT_EQ(fpga.back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
  // The frame length counts from the window just programmed.
  const DirectExposure e = ExposureOf(kCModel1381, d.State(), d.PlbGetExpoTime());
  EXPECT_EQ((Last(fpga, 0x4000) << 16) | Last(fpga, 0x5000), e.timing.frame);
  ExpectAFrameOf(d, size);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Model1381StartTest, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "Resolution" + std::to_string(info.param); });

TEST_F(Model1381Test, TheOlderFpgaTakesItsOwnTablesAndWindow) {
  // The version is changed at its source, the FPGA register read at open, so the driver itself has
  // to choose the older tables. Resolution 1 is used because its values differ clearly: vertical
  // start 14 and, at level 0, line length 5440 against 4800.
  CModel1381& d = OpenOn(Answering(Space::kFpga, 0xFEFF, 0x0102));
  ASSERT_EQ(d.fpga_version(), 0x0102);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const Writes sensor = WritesIn(*cam, mark, Space::kRegister);
  EXPECT_EQ(Last(sensor, 0x3061), 0x31u);
  EXPECT_EQ(Last(sensor, 0x350B), 1u) << "the older release rows";
  const Writes fpga = WritesIn(*cam, mark, Space::kFpga);
  EXPECT_EQ(Last(fpga, 0xA800), 14u);
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(d.line_length(), 5440u);
}

TEST_F(Model1381Test, ASensorThatNeverBecomesReadyEndsTheStart) {
  // The constant answer stays short of the ready word however often it is read, so the wait has to
  // end by its count of tries.
  CModel1381& d = OpenOn(Answering(Space::kSensor, 0x3016, 0x0800));
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::TickCount64();
  // 0x8007001F is Win32 error 31, a device that isn't working, wrapped as an HRESULT.
  EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().Since(mark, OpKind::kRegisterRead).size(), 30u);
  // Thirty reads have 29 pauses between them, at 30 ms each, so the failure takes at least 870 ms.
  EXPECT_GE(win::TickCount64() - start, 29u * 30u);
  EXPECT_TRUE(WritesIn(*cam, mark, Space::kRegister).empty()) << "no sensor programmed";
  EXPECT_TRUE(WritesIn(*cam, mark, Space::kFpga).empty()) << "no frames started";
}

TEST_F(Model1381Test, AFailingExposureWriteIsAnsweredAndTheHoldStillReleased) {
  CModel1381& d = OpenOn(Standard());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  // The second request (the frame length's high half) stalls.
  cam->SetFaults({.stall_next = 1, .stall_after = 1});
  // The first request, setting the hold, gets through and the next one fails. The error must be
  // remembered while the remaining rows still go out; returning at once would leave the hold
  // register at 1. The low half of the frame length, 1681, shows that the rows after the failure
  // were sent.
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(10000)));
  const Writes sensor = WritesIn(*cam, mark, Space::kRegister);
  ASSERT_FALSE(sensor.empty());
  EXPECT_EQ(sensor.back(), (std::pair<uint32_t, uint32_t>{0x3001, 0}));
  EXPECT_EQ(Last(WritesIn(*cam, mark, Space::kFpga), 0x5000), 1681u);
  // Speed: the first of five writes fails, the line length still goes out.
  const size_t mark2 = cam->trace().Mark();
  // Without stall_after the very first write fails. The line length is the last of the five, so
  // seeing it shows that the speed change ran to its end although it answers with a failure.
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(d.SetSpeedInternal(1, true)));
  EXPECT_EQ(Last(WritesIn(*cam, mark2, Space::kFpga), 0x8000), 2672u);
}

TEST_F(Model1381Test, SettingsRegionStillAndStop) {
  CModel1381& d = OpenOn(Standard());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), (Writes{{0x3001, 1}, {0x3014, 120}, {0x3015, 0}, {0x3001, 0}}));
  // Speed: real time off, frame size, line length.
  mark = cam->trace().Mark();
  // The 12288 in 0x5C00 agrees with the window's pixels divided by 256: 2048 x 1536 / 256. That is
  // why the speed rows have to be sent again when the window changes. 1336 is the line length of
  // level 2 at resolution 0.
  ASSERT_EQ(d.SetSpeedInternal(2, true), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga),
            (Writes{{0xB600, 1}, {0x5A00, 0}, {0x5C00, 12288}, {0x5E00, 0}, {0x8000, 1336}}));
  // A 100 x 100 region grows to 368 x 304; the window, speed and flush follow.
  const RoiRect aligned = d.AlignRoi({0, 0, 100, 100});
  EXPECT_EQ(aligned, (RoiRect{0, 0, 368, 304}));
  mark = cam->trace().Mark();
  // The call programs the window before the speed, so the frame size is worked out for the new
  // region: 368 / 4 = 92 for the width register, and 304 x (368 / 8) / 32 = 437 for the frame
  // size.
  d.WriteRoiRegisters(aligned);
  const Writes fpga = WritesIn(*cam, mark, Space::kFpga);
  EXPECT_EQ(Last(fpga, 0xA200), 92u);
  EXPECT_EQ(Last(fpga, 0xA400), 304u);
  EXPECT_EQ(Last(fpga, 0x5C00), 304u * 46 >> 5);
  EXPECT_EQ(fpga.back(), (std::pair<uint32_t, uint32_t>{0xB200, 0})) << "the flush ends the window";
  EXPECT_EQ(d.window_height(), 304u);
  // The still form: resolution 3, the mode table, then the mode with its window.
  mark = cam->trace().Mark();
  // The second argument is 1 to enter the still and 0 to leave it, as the later tests do. Entering
  // also moves m_resolution, so the driver's later settings count from the still's resolution.
  ASSERT_EQ(d.SwitchStill(3, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 3);
  EXPECT_EQ(Last(WritesIn(*cam, mark, Space::kFpga), 0x2000), 2u);
  EXPECT_EQ(Last(WritesIn(*cam, mark, Space::kRegister), 0x3171), 0x18u);
  // Stop: frames off twice, the sensor to standby.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga), (Writes{{0x0A00, 0}, {0x0A00, 0}}));
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), (Writes{{0x3003, 1}}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// ---- Every class on its first record ---------------------------------------------------

using ScenarioCase = DirectRecord;
const auto& kScenarios = kDirectRecords;

// Runs the class-independent checks on each entry of kDirectRecords, with the row, catalogue
// record and simulated profile taken from the parameter.
class DirectScenarioTest : public Model1381Test, public ::testing::WithParamInterface<ScenarioCase> {
 protected:
  CModel1381& OpenCase(const camsim::Profile& profile) {
    return OpenRow(*GetParam().row, GetParam().record, profile);
  }
  // Starts at `r` and reads one frame of the resolution's size.
  void StartAndReadAFrame(CModel1381& d, uint8_t r) {
    const DirectRow& row = *GetParam().row;
    const DirectSize size = row.sizes[r];
    const size_t mark = cam->trace().Mark();
    // A fatal assertion ends this helper but not the test that called it, so the caller goes on to
    // stop the camera and try the next resolution.
    ASSERT_EQ(d.StartCamera(r), S_OK);
    // A ready register of 0 means that the row has no ready wait, so there is no read to check.
    if (row.ready.reg != 0) {
      const std::vector<Op> reads = cam->trace().Since(mark, OpKind::kRegisterRead);
      ASSERT_FALSE(reads.empty());
      EXPECT_EQ(reads.front().address, row.ready.reg);
    }
    const Writes fpga = WritesIn(*cam, mark, Space::kFpga);
    ASSERT_GE(fpga.size(), 2u);
    EXPECT_EQ(fpga.back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
    // 128C's start ends with the run alone; the others stop the output first.
    EXPECT_EQ(fpga[fpga.size() - 2] == (std::pair<uint32_t, uint32_t>{0x0A00, 0}), row.member != Direct::k128C);
    ExpectAFrameOf(d, size);
  }
};

// Expected values come from the same functions that the arithmetic tests pin to numbers. What is
// checked here is that the driver sends those rows for the state it is in, for each class.
TEST_P(DirectScenarioTest, OpensStartsAtEveryResolutionSetsStillsAndStops) {
  const DirectRow& row = *GetParam().row;
  CModel1381& d = OpenCase(*camsim::FindProfile(GetParam().profile));
  EXPECT_TRUE(WritesIn(*cam, 0, Space::kRegister).empty()) << "no sensor write at open";
  for (uint8_t r = 0; r < row.resolutions; ++r) {
    SCOPED_TRACE(int(r));
    StartAndReadAFrame(d, r);
    // Stopping between resolutions lets each start begin from standby, as a fresh one would.
    ASSERT_EQ(d.StopCamera(), S_OK);
  }
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Exposure: the frame length the rule gives goes out, the hold is released last.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const DirectExposure e = ExposureOf(row, d.State(), 10000);
  Writes fpga = WritesIn(*cam, mark, Space::kFpga);
  EXPECT_EQ((Last(fpga, 0x4000) << 16) | Last(fpga, 0x5000), e.timing.frame);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister).back(), (std::pair<uint32_t, uint32_t>{row.hold, 0}));
  // Gain and speed.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), RowsOf(GainRows(row.gain, 400), kTargetCmos));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(1, true), S_OK);
  // The level is 1 and not the starting one, so the line length has to be looked up anew. The
  // driver's own line_length() must agree with what was sent, because the exposure is counted in
  // it.
  EXPECT_EQ(Last(WritesIn(*cam, mark, Space::kFpga), 0x8000), LineLengthOf(row, d.State(), 1));
  EXPECT_EQ(d.line_length(), LineLengthOf(row, d.State(), 1));
  // A region: its window goes to the row's window map, then the speed again.
  const RoiRect region = d.AlignRoi({0, 0, 100, 100});
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(region);
  fpga = WritesIn(*cam, mark, Space::kFpga);
  EXPECT_EQ(Last(fpga, row.window.height), uint32_t(region.bottom - region.top));
  // Any written value will do: the check is that the window change sends the line length again,
  // since the reductions may have altered it.
  EXPECT_NE(Last(fpga, 0x8000), 0xDEADBEEFu);
  // The still form of the frame row, entering at the last resolution and leaving again.
  if (row.frame->still_form != 0) {
    const uint8_t still = uint8_t(row.resolutions - 1);
    EXPECT_EQ(d.SwitchStill(still, 1, 0), S_OK);
    EXPECT_EQ(d.m_resolution, still);
    EXPECT_EQ(d.SwitchStill(0, 0, 0), S_OK);
    EXPECT_EQ(d.m_resolution, 0);
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga).front(), (std::pair<uint32_t, uint32_t>{0x0A00, 0}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The cameras whose open only opens the device find a sensor that never answers at the
// start: it ends with 0x8007001F before any sensor or FPGA write.
TEST_P(DirectScenarioTest, ASensorNeverReadyFailsTheStart) {
  const DirectRow& row = *GetParam().row;
  if (row.ready.reg == 0) GTEST_SKIP() << "no ready wait at start";
  camsim::Profile profile = *camsim::FindProfile(GetParam().profile);
  std::vector<camsim::Responder> answers(profile.responders.begin(), profile.responders.end());
  for (camsim::Responder& a : answers) {
    // Flipping one bit makes the answer differ from the profile's ready word, whatever that word
    // is, so the same test fits each class. Only the copy is changed.
    if (a.space == Space::kSensor && a.address == row.ready.reg) a.value ^= 0x0100;
  }
  profile.responders = answers;
  CModel1381& d = OpenCase(profile);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
  // The read count must equal the row's own number of tries, so a wait that gives up early or runs
  // on fails.
  EXPECT_EQ(cam->trace().Since(mark, OpKind::kRegisterRead).size(), row.ready.tries);
  // This takes writes from both address spaces, so neither the sensor nor the FPGA may be touched
  // once the wait has failed.
  EXPECT_TRUE(cam->trace().Since(mark, OpKind::kRegisterWrite).empty());
}

// A failing write in the middle of the exposure or gain is answered, and the rows after it
// still go out, the hold's release last; 1208's exposure list ends the operation at its
// failure instead (its frame length is not written).
TEST_P(DirectScenarioTest, AFailedWriteIsAnsweredAndTheHoldReleased) {
  const DirectRow& row = *GetParam().row;
  CModel1381& d = OpenCase(*camsim::FindProfile(GetParam().profile));
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1, .stall_after = 1});  // the second write
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(10000)));
  const Writes fpga = WritesIn(*cam, mark, Space::kFpga);
  // 1208 sends its sensor rows as one list ahead of the frame length. When the list fails, the
  // operation ends there and no FPGA write follows.
  if (row.order == ShutterOrder::kListThenFrame) {
    EXPECT_TRUE(fpga.empty()) << "the list's failure ends the exposure";
  } else {
    EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister).back(), (std::pair<uint32_t, uint32_t>{row.hold, 0}));
    EXPECT_NE(Last(fpga, 0x5000), 0xDEADBEEFu);
  }
  // The failing write is the second one, and a gain without a hold, as in 1106, has just one row,
  // so there would be nothing to fail.
  if (row.gain.hold != 0) {
    mark = cam->trace().Mark();
    cam->SetFaults({.stall_next = 1, .stall_after = 1});
    EXPECT_TRUE(FAILED(d.SetExpoGainInternal(400)));
    EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister).back(), (std::pair<uint32_t, uint32_t>{row.gain.hold, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, DirectScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// 1208's still rescales the exposure by 4 across the switch: four times the binned
// preview's time, a quarter of the full one's.
TEST_F(Model1381Test, StillExposureOf1208RescalesByFour) {
  struct Case {
    uint8_t preview, still;
  };
  const Case cases[] = {{1, 0}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.preview));
    CModel1381& d = OpenRow(kCModel1208, 413, *camsim::FindProfile("SIM-M1208"));
    ASSERT_EQ(d.StartCamera(c.preview), S_OK);
    // The preview's exposure time as the pipeline reports it.
    const uint32_t taken = d.PlbGetExpoTime();
    // Below 4 the shift by 2 would give 0 and the quarter could not be told from no exposure at
    // all.
    ASSERT_GE(taken, 4u);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(c.still, 1, 0), S_OK);
    // The height comes from the state after the switch, but the line length is set by hand to the
    // still's expected value, 400 at resolution 1 and 1680 at resolution 0. A driver that kept the
    // preview's line length would then miss both the shutter and the 0x8000 check.
    DirectState s = d.State();
    s.line = c.still != 0 ? 400 : 1680;
    const uint32_t expected_time = c.preview != 0 ? taken * 4 : taken >> 2;
    const DirectExposure e = ExposureOf(kCModel1208, s, expected_time);
    const Writes sensor = WritesIn(*cam, mark, Space::kRegister);
    EXPECT_EQ(Last(sensor, 0x3058), e.timing.shutter & 0xFF);
    EXPECT_EQ(Last(sensor, 0x3059), (e.timing.shutter >> 8) & 0xFF);
    EXPECT_EQ(Last(WritesIn(*cam, mark, Space::kFpga), 0x8000), s.line);
    // The driver goes before its camera is unplugged, and before the next round replaces the
    // camera and the config it was built on.
    driver.reset();
    sim.Unplug(*cam);
  }
}

// 1107 and 1108 enter their still at the level-0 line length of the still resolution and
// write the exposure for it at once; leaving, the speed level's line length comes back.
TEST_F(Model1381Test, StillsOf1107And1108EnterAtTheLevelZeroLineLength) {
  struct Case {
    const DirectRow* row;
    size_t record;
    const char* profile;
    uint8_t still;
    uint32_t still_line;
  };
  const Case cases[] = {{&kCModel1107, 411, "SIM-M1107", 1, 8280},
                        {&kCModel1107, 411, "SIM-M1107", 2, 7920},
                        {&kCModel1108, 415, "SIM-M1108", 1, 7560}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    CModel1381& d = OpenRow(*c.row, c.record, *camsim::FindProfile(c.profile));
    ASSERT_EQ(d.StartCamera(0), S_OK);
    // Kept from before the still, to be compared after leaving it.
    const uint32_t preview_line = d.line_length();
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(c.still, 1, 0), S_OK);
    EXPECT_EQ(d.line_length(), c.still_line);
    EXPECT_EQ(Last(WritesIn(*cam, mark, Space::kFpga), 0x8000), c.still_line);
    // The state now carries the still's line length, so the shutter is expected for that and not
    // for the preview's. The low byte is enough to show that the exposure was rewritten.
    const DirectExposure e = ExposureOf(*c.row, d.State(), d.PlbGetExpoTime());
    EXPECT_EQ(Last(WritesIn(*cam, mark, Space::kRegister), c.row->shutter), e.timing.shutter & 0xFF);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
    EXPECT_EQ(d.line_length(), preview_line);
    driver.reset();
    sim.Unplug(*cam);
  }
}

// 110F's reduced resolution reads binned or skipped rows; the exposure clock follows.
TEST_F(Model1381Test, BinOrSkipOf110FRewritesTheReadoutAndTheExposure) {
  CModel1381& d = OpenRow(kCModel110F, 409, *camsim::FindProfile("SIM-M110F"));
  ASSERT_EQ(d.StartCamera(1), S_OK);
  for (const int32_t skip : {1, 0}) {
    SCOPED_TRACE(skip);
    // The flag is set beforehand because the state that the exposure uses has to know whether rows
    // are skipped or binned when SetBinSkipMode runs.
    d.m_skip = uint32_t(skip);
    const size_t mark = cam->trace().Mark();
    (void)d.SetBinSkipMode(skip);
    const Writes sensor = WritesIn(*cam, mark, Space::kRegister);
    ASSERT_GE(sensor.size(), 3u);
    EXPECT_EQ(sensor[0], (std::pair<uint32_t, uint32_t>{0x3005, uint32_t(skip)}));
    EXPECT_EQ(sensor[1], (std::pair<uint32_t, uint32_t>{0x3006, skip != 0 ? 0x33u : 0x22u}));
    EXPECT_EQ(sensor[2], (std::pair<uint32_t, uint32_t>{0x3007, 0}));
  }
  // 1 s at line length 950: 56.95 / 2 clocks a microsecond skipping, 56.95 / 4 binning.
  DirectState s = d.State();
  // 56.95 / 2 x 1000000 / 950 = 29973.7 rounds to 29974 when skipping; binning halves that to
  // 14986.8, which rounds to 14987.
  s.line = 950;
  s.skip = true;
  EXPECT_EQ(ExposureOf(kCModel110F, s, 1000000).lines, 29974u);
  s.skip = false;
  EXPECT_EQ(ExposureOf(kCModel110F, s, 1000000).lines, 14987u);
  // Full resolution takes the undivided clock: 56950000 / 950 = 59947.4 gives 59947.
  s.resolution = 0;
  EXPECT_EQ(ExposureOf(kCModel110F, s, 1000000).lines, 59947u);
}

// ---- Through the exported C API ----

class Model1381CameraTest : public DriverCameraFixture {};

// Pull mode needs a callback, but the test waits for its images directly, so the events can be
// dropped.
void IgnoreEvent(unsigned, void*) {}

// The same path as an application takes: open, pull mode, wait for frames, set the exposure, stop
// and close. Here the pipeline runs the driver, while the tests above call its methods themselves.
TEST_F(Model1381CameraTest, OpensStreamsAndStops) {
  camsim::SimCamera* cam = nullptr;
  CameraHandle handle(nullptr, &Ostrel_Close);
  OpenThroughApi(kRecord1381, "SIM-M1381", cam, handle);
  ASSERT_TRUE(handle);
  camsim::FrameStream stream(*cam);
  HOstrel h = handle.get();
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
  // Four bytes a pixel at the full 2048 x 1536. The size_t comes first so that the product is
  // worked out in that type.
  std::vector<uint8_t> image(size_t(2048) * 1536 * 4);
  FrameInfo info{};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image.data(), 0, 8, 0, &info), S_OK) << i;
    EXPECT_EQ(info.width, 2048u);
    EXPECT_EQ(info.height, 1536u);
  }
  (void)Ostrel_put_AutoExpoEnable(h, 0);
  // Taken after automatic exposure is switched off, so that the writes read below belong to the
  // time set next.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(Ostrel_put_ExpoTime(h, 23456), S_OK);
  const Writes expo = WritesIn(*cam, mark, Space::kRegister);
  ASSERT_FALSE(expo.empty());
  // The trace is read as soon as the call returns, so the exposure must have been written by then,
  // hold release included.
  EXPECT_EQ(expo.back(), (std::pair<uint32_t, uint32_t>{0x3001, 0}));
  EXPECT_EQ(Ostrel_Stop(h), S_OK);
  // Closes the camera before the trace is counted, so the traffic of the close is covered too. The
  // simulated camera has to stay plugged in until that check is done.
  handle.reset();
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  sim.Unplug(*cam);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
