// CM2908's arithmetic without a device: exposure, line and frame periods in FPGA ticks,
// line length by bandwidth, port, depth and trigger mode, the frame-rate bounds, the gain
// codes of the sensor and the sequencer, the thermometer's bytes, the trigger switch and
// the scheduled trigger's time.
#include "models/group3/cm2908_driver.h"

#include <gtest/gtest.h>

#include "models/common/trace_sim_test.h"
#include "models/frame/gain_codes.h"
#include "models/group3/list_test_support.h"

namespace ostrel::models::group3 {
namespace {

using group2::testing::WriteList;
using testing::PairValue;

WriteList PairsOf(const HwList& list) {
  WriteList out;
  for (const HwTriple& t : list.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

TEST(Cm2908ArithmeticTest, ExposureTicksSaturateAndStartAtEightMicroseconds) {
  struct Case {
    uint32_t time_us;
    uint32_t ticks;
  };
  const Case kCases[] = {{1000, 49600},
                         {9, 50},
                         {8, 0},
                         // Below 8 us the camera's lead would make the count negative.
                         {5, 0},
                         {0, 0},
                         // 100 s pass 32 bits: saturated, not wrapped.
                         {100000000, 0xFFFFFFFFu},
                         {85899353, 4294967250u},
                         {85899354, 0xFFFFFFFFu}};
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.time_us);
    EXPECT_EQ(Cm2908ExposureTicks(k.time_us), k.ticks);
  }
}

TEST(Cm2908ArithmeticTest, ExposureBurstOfTicksLinePeriodAndFramePeriod) {
  EXPECT_EQ(PairsOf(Cm2908ExposureList(1000, 8624, 40)),
            (WriteList{{0xEC05, 0}, {0xEC06, 49600}, {0xEC26, 400}, {0xEC24, 0}, {0xEC25, 5807}, {0xEC35, 190},
                       {0xEC36, 48160}}));
  EXPECT_EQ(PairValue(Cm2908ExposureList(1000, 8624, 40), 0xEC35, 0xEC36), 12500000u);
  // No frame rate set: the camera's shortest frame.
  EXPECT_EQ(PairValue(Cm2908ExposureList(1000, 8624, 0), 0xEC35, 0xEC36), 0u);
  // A line length of 0: no line period.
  EXPECT_EQ(PairValue(Cm2908ExposureList(1000, 0, 40), 0xEC24, 0xEC25), 0u);
  EXPECT_EQ(PairValue(Cm2908ExposureList(100000000, 8624, 1), 0xEC05, 0xEC06), 0xFFFFFFFFu);
  EXPECT_EQ(PairValue(Cm2908ExposureList(100000000, 8624, 1), 0xEC35, 0xEC36), 500000000u);
}

TEST(Cm2908ArithmeticTest, LineLengthByBandwidthPortDepthAndTrigger) {
  struct Case {
    bool usb3, eight_bit, trigger;
    uint32_t bandwidth;
    uint32_t line;
  };
  const Case kCases[] = {
      {true, false, false, 100, 8624},  {true, true, false, 100, 4312},  {true, false, true, 100, 4312},
      {true, true, true, 100, 2156},    {true, false, false, 50, 17248}, {true, false, false, 99, 8712},
      {true, true, false, 33, 13066},   {false, false, false, 100, 65534}, {false, true, true, 100, 25366},
      {true, false, false, 7, 65534},
      // A bandwidth of 0: the slowest line, not a division by zero.
      {true, false, false, 0, 65534},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(::testing::Message() << k.usb3 << k.eight_bit << k.trigger << " " << k.bandwidth);
    EXPECT_EQ(Cm2908LineLength(k.usb3, k.eight_bit, k.trigger, k.bandwidth), k.line);
  }
  EXPECT_EQ(PairsOf(Cm2908LineLengthList(8624)),
            (WriteList{{0x1002, 0x3409}, {0x1002, 0xD8B0}, {0x1002, 0xD921}, {0x1002, 0x3408}}));
}

TEST(Cm2908ArithmeticTest, FrameRateBounds) {
  // Video: 742,500,000 / (frame length x H); the frame length is 2140 after a bandwidth.
  EXPECT_EQ(Cm2908MaxPrecise({.line_length = 8624, .frame_length = 2140}), 40u);
  EXPECT_EQ(Cm2908MaxPrecise({.line_length = 9222, .frame_length = 9222}), 8u);
  // Trigger: one line plus a microsecond, two for the two-read format.
  EXPECT_EQ(Cm2908MaxPrecise({.trigger = true, .line_length = 4312}), 169278u);
  EXPECT_EQ(Cm2908MaxPrecise({.trigger = true, .pair_format = true, .line_length = 4312}), 166461u);
  EXPECT_EQ(Cm2908MaxPrecise({.line_length = 0, .frame_length = 2140}), 0u);
  EXPECT_EQ(Cm2908MinPrecise({.base_line = 8624}), 1u);
  EXPECT_EQ(Cm2908MinPrecise({.trigger = true, .line_length = 4312}), 0u);
  EXPECT_EQ(Cm2908MinPrecise({.base_line = 0}), 1u);
}

TEST(Cm2908ArithmeticTest, GainCodesKeepTheRegisterBytes) {
  struct Case {
    uint32_t percent;
    uint8_t code;
    WriteList words;
  };
  const Case kCases[] = {{100, 0, {{0x1000, 0x1204}, {0x1000, 0x13FA}}},
                         {50, 0, {{0x1000, 0x1204}, {0x1000, 0x13FA}}},
                         {1550, 32, {{0x1000, 0x1204}, {0x1000, 0x13FB}}},
                         {1500, 30, {{0x1000, 0x12F4}, {0x1000, 0x13FA}}},
                         {3000, 63, {{0x1000, 0x12FC}, {0x1000, 0x13FB}}},
                         {5000, 63, {{0x1000, 0x12FC}, {0x1000, 0x13FB}}}};
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.percent);
    EXPECT_EQ(Cm2908GainCode(k.percent, 3000), k.code);
    EXPECT_EQ(PairsOf(Cm2908GainList(k.percent, 3000)), k.words);
  }
  // Every gain keeps the sensor's register bytes 0x12 and 0x13, and the code rises.
  uint8_t last = 0;
  for (uint32_t g = 0; g <= 3200; ++g) {
    const WriteList w = PairsOf(Cm2908GainList(g, 3000));
    ASSERT_EQ(w[0].second >> 8, 0x12u) << g;
    ASSERT_EQ(w[1].second >> 8, 0x13u) << g;
    const uint8_t c = Cm2908GainCode(g, 3000);
    ASSERT_GE(c, last) << g;
    last = c;
  }
  struct SequencerCase {
    uint32_t percent;
    uint16_t code;
  };
  const SequencerCase kSequencer[] = {{100, 1}, {200, 61}, {1000, 201}, {3000, 296}, {50, 1}, {0, 1}};
  for (const SequencerCase& k : kSequencer) {
    SCOPED_TRACE(k.percent);
    EXPECT_EQ(GainCodeOf(kSequencerTenthDbGain, k.percent), k.code);
  }
}

TEST(Cm2908ArithmeticTest, ThermometerBytes) {
  struct Case {
    uint8_t lo, hi;
    int16_t tenths;
  };
  // Sign bit 0x08 of the high byte; eighths of a degree in the low three bits.
  const Case kCases[] = {{0xF5, 0x0E, -333}, {0x00, 0x00, 0}, {0x20, 0x03, 1000}, {0x07, 0x00, 8},
                         {0x00, 0x08, -2560}, {0xFF, 0x0F, -1}};
  for (const Case& k : kCases) {
    SCOPED_TRACE(::testing::Message() << int(k.lo) << " " << int(k.hi));
    EXPECT_EQ(Cm2908Temperature(k.lo, k.hi), k.tenths);
  }
}

TEST(Cm2908ArithmeticTest, TriggerSwitchAndScheduledTime) {
  EXPECT_EQ(PairsOf(Cm2908TriggerSwitchList(true)), (WriteList{{0x1002, 0x0C01}, {0x1002, 0x0001}, {0x1006, 0x0001},
                                                               {0x1004, 0x302B}, {0x1002, 0x0000}, {0xEC00, 1}}));
  EXPECT_EQ(PairsOf(Cm2908TriggerSwitchList(false)), (WriteList{{0x1002, 0x0C01}, {0x1002, 0x0001}, {0x1006, 0x0000},
                                                                {0x1004, 0x3029}, {0x1002, 0x0000}, {0xEC00, 0}}));
  const DateTimeParts t{2026, 12, 18, 10, 39, 5, 123, 456, 789};
  EXPECT_EQ(PairsOf(Cm2908TimedTriggerList(2, t)),
            (WriteList{{0xEC79, 2}, {0xEC77, 2026}, {0xEC76, 12}, {0xEC75, 18}, {0xEC70, 10}, {0xEC71, 39},
                       {0xEC72, 5}, {0xEC73, 123}, {0xEC74, 456}}));
}

}  // namespace
}  // namespace ostrel::models::group3
