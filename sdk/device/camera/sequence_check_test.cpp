#include "device/camera/sequence_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

using Verdict = SequenceCheck::Verdict;

struct Step {
  uint32_t sequence;
  uint64_t elapsed_us;
  Verdict verdict;
  uint32_t gap;
};

struct Case {
  const char* name;
  uint64_t period_us;
  std::vector<Step> steps;
};

// Frames 33 ms apart unless said otherwise; the exposure in force is the shortest period.
TEST(SequenceCheck, GapsBadCountersWrapsAndRestarts) {
  const Case cases[] = {
      {"in step, then frames lost in the camera", 33000,
       {{10, 0, Verdict::kFirst, 0}, {11, 33000, Verdict::kInStep, 0}, {15, 132000, Verdict::kInStep, 3}}},
      {"a garbled counter is one bad frame; the counter in force stays", 33000,
       {{100, 0, Verdict::kFirst, 0},
        {0xA5A5A5A5u, 33000, Verdict::kBad, 0},
        {102, 33000, Verdict::kInStep, 0}}},
      {"a garbled counter between lost frames: the bad frame came, the others are lost", 33000,
       {{100, 0, Verdict::kFirst, 0},
        {0xA5A5A5A5u, 33000, Verdict::kBad, 0},
        {105, 132000, Verdict::kInStep, 3}}},
      {"backwards and repeated counters are bad", 33000,
       {{50, 0, Verdict::kFirst, 0}, {50, 33000, Verdict::kBad, 0}, {49, 33000, Verdict::kBad, 0},
        {53, 99000, Verdict::kInStep, 0}}},
      {"a jump further than the time allows is bad; the same jump after long enough is a gap", 33000,
       {{1, 0, Verdict::kFirst, 0}, {1000, 33000, Verdict::kBad, 0}, {1000, 33000000, Verdict::kInStep, 997}}},
      {"the 32-bit counter wraps in step", 1000,
       {{0xFFFFFFFEu, 0, Verdict::kFirst, 0}, {0xFFFFFFFFu, 1000, Verdict::kInStep, 0}, {1, 2000, Verdict::kInStep, 1}}},
      {"a restarted counter is followed after one bad frame", 33000,
       {{5000, 0, Verdict::kFirst, 0}, {0, 33000, Verdict::kBad, 0}, {1, 33000, Verdict::kInStep, 0},
        {2, 33000, Verdict::kInStep, 0}}},
      {"a very short exposure still bounds the jump", 1,
       {{7, 0, Verdict::kFirst, 0}, {7 + 400, 33000, Verdict::kBad, 0}, {7 + 300, 33000, Verdict::kInStep, 298}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SequenceCheck check;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      const SequenceCheck::Result r = check.Check(s.sequence, s.elapsed_us, c.period_us);
      EXPECT_EQ(r.verdict, s.verdict) << "step " << i;
      EXPECT_EQ(r.gap, s.gap) << "step " << i;
    }
  }
}

TEST(SequenceCheck, ResetStartsAFreshCounter) {
  SequenceCheck check;
  EXPECT_EQ(check.Check(900, 0, 33000).verdict, Verdict::kFirst);
  check.Reset();
  EXPECT_EQ(check.Check(3, 0, 33000).verdict, Verdict::kFirst);
  EXPECT_EQ(check.Check(4, 33000, 33000).verdict, Verdict::kInStep);
}

}  // namespace
}  // namespace ostrel
