// Helper threads: how many start for a processor count and a model, what happens when
// a thread cannot be started, stopping while they sleep, and how a frame is cut into
// bands. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "pipeline/pipeline_host.h"

namespace ostrel {
namespace {

using testing::HostOptions;
using testing::PipelineHost;

struct StartCase {
  uint32_t cpus;
  bool mono;
  bool isp;
  bool multi_thread;
  uint32_t helpers;
};

TEST(HelperThreads, StartCountFollowsProcessorsAndModel) {
  const StartCase cases[] = {
      {2, false, false, true, 0}, {3, false, false, true, 0}, {4, false, false, true, 1},
      {6, false, false, true, 1}, {7, false, false, true, 1}, {8, false, false, true, 3},
      {64, false, false, true, 3}, {8, true, false, true, 0}, {8, false, true, true, 0},
      {8, false, false, false, 0},
  };
  for (const StartCase& c : cases) {
    ModelRecord m = testing::FrameModel(8, c.mono);
    if (c.isp) m.info.flag |= testing::kIsp;
    HostOptions o;
    o.MultiThread = c.multi_thread;
    o.RgbMode = 0;
    PipelineHost host(m, o);
    ASSERT_NE(host.get(), nullptr);
    EXPECT_EQ(host.StartHelpers(c.cpus), c.helpers) << c.cpus << " cpus, mono " << c.mono << " isp " << c.isp;
    EXPECT_EQ(host->ThreadCount.load(), c.helpers);
    EXPECT_EQ(host->Running.load(), c.helpers > 0 ? 1 : 0);
    PL_Stop(host.get());
    EXPECT_EQ(host->ThreadCount.load(), 0u);
  }
}

std::vector<uint8_t> ColourFrameOut(Pipeline* p, const std::vector<uint8_t>& scene) {
  std::vector<uint8_t> raw = scene;
  std::vector<uint8_t> out(size_t((p->Width * 3 + 3) & ~3) * size_t(p->Height), 0);
  PL_ProcessColor(p, raw.data(), out.data(), nullptr, nullptr, 0, false, nullptr);
  return out;
}

// Starts every thread but those whose turn is in `fail`.
std::atomic<uint32_t> g_start_turn{0};
uint32_t g_fail_mask = 0;
bool FlakyStarter(std::thread& handle, uint32_t (*entry)(PlThreadParam*), PlThreadParam* param) {
  const uint32_t turn = g_start_turn.fetch_add(1);
  if ((g_fail_mask >> turn) & 1) return false;
  return PlStartStdThread(handle, entry, param);
}

TEST(HelperThreads, AFailedStartIsNotWaitedFor) {
  const ModelRecord m = testing::FrameModel(8);
  HostOptions o;
  o.Width = 32;
  o.Height = 25;
  const std::vector<uint8_t> scene = testing::BayerScene<uint8_t>(o.Width, o.Height, o.BayerPattern, 8);
  PipelineHost alone(m, o);
  const std::vector<uint8_t> expected = ColourFrameOut(alone.get(), scene);

  struct Case {
    uint32_t fail_mask;
    uint32_t started;
  };
  for (const Case c : {Case{0b010, 2}, Case{0b001, 2}, Case{0b011, 1}, Case{0b111, 0}}) {
    PipelineHost host(m, o);
    g_start_turn = 0;
    g_fail_mask = c.fail_mask;
    ASSERT_EQ(PL_Start(host.get(), 8, &FlakyStarter), c.started);
    // Indices stay dense: helper i runs with parameter i.
    for (uint32_t i = 0; i < c.started; ++i) {
      EXPECT_TRUE(host->ThreadHandle[i].joinable());
      EXPECT_EQ(host->ThreadParam[i].Index, i);
    }
    EXPECT_EQ(host->Running.load(), c.started > 0 ? 1 : 0);
    // Two frames: the driver must neither hang nor skip a band.
    EXPECT_EQ(ColourFrameOut(host.get(), scene), expected) << "mask " << c.fail_mask;
    EXPECT_EQ(ColourFrameOut(host.get(), scene), expected) << "mask " << c.fail_mask;
  }
}

TEST(HelperThreads, StopWakesSleepingHelpersAndFramesGoOnAlone) {
  const ModelRecord m = testing::FrameModel(8);
  HostOptions o;
  o.Width = 32;
  o.Height = 24;
  const std::vector<uint8_t> scene = testing::BayerScene<uint8_t>(o.Width, o.Height, o.BayerPattern, 8);
  PipelineHost host(m, o);
  ASSERT_EQ(host.StartHelpers(8), 3u);
  const std::vector<uint8_t> with_helpers = ColourFrameOut(host.get(), scene);
  PL_Stop(host.get());  // the helpers sleep on their events
  EXPECT_EQ(host->Running.load(), 0);
  EXPECT_FALSE(host->ThreadHandle[0].joinable());
  EXPECT_EQ(ColourFrameOut(host.get(), scene), with_helpers);
  // A pipeline can get helpers again.
  EXPECT_EQ(host.StartHelpers(4), 1u);
  EXPECT_EQ(ColourFrameOut(host.get(), scene), with_helpers);
}

TEST(HelperThreads, BandsCoverEveryRowOnce) {
  struct Case {
    uint32_t cpus;
    int32_t height;
    uint32_t band;  // rows of each helper's band
  };
  const ModelRecord m = testing::FrameModel(8);
  for (const Case c : {Case{6, 9, 4}, Case{8, 41, 10}, Case{8, 3, 0}}) {
    HostOptions o;
    o.Width = 8;
    o.Height = c.height;
    PipelineHost host(m, o);
    ASSERT_GT(host.StartHelpers(c.cpus), 0u);
    host->HistogramRequestBits.store(1);
    (void)ColourFrameOut(host.get(), testing::BayerScene<uint8_t>(o.Width, o.Height, 1, 8));
    for (uint32_t i = 0; i < host->ThreadCount.load(); ++i) EXPECT_EQ(host->BandRows[i], c.band);
    // The published histogram counts every pixel once: bands neither overlap nor miss.
    const float total = std::accumulate(&host->Histogram[0][0], &host->Histogram[0][0] + 256, 0.0f);
    EXPECT_EQ(total, float(o.Width * o.Height)) << "height " << c.height;
    EXPECT_EQ(host->ThreadsDone.load(), 0u);
  }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// A caller asks for histograms while frames with helpers run: each request is served
// once (atomic clear of the served bit) and every published histogram counts the
// whole frame. Clean under ThreadSanitizer.
TEST(HelperThreads, HistogramRequestsFromAnotherThread) {
  const ModelRecord m = testing::FrameModel(8);
  testing::HostOptions o;
  o.Width = 16;
  o.Height = 13;
  testing::PipelineHost host(m, o);
  ASSERT_EQ(host.StartHelpers(8), 3u);
  struct Count {
    std::atomic<int> calls{0};
    std::atomic<bool> whole{true};
  } count;
  host->HistogramContext = &count;
  host->HistogramCallback = [](const float* lum, const float*, const float*, const float*, void* ctx) {
    auto& c = *static_cast<Count*>(ctx);
    float total = 0;
    for (int i = 0; i < 256; ++i) total += lum[i];
    if (total != 16.0f * 13.0f) c.whole = false;
    ++c.calls;
  };
  std::atomic<bool> stop{false};
  std::atomic<int> asked{0};
  std::thread caller([&] {
    while (!stop.load()) {
      if ((host->HistogramRequestBits.fetch_or(1) & 1) == 0) ++asked;
      std::this_thread::yield();
    }
  });
  const std::vector<uint8_t> scene = testing::BayerScene<uint8_t>(16, 13, 1, 8);
  for (int f = 0; f < 60; ++f) (void)ColourFrameOut(host.get(), scene);
  stop = true;
  caller.join();
  const bool pending = (host->HistogramRequestBits.load() & 1) != 0;
  EXPECT_EQ(count.calls.load() + (pending ? 1 : 0), asked.load()) << "each request served exactly once";
  EXPECT_TRUE(count.whole.load());
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// Setters on a caller's thread while frames with helpers run: every frame reads its
// settings from one copy and its tables from one snapshot. Run under ThreadSanitizer.
TEST(HelperThreads, SettersRaceFramesSafely) {
  const ModelRecord m = testing::FrameModel(8);
  testing::HostOptions o;
  o.Width = 24;
  o.Height = 18;
  testing::PipelineHost host(m, o);
  ASSERT_EQ(host.StartHelpers(8), 3u);
  PL_SetVignetEnable(host.get(), true);
  std::atomic<bool> stop{false};
  std::thread setters([&] {
    for (int i = 0; !stop.load(); ++i) {
      PL_SetContrastGamma(host.get(), (i * 37) % 200 - 100, 20 + (i * 13) % 160);
      const uint8_t low[4] = {uint8_t(i % 40), 0, 0, 0};
      const uint8_t high[4] = {255, uint8_t(200 + i % 50), 255, 255};
      PL_SetLevelRange(host.get(), low, high);
      PL_SetVignet(host.get(), double(i % 100), 0.1);
      PL_SetNegative(host.get(), (i & 1) != 0);
      const uint16_t levels[3] = {uint16_t(i % 7), 0, 0};
      PL_SetBlackBalance(host.get(), levels);
      PL_SetExpoTime(host.get(), 1000 + uint32_t(i));
    }
  });
  const std::vector<uint8_t> scene = testing::BayerScene<uint8_t>(24, 18, 1, 8);
  for (int f = 0; f < 40; ++f) {
    host->AbbRequest.store(f % 5 == 0 ? 1 : 0);
    host->AwbRequest.store(f % 7 == 0 ? 1 : 0);
    (void)ColourFrameOut(host.get(), scene);
  }
  stop = true;
  setters.join();
  // With the setters stopped, the helpers still agree with the driver alone.
  const std::vector<uint8_t> with_helpers = ColourFrameOut(host.get(), scene);
  PL_Stop(host.get());
  EXPECT_EQ(ColourFrameOut(host.get(), scene), with_helpers);
}

}  // namespace
}  // namespace ostrel
