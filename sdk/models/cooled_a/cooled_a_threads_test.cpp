// The fourth-revision boards with frame memory (the 1600 x 1100 and the 3008 x 3008
// cameras) while they stream: one thread changes the exposure, the caller's thread
// switches the cooler and reads the temperature, and the grab thread reads frames. Every frame
// arrives whole and in sequence, every call answers, and afterwards the camera holds the last
// exposure set.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "models/common/family_a1.h"
#include "models/common/family_a5.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cooled_a {
namespace {

using ostrel::testing::ClockThread;

constexpr int kRounds = 20;
uint32_t ExposureOfRound(int i) {
  return 1000 + uint32_t(i) * 100;
}

// Starts the opened driver and streams a 320 x 192 region while one thread changes the
// exposure each round and the caller's thread switches the cooler and reads the
// temperature; expects every frame whole and in sequence.
template <class Driver>
void StreamWhileSetting(Driver& d, camsim::SimCamera& cam) {
  camsim::FrameStream::Settings settings;
  settings.frame = *cam.profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  d.WriteRoiRegisters({0, 0, 320, 192});
  std::atomic<bool> done{false};
  std::vector<uint8_t> buffer(320 * 192 + 68);
  std::vector<uint32_t> seqs;
  std::thread frames = ClockThread([&] {
    while (!done.load()) {
      PlbFrame f;
      f.data = buffer.data();
      if (d.ReadFrame(f, 320, 192, nullptr) != 1) break;
      seqs.push_back(f.info.seq);
    }
  });
  std::thread exposure = ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(i)), S_OK);
  });
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(d.SetTecEnable(i % 2), S_OK);
    int16_t tenths = 0;
    EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    done = true;
    frames.join();
  }
  ASSERT_GE(seqs.size(), 2u);
  for (size_t i = 1; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], seqs[i - 1] + 1);
  EXPECT_TRUE(d.cooler_on());  // the last switch was on
}

struct CooledA1ThreadsTest : ostrel::testing::DriverSimTest<CTecHoldSensor, A1Row> {};

TEST_F(CooledA1ThreadsTest, FourthRevisionCoolsAndExposesWhileStreaming) {
  CTecHoldSensor& d = Open(153, "SIM-M14DF", kCTecA1MonoRev4);
  StreamWhileSetting(d, *cam);
  // The camera holds the last exposure set.
  const A1Exposure last =
      A1ExposureOf(kCTecA1MonoRev4, ExposureOfRound(kRounds - 1), d.line_length(), d.frame_rows());
  EXPECT_EQ(Reg(0x0600), last.vmax & 0xFFFF);
}

struct CooledA5ThreadsTest : ostrel::testing::DriverSimTest<CTecThreeReadout, ThreeReadoutRow> {};

TEST_F(CooledA5ThreadsTest, FourthRevisionCoolsAndExposesWhileStreaming) {
  CTecThreeReadout& d = Open(173, "SIM-M1424", kCTecA5MonoRev4);
  StreamWhileSetting(d, *cam);
  const A5Exposure last = A5ExposureOf(A5MapOf(kCTecA5MonoRev4), ExposureOfRound(kRounds - 1),
                                       d.line_length(), d.window_height(), 0, d.PlbIsLowNoise());
  EXPECT_EQ(Reg(0x0600), last.frame & 0xFFFF);
  EXPECT_EQ(Reg(0x1F07), uint32_t(uint64_t(last.long_count) & 0xFFFF));
}

}  // namespace
}  // namespace ostrel::models::cooled_a
