// A tab bar that can give each tab a background colour of its own, taken in turn from
// a list (the tab groups' automatic colours); with an empty list it is a plain bar.
#pragma once

#include <QColor>
#include <QTabBar>
#include <QTabWidget>

#include <array>
#include <vector>

namespace kestrix {

// The automatic tab colours of the dark style, in the order tabs take them.
inline constexpr std::array<QRgb, 4> kDarkTabColours = {0x303030, 0x505050, 0x404040, 0x606060};

// The automatic colours for the current style: the greys under the dark style,
// none (the style's own tabs) otherwise.
std::vector<QColor> AutoTabColours(bool dark_style);

class ColouredTabBar : public QTabBar {
  Q_OBJECT
 public:
  explicit ColouredTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}
  void SetColours(std::vector<QColor> colours);
  const std::vector<QColor>& Colours() const { return colours_; }
  // The colour tab `index` is drawn on; invalid when the bar uses the style's own.
  QColor TabColour(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QColor> colours_;
};

// A tab group whose bar is a ColouredTabBar.
class ColouredTabWidget : public QTabWidget {
  Q_OBJECT
 public:
  explicit ColouredTabWidget(QWidget* parent = nullptr);
  ColouredTabBar* Bar() const { return bar_; }

 private:
  ColouredTabBar* bar_;
};

}  // namespace kestrix
