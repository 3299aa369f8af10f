/*
 * Paints each tab on a colour of its own from a repeating list, or leaves the painting to QTabBar
 * while the list is empty. SetColours stores the list and asks for a repaint, and paintEvent then
 * reads it through TabColour.
 */
#include "coloured_tab_bar.h"

#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace kestrix {

std::vector<QColor> AutoTabColours(bool dark_style) {
  if (!dark_style) return {};
  // QColor ignores the alpha bits of a QRgb, so 0x303030 comes out opaque.
  return std::vector<QColor>(kDarkTabColours.begin(), kDarkTabColours.end());
}

void ColouredTabBar::SetColours(std::vector<QColor> colours) {
  if (colours == colours_) return;
  colours_ = std::move(colours);
  update();
}

QColor ColouredTabBar::TabColour(int index) const {
  if (colours_.empty() || index < 0 || index >= count()) return {};
  // The list wraps round: with four colours, tab 5 takes entry 5 % 4 = 1.
  return colours_[size_t(index) % colours_.size()];
}

void ColouredTabBar::paintEvent(QPaintEvent* event) {
  if (colours_.empty()) {
    QTabBar::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  // The current tab last, so nothing is painted over it.
  const int current = currentIndex();
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < count(); ++i) {
      if ((i == current) != (pass == 1)) continue;
      QStyleOptionTab option;
      initStyleOption(&option, i);
      painter.fillRect(option.rect, TabColour(i));
      // The current tab is marked by a bar along its lower edge, so its grey stays.
      if (i == current)
        painter.fillRect(QRect(option.rect.left(), option.rect.bottom() - 2, option.rect.width(), 3),
                         palette().color(QPalette::Highlight));
      option.palette.setColor(QPalette::WindowText, Qt::white);
      painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    }
}

ColouredTabWidget::ColouredTabWidget(QWidget* parent) : QTabWidget(parent), bar_(new ColouredTabBar) {
  // Must come before the first tab is added; the widget then owns the bar.
  setTabBar(bar_);
}

}  // namespace kestrix
