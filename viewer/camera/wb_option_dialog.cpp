/*
 * Keeps an edit and its arrows showing the same interval, and on OK copies a checked number
 * through the caller's pointer. Both directions are connected before the first text is set, so
 * that text also positions the arrows. The dialog closes only after the range check has passed;
 * each refusal returns before the pointer is written.
 */
#include "wb_option_dialog.h"

#include <QLineEdit>

#include "dialog_template.h"
#include "exposure_entry_dialogs.h"
#include "message_box_sink.h"
#include "up_down_control.h"
#include "xlate_qt.h"

namespace kestrix::camera {

CWbOptionDlg::CWbOptionDlg(uint32_t* interval, QWidget* parent) : QDialog(parent), interval_(interval) {
  BuildModalDialog(*this, kTemplateWbOption);
  QLineEdit* edit = Control<QLineEdit>(*this, 1039);
  CUpDownCtrl* spin = Control<CUpDownCtrl>(*this, 1149);
  edit->setMaxLength(6);  // the digits of the largest interval
  spin->SetRange(kWbIntervalMin, kWbIntervalMax);
  connect(spin, &CUpDownCtrl::positionChanged, edit, [edit](int64_t p) { edit->setText(QString::number(p)); });
  connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& t) {
    bool ok = false;
    const int64_t v = t.trimmed().toLongLong(&ok);
    // Text that does not parse, such as "12a", leaves the arrows where they were.
    if (ok) spin->SetPos(v);
  });
  // Without a caller's interval the edit starts at the minimum, 100.
  edit->setText(QString::number(interval_ != nullptr ? *interval_ : kWbIntervalMin));
}

void CWbOptionDlg::accept() {
  QLineEdit* edit = Control<QLineEdit>(*this, 1039);
  // An empty edit is no number (the shared reader takes it as 0 and "unchanged").
  if (edit->text().trimmed().isEmpty()) {
    edit->setFocus();
    ShowMessageBox(this, xlate_qstring("ids_inputv"), MessageIcon::Information);
    return;
  }
  uint32_t value = 0;
  if (!ReadUIntFieldInRange(*this, 1039, &value, kWbIntervalMin, kWbIntervalMax)) return;
  if (interval_ != nullptr) *interval_ = value;
  QDialog::accept();
}

}  // namespace kestrix::camera
