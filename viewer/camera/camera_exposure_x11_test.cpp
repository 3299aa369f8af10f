// The exposure-and-gain group as a person sees it on a real X server: attached to
// a simulated colour Ostrel camera opened by the capture engine through the camera
// library, with a fixed exposure and gain, in the default and the dark style.
#include <QAbstractButton>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "camera_attach.h"
#include "camera_exposure_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "golden_image.h"
#include "profile_store.h"
#include "visual_style.h"

namespace kestrix::camera {
namespace {

TEST(ExposureOnScreen, TheGroupOfAnAttachedCameraWithAFixedExposure) {
  vgrab::testing::RecordingEventSink sink;
  const std::vector<std::string> ids = testing::StartEngine(sink, OSTREL_LIBRARY);
  testing::EngineOstrelCamera camera;
  ASSERT_TRUE(camera.Open(ids, [](IcamCameraCalls&) { return true; })) << "OSTREL_SIMULATE names one colour model";
  DialogRegistry registry;
  testing::RegisterStandIns(registry);
  RegisterExposureDialogs(registry);
  MemoryProfileStore profile;
  CameraPaneSetup setup;
  setup.profile = &profile;
  setup.registry = &registry;
  // The selected style outlives this test's windows, so it is saved here and put back after the
  // loop for whatever runs next.
  const int previousStyle = CurrentUIStyle();
  for (int style : {0, kDarkUIStyle}) {
    SCOPED_TRACE(style);
    // Chosen before the window and pane are built, so that the widgets of this pass are created
    // under the style being pictured.
    SelectUIStyle(style);
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Camera"), &window);
    auto* pane = new CCameraPane(setup, dock);
    DockCameraPane(dock, pane);
    pane->Create();
    IcamCameraCalls& c = *camera.calls;
    // Automatic exposure goes off before GatherOstrelAnswers reads the camera, so the attachment
    // starts from a fixed exposure.
    ASSERT_GE(c.put_AutoExpoEnable(0), 0);
    const CCameraPane::AttachInput in{uint64_t(reinterpret_cast<uintptr_t>(camera.handle.get())), camera.object,
                                      kOstrelCamera, 0, c.query_Model()};
    const OstrelAnswers answers = GatherOstrelAnswers(c, false);
    pane->AttachCamera(in, [&answers](CameraPaneState& s) {
      ApplyOstrelProbe(answers, s);
      s.panelVariant = 0;
    });
    auto* dlg = dynamic_cast<CCameraExposureBaseDlg*>(pane->Dialog("CCameraExposureDlg"));
    ASSERT_NE(dlg, nullptr);
    uint16_t gmin = 0, gmax = 0, gpreset = 0;
    ASSERT_GE(c.get_ExpoAGainRange(&gmin, &gmax, &gpreset), 0);
    // The gain is twice the range's minimum, capped at its maximum: a minimum of 100 asks for 200,
    // or for 150 if the range ends there.
    dlg->SetExposureGain(20'000, std::min<unsigned>(gmax, gmin * 2u));
    ASSERT_GE(c.put_AutoExpoTarget(120), 0);
    QCoreApplication::processEvents();
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.setCentralWidget(new QLabel(QStringLiteral("live view")));
    window.resize(560, 640);
    window.show();
    // The picture is taken only once the window is exposed, with the dialog laid out at the
    // window's fixed size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Each style is compared with its own picture; style 0 uses camera_exposure_style0.
    const std::string name = "camera_exposure_style" + std::to_string(style);
    EXPECT_TRUE(MatchesGolden(dlg->grab().toImage(), name.c_str()));
    // An empty LiveCameraInfo replaces the attachment before the window takes dock and pane down
    // with it; the camera stays open for the next pass.
    pane->AttachCamera(LiveCameraInfo{});
  }
  SelectUIStyle(previousStyle);
  camera.Close();
  vgrab_fini();
}

}  // namespace
}  // namespace kestrix::camera
