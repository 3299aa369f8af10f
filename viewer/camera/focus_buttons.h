// The two button kinds of the focus, zoom, motor and lens dialogs: the "+" and "-"
// step buttons that keep stepping while held, and the value buttons that show a
// position, a distance or a zoom factor and open its entry dialog when clicked.
#pragma once

#include <QPushButton>

#include <cstdint>

#include "exposure_button.h"

class QTimer;

namespace kestrix::camera {

// The period of a held step button that was accelerated, from the platform's
// keyboard repeat rate in repeats per second; 250 ms when the platform gives none.
int RepeatPeriodMs(int keyboardRepeatRate);

// A step button. A click gives one command (clicked). Held, it gives a further
// command after the owner's delay and then one each delay, or each keyboard repeat
// period once the owner called Accelerate from its command handler. Release, the
// mouse leaving it while pressed, disabling or hiding it stops the repeats. The
// repeats are timed on the program's clock: the QTimer only looks at it.
class CRepeatButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CRepeatButton(const QString& text = QString(), QWidget* parent = nullptr);

  // The first repeat after a press (and every repeat when not accelerated).
  void SetRepeatDelay(int milliseconds);
  int RepeatDelay() const { return delayMs_; }
  // While pressed: the next repeats come at the keyboard repeat period.
  void Accelerate();
  // The timer's handler: one command when a repeat is due and the button is held.
  void RunDueTimer();
  bool Repeating() const { return armed_; }

 protected:
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Arm(int milliseconds);
  void Stop();

  QTimer* timer_;
  int delayMs_ = 1000;
  bool armed_ = false;
  uint64_t dueNs_ = 0;
};

// A value shown as flat text on the dialog's background (at most 15 characters),
// a push button while the mouse is over it.
class CAfButton : public CExposureButton {
  Q_OBJECT
 public:
  explicit CAfButton(Qt::Alignment alignment, QWidget* parent = nullptr);
};

}  // namespace kestrix::camera
