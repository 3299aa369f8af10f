#pragma once
// An arrow pair that steps its buddy CNumEdit by the buddy's step, within the
// buddy's range: buttons, the mouse wheel and the Up/Down keys (on the arrows or
// on the buddy). It keeps nothing itself; with a buddy that is not a CNumEdit
// every getter answers 0 and every setter does nothing.
#include <QPointer>
#include <QWidget>

class CNumEdit;
class QLineEdit;
class QToolButton;

class CNumSpinCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CNumSpinCtrl(QWidget* parent = nullptr);

  virtual void SetDelta(float step);
  virtual float GetDelta() const;
  // Any edit may be the buddy; a CNumEdit buddy is set to 0.
  virtual void SetBuddy(QLineEdit* edit);
  virtual QLineEdit* GetBuddy() const;
  virtual void GetRange(float& minimum, float& maximum) const;
  virtual void SetRange(float minimum, float maximum);
  virtual float GetPos() const;
  virtual void SetPos(float value);

  // One step up (+1) or down (-1): value + steps × step, limited to the range.
  void Step(int steps);

  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CNumEdit* NumBuddy() const;
  // +1, -1 or 0 for a key or wheel event that steps.
  static int StepsOf(QEvent* event);

  // A QObject pointer: the buddy is compared while it is being destroyed.
  QPointer<QObject> buddy_;
  QToolButton* up_;
  QToolButton* down_;
};
