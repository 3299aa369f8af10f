#pragma once
// An edit that tells a window about the Return key: it sends its event type to
// its parent (or, with the flag clear, to its parent's parent), then handles
// Return as an edit does. Return stays with the edit, also inside a dialog.
#include <QEvent>
#include <QLineEdit>

class CMFCEditWithReturn : public QLineEdit {
  Q_OBJECT
 public:
  CMFCEditWithReturn(QEvent::Type message, bool notifyDirectParent, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QEvent::Type message_;
  bool notifyDirectParent_;
};
