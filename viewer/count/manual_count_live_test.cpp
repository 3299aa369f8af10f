// Manual counting on a live view of a simulated camera through the real camera library
// and the capture engine: "&Manual..." is there once the engine can grab, and clicks
// mark live-frame pixels. The waits are real, with generous bounds.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "manual_count_dialog.h"
#include "profile_store.h"
#include "testing/engine_test_env.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"
#include "view/segmentation_display.h"
#include "win/clock.h"

namespace kestrix {
namespace {

template <class Ready>
bool WaitReal(Ready ready) {
  // One minute at most, polled every 5 ms. The condition is tested before the clock, so one that
  // holds at once costs no sleep.
  const uint64_t until = win::SteadyMs() + 60000;
  while (!ready()) {
    if (win::SteadyMs() > until) return false;
    win::SleepMs(5);
  }
  return true;
}

class ManualCountLive : public testing::Test {
 protected:
  void SetUp() override {
    VgrabInitRecord r{};
    std::copy(std::begin(vgrab::testing::kMessages), std::end(vgrab::testing::kMessages), r.messages);
    r.sink = &sink;
    r.camera_library = OSTREL_LIBRARY;
    vgrab_init(&r);
  }
  // The order counts: the dialog goes first, then the device handle, and the library is shut down
  // after the device is closed. Deleting a null dialog is harmless, so a test that failed early
  // can end here too.
  void TearDown() override {
    delete ManualCountDialog();
    handle.reset();
    vgrab_fini();
    ResetLiveGeometry();
  }
  HVgrab OpenFirstCamera() {
    // A copy, because the device list is freed before the id is used; it also has to outlive
    // `record`, which borrows its characters. It stays empty when no device of kind 1 is listed,
    // and the caller gets null.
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

  vgrab::testing::RecordingEventSink sink;
  vgrab::testing::Handle handle;
};

TEST_F(ManualCountLive, ManualCountingOpensWhileTheEngineCanGrabAndMarksLiveFramePixels) {
  HVgrab engine = OpenFirstCamera();
  ASSERT_NE(engine, nullptr) << "no simulated camera in the library's list";
  ResetLiveGeometry();
  MemoryProfileStore profile;
  ViewServices services;
  services.live.engine = [engine](const CScopeView*) { return engine; };
  InstallManualCountHooks(services, &profile);
  CScopeView view(nullptr, kVideoKind, &services);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.show();
  view.resize(240, 200);
  EXPECT_EQ(SegmentationCommandEnabled(view, kCmdManualCount), false) << "nothing to grab before the start";

  ASSERT_EQ(vgrab_start(engine, 4, 3, 0), 0);
  int32_t width = 0, height = 0;
  ASSERT_EQ(vgrab_video_size(engine, &width, &height), 0);
  LiveGeometry& g = TheLiveGeometry();
  g.videoWidth = width;
  g.videoHeight = height;
  // Rounded up, so the picture is at most 160 pixels wide and fits the 240-pixel view: a width of
  // 640 gives 799 / 160 = 4, one of 1000 gives 7 and about 142 pixels.
  g.zoomPicture = (width + 159) / 160;  // about 160 pixels wide on screen
  view.UpdateImageLayout(1);
  ASSERT_TRUE(WaitReal([&] { return vgrab_take_frames(engine) > 0 && vgrab_can_grab(engine, 0) != 0; }));
  ASSERT_EQ(SegmentationCommandEnabled(view, kCmdManualCount), true);
  ASSERT_TRUE(RunSegmentationCommand(view, kCmdManualCount));
  CCountManualDlg* d = ManualCountDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->View(), &view);
  d->setAttribute(Qt::WA_DontShowOnScreen);
  d->AddClass(QStringLiteral("cell"), 0x0000FF, 3, kMarkSquare);

  const RECT r = view.GetImageRect();
  const ViewPoint s = view.ScrollPosition();
  // The image rectangle is in scrolled coordinates; taking the scroll position off gives viewport
  // ones. The click lies 10 right and 6 down from the picture's corner, which at a zoomPicture of
  // 4 is frame pixel (40, 24).
  const QPoint client(r.left - s.x + 10, r.top - s.y + 6);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, client);
  ASSERT_EQ(d->Classes()[0].marks.size(), 1u);
  EXPECT_EQ(d->Classes()[0].marks[0], (ViewPoint{10 * g.zoomPicture, 6 * g.zoomPicture}));
  EXPECT_EQ(SegmentationCommandEnabled(view, kCmdManualCount), false) << "the dialog is attached already";
}

}  // namespace
}  // namespace kestrix
