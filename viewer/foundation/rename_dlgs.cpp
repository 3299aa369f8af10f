/*
 * Asks for a file name and hands back the trimmed text in the public name field. The base class
 * holds the whole exchange: exec fills the edit from name, each text change updates the OK button,
 * and OnOK checks the text before storing it. The derived dialogs differ in the check box: one
 * acts on it through OnAccepted, the other hides it.
 */
#include "rename_dlgs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "message_box_sink.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

CRenameDlgBase::CRenameDlgBase(const QString& name_, QWidget* parent)
    : QDialog(parent),
      name(name_),
      check_(new QCheckBox(QStringLiteral("Don't show the rename dialog later"), this)),
      edit_(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Rename"));
  edit_->setObjectName(QStringLiteral("1412"));
  edit_->setMinimumWidth(ScaleX(300));
  check_->setObjectName(QStringLiteral("1059"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  // The template's edit has no caption of its own: without one the dialog shows a bare
  // field, and a screen reader names it nothing.
  auto* label = new QLabel(QStringLiteral("File name:"), this);
  label->setBuddy(edit_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(edit_);
  layout->addWidget(check_);
  layout->addWidget(buttons);
  // Connected after ok_ is set, because OnNameChange uses that pointer.
  connect(edit_, &QLineEdit::textChanged, this, &CRenameDlgBase::OnNameChange);
  connect(buttons, &QDialogButtonBox::accepted, this, &CRenameDlgBase::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool CRenameDlgBase::HasForbiddenCharacter(const QString& text) {
  static const QString kForbidden = QStringLiteral("<>:\"/\\|?*");
  for (QChar c : text)
    if (kForbidden.contains(c)) return true;
  return false;
}

void CRenameDlgBase::OnInitDialog() {
  const QString initial = name;
  xlate_dialog(this, "IDD_QUICKSAVERENAME");
  edit_->setText(initial);
  // The edit signals only a real change, so an empty name in a fresh edit would leave OK enabled
  // without this call.
  OnNameChange();
}

int CRenameDlgBase::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CRenameDlgBase::OnNameChange() { ok_->setEnabled(!edit_->text().trimmed().isEmpty()); }

void CRenameDlgBase::OnOK() {
  // Enter reaches here while OK is disabled; only an enabled OK confirms.
  if (!ok_->isEnabled()) return;
  // The trimmed text is both checked and stored: " shot 1 " becomes "shot 1", inner blanks kept.
  const QString typed = edit_->text().trimmed();
  if (HasForbiddenCharacter(typed)) {
    edit_->setFocus();
    ShowMessageBox(this, xlate_qstring("ids_filenr"), MessageIcon::Information);
    return;
  }
  // A refusal or Cancel never gets here, so name keeps its former value until a valid one is
  // confirmed.
  name = typed;
  OnAccepted();
  accept();
}

CQuicksaveRenameDlg::CQuicksaveRenameDlg(const QString& name_, const QString& extension_, bool& showRenameFlag,
                                         ProfileStore& profile, QWidget* parent)
    : CRenameDlgBase(name_, parent), extension(extension_), showRename_(showRenameFlag), profile_(profile) {}

void CQuicksaveRenameDlg::OnAccepted() {
  if (!check_->isChecked()) return;
  // This writes to the caller's own variable, which must therefore outlive the dialog, as must the
  // profile store.
  showRename_ = false;
  profile_.WriteProfileInt("QuickSave", "ShowRenameDlg", 0);
}

CRecordRenameDlg::CRecordRenameDlg(const QString& name_, QWidget* parent) : CRenameDlgBase(name_, parent) {
  check_->hide();
}
