// The value buttons of the exposure dialogs: a right-aligned label on the dialog's
// background that turns into a push button while the mouse is over it (a click
// opens the entry dialog of the value). Disabled, it is always the label.
#pragma once

#include <QPushButton>

namespace kestrix::camera {

class CExposureButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CExposureButton(QWidget* parent = nullptr);
  bool Hovered() const { return hovered_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool hovered_ = false;
};

}  // namespace kestrix::camera
