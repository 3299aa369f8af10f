// The started program's image-processing settings: the Setup menu's Auto Correction
// opens its dialog on the main frame over the user's profile.
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "adjust_dialogs.h"
#include "app.h"
#include "main_frame_menus.h"
#include "modal_helper.h"
#include "num_edit.h"
#include "startup_fixture.h"

namespace kestrix {
namespace {

TEST_F(StartupTest, AutoCorrectionFromTheSetupMenuEditsTheStoredClippingFractions) {
  WriteBranding("");
  profile_.WriteProfileInt("pddll/Adjust", "low_contrast", 120);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  ASSERT_TRUE(state_.image_settings.IsOpen());
  CMainFrame* frame = state_.main_frame.get();
  QCoreApplication::processEvents();
  QAction* setup = frame->menuBar()->actions().at(kSetupPosition);
  ASSERT_NE(setup->menu(), nullptr);
  EXPECT_TRUE(setup->isVisible());
  QAction* command = frame->Action(kCmdAutoCorrection);
  EXPECT_TRUE(setup->menu()->actions().contains(command));
  EXPECT_EQ(command->text(), QStringLiteral("&Auto Correction..."));

  QString shown;
  QWidget* owner = nullptr;
  bool opened = false;
  WhenModalOpens([&](QDialog* dialog) {
    auto* clipping = qobject_cast<CAutoClippingDlg*>(dialog);
    if (!clipping) return dialog->reject();
    opened = true;
    owner = clipping->parentWidget();
    shown = clipping->Edit(2)->text();
    clipping->Edit(0)->setText(QStringLiteral("0.0029"));
    clipping->accept();
  });
  command->trigger();
  EXPECT_TRUE(opened);
  EXPECT_EQ(owner, frame);
  EXPECT_EQ(shown, QStringLiteral("0.012"));
  EXPECT_EQ(profile_.GetProfileInt("pddll/Adjust", "low_level", -1), 29);
  EXPECT_EQ(profile_.GetProfileInt("pddll/Adjust", "low_contrast", -1), 120);
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
