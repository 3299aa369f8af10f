/*
 * Turns clicks, keys and wheel turns into single steps of a number edit. The buttons call Step
 * directly; events on the arrows or on the buddy are first mapped to +1, -1 or 0 by StepsOf, and
 * Step passes the result to the buddy's ChangeAmount. Value, range and step size stay in the
 * buddy, which NumBuddy looks up again for each call.
 */
#include "num_spin_ctrl.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "num_edit.h"

CNumSpinCtrl::CNumSpinCtrl(QWidget* parent) : QWidget(parent) {
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setObjectName(QStringLiteral("up"));
  down_->setObjectName(QStringLiteral("down"));
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    // A held button repeats its clicked signal, so it goes on stepping.
    b->setAutoRepeat(true);
    // Pressing an arrow leaves the keyboard focus where it was, for example in the edit.
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(up_);
  layout->addWidget(down_);
  setFocusPolicy(Qt::TabFocus);
  connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

// Null without a buddy, after the buddy is destroyed, or when it is some other kind of edit.
CNumEdit* CNumSpinCtrl::NumBuddy() const { return qobject_cast<CNumEdit*>(buddy_.data()); }

void CNumSpinCtrl::SetDelta(float step) {
  if (CNumEdit* e = NumBuddy()) e->SetDelta(step);
}

float CNumSpinCtrl::GetDelta() const {
  const CNumEdit* e = NumBuddy();
  return e ? e->GetDelta() : 0.0f;
}

void CNumSpinCtrl::SetBuddy(QLineEdit* edit) {
  // Without this, the former buddy's keys and wheel turns would still come through the filter.
  if (buddy_) buddy_->removeEventFilter(this);
  buddy_ = edit;
  if (!edit) return;
  edit->installEventFilter(this);
  // If 0 lies outside the buddy's range, SetValue refuses it and the text stays.
  if (CNumEdit* e = NumBuddy()) e->SetValue(0.0f);
}

QLineEdit* CNumSpinCtrl::GetBuddy() const { return qobject_cast<QLineEdit*>(buddy_.data()); }

void CNumSpinCtrl::GetRange(float& minimum, float& maximum) const {
  minimum = maximum = 0.0f;
  if (const CNumEdit* e = NumBuddy()) e->GetRange(minimum, maximum);
}

void CNumSpinCtrl::SetRange(float minimum, float maximum) {
  if (CNumEdit* e = NumBuddy()) e->SetRange(minimum, maximum);
}

float CNumSpinCtrl::GetPos() const {
  CNumEdit* e = NumBuddy();
  // Invalid text reads as the minimum, and with the clear-invalid flag this call also shows the
  // message.
  return e ? e->GetValue() : 0.0f;
}

void CNumSpinCtrl::SetPos(float value) {
  if (CNumEdit* e = NumBuddy()) e->SetValue(value);
}

void CNumSpinCtrl::Step(int steps) {
  if (CNumEdit* e = NumBuddy()) e->ChangeAmount(steps);
}

int CNumSpinCtrl::StepsOf(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Up ? 1 : key == Qt::Key_Down ? -1 : 0;
  }
  if (event->type() == QEvent::Wheel) {
    const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
    // One event is one step however large the turn: 240 counts the same as 120. A purely
    // horizontal turn gives 0.
    return dy > 0 ? 1 : dy < 0 ? -1 : 0;
  }
  return 0;
}

void CNumSpinCtrl::wheelEvent(QWheelEvent* event) {
  if (const int steps = StepsOf(event)) Step(steps);
  // Accepted even without a step, so the turn is not passed on to the parent widget.
  event->accept();
}

void CNumSpinCtrl::keyPressEvent(QKeyEvent* event) {
  if (const int steps = StepsOf(event)) {
    Step(steps);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool CNumSpinCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == buddy_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel)) {
    if (const int steps = StepsOf(event)) {
      Step(steps);
      // Returning true keeps the event from the edit; other keys fall through, so typing still
      // works.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
