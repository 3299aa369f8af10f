// The dialog base: its creation order, a missing template, the shared state read at
// every use, and the focus leaving a hidden dialog.
#include "camera_base_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "camera_test_dialogs.h"
#include "dialog_template.h"

namespace kestrix::camera {
namespace {

using testing::LoggingDlg;

TEST(CameraBaseDialog, CreationRunsTheBaseCallsInOrderAroundTranslationAndAnchors) {
  CameraPaneState state;
  QWidget host;
  LoggingDlg dlg(&state, "IDD_ADDRESS", {{1, kAnchorMove}});
  ASSERT_TRUE(dlg.CreateFromTemplate(kTemplateAddress, &host));
  // The title is the template's translated caption: empty before translation.
  EXPECT_EQ(dlg.log, (QStringList{QStringLiteral("PrepareControls [|free]"),
                                  QStringLiteral("InitControls [Address|anchored]"),
                                  QStringLiteral("UpdateFromCamera [Address|anchored]")}));
  EXPECT_EQ(dlg.parentWidget(), &host);
  EXPECT_FALSE(dlg.isWindow());
  EXPECT_TRUE(dlg.HasWindow());
  const QWidget* ok = FindControl(dlg, 1);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(dlg.anchorLayout().Anchors()[0].initial, testing::RectOf(*ok));
}

TEST(CameraBaseDialog, AWindowThatExistsIsReusedUnchanged) {
  CameraPaneState state;
  QWidget host, other;
  LoggingDlg dlg(&state, "IDD_ADDRESS");
  ASSERT_TRUE(dlg.CreateFromTemplate(kTemplateAddress, &host));
  dlg.log.clear();
  EXPECT_TRUE(dlg.CreateFromTemplate(kTemplateGigenet, &other));
  EXPECT_TRUE(dlg.log.isEmpty());
  EXPECT_EQ(dlg.parentWidget(), &host);
  EXPECT_EQ(FindControl(dlg, 2003), nullptr);
}

TEST(CameraBaseDialog, WithoutATemplateNoWindowIsMade) {
  CameraPaneState state;
  QWidget host;
  LoggingDlg dlg(&state, "IDD_NONE");
  EXPECT_EQ(FindDialogTemplate(999999), nullptr);
  EXPECT_FALSE(dlg.CreateFromTemplate(999999, &host));
  EXPECT_FALSE(dlg.HasWindow());
  EXPECT_TRUE(dlg.log.isEmpty());
}

TEST(CameraBaseDialog, ReadsThePanesStateAtEveryUse) {
  CameraPaneState state;
  LoggingDlg dlg(&state, "IDD_ADDRESS");
  EXPECT_EQ(dlg.kind(), kNoCamera);
  EXPECT_EQ(dlg.formatClass(), 1);
  state.kind = kEngineDevice;
  state.engineHandle = 0x1234;
  state.familyFlags = kFamilyHis | kFamilyFocusAf;
  state.activity = kActivityVideoRecording;
  state.isColor = 0;
  state.formatClass = 3;
  state.varnixInfo.flags = 0x40;
  state.modelInfo.flag = 0x400;
  EXPECT_EQ(dlg.kind(), kEngineDevice);
  EXPECT_EQ(dlg.engineHandle(), 0x1234u);
  EXPECT_EQ(dlg.familyFlags(), kFamilyHis | kFamilyFocusAf);
  EXPECT_EQ(dlg.activity(), kActivityVideoRecording);
  EXPECT_EQ(dlg.isColor(), 0);
  EXPECT_EQ(dlg.formatClass(), 3);
  EXPECT_EQ(dlg.varnixInfo().flags, 0x40u);
  EXPECT_EQ(dlg.modelInfo().flag, 0x400u);
  state.ClearDeviceBlocks();
  EXPECT_EQ(dlg.varnixInfo().flags, 0u);
  EXPECT_EQ(dlg.modelInfo().flag, 0u);
}

// A shown dialog in an active host, with a button outside it that could take the focus.
class ShownDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    outside_.setGeometry(0, 200, 80, 24);
    ASSERT_TRUE(dlg_.CreateFromTemplate(kTemplateAddress, &host_));
    host_.resize(300, 260);
    host_.show();
    dlg_.show();
    QApplication::setActiveWindow(&host_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
  }

  CameraPaneState state_;
  QWidget host_;
  QPushButton outside_{QStringLiteral("outside"), &host_};
  LoggingDlg dlg_{&state_, "IDD_ADDRESS"};
};

TEST_F(ShownDialog, HidingItWhileItsEditHasTheFocusLeavesNoFocus) {
  auto* edit = qobject_cast<QLineEdit*>(FindControl(dlg_, 1039));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), edit);
  dlg_.hide();
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(ShownDialog, HidingItWithoutTheFocusLeavesTheFocusWhereItIs) {
  outside_.setFocus();
  dlg_.hide();
  EXPECT_EQ(QApplication::focusWidget(), &outside_);
}

}  // namespace
}  // namespace kestrix::camera
