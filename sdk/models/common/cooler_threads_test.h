// What the threaded tests of the group-B classes run: frames read on the grab thread
// while the caller's thread reads the temperature and switches the cooler on and off and
// another thread changes the exposure.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "base/plbase/frame_step.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cooled_b::testing {

inline constexpr int kThreadRounds = 12;
inline constexpr int kThreadFrames = 8;
inline uint32_t ExposureOfRound(int i) { return uint32_t(1000 + i * 500); }

// `read_whole` reads one frame and tells whether it arrived whole. Every call answers;
// the last round switches the cooler off and sets ExposureOfRound(kThreadRounds - 1).
// Answers the number of whole frames.
template <class Driver>
int FramesWhileTheCoolerSwitchesAndTheExposureChanges(Driver& d, const std::function<bool()>& read_whole) {
  std::atomic<int> whole{0};
  std::thread grab = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kThreadFrames; ++i) {
      if (read_whole()) ++whole;
    }
  });
  std::thread exposure = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kThreadRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(i)), S_OK);
  });
  for (int i = 0; i < kThreadRounds; ++i) {
    int16_t tenths = 0;
    EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(d.SetTecEnable(i % 2 == 0 ? 1 : 0), S_OK);
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    grab.join();
  }
  return whole.load();
}

// The same run for a camera that streams already, reading frames of w x h: a frame
// counts whole when it arrived with both of its flags.
template <class Driver>
int StreamWhileCoolingAndExposing(Driver& d, uint32_t w, uint32_t h) {
  std::vector<uint8_t> buffer(size_t(w) * h + 68);
  return FramesWhileTheCoolerSwitchesAndTheExposureChanges(d, [&] {
    PlbFrame frame;
    frame.data = buffer.data();
    return d.ReadFrame(frame, w, h, nullptr) == 1 && (frame.info.flag & 3u) == 3u;
  });
}

}  // namespace ostrel::models::cooled_b::testing
