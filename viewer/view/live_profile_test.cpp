// The line profile of a live view: the samples along the line come from the newest
// frame of a simulated camera, through the real camera library and the capture
// engine. The library runs on its own steady clock, so the wait for the first frame
// is real, with a generous bound, never a speed check.
#include <gtest/gtest.h>

#include <string>

#include "view/analysis_commands.h"
#include "view/scope_view.h"
#include "view/simulated_camera_engine.h"
#include "win/clock.h"

namespace kestrix {
namespace {

constexpr uint32_t kRealWaitMs = 60000;

TEST(LiveProfile, SamplesAlongTheLineComeFromTheEngine) {
  SimulatedCameraEngine camera;
  HVgrab engine = camera.get();
  ASSERT_NE(engine, nullptr) << "no simulated camera in the library's list";

  ViewServices services{.imageInterp = 0};
  services.live.engine = [engine](const CScopeView*) { return engine; };
  std::vector<ViewPoint> line{{0, 5}, {10, 5}};
  services.layers.focusedShape = [&](CScopeView*, int& shape, std::vector<ViewPoint>& points) {
    shape = 2;
    points = line;
    return true;
  };
  CScopeView view(nullptr, kVideoKind, &services);
  std::vector<ProfileSample> data;
  EXPECT_EQ(SampleProfile(view, data, nullptr), 0) << "no frame yet";
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(data.capacity(), 0u) << "the samples' storage is given back";

  ASSERT_EQ(vgrab_start(engine, 4, 3, 0), 0);
  const uint64_t until = win::SteadyMs() + kRealWaitMs;
  while (vgrab_take_frames(engine) == 0 && win::SteadyMs() < until) win::SleepMs(5);
  int64_t frameNumber = -1;
  const int32_t maximum = SampleProfile(view, data, &frameNumber);
  EXPECT_TRUE(maximum == 255 || maximum == 65535) << maximum;
  ASSERT_EQ(data.size(), 10u);
  EXPECT_GE(frameNumber, 0) << "the engine's argument comes back";

  // Points outside the frame are skipped by the engine.
  int32_t width = 0, height = 0;
  ASSERT_EQ(vgrab_video_size(engine, &width, &height), 0);
  line = {{width - 4, 1}, {width + 6, 1}};
  data.clear();
  SampleProfile(view, data, nullptr);
  EXPECT_EQ(data.size(), 4u);
}

}  // namespace
}  // namespace kestrix
