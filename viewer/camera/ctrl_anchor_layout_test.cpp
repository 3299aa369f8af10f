// The anchor kinds against a dialog widened and narrowed by an odd number of pixels.
#include "ctrl_anchor_layout.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <array>

#include "camera_test_dialogs.h"
#include "dialog_template.h"

namespace kestrix::camera {
namespace {

using testing::LoggingDlg;
using testing::RectOf;

// The odd change of 41 pixels either way from this even width makes the rounding of the halves
// show in the expected rectangles.
constexpr int kDesignWidth = 200;

// One row serves both the direct PlaceAnchor test and the dialog fixture, where the row's index
// plus 100 becomes the control id; reordering the rows therefore changes the ids that later tests
// use.
struct AnchorCase {
  const char* what;
  int kind;
  AnchorRect initial;
  AnchorRect wider;     // the dialog 41 pixels wider
  AnchorRect narrower;  // 41 pixels narrower
};

// Design: 200 wide; after the change 241 and 159 (halves 120 and 79 against 100).
constexpr AnchorCase kCases[] = {
    {"none stays", 0, {120, 10, 170, 30}, {120, 10, 170, 30}, {120, 10, 170, 30}},
    {"unknown kind stays", 8, {120, 10, 170, 30}, {120, 10, 170, 30}, {120, 10, 170, 30}},
    {"stretch", 1, {120, 10, 170, 30}, {120, 10, 211, 30}, {120, 10, 129, 30}},
    {"move", 2, {120, 10, 170, 30}, {161, 10, 211, 30}, {79, 10, 129, 30}},
    {"centre", 4, {120, 10, 170, 30}, {95, 10, 145, 30}, {54, 10, 104, 30}},
    // Wider than the narrowed dialog: the half is truncated towards zero (-41 / 2).
    {"centre of a wide control", 4, {0, 40, 200, 60}, {20, 40, 220, 60}, {-20, 40, 180, 60}},
    {"left half", 32, {120, 10, 170, 30}, {120, 10, 190, 30}, {120, 10, 149, 30}},
    {"right half", 64, {120, 10, 170, 30}, {140, 10, 211, 30}, {99, 10, 129, 30}},
    // Narrowed, its left edge would fall left of the centre (59 < 79): it stops
    // there and shrinks.
    {"move to the centre", 128, {100, 10, 150, 30}, {141, 10, 191, 30}, {79, 10, 109, 30}},
    {"move and restore", 256, {120, 10, 170, 30}, {161, 10, 211, 30}, {79, 10, 129, 30}},
};

// Turns the placement back into a rectangle and compares that, so the flags and the numbers are
// tested together. Left half shows the rounding: 241 / 2 - 200 / 2 = 20 takes the right edge from
// 170 to 190, while 159 / 2 - 100 = -21 takes it to 149.
TEST(PlaceAnchor, EachKindFollowsAWidthChangeOf41Pixels) {
  for (const AnchorCase& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const auto& [width, expected] : {std::pair{241, c.wider}, std::pair{159, c.narrower}}) {
      const CtrlAnchor anchor{1, c.kind, c.initial};
      const AnchorPlacement p = PlaceAnchor(anchor, 0, width, 0, kDesignWidth);
      // Starts from the first rectangle because a placement that neither moves nor sizes must
      // leave the control there.
      AnchorRect placed = c.initial;
      // The position comes first, with the old size; the size is then measured from the new left
      // edge. For the right half at 241, x becomes 140 and a width of 71 ends at 211.
      if (p.moves) placed = {p.x, p.y, p.x + placed.Width(), p.y + placed.Height()};
      if (p.sizes) placed = {placed.left, placed.top, placed.left + p.width, placed.top + p.height};
      EXPECT_EQ(placed, expected) << "width " << width;
    }
  }
}

// The dialog's width falls from 190 to 140, a change of -50, so the right edge goes from 160 to
// 110. With the left edge held at the centre, 80, a width of 30 is left.
TEST(PlaceAnchor, UsesTheDialogsLeftEdgesForTheHalves) {
  // A dialog whose client rectangle starts at 10: the centre is 10 + width / 2.
  const CtrlAnchor anchor{1, kAnchorMoveToCentre, {60, 0, 160, 20}};
  const AnchorPlacement p = PlaceAnchor(anchor, 10, 150, 10, 200);
  EXPECT_EQ(p.x, 80);  // 10 + 140 / 2; moved by -50 it would sit at 10
  EXPECT_EQ(p.width, 30);
}

// A dialog with one control per case, shown inside a host as in the pane.
class AnchoredDialog : public ::testing::Test {
 protected:
  // Builds the template from the same rows as the direct test, so a real dialog must reach the
  // same rectangles.
  void SetUp() override {
    for (size_t i = 0; i < std::size(kCases); ++i) {
      const AnchorRect& r = kCases[i].initial;
      // The template takes a width and a height, not the right and bottom edges: {120, 10, 170,
      // 30} becomes 120, 10, 50, 20.
      rows_[i] = {int(100 + i), ControlKind::kEdit, "", r.left, r.top, r.Width(), r.Height()};
      anchors_.push_back({int(100 + i), kCases[i].kind});
    }
    anchors_.push_back({9999, kAnchorMove});  // no such control
    templ_ = {7001, "IDD_TESTANCHORS", kDesignWidth, 80, rows_};
    host_.resize(400, 200);
    // Qt holds back resize events for widgets that are not visible, so the host has to be shown
    // for a dialog's resize to take effect at once.
    host_.show();
  }

  QWidget host_;
  std::array<TemplateControl, std::size(kCases)> rows_{};
  std::vector<std::pair<int, int>> anchors_;
  DialogTemplate templ_{};
  CameraPaneState state_;
};

// The dialog goes straight from 241 to 159, yet the expected rectangles are the ones reckoned from
// 200: each layout starts from the captured rectangle, not from the last placement.
TEST_F(AnchoredDialog, ResizingPlacesEveryAnchoredControlAndSkipsAMissingOne) {
  LoggingDlg dlg(&state_, "IDD_TESTANCHORS", anchors_);
  dlg.UseTemplate(&templ_);
  ASSERT_TRUE(dlg.CreateFromTemplate(templ_.id, &host_));
  dlg.show();
  ASSERT_EQ(dlg.anchorLayout().Anchors().back().initial, AnchorRect{});  // skipped at capture
  for (const auto& [width, wider] : {std::pair{241, true}, std::pair{159, false}}) {
    dlg.resize(width, 80);
    for (size_t i = 0; i < std::size(kCases); ++i) {
      SCOPED_TRACE(kCases[i].what);
      const QWidget* control = FindControl(dlg, int(100 + i));
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(RectOf(*control), wider ? kCases[i].wider : kCases[i].narrower) << "width " << width;
    }
  }
  // One layout for each resize; creating and showing the dialog at its design width adds none.
  EXPECT_EQ(dlg.layouts, 2);
}

// Both inner edges move by the same half, so rounding can't open or close the gap. At 159 they go
// from 95 and 105 to 74 and 84; at 201 the half is still 100 and only the outer right edge moves,
// to 191.
TEST_F(AnchoredDialog, LeftAndRightHalvesKeepTheirGap) {
  const TemplateControl pair[] = {
      {1, ControlKind::kEdit, "", 10, 10, 85, 20},
      {2, ControlKind::kEdit, "", 105, 10, 85, 20},
  };
  const DialogTemplate templ{7002, "IDD_TESTHALVES", kDesignWidth, 40, pair};
  LoggingDlg dlg(&state_, "IDD_TESTHALVES", {{1, kAnchorLeftHalf}, {2, kAnchorRightHalf}});
  dlg.UseTemplate(&templ);
  ASSERT_TRUE(dlg.CreateFromTemplate(templ.id, &host_));
  dlg.show();
  for (int width : {241, 159, 300, 201}) {
    dlg.resize(width, 40);
    const AnchorRect left = RectOf(*FindControl(dlg, 1));
    const AnchorRect right = RectOf(*FindControl(dlg, 2));
    EXPECT_EQ(right.left - left.right, 10) << "width " << width;
    EXPECT_EQ(right.right, 190 + width - kDesignWidth) << "width " << width;
  }
}

TEST_F(AnchoredDialog, ASizeChangeBeforeTheAnchorsAreCapturedChangesNothing) {
  LoggingDlg dlg(&state_, "IDD_TESTANCHORS", anchors_);
  dlg.setParent(&host_, Qt::Widget);
  // The free function is called here in place of the dialog's own member, which leaves the layout
  // not ready, so the resize is turned down.
  CreateFromTemplate(dlg, templ_);  // children, but the pane has not captured anchors yet
  dlg.show();
  dlg.resize(241, 80);
  EXPECT_EQ(dlg.layouts, 0);
  for (size_t i = 0; i < std::size(kCases); ++i)
    EXPECT_EQ(RectOf(*FindControl(dlg, int(100 + i))), kCases[i].initial) << kCases[i].what;
}

// Id 103 is row 3 of the cases. A change of height alone runs no layout, so the hand-made position
// lasts until the width changes; then the control returns to its captured place plus the change,
// 120 + 40 = 160, with its first top of 10.
TEST_F(AnchoredDialog, AControlMovedByHandStaysWhenTheWidthDoesNotChange) {
  LoggingDlg dlg(&state_, "IDD_TESTANCHORS", anchors_);
  dlg.UseTemplate(&templ_);
  ASSERT_TRUE(dlg.CreateFromTemplate(templ_.id, &host_));
  dlg.show();
  dlg.resize(241, 80);
  QWidget* moved = FindControl(dlg, 103);  // the kind-2 control
  moved->move(5, 5);
  dlg.resize(241, 120);  // taller, same width
  EXPECT_EQ(moved->pos(), QPoint(5, 5));
  EXPECT_EQ(dlg.layouts, 1);
  dlg.resize(240, 120);
  EXPECT_EQ(moved->pos(), QPoint(160, 10));
  EXPECT_EQ(dlg.layouts, 2);
}

TEST_F(AnchoredDialog, MoveKeepsAHandMadeSizeWhileMoveAndRestoreGivesTheFirstOneBack) {
  LoggingDlg dlg(&state_, "IDD_TESTANCHORS", anchors_);
  dlg.UseTemplate(&templ_);
  ASSERT_TRUE(dlg.CreateFromTemplate(templ_.id, &host_));
  dlg.show();
  QWidget* move = FindControl(dlg, 103);
  // Id 109 is row 9, the kind that also sizes: it returns to 50 by 20, while the plain move
  // changes the position only.
  QWidget* restore = FindControl(dlg, 109);
  move->resize(10, 5);
  restore->resize(10, 5);
  dlg.resize(241, 80);
  EXPECT_EQ(move->size(), QSize(10, 5));
  EXPECT_EQ(RectOf(*restore), (AnchorRect{161, 10, 211, 30}));
}

}  // namespace
}  // namespace kestrix::camera
