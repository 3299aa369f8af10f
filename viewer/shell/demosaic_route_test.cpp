// The shell's start-up with the hidden demosaic mode switched on: the capture engine's
// demosaic callback reaches the processing library's real demosaic.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "app.h"
#include "engine_state.h"
#include "pixwork/pixwork.h"
#include "startup_fixture.h"
#include "startup_values.h"

namespace kestrix {
namespace {

// The program's start-up with the machine settings switching the hidden demosaic mode on.
class DemosaicRouteStartup : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    system_.WriteProfileInt("SYSTEM", "OpencvDemosaic", kDefaultHiddenModeCode);
    WriteBranding("");
  }
};

TEST_F(DemosaicRouteStartup, TheEnginesCallbackDemosaicsThroughPixworkInModeZero) {
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  const auto callback = vgrab::engine().record.demosaic_callback;
  ASSERT_NE(callback, nullptr);

  constexpr int kW = 24, kH = 16;
  std::vector<uint8_t> frame(size_t(kW * kH));
  std::mt19937 rng(2);
  for (uint8_t& s : frame) s = uint8_t(rng());
  uint32_t rggb;
  std::memcpy(&rggb, "RGGB", 4);
  const size_t size = size_t(kW) * 3 * kH;  // 72-byte rows need no padding
  std::vector<uint8_t> out(size, 0xEE);
  // As the engine calls it: code, width, height, source, destination, bits.
  EXPECT_EQ(callback(rggb, kW, kH, frame.data(), out.data(), 8), 0);

  std::vector<std::vector<uint8_t>> byMode;
  for (int32_t mode = 0; mode <= 2; ++mode) {
    byMode.emplace_back(size);
    ASSERT_EQ(pixwork_demosaic(frame.data(), byMode.back().data(), kW, kH, 8, rggb, 0, mode), 0);
  }
  ASSERT_NE(byMode[0], byMode[1]);  // the modes tell apart on this frame
  ASSERT_NE(byMode[0], byMode[2]);
  EXPECT_EQ(out, byMode[0]);  // no live camera: mode 0
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
