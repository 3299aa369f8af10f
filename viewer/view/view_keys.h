#pragma once
// What a key pressed in an image view does: the fixed key table, the live
// marker and watermark moves, and which side's Ctrl and Shift are held.

#include <cstdint>

#include "view/view_geometry.h"

namespace kestrix {

enum class ViewKeyAction {
  kDefault,   // not the view's: default handling
  kSwallow,   // the view's key that does nothing here (digits, plus, minus without Ctrl)
  kPageUp,
  kPageDown,
  kLineUp,
  kLineDown,
  kLineLeft,
  kLineRight,
  kHome,
  kEnd,
  kFitWindow,  // fit mode -3
  kZoom100,    // command 31179
  kZoom50,     // 31177
  kZoom33,     // 31411
  kZoom25,     // 31176
  kZoom20,     // 31385
  kZoomIn,     // 30981
  kZoomOut,    // 30982
};

// The key table: `qtKey` a Qt::Key value, `keypad` whether it came from the
// numeric keypad.
ViewKeyAction ClassifyViewKey(int qtKey, bool keypad, bool ctrl);

// The fixed zoom a table entry gives (numerator over 100), or 0 for none.
int FixedZoomPercent(ViewKeyAction action);

enum class LiveArrow { kLeft, kRight, kUp, kDown };

struct LiveKeyMove {
  enum class Op { kNone, kRotateWatermark, kMoveMarker, kMoveWatermark } op = Op::kNone;
  ViewPoint delta;
  int angle = 0;  // thousandths of a degree for kRotateWatermark
};

// Arrow keys on a live view: Ctrl moves a movable marker (Ctrl+Shift on Left
// and Right rotates a movable watermark first), Shift moves a movable
// watermark. kNone falls through to the key table.
LiveKeyMove DecideLiveArrow(LiveArrow arrow, bool ctrl, bool shift, bool watermarkMovable, bool markerMovable);

// Qt's modifiers do not tell the left Ctrl and Shift from the right ones; the
// view keeps the native scan codes of press and release events instead.
class SideKeyTracker {
 public:
  // X11 (evdev) scan codes of the four keys.
  static constexpr uint32_t kLeftCtrl = 37;
  static constexpr uint32_t kRightCtrl = 105;
  static constexpr uint32_t kLeftShift = 50;
  static constexpr uint32_t kRightShift = 62;

  void Press(uint32_t scanCode) { Set(scanCode, true); }
  void Release(uint32_t scanCode) { Set(scanCode, false); }
  // Focus loss forgets everything: releases then go elsewhere.
  void Clear() { held_ = 0; }

  bool LeftHeld() const { return (held_ & (kBitLeftCtrl | kBitLeftShift)) != 0; }
  bool RightHeld() const { return (held_ & (kBitRightCtrl | kBitRightShift)) != 0; }

 private:
  static constexpr unsigned kBitLeftCtrl = 1, kBitRightCtrl = 2, kBitLeftShift = 4, kBitRightShift = 8;
  void Set(uint32_t scanCode, bool down);
  unsigned held_ = 0;
};

// Calibration line nudging: selector 0 with a left modifier held, 1 with only
// a right one, -1 with neither.
int CalibrationNudgeSelector(const SideKeyTracker& keys);

}  // namespace kestrix
