#pragma once
// The countdown the capture engine asks for when the user must wait for the
// device. Time comes from the program's clock (virtual in tests).
#include <QDialog>
#include <cstdint>

class QLabel;
class QTimer;

class CWaitDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CWaitDlg(uint32_t milliseconds, QWidget* parent = nullptr);

  // Translates, shows the total seconds, notes the start and starts the 1 s timer.
  void OnInitDialog();
  // Timer 1: ends the dialog once the duration has passed, else shows elapsed/total.
  void OnTimer();
  QString CountText() const;
  int exec() override;

 private:
  uint32_t duration_;
  uint32_t start_ = 0;
  QLabel* count_;
  QTimer* timer_;
};

// Runs the wait dialog modally for `milliseconds`.
void ShowWaitDialog(uint32_t milliseconds);
