// The live stacking group as a person sees it on a real X server before stacking
// starts: attached to a simulated camera opened by the capture engine through the
// camera library, "Enable" usable and unchecked, the stored choices shown and the
// counters and the status empty, in the default and the dark style.
#include <QAbstractButton>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "camera_attach.h"
#include "camera_livestack_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "dialog_texts.h"
#include "golden_image.h"
#include "profile_store.h"
#include "visual_style.h"

namespace kestrix::camera {
namespace {

namespace lg = livestack_group;

TEST(LiveStackOnScreen, AttachedAndIdleWithEmptyTexts) {
  vgrab::testing::RecordingEventSink sink;
  const std::vector<std::string> ids = testing::StartEngine(sink, OSTREL_LIBRARY);
  testing::EngineOstrelCamera camera;
  ASSERT_TRUE(camera.Open(ids, [](IcamCameraCalls&) { return true; })) << "OSTREL_SIMULATE names a camera";
  DialogRegistry registry;
  testing::RegisterStandIns(registry);
  RegisterLiveStackDialog(registry);
  MemoryProfileStore profile;
  // Choices other than the defaults, so the picture shows that they are read.
  profile.WriteProfileInt("LiveStack", "Number", 25);
  profile.WriteProfileInt("LiveStack", "Mode", 1);
  profile.WriteProfileInt("LiveStack", "Type", 1);
  CameraPaneSetup setup;
  setup.profile = &profile;
  setup.registry = &registry;
  setup.astronomy = true;
  const int previousStyle = CurrentUIStyle();
  for (int style : {0, kDarkUIStyle}) {
    SCOPED_TRACE(style);
    SelectUIStyle(style);
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Camera"), &window);
    auto* pane = new CCameraPane(setup, dock);
    DockCameraPane(dock, pane);
    pane->Create();
    testing::AttachEngineOstrel(*pane, camera);
    auto* dlg = dynamic_cast<CCameraLiveStackDlg*>(pane->Dialog("CCameraLiveStackDlg"));
    ASSERT_TRUE(dlg != nullptr && dlg->HasWindow());
    ASSERT_FALSE(dlg->Stacking());
    auto* enable = Control<QAbstractButton>(*dlg, lg::kEnable);
    ASSERT_TRUE(enable->isEnabled());
    ASSERT_FALSE(enable->isChecked());
    ASSERT_EQ(Control<QLineEdit>(*dlg, lg::kNumber)->text(), QStringLiteral("25"));
    for (int id : {lg::kInput, lg::kOutput, lg::kStatus})
      ASSERT_TRUE(ItemText(TemplateControlOf(*dlg, id)).isEmpty()) << id;
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.setCentralWidget(new QLabel(QStringLiteral("live view")));
    window.resize(560, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const std::string name = "camera_livestack_style" + std::to_string(style);
    EXPECT_TRUE(MatchesGolden(dlg->grab().toImage(), name.c_str()));
    pane->AttachCamera(LiveCameraInfo{});
    EXPECT_FALSE(enable->isEnabled()) << "without a camera";
  }
  SelectUIStyle(previousStyle);
  camera.Close();
  vgrab_fini();
}

}  // namespace
}  // namespace kestrix::camera
