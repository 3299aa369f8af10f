// The streaming scenario of the I/O-block cameras that time their strobe from the
// sensor's shutter (camera 1455 and the cameras of its sensor): started at the full
// readout with a 512 x 256 region, the grab thread reads frames, one thread changes the
// exposure (as auto exposure does), one reads the sensor temperature, and the caller's
// thread changes the strobe delay (10 us steps) and duration (from 100 us). Every frame
// arrives whole and in sequence and every call answers; the caller then checks what the
// camera holds after the last round.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "camsim/frame_stream.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_c::testing {

inline constexpr int kStrobeRounds = 20;
constexpr uint32_t ExposureOfStrobeRound(int i) { return 1000 + uint32_t(i) * 100; }
constexpr int32_t StrobeDelayOfRound(int i) { return 10 * i; }
constexpr int32_t StrobeDurationOfRound(int i) { return 100 + 10 * i; }

template <class Driver>
void StreamWhileStrobeExposureAndTemperatureChange(Driver& d, camsim::SimCamera& cam) {
  camsim::FrameStream::Settings settings;
  settings.frame = *cam.profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 512, 256}));
  ostrel::testing::FrameReaderThread frames(d, 512, 256, 68);
  std::thread exposure = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kStrobeRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfStrobeRound(i)), S_OK);
  });
  std::thread thermometer = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kStrobeRounds; ++i) {
      int16_t tenths = 0;
      EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
    }
  });
  for (int i = 0; i < kStrobeRounds; ++i) {
    EXPECT_EQ(d.SetStrobeDelayTime(StrobeDelayOfRound(i)), S_OK);
    EXPECT_EQ(d.SetStrobeDuration(StrobeDurationOfRound(i)), S_OK);
  }
  win::ForeignWaitScope foreign;  // joins the clock cannot see
  exposure.join();
  thermometer.join();
  frames.StopExpectingFramesInSequence();
}

}  // namespace ostrel::models::uncooled_c::testing
