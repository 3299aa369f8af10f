// The application's look at every input event before it is delivered: a key or mouse
// press closes the splash (and still reaches its window, unless it was the splash's
// own), and the space bar's state is kept for the maintenance commands that act only
// while it is held.
#pragma once

#include <QObject>

namespace kestrix {

class AppInputFilter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool SpaceBarHeld() const { return space_held_; }
  // True only for a press addressed to the splash itself, which goes no further.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool space_held_ = false;
};

}  // namespace kestrix
