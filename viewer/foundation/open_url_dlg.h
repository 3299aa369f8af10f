#pragma once
// Asks for the address of a picture to open (edit 1039). OK keeps it trimmed at both
// ends; the caller does nothing with an empty one.
#include <QDialog>
#include <QString>

class QLineEdit;

class COpenurlDlg : public QDialog {
  Q_OBJECT
 public:
  explicit COpenurlDlg(QWidget* parent = nullptr);
  void accept() override;
  QString url;
  QLineEdit* Edit() const { return edit_; }

 private:
  QLineEdit* edit_;
};
