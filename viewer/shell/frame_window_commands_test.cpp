/*
 * Drives a real main frame with a FrameWindowCommands attached, mostly by triggering actions and
 * sending events straight to it, so that little depends on the window system. A counting label
 * placed in a tab plays the view and records which messages reach it. The last test compares the
 * frame's fit zoom with the one worked out from a FitArea filled in by hand.
 */
#include "frame_window_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>

#include "main_frame.h"
#include "main_frame_menus.h"
#include <QShortcut>
#include <QStyle>
#include <QScreen>
#include "recording_message_sink.h"
#include "tab_group_area.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

class Counting : public QLabel {
 public:
  int cancels = 0, updates = 0;
  // Qt passes event types from QEvent::User (1000) upwards to customEvent, so message 1144 arrives
  // here.
  void customEvent(QEvent* e) override {
    if (int(e->type()) == kCancelModeMessage) ++cancels;
    if (int(e->type()) == kUpdateCommandStates) ++updates;
  }
};

class FrameWindowTest : public ::testing::Test {
 protected:
  // The frame is the parent of the commands object and deletes it, so the fixture keeps a plain
  // pointer and never frees it.
  FrameWindowTest() : frame_(Branding{}, QStringLiteral("en"), {Edition::kStandard, QString(), true}), commands_(new FrameWindowCommands(&frame_)) {}
  CMainFrame frame_;
  FrameWindowCommands* commands_;
};

TEST_F(FrameWindowTest, FullScreenCommandAndItsBar) {
  EXPECT_FALSE(frame_.isFullScreen());
  frame_.Action(kCmdFullScreen)->trigger();
  EXPECT_TRUE(frame_.windowState() & Qt::WindowFullScreen);
  ASSERT_TRUE(commands_->full_screen_bar());
  ASSERT_EQ(commands_->full_screen_bar()->actions().size(), 1);
  EXPECT_EQ(commands_->full_screen_bar()->actions()[0]->text(), xlate_qstring("ids_xfscr"));
  commands_->full_screen_bar()->actions()[0]->trigger();
  EXPECT_FALSE(frame_.windowState() & Qt::WindowFullScreen);
  // Null already, although the bar itself is only deleted later by the event loop.
  EXPECT_FALSE(commands_->full_screen_bar());
}

TEST_F(FrameWindowTest, EscapeCancelsTheToolsAndOnlyLeavesFullScreen) {
  auto* child = new Counting;
  frame_.TabGroups()->AddChild(child, "a");
  frame_.show();
  frame_.activateWindow();
  // findChild returns the first shortcut it meets, so the key is checked before the test relies on
  // it.
  QShortcut* escape = frame_.findChild<QShortcut*>();
  ASSERT_TRUE(escape);
  EXPECT_EQ(escape->key(), QKeySequence(Qt::Key_Escape));
  emit escape->activated();  // outside full-screen mode: what is drawn ends, the window stays
  EXPECT_FALSE(frame_.windowState() & Qt::WindowFullScreen);
  EXPECT_EQ(child->cancels, 1);
  frame_.Action(kCmdFullScreen)->trigger();
  ASSERT_TRUE(frame_.windowState() & Qt::WindowFullScreen);
  emit escape->activated();
  EXPECT_FALSE(frame_.windowState() & Qt::WindowFullScreen);
  // Still 1: the Escape that left full screen sent no cancel message.
  EXPECT_EQ(child->cancels, 1);
  emit escape->activated();  // a second Escape does not go back to full screen
  EXPECT_FALSE(frame_.windowState() & Qt::WindowFullScreen);
}

TEST_F(FrameWindowTest, LosingTheActivationSendsCancelModeToEveryWindow) {
  auto* child = new Counting;
  frame_.TabGroups()->AddChild(child, "a");
  QEvent deactivate(QEvent::WindowDeactivate);
  // Sent straight to the frame, so the event filter runs whether or not the window was ever
  // active.
  QCoreApplication::sendEvent(&frame_, &deactivate);
  EXPECT_EQ(child->cancels, 1);
}

TEST_F(FrameWindowTest, FocusStackingOutcomes) {
  RecordingMessageSink sink;
  auto* child = new Counting;
  frame_.TabGroups()->AddChild(child, "a");
  FocusStackingOutcomeEvent ok(0, {});
  QCoreApplication::sendEvent(&frame_, &ok);
  // Code 0 has no box, yet the command states are still refreshed.
  EXPECT_TRUE(sink.shown.empty());
  EXPECT_EQ(child->updates, 1);  // the commands' states are refreshed first
  FocusStackingOutcomeEvent max(-11, {});
  QCoreApplication::sendEvent(&frame_, &max);
  FocusStackingOutcomeEvent open(-8, "/x/a.tif");
  QCoreApplication::sendEvent(&frame_, &open);
  // Codes -11 and -8 each give one box, and the earlier code 0 added none.
  ASSERT_EQ(sink.shown.size(), 2u);
  EXPECT_TRUE(sink.shown[0].text.contains("512"));
  EXPECT_EQ(sink.shown[1].text, xlate_qstring("ids_erropenfile") + ": /x/a.tif");
  EXPECT_EQ(sink.shown[1].icon, MessageIcon::Information);
}

TEST_F(FrameWindowTest, ActiveTabAndFitZoom) {
  auto* a = new QWidget;
  auto* b = new QWidget;
  // A child of the page, so the lookup has to go through isAncestorOf and not just compare pages.
  auto* view_b = new QWidget(b);
  frame_.TabGroups()->AddChild(a, "a");
  frame_.TabGroups()->AddChild(b, "b");
  frame_.TabGroups()->Activate(b);
  EXPECT_TRUE(IsViewInActiveTab(frame_.TabGroups(), view_b));
  EXPECT_FALSE(IsViewInActiveTab(frame_.TabGroups(), a));
  // Has no parent and is in no group, which ends the search with false.
  QWidget stray;
  EXPECT_FALSE(IsViewInActiveTab(frame_.TabGroups(), &stray));

  frame_.TabGroups()->resize(1028, 800);
  const int caption = frame_.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  // The fallback size is 0 here but comes from the screen in the frame's version; equal results
  // show that it plays no part while the client area has a usable size.
  FitArea area{1028, 800, 0, 0, int(frame_.screen()->logicalDotsPerInchX()), caption};
  EXPECT_EQ(CalcFitZoom(&frame_, 4000, 3000, false), CalcFitZoom(area, 4000, 3000, false));
  // A picture smaller than the area stays at 1:1 and is not enlarged to fill it.
  EXPECT_EQ(CalcFitZoom(&frame_, 100, 100, false), (FitRatio{1, 1}));
}

}  // namespace
}  // namespace kestrix
