// The standard form of the picture-option group as a person sees it on a real X
// server: attached to a simulated colour Ostrel camera opened by the capture engine
// through the camera library, with the negative picture on and the VNG method
// chosen, in the default and the dark style.
#include <QAbstractButton>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "camera_attach.h"
#include "camera_misc_dialogs.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "golden_image.h"
#include "profile_store.h"
#include "visual_style.h"

namespace kestrix::camera {
namespace {

TEST(PictureOptionsOnScreen, TheStandardFormOnAColourCamera) {
  vgrab::testing::RecordingEventSink sink;
  const std::vector<std::string> ids = testing::StartEngine(sink, OSTREL_LIBRARY);
  testing::EngineOstrelCamera camera;
  ASSERT_TRUE(camera.Open(ids, [](IcamCameraCalls&) { return true; })) << "OSTREL_SIMULATE names one colour model";
  DialogRegistry registry;
  testing::RegisterStandIns(registry);
  RegisterMiscDialogs(registry);
  MemoryProfileStore profile;
  CameraPaneSetup setup;
  setup.profile = &profile;
  setup.registry = &registry;
  const int previousStyle = CurrentUIStyle();
  for (int style : {0, kDarkUIStyle}) {
    SCOPED_TRACE(style);
    SelectUIStyle(style);
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Camera"), &window);
    auto* pane = new CCameraPane(setup, dock);
    DockCameraPane(dock, pane);
    pane->Create();
    IcamCameraCalls& c = *camera.calls;
    testing::AttachEngineOstrel(*pane, camera);
    auto* dlg = dynamic_cast<CCameraMiscMicroDlg*>(pane->Dialog("CCameraMiscMicroDlg"));
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->HasWindow());
    Control<QAbstractButton>(*dlg, misc_group::kDefaults)->click();
    Control<QAbstractButton>(*dlg, misc_group::kNegative)->click();
    QComboBox* demosaic = Control<QComboBox>(*dlg, misc_group::kDemosaic);
    demosaic->setCurrentIndex(2);
    demosaic->activated(2);
    int32_t method = -1, negative = -1;
    ASSERT_GE(c.get_Option(misc_group::kOptionDemosaic, &method), 0);
    ASSERT_EQ(method, 1);
    ASSERT_GE(c.get_Negative(&negative), 0);
    ASSERT_EQ(negative, 1);
    QCoreApplication::processEvents();
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.setCentralWidget(new QLabel(QStringLiteral("live view")));
    window.resize(560, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::string name = "camera_misc_micro_style" + std::to_string(style);
    EXPECT_TRUE(MatchesGolden(dlg->grab().toImage(), name.c_str()));
    c.put_Negative(0);
    pane->AttachCamera(LiveCameraInfo{});
  }
  SelectUIStyle(previousStyle);
  camera.Close();
  vgrab_fini();
}

}  // namespace
}  // namespace kestrix::camera
