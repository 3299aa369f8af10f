// The threads tests of the cooled group-B cameras: frames read on a grab thread while
// another thread changes the exposure and the caller's thread reads the temperature and
// switches the cooler on and off.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cooled_b::testing {

inline constexpr int kRounds = 12;
inline constexpr int kFrames = 8;
inline uint32_t ExposureOfRound(int i) { return uint32_t(1000 + i * 500); }

// Reads kFrames frames of w x h while the exposure takes ExposureOfRound(0 ...
// kRounds - 1) and the cooler is switched on and off kRounds times (off last); every
// call must answer. Returns the frames that arrived whole. The camera streams already.
template <class Driver>
int StreamWhileCoolingAndExposing(Driver& d, uint32_t w, uint32_t h) {
  std::vector<uint8_t> buffer(size_t(w) * h + 68);
  std::atomic<int> whole{0};
  std::thread grab = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kFrames; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      if (d.ReadFrame(frame, w, h, nullptr) == 1 && (frame.info.flag & 3u) == 3u) ++whole;
    }
  });
  std::thread exposure = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(i)), S_OK);
  });
  for (int i = 0; i < kRounds; ++i) {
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

}  // namespace ostrel::models::cooled_b::testing
