#pragma once
// Edits one metadata value. A typed value ("real", "int", "latitude", "longitude")
// must read as its type and lie in the optional range before OK closes; an empty
// text is always accepted. The text is kept as typed.
#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;

class CEditDlg : public QDialog {
  Q_OBJECT
 public:
  CEditDlg(const QString& text, const QString& type, std::optional<QString> minimum,
           std::optional<QString> maximum, QWidget* parent = nullptr);

  int exec() override;
  void OnInitDialog();
  // Trims the text and checks it; on a fault shows the message, focuses the edit
  // and answers false.
  bool Validate();
  void OnOK();

  QLineEdit* Edit() const { return edit_; }
  QString text;  // the accepted text after OK

 private:
  QString type_;
  std::optional<QString> minimum_, maximum_;
  QLineEdit* edit_;
};

// A whole base-10 integer (sign allowed, blanks around it not).
bool ParseWholeInteger(const QString& text, long long* value);
