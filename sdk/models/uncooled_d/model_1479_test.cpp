// The 5120 x 5120 family's arithmetic against the camera's numbers: exposure lines, frame
// length and ticks (precise 0 and line length 0 included), the two gain laws and the
// sequencer word, the line length by record and depth, the frame-rate bounds, the window
// rows by readout mode, the frame memory, and the strobe ticks with the zero limit.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/group1/io_family_timing.h"
#include "models/uncooled_b/io_series_sim_test.h"
#include "models/uncooled_d/model_1479.h"

namespace ostrel::models::uncooled_d {
namespace {

using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;

TEST(Model1479Arithmetic, ExposureLinesFrameAndTicks) {
  const struct {
    const char* name;
    // precise is the frame rate in tenths of a frame per second, so 150 stands for 15 fps.
    uint32_t t, l, precise;
    // Expected values in order: lines, frame length, ticks. A tick is 1/50 us and takes no sensor
    // offset: 16 us is too short for one line, yet still gives 16 x 50 = 800 ticks.
    Exposure1479 want;
  } cases[] = {
      {"10 ms at L 174, 15 fps", 10000, 174, 150, {573, 3827, 500000}},
      {"shorter than the sensor's offset: 0 lines", 16, 174, 150, {0, 3827, 800}},
      {"precise 0: the sensor's shortest frame", 10000, 174, 0, {573, 0, 500000}},
      {"line length 0: no lines, no frame", 10000, 0, 150, {0, 0, 500000}},
      {"a frame rate above the line's: frame 0", 10000, 174, 0xFFFFFFFFu, {573, 0, 500000}},
      {"ticks saturate at 32 bits", 0xFFFFFFFFu, 174, 150, {246837199, 3827, 0xFFFFFFFFu}},
  };
  for (const auto& c : cases) {
    // EXPECT failures don't stop the loop, so the trace is what tells which case a failure belongs
    // to.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf1479(c.t, c.l, c.precise), c.want);
  }
  // The order of the writes is checked as well as the values. 573 lines are 0x00023D, sent high
  // byte first from 0x1005 down to 0x1003; the frame length 3827 is 0x0EF3, low byte first; 500000
  // ticks are 0x7A120, high word once and low word twice.
  EXPECT_EQ(PairsOf(ExposureList1479(ExposureOf1479(10000, 174, 150))),
            (Pairs{{0x1002, 1}, {0x1005, 0x00}, {0x1004, 0x02}, {0x1003, 0x3D}, {0x100E, 0xF3}, {0x100F, 0x0E},
                   {0xEC06, 0x0007}, {0xEC10, 0xA120}, {0xEC10, 0xA120}}));
  // Unlike the live exposure, a sequencer step loses 5 us before conversion: 10005 us becomes
  // 10000 x 50 = 500000 ticks, 0x7A120.
  EXPECT_EQ(PairsOf(SequencerExposureList1479(2, 10005)), (Pairs{{0xEC52, 2}, {0xEC44, 0x0007}, {0xEC46, 0xA120}}));
  // A time below those 5 us must give 0 ticks; an unsigned subtraction left to wrap would give a
  // huge exposure instead.
  EXPECT_EQ(PairsOf(SequencerExposureList1479(1, 3)), (Pairs{{0xEC52, 1}, {0xEC44, 0}, {0xEC46, 0}}));
}

TEST(Model1479Arithmetic, GainCodesByModel) {
  const struct {
    const Row1479* row;
    uint32_t gain;
    // The register values expected below follow from the step: 0x10DB holds 8 x step + 4 and
    // 0x10DD holds 4 x step + 1. Step 5 gives 44 (0x2C) and 21 (0x15).
    uint32_t step;
    Pairs rows;
    // The same two bytes packed in one word, 0x10DD's value high and 0x10DB's low: 0x15 and 0x2C
    // make 0x152C.
    uint16_t sequencer;
  } cases[] = {
      {&kRow1479, 100, 4, {{0x10DB, 0x24}, {0x10DD, 0x11}}, 0x1124},
      {&kRow1479, 0, 4, {{0x10DB, 0x24}, {0x10DD, 0x11}}, 0x1124},  // below 100 % as 100 %
      {&kRow1479, 250, 5, {{0x10DB, 0x2C}, {0x10DD, 0x15}}, 0x152C},
      {&kRow1477, 100, 3, {{0x10DB, 0x1C}, {0x10DD, 0x0D}}, 0x0D1C},
      {&kRow1477, 0, 3, {{0x10DB, 0x1C}, {0x10DD, 0x0D}}, 0x0D1C},
      {&kRow1477, 2500, 4, {{0x10DB, 0x24}, {0x10DD, 0x11}}, 0x1124},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->label << " at " << c.gain << " %");
    EXPECT_EQ(GainStepOf1479(*c.row, c.gain), c.step);
    EXPECT_EQ(PairsOf(GainList1479(*c.row, c.gain)), c.rows);
    EXPECT_EQ(SequencerGainWord1479(*c.row, c.gain), c.sequencer);
  }
}

TEST(Model1479Arithmetic, LineLengthAndFrameRateBounds) {
  const struct {
    const Row1479* row;
    bool usb3, deep;
    // A smaller share of the bandwidth means a longer line, which is why the 50 % case has the
    // largest length.
    uint8_t percent;
    uint32_t line;
  } lines[] = {
      {&kRow1479, true, false, 100, 134},  {&kRow1479, false, false, 100, 980}, {&kRow1479, false, true, 50, 3916},
      {&kRow1479, true, true, 100, 268},   {&kRow1477, true, false, 100, 126}, {&kRow1477, false, false, 100, 980},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << c.row->label << (c.usb3 ? " USB 3" : " USB 2") << (c.deep ? " deep " : " ")
                                      << int(c.percent) << " %");
    EXPECT_EQ(LineLengthFor(LineLengthBase1479(*c.row, c.usb3, c.deep), c.percent), c.line);
  }
  // 3916 is 0x0F4C, written low byte first.
  EXPECT_EQ(PairsOf(LineLengthList1479(3916)), (Pairs{{0x10A0, 0x4C}, {0x10A1, 0x0F}}));
  const struct {
    // Both bounds are in tenths of a frame per second. Halving the height raises the maximum from
    // 111 to 220, short of double, because some lines per frame don't depend on the height. The
    // minimum depends on the line length alone. Line length 0 must not divide: it answers 0 and 1.
    uint32_t l, height, max, min;
  } bounds[] = {{174, 5120, 111, 9}, {134, 5120, 144, 12}, {174, 2560, 220, 9}, {0, 5120, 0, 1}};
  for (const auto& c : bounds) {
    SCOPED_TRACE(::testing::Message() << "L " << c.l << " height " << c.height);
    EXPECT_EQ(MaxPrecise1479(c.l, c.height), c.max);
    EXPECT_EQ(MinPrecise1479(c.l), c.min);
  }
}

TEST(Model1479Arithmetic, WindowRowsByReadoutMode) {
  // (16, 8, 1040, 520) at full resolution: the sensor starts at row 8 and reads 512 + 12.
  EXPECT_EQ(PairsOf(WindowList1479(kRow1479, 0, 1024, 512, 16, 8)),
            (Pairs{{0x1012, 0}, {0x1013, 0x08}, {0x1014, 0}, {0x1015, 0x0C}, {0x1016, 0x02}, {0x1055, 5},
                   {0x1056, 0}, {0x1010, 5}, {0x0800, 256}, {0x0900, 512}, {0x0A00, 34}, {0x0B00, 0x0C}}));
  const struct {
    const Row1479* row;
    uint8_t index;
    uint32_t y, x;
    // The start row is y scaled back to sensor rows, x 2 at index 1 and x 4 at index 2: 300
    // becomes 600 and 1200. The column is x / 4 plus 30, 15 or 7 for index 0, 1 or 2, so x 40
    // gives 40, 25 or 17.
    uint32_t mode, start, column;
  } modes[] = {
      {&kRow1479, 1, 300, 40, 0x0001, 600, 25}, {&kRow1479, 2, 300, 40, 0x0003, 1200, 17},
      {&kRow1477, 1, 300, 40, 0x0002, 600, 25}, {&kRow1477, 2, 300, 40, 0x0006, 1200, 17},
      {&kRow1477, 0, 300, 40, 0x0000, 300, 40},
  };
  for (const auto& c : modes) {
    SCOPED_TRACE(::testing::Message() << c.row->label << " index " << int(c.index));
    const Pairs p = PairsOf(WindowList1479(*c.row, c.index, 256, 32, c.x, c.y));
    // Fatal on purpose: the checks below index up to p[10], which would read past the end of a
    // shorter list.
    ASSERT_EQ(p.size(), 12u);
    EXPECT_EQ(p[0].second, c.mode);
    // The start row is split over two byte registers, low byte first.
    EXPECT_EQ(p[1].second | (p[2].second << 8), c.start);
    EXPECT_EQ(p[10].second, c.column);
  }
  // A 10 x 2 request grows to the smallest window the grid allows.
  const RoiRect small = AlignRegion({100, 10, 110, 12}, kRoiGrid1479, 5120, 5120);
  EXPECT_EQ(small.right - small.left, 256);
  EXPECT_EQ(small.bottom - small.top, 32);
}

TEST(Model1479Arithmetic, FrameMemoryRingAndPacking) {
  const struct {
    const char* name;
    uint32_t w, h;
    bool deep, realtime;
    // A slot is the image's bytes plus 4096: 5120 x 5120 + 4096 = 26218496, with two bytes per
    // pixel when deep.
    uint32_t slot;
    // blocks counts 1024-byte units of the image without the extra 4096 bytes: 26214400 / 1024 =
    // 25600 = 0x6400.
    uint16_t depth, rest, blocks;
    // Kept apart from depth because real time changes only what is written to 0xB600; the ring
    // still has 18 slots and its size below is still 18 x slot.
    uint32_t b600;
  } cases[] = {
      {"full, 8 bits", 5120, 5120, false, false, 26218496, 18, 0x0400, 0x6400, 18},
      {"full, deep", 5120, 5120, true, false, 52432896, 8, 0x0400, 0xC800, 8},
      {"real time: depth 0 written", 5120, 5120, false, true, 26218496, 18, 0x0400, 0x6400, 0},
      {"4 x 4, 8 bits", 1280, 1280, false, false, 1642496, 310, 0x0400, 0x0640, 310},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameMemory1479 m = FrameMemoryOf1479(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(m.ring.slot_bytes, c.slot);
    EXPECT_EQ(m.ring.depth, c.depth);
    EXPECT_EQ(m.rest, c.rest);
    EXPECT_EQ(m.blocks, c.blocks);
    EXPECT_EQ(m.blocks_high, 0);
    // The largest case, 310 x 1642496, is about 509 million, so the product fits 32 bits.
    const uint32_t ring = uint32_t(c.depth) * c.slot;
    EXPECT_EQ(PairsOf(m.table), (Pairs{{0xB600, c.b600},
                                       {0xB800, c.slot & 0xFFF8},
                                       {0xBA00, c.slot >> 16},
                                       {0xBC00, ring & 0xFFFF},
                                       {0xBE00, ring >> 16}}));
  }
}

TEST(Model1479Arithmetic, StrobeTicks) {
  // Video-mode pre-delay limit at L 174: 16 x 174 / 74.25 = 37 us.
  const struct {
    const char* name;
    uint32_t d;
    bool trigger;
    uint32_t l;
    // In video mode the pre-delay counts back from the limit, (37 - 10) x 50 = 1350, and never
    // drops below 1 tick, while the delay is simply 10 x 50 = 500.
    uint32_t pre, delay;
  } cases[] = {
      {"100 us in trigger mode: 5000 ticks", 100, true, 174, 5000, 5000},
      {"video, below the pre-delay limit: counted back", 10, false, 174, 1350, 500},
      {"video, at the pre-delay limit: 1 tick", 37, false, 174, 1, 1850},
      {"video, past it: 1 tick; the zero delay limit caps nothing", 1000, false, 174, 1, 50000},
      {"ticks saturate at 32 bits", 0xFFFFFFFFu, true, 174, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"video with the zero delay limit saturates too", 0xFFFFFFFFu, false, 174, 1, 0xFFFFFFFFu},
      {"line length 0: no pre-delay window", 10, false, 0, 1, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The three-argument calls leave the delay limit at its zero default, so only the 32-bit
    // ceiling bounds the delay.
    EXPECT_EQ(StrobePreDelayTicks1479(c.d, c.trigger, c.l), c.pre);
    EXPECT_EQ(StrobeDelayTicks1479(c.d, c.trigger, c.l), c.delay);
  }
  // A limit that is not 0 still caps the delay in video mode: 12 x 174 / 74.25 = 28 us.
  EXPECT_EQ(StrobeDelayTicks1479(100, false, 174, 12), 27u * 50);
  // Trigger mode ignores the limit: the full 100 x 50 ticks remain, where video mode was cut to 27
  // us, one below the 28 us limit.
  EXPECT_EQ(StrobeDelayTicks1479(100, true, 174, 12), 5000u);
  // The high word goes to the first register, even when it is 0; 5000 is 0x1388.
  EXPECT_EQ(PairsOf(StrobeList1479(0xEC1C, 0xEC1D, 5000)), (Pairs{{0xEC1C, 0}, {0xEC1D, 0x1388}}));
}

}  // namespace
}  // namespace ostrel::models::uncooled_d
