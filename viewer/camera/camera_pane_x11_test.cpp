// The camera pane as a person sees it on a real X server: in its dock, with a
// simulated colour Ostrel camera opened by the capture engine through the camera
// library and attached (the dialogs of the later groups are stand-ins showing their
// class names), in the default and the dark style.
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "golden_image.h"
#include "icam_camera_calls.h"
#include "profile_store.h"
#include "camera_test_engine.h"
#include "visual_style.h"

namespace kestrix::camera {
namespace {

class PaneOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ids_ = testing::StartEngine(sink_, OSTREL_LIBRARY);
    testing::RegisterStandIns(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    previousStyle_ = CurrentUIStyle();
  }
  void TearDown() override {
    SelectUIStyle(previousStyle_);
    handle_.reset();
    vgrab_fini();
  }

  vgrab::testing::RecordingEventSink sink_;
  vgrab::testing::Handle handle_;
  std::vector<std::string> ids_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  int previousStyle_ = 0;
};

TEST_F(PaneOnScreen, TheAttachedColourCameraShowsItsGroups) {
  ASSERT_EQ(ids_.size(), 1u) << "OSTREL_SIMULATE names one colour model";
  const CaptureSource record{ids_[0].c_str(), "camera", 1, 0, nullptr};
  handle_.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, -1, &record));
  ASSERT_NE(handle_, nullptr);
  ASSERT_EQ(vgrab_start(handle_.get(), 4, 3, 0), 0);
  void* object = vgrab_get_interface(handle_.get(), nullptr);
  ASSERT_NE(object, nullptr);
  for (int style : {0, kDarkUIStyle}) {
    SCOPED_TRACE(style);
    SelectUIStyle(style);
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Camera"), &window);
    auto* pane = new CCameraPane(setup_, dock);
    DockCameraPane(dock, pane);
    pane->Create();
    pane->RefreshCameraList({QStringLiteral("SIMCMOS")});
    LiveCameraInfo live;
    live.engine = handle_.get();
    live.camera = object;
    live.kind = int(kOstrelCamera);
    pane->AttachCamera(live);
    ASSERT_EQ(pane->State().panelVariant, 0);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.setCentralWidget(new QLabel(QStringLiteral("live view")));
    window.resize(560, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::string name = "camera_pane_style" + std::to_string(style);
    EXPECT_TRUE(MatchesGolden(dock->grab().toImage(), name.c_str()));
    pane->AttachCamera(LiveCameraInfo{});
  }
  IcamCameraCalls(object).ReleaseHandle();
}

}  // namespace
}  // namespace kestrix::camera
