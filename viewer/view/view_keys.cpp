/*
 * Maps keys to view actions without touching a view. ClassifyViewKey is the general table,
 * DecideLiveArrow decides what an arrow moves on a live view, and FixedZoomPercent turns a zoom
 * action into its number. SideKeyTracker is the only part with state: the held modifier keys,
 * which CalibrationNudgeSelector reads.
 */
#include "view/view_keys.h"

#include <Qt>

namespace kestrix {

// Works in two passes: navigation and keypad keys return at once whatever Ctrl is, and the
// remaining known keys get an action that counts only with Ctrl.
ViewKeyAction ClassifyViewKey(int qtKey, bool keypad, bool ctrl) {
  switch (qtKey) {
    case Qt::Key_PageUp: return ViewKeyAction::kPageUp;
    case Qt::Key_PageDown: return ViewKeyAction::kPageDown;
    case Qt::Key_Up: return ViewKeyAction::kLineUp;
    case Qt::Key_Down: return ViewKeyAction::kLineDown;
    case Qt::Key_Left: return ViewKeyAction::kLineLeft;
    case Qt::Key_Right: return ViewKeyAction::kLineRight;
    case Qt::Key_Home: return ViewKeyAction::kHome;
    case Qt::Key_End: return ViewKeyAction::kEnd;
    case Qt::Key_Asterisk:
      if (keypad) return ViewKeyAction::kFitWindow;
      // The main keyboard's '*' leaves this switch, meets the default of the second one and ends
      // as kDefault, not kSwallow.
      break;
    case Qt::Key_Slash:
      if (keypad) return ViewKeyAction::kZoom100;
      break;
    default: break;
  }
  ViewKeyAction withCtrl = ViewKeyAction::kDefault;
  switch (qtKey) {
    case Qt::Key_0: withCtrl = ViewKeyAction::kFitWindow; break;
    case Qt::Key_1: withCtrl = ViewKeyAction::kZoom100; break;
    case Qt::Key_2: withCtrl = ViewKeyAction::kZoom50; break;
    case Qt::Key_3: withCtrl = ViewKeyAction::kZoom33; break;
    case Qt::Key_4: withCtrl = ViewKeyAction::kZoom25; break;
    case Qt::Key_5: withCtrl = ViewKeyAction::kZoom20; break;
    // The main keyboard's plus sits on the '=' key; both reach here.
    case Qt::Key_Plus:
    case Qt::Key_Equal: withCtrl = ViewKeyAction::kZoomIn; break;
    case Qt::Key_Minus: withCtrl = ViewKeyAction::kZoomOut; break;
    default: return ViewKeyAction::kDefault;
  }
  return ctrl ? withCtrl : ViewKeyAction::kSwallow;
}

int FixedZoomPercent(ViewKeyAction action) {
  switch (action) {
    case ViewKeyAction::kZoom100: return 100;
    case ViewKeyAction::kZoom50: return 50;
    case ViewKeyAction::kZoom33: return 33;
    case ViewKeyAction::kZoom25: return 25;
    case ViewKeyAction::kZoom20: return 20;
    default: return 0;
  }
}

LiveKeyMove DecideLiveArrow(LiveArrow arrow, bool ctrl, bool shift, bool watermarkMovable, bool markerMovable) {
  ViewPoint step;
  int angle = 0;
  switch (arrow) {
    case LiveArrow::kLeft: step = {-1, 0}; angle = -1000; break;
    case LiveArrow::kRight: step = {1, 0}; angle = 1000; break;
    case LiveArrow::kUp: step = {0, -1}; break;
    case LiveArrow::kDown: step = {0, 1}; break;
  }
  const bool horizontal = arrow == LiveArrow::kLeft || arrow == LiveArrow::kRight;
  if (ctrl) {
    // Order decides: Ctrl+Shift+Left rotates a movable watermark, while Ctrl+Shift+Up fails the
    // horizontal test and moves the marker. With no movable marker, Ctrl+Shift drops through to
    // the Shift line below and moves the watermark.
    if (horizontal && shift && watermarkMovable) return {LiveKeyMove::Op::kRotateWatermark, {}, angle};
    if (markerMovable) return {LiveKeyMove::Op::kMoveMarker, step, 0};
  }
  if (shift && watermarkMovable) return {LiveKeyMove::Op::kMoveWatermark, step, 0};
  return {};
}

void SideKeyTracker::Set(uint32_t scanCode, bool down) {
  unsigned bit = 0;
  switch (scanCode) {
    case kLeftCtrl: bit = kBitLeftCtrl; break;
    case kRightCtrl: bit = kBitRightCtrl; break;
    case kLeftShift: bit = kBitLeftShift; break;
    case kRightShift: bit = kBitRightShift; break;
    default: return;
  }
  // One bit per key keeps the keys of a side apart: left Ctrl and left Shift give 1 | 4 = 5, and
  // releasing Shift leaves 1, so LeftHeld stays true. Repeated presses change nothing.
  held_ = down ? (held_ | bit) : (held_ & ~bit);
}

int CalibrationNudgeSelector(const SideKeyTracker& keys) {
  if (keys.LeftHeld()) return 0;
  if (keys.RightHeld()) return 1;
  return -1;
}

}  // namespace kestrix
