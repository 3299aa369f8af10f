// Register arithmetic of the 9568 x 6380 sensor's two FPGA maps, by tables of cases.
#include "models/common/cm2814_timing.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "models/common/io_family_timing.h"

namespace ostrel::models::group2 {
namespace {

using Rows = std::vector<std::pair<uint16_t, uint16_t>>;

// Keeps register and value in sending order and drops each triple's target. A comparison therefore
// fails on a wrong order or a missing row, but says nothing about where a row is sent.
Rows RowsOf(const HwList& list) {
  Rows rows;
  for (const HwTriple& t : list.triples()) rows.emplace_back(t.reg, t.value);
  return rows;
}

// The two models differ in two places. At resolution 1 the start column for xr 100 is 100 / 4 + 1
// = 26 on CM2814 and 25 on CM2816; at resolution 2 the base line length is 610 against 590.
constexpr ModelColumns kCm2814{.res1_x_add = 1, .res2_line = 610};
constexpr ModelColumns kCm2816{.res1_x_add = 0, .res2_line = 590};

// Exposure: lines, frame length and shutter, and the eleven rows of the one bulk.
TEST(Cm2814Timing, Exposure) {
  // The first case traced: 100000 us x 72 / 1820 gives 3956 lines, 720,000,000 / (30 x 1820) gives
  // a frame of 13186 lines, and shs is half of what is left, (13186 - 3956) / 2 = 4615. Precise
  // thus counts tenths of a frame per second at 72 ticks per us.
  struct Case {
    const char* name;
    const MapRegs* map;
    Cm2814Timing timing;
    uint32_t time_us;
    uint32_t lines, vmax, shs;
    // Both are 32-bit tick counts. E is (vmax - 2 x shs) x L and S is 2 x shs x L, so the first
    // case has E = 3956 x 1820 = 7,199,920 = 109 x 65536 + 56496. In the one-second case E covers
    // 39563 - 6 = 39557 lines, three fewer than the lines field.
    std::array<uint16_t, 2> exposure, shutter;  // E and S, high and low
    // A 48-bit count, top word first. On map A it is (burst x vmax + minimum frame) x L; map B
    // leaves the burst out. With burst 0 both give 6440 x 1820 = 11,720,800 = 178 x 65536 + 55392.
    std::array<uint16_t, 3> tail;               // 0xEC24, then 0xEC29 / 0xEC0C, 0xEC25
  };
  const Case cases[] = {
      {"precise 30, 100 ms", &kMapA, {1820, 6440, 30, 0, false}, 100000, 3956, 13186, 4615,
       {109, 56496}, {256, 21384}, {0, 178, 55392}},
      {"1 us: the minimum 6 lines in the minimum frame", &kMapA, {1820, 6440, 100, 0, false}, 1, 6, 6440, 3217,
       {0, 10920}, {178, 44472}, {0, 178, 55392}},
      {"precise 0: the minimum frame length", &kMapA, {1820, 6440, 0, 0, false}, 1, 6, 6440, 3217,
       {0, 10920}, {178, 44472}, {0, 178, 55392}},
      {"line length 0: no lines, the minimum frame", &kMapA, {0, 6440, 30, 0, false}, 100000, 6, 6440, 3217,
       {0, 0}, {0, 0}, {0, 0, 0}},
      {"an odd frame length is raised by 1", &kMapA, {1820, 6440, 29, 0, false}, 100000, 3956, 13642, 4843,
       {109, 56496}, {268, 64872}, {0, 178, 55392}},
      {"longer than the frame: lines + 3, shs 3", &kMapA, {1820, 6440, 30, 0, false}, 1000000, 39560, 39563, 3,
       {1098, 35212}, {0, 10920}, {0, 178, 55392}},
      // 3600 s passes 32 bits of ticks: E saturates; the burst timer has 48 bits.
      {"an hour saturates E, burst 3", &kMapA, {1820, 6440, 30, 3, false}, 3600000000u, 142417582, 142417585, 3,
       {0xFFFF, 0xFFFF}, {0, 10920}, {181, 3397, 28532}},
      {"map B, M = minimum frame x L", &kMapB, {1820, 6440, 30, 3, false}, 100000, 3956, 13186, 4615,
       {109, 56496}, {256, 21384}, {0, 178, 55392}},
      // Low noise: shs = vmax - lines; 2 x shs passes the frame, which leaves E at 0.
      {"map B low noise", &kMapB, {5800, 6440, 10, 0, true}, 100000, 1241, 12414, 11173,
       {0, 0}, {1977, 42128}, {0, 569, 62016}},
      {"map B low noise, 1 us: at least 2 lines", &kMapB, {5800, 6440, 10, 0, true}, 1, 2, 12414, 12412,
       {0, 0}, {2196, 62144}, {0, 569, 62016}},
      {"map A ignores the low-noise flag", &kMapA, {1820, 6440, 30, 0, true}, 100000, 3956, 13186, 4615,
       {109, 56496}, {256, 21384}, {0, 178, 55392}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2814Exposure e = Cm2814ExposureOf(*c.map, c.timing, c.time_us);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    // The map is recognised by its address, so a case must point at kMapA itself; a copy would be
    // checked against map B's registers.
    const bool a = c.map == &kMapA;
    // shs goes out in two rows with a register number in the high byte and data in the low one:
    // 4615 = 0x1207 becomes 0x1607 and 0x1712. The mask 0x7F limits shs to 15 bits.
    EXPECT_EQ(RowsOf(e.list), (Rows{{0x1000, 0x1600 | (c.shs & 0xFF)},
                                    {0x1000, 0x1700 | ((c.shs >> 8) & 0x7F)},
                                    {a ? 0x4000 : 0x0500, c.vmax >> 16},
                                    {a ? 0x5000 : 0x0600, c.vmax & 0xFFFF},
                                    {0xEC05, c.exposure[0]},
                                    {0xEC06, c.exposure[1]},
                                    {a ? 0xEC42 : 0xEC30, c.shutter[0]},
                                    {a ? 0xEC43 : 0xEC31, c.shutter[1]},
                                    {0xEC24, c.tail[0]},
                                    {a ? 0xEC29 : 0xEC0C, c.tail[1]},
                                    {0xEC25, c.tail[2]}}));
  }
}

TEST(Cm2814Timing, Gain) {
  struct Case {
    uint32_t gain;
    uint16_t code;
  };
  // The code is 4096 x (gain - 100) / gain, rounded down: 200 gives 2048 and 1000 gives 3686. Gain
  // 0 is a case of its own because that formula would divide by it; it gives 0, as 100 does. Even
  // the largest 16-bit gain stays below 4096.
  for (const Case& c : {Case{100, 0}, Case{0, 0}, Case{1000, 3686}, Case{200, 2048}, Case{65535, 4089}}) {
    SCOPED_TRACE(c.gain);
    // 3686 is 0x0E66, so its rows are 0x2E66 and 0x2F0E, then the same two bytes again under 0x30
    // and 0x31.
    EXPECT_EQ(RowsOf(Cm2814GainList(c.gain)), (Rows{{0x1000, 0x2E00 | (c.code & 0xFF)},
                                                    {0x1000, 0x2F00 | (c.code >> 8)},
                                                    {0x1000, 0x3000 | (c.code & 0xFF)},
                                                    {0x1000, 0x3100 | (c.code >> 8)}}));
  }
  // The sequencer's entries count from 4096: gain 100 writes 1 where the single gain writes 0.
  EXPECT_EQ(RowsOf(Cm2814SequencerGain(1, 100)), (Rows{{0xEC52, 1}, {0xEC43, 1}}));
  EXPECT_EQ(RowsOf(Cm2814SequencerGain(2, 1000)), (Rows{{0xEC52, 2}, {0xEC43, 3687}}));
}

// Line lengths by resolution, depth, link and bandwidth, and the speed value.
TEST(Cm2814Timing, FrameTiming) {
  struct Case {
    const char* name;
    const MapRegs* map;
    const ModelColumns* model;
    FrameTimingInputs6 in;
    // base is the line length after depth and link but before bandwidth. line is base x 100 /
    // bandwidth, made even and held to 0xFFFE: 610 at 70 % gives 871, sent as 872, and 43680 at 10
    // % gives 436800, sent as 0xFFFE.
    uint32_t base, line;
    // Follows depth and link only: 800 or 3000, times 12 on USB 2. Bandwidth does not change it.
    uint16_t speed;
  };
  const Case cases[] = {
      {"res 0, 8 bits", &kMapA, &kCm2814, {0, false, true, false, 100, 6380}, 1820, 1820, 800},
      {"res 0, deep", &kMapA, &kCm2814, {0, true, true, false, 100, 6380}, 3640, 3640, 3000},
      {"res 0, bandwidth 50 doubles L", &kMapA, &kCm2814, {0, false, true, false, 50, 6380}, 1820, 3640, 800},
      {"map B res 0 deep", &kMapB, &kCm2814, {0, true, true, false, 100, 6380}, 3640, 3640, 3000},
      {"map B res 0 deep, low noise", &kMapB, &kCm2814, {0, true, true, true, 100, 6380}, 5800, 5800, 3000},
      {"res 1", &kMapA, &kCm2814, {1, false, true, false, 100, 3190}, 900, 900, 800},
      {"res 1 deep", &kMapB, &kCm2814, {1, true, true, false, 100, 3190}, 1800, 1800, 3000},
      {"res 2", &kMapA, &kCm2814, {2, false, true, false, 100, 2124}, 610, 610, 800},
      {"res 2, CM2816", &kMapA, &kCm2816, {2, false, true, false, 100, 2124}, 590, 590, 800},
      {"res 2 deep, CM2816", &kMapA, &kCm2816, {2, true, true, false, 100, 2124}, 1180, 1180, 3000},
      {"res 2, bandwidth 70: odd raised", &kMapA, &kCm2814, {2, false, true, false, 70, 2124}, 610, 872, 800},
      {"res 3 deep", &kMapA, &kCm2814, {3, true, true, false, 100, 706}, 984, 984, 3000},
      {"USB 2: twelve times", &kMapA, &kCm2814, {0, false, false, false, 100, 6380}, 21840, 21840, 9600},
      {"USB 2 deep, bandwidth 10: clamped", &kMapB, &kCm2814, {0, true, false, false, 10, 6380}, 43680, 0xFFFE, 36000},
      {"bandwidth 0 counts as 1 %", &kMapA, &kCm2814, {3, false, true, false, 0, 706}, 492, 49200, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2814FrameTiming f = Cm2814FrameTimingOf(*c.map, *c.model, c.in);
    // 6380 + 60 = 6440, the minimum frame length that the exposure cases use.
    EXPECT_EQ(f.min_frame, c.in.window_height + 60);
    EXPECT_EQ(f.base_line, c.base);
    EXPECT_EQ(f.line_length, c.line);
    EXPECT_EQ(RowsOf(f.list), (Rows{{c.map->line, c.line}, {c.map->speed, c.speed}}));
  }
}

TEST(Cm2814Timing, FrameRateBounds) {
  // 720,000,000 / (6440 x 1820) is 61.4, rounded down, because 62 would need a frame of 6380
  // lines, shorter than the minimum.
  EXPECT_EQ(MaxPreciseOf(720000000, 6440, 1820), 61u);
  // The added 1 keeps the frame length within 65532 lines: a precise value of 7 needs 56514 lines,
  // while 6 would need 65934.
  EXPECT_EQ(MinFrameRate65532(720000000, 1820), 7u);      // 720,000,000 / 119,268,240 + 1
  EXPECT_EQ(MinFrameRate65532(720000000, 43680), 1u);
  EXPECT_EQ(MinFrameRate65532(720000000, 0), 1u);         // no line length yet
  EXPECT_EQ(MaxPreciseOf(720000000, 6440, 0), 0u);
}

TEST(Cm2814Timing, Window) {
  struct Case {
    const char* name;
    const MapRegs* map;
    const ModelColumns* model;
    uint8_t resolution;
    bool low_noise;
    uint32_t w, h, xr, y;
    // The 0x06 to 0x09 rows carry a value derived from y, then the height + 10, low byte first:
    // 6380 + 10 = 6390 = 0x18F6. The last four rows are width / 4, height, the start column and a
    // value that varies with resolution and, on map B, with low noise. Map B sends two more rows
    // ahead of all these.
    Rows rows;
  };
  const Case cases[] = {
      {"full frame", &kMapA, &kCm2814, 0, false, 9568, 6380, 0, 0,
       {{0x1000, 0x0619}, {0x1000, 0x0700}, {0x1000, 0x08F6}, {0x1000, 0x0918},
        {0xA200, 2392}, {0xA400, 6380}, {0xA600, 4}, {0xA800, 47}}},
      {"res 1, CM2814: xr / 4 + 1", &kMapA, &kCm2814, 1, false, 4784, 3190, 100, 10,
       {{0x1000, 0x062D}, {0x1000, 0x0700}, {0x1000, 0x0880}, {0x1000, 0x090C},
        {0xA200, 1196}, {0xA400, 3190}, {0xA600, 26}, {0xA800, 29}}},
      {"res 1, CM2816: xr / 4", &kMapA, &kCm2816, 1, false, 4784, 3190, 100, 10,
       {{0x1000, 0x062D}, {0x1000, 0x0700}, {0x1000, 0x0880}, {0x1000, 0x090C},
        {0xA200, 1196}, {0xA400, 3190}, {0xA600, 25}, {0xA800, 29}}},
      {"res 2", &kMapA, &kCm2814, 2, false, 3184, 2124, 16, 100,
       {{0x1000, 0x0647}, {0x1000, 0x0701}, {0x1000, 0x0856}, {0x1000, 0x0908},
        {0xA200, 796}, {0xA400, 2124}, {0xA600, 4}, {0xA800, 25}}},
      {"res 3", &kMapA, &kCm2814, 3, false, 1040, 706, 40, 2,
       {{0x1000, 0x0633}, {0x1000, 0x0700}, {0x1000, 0x08CC}, {0x1000, 0x0902},
        {0xA200, 260}, {0xA400, 706}, {0xA600, 10}, {0xA800, 21}}},
      {"map B full frame", &kMapB, &kCm2814, 0, false, 9568, 6380, 0, 0,
       {{0x1000, 0xA700}, {0x1001, 0xD800}, {0x1000, 0x0619}, {0x1000, 0x0700}, {0x1000, 0x08F6}, {0x1000, 0x0918},
        {0x0800, 2392}, {0x0900, 6380}, {0x0A00, 4}, {0x0B00, 49}}},
      {"map B low noise", &kMapB, &kCm2814, 0, true, 9568, 6380, 0, 0,
       {{0x1000, 0xA700}, {0x1001, 0xD800}, {0x1000, 0x0619}, {0x1000, 0x0700}, {0x1000, 0x08F6}, {0x1000, 0x0918},
        {0x0800, 2392}, {0x0900, 6380}, {0x0A00, 4}, {0x0B00, 47}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowsOf(Cm2814WindowList(*c.map, *c.model, c.resolution, c.low_noise, c.w, c.h, c.xr, c.y)), c.rows);
  }
}

TEST(Cm2814Timing, Region) {
  struct Case {
    const MapRegs* map;
    RoiRect in, out;
  };
  // A 4 x 4 region grows to 32 x 32 on map A and 128 x 32 on map B, and an empty rectangle selects
  // the full frame. At the edges the size is kept, not the grid position: 9568 - 128 = 9440 is no
  // multiple of 128.
  for (const Case& c : {Case{&kMapA, {1, 1, 5, 5}, {0, 0, 32, 32}}, Case{&kMapB, {1, 1, 5, 5}, {0, 0, 128, 32}},
                        Case{&kMapA, {0, 0, 0, 0}, {0, 0, 9568, 6380}},
                        // At the right and bottom edges it grows to the left and upwards.
                        Case{&kMapA, {9560, 6370, 9568, 6380}, {9536, 6348, 9568, 6380}},
                        Case{&kMapB, {9560, 6370, 9568, 6380}, {9440, 6348, 9568, 6380}}}) {
    SCOPED_TRACE(c.map == &kMapA ? "A" : "B");
    EXPECT_EQ(AlignRegion(c.in, Cm2814Grid(*c.map), 9568, 6380), c.out);
  }
}

// Sequencer entries: L x shs (not 2 x shs), a frame length neither raised nor made even,
// and the minimum frame length for a precise value or line length of 0.
TEST(Cm2814Timing, SequencerExposure) {
  struct Case {
    const char* name;
    Cm2814Timing timing;
    // The line count is found as for a single exposure, 3956 at L = 1820, and shs rounds down:
    // (13641 - 3956) / 2 = 4842. With L = 0 the minimum of 6 lines gives (6440 - 6) / 2 = 3217.
    uint32_t shs, vmax;
    std::array<uint16_t, 2> shutter;
  };
  const Case cases[] = {
      {"precise 29: odd frame kept", {1820, 6440, 29, 0, false}, 4842, 13641, {134, 30616}},
      {"precise 0", {1820, 6440, 0, 0, false}, 1242, 6440, {34, 32216}},
      {"line length 0", {0, 6440, 30, 0, false}, 3217, 6440, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The exposure here is the plain time in ticks, 100000 x 72 = 7,200,000 = 109 x 65536 + 56576,
    // not rounded to whole lines. It is therefore the same in all three cases, even with a line
    // length of 0.
    EXPECT_EQ(RowsOf(Cm2814SequencerExposure(c.timing, 3, 100000)),
              (Rows{{0xEC52, 3}, {0xEC44, 0}, {0xEC45, 109}, {0xEC46, 56576}, {0xEC48, c.shs}, {0xEC49, 0},
                    {0xEC4A, c.vmax}, {0xEC40, c.shutter[0]}, {0xEC41, c.shutter[1]}}));
  }
}

// The bodies later models share.
TEST(Cm2814Timing, SharedBodies) {
  EXPECT_EQ(RowsOf(ConversionGain1006(1)), (Rows{{0x1006, 0x7F00}}));
  EXPECT_EQ(RowsOf(ConversionGain1006(2)), (Rows{{0x1006, 0x7F00}}));
  EXPECT_EQ(RowsOf(ConversionGain1006(0)), (Rows{{0x1006, 0x7F22}}));
  EXPECT_EQ(kCapsBodyB, 0x30000007u);
  EXPECT_EQ(kOpen1291.chip_reg, 0xFF00);
  EXPECT_EQ(kOpen1291Extended.chip_reg, 0xFFFF);
  for (const OpenForm* form : {&kOpen1291, &kOpen1291Extended}) {
    // An ASSERT, so that the test ends here on an empty tail instead of reading tail[0] below.
    ASSERT_EQ(form->tail.size(), 1u);
    EXPECT_EQ(form->tail[0].op, OpenTailOp::kRevisionByte);
    EXPECT_EQ(form->result, OpenResult::kZero);
  }
}

}  // namespace
}  // namespace ostrel::models::group2
