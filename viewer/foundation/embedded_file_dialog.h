#pragma once
// Qt's own (non-native) file dialog as a child widget of a bigger dialog, so that
// extra controls can sit beside or below its list. The outer dialog may veto a chosen
// name before the file dialog accepts it.
#include <QFileDialog>
#include <functional>

class QLineEdit;

class EmbeddedFileDialog : public QFileDialog {
  Q_OBJECT
 public:
  explicit EmbeddedFileDialog(QWidget* parent);

  // Asked with the chosen path when the user accepts; false keeps the dialog open.
  std::function<bool(const QString&)> acceptCheck;

  // The file-name field and the accept button of the dialog's own layout.
  QLineEdit* FileNameEdit() const;
  QWidget* AcceptButton() const;
  QWidget* RejectButton() const;

  void accept() override;
};
