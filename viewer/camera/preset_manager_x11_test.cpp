// The preset manager as a person sees it on a real X server: two presets stored in a
// simulated Ostrel camera through the camera library, listed by the manager, in the
// default and the dark style.
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>

#include "camera_test_engine.h"
#include "golden_image.h"
#include "icam_camera_calls.h"
#include "preset_manager_dialog.h"
#include "visual_style.h"

namespace kestrix::camera {
namespace {

TEST(PresetManagerOnScreen, TwoStoredPresetsAreListed) {
  vgrab::testing::RecordingEventSink sink;
  const std::vector<std::string> ids = testing::StartEngine(sink, OSTREL_LIBRARY);
  testing::EngineOstrelCamera camera;
  ASSERT_TRUE(camera.Open(ids, [](IcamCameraCalls& c) { return c.query_Model() != nullptr; }));
  PresetCalls* presets = camera.calls->Preset();
  ASSERT_NE(presets, nullptr);
  ASSERT_GE(presets->put_Presets(nullptr, 0), 0);
  ASSERT_GE(presets->add_Preset("Daylight"), 0);
  ASSERT_GE(presets->add_Preset("Fluorescence & dark field"), 0);
  const int previous = CurrentUIStyle();
  for (int style : {0, kDarkUIStyle}) {
    SCOPED_TRACE(style);
    SelectUIStyle(style);
    CPresetManDlg manager(presets, {}, PresetDialogServices{});
    manager.resize(360, 240);
    manager.Select(1);
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
    ASSERT_EQ(manager.List()->topLevelItemCount(), 2);
    const std::string name = "preset_manager_style" + std::to_string(style);
    EXPECT_TRUE(MatchesGolden(manager.grab().toImage(), name.c_str()));
  }
  SelectUIStyle(previous);
  camera.Close();
  vgrab_fini();
}

}  // namespace
}  // namespace kestrix::camera
