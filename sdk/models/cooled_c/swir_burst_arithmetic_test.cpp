// The later short-wave infrared board (camera-side bursts) against its documented
// numbers: the 123.255 MHz clock, an exposure of no lines taken as one, the moved
// registers of the exposure, sequencer, window and region lists, the ring with its
// 4096-byte frame tail, the alignment step of 16, the denoise weights one a register,
// the synchronisation and settling bursts with their camera-side pauses, the capability
// word of the shutter board.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/cooled_c/hw_rows_test_support.h"
#include "models/cooled_c/swir_family.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::Rows;
using testing::RowsOf;

// Fixes both frame lengths at 1070 lines (1024 rows plus 46) and the burst board's flag, so the
// cases differ only in line length, frame rate and clock. The rate is in tenths of a frame a
// second: 300 is 30 frames a second.
constexpr SwirTiming Burst(uint32_t line, uint32_t precise, bool overclock) {
  return {.line_length = line, .precise = precise, .min_frame = 1070, .frame_lines = 1070, .overclock = overclock,
          .burst_board = true};
}

TEST(SwirBurstArithmetic, ClockAndExposure) {
  EXPECT_DOUBLE_EQ(SwirPixelClock(true, true), 123.255);
  EXPECT_DOUBLE_EQ(SwirPixelClock(false, true), 74.25);
  EXPECT_EQ(SwirPreciseNumerator(true, true), 1232550000u);
  EXPECT_EQ(SwirPreciseNumerator(false, true), 742500000u);
  struct Case {
    const char* name;
    uint32_t time_us;
    SwirTiming timing;
    uint64_t readout_ticks;
    uint32_t lines, vmax, shutter;
    bool fits;
  };
  // Each time loses 8 us before it is counted, and the shutter is the frame length less the lines:
  // 7962 - 237 = 7725 over the fast clock, 4796 - 143 = 4653 over the plain one. With line length
  // 0 nothing can be divided, so the minimum frame of 1070 stands. The stretched case needs 14388
  // lines, more than 4796 hold, and gets 14388 + 15 = 14403 with the shutter at 15.
  const Case cases[] = {
      // 1232550000 / (516 x 300) = 7962 lines a frame; 992 us at 123.255 MHz = 237 lines.
      {"overclock", 1000, Burst(516, 300, true), 223974, 237, 7962, 7725, true},
      {"plain clock", 1000, Burst(516, 300, false), 371797, 143, 4796, 4653, true},
      // No lines: one line, the shutter at the frame's last line, and it fits.
      {"8 us: taken as one line", 8, Burst(516, 300, false), 371797, 0, 4796, 4795, true},
      {"line length 0", 1000, Burst(0, 300, false), 0, 0, 1070, 1069, true},
      {"stretched", 100000, Burst(516, 300, false), 371797, 14388, 14403, 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SwirExposure e = SwirExposureOf(c.time_us, c.timing);
    EXPECT_EQ(e.readout_ticks, c.readout_ticks);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shutter, c.shutter);
    EXPECT_EQ(e.fits, c.fits);
  }
  // The older board keeps shutter 15 for no lines.
  SwirTiming old = Burst(516, 300, false);
  // Without overclock both boards run at 74.25 MHz, so clearing the flag changes nothing here but
  // the rule for no lines.
  old.burst_board = false;
  EXPECT_EQ(SwirExposureOf(8, old).shutter, 15u);
}

TEST(SwirBurstArithmetic, ExposureListOnTheMovedRegisters) {
  const SwirExposure e = SwirExposureOf(8, Burst(516, 300, false));
  const HwList l = SwirExposureList(e, true, kSwirBurstMap);
  const Rows rows = RowsOf(l);
  // One opening row of 0x0234, three bytes of shutter, three of frame length, the closing row,
  // then eight camera registers: 16 in all, so the camera half starts at index 8.
  ASSERT_EQ(rows.size(), 16u);
  // Shutter 4795 = 0x12BB in sensor 0x0440-0x0442.
  EXPECT_EQ(Rows(rows.begin() + 1, rows.begin() + 4), (Rows{{0x1004, 0x40BB}, {0x1004, 0x4112}, {0x1004, 0x4200}}));
  EXPECT_EQ(Rows(rows.begin() + 8, rows.end()),
            (Rows{{0x1F01, 1}, {0xEC05, 0}, {0xEC06, 0}, {0xEC26, 400}, {0xEC0C, 371797 >> 16},
                  {0xEC25, 371797 & 0xFFFF}, {0xEC35, 1666650 >> 16}, {0xEC36, 1666650 & 0xFFFF}}));
  // The exposure that stretches the frame clears the flag in 0x1F01 although the anti-shutter was
  // asked for. Nothing may go to 0x7E00 or 0xEC24, because kSwirBurstMap puts the flag at 0x1F01
  // and the high word of the readout at 0xEC0C.
  const Rows stretched = RowsOf(SwirExposureList(SwirExposureOf(100000, Burst(516, 300, false)), true, kSwirBurstMap));
  EXPECT_EQ(stretched[8], (std::pair<uint16_t, uint16_t>{0x1F01, 0}));
  for (const auto& [reg, value] : stretched) {
    EXPECT_NE(reg, 0x7E00);
    EXPECT_NE(reg, 0xEC24);
  }
}

TEST(SwirBurstArithmetic, SequencerSteps) {
  // 992 us = 49600 ticks; 143 lines below 4796 - 15: the anti-shutter flag set.
  EXPECT_EQ(RowsOf(SwirStepExposureList(3, 1000, Burst(516, 300, false), kSwirBurstMap)),
            (Rows{{0xEC52, 3}, {0xEC44, 0}, {0xEC46, 49600}, {0x1F01, 1}}));
  // 99992 us are 4999600 ticks, too wide for one register and so split in two. Their 14388 lines
  // pass 4796 - 15 = 4781, which clears the step's flag.
  EXPECT_EQ(RowsOf(SwirStepExposureList(1, 100000, Burst(516, 300, false), kSwirBurstMap)),
            (Rows{{0xEC52, 1}, {0xEC44, 4999600 >> 16}, {0xEC46, 4999600 & 0xFFFF}, {0x1F01, 0}}));
  EXPECT_EQ(RowsOf(SwirSequencerGainList(2, 200, kSwirBurstMap)),
            (Rows{{0xEC52, 2}, {0xEC43, GainCodeOf(kTenthDbGain, 200) + 1u}}));
}

TEST(SwirBurstArithmetic, RingWithItsFrameTail) {
  // 1310720 + 4096 bytes a frame: 388 frames; transfer (1310720 >> 4) + 4 = 81924.
  const SwirRing first = SwirBurstRingOf(1280, 1024, false, false, 0);
  EXPECT_EQ(first.count, 388);
  EXPECT_EQ(RowsOf(first.bulk), (Rows{{0xB600, 388}, {0xB800, 0x1000}, {0xBA00, 0x14}, {0xBC00, 0}, {0xBE00, 0}}));
  EXPECT_EQ(RowsOf(first.transfer), (Rows{{0x5A00, 0x0400}, {0x5C00, 1280}}));
  // Deep in real time: 2625536 bytes, 194 frames, the offset from the 388 held before.
  const SwirRing deep = SwirBurstRingOf(1280, 1024, true, true, first.count);
  EXPECT_EQ(deep.count, 194);
  EXPECT_EQ(RowsOf(deep.bulk),
            (Rows{{0xB600, 0}, {0xB800, 0x1000}, {0xBA00, 0x28}, {0xBC00, 0x4000}, {0xBE00, 0x3CB8}}));
  EXPECT_EQ(RowsOf(deep.transfer), (Rows{{0x5A00, 0x0400}, {0x5C00, 2560}}));
}

TEST(SwirBurstArithmetic, WindowsAndRegions) {
  const Rows full = RowsOf(SwirWindowList(kC17, 1280, 1024, 16, 8, false, kSwirBurstMap));
  ASSERT_EQ(full.size(), 14u);
  // The sensor half is the older board's; the camera half moved and shifted.
  const Rows old = RowsOf(SwirWindowList(kC17, 1280, 1024, 16, 8, false));
  EXPECT_EQ(Rows(full.begin(), full.begin() + 10), Rows(old.begin(), old.begin() + 10));
  // In full resolution the camera's x is 16 / 4 + 26 = 30 and its y stays 18, since the sensor
  // itself crops the rows. Binned, the sensor half is left out and the camera takes both: 16 / 4 +
  // 13 = 17 and 4 + 18 = 22.
  EXPECT_EQ(Rows(full.begin() + 10, full.end()), (Rows{{0x0800, 320}, {0x0900, 1024}, {0x0A00, 30}, {0x0B00, 18}}));
  EXPECT_EQ(RowsOf(SwirWindowList(kC17, 640, 512, 16, 4, true, kSwirBurstMap)),
            (Rows{{0x0800, 160}, {0x0900, 512}, {0x0A00, 17}, {0x0B00, 22}}));
  const RoiRect rects[] = {{0, 0, 256, 100}, {0, 200, 256, 300}};
  HwList l;
  ASSERT_EQ(SwirRoiList(kC17, rects, 2, {0, 0, 256, 200}, l, kSwirBurstMap), S_OK);
  const Rows rows = RowsOf(l);
  // The bounding box is 200 high because the two regions of 100 lines are packed without the gap
  // between them. The last row is sensor register 0x020C set back to 0.
  EXPECT_EQ(Rows(rows.end() - 5, rows.end()),
            (Rows{{0x0800, 64}, {0x0900, 200}, {0x0A00, 24}, {0x0B00, 22}, {0x1002, 0x0C00}}));
}

TEST(SwirBurstArithmetic, AlignmentStepOfSixteen) {
  struct Case {
    const char* name;
    RoiRect in, out16, out8;
  };
  // The columns are the results for a step of 16 and the default step of 8. From 9 to 310 they
  // differ: 16 gives 0 to 320, 8 gives 8 to 312. A region under 128 wide or 8 high grows towards
  // the side with more room, so at the right edge 1280 stays and the left moves to 1152.
  const Case cases[] = {
      {"narrow and short", {3, 5, 20, 9}, {0, 5, 128, 13}, {0, 5, 128, 13}},
      {"right raised", {17, 0, 300, 100}, {16, 0, 304, 100}, {16, 0, 304, 100}},
      {"the steps part", {9, 0, 310, 100}, {0, 0, 320, 100}, {8, 0, 312, 100}},
      {"at the right edge", {1270, 1020, 1280, 1024}, {1152, 1016, 1280, 1024}, {1152, 1016, 1280, 1024}},
      {"hostile edges", {-50, -3, 99999, 99999}, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SwirAlignRoi(c.in, {1280, 1024}, 16), c.out16);
    EXPECT_EQ(SwirAlignRoi(c.in, {1280, 1024}), c.out8);
  }
}

TEST(SwirBurstArithmetic, DenoiseOneWeightARegister) {
  for (uint8_t strength : {uint8_t(0), uint8_t(5), uint8_t(200)}) {
    SCOPED_TRACE(int(strength));
    const Rows old = RowsOf(SwirDenoiseList(strength));
    const Rows burst = RowsOf(SwirBurstDenoiseList(strength));
    ASSERT_EQ(burst.size(), 29u);
    ASSERT_EQ(old.size(), 29u);
    // The weights must match the older list's value for value, while the registers run from 0x8100
    // to 0x9C00 in steps of 0x100.
    for (size_t i = 0; i < 28; ++i) EXPECT_EQ(burst[i], (std::pair<uint16_t, uint16_t>{uint16_t(0x8100 + 0x100 * i), old[i].second}));
    EXPECT_EQ(burst[28], (std::pair<uint16_t, uint16_t>{0x8000, old[28].second}));
  }
}

TEST(SwirBurstArithmetic, SyncAndSettlingBursts) {
  const HwList sync = SwirBurstSyncList(1);
  ASSERT_EQ(sync.triples().size(), 8u);
  EXPECT_EQ(RowsOf(sync, kTargetFpga),
            (Rows{{0x1002, 0x0C01}, {0x1002, 0x0001}, {0x1006, 0x0001}, {0x1004, 0x3013}, {0x1002, 0x0000},
                  {0xEC00, 1}, {0x1002, 0x0C00}}));
  EXPECT_EQ(sync.triples()[6], (HwTriple{kTargetWait, kTargetWait, 5}));
  EXPECT_EQ(RowsOf(SwirBurstSyncList(0))[3], (std::pair<uint16_t, uint16_t>{0x1004, 0x3011}));

  // Binned 1280 x 1024 at base line 970 and minimum frame 558 over the fast clock:
  // readout trunc(970 x 50 x 558 / 123.255) = 219569 ticks.
  const HwList b = SwirBurstTriggerList(
      {.base_line = 970, .min_frame = 558, .frame_lines = 558, .line_length = 1200, .binned = true, .overclock = true,
       .count = 7});
  const std::vector<HwTriple>& t = b.triples();
  // Twenty register writes and one camera-side wait. RowsOf with the camera target leaves the wait
  // out, so its place between the trigger pulse and the final line length is checked by index.
  ASSERT_EQ(t.size(), 21u);
  EXPECT_EQ(RowsOf(b, kTargetFpga),
            (Rows{{0x1002, 0x3401}, {0x1002, 0xD8CA}, {0x1002, 0xD903}, {0x1002, 0xD42E}, {0x1002, 0xD502},
                  {0x1002, 0xD600}, {0xEC05, 0}, {0xEC06, 50}, {0xEC0C, 219569 >> 16}, {0xEC25, 219569 & 0xFFFF},
                  {0x1002, 0x3400}, {0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}, {0xEC03, 7},
                  {0x1002, 0x3401}, {0x1002, 0xD8B0}, {0x1002, 0xD904}, {0x1002, 0x3400}}));
  EXPECT_EQ(t[16], (HwTriple{kTargetWait, kTargetWait, 15}));
  const HwList full = SwirBurstTriggerList({.base_line = 516, .min_frame = 1070, .frame_lines = 1070, .line_length = 516});
  // Index 11 is the first write of 0xEC03, the number of settling frames: 2 in full resolution, 3
  // when binned.
  EXPECT_EQ(full.triples()[11].value, 2);
}

TEST(SwirBurstArithmetic, CapabilitiesOfTheShutterBoard) {
  EXPECT_EQ(SwirBurstCaps(false), 0x30000963u);
  EXPECT_EQ(SwirBurstCaps(true), 0x32000963u);
  EXPECT_EQ(SwirBurstCaps(true) ^ SwirBurstCaps(false), 0x2000000u);
}

}  // namespace
}  // namespace ostrel::models::cooled_c
