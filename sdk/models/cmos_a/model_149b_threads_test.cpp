// Camera 149B streaming while one thread sets exposures (as auto exposure does on the
// pipeline thread) and another the speed, which stores the line length the exposure
// divides by: every call answers, every frame arrives whole, and afterwards the sensor
// is out of its hold and holds the line length of the last speed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "camsim/frame_stream.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/model_pixel_format.h"
#include "models/cmos_a/model_149b.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cmos_a {
namespace {

struct Model149BThreadsTest : ostrel::testing::DriverSimTest<CModel149B, Row149B> {};

using ostrel::testing::ClockThread;

TEST_F(Model149BThreadsTest, ExposureAndSpeedWhileFramesStream) {
  const ModelTable& models = Models();
  size_t record = 0;
  for (size_t i = 0; i < models.size(); ++i) {
    if (models.at(i) != nullptr && models.at(i)->pid0 == 0x149B) record = i;
  }
  CModel149B& d = Open(record, "SIM-M149B", kCModel149B);
  ASSERT_EQ(d.StartCamera(3), S_OK);
  const Size149B size = kCModel149B.resolutions[3];
  camsim::FrameStream stream(
      *cam, SmallFrames({size.width, size.height, camsim::PixelEncoding::kRaw8, 8}));
  stream.Start();

  constexpr int kRounds = 12;
  std::atomic<bool> done{false};
  std::vector<uint8_t> buffer(stream.FrameBytes());
  int frames_read = 0;
  bool whole = true;
  std::thread frames = ClockThread([&] {
    while (!done.load() || frames_read < 3) {
      PlbFrame f;
      f.data = buffer.data();
      f.pixel_format = RAW8;
      if (d.ReadFrame(f, size.width, size.height, nullptr) != 1) {
        whole = false;
        break;
      }
      ++frames_read;
    }
  });
  std::thread exposure = ClockThread([&] {
    for (int i = 0; i < kRounds; ++i)
      EXPECT_EQ(d.SetExpoTimeInternal(1000 + uint32_t(i) * 5000), S_OK);
  });
  std::thread speed = ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetSpeedInternal(uint16_t(i % 3), true), S_OK);
  });
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    speed.join();
    done = true;
    frames.join();
  }
  EXPECT_TRUE(whole);
  EXPECT_GE(frames_read, 3);
  EXPECT_EQ(Reg(0x3001), 0u);
  const uint16_t last = LineLengthOf149B(kCModel149B, (kRounds - 1) % 3, true, 3);
  EXPECT_EQ(d.line_length(), last);
  EXPECT_EQ(Reg(0x3034) | Reg(0x3035) << 8, last);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
