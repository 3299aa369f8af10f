/*
 * Moves and stretches anchored controls as the dialog grows. The first show records the starting
 * layout unless FixInitialLayout was called before, and every later resize is worked out from that
 * record.
 */
#include "resizable_dialog.h"

#include <QEvent>
#include <QSizeGrip>

CResizableDialog::CResizableDialog(QWidget* parent) : QDialog(parent), grip_(new QSizeGrip(this)) {
  grip_->resize(grip_->sizeHint());
}

void CResizableDialog::AnchorControl(QWidget* control, QPoint topLeft, std::optional<QPoint> bottomRight) {
  anchors_.push_back(Anchor{control, topLeft, bottomRight.value_or(topLeft), control->geometry()});
}

void CResizableDialog::FixInitialLayout() {
  start_ = size();
  setMinimumSize(start_);
  for (Anchor& a : anchors_)
    if (a.control != nullptr) a.start = a.control->geometry();
  PlaceGrip();
}

void CResizableDialog::showEvent(QShowEvent* event) {
  if (!start_.isValid()) FixInitialLayout();
  QDialog::showEvent(event);
}

void CResizableDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceGrip();
  // start_ is invalid until the layout is fixed; earlier resizes move only the grip.
  if (!start_.isValid()) return;
  const int dx = width() - start_.width(), dy = height() - start_.height();
  for (const Anchor& a : anchors_) {
    // The guarded pointer turns null when a control is destroyed, so its anchor is passed over.
    if (a.control == nullptr) continue;
    // Growth of 40 by 30 with anchor (50,100) moves the corner by (20,30). Starting from a.start
    // keeps integer rounding from adding up over many resizes.
    const QPoint topLeft = a.start.topLeft() + QPoint(dx * a.topLeft.x() / 100, dy * a.topLeft.y() / 100);
    const QPoint bottomRight =
        a.start.bottomRight() + QPoint(dx * a.bottomRight.x() / 100, dy * a.bottomRight.y() / 100);
    a.control->setGeometry(QRect(topLeft, bottomRight));
  }
}

void CResizableDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) grip_->setVisible(!isMaximized());
}

void CResizableDialog::PlaceGrip() {
  grip_->move(width() - grip_->width(), height() - grip_->height());
  grip_->raise();
}
