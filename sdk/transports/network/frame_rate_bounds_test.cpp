// Frame-rate bounds and the start's wait percent from a camera's description,
// zero words from the camera included.
#include "network/frame_rate_bounds.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The second timing word, used for depths above 0, is twice the first, so a test can tell which
// one was picked.
DescResolution Res(uint32_t timing, int32_t height = 1080) {
  DescResolution r;
  r.width = 1920;
  r.height = height;
  r.timing = {timing, timing * 2};
  return r;
}

RateInputs Inputs(const DescResolution& r) {
  RateInputs in;
  // Stores a pointer to the argument: the resolution must outlive the inputs, and later changes to
  // it are seen through them.
  in.res = &r;
  in.vminmargin = 20;
  in.sensorclock = 110000000;
  in.vminmax = 65535;
  return in;
}

TEST(FrameRateBounds, TheLargestRateByBandwidth) {
  const DescResolution r = Res(1000);
  const RateInputs in = Inputs(r);
  // 1080 lines plus a margin of 20 make 1100. At full bandwidth 110000000 / (1000 x 1100) is 100;
  // at 30 percent the line time is 3334 after rounding to even, and 29.99 is cut to 29.
  const std::pair<uint32_t, uint32_t> cases[] = {{100, 100}, {50, 50}, {30, 29}};
  for (auto [bandwidth, rate] : cases) EXPECT_EQ(GetMaxFrameRate(in, bandwidth), rate) << bandwidth;
}

TEST(FrameRateBounds, TheSmallestRate) {
  const DescResolution r = Res(1000);
  // 110000000 / 65535000 is 1, plus one.
  EXPECT_EQ(GetMinFrameRate(Inputs(r)), 2u);
}

TEST(FrameRateBounds, ZeroWordsFromTheCameraGiveTheDefaults) {
  struct Case {
    const char* name;
    uint32_t timing;
    int32_t height;
    uint32_t vminmargin, sensorclock, vminmax, bandwidth;
  };
  // Each row zeroes one factor of the largest rate's divisor, or the bandwidth itself. The last
  // two rows also have a vminmax of 0, which empties the smallest rate's divisor.
  const Case cases[] = {
      {"timing word", 0, 1080, 20, 110000000, 65535, 100},
      {"no lines at all", 1000, 0, 0, 110000000, 0, 100},
      {"bandwidth", 1000, 1080, 20, 110000000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DescResolution r = Res(c.timing, c.height);
    RateInputs in = Inputs(r);
    in.vminmargin = c.vminmargin;
    in.sensorclock = c.sensorclock;
    in.vminmax = c.vminmax;
    EXPECT_EQ(GetMaxFrameRate(in, c.bandwidth), 0u);
    if (c.timing == 0 || c.vminmax == 0) {
      EXPECT_EQ(GetMinFrameRate(in), 1u);
    }
  }
  // No resolution entry at all gives the same defaults.
  RateInputs none;
  EXPECT_EQ(GetMaxFrameRate(none, 100), 0u);
  EXPECT_EQ(GetMinFrameRate(none), 1u);
}

TEST(FrameRateBounds, TheLineTimeFollowsTheTimingValues) {
  DescResolution r = Res(1000);
  RateInputs in = Inputs(r);
  EXPECT_EQ(LineTime(in), 1000u) << "no timing values: the timing word";
  // The inputs point at r, so this change reaches the next call.
  r.timing_values = {10};
  // p = (20 + 1080) x 1920 = 2112000; q = 21120000; t = (1920 x 110e6 + q / 2) / q = 10000.
  EXPECT_EQ(LineTime(in), 10000u);
  in.roi[2] = 960;  // half the width
  EXPECT_EQ(LineTime(in), 5000u);
  // The list has one value, so depth 1 still uses entry 0 and the computed time stays 5000, while
  // the timing word moves to 2000.
  in.depth = 1;
  EXPECT_EQ(LineTime(in), 5000u) << "the larger of the word (2000) and the computed time";
  r.timing_values = {0};
  EXPECT_EQ(LineTime(in), 2000u) << "a zero timing value: the word";
}

// The rows follow the order of precedence: a valid override beats trigger mode, trigger mode beats
// real time, and the option comes last, cut to 100 when it is 500.
TEST(StartWaitPercent, OverrideTriggerRealtimeOption) {
  EXPECT_EQ(StartWaitPercent(150, 0, false, 1), 1u) << "an override out of range counts as none";
  EXPECT_EQ(StartWaitPercent(40, 1, true, 1), 40u);
  EXPECT_EQ(StartWaitPercent(-1, 2, true, 1), 100u);
  EXPECT_EQ(StartWaitPercent(-1, 0, true, 1), 0u);
  EXPECT_EQ(StartWaitPercent(-1, 0, false, 7), 7u);
  EXPECT_EQ(StartWaitPercent(-1, 0, false, 500), 100u);
}

}  // namespace
}  // namespace ostrel
