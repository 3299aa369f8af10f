// Auto exposure against a simulated sensor: every policy converges with and without
// anti-flicker, in once and continuous mode, with the expected events; the times asked
// of the sensor stay on the light-period grid; the exposure rounding; over-exposure
// jumps; frames that carry older exposure values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pipeline/auto_exposure.h"
#include "pipeline/pipeline_host.h"

namespace ostrel {
namespace {

using testing::AeSimulator;
using testing::HostOptions;
using testing::PipelineHost;

HostOptions SmallFrame() {
  HostOptions o;
  o.Width = 20;
  o.Height = 20;
  return o;
}

void Configure(Pipeline* p, uint8_t policy, uint8_t hz, uint32_t mode) {
  p->Settings.AePolicy = policy;
  p->Settings.HZ50 = hz;
  p->Settings.AutoExposureEnable = mode;
  p->Settings.AutoExposureTarget = 120;
  p->Settings.AeThreshold = 5;
  // The whole frame is measured.
  p->AeRectPx[0] = p->AeRectPx[1] = 0;
  p->AeRectPx[2] = p->Width;
  p->AeRectPx[3] = p->Height;
}

bool OnGrid(uint32_t t, uint8_t hz) {
  if (hz == 1) return t % 10000 == 0;
  // 60 Hz: n x 25000 / 3, truncated.
  const uint64_t n = (uint64_t(t) * 3 + 2) / 25000;
  return t == uint32_t(n * 25000 / 3);
}

struct AeCase {
  uint8_t policy;
  uint8_t hz;
  double scene;  // brightness per (10 ms x gain 1)
  uint32_t time;  // starting exposure
  uint16_t gain;
};

TEST(AutoExposure, ConvergesForEveryPolicyAndLightFrequency) {
  // Scenes that an exposure on each light grid brings to the target, from a dark and
  // from a bright start (the gain-only policy starts bright through its gain).
  std::vector<AeCase> cases;
  for (uint8_t policy = 0; policy < 4; ++policy) {
    for (uint8_t hz = 0; hz < 3; ++hz) {
      const double scene = hz == 0 ? 36.0 : 30.0;
      cases.push_back({policy, hz, scene, 10000, 100});
      if (policy == 2) cases.push_back({policy, hz, scene, 10000, 500});
      else cases.push_back({policy, hz, scene, 50000, 100});
    }
  }
  const ModelRecord m = testing::FrameModel(8);
  for (const AeCase& c : cases) {
    for (const uint32_t mode : {1u, 2u}) {
      SCOPED_TRACE(::testing::Message() << "policy " << int(c.policy) << " hz " << int(c.hz) << " start " << c.time
                                        << ", " << c.gain << " mode " << mode);
      PipelineHost host(m, SmallFrame());
      Configure(host.get(), c.policy, c.hz, mode);
      host->Settings.ExposureTime = host->CurExpoTime = c.time;
      host->Settings.ExposureAGain = host->CurGain = c.gain;
      AeSimulator sim(host, c.scene);
      for (int f = 0; f < 120; ++f) sim.Frame();
      EXPECT_LT(std::abs(int(sim.Brightness()) - 120), 5);
      ASSERT_FALSE(sim.events.empty());
      EXPECT_TRUE(std::all_of(sim.events.begin(), sim.events.end(), [](uint32_t e) { return e == 13; }));
      if (mode == 2) {
        EXPECT_EQ(sim.events.size(), 1u) << "a once run reports once";
        EXPECT_EQ(host->Settings.AutoExposureEnable, 0u);
      } else {
        EXPECT_GT(sim.events.size(), 10u) << "every stable evaluation reports";
        EXPECT_EQ(host->Settings.AutoExposureEnable, 1u);
      }
      // With anti-flicker every time asked of the sensor lies on the light-period grid.
      if (c.hz <= 1) {
        for (const uint32_t t : sim.asked) EXPECT_TRUE(OnGrid(t, c.hz)) << t;
      }
    }
  }
}

TEST(AutoExposure, OnceRunGivesUpAtTheEndOfItsRange) {
  const ModelRecord m = testing::FrameModel(8);
  struct Case {
    uint8_t policy;
    double scene;
  };
  for (const Case c : {Case{0, 0.01}, Case{2, 0.001}, Case{1, 0.0001}, Case{0, 1e6}, Case{3, 1e6}}) {
    PipelineHost host(m, SmallFrame());
    Configure(host.get(), c.policy, 2, 2);
    AeSimulator sim(host, c.scene);
    for (int f = 0; f < 200 && host->Settings.AutoExposureEnable != 0; ++f) sim.Frame();
    EXPECT_EQ(sim.events, std::vector<uint32_t>{14}) << "policy " << int(c.policy) << " scene " << c.scene;
    EXPECT_EQ(host->Settings.AutoExposureEnable, 0u);
    EXPECT_EQ(host->AeStatus, 0u);
  }
}

TEST(AutoExposure, RealExposureTimeRounding) {
  const ModelRecord m = testing::FrameModel(8);
  struct Case {
    uint8_t hz;
    uint32_t max;
    uint32_t request;
    uint32_t asked;  // of the sensor; 0: answered without asking
    uint32_t result;
  };
  const Case cases[] = {
      {1, 1000000, 14999, 10000, 10000}, {1, 1000000, 15000, 20000, 20000}, {1, 19999, 15000, 10000, 10000},
      {1, 1000000, 1, 0, 10000},         {0, 1000000, 12500, 16666, 16666}, {0, 1000000, 1, 0, 8333},
      {2, 1000000, 12345, 12345, 12345}, {2, 1000000, 1, 1, 1},
      // Long exposures: three times the request leaves 32 bits.
      {0, 4000000000u, 2000000000u, 2000000000u, 2000000000u},
      {0, 4000000000u, 2000006000u, 2000008333u, 2000008333u},
      // A longest exposure below one period: still one period, never 0.
      {1, 5000, 3000, 10000, 10000},     {0, 5000, 3000, 8333, 8333},
  };
  for (const Case& c : cases) {
    PipelineHost host(m, SmallFrame());
    host->Settings.HZ50 = c.hz;
    host->ExpoTimeMax = c.max;
    std::vector<uint32_t> asked;
    host->Callbacks.RealExpoTime = [&](uint32_t t) {
      asked.push_back(t);
      return t;
    };
    EXPECT_EQ(CalcRealExpoTime(*host, c.request), c.result) << c.request;
    EXPECT_EQ(asked, c.asked == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.asked}) << c.request;
  }
  EXPECT_EQ(GainPerMille(5000, 500), 2500u);
  EXPECT_EQ(GainPerMille(0xFFFFFFFFu, 1000), 0xFFFFFFFFu);
  EXPECT_EQ(GainPerMille(0xFFFFFFFFu, 1001), 0u);
}

TEST(AutoExposure, OverExposureJumpsDownAtOnce) {
  const ModelRecord m = testing::FrameModel(8);
  PipelineHost host(m, SmallFrame());
  Configure(host.get(), 1, 2, 1);
  host->Settings.ExposureTime = 200000;
  host->Settings.ExposureAGain = 800;
  host->CurExpoTime = 200000;
  host->CurGain = 800;
  AeSimulator sim(host, 1000.0, 5);
  // A frame taken with other values is not due for evaluation, but an over-exposed one
  // still jumps to the least exposure.
  std::vector<uint8_t> frame(400, 250);
  PlFrameHeader info;
  info.ExpoTime = 1234;
  info.ExpoGain = 100;
  PL_AutoExposure(host.get(), frame.data(), nullptr, &info);
  EXPECT_EQ(host->Settings.ExposureTime, host->AeTimeMin);
  EXPECT_EQ(host->Settings.ExposureAGain, host->AeGainMin);
}

TEST(AutoExposure, LaggingFramesWaitForTheStep) {
  struct Case {
    uint32_t step;
    bool current;   // the frame carries the current exposure values
    bool changes;   // AE moves the exposure on the first frame
  };
  for (const Case c : {Case{0, false, false}, Case{0, true, true}, Case{1, false, true}, Case{3, false, false}}) {
    ModelRecord m = testing::FrameModel(8);
    m.aedelay = c.step;
    PipelineHost host(m, SmallFrame());
    Configure(host.get(), 0, 2, 1);
    const uint32_t before = host->Settings.ExposureTime;
    std::vector<uint8_t> frame(400, 40);
    PlFrameHeader info;
    info.ExpoTime = c.current ? before : before + 1;
    info.ExpoGain = host->Settings.ExposureAGain;
    PL_AutoExposure(host.get(), frame.data(), nullptr, &info);
    EXPECT_EQ(host->Settings.ExposureTime != before, c.changes) << "step " << c.step << " current " << c.current;
    // Back at rest with a step of 0: the count is never set to step - 1 (it would wrap).
    EXPECT_LT(host->AeFrameCount, 4u);
  }
}

TEST(AutoExposure, RegionMustHoldTheRectangle) {
  const ModelRecord m = testing::FrameModel(8);
  PipelineHost host(m, SmallFrame());
  Configure(host.get(), 0, 2, 1);
  std::vector<uint8_t> frame(100, 40);
  PlFrameHeader info;
  info.ExpoTime = host->Settings.ExposureTime;
  info.ExpoGain = host->Settings.ExposureAGain;
  const int32_t roi[4] = {5, 5, 15, 15};
  const uint32_t before = host->Settings.ExposureTime;
  PL_AutoExposure(host.get(), frame.data(), roi, &info);
  EXPECT_EQ(host->Settings.ExposureTime, before);
  host->AeRectPx[0] = 6;
  host->AeRectPx[1] = 6;
  host->AeRectPx[2] = 14;
  host->AeRectPx[3] = 14;
  PL_AutoExposure(host.get(), frame.data(), roi, &info);
  EXPECT_GT(host->Settings.ExposureTime, before);
}

}  // namespace
}  // namespace ostrel
