#pragma once
// The image's DPI value: a digits-only edit with an up-down control, 0..2147483647.
#include <QDialog>

class QLineEdit;
class QSpinBox;

class CDpiDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CDpiDlg(int dpi, QWidget* parent = nullptr);
  void OnInitDialog();
  // Takes the edit's number; refuses what is not a number of the range.
  void OnOK();
  int Dpi() const { return dpi_; }
  QLineEdit* Edit() const { return edit_; }
  QSpinBox* UpDown() const { return upDown_; }
  int exec() override;

 private:
  int dpi_;
  QLineEdit* edit_;
  QSpinBox* upDown_;
};
