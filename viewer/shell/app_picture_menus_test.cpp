// The started program's Image and Process menus over its image windows: the popups
// follow the active window, their items reach the active view, and the image status
// panes of the real status bar follow that view.
#include <QCoreApplication>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "app.h"
#include "image_frames.h"
#include "imaging/dib_fixtures.h"
#include "open_documents.h"
#include "open_image_views.h"
#include "picture_menus.h"
#include "startup_fixture.h"
#include "status_bar_more_click.h"
#include "status_layouts.h"
#include "tab_group_area.h"
#include "view/crop_resolution.h"
#include "view/scope_view.h"
#include "view/undo_store.h"

namespace kestrix {
namespace {

TEST_F(StartupTest, ThePictureMenusAndStatusPanesFollowTheActiveImage) {
  WriteBranding("", "");
  env_.child_frames = ImageFrameFactory(&state_);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  QCoreApplication::processEvents();
  QAction* image = frame->menuBar()->actions().at(kImagePopupPosition);
  QAction* process = frame->menuBar()->actions().at(kProcessPopupPositionStandard);
  EXPECT_EQ(image->text(), QStringLiteral("&Image"));
  EXPECT_EQ(process->text(), QStringLiteral("&Process"));
  EXPECT_FALSE(image->isVisible()) << "no image window";

  Dib picture = fixtures::Rgb24Filled(40, 30, 0, 0, 0);
  ASSERT_TRUE(OpenDibAsNewImage(frame, std::move(picture)));
  QCoreApplication::processEvents();
  CScopeView* view = frame->TabGroups()->ActiveChild()->findChild<CScopeView*>();
  ASSERT_NE(view, nullptr);
  SetViewResolution(*view, 2.5e5);
  emit frame->CommandStatesDue();
  EXPECT_TRUE(image->isVisible());
  EXPECT_TRUE(process->isVisible());
  ASSERT_EQ(frame->StatusMode(), kStatusImage);
  CMFCStatusBarMoreClick* bar = frame->StatusBar();
  EXPECT_EQ(bar->PaneText(154), QStringLiteral("40 x 30"));
  EXPECT_EQ(bar->PaneText(283), QStringLiteral("bpp: 24"));
  EXPECT_TRUE(bar->PaneText(158).startsWith(QStringLiteral("250000."))) << bar->PaneText(158).toStdString();
  EXPECT_TRUE(bar->PaneText(158).endsWith(QStringLiteral("/m"))) << "pixels per metre with the pixel unit";

  // Invert from the menu reaches the active view and records its step.
  QAction* invert = frame->Action(30895);
  ASSERT_TRUE(invert->isEnabled());
  invert->trigger();
  EXPECT_EQ(fixtures::Byte(view->Picture(), 3, 3, 0), 255);
  EXPECT_EQ(TheUndoStore()->FindUndoHistory(view).steps.back().name, "Invert");
  EXPECT_FALSE(frame->Action(30902)->isEnabled()) << "Crop wants a selection";
  RunShutdown(&state_);
}

// A program state dropped without shut-down (a start-up that failed half way, a test):
// the frame's image views leave the open-view list as they go, and the list is
// already gone by then.
TEST_F(StartupTest, AStateGoneWithoutShutdownOutlivesNoViewOfItsList) {
  WriteBranding("", "");
  auto state = std::make_unique<AppState>();
  env_.child_frames = ImageFrameFactory(state.get());
  ASSERT_TRUE(RunStartup(env_, state.get()).proceed);
  ASSERT_TRUE(OpenDibAsNewImage(state->main_frame.get(), fixtures::Rgb24Filled(8, 6, 1, 2, 3)));
  QCoreApplication::processEvents();
  ASSERT_EQ(OpenImageViews::Current(), state->image_views.get());
  ASSERT_EQ(state->image_views->Views().size(), 1u);
  state.reset();
  EXPECT_EQ(OpenImageViews::Current(), nullptr) << "no current list left pointing at freed memory";
}

}  // namespace
}  // namespace kestrix
