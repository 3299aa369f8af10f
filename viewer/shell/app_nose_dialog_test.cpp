// The started program with a simulated colour camera (OSTREL_SIMULATE=SIM-M15D3): the
// Nosepieces command opens one window at a time; its Calibrate button waits for a live
// window and then calibrates the chosen objective on it, into the window's copy of
// the table; a calibration that ends after the window has gone writes nothing; OK
// without a vendor takes the objectives out of the toolbar's calibration box.
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <functional>

#include "app_commands.h"
#include "frame_live_commands.h"
#include "main_frame.h"
#include "nose_dialog.h"
#include "startup_fixture.h"
#include "test_message_sink.h"
#include "view/calibrate_dialog.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "win/clock.h"

namespace kestrix {
namespace {

class NoseDialogStartupTest : public StartupTest {
 protected:
  NoseDialogStartupTest() { sink_.answerYes = true; }
  // The live window's zoom question is answered Yes.
  RecordingMessageSink sink_;
  static void Select(CNoseDlg& dialog, int row) {
    dialog.Objectives()->clearSelection();
    dialog.Objectives()->topLevelItem(row)->setSelected(true);
  }
};

TEST_F(NoseDialogStartupTest, CalibrateWaitsForTheLiveWindowAndCalibratesTheChosenObjectiveOnIt) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* main = state_.main_frame.get();
  auto* commands = main->findChild<AppCommands*>();
  ASSERT_NE(commands, nullptr);
  main->Action(kNosepiecesCmd)->trigger();
  QPointer<CNoseDlg> dialog = qobject_cast<CNoseDlg*>(commands->NosepieceDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  main->Action(kNosepiecesCmd)->trigger();
  EXPECT_EQ(main->findChildren<CNoseDlg*>().size(), 1) << "one window at a time";

  // Without a live window there is nothing to calibrate on.
  Select(*dialog, 1);
  EXPECT_TRUE(dialog->RenameButton()->isEnabled());
  EXPECT_FALSE(dialog->CalibrateButton()->isEnabled());

  FrameLiveCommands* live = FrameLiveCommands::Of(main);
  ASSERT_NE(live, nullptr);
  main->Action(31201)->trigger();
  ASSERT_TRUE(WaitFor([&] { return live->CurrentCameraView() != nullptr; }));
  auto* frame = qobject_cast<CScopeFrame*>(live->CurrentCameraView()->Window());
  ASSERT_NE(frame, nullptr);
  Select(*dialog, 1);
  ASSERT_TRUE(dialog->CalibrateButton()->isEnabled());
  dialog->CalibrateButton()->click();
  CCalibrateDlg* calibration = frame->View()->CalibrationDialog();
  ASSERT_NE(calibration, nullptr);
  EXPECT_EQ(calibration->Name()->currentText(), QStringLiteral("#2"));
  TheViewServices().calibration.measuredLine(frame->View(), 0, 0, 30, 40);
  calibration->Length()->setText(QStringLiteral("1"));
  calibration->accept();
  EXPECT_GT(dialog->WorkingTable().vec[1].xy, 0);
  EXPECT_EQ(dialog->WorkingTable().vec[0].xy, 0);
  EXPECT_FALSE(dialog->Objectives()->topLevelItem(1)->text(1).isEmpty()) << "the row shows the new resolution";
  ASSERT_TRUE(state_.measure.nosepiece.table);
  EXPECT_TRUE(state_.measure.nosepiece.table->vec.empty()) << "the live table waits for OK";

  // A calibration still open when the window closes finds no table to write to.
  WaitFor([&] { return frame->View()->CalibrationDialog() == nullptr; });
  Select(*dialog, 0);
  dialog->CalibrateButton()->click();
  calibration = frame->View()->CalibrationDialog();
  ASSERT_NE(calibration, nullptr);
  dialog->reject();
  WaitFor([&] { return dialog.isNull(); });
  ASSERT_TRUE(dialog.isNull());
  EXPECT_EQ(commands->NosepieceDialog(), nullptr);
  TheViewServices().calibration.measuredLine(frame->View(), 0, 0, 30, 40);
  calibration->Length()->setText(QStringLiteral("1"));
  calibration->accept();
  EXPECT_TRUE(state_.measure.nosepiece.table->vec.empty());

  // The command makes a new window once the old one has gone.
  main->Action(kNosepiecesCmd)->trigger();
  EXPECT_NE(commands->NosepieceDialog(), nullptr);
  TheViewServices().calibration.measuredLine = {};
}


TEST_F(NoseDialogStartupTest, OkWithoutAVendorTakesTheObjectivesOutOfTheCalibrationBox) {
  WriteBranding("", "<nose vendor=\"halvane\"/>");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* main = state_.main_frame.get();
  NosepieceTable active;
  active.vendor = "halvane";
  active.com = QStringLiteral("ttyS0");
  active.vec = {{0, QStringLiteral("10X"), {}}, {0, QStringLiteral("40X"), {}}};
  state_.measure.nosepiece.table = active;
  QCoreApplication::postEvent(main, new FrameMessage(kCalibrationChanged, 1));
  auto* holder = main->findChild<QWidgetAction*>(QStringLiteral("31075"));
  ASSERT_NE(holder, nullptr);
  auto* box = qobject_cast<QComboBox*>(holder->defaultWidget());
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(WaitFor([&] { return box->findText(QStringLiteral("40X")) >= 0; }));

  main->Action(kNosepiecesCmd)->trigger();
  auto* dialog = qobject_cast<CNoseDlg*>(main->findChild<AppCommands*>()->NosepieceDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Vendors()->currentIndex(), 1) << "the branding's vendor is listed and chosen";
  dialog->Vendors()->setCurrentIndex(0);
  dialog->accept();
  EXPECT_FALSE(state_.measure.nosepiece.table->IsActive());
  EXPECT_TRUE(WaitFor([&] { return box->findText(QStringLiteral("40X")) < 0; }));
}

}  // namespace
}  // namespace kestrix
