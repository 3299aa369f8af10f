#include "models/ccd/still_arithmetic.h"

#include <gtest/gtest.h>

#include <vector>

#include "models/ccd/ccd_writes_shown.h"

namespace ostrel::models::ccd {
namespace {

// ---- CcdA24 and CcdA41 at index 0 ----------------------------------------------------

TEST(IndexZeroStill, FrameCountAndShutterLineOfTheExposure) {
  struct Case {
    const char* what;
    bool packed;
    uint16_t level;
    uint32_t time_us;
    uint32_t n;
    uint32_t r;
    uint16_t s;
  };
  const Case cases[] = {
      {"packed, level 0, 1 s", true, 0, 1000000, 2, 71733, 1741},
      {"legacy, level 0, 1 s", false, 0, 1000000, 2, 80365, 1699},
      {"packed, level 1, 1 s", true, 1, 1000000, 4, 71733, 1423},
      {"shorter than a frame", true, 0, 100, 0, 100, 2059},
      // r = 464134 us is a microsecond past the frame's last whole line.
      {"a remainder on the last line holds at 0", true, 0, 928267, 1, 464134, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IndexZeroStill v = IndexZeroStillValues(c.time_us, 100, c.level, c.packed);
    EXPECT_EQ(v.frames, c.n);
    EXPECT_EQ(v.remainder, c.r);
    EXPECT_EQ(v.shutter_line, c.s);
    EXPECT_EQ(v.gain_code, 411);
  }
}

// The period is 2060 lines, halved at level 1 only; the ticks per line halve at every
// level but 0.
TEST(IndexZeroStill, PeriodAndTicksByFormAndLevel) {
  struct Case {
    bool packed;
    uint16_t level;
    double period;
    uint32_t ticks;
  };
  const Case cases[] = {
      {true, 0, 464133.7598301463, 6452},     {false, 0, 459817.57483482565, 6392},
      {true, 1, 464133.7598301463 / 2, 3226}, {false, 1, 459817.57483482565 / 2, 3196},
      {true, 2, 464133.7598301463, 3226},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "packed " << c.packed << ", level " << c.level);
    const IndexZeroStill v = IndexZeroStillValues(500000, 100, c.level, c.packed);
    EXPECT_EQ(v.period, c.period);
    EXPECT_EQ(v.ticks, c.ticks);
  }
  EXPECT_EQ(IndexZeroStillValues(500000, 500, 0, true).gain_code, 809);
}

// Inside the range the switch carries what the exposure setter writes at index 0.
TEST(IndexZeroStill, MatchesTheExposureSetterAtIndexZero) {
  for (const bool packed : {true, false}) {
    for (const uint16_t level : {0, 1}) {
      for (const uint32_t t : {230u, 33333u, 1000000u, 59999999u}) {
        SCOPED_TRACE(::testing::Message()
                     << "packed " << packed << ", level " << level << ", t " << t);
        const IndexZeroStill v = IndexZeroStillValues(t, 100, level, packed);
        const CcdWrites w = ExposureWrites(
            kExposureRows[23], {.time_us = t, .speed_level = level, .packed_afe = packed});
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(w[0].value, v.frames + (packed ? 0x1000u : 0u));
        EXPECT_EQ(w[1].value, uint32_t(v.shutter_line) * 4096);
      }
    }
  }
}

// ---- CcdA40 and CcdA42 ----------------------------------------------------------------

TEST(GainFoldStill, GainMovesIntoTheExposureUpToSixtySeconds) {
  struct Case {
    const char* what;
    uint32_t time_us;
    uint16_t gain;
    uint32_t exposure;
    uint16_t folded_gain;
    uint16_t code;
  };
  const Case cases[] = {
      {"20 s at unity stays", 20000000, 100, 20000000, 100, 411},
      {"30 s at 300 %: 60 s and 150 %", 30000000, 300, 60000000, 150, 511},
      {"10 s at 400 %: 40 s at unity", 10000000, 400, 40000000, 100, 411},
      {"60 s at unity: the limit itself", 60000000, 100, 60000000, 100, 411},
      {"1 ms at 250 %", 1000, 250, 2500, 100, 411},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GainFoldStill v = GainFoldStillValues(c.time_us, c.gain, 1, 0);
    EXPECT_EQ(v.product, uint64_t(c.time_us) * c.gain);
    EXPECT_EQ(v.exposure, c.exposure);
    EXPECT_EQ(v.gain, c.folded_gain);
    EXPECT_EQ(v.gain_code, c.code);
  }
}

// Shutter line, frame length with its pulse, and gain code, each its own list.
TEST(GainFoldStill, WritesShutterFrameLengthAndGain) {
  struct Case {
    const char* what;
    uint32_t time_us;
    uint16_t gain;
    uint16_t level;
    uint8_t index;
    uint32_t h;
    uint32_t m;
  };
  const Case cases[] = {
      {"20 s fast, index 0: far past the minimum frame", 20000000, 100, 1, 0, 175683, 175684},
      {"short at level 0, index 0: the minimum 2060", 1000, 100, 0, 0, 4, 2060},
      {"short at level 0, index 1: the minimum 1066", 1000, 100, 0, 1, 4, 1066},
      {"60 s slow, index 1", 60000000, 100, 0, 1, 263525, 263526},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GainFoldStill v = GainFoldStillValues(c.time_us, c.gain, c.level, c.index);
    EXPECT_EQ(v.lines.lines, c.h);
    EXPECT_EQ(v.lines.frame, c.m);
    EXPECT_EQ(ShownWrites(v.steps[0]), ShownWrites({AfePacked(0x64, (c.m - c.h) * 4096)}));
    EXPECT_EQ(ShownWrites(v.steps[1]),
              ShownWrites({Fpga(0, uint16_t(c.m & 0xFFFF)), Fpga(1, uint16_t(c.m >> 16)),
                           Fpga(9, 1), Pause(10), Fpga(9, 0)}));
    EXPECT_EQ(ShownWrites(v.steps[2]), ShownWrites({AfePacked(5, 411)}));
  }
}

// A rest of the gain beyond 16 bits stays the largest gain (whose code is the default)
// instead of wrapping to a small one.
TEST(GainFoldStill, AnOutsizedRestOfTheGainDoesNotWrap) {
  const GainFoldStill v = GainFoldStillValues(4000000000u, 65535, 1, 0);
  EXPECT_EQ(v.exposure, 60000000u);
  EXPECT_EQ(v.gain, 65535);
  EXPECT_EQ(v.gain_code, 308);
}

TEST(GainFoldStill, GrabWaitByLevel) {
  EXPECT_EQ(StillGrabWaitMs(0), 450u);
  EXPECT_EQ(StillGrabWaitMs(1), 250u);
  EXPECT_EQ(StillGrabWaitMs(2), 250u);
}

}  // namespace
}  // namespace ostrel::models::ccd
