// The filter-wheel group as a person sees it on a real X server: a simulated colour
// camera opened by the capture engine and the simulated wheel beside it, which the
// group finds and opens itself through the camera library's list and open, in the
// default and the dark style.
#include <dlfcn.h>

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "camera_attach.h"
#include "camera_fw_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "golden_image.h"
#include "profile_store.h"
#include "visual_style.h"

namespace kestrix::camera {
namespace {

// The body runs the same checks and one picture comparison for each of the two styles, with a
// single camera opened once for both passes.
TEST(FilterWheelOnScreen, SevenSlotsWithTheMarkOnTheFirst) {
  vgrab::testing::RecordingEventSink sink;
  const std::vector<std::string> ids = testing::StartEngine(sink, OSTREL_LIBRARY);
  testing::EngineOstrelCamera camera;
  // The predicate takes the first model without the filter-wheel flag, which leaves the wheel
  // itself unopened for the group to find.
  ASSERT_TRUE(camera.Open(ids, [](IcamCameraCalls& c) {
    const ModelInfo* m = c.query_Model();
    return m != nullptr && (m->flag & fw_group::kFlagFilterWheel) == 0;
  })) << "OSTREL_SIMULATE names a camera beside the wheel";
  // The handle stays open to the end of the test, because the setup keeps raw function pointers
  // looked up in it.
  void* library = dlopen(OSTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  DialogRegistry registry;
  testing::RegisterStandIns(registry);
  RegisterFilterWheelDialog(registry);
  MemoryProfileStore profile;
  // Three of the seven slots get a name, so the picture covers named and unnamed slots together.
  profile.WriteProfileString("Fw", "Name1", "Red");
  profile.WriteProfileString("Fw", "Name2", "Green");
  profile.WriteProfileString("Fw", "Name3", "Blue");
  CameraPaneSetup setup;
  setup.profile = &profile;
  setup.registry = &registry;
  setup.filterWheelConnected = [] { return true; };
  setup.enumerateDevices = reinterpret_cast<EnumerateDevices>(dlsym(library, "Ostrel_EnumV2"));
  setup.openDeviceById = reinterpret_cast<OpenDeviceById>(dlsym(library, "Ostrel_Open"));
  ASSERT_TRUE(setup.enumerateDevices != nullptr && setup.openDeviceById != nullptr);
  const int previousStyle = CurrentUIStyle();
  for (int style : {0, kDarkUIStyle}) {
    SCOPED_TRACE(style);
    SelectUIStyle(style);
    // Window, dock and pane are built anew in each pass, after the style is selected, so every
    // widget is created under that style.
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Camera"), &window);
    auto* pane = new CCameraPane(setup, dock);
    DockCameraPane(dock, pane);
    pane->Create();
    testing::AttachEngineOstrel(*pane, camera, [](CameraPaneState& s) { s.caps.Fw = 1; });
    auto* dlg = dynamic_cast<CCameraFwDlg*>(pane->Dialog("CCameraFwDlg"));
    ASSERT_TRUE(dlg != nullptr && dlg->HasWindow());
    // The wheel's state is asserted before the picture is taken, so a wheel that did not open
    // fails here and not as a picture difference.
    ASSERT_TRUE(dlg->WheelOpen());
    ASSERT_EQ(dlg->SlotCount(), 7);
    ASSERT_TRUE(dlg->Marked(0));
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.setCentralWidget(new QLabel(QStringLiteral("live view")));
    window.resize(560, 640);
    window.show();
    // The grab waits until the window is exposed and the queued events have run, or it could catch
    // an unfinished layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const std::string name = "camera_fw_style" + std::to_string(style);
    // A differing picture does not end the test: the close check below and the second style still
    // run.
    EXPECT_TRUE(MatchesGolden(dlg->grab().toImage(), name.c_str()));
    // An empty camera info stands for no camera. The group must then close the wheel, and the next
    // pass opens it again.
    pane->AttachCamera(LiveCameraInfo{});
    EXPECT_FALSE(dlg->WheelOpen());
  }
  SelectUIStyle(previousStyle);
  camera.Close();
  vgrab_fini();
}

}  // namespace
}  // namespace kestrix::camera
