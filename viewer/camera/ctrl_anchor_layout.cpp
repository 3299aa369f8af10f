/*
 * Repositions a dialog's controls when its width changes. Capture records the design width and
 * each control's rectangle, TakeWidthChange tells whether a new layout is due, and Apply passes
 * each anchor through PlaceAnchor and moves or resizes the control. Placement starts from the
 * captured rectangles, not the current geometry, so repeated resizing adds up no rounding errors.
 */
#include "ctrl_anchor_layout.h"

#include <QString>
#include <QWidget>

namespace kestrix::camera {

namespace {

AnchorRect ClientRect(const QWidget& dialog) { return {0, 0, dialog.width(), dialog.height()}; }

}  // namespace

// W and W0 are the right edges now and at design time, L and L0 the left ones. With W0 = 200, W =
// 260 and both left edges 0, a control spanning 20 to 80 stretches to width 120, centres at x =
// 100, or as a left half grows to width 90.
AnchorPlacement PlaceAnchor(const CtrlAnchor& anchor, int L, int W, int L0, int W0) {
  const auto [l, t, r, b] = anchor.initial;
  AnchorPlacement p;
  switch (anchor.kind) {
    case kAnchorStretch:
      p.sizes = true;
      p.width = (r + W - W0) - l;
      p.height = b - t;
      break;
    case kAnchorMove:
      p.moves = true;
      p.x = l + W - W0;
      p.y = t;
      break;
    case kAnchorCentre:
      p.moves = true;
      p.x = ((W - L) - (r - l)) / 2;
      p.y = t;
      break;
    case kAnchorLeftHalf:
      p.sizes = true;
      p.width = (W - L) / 2 + (r - l) - (W0 - L0) / 2;
      p.height = b - t;
      break;
    case kAnchorRightHalf:
      p.moves = p.sizes = true;
      p.x = (W - L) / 2 + l - (W0 - L0) / 2;
      p.y = t;
      // Takes up the rest, so the gap to the right edge stays: 110 to 190 in a width of 200
      // becomes 140 to 250 in 260.
      p.width = r + W - W0 - p.x;
      p.height = b - t;
      break;
    case kAnchorMoveToCentre: {
      p.moves = p.sizes = true;
      const int e = l + W - W0;
      const int g = L + (W - L) / 2;
      // The left edge stops at the middle and the width gives way: 90 to 180, going from 200 to
      // 210 wide, would start at 100 but starts at 105 with width 85.
      if (e < g) {
        p.x = g;
        p.width = r + W - W0 - g;
      } else {
        p.x = e;
        p.width = r - l;
      }
      p.y = t;
      p.height = b - t;
      break;
    }
    case kAnchorMoveRestore:
      p.moves = p.sizes = true;
      p.x = l + W - W0;
      p.y = t;
      p.width = r - l;
      p.height = b - t;
      break;
    default:
      break;
  }
  return p;
}

QWidget* FindControl(const QWidget& dialog, int id) {
  // Controls carry their decimal id as object name; nested ones are not found.
  return dialog.findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CtrlAnchorLayout::Capture(const QWidget& dialog) {
  design_ = ClientRect(dialog);
  lastWidth_ = design_.Width();
  for (CtrlAnchor& anchor : anchors_) {
    if (const QWidget* control = FindControl(dialog, anchor.id)) {
      const QRect g = control->geometry();
      // Right and bottom are exclusive, unlike QRect::right(), so r - l is the full width.
      anchor.initial = {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    }
  }
  ready_ = true;
}

const AnchorRect* CtrlAnchorLayout::InitialRect(int id) const {
  for (const CtrlAnchor& anchor : anchors_)
    if (anchor.id == id) return &anchor.initial;
  return nullptr;
}

bool CtrlAnchorLayout::SetInitialRect(int id, const AnchorRect& rect) {
  for (CtrlAnchor& anchor : anchors_) {
    // An equal rectangle counts as no change, so the result is false for it as for an unknown id.
    if (anchor.id != id || anchor.initial == rect) continue;
    anchor.initial = rect;
    return true;
  }
  return false;
}

bool CtrlAnchorLayout::TakeWidthChange(const QWidget& dialog) {
  if (!ready_ || dialog.isMinimized()) return false;
  const int width = ClientRect(dialog).Width();
  if (width == lastWidth_) return false;
  // Asking consumes the change: a second call at the same width returns false.
  lastWidth_ = width;
  return true;
}

void CtrlAnchorLayout::Apply(QWidget& dialog) const {
  const AnchorRect now = ClientRect(dialog);
  for (const CtrlAnchor& anchor : anchors_) {
    QWidget* control = FindControl(dialog, anchor.id);
    if (control == nullptr) continue;
    const AnchorPlacement p = PlaceAnchor(anchor, now.left, now.right, design_.left, design_.right);
    if (p.moves && p.sizes) {
      control->setGeometry(p.x, p.y, p.width, p.height);
    } else if (p.moves) {
      control->move(p.x, p.y);
    } else if (p.sizes) {
      control->resize(p.width, p.height);
    }
  }
  dialog.update();
}

}  // namespace kestrix::camera
