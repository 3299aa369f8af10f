// The capture and trigger group of the still-list variant as a person sees it on a
// real X server: attached to a simulated trigger camera opened by the capture engine
// through the camera library, once in video mode and once in software-trigger mode.
#include <QAbstractButton>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "camera_attach.h"
#include "camera_pane.h"
#include "camera_panes.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "camera_trigger_dialog.h"
#include "dialog_template.h"
#include "golden_image.h"
#include "profile_store.h"

namespace kestrix::camera {
namespace {

namespace tg = trigger_group;

// Both pictures come from one window and one attached camera: the video state is compared first,
// then the radio click changes the same dialog for the second.
TEST(TriggerGroupOnScreen, TheStillListVariantInVideoAndInSoftwareTriggerMode) {
  vgrab::testing::RecordingEventSink sink;
  const std::vector<std::string> ids = testing::StartEngine(sink, OSTREL_LIBRARY);
  testing::EngineOstrelCamera camera;
  // The null check comes first so that a camera giving no model is turned down before its flags
  // are read.
  ASSERT_TRUE(camera.Open(ids, [](IcamCameraCalls& c) {
    const ModelInfo* m = c.query_Model();
    return m != nullptr && (m->flag & kModelSoftwareTrigger) != 0;
  })) << "OSTREL_SIMULATE names a model with a software trigger";
  DialogRegistry registry;
  testing::RegisterStandIns(registry);
  RegisterTriggerDialogs(registry);
  MemoryProfileStore profile;
  CameraPaneSetup setup;
  setup.profile = &profile;
  setup.registry = &registry;
  // The trigger state is shared by the whole process, so a mode left by an earlier test would
  // otherwise show in the video picture.
  TheTriggerState().mode = 0;
  // Declared after the profile, registry and setup, so the window and its child dock are destroyed
  // while those still exist.
  QMainWindow window;
  auto* dock = new QDockWidget(QStringLiteral("Camera"), &window);
  auto* pane = new CCameraPane(setup, dock);
  DockCameraPane(dock, pane);
  pane->Create();
  IcamCameraCalls& c = *camera.calls;
  // Auto exposure goes off before the time is set, and both come before the answers are gathered,
  // so the attach starts from a fixed exposure.
  ASSERT_GE(c.put_AutoExpoEnable(0), 0);
  ASSERT_GE(c.put_ModeTime(1, 1'002'503), 0);
  const CCameraPane::AttachInput in{uint64_t(reinterpret_cast<uintptr_t>(camera.handle.get())), camera.object,
                                    kOstrelCamera, 0, c.query_Model()};
  const OstrelAnswers answers = GatherOstrelAnswers(c, false);
  pane->AttachCamera(in, [&answers](CameraPaneState& s) {
    ApplyOstrelProbe(answers, s);
    // Set after the probe's answers are applied, so that the probe cannot overwrite the chosen
    // variant.
    s.panelVariant = 13;
  });
  auto* dlg = dynamic_cast<CCameraTriggerDlg*>(pane->Dialog("CCameraTriggerDlgB"));
  ASSERT_TRUE(dlg != nullptr && dlg->HasWindow());
  window.addDockWidget(Qt::LeftDockWidgetArea, dock);
  window.setCentralWidget(new QLabel(QStringLiteral("live view")));
  window.resize(560, 720);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const DialogTemplate* templ = dlg->FindTemplate(kTemplateTriggerB);
  ASSERT_NE(templ, nullptr);
  auto designed = [&](int id) {
    for (const TemplateControl& row : templ->controls)
      if (row.id == id) return QRect(row.x, row.y, row.width, row.height);
    // An id without a row gives a null rectangle, whose bottom is -1.
    return QRect();
  };
  // The trigger block where the video block is, the dialog shorter by the trigger
  // block's overhang in the template.
  EXPECT_EQ(TemplateControlOf(*dlg, tg::kSourceLabel)->y(), TemplateControlOf(*dlg, tg::kAutoBox)->y());
  // QRect::bottom() is y + height - 1, but the -1 cancels in the difference: rows ending at 300
  // and 260 give 299 - 259, a dialog 40 shorter.
  EXPECT_EQ(dlg->height(), templ->height - (designed(tg::kMultiple).bottom() - designed(tg::kDefaults).bottom()));
  QCoreApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dlg->grab().toImage(), "camera_trigger_video"));

  // The source is chosen while still in video mode, so the click below already enters trigger mode
  // with the software source.
  if (dlg->HasIoLines()) Control<QComboBox>(*dlg, tg::kSource)->setCurrentIndex(kIoSoftwareSource);
  Control<QAbstractButton>(*dlg, tg::kTriggerRadio)->click();
  ASSERT_EQ(TheTriggerState().Mode(), 1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dlg->grab().toImage(), "camera_trigger_software"));

  Control<QAbstractButton>(*dlg, tg::kVideoRadio)->click();
  // Attaching an empty camera record comes before the close, since the pane outlives the camera
  // here; the engine is shut down last.
  pane->AttachCamera(LiveCameraInfo{});
  camera.Close();
  vgrab_fini();
}

}  // namespace
}  // namespace kestrix::camera
