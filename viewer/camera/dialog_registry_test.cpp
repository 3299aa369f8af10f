#include "dialog_registry.h"

#include <gtest/gtest.h>

#include "camera_test_dialogs.h"

namespace kestrix::camera {
namespace {

TEST(DialogRegistry, MakesRegisteredClassesOverThePanesStateAndNothingElse) {
  CameraPaneState state;
  DialogRegistry registry;
  registry.Register("CCameraFlipDlg", [](const CameraPaneState* s) {
    return std::make_unique<testing::LoggingDlg>(s, "IDD_CAMERAFLIP");
  });
  registry.Register("CCameraRotateDlg", nullptr);  // known, but nothing to make

  EXPECT_TRUE(registry.Has("CCameraFlipDlg"));
  EXPECT_FALSE(registry.Has("CCameraRotateDlg"));
  EXPECT_FALSE(registry.Has("CCameraSampleDlg"));
  EXPECT_EQ(registry.Create("CCameraSampleDlg", &state), nullptr);
  EXPECT_EQ(registry.Create("CCameraRotateDlg", &state), nullptr);

  auto dlg = registry.Create("CCameraFlipDlg", &state);
  ASSERT_NE(dlg, nullptr);
  EXPECT_STREQ(dlg->GetTemplateName(), "IDD_CAMERAFLIP");
  state.kind = kOstrelCamera;
  EXPECT_EQ(dlg->kind(), kOstrelCamera);
}

TEST(DialogRegistry, ALaterRegistrationReplacesTheFirst) {
  CameraPaneState state;
  DialogRegistry registry;
  registry.Register("CCameraFlipDlg", [](const CameraPaneState* s) {
    return std::make_unique<testing::LoggingDlg>(s, "first");
  });
  registry.Register("CCameraFlipDlg", [](const CameraPaneState* s) {
    return std::make_unique<testing::LoggingDlg>(s, "second");
  });
  EXPECT_STREQ(registry.Create("CCameraFlipDlg", &state)->GetTemplateName(), "second");
}

}  // namespace
}  // namespace kestrix::camera
