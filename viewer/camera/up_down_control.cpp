/*
 * Stacks two arrow buttons and leads their clicks, the wheel and the Up and Down keys into Step,
 * which clamps and signals only a real move. SetRange and SetPos clamp without a signal, so a
 * dialog setting the position gets no echo.
 */
#include "up_down_control.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace kestrix::camera {

CUpDownCtrl::CUpDownCtrl(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  setFocusPolicy(Qt::NoFocus);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  // A held arrow repeats its click, one step each time; without focus the arrows leave the
  // keyboard with the number field.
  for (QToolButton* button : {up_, down_}) {
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDownCtrl::SetRange(int64_t minimum, int64_t maximum) {
  min_ = std::min(minimum, maximum);
  max_ = std::max(minimum, maximum);
  // Position 80 becomes 50 when the range shrinks to 0 to 50.
  pos_ = std::clamp(pos_, min_, max_);
}

void CUpDownCtrl::SetPos(int64_t position) { pos_ = std::clamp(position, min_, max_); }

void CUpDownCtrl::Step(int steps) {
  const int64_t before = pos_;
  pos_ = std::clamp(pos_ + steps, min_, max_);
  if (pos_ != before) emit positionChanged(pos_);
}

void CUpDownCtrl::wheelEvent(QWheelEvent* event) {
  const int dy = event->angleDelta().y();
  if (dy != 0) Step(dy > 0 ? 1 : -1);
  event->accept();
}

void CUpDownCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up) Step(1);
  else if (event->key() == Qt::Key_Down) Step(-1);
  else QWidget::keyPressEvent(event);
}

void CUpDownCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  // The lower arrow takes the odd pixel: height 21 splits into 10 and 11.
  down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace kestrix::camera
