#pragma once
// An edit that tells its parent when editing ends: on losing the focus and on
// Enter, it posts EventFocusEditDone. Enter stays with the edit, so inside a
// dialog it does not press the default button.
#include <QLineEdit>

class CFocusEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CFocusEdit(QWidget* parent = nullptr);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PostDone();
};
