// Command 31402 on a real live view of a simulated camera with an ST4 guide port,
// through the real camera library and the capture engine: one guide-pulse dialog per
// view, opened and closed by the command, its length kept in the settings.
#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

#include "capture/live_frame_pane_fixture.h"
#include "capture/st4_dialog.h"
#include "shell/main_frame.h"
#include "shell/tab_group_area.h"
#include "view/scope_view.h"
#include "view/view_file_commands.h"
#include "view/view_services.h"

namespace kestrix {
namespace {

class LiveGuidePulse : public LiveFramePane {
 protected:
  void RegisterDialogs(camera::DialogRegistry&) override {}
  // The astronomy toolbar's button exists before any frame opens.
  void AddServices(FrameOpenServices&) override { st4Action = main->Action(kCmdSt4Test); }
  void SetUp() override {
    LiveFramePane::SetUp();
    // The views' settings are the program's.
    if (frame != nullptr) {
      saved = frame->View()->Services().profile;
      frame->View()->Services().profile = &profile;
    }
  }
  void TearDown() override {
    TheViewServices().profile = saved;
    LiveFramePane::TearDown();
  }
  CScopeView* View() const { return frame->View(); }
  ProfileStore* saved = nullptr;
  QAction* st4Action = nullptr;
};

TEST_F(LiveGuidePulse, TheCommandOpensOneDialogPerViewAndClosesItAgain) {
  CScopeView* view = View();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Kind(), kVideoKind);
  EXPECT_EQ(ViewFileCommandEnabled(*view, kCmdSt4Test), std::optional<bool>(true)) << "a camera with a guide port";
  profile.WriteProfileInt("Settings", "St4DlgDuration", 70000);

  ASSERT_TRUE(RunViewFileCommand(*view, kCmdSt4Test));
  CSt4Dlg* dialog = GuidePulseDialogOf(view);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->parentWidget(), view);
  EXPECT_EQ(dialog->Duration(), kSt4MaxDuration) << "the stored length within the range";
  // The simulated port is idle: the directions are there.
  EXPECT_TRUE(dialog->Button(CSt4Dlg::kNorth)->isEnabled());

  // Again: the dialog goes and keeps its length.
  profile.WriteProfileInt("Settings", "St4DlgDuration", 1);
  ASSERT_TRUE(RunViewFileCommand(*view, kCmdSt4Test));
  EXPECT_EQ(GuidePulseDialogOf(view), nullptr);
  EXPECT_EQ(profile.GetProfileInt("Settings", "St4DlgDuration", -1), int(kSt4MaxDuration));

  // A third time opens a new one; Cancel ends it and the command opens another.
  ASSERT_TRUE(RunViewFileCommand(*view, kCmdSt4Test));
  dialog = GuidePulseDialogOf(view);
  ASSERT_NE(dialog, nullptr);
  QPointer<CSt4Dlg> cancelled = dialog;
  dialog->reject();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(cancelled.isNull());
  EXPECT_EQ(GuidePulseDialogOf(view), nullptr);
  ASSERT_TRUE(RunViewFileCommand(*view, kCmdSt4Test));
  EXPECT_NE(GuidePulseDialogOf(view), nullptr);

  // The view's tool windows close with the others.
  view->CloseToolDialogs();
  EXPECT_EQ(GuidePulseDialogOf(view), nullptr);
}

// The astronomy toolbar's button follows the live view that opened in front, with no
// focus moved: enabled once its camera with the guide port runs, and a click opens the
// view's dialog.
TEST_F(LiveGuidePulse, TheMainWindowsCommandFollowsTheLiveViewOpenedInFront) {
  ASSERT_EQ(main->TabGroups()->ActiveChild(), frame);
  QCoreApplication::processEvents();
  ASSERT_NE(st4Action, nullptr);
  EXPECT_TRUE(st4Action->isEnabled());
  st4Action->trigger();
  EXPECT_NE(GuidePulseDialogOf(View()), nullptr);
}

TEST_F(LiveGuidePulse, ThePortOfTheViewsCameraAnswersThroughTheDialog) {
  CScopeView* view = View();
  ASSERT_TRUE(RunViewFileCommand(*view, kCmdSt4Test));
  CSt4Dlg* dialog = GuidePulseDialogOf(view);
  ASSERT_NE(dialog, nullptr);
  // A pulse starts on the camera: the directions wait for the port to be idle again.
  dialog->OnDirection(CSt4Dlg::kEast);
  EXPECT_FALSE(dialog->Button(CSt4Dlg::kEast)->isEnabled());
  dialog->OnStop();
  // The view going takes its dialog along.
  QPointer<CSt4Dlg> watched = dialog;
  main.reset();
  EXPECT_TRUE(watched.isNull());
}

}  // namespace
}  // namespace kestrix
