// Live dyeing of a simulated camera through the real camera library and the capture
// engine: the view's hook tints the frames, and a view closed before its engine takes
// the hook along (the engine's thread would otherwise call into the freed view). The
// library runs on its own steady clock, so the waits for frames are real, with
// generous bounds, never speed checks.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "testing/engine_test_env.h"
#include "view/composite_dyeing.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"
#include "win/clock.h"

namespace kestrix {
namespace {

constexpr uint32_t kRealWaitMs = 60000;

// Waits for `count` more frames than the engine has handed out so far.
bool WaitFrames(HVgrab engine, uint32_t count) {
  const uint64_t until = win::SteadyMs() + kRealWaitMs;
  uint32_t seen = 0;
  while (seen < count) {
    if (win::SteadyMs() > until) return false;
    seen += vgrab_take_frames(engine);
    win::SleepMs(5);
  }
  return true;
}

// The brightest sample of a row of points of the newest frame.
int BrightestSample(HVgrab engine) {
  std::array<VgrabPoint, 8> points{};
  for (int i = 0; i < int(points.size()); ++i) points[size_t(i)] = {4 + 9 * i, 3 + 5 * i};
  std::array<uint16_t, 3 * points.size()> samples{};
  int32_t maximum = 0;
  int64_t frame = 0;
  const int32_t got = vgrab_get_pixel(engine, points.data(), int32_t(points.size()), samples.data(), &maximum,
                                      &frame);
  if (got <= 0) return -1;
  int brightest = 0;
  for (int32_t i = 0; i < got * 3 && i < int32_t(samples.size()); ++i) brightest = std::max<int>(brightest, samples[size_t(i)]);
  return brightest;
}

TEST(LiveDyeing, AViewClosedBeforeItsEngineTakesItsHookAlong) {
  vgrab::testing::RecordingEventSink sink;
  VgrabInitRecord r{};
  std::copy(std::begin(vgrab::testing::kMessages), std::end(vgrab::testing::kMessages), r.messages);
  r.sink = &sink;
  r.camera_library = OSTREL_LIBRARY;
  vgrab_init(&r);
  vgrab::testing::Handle handle;
  {
    std::string id;
    VgrabDevice* devices = vgrab_enum_device();
    for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
      if (d->kind == 1 && id.empty()) id = d->id;
    vgrab_free_dsvi(devices);
    ASSERT_FALSE(id.empty()) << "no simulated camera in the library's list";
    const CaptureSource record{id.c_str(), "camera", 1, 0, nullptr};
    handle.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, -1, &record));
  }
  HVgrab engine = handle.get();
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(vgrab_start(engine, 4, 3, 0), 0);
  ASSERT_TRUE(WaitFrames(engine, 1));
  ASSERT_GT(BrightestSample(engine), 0) << "the simulated frames are not all black";

  ViewServices services{.imageInterp = 0};
  services.live.engine = [engine](const CScopeView*) { return engine; };
  // Black: every dyed frame is black, so the hook's work shows in the engine's pixels.
  services.pictureDialogs.run = [](int, CScopeView*, Dib&, const std::function<void(CScopeView*)>&,
                                   int& value) {
    value = 0;
    return true;
  };
  auto view = std::make_unique<CScopeView>(nullptr, kVideoKind, &services);
  ASSERT_EQ(DyeingEnabled(*view, kCmdDyeing), true);
  ASSERT_TRUE(RunDyeing(*view, kCmdDyeing));
  ASSERT_EQ(view->LiveDyeColour(), 0);
  ASSERT_TRUE(WaitFrames(engine, 2));
  EXPECT_EQ(BrightestSample(engine), 0) << "the dye hook tints the frames";

  // Closed with dyeing on and the engine still running: later frames must neither
  // reach the freed view (AddressSanitizer watches) nor be dyed.
  view.reset();
  ASSERT_TRUE(WaitFrames(engine, 3));
  EXPECT_GT(BrightestSample(engine), 0) << "the frames after the view are not dyed";

  handle.reset();
  vgrab_fini();
  ResetLiveGeometry();
}

}  // namespace
}  // namespace kestrix
