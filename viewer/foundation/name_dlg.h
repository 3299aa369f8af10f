#pragma once
// The small modal dialog that asks for a name: one edit (control 1039), OK (1) and
// Cancel (2), texts from the "IDD_NAME" table. OK is enabled only while the
// trimmed name is acceptable: not empty when a name is required, and accepted by
// the validator when there is one. Subclasses that check more on OK override
// OnOK, read the name with ReadTrimmedName and close with CloseWithOk.
#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

class CNameDlg : public QDialog {
  Q_OBJECT
 public:
  // maxLength: the caller's name field in characters including the terminator.
  CNameDlg(const QString& initialName, int maxLength, int nameRequired, QWidget* parent = nullptr);

  // IDOK or IDCANCEL; after IDOK `name` is the accepted name.
  int DoModal();
  // Translates the texts, puts the name into the edit and evaluates OK once.
  // DoModal and the first show run it; tests may call it directly.
  void OnInitDialog();

  QString name;
  int maxLength;
  int nameRequired;
  // Answers true for an acceptable (trimmed) name; set before DoModal.
  std::function<bool(const QString&)> validator;

  // OK: runs OnOK while the OK button is enabled.
  void accept() override;

  QLineEdit* Edit() const { return edit_; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  virtual void OnOK();
  // Reads the edit again, trims it and cuts it to maxLength - 1 characters.
  void ReadTrimmedName();
  void CloseWithOk();
  void showEvent(QShowEvent* event) override;

 private:
  void EvaluateOk();

  QLineEdit* edit_;
  QPushButton* ok_;
  QPushButton* cancel_;
  bool initialised_ = false;
};
