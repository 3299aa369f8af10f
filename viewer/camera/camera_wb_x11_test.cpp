// The temperature-and-tint white-balance group as a person sees it on a real X
// server: attached to a simulated colour Ostrel camera opened by the capture engine
// through the camera library, after Defaults (6503 K, tint 1000), in the default and
// the dark style.
#include <QAbstractButton>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "camera_attach.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "camera_wb_dialogs.h"
#include "dialog_template.h"
#include "golden_image.h"
#include "profile_store.h"
#include "visual_style.h"

namespace kestrix::camera {
namespace {

// Both rounds share one opened camera, registry and profile, while each builds its own window,
// dock and pane. Temperature and tint are checked as numbers before the picture is compared, so a
// wrong default fails as a value and not as a pixel difference.
TEST(WhiteBalanceOnScreen, TheTemperatureAndTintGroupAfterDefaults) {
  vgrab::testing::RecordingEventSink sink;
  const std::vector<std::string> ids = testing::StartEngine(sink, OSTREL_LIBRARY);
  testing::EngineOstrelCamera camera;
  ASSERT_TRUE(camera.Open(ids, [](IcamCameraCalls&) { return true; })) << "OSTREL_SIMULATE names one colour model";
  DialogRegistry registry;
  testing::RegisterStandIns(registry);
  RegisterWhiteBalanceDialogs(registry);
  MemoryProfileStore profile;
  CameraPaneSetup setup;
  setup.profile = &profile;
  setup.registry = &registry;
  const int previousStyle = CurrentUIStyle();
  for (int style : {0, kDarkUIStyle}) {
    SCOPED_TRACE(style);
    // The style is selected before any widget of the round exists, so the whole pane is built
    // under it.
    SelectUIStyle(style);
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Camera"), &window);
    auto* pane = new CCameraPane(setup, dock);
    DockCameraPane(dock, pane);
    pane->Create();
    IcamCameraCalls& c = *camera.calls;
    testing::AttachEngineOstrel(*pane, camera);
    auto* dlg = dynamic_cast<CCameraWBTemptintDlg*>(pane->Dialog("CCameraWBTemptintDlg"));
    ASSERT_NE(dlg, nullptr);
    Control<QAbstractButton>(*dlg, wb_group::kDefaults)->click();
    int32_t temp = 0, tint = 0;
    ASSERT_GE(c.get_TempTint(&temp, &tint), 0);
    ASSERT_EQ(temp, 6503);
    ASSERT_EQ(tint, 1000);
    // Events queued by the click are handled here, before the group is shown and grabbed.
    QCoreApplication::processEvents();
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.setCentralWidget(new QLabel(QStringLiteral("live view")));
    window.resize(560, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Each style is compared under its own name, such as camera_wb_temptint_style0 for the first
    // round.
    const std::string name = "camera_wb_temptint_style" + std::to_string(style);
    EXPECT_TRUE(MatchesGolden(dlg->grab().toImage(), name.c_str()));
    // The window goes at the end of the round while the camera stays open for the next, so the
    // pane is given an empty camera info first.
    pane->AttachCamera(LiveCameraInfo{});
  }
  SelectUIStyle(previousStyle);
  // The camera closes while the engine is still running; vgrab_fini comes last.
  camera.Close();
  vgrab_fini();
}

}  // namespace
}  // namespace kestrix::camera
