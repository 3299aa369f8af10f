// The started program's Layer menu: it shows while an image window is active, its
// items follow the active view's layers, and Merge to Image opens the picture with
// the measurements burnt in as a new image window.
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app.h"
#include "child_command_states.h"
#include "image_frames.h"
#include "imaging/dib_fixtures.h"
#include "layer.h"
#include "layer_menu.h"
#include "main_toolbar.h"
#include "shape_tools.h"
#include "open_documents.h"
#include "rect_object.h"
#include "startup_fixture.h"
#include "tab_group_area.h"
#include "view/layer_commands.h"
#include "view/scope_view.h"
#include "view/view_paint.h"
#include "view_connection.h"

namespace kestrix {
namespace {

// Goes from the active tab child down to the scope view inside it. The result is null both when no
// child window is open and when the active child holds no scope view, so each caller asserts it
// before use.
CScopeView* ActiveView(CMainFrame* frame) {
  QWidget* child = frame->TabGroups()->ActiveChild();
  return child != nullptr ? child->findChild<CScopeView*>() : nullptr;
}

TEST_F(StartupTest, TheLayerMenuFollowsTheActiveImageAndMergesItIntoANewWindow) {
  WriteBranding("", "");
  env_.child_frames = ImageFrameFactory(&state_);  // as the program's main sets it
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  QCoreApplication::processEvents();
  QAction* popup = frame->menuBar()->actions().at(kLayerPopupPosition);
  ASSERT_NE(popup->menu(), nullptr);
  EXPECT_EQ(popup->text(), QStringLiteral("&Layer"));
  EXPECT_FALSE(popup->isVisible()) << "no image window";
  EXPECT_EQ(frame->Action(kCmdMergeToImage)->shortcut(), QKeySequence(Qt::Key_F2));

  profile_.WriteProfileInt("ExportOptions", "ShowDlg", 0);
  ASSERT_TRUE(OpenDibAsNewImage(frame, fixtures::Rgb24Filled(40, 30, 0, 0, 0)));
  QCoreApplication::processEvents();
  CScopeView* view = ActiveView(frame);
  ASSERT_NE(view, nullptr);
  // Emitted by hand so that the menu and its actions are brought up to date before the checks. The
  // two then differ: an open image is enough to show the menu, while Merge to Image also needs an
  // object on a layer.
  emit frame->CommandStatesDue();
  EXPECT_TRUE(popup->isVisible());
  EXPECT_FALSE(frame->Action(kCmdMergeToImage)->isEnabled()) << "every layer empty";

  CLayerContainer* c = state_.measure_views->Of(view);
  ASSERT_NE(c, nullptr);
  // The layer comes first because the rectangle is added through currentLayer.
  c->AddLayer();
  auto rect = std::make_unique<Rect>(state_.measure, 0, QPoint(4, 4));
  rect->bounds = {4, 4, 20, 16};
  // The pen colour keeps red in its low byte, so 0x0000FF is pure red and must read back as
  // qRgb(255, 0, 0) from the merged picture.
  rect->logpen.lopnColor = 0x0000FF;
  rect->labelMix = 0;
  c->currentLayer->AddObject(std::move(rect));
  emit frame->CommandStatesDue();
  ASSERT_TRUE(frame->Action(kCmdMergeToImage)->isEnabled());
  frame->Action(kCmdMergeToImage)->trigger();
  QCoreApplication::processEvents();
  ASSERT_EQ(frame->TabGroups()->ChildCount(), 2);
  CScopeView* merged = ActiveView(frame);
  ASSERT_NE(merged, nullptr);
  ASSERT_NE(merged, view);
  const Dib& picture = merged->Picture();
  ASSERT_EQ(picture.bitCount(), 24);
  const QImage image = WrapDibRows(picture);
  const auto at = [&](int x, int y) { return image.pixel(x, picture.header().biHeight > 0 ? 29 - y : y); };
  // With bounds from (4, 4) to (20, 16), the point (12, 4) is the middle of the top edge and (12,
  // 10) the centre. Red on the first and black on the second shows that the outline was drawn and
  // the inside left unfilled.
  EXPECT_EQ(at(12, 4), qRgb(255, 0, 0)) << "the rectangle burnt in";
  EXPECT_EQ(at(12, 10), qRgb(0, 0, 0));
  EXPECT_EQ(state_.measure_views->Of(merged)->GetObjectTotal(), 0) << "the copy carries no objects";
  EXPECT_EQ(c->GetObjectTotal(), 1) << "the source keeps its own";
  RunShutdown(&state_);
}

// The menu's entries are brought up to date when it is about to show, so the test emits
// aboutToShow after each change and fetches the actions again instead of keeping pointers to
// earlier ones.
TEST_F(StartupTest, TheMeasureObjectButtonListsTheUserTypesOfTheActiveImageAndStartsOne) {
  WriteBranding("", "");
  env_.child_frames = ImageFrameFactory(&state_);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  QCoreApplication::processEvents();
  UserMeasureType pair;
  pair.guid = "{66666666-0000-0000-0000-000000000006}";
  pair.name = QStringLiteral("Pair");
  pair.vec = {2, 2};
  state_.measure.presets.UserMeasureTypeList = std::vector<UserMeasureType>{pair};
  ASSERT_NE(frame->Toolbar(), nullptr);
  QToolButton* button = frame->Toolbar()->DropDown(kCmdCustomTool);
  ASSERT_NE(button, nullptr);
  QMenu* menu = button->menu();
  Q_EMIT menu->aboutToShow();
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Pair"));
  EXPECT_FALSE(menu->actions()[0]->isEnabled()) << "no image window";

  ASSERT_TRUE(OpenDibAsNewImage(frame, fixtures::Rgb24Filled(40, 30, 0, 0, 0)));
  QCoreApplication::processEvents();
  CScopeView* view = ActiveView(frame);
  ASSERT_NE(view, nullptr);
  state_.measure_views->Of(view)->AddLayer();
  emit frame->CommandStatesDue();
  Q_EMIT menu->aboutToShow();
  ASSERT_EQ(menu->actions().size(), 1);
  ASSERT_TRUE(menu->actions()[0]->isEnabled());
  menu->actions()[0]->trigger();
  const CMeaobjTool* tool = state_.measure_views->tools.MeasureObjectTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->Running());
  // The running tool is matched to its type by guid, not by the name shown in the menu.
  EXPECT_EQ(tool->PresetKey(), pair.guid);
  EXPECT_EQ(view->MouseMode(), CScopeView::kMouseModeTool);
  // The check mark needs another aboutToShow, since the last one came before the tool was started.
  Q_EMIT menu->aboutToShow();
  EXPECT_TRUE(menu->actions()[0]->isChecked()) << "the view's running type";
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
