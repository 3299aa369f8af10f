// The sensor-port cameras' exposure, gain, trigger switch and sequencer ticks against the
// cameras' numbers, one table with a model column: the frame-length floor and the line
// after it, the 20- and 24-bit frame-length caps, readout lines by resolution (and by
// window height on 125E), the old FPGA's clock, below the offset, precise 0 and line
// length 0, saturated ticks; then the register lists as the sensor takes them.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/common/chip_230b_test_support.h"
#include "models/common/sensor_port_timing.h"

namespace ostrel::models::uncooled_c {
namespace {

using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;

// Runs every row of the table through ExposureOf120B and compares all six results. Neighbouring
// cases sit on both sides of a switch: 1566 and 1567 lines around the frame floor, 0xFFFEF and
// 0xFFFF0 around the 20-bit cap. A change to a comparison or to the rounding therefore shows up as
// a difference of one line. The remaining cases cover zero divisors, times below the offset and
// saturation.
TEST(SensorPortTiming, ExposureLinesFrameLengthShutterAndTicks) {
  const struct {
    const char* name;
    const Timing120B& row;
    // Filled by position: time, line length, precise, minimum frame, index, window height, I/O
    // clock. Swapping two of the integers would still compile.
    ExposureIn120B in;
    // Expected values follow in the order lines, frame length, shutter, exposure ticks, readout
    // ticks, offset ticks. Where the frame floor holds, shutter plus lines equals the frame
    // length, as in 16 + 1566 = 1582.
    uint32_t lines, vmax, shs;
    uint64_t exposure, readout;
    uint32_t offset;
  } cases[] = {
      // 10C8 at L 424 with the floor at the minimum frame 1582: below 1567 lines the
      // frame stays 1582; from there it is lines + 15 with the shutter at 15.
      {"10C8 below the floor - 15", kTiming10C8, {8954, 424, 2000, 1582, 0, 1536, 50.0}, 1566, 1582, 16, 447000,
       451695, 700},
      {"10C8 at the floor - 15", kTiming10C8, {8960, 424, 2000, 1582, 0, 1536, 50.0}, 1567, 1582, 15, 447300, 451695,
       700},
      {"10C8 one line more", kTiming10C8, {8966, 424, 2000, 1582, 0, 1536, 50.0}, 1568, 1583, 15, 447600, 451695, 700},
      {"10C8 0xFFFF0 lines: the 20-bit cap", kTiming10C8, {5987748, 424, 2000, 1582, 0, 1536, 50.0}, 0xFFFF0, 0xFFFFF,
       15, 299386700, 451695, 700},
      {"10C8 0xFFFEF lines: below the cap", kTiming10C8, {5987742, 424, 2000, 1582, 0, 1536, 50.0}, 0xFFFEF, 0xFFFFE,
       15, 299386400, 451695, 700},
      {"10C8 binned: 810 readout lines", kTiming10C8, {10000, 390, 100, 814, 1, 768, 50.0}, 1901, 19038, 17137, 499300,
       212727, 700},
      {"10C8 old FPGA at 48.001: offset 672", kTiming10C8, {10000, 424, 100, 1582, 0, 1536, 48.001}, 1749, 17511,
       15762, 479337, 433636, 672},
      {"10C8 precise 0: the minimum frame", kTiming10C8, {10000, 424, 0, 1582, 0, 1536, 50.0}, 1749, 1764, 15, 499300,
       451695, 700},
      {"10C8 line length 0: one line, no readout ticks", kTiming10C8, {10000, 0, 100, 1582, 0, 1536, 50.0}, 1, 1582,
       1581, 499300, 0, 700},
      {"10C8 below the offset: no ticks, one line", kTiming10C8, {5, 424, 100, 1582, 0, 1536, 50.0}, 1, 17511, 17510,
       0, 451695, 700},
      {"10C8 the longest time: ticks saturate", kTiming10C8, {0xFFFFFFFFu, 424, 100, 1582, 0, 1536, 50.0}, 752125756,
       0xFFFFF, 15, 0xFFFFFFFFu, 451695, 700},
      {"120B full: 1142 lines", kTiming120B, {10000, 290, 100, 1126, 0, 1080, 50.0}, 2557, 25603, 23046, 499300,
       223016, 700},
      {"120B binned: 598 lines", kTiming120B, {10000, 250, 100, 586, 1, 540, 50.0}, 2966, 29700, 26734, 499300, 100673,
       700},
      {"125C longer than the frame: shutter 10", kTiming125C, {2000000, 846, 100, 1582, 0, 1536, 50.0}, 175531, 175546,
       10, 99999300, 909236, 700},
      {"125C binned: 824 lines", kTiming125C, {10000, 792, 100, 814, 1, 768, 50.0}, 936, 9375, 8439, 499300, 439466,
       700},
      {"125E full: window height 1000 + 60 lines", kTiming125E, {10000, 996, 100, 1046, 0, 1000, 50.0}, 744, 7454,
       6710, 499300, 710949, 700},
      {"125E binned: 1080 lines", kTiming125E, {10000, 792, 100, 1070, 1, 1024, 50.0}, 936, 9375, 8439, 499300, 576000,
       700},
      {"1266: offset 5 at 48.001", kTiming1266, {10000, 648, 100, 688, 0, 620, 48.001}, 1145, 11458, 10313, 479769,
       293242, 240},
      {"1266 0xFFFFF0 lines: the 24-bit cap", kTiming1266, {146419205, 648, 100, 688, 0, 620, 48.001}, 0xFFFFF0,
       0xFFFFFF, 15, 0xFFFFFFFFu, 293242, 240},
      {"1266 line length 0 and precise 0", kTiming1266, {10000, 0, 0, 688, 0, 620, 48.001}, 1, 688, 687, 479769, 0,
       240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure120B e = ExposureOf120B(c.row, c.in);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    EXPECT_EQ(e.exposure_ticks, c.exposure);
    // The table's readout column is the result's frame_ticks, which depends on line length, clock
    // and readout lines but not on the exposure time; that is why it stays 451695 through most
    // 10C8 cases.
    EXPECT_EQ(e.frame_ticks, c.readout);
    EXPECT_EQ(e.offset_ticks, c.offset);
  }
}

// Checks the exact order and packing of the pairs, not just the final register values, because the
// sensor bytes must lie between the hold's opening and closing writes. The inputs are built by
// hand, so a failure here points at the list builders and not at the exposure arithmetic.
TEST(SensorPortTiming, ExposureAndGainListsInOneSensorGroup) {
  // The digits differ from byte to byte, so a swapped byte or half shows: frame length 0xABCDE
  // must go out as DE, BC, 0A, and ticks 0x00112233 as 0x0011 and 0x2233.
  const Exposure120B e{.lines = 1, .vmax = 0xABCDE, .shs = 0x12345, .exposure_ticks = 0x00112233,
                       .frame_ticks = 451695, .offset_ticks = 700};
  EXPECT_EQ(PairsOf(ExposureList120B(kTiming10C8, e)),
            (Pairs{{0x1002, 0x0801}, {0x1002, 0x8D45}, {0x1002, 0x8E23}, {0x1002, 0x8F01}, {0x1002, 0x10DE},
                   {0x1002, 0x11BC}, {0x1002, 0x120A}, {0x1002, 0x0800}, {0xEC05, 0x0011}, {0xEC06, 0x2233},
                   {0xEC26, 700}, {0xEC24, 451695 >> 16}, {0xEC25, 451695 & 0xFFFF}}));
  // 1266: the shutter on page 4 from 0x40 and the frame length on page 2 from 0xD4, eight
  // bits in every byte, inside the 0x34 hold.
  const Exposure120B wide{.vmax = 0xFEDCBA, .shs = 0xA51234, .frame_ticks = 293242, .offset_ticks = 240};
  // The top bytes 0xA5 and 0xFE arrive whole because this row masks them with 0xFF; the 0x0F of
  // the other rows would cut them to 0x05 and 0x0E. Exposure ticks are left at their default,
  // hence the two zero words.
  EXPECT_EQ(PairsOf(ExposureList120B(kTiming1266, wide)),
            (Pairs{{0x1002, 0x3401}, {0x1004, 0x4034}, {0x1004, 0x4112}, {0x1004, 0x42A5}, {0x1002, 0xD4BA},
                   {0x1002, 0xD5DC}, {0x1002, 0xD6FE}, {0x1002, 0x3400}, {0xEC05, 0}, {0xEC06, 0}, {0xEC26, 240},
                   {0xEC24, 293242 >> 16}, {0xEC25, 293242 & 0xFFFF}}));

  // Gain codes are truncated tenths of a dB: 200 % is 60.2, so 60 or 0x3C, and 5000 % is 339.8, so
  // 339, the one case here that sets bit 8. The 1266 row sends the same 0x3C to page 7 from
  // address 0x14.
  const struct {
    const Timing120B& row;
    uint32_t gain;
    Pairs pairs;
  } gains[] = {
      {kTiming10C8, 100, {{0x1002, 0x0801}, {0x1004, 0x0400}, {0x1004, 0x0500}, {0x1002, 0x0800}}},
      {kTiming10C8, 200, {{0x1002, 0x0801}, {0x1004, 0x043C}, {0x1004, 0x0500}, {0x1002, 0x0800}}},
      {kTiming10C8, 0, {{0x1002, 0x0801}, {0x1004, 0x0400}, {0x1004, 0x0500}, {0x1002, 0x0800}}},  // the floor
      {kTiming125E, 5000, {{0x1002, 0x0801}, {0x1004, 0x0400 | (339 & 0xFF)}, {0x1004, 0x0501}, {0x1002, 0x0800}}},
      {kTiming1266, 200, {{0x1002, 0x3401}, {0x1007, 0x143C}, {0x1007, 0x1500}, {0x1002, 0x3400}}},
  };
  for (const auto& g : gains) {
    SCOPED_TRACE(g.gain);
    EXPECT_EQ(PairsOf(GainList120B(g.row, g.gain)), g.pairs);
  }
}

// Covers both forms of the trigger switch, then the sequencer's ticks. Order matters in the switch
// lists, so whole lists are compared, waits included.
TEST(SensorPortTiming, TriggerSwitchAndSequencerTicks) {
  // A wait appears among the pairs as address 0xFFFF with its milliseconds as the value, here 5.
  EXPECT_EQ(PairsOf(TriggerSyncList120B(kTiming120B, true)),
            (Pairs{{0x1002, 0x0A01}, {0x1002, 0x0001}, {0x1002, 0x0B01}, {0x1002, 0xAE01}, {0x1002, 0x0000},
                   {0xFFFF, 5}, {0x1002, 0x0A00}, {0xEC00, 1}}));
  // Only the fourth pair is compared here: it carries the on flag at address 0xAE, so switching
  // off must send data 0.
  EXPECT_EQ(PairsOf(TriggerSyncList120B(kTiming125E, false))[3], (std::array<uint32_t, 2>{0x1002, 0xAE00}));
  // The flag shows up three times on 1266: as page 6 data, as 0x31 or 0x33 at page 4 address 0x30,
  // and in the closing 0xEC00.
  for (const uint32_t on : {0u, 1u}) {
    SCOPED_TRACE(on);
    EXPECT_EQ(PairsOf(TriggerSyncList120B(kTiming1266, on != 0)),
              (Pairs{{0x1002, 0x0001}, {0x1002, 0x0C01}, {0x1002, 0x3401}, {0x1006, on}, {0x1004, 0x3031 + 2 * on},
                     {0x1002, 0x3400}, {0x1002, 0x0000}, {0xFFFF, 30}, {0x1002, 0x0C00}, {0xEC00, on}}));
  }
  EXPECT_EQ(SequencerTicks120B(kTiming10C8, 10000, 50.0), uint64_t(9986 * 50));
  // 9995 us x 48.001 is 479769.995: the fraction is dropped, not rounded up, matching the exposure
  // ticks of the first 1266 case above.
  EXPECT_EQ(SequencerTicks120B(kTiming1266, 10000, 48.001), 479769u);
  EXPECT_EQ(SequencerTicks120B(kTiming10C8, 3, 50.0), 0u);  // below the offset, never wrapped
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
