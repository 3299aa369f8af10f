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
  // The focus dialogs' value buttons: their own alignment and a shorter text.
  CExposureButton(Qt::Alignment alignment, int maxTextLength, QWidget* parent);

  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::Alignment alignment_ = Qt::AlignRight;
  int maxTextLength_ = 128;
  bool hovered_ = false;
};

}  // namespace kestrix::camera
