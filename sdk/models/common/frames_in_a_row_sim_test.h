// What the driver tests of the 0x1291-sensor families (and the 5280 x 3956 camera) check
// of frames read in a row: consecutive frame counters, counter and time stamp valid, the
// time stamps one frame period apart (within the simulator's millisecond steps), and
// the 68-byte trailer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/plbase/frame_step.h"

namespace ostrel::models::cooled_a::testing {

// `period_us`: the frame time the camera was programmed with (frame length x line length
// / line clock).
inline void ExpectFramesInSequence(const std::vector<PlbFrame>& frames, double period_us) {
  ASSERT_FALSE(frames.empty());
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
    EXPECT_EQ(frames[i].info.flag & 3u, 3u);
    EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp), period_us, 1000.0);
  }
  EXPECT_EQ(frames[0].trailer_length, 68u);
}

}  // namespace ostrel::models::cooled_a::testing
