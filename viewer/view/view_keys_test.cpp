/*
 * Tests the key table, the live arrow rules and the side tracking of Ctrl and Shift as plain
 * functions, with no window or key events. The first two tests run tables of cases, one row per
 * rule or exception; the last one is a sequence in which each check depends on the keys pressed
 * and released before it.
 */
#include "view/view_keys.h"

#include <Qt>
#include <gtest/gtest.h>

namespace kestrix {
namespace {

// Runs through the key table with both states of Ctrl and of the keypad flag. Key_Left with Ctrl
// shows that navigation keys ignore Ctrl, and Key_5 from the keypad shows that digits count from
// either place.
TEST(ViewKeys, KeyTable) {
  struct Case {
    int key;
    bool keypad, ctrl;
    ViewKeyAction action;
  };
  const Case cases[] = {
      {Qt::Key_PageUp, false, false, ViewKeyAction::kPageUp},
      {Qt::Key_PageDown, false, false, ViewKeyAction::kPageDown},
      {Qt::Key_Up, false, false, ViewKeyAction::kLineUp},
      {Qt::Key_Left, false, true, ViewKeyAction::kLineLeft},
      {Qt::Key_Home, false, false, ViewKeyAction::kHome},
      {Qt::Key_End, false, false, ViewKeyAction::kEnd},
      {Qt::Key_0, false, true, ViewKeyAction::kFitWindow},
      {Qt::Key_1, false, true, ViewKeyAction::kZoom100},
      {Qt::Key_2, false, true, ViewKeyAction::kZoom50},
      {Qt::Key_3, false, true, ViewKeyAction::kZoom33},
      {Qt::Key_4, false, true, ViewKeyAction::kZoom25},
      {Qt::Key_5, true, true, ViewKeyAction::kZoom20},
      {Qt::Key_Asterisk, true, false, ViewKeyAction::kFitWindow},
      {Qt::Key_Slash, true, false, ViewKeyAction::kZoom100},
      {Qt::Key_Plus, true, true, ViewKeyAction::kZoomIn},
      {Qt::Key_Equal, false, true, ViewKeyAction::kZoomIn},
      {Qt::Key_Minus, false, true, ViewKeyAction::kZoomOut},
      // Without Ctrl the digits, plus and minus are swallowed.
      {Qt::Key_1, false, false, ViewKeyAction::kSwallow},
      {Qt::Key_0, true, false, ViewKeyAction::kSwallow},
      {Qt::Key_Plus, true, false, ViewKeyAction::kSwallow},
      {Qt::Key_Minus, false, false, ViewKeyAction::kSwallow},
      // The main keyboard's '*' and '/' are not the keypad's.
      {Qt::Key_Asterisk, false, false, ViewKeyAction::kDefault},
      {Qt::Key_Slash, false, true, ViewKeyAction::kDefault},
      {Qt::Key_6, false, true, ViewKeyAction::kDefault},
      {Qt::Key_A, false, false, ViewKeyAction::kDefault},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyViewKey(c.key, c.keypad, c.ctrl), c.action)
        << "key 0x" << std::hex << c.key << " keypad " << c.keypad << " ctrl " << c.ctrl;
  }
  // Only the fixed zoom steps have a percentage; a relative step such as kZoomIn gives 0.
  EXPECT_EQ(FixedZoomPercent(ViewKeyAction::kZoom33), 33);
  EXPECT_EQ(FixedZoomPercent(ViewKeyAction::kZoomIn), 0);
}

TEST(ViewKeys, LiveArrowsMoveMarkersAndWatermarks) {
  using Op = LiveKeyMove::Op;
  // The field what names the row in a failure message, through SCOPED_TRACE; watermark and marker
  // say whether each can be moved.
  struct Case {
    const char* what;
    LiveArrow arrow;
    bool ctrl, shift, watermark, marker;
    Op op;
    ViewPoint delta;
    int angle;
  };
  // The rows pin the order of the rules: rotation wins over a movable marker, needs no marker, and
  // applies to Left and Right only. A row with kNone also expects a zero delta and angle, so a
  // refused key carries no leftover step.
  const Case cases[] = {
      {"ctrl+shift+left rotates, not moves", LiveArrow::kLeft, true, true, true, true, Op::kRotateWatermark, {}, -1000},
      {"ctrl+shift+right rotates", LiveArrow::kRight, true, true, true, false, Op::kRotateWatermark, {}, 1000},
      {"ctrl+left moves the marker", LiveArrow::kLeft, true, false, true, true, Op::kMoveMarker, {-1, 0}, 0},
      {"ctrl+shift+up moves the marker", LiveArrow::kUp, true, true, true, true, Op::kMoveMarker, {0, -1}, 0},
      {"ctrl without marker, shift: watermark", LiveArrow::kDown, true, true, true, false, Op::kMoveWatermark,
       {0, 1}, 0},
      {"shift+right moves the watermark", LiveArrow::kRight, false, true, true, true, Op::kMoveWatermark, {1, 0}, 0},
      {"ctrl+left with nothing movable falls through", LiveArrow::kLeft, true, false, false, false, Op::kNone, {}, 0},
      {"plain arrow falls through", LiveArrow::kUp, false, false, true, true, Op::kNone, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LiveKeyMove m = DecideLiveArrow(c.arrow, c.ctrl, c.shift, c.watermark, c.marker);
    EXPECT_EQ(m.op, c.op);
    EXPECT_EQ(m.delta, c.delta);
    EXPECT_EQ(m.angle, c.angle);
  }
}

// Uses one tracker throughout, so the order of the steps matters.
TEST(ViewKeys, LeftAndRightModifiersAreToldApartByScanCode) {
  SideKeyTracker keys;
  EXPECT_EQ(CalibrationNudgeSelector(keys), -1);
  keys.Press(SideKeyTracker::kRightCtrl);
  EXPECT_EQ(CalibrationNudgeSelector(keys), 1);
  keys.Press(SideKeyTracker::kLeftShift);
  // Right Ctrl is still held here, so both sides are down at once.
  EXPECT_EQ(CalibrationNudgeSelector(keys), 0);  // a left key wins
  keys.Release(SideKeyTracker::kLeftShift);
  // Code 38 is none of the four tracked ones. The answer is 1 because right Ctrl has been down
  // since the first press, and releasing left Shift cleared only its own bit.
  keys.Press(38);  // 'a' changes nothing
  EXPECT_EQ(CalibrationNudgeSelector(keys), 1);
  // Right Ctrl never gets a release here; Clear alone must forget it.
  keys.Clear();
  EXPECT_EQ(CalibrationNudgeSelector(keys), -1);
}

}  // namespace
}  // namespace kestrix
