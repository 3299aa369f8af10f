// A live view of a simulated camera through the real camera library and the capture
// engine, as the program shows one: black until the first frame, then the frames the
// engine draws. The library runs on its own steady clock, so the waits are real, with
// generous bounds, never speed checks.
#include <QImage>
#include <gtest/gtest.h>

#include <string>

#include "testing/engine_test_env.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"
#include "win/clock.h"

namespace kestrix {
namespace {

constexpr uint32_t kRealWaitMs = 60000;

template <class Ready>
bool WaitReal(Ready ready) {
  const uint64_t until = win::SteadyMs() + kRealWaitMs;
  while (!ready()) {
    if (win::SteadyMs() > until) return false;
    win::SleepMs(5);
  }
  return true;
}

class LiveCameraPaintTest : public testing::Test {
 protected:
  void SetUp() override {
    VgrabInitRecord r{};
    std::copy(std::begin(vgrab::testing::kMessages), std::end(vgrab::testing::kMessages), r.messages);
    r.sink = &sink;
    r.camera_library = OSTREL_LIBRARY;
    vgrab_init(&r);
  }
  void TearDown() override {
    handle.reset();
    vgrab_fini();
    ResetLiveGeometry();
  }
  // The first camera of the library's list (the one the environment plugs).
  HVgrab OpenFirstCamera() {
    std::string id;
    VgrabDevice* devices = vgrab_enum_device();
    for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d) {
      if (d->kind == 1 && id.empty()) id = d->id;
    }
    vgrab_free_dsvi(devices);
    if (id.empty()) return nullptr;
    const CaptureSource record{id.c_str(), "camera", 1, 0, nullptr};
    handle.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, -1, &record));
    return handle.get();
  }
  static QImage Render(CScopeView& view) {
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    view.viewport()->render(&image);
    return image;
  }

  vgrab::testing::RecordingEventSink sink;
  vgrab::testing::Handle handle;
};

TEST_F(LiveCameraPaintTest, ASimulatedCameraIsBlackBeforeItsFirstFrameThenShowsTheFrames) {
  HVgrab engine = OpenFirstCamera();
  ASSERT_NE(engine, nullptr) << "no simulated camera in the library's list";
  // Before the start the size is not known yet: any area shows the black of no frame.
  ResetLiveGeometry();
  LiveGeometry& g = TheLiveGeometry();
  g.videoWidth = 160;
  g.videoHeight = 120;

  ViewServices services;
  services.live.engine = [engine](const CScopeView*) { return engine; };
  CScopeView view(nullptr, kVideoKind, &services);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.show();
  view.resize(200, 200);
  const RECT r = view.GetImageRect();
  ASSERT_GT(r.right - r.left, 0);
  QRect picture(r.left, r.top, r.right - r.left, r.bottom - r.top);

  const auto lit = [&](const QImage& image) {
    int n = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y) {
      for (int x = picture.left(); x <= picture.right(); ++x) n += (image.pixel(x, y) & 0xffffff) != 0;
    }
    return n;
  };
  // Until the engine has published a frame the picture area is black.
  EXPECT_EQ(lit(Render(view)), 0);

  ASSERT_EQ(vgrab_start(engine, 4, 3, 0), 0);
  int32_t width = 0, height = 0;
  ASSERT_EQ(vgrab_video_size(engine, &width, &height), 0);
  ASSERT_GT(width, 0);
  g.videoWidth = width;
  g.videoHeight = height;
  g.zoomPicture = (width + 159) / 160;  // about 160 pixels wide on screen
  view.UpdateImageLayout(1);
  const RECT started = view.GetImageRect();
  picture = QRect(started.left, started.top, started.right - started.left, started.bottom - started.top);
  ASSERT_GT(picture.width(), 0);
  ASSERT_TRUE(WaitReal([&] { return vgrab_take_frames(engine) > 0; }));
  const QImage first = Render(view).copy(picture);
  EXPECT_GT(lit(Render(view)), picture.width() * picture.height() / 2);

  // The simulated scene moves: a later frame draws differently.
  ASSERT_TRUE(WaitReal([&] {
    vgrab_take_frames(engine);
    return Render(view).copy(picture) != first;
  }));
}

}  // namespace
}  // namespace kestrix
