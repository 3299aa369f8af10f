// Camera 1455's arithmetic against the camera's numbers: exposure and its timing bulk
// (the shortest exposure below the 14 us offset, precise 0, line length 0, the 20-bit
// frame length), the strobe in video and trigger mode, gain, line lengths, frame-rate
// bounds, frame memory, sensor window and region.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/common/chip_230b_test_support.h"
#include "models/common/model_1455.h"

namespace ostrel::models::uncooled_c {
namespace {

using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;

// The cases vary one input at a time around the 2448 x 2048 readout and check the computed
// exposure, then the exact rows built from it, so a wrong value or a changed write order both show
// up.
TEST(Model1455Arithmetic, ExposureAndTimingBulk) {
  struct Case {
    const char* what;
    uint32_t t, line_length, precise;
    uint32_t shs, vmax, ticks, readout, loop;
  };
  // Worked through for the first row: the frame is 742500000 / (300 x 996) = 2484 lines, and 986
  // us past the offset is about 73.5 lines, taken as 74, so the shutter is 2484 - 74 = 2410. Ticks
  // are 986 x 50 = 49300, readout is 2108 lines or 28277 us x 50, and the loop is 33333 us x 50.
  const Case cases[] = {
      {"1 ms at 30 fps", 1000, 996, 300, 2410, 2484, 49300, 1413850, 1666650},
      {"precise 0: the shortest frame, no loop period", 1000, 996, 0, 2020, 2094, 49300, 1413850, 0},
      {"line length 0: one line, no division", 1000, 0, 300, 2093, 2094, 49300, 0, 1666650},
      {"below the offset: one line and 0 ticks, not t - 14 wrapped", 5, 996, 300, 2483, 2484, 0, 1413850, 1666650},
      {"past the frame: 20-bit frame length, shutter at 10", 20000000, 996, 300, 10, 0xFFFFF, 999999300, 1413850,
       1666650},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exposure150F e = ExposureOf1455(c.t, c.line_length, c.precise, VmaxMin1455(2048, false),
                                          TriggerFrameLines1455(2048, false));
    EXPECT_EQ(e.shs, c.shs);
    EXPECT_EQ(e.vmax, c.vmax);
    // Port rows pack a sensor register in the high byte and its data in the low one: shutter 2410
    // = 0x96A goes out as 0x8D6A, 0x8E09, 0x8F00. The third byte keeps four bits, which makes 20
    // in all. 0x0801 must come first and 0x0800 last, so that shutter and frame length change
    // together. The 700 is the 14 us offset x 50.
    EXPECT_EQ(PairsOf(TimingList1455(e)),
              (Pairs{{0x1002, 0x0801},
                     {0x1002, 0x8D00 | (c.shs & 0xFF)},
                     {0x1002, 0x8E00 | ((c.shs >> 8) & 0xFF)},
                     {0x1002, 0x8F00 | ((c.shs >> 16) & 0x0F)},
                     {0x1002, 0x1000 | (c.vmax & 0xFF)},
                     {0x1002, 0x1100 | ((c.vmax >> 8) & 0xFF)},
                     {0x1002, 0x1200 | ((c.vmax >> 16) & 0x0F)},
                     {0x1002, 0x0800},
                     {0xEC06, c.ticks >> 16},
                     {0xEC10, c.ticks & 0xFFFF},
                     {0xEC26, 700},
                     {0xEC0C, c.readout >> 16},
                     {0xEC25, c.readout & 0xFFFF},
                     {0xEC35, c.loop >> 16},
                     {0xEC36, c.loop & 0xFFFF},
                     {0xEC30, c.shs >> 16},
                     {0xEC31, c.shs & 0xFFFF}}));
  }
  // Binned values are fixed and not height plus a margin: 1018 + 60 would give 1078 and 1018 + 46
  // would give 1064.
  EXPECT_EQ(TriggerFrameLines1455(1018, true), 1080u);
  EXPECT_EQ(VmaxMin1455(1018, true), 1070u);
}

TEST(Model1455Arithmetic, StrobeFollowsTheShutterInVideoMode) {
  // One line count serves both functions, as the shutter for the delay and as the frame length for
  // the duration.
  struct Case {
    const char* what;
    bool trigger;
    uint32_t us, shs_or_vmax, line_length, delay_ticks, duration_ticks;
  };
  // Delay rows take the shutter line, duration rows the frame length, both at L.
  const Case cases[] = {
      {"video: 467 us before the exposure start at 13467 us", false, 467, 1000, 996, 13000 * 50, 467 * 50},
      {"video: past the start one tick, past the 13414 us frame cut", false, 20000, 1000, 996, 1, 13413 * 50},
      {"trigger: the delay and duration themselves", true, 467, 1000, 996, 467 * 50, 467 * 50},
      {"line length 0: no start to count back from, the duration kept", false, 467, 1000, 0, 1, 467 * 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In the first row the start is (1000 + 4) x 996 / 74.25 = 13467 us, and 13467 - 467 leaves
    // 13000 us, or 650000 ticks.
    EXPECT_EQ(StrobeDelayTicks1455(c.trigger, c.us, c.shs_or_vmax, c.line_length), c.delay_ticks);
    EXPECT_EQ(StrobeDurationTicks1455(c.trigger, c.us, c.shs_or_vmax, c.line_length), c.duration_ticks);
  }
  // A duration longer than the 33320 us frame (2484 lines) is cut to it less 1 us in
  // video mode and kept in trigger mode.
  EXPECT_EQ(StrobeDurationTicks1455(false, 40000, 2484, 996), 33319u * 50);
  EXPECT_EQ(StrobeDurationTicks1455(true, 40000, 2484, 996), 40000u * 50);
  // 650000 = 9 x 65536 + 60176, and 60176 is 0xEB10.
  EXPECT_EQ(PairsOf(StrobeList1455(0xEC1C, 0xEC1D, 650000)), (Pairs{{0xEC1C, 9}, {0xEC1D, 0xEB10}}));
}

TEST(Model1455Arithmetic, GainAndSequencer) {
  struct Case {
    uint32_t gain;
    uint32_t code;
  };
  // Gains below 100 are raised to 100 before the logarithm, so 0 is valid input. 400 gives 200 x
  // log10(4) = 120.4, cut to 120.
  const Case cases[] = {{100, 0}, {50, 0}, {0, 0}, {400, 120}, {1000, 200}, {3200, 301}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    // Only 3200 reaches the ninth bit: 301 = 0x12D is sent as 0x042D, then 0x0501.
    EXPECT_EQ(PairsOf(GainList1455(c.gain)), (Pairs{{0x1002, 0x0801},
                                                    {0x1004, 0x0400 | (c.code & 0xFF)},
                                                    {0x1004, 0x0500 | ((c.code >> 8) & 1)},
                                                    {0x1002, 0x0800}}));
  }
  // The sequencer stores the code plus one, so gain 1000 is 201 here but 200 in the gain list.
  EXPECT_EQ(PairsOf(SequencerGainList1455(2, 1000)), (Pairs{{0xEC52, 2}, {0xEC42, 0}, {0xEC43, 201}}));
  // 2000000 us x 50 = 100000000 ticks = 1525 x 65536 + 57600.
  EXPECT_EQ(PairsOf(SequencerExposureList1455(1, 2000014)), (Pairs{{0xEC52, 1}, {0xEC44, 1525}, {0xEC46, 57600}}));
  // At or below the offset no ticks, not t - 14 wrapped round.
  EXPECT_EQ(PairsOf(SequencerExposureList1455(0, 3)), (Pairs{{0xEC52, 0}, {0xEC44, 0}, {0xEC46, 0}}));
}

TEST(Model1455Arithmetic, LineLengthAndFrameRateBounds) {
  // Depth makes no difference on USB 3; it doubles the length only on the slower link.
  EXPECT_EQ(LineLengthBase1455(true, false, true), 996u);
  EXPECT_EQ(LineLengthBase1455(true, true, false), 792u);
  EXPECT_EQ(LineLengthBase1455(false, false, false), 5200u);
  EXPECT_EQ(LineLengthBase1455(false, true, true), 5200u);
  EXPECT_EQ(LineLengthBase1455(false, false, true), 10400u);
  struct Case {
    uint32_t base;
    uint8_t percent;
    uint32_t line_length;
  };
  // 996 x 100 / 33 = 3018. Percent 0 answers the upper limit, base 0 the lower one, and an odd 995
  // goes up to the next even length.
  const Case cases[] = {{996, 100, 996}, {996, 33, 3018}, {5200, 1, 0xFFFE}, {996, 0, 0xFFFE}, {0, 50, 2}, {995, 100, 996}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.base << " at " << int(c.percent));
    EXPECT_EQ(LineLength1455(c.base, c.percent), c.line_length);
  }
  EXPECT_EQ(PairsOf(LineLengthList1455(3018)), (Pairs{{0x1002, 0x0801}, {0x1002, 0x14CA}, {0x1002, 0x150B}, {0x1002, 0x0800}}));

  // 742500000 / (2108 x 996) = 353.6, cut to 353. Video mode divides by the shorter 2094-line
  // frame instead, hence 356 below.
  EXPECT_EQ(MaxPrecise1455(true, 2108, 996, 2094), 353u);  // 35.3 frames a second triggered
  EXPECT_EQ(MaxPrecise1455(false, 2108, 996, 2094), 356u);
  EXPECT_EQ(MaxPrecise1455(false, 2108, 0, 2094), 0u);     // line length 0: no division
  EXPECT_EQ(MinPrecise1455(true, 996, 996), 0u);           // the frame-rate set takes 0 as 1
  // A frame of 0xFFFFE lines runs at about 0.7 in these units, yet video mode answers 1.
  EXPECT_EQ(MinPrecise1455(false, 996, 996), 1u);
  EXPECT_EQ(MinPrecise1455(false, 996, 0), 1u);            // base 0: no division
}

TEST(Model1455Arithmetic, FrameMemoryInOneKilobyteBlocks) {
  struct Case {
    const char* what;
    uint32_t w, h;
    bool deep, realtime;
    uint32_t count, bytes, ring, word, rows;
  };
  // A slot is the image plus 4096 bytes: 2448 x 2048 + 4096 = 5017600. For the packing, 2448 bytes
  // a row are 2 whole blocks and 400 left over; 400 / 16 = 25 = 0x19 gives 0x1902, and the partial
  // block counts as a third, so 3 x 2048 = 6144.
  const Case cases[] = {
      {"2448 x 2048 8-bit", 2448, 2048, false, false, 101, 5017600, 5017600u * 101, 0x1902, 6144},
      {"2448 x 2048 deep", 2448, 2048, true, false, 50, 10031104, 10031104u * 50, 50 * 256 + 4, 5 * 2048},
      {"binned 8-bit, realtime: count register 0", 1216, 1018, false, true, 411, 1241984, 1241984u * 411, 0x0C01,
       2036},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ring1455 r = RingOf1455(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(r.count, c.count);
    // Realtime zeroes only the count register; the returned count and the ring's end still
    // describe all 411 slots.
    EXPECT_EQ(PairsOf(r.ring), (Pairs{{0xB600, c.realtime ? 0 : c.count},
                                      {0xB800, c.bytes & 0xFFF8},
                                      {0xBA00, c.bytes >> 16},
                                      {0xBC00, c.ring & 0xFFFF},
                                      {0xBE00, c.ring >> 16}}));
    EXPECT_EQ(PairsOf(r.packing), (Pairs{{0x5A00, c.word}, {0x5C00, c.rows}}));
  }
}

TEST(Model1455Arithmetic, SensorWindowAndRegion) {
  EXPECT_EQ(PairsOf(SensorWindowList1455(1216, 1018, 0, 0, true)),
            (Pairs{{0x0800, 304}, {0x0900, 1018}, {0x0A00, 1}, {0x0B00, 9}}));
  // Column (16 + 4) / 4 = 5 and row 40 + 9 = 49: binned, the FPGA crop carries the offset.
  EXPECT_EQ(PairsOf(SensorWindowList1455(256, 32, 16, 40, true)),
            (Pairs{{0x0800, 64}, {0x0900, 32}, {0x0A00, 5}, {0x0B00, 49}}));
  // In the full readout the sensor window carries the offset, so the crop stays at (1, 9). The
  // sensor is asked for 20 columns and 10 rows more than the image: 0x9A4 = 2468 and 0x80A = 2058.
  EXPECT_EQ(PairsOf(SensorWindowList1455(2448, 2048, 0x123, 0x456, false)),
            (Pairs{{0x1005, 0x1023}, {0x1005, 0x1101}, {0x1005, 0x1256}, {0x1005, 0x1304},
                   {0x1005, 0x14A4}, {0x1005, 0x1509}, {0x1005, 0x160A}, {0x1005, 0x1708},
                   {0x0800, 612}, {0x0900, 2048}, {0x0A00, 1}, {0x0B00, 9}}));
  struct Case {
    const char* what;
    RoiRect in;
    uint8_t index;
    RoiRect out;
  };
  // Rectangles are left, top, right, bottom. At the far corner the minimum size is kept by moving
  // the start: 2448 - 256 = 2192 and 2048 - 32 = 2016.
  const Case cases[] = {
      {"all zero: the full frame", {0, 0, 0, 0}, 0, {0, 0, 2448, 2048}},
      {"all zero binned: the binned frame", {0, 0, 0, 0}, 1, {0, 0, 1216, 1018}},
      {"small: grown right and down, columns of 16, rows kept", {5, 3, 100, 10}, 0, {0, 3, 256, 35}},
      {"small at the far corner: grown left and up", {2400, 2040, 2448, 2048}, 0, {2192, 2016, 2448, 2048}},
      {"binned rows grow too", {0, 0, 100, 10}, 1, {0, 0, 256, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AlignRoi1455(c.in, c.index), c.out);
  }
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
