#pragma once
// Adds one of the user's own FITS keywords: a name of 1 to 8 ASCII letters or
// digits not yet in the user's list, a type ("str", "real", "int") and a value that
// reads as that type.
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

namespace kestrix {
class MetadataStore;
}

class CFitsAddDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CFitsAddDlg(const kestrix::MetadataStore& store, QWidget* parent = nullptr);

  int exec() override;
  void OnInitDialog();
  // Checks the three entries; on a fault shows the message, focuses the entry and
  // answers false.
  bool Validate();
  void OnOK();

  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* ValueEdit() const { return value_; }
  QComboBox* TypeList() const { return types_; }

  QString keyword;
  QString value;
  QString type = QStringLiteral("str");

 private:
  bool Refuse(QLineEdit* focus, const char* messageKey);

  const kestrix::MetadataStore& store_;
  QLineEdit* name_;
  QComboBox* types_;
  QLineEdit* value_;
};
