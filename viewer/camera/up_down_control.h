// The small arrow pair beside a number field of the camera dialogs: a position in
// a range that the arrows, the wheel and the Up/Down keys step by one. It keeps its
// own position; the dialog writes the field it belongs to.
#pragma once

#include <QWidget>

#include <cstdint>

class QToolButton;

namespace kestrix::camera {

class CUpDownCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CUpDownCtrl(QWidget* parent = nullptr);

  // A range given upside down is put the right way round.
  void SetRange(int64_t minimum, int64_t maximum);
  int64_t Minimum() const { return min_; }
  int64_t Maximum() const { return max_; }
  // Within the range; tells nothing.
  void SetPos(int64_t position);
  int64_t Pos() const { return pos_; }
  // A step by the user: tells `positionChanged` when the position moved.
  void Step(int steps);

  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

 signals:
  void positionChanged(int64_t position);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int64_t min_ = 0;
  int64_t max_ = 100;
  int64_t pos_ = 0;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace kestrix::camera
