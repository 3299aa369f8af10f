#pragma once
// The rename dialogs of quick save and recording: one edit (1412) for the file name
// without folder and extension, OK only while the trimmed name is not empty, and a
// name with a character no file name may hold refused with "ids_filenr".
#include <QDialog>
#include <QString>

class ProfileStore;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CRenameDlgBase : public QDialog {
  Q_OBJECT
 public:
  explicit CRenameDlgBase(const QString& name, QWidget* parent = nullptr);

  void OnInitDialog();
  void OnNameChange();
  void OnOK();
  int exec() override;

  // One of < > : " / \ | ? * in the name.
  static bool HasForbiddenCharacter(const QString& name);

  QString name;
  QLineEdit* Edit() const { return edit_; }
  QPushButton* OkButton() const { return ok_; }
  QCheckBox* DontShowCheck() const { return check_; }

 protected:
  // Runs after a valid name is stored, before the dialog closes.
  virtual void OnAccepted() {}

  QCheckBox* check_;

 private:
  QLineEdit* edit_;
  QPushButton* ok_;
};

// Quick save: the extension is kept as it is; "Don't show the rename dialog later"
// clears the show-rename flag and writes "QuickSave"/"ShowRenameDlg" = 0.
class CQuicksaveRenameDlg : public CRenameDlgBase {
  Q_OBJECT
 public:
  CQuicksaveRenameDlg(const QString& name, const QString& extension, bool& showRenameFlag, ProfileStore& profile,
                      QWidget* parent = nullptr);
  QString extension;

 protected:
  void OnAccepted() override;

 private:
  bool& showRename_;
  ProfileStore& profile_;
};

// Recording: no setting stands behind "don't show later" here, so the box is hidden.
class CRecordRenameDlg : public CRenameDlgBase {
  Q_OBJECT
 public:
  explicit CRecordRenameDlg(const QString& name, QWidget* parent = nullptr);
};
