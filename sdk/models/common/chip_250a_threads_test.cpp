// The 0x250A camera that bins or skips (Ua13) in its binned resolution: the exposure,
// which reads the bin/skip setting for its clock, runs on one thread (as auto exposure
// does on the frame thread) while the caller switches between binning and skipping.
// Every call answers, and afterwards the pipeline part and the camera hold the last
// choice.
#include <gtest/gtest.h>

#include <thread>

#include "models/frame/driver_test_support.h"
#include "models/common/chip_250a.h"
#include "models/common/uncooled_sim_test.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_a {
namespace {

using ostrel::testing::ClockThread;

constexpr int kRounds = 12;

struct Chip250aThreadsTest : testing::UncooledSimTest<CUa250a, Row250a> {};

TEST_F(Chip250aThreadsTest, TheExposureRunsWhileTheCallerSwitchesBinAndSkip) {
  CUa250a& d = Open(299, "SIM-M10A9", kUa13);
  d.m_skip = 0;
  Started(d, 1);
  std::thread exposure = ClockThread([&] {
    for (int i = 0; i < kRounds; ++i)
      EXPECT_EQ(d.SetExpoTimeInternal(uint32_t(1000 + 500 * i)), S_OK);
  });
  for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.PlBase::SetBinSkipMode(i % 2 == 0), S_OK) << i;
  {
    win::ForeignWaitScope foreign;  // a join the clock cannot see
    exposure.join();
  }
  const bool skip = (kRounds - 1) % 2 == 0;
  EXPECT_EQ(d.skip(), skip);
  // The readout words of the last choice are the ones the sensor holds.
  const HwList words = SkipWords13(skip);
  for (const HwTriple& t : words.triples())
    EXPECT_EQ(Sensor(uint32_t(t.reg - 0x1000) << 8 | t.value >> 8), t.value & 0xFFu);
  d.StopCamera();
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_a
