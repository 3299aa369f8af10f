#include "focus_buttons.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>

#include "win/clock.h"

namespace kestrix::camera {

namespace {
// How often the real timer looks at the clock: fine enough for the keyboard rate.
constexpr int kFocusRepeatPollMs = 10;
}  // namespace

int RepeatPeriodMs(int keyboardRepeatRate) {
  if (keyboardRepeatRate <= 0) return 250;
  return std::max(1, 1000 / keyboardRepeatRate);
}

CRepeatButton::CRepeatButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setAutoDefault(false);
  timer_ = new QTimer(this);
  timer_->setInterval(kFocusRepeatPollMs);
  connect(timer_, &QTimer::timeout, this, &CRepeatButton::RunDueTimer);
  connect(this, &QAbstractButton::pressed, this, [this] { Arm(delayMs_); });
  connect(this, &QAbstractButton::released, this, &CRepeatButton::Stop);
}

void CRepeatButton::SetRepeatDelay(int milliseconds) { delayMs_ = std::max(1, milliseconds); }

void CRepeatButton::Accelerate() {
  if (!isDown() || !armed_) return;
  Arm(RepeatPeriodMs(QGuiApplication::styleHints()->keyboardAutoRepeatRate()));
}

void CRepeatButton::RunDueTimer() {
  if (!armed_) return;
  // Moved off while pressed: the button is up and gives nothing more.
  if (!isDown() || !isEnabled()) {
    Stop();
    return;
  }
  if (win::CurrentClock().SteadyNs() < dueNs_) return;
  // The owner's handler may accelerate; otherwise the delay stays the period.
  Arm(delayMs_);
  emit clicked(false);
}

void CRepeatButton::hideEvent(QHideEvent* event) {
  Stop();
  QPushButton::hideEvent(event);
}

void CRepeatButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) Stop();
  QPushButton::changeEvent(event);
}

void CRepeatButton::Arm(int milliseconds) {
  armed_ = true;
  dueNs_ = win::CurrentClock().SteadyNs() + uint64_t(milliseconds) * 1'000'000;
  timer_->start();
}

void CRepeatButton::Stop() {
  armed_ = false;
  timer_->stop();
}

CAfButton::CAfButton(Qt::Alignment alignment, QWidget* parent) : CExposureButton(alignment, 15, parent) {}

}  // namespace kestrix::camera
