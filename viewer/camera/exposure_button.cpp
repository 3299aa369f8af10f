/*
 * Draws a button as flat text unless it is enabled and under the mouse: the enter and leave events
 * keep hovered_ and ask for a repaint only when it changes, and paintEvent reads it to choose
 * between QPushButton's drawing and its own.
 */
#include "exposure_button.h"

#include <QEnterEvent>
#include <QPainter>

namespace kestrix::camera {

CExposureButton::CExposureButton(QWidget* parent) : CExposureButton(Qt::AlignRight, 128, parent) {}

CExposureButton::CExposureButton(Qt::Alignment alignment, int maxTextLength, QWidget* parent)
    : QPushButton(parent), alignment_(alignment), maxTextLength_(maxTextLength) {
  // Otherwise Enter in a dialog could press this button.
  setAutoDefault(false);
}

void CExposureButton::enterEvent(QEnterEvent* event) {
  if (!hovered_) {
    hovered_ = true;
    update();
  }
  QPushButton::enterEvent(event);
}

void CExposureButton::leaveEvent(QEvent* event) {
  if (hovered_) {
    hovered_ = false;
    update();
  }
  QPushButton::leaveEvent(event);
}

void CExposureButton::paintEvent(QPaintEvent* event) {
  if (hovered_ && isEnabled()) {
    QPushButton::paintEvent(event);
    return;
  }
  QPainter painter(this);
  // A button without a parent falls back on its own colours and font.
  const QWidget* dialog = parentWidget() != nullptr ? parentWidget() : this;
  painter.fillRect(rect(), dialog->palette().color(QPalette::Window));
  const QString label = text().left(maxTextLength_);
  if (label.isEmpty()) return;
  painter.setFont(dialog->font());
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  // Text as it stands: an ampersand is no mnemonic here.
  painter.drawText(rect(), alignment_ | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

}  // namespace kestrix::camera
