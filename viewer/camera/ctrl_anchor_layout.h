// How the controls of a camera dialog follow the width of the pane: each anchored
// control keeps its rectangle from creation and is placed again, by its kind, from
// the change of the dialog's width against its design width.
#pragma once

#include <vector>

class QWidget;

namespace kestrix::camera {

enum AnchorKind : int {
  kAnchorNone = 0,           // stays where it is (so does any unknown kind)
  kAnchorStretch = 1,        // the right edge follows the dialog's
  kAnchorMove = 2,           // moves with the right edge, size kept
  kAnchorCentre = 4,         // centred in the current width
  kAnchorLeftHalf = 32,      // the right edge takes half of the change
  kAnchorRightHalf = 64,     // the left edge takes half, the right edge all of it
  kAnchorMoveToCentre = 128, // moves with the right edge, never left of the centre
  kAnchorMoveRestore = 256,  // moves with the right edge and gets its first size back
};

// Edges as the dialog's client coordinates give them: right and bottom exclusive.
struct AnchorRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const AnchorRect&, const AnchorRect&) = default;
};

struct CtrlAnchor {
  int id = 0;
  int kind = kAnchorNone;
  AnchorRect initial;  // captured once the window exists
};

// What a layout does to one control: a new position, a new size, both or neither.
struct AnchorPlacement {
  bool moves = false;
  bool sizes = false;
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const AnchorPlacement&, const AnchorPlacement&) = default;
};

// Places one control for the dialog edges now (left, right) and at design time
// (designLeft, designRight). Each half is a signed integer division of its own.
AnchorPlacement PlaceAnchor(const CtrlAnchor& anchor, int left, int right, int designLeft,
                            int designRight);

// The anchors of one dialog with the rectangles captured at creation.
class CtrlAnchorLayout {
 public:
  // Appended by the dialog's constructor, with an empty rectangle.
  void Add(int id, int kind) { anchors_.push_back({id, kind, {}}); }
  const std::vector<CtrlAnchor>& Anchors() const { return anchors_; }

  // Stores the dialog's rectangle, its width, and the rectangle of every anchored
  // control that exists (a direct child named by its id); then the layout is ready.
  void Capture(const QWidget& dialog);
  bool Ready() const { return ready_; }
  // The captured rectangle of an anchored control (null when it has no anchor), and
  // a new one for it, as if the template had placed it there; true when it changed.
  const AnchorRect* InitialRect(int id) const;
  bool SetInitialRect(int id, const AnchorRect& rect);
  const AnchorRect& DesignRect() const { return design_; }
  int LastWidth() const { return lastWidth_; }

  // A size change: true when the layout must run (ready, not minimised, and a width
  // other than the last one, which is then kept).
  bool TakeWidthChange(const QWidget& dialog);

  // Places every anchored control that exists for the dialog's current width.
  void Apply(QWidget& dialog) const;

 private:
  std::vector<CtrlAnchor> anchors_;
  AnchorRect design_;
  int lastWidth_ = 0;
  bool ready_ = false;
};

// The dialog's direct child with the control id as its object name, or null.
QWidget* FindControl(const QWidget& dialog, int id);

}  // namespace kestrix::camera
