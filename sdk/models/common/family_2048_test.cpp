// The 2048 x 2048 family's shared bodies against their numbers: the DDR ring and the
// packing at both depths (and in real-time mode), the region rule near both edges, the
// fan levels, the denoise block, the capability word; the ADC link training on a
// simulated camera whose state register answers in turn (trained at once, after a
// second read, at the third poll, never) with its restarts, waits and time-out line.
#include "models/common/family_2048.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "base/sensor/isp_denoise.h"
#include "base/usb/usb_test_support.h"
#include "models/frame/step_list_test_support.h"
#include "models/frame/testing/hw_rows.h"
#include "models/common/variant_sim_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d {
namespace {

using ostrel::testing::Rows;

TEST(Family2048, RingAndPackingOfAWindow) {
  struct Case {
    uint32_t w, h;
    bool deep, realtime;
    uint32_t frame_bytes;
    uint16_t frames;
    Rows ring, packing;
  };
  const Case cases[] = {
      {2048, 2048, true, false, 8392712, 60,
       {{0x5000, 60}, {0x5200, 0x1008}, {0x5400, 0x0080}, {0x5600, 0xC1E0}, {0x5800, 0x1E03}},
       {{0x5A00, 8}, {0x5C00, 0x4000}, {0x5E00, 0}}},
      {1024, 1024, false, false, 1052680, 485,
       {{0x5000, 485}, {0x5200, 0x1008}, {0x5400, 0x0010}, {0x5600, (485u * 1052680u) & 0xFFFF},
        {0x5800, (485u * 1052680u) >> 16}},
       {{0x5A00, 8}, {0x5C00, 2048}, {0x5E00, 0}}},
      // Real-time mode: the camera's ring count is 0, the driver keeps 485.
      {1024, 1024, false, true, 1052680, 485,
       {{0x5000, 0}, {0x5200, 0x1008}, {0x5400, 0x0010}, {0x5600, (485u * 1052680u) & 0xFFFF},
        {0x5800, (485u * 1052680u) >> 16}},
       {{0x5A00, 8}, {0x5C00, 2048}, {0x5E00, 0}}},
      // 264 x 32 at 8 bits: 8448 + 64 bytes are 16 blocks and 320 bytes, 40 words.
      {264, 32, false, false, 12552, 40789,
       {{0x5000, 40789}, {0x5200, 12552 & 0xFFF8}, {0x5400, 0}, {0x5600, (40789u * 12552u) & 0xFFFF},
        {0x5800, (40789u * 12552u) >> 16}},
       {{0x5A00, 40}, {0x5C00, 16}, {0x5E00, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const DdrRing r = DdrRingOf(kMap1, c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(r.frame_bytes, c.frame_bytes);
    EXPECT_EQ(r.frames, c.frames);
    EXPECT_EQ(ostrel::testing::RowsOf(r.ring), c.ring);
    EXPECT_EQ(ostrel::testing::RowsOf(r.packing), c.packing);
  }
  // Map 2 names its own ring registers; the packing registers are the same.
  const DdrRing m2 = DdrRingOf(kMap2, 2048, 2048, true, false);
  EXPECT_EQ(ostrel::testing::RowsOf(m2.ring),
            (Rows{{0xB600, 60}, {0xB800, 0x1008}, {0xBA00, 0x0080}, {0xBC00, 0xC1E0}, {0xBE00, 0x1E03}}));
}

TEST(Family2048, RegionsSnapAndGrowAwayFromTheNearerEdge) {
  struct Case {
    RoiRect in;
    uint32_t width, height;
    int32_t step, min_w, min_h;
    RoiRect out;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, 1024, 1024, 8, 264, 32, {0, 0, 1024, 1024}},
      {{10, 3, 100, 20}, 2048, 2048, 8, 264, 32, {8, 0, 272, 32}},
      {{2000, 0, 2040, 64}, 2048, 2048, 8, 264, 32, {1776, 0, 2040, 64}},
      {{0, 2040, 2048, 2046}, 2048, 2048, 8, 264, 32, {0, 2016, 2048, 2048}},
      {{17, 5, 100, 9}, 2048, 2048, 16, 128, 16, {16, 4, 144, 20}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlignRoi2048(c.in, c.width, c.height, c.step, c.min_w, c.min_h), c.out)
        << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
  }
}

TEST(Family2048, FanLevelsAndCapabilities) {
  const std::pair<uint16_t, uint16_t> fan[] = {{1, 450}, {2, 300}, {3, 150}, {4, 0}, {5, 150}, {7, 150}, {0xFFFF, 150}};
  for (const auto& [level, value] : fan) EXPECT_EQ(FanSpeedValue(level), value) << level;
  EXPECT_EQ(FamilyCaps(0x30000023, 0), 0x30000023u);
  EXPECT_EQ(FamilyCaps(0x30000023, uint64_t(1) << 56), 0x30010023u);
  EXPECT_EQ(FamilyCaps(0x3000002B, ~(uint64_t(1) << 56)), 0x3000002Bu);
}

TEST(Family2048, DenoiseBlockOf29PairsControlLast) {
  const Rows off = ostrel::testing::RowsOf(DenoiseList(kMap1, 0));
  ASSERT_EQ(off.size(), 29u);
  EXPECT_EQ(off[0], (std::pair<uint16_t, uint16_t>{0xA000, 15}));
  for (size_t i = 1; i < 22; ++i) EXPECT_EQ(off[i], (std::pair<uint16_t, uint16_t>{uint16_t(0xB200 + (i - 1) * 0x200), 0}));
  EXPECT_EQ(off[21].first, 0xDA00);
  EXPECT_EQ(off[22], (std::pair<uint16_t, uint16_t>{0xDC00, 15}));
  for (size_t i = 23; i < 28; ++i) EXPECT_EQ(off[i].second, 0) << i;
  EXPECT_EQ(off[27].first, 0xF600);
  EXPECT_EQ(off[28], (std::pair<uint16_t, uint16_t>{0xF800, 8}));

  // A strength switches the filter on with the range and spatial weights it spreads.
  DenoiseRangeTable range{};
  DenoiseSpatialTable spatial{};
  ASSERT_EQ(CalcDenoiseCoef(4, range, spatial), 0);
  const Rows on = ostrel::testing::RowsOf(DenoiseList(kMap2, 4));
  ASSERT_EQ(on.size(), 29u);
  EXPECT_EQ(on[0], (std::pair<uint16_t, uint16_t>{0x8100, uint16_t(range[0])}));
  EXPECT_EQ(on[11], (std::pair<uint16_t, uint16_t>{0x8C00, uint16_t(range[13])}));
  EXPECT_EQ(on[21], (std::pair<uint16_t, uint16_t>{0x9600, uint16_t(range[51])}));
  EXPECT_EQ(on[24], (std::pair<uint16_t, uint16_t>{0x9900, uint16_t(spatial[6])}));
  EXPECT_EQ(on[27], (std::pair<uint16_t, uint16_t>{0x9C00, uint16_t(spatial[12])}));
  EXPECT_EQ(on[28], (std::pair<uint16_t, uint16_t>{0x8000, 0}));
}

TEST(Family2048, UnsharpMaskOnBothRegisters) {
  EXPECT_EQ(ostrel::testing::RowsOf(UnsharpList(kMap1, 100)), (Rows{{0x4000, 33}, {0x4200, 33}}));
  // level / 3 kept to 8 bits.
  EXPECT_EQ(ostrel::testing::RowsOf(UnsharpList(kMap2, 900)), (Rows{{0x2A00, 300 & 0xFF}, {0x2B00, 300 & 0xFF}}));
}

// The training on a camera whose state register answers `states` in turn.
class Training : public CUsbSimTest {
 protected:
  std::string Trained(std::vector<uint16_t> answers, HRESULT& hr) {
    // Each host read takes two answers (its two requests).
    states.clear();
    for (uint16_t a : answers) states.insert(states.end(), {a, a});
    responders = {{camsim::Space::kRegister, 0x7E00, camsim::ResponderKind::kSequence, 0, states}};
    profile = ostrel::testing::kStepListProfile;
    profile.responders = responders;
    camsim::SimCamera& cam = sim.Plug(profile);
    ostrel::testing::LogCameraOps(cam, log);
    auto usb = Make(sim.Path(cam));
    EXPECT_EQ(usb->bOpenUSB(true, false), S_OK);
    log.Start();
    hr = TrainAdcLink(*usb, kMap1);
    std::string ran = log.Render();
    usb.reset();
    sim.Unplug(cam);
    return ran;
  }
  std::vector<uint16_t> states;
  std::vector<camsim::Responder> responders;
  camsim::Profile profile;
  ostrel::testing::RunLog log;
};

constexpr const char* kStart = "W reg 0x7000 0x0001\n+10 ms\n";
constexpr const char* kRestart = "W reg 0x6400 0x0001\n+2 ms\nW reg 0x7000 0x0001\n";

// The trace shows the read, not its answer: the answers are the case's.
// One host read is two requests 1 ms apart.
constexpr const char* kRead = "R reg 0x7E00\n+1 ms\nR reg 0x7E00\n";

TEST_F(Training, OneThenThreeInOnePollTrainsAfter12Ms) {
  HRESULT hr = E_FAIL;
  EXPECT_EQ(Trained({1, 3}, hr),
            ostrel::testing::Join({kStart, kRead, "+2 ms\n", kRead, "W reg 0x7200 0x0001\n"}));
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(Trained({3}, hr), ostrel::testing::Join({kStart, kRead, "+2 ms\n", "W reg 0x7200 0x0001\n"}));
  EXPECT_EQ(hr, S_OK);
}

TEST_F(Training, TheFirstPollGoesOnWithoutARestartTheNextRestart) {
  HRESULT hr = E_FAIL;
  // Trained at the third poll: no restart after the first, one after the second.
  EXPECT_EQ(Trained({0, 2, 3}, hr), ostrel::testing::Join({kStart, kRead, kStart, kRead, kRestart, kStart, kRead, "+2 ms\n",
                                                           "W reg 0x7200 0x0001\n"}));
  EXPECT_EQ(hr, S_OK);
}

TEST_F(Training, ALinkThatNeverTrainsTimesOutAfterTenPollsAndEightRestarts) {
  const ostrel::testing::CollectedTrace trace;
  HRESULT hr = S_OK;
  const uint64_t before = win::SteadyNs();
  const std::string ran = Trained({1}, hr);
  EXPECT_EQ(hr, kTrainingTimeout);
  EXPECT_GE((win::SteadyNs() - before) / 1000000, 116u);
  size_t restarts = 0, starts = 0;
  for (size_t at = ran.find("0x6400"); at != std::string::npos; at = ran.find("0x6400", at + 1)) ++restarts;
  for (size_t at = ran.find("W reg 0x7000"); at != std::string::npos; at = ran.find("W reg 0x7000", at + 1)) ++starts;
  EXPECT_EQ(restarts, 8u);
  EXPECT_EQ(starts, 18u);
  EXPECT_EQ(ran.find("0x7200"), std::string::npos);
  EXPECT_EQ(trace.Count("InitSensor: train state timeout, 1"), 1u);
}

}  // namespace
}  // namespace ostrel::models::cooled_d
