// Live dyeing of a simulated camera through the real camera library and the capture
// engine: the view's hook tints the frames, and a view closed before its engine takes
// the hook along (the engine's thread would otherwise call into the freed view). The
// library runs on its own steady clock, so the waits for frames are real, with
// generous bounds, never speed checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "view/composite_dyeing.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"
#include "view/simulated_camera_engine.h"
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

// A live view's services on `engine` whose dye choice is black: every dyed frame is
// black, so the hook's work shows in the engine's pixels.
ViewServices BlackDyeServices(HVgrab engine) {
  ViewServices services{.imageInterp = 0};
  services.live.engine = [engine](const CScopeView*) { return engine; };
  services.pictureDialogs.run = [](int, CScopeView*, Dib&, const std::function<void(CScopeView*)>&,
                                   int& value) {
    value = 0;
    return true;
  };
  return services;
}

TEST(LiveDyeing, AViewClosedBeforeItsEngineTakesItsHookAlong) {
  SimulatedCameraEngine camera;
  HVgrab engine = camera.get();
  ASSERT_NE(engine, nullptr) << "no simulated camera in the library's list";
  ASSERT_EQ(vgrab_start(engine, 4, 3, 0), 0);
  ASSERT_TRUE(WaitFrames(engine, 1));
  ASSERT_GT(BrightestSample(engine), 0) << "the simulated frames are not all black";

  ViewServices services = BlackDyeServices(engine);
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
}

// The live composite reads the camera's frames untinted: switching it on takes the dye
// hook off the engine before the composite starts, and while it is open dyeing cannot
// be switched on again.
TEST(LiveDyeing, TheLiveCompositeSwitchesDyeingOffFirst) {
  SimulatedCameraEngine camera;
  HVgrab engine = camera.get();
  ASSERT_NE(engine, nullptr) << "no simulated camera in the library's list";
  ASSERT_EQ(vgrab_start(engine, 4, 3, 0), 0);
  ASSERT_TRUE(WaitFrames(engine, 1));
  TheLiveGeometry().videoWidth = 64;
  TheLiveGeometry().videoHeight = 48;

  ViewServices services = BlackDyeServices(engine);
  bool liveOpen = false;
  int started = 0;
  int32_t dyeAtStart = 0;
  int brightestAtStart = -1;
  LiveCompositeSetup got;
  services.composite.liveOpen = [&liveOpen] { return liveOpen; };
  services.composite.openLive = [&](CScopeView* v, LiveCompositeSetup setup) {
    ++started;
    dyeAtStart = v->LiveDyeColour();
    // Frames the engine hands out from here on are the camera's own.
    EXPECT_TRUE(WaitFrames(engine, 2));
    brightestAtStart = BrightestSample(engine);
    got = std::move(setup);
    liveOpen = true;
  };
  CScopeView view(nullptr, kVideoKind, &services);
  ASSERT_TRUE(RunDyeing(view, kCmdDyeing));
  ASSERT_EQ(view.LiveDyeColour(), 0);
  ASSERT_TRUE(WaitFrames(engine, 2));
  ASSERT_EQ(BrightestSample(engine), 0) << "dyed black";

  ASSERT_EQ(ColourCompositeEnabled(view, kCmdColourComposite), true);
  ASSERT_TRUE(RunColourComposite(view, kCmdColourComposite));
  ASSERT_EQ(started, 1);
  EXPECT_EQ(dyeAtStart, -1);
  EXPECT_GT(brightestAtStart, 0) << "the dye hook is off the engine";
  EXPECT_TRUE(got.monoSource) << "a camera-library source";
  EXPECT_EQ(got.width, 64);
  EXPECT_EQ(got.height, 48);
  EXPECT_EQ(got.bitsPerSample, 8);
  EXPECT_EQ(got.bitCount, 24);
  ASSERT_FALSE(got.result.empty());
  EXPECT_EQ(got.result.width(), 64u);
  EXPECT_EQ(got.result.height(), 48u);
  EXPECT_EQ(got.result.bitCount(), 24);
  EXPECT_EQ(got.result.header().biSizeImage, 64u * 3 * 48);
  const uint8_t* bits = DibGetBits(got.result);
  EXPECT_EQ(std::count(bits, bits + 64 * 3 * 48, uint8_t(0)), 64 * 3 * 48) << "zeroed";

  // With the live composite open neither command starts anything.
  EXPECT_EQ(DyeingEnabled(view, kCmdDyeing), false);
  EXPECT_EQ(ColourCompositeEnabled(view, kCmdColourComposite), false);
  ASSERT_TRUE(RunDyeing(view, kCmdDyeing));
  ASSERT_TRUE(RunColourComposite(view, kCmdColourComposite));
  EXPECT_EQ(view.LiveDyeColour(), -1);
  EXPECT_EQ(started, 1);
}

}  // namespace
}  // namespace kestrix
