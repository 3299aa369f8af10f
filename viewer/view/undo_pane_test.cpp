/*
 * Drives the pane widget against a real UndoStore and checks its rows, its enabled actions, its
 * column widths and the picture a dragged row carries. Steps are pushed into the store and read
 * back from the pane's model; actions and check boxes go the other way and change the store's
 * current step. The drag tests decode the dragged bytes again and compare the pixels with the
 * owner's picture.
 */
#include "view/undo_pane.h"

#include <QAction>
#include <QHeaderView>
#include <QDrag>
#include <QMimeData>
#include <gtest/gtest.h>

#include "browse/drag_gesture_testing.h"
#include "imaging/dib_mime.h"

#include "imaging/dib_fixtures.h"
#include "imaging/packed_dib.h"

namespace kestrix {
namespace {

// The store knows a view only by its address, so the address of this object is the key of its
// history.
struct Owner {
  Dib picture = fixtures::Rgb24Filled(5, 3, 10, 20, 30);
};

UndoCallbacks CallbacksOf(Owner& owner) {
  // Reports success without touching the picture, so the tests see only how the store and the pane
  // move.
  return {.apply = [](void*, const UndoStep&) { return 1; },
          .revert = {},
          .openAsNew = {},
          .snapshot = [&owner](void*) { return owner.picture.clone(); },
          .stepRemoved = {}};
}

// The owner's history with one step holding its (noise) picture.
void PushOpenStep(UndoStore& store, Owner& owner, uint32_t seed) {
  // A first step records no copy, so the noise is read later, through the snapshot callback, when
  // a drag asks for the picture.
  fixtures::Noise(owner.picture, seed);
  store.CreateUndoHistory("a", &owner, CallbacksOf(owner));
  store.ShowUndoHistory(&owner);
  ASSERT_EQ(store.PushUndoStep(&owner, "ids_open", &owner.picture, kUndoSnapshot, 0), 1);
}

TEST(UndoPane, ShowsTheHistoryAndEnablesItsCommands) {
  UndoStore store;
  CUrImplPane pane(&store);
  Owner owner;
  store.CreateUndoHistory("a", &owner, CallbacksOf(owner));
  store.ShowUndoHistory(&owner);
  ASSERT_EQ(store.PushUndoStep(&owner, "ids_open", &owner.picture, kUndoSnapshot, 0), 1);
  ASSERT_EQ(pane.Model()->rowCount(), 1);
  EXPECT_EQ(pane.Model()->item(0, 1)->text(), "1");
  EXPECT_EQ(pane.Model()->item(0, 2)->text(), "ids_open");
  EXPECT_EQ(pane.Model()->item(0, 0)->checkState(), Qt::Checked);
  EXPECT_FALSE(pane.Action(30913)->isEnabled());
  Dib changed = fixtures::Rgb24Filled(5, 3, 1, 1, 1);
  ASSERT_EQ(store.PushUndoStep(&owner, "ids_sharpen", &changed, kUndoSnapshot, 0), 1);
  EXPECT_TRUE(pane.Action(30913)->isEnabled());
  EXPECT_FALSE(pane.Action(30912)->isEnabled());
  // Moves current from 1 to 0: row 0 gets the check, and 30912, disabled at the last step, becomes
  // enabled.
  pane.Action(30913)->trigger();
  EXPECT_EQ(pane.Model()->item(0, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(pane.Model()->item(1, 0)->checkState(), Qt::Unchecked);
  EXPECT_TRUE(pane.Action(30912)->isEnabled());
  // Clicking the second row's box jumps there.
  pane.Model()->item(1, 0)->setCheckState(Qt::Checked);
  EXPECT_EQ(store.FindUndoHistory(&owner).current, 1);
}

TEST(UndoPane, ColumnsFitTheirHeadersAndTheNameFollowsTheWidth) {
  UndoStore store;
  CUrImplPane pane(&store);
  // The pane has to be shown for its layout to give the list real widths; the attribute keeps the
  // window off the screen.
  pane.setAttribute(Qt::WA_DontShowOnScreen);
  pane.show();
  pane.resize(400, 300);
  QTreeView* list = pane.List();
  const QFontMetrics m = list->header()->fontMetrics();
  for (int c = 0; c < 2; ++c) {
    const QString title = pane.Model()->headerData(c, Qt::Horizontal).toString();
    // A title 30 pixels wide gives 36; one 10 pixels wide gives 24, the lower limit.
    EXPECT_EQ(list->columnWidth(c), std::max(m.horizontalAdvance(title) + 6, 24)) << c;
  }
  EXPECT_EQ(list->columnWidth(2), list->viewport()->width() - list->columnWidth(0) - list->columnWidth(1) - 4);
  pane.resize(600, 300);
  EXPECT_EQ(list->columnWidth(2), list->viewport()->width() - list->columnWidth(0) - list->columnWidth(1) - 4);
}

TEST(UndoPane, ADraggedStepIsABitmapFileThatReadsBackAsTheSnapshot) {
  UndoStore store;
  CUrImplPane pane(&store);
  Owner owner;
  ASSERT_NO_FATAL_FAILURE(PushOpenStep(store, owner, 7));
  // mimeData hands its object over to the caller, so it has to be owned here.
  std::unique_ptr<QMimeData> mime(pane.Model()->mimeData({pane.Model()->index(0, 1)}));
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(pane.Model()->supportedDragActions(), Qt::CopyAction);
  // Read back as the shell's paste reads the clipboard.
  const Dib back = DibFromClipboardBlock(ClipboardPackedDib(mime.get()));
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(fixtures::Pixels(back), fixtures::Pixels(owner.picture));
  EXPECT_FALSE(mime->imageData().isNull());
}

// Pressing on a row and moving past the drag distance drags the step's picture out,
// copy only, with the picture under the pointer.
TEST(UndoPane, ARowDraggedWithTheMouseGoesAsItsPictureCopyOnly) {
  UndoStore store;
  CUrImplPane pane(&store);
  Owner owner;
  ASSERT_NO_FATAL_FAILURE(PushOpenStep(store, owner, 3));
  pane.resize(400, 200);
  pane.show();
  QTreeView* list = pane.List();
  std::vector<QByteArray> dragged;
  // Takes the drag in place of a real one. The bytes are copied out here because the mime data
  // belongs to the QDrag.
  pane.runDrag = [&dragged](QDrag& drag, Qt::DropActions allowed) {
    EXPECT_EQ(allowed, Qt::CopyAction);
    EXPECT_FALSE(drag.pixmap().isNull());
    dragged.push_back(ClipboardPackedDib(drag.mimeData()));
  };
  kestrix::testing::PlayDragGesture(list, list->visualRect(pane.Model()->index(0, 2)).center());
  ASSERT_EQ(dragged.size(), 1u);
  const Dib back = DibFromClipboardBlock(dragged[0]);
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(fixtures::Pixels(back), fixtures::Pixels(owner.picture));
}

}  // namespace
}  // namespace kestrix
