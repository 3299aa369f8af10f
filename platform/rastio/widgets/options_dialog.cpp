#include "rastio/widgets/options_dialog.h"

#include "rastio/iopt.h"
#include "rastio/options/options_store.h"
#include "rastio/rastio.h"
#include "rastio/save_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace rastio {

OptionsDialog::OptionsDialog(uint32_t format, QWidget* owner) : QDialog(owner), format_(format) {
  const RASTIO_FMTINFO* info = Rastio_GetFmtInfo(format);
  setWindowTitle(QString::fromUtf8(info ? info->displayName : "") + tr(" options"));
  auto* form = new QFormLayout;
  for (const OptionDescription& o : OptionsOf(format)) {
    QWidget* control = nullptr;
    switch (o.kind) {
      case OptionKind::Integer: {
        auto* spin = new QSpinBox(this);
        spin->setRange(o.minimum, o.maximum);
        control = spin;
        break;
      }
      case OptionKind::Choice: {
        auto* combo = new QComboBox(this);
        for (const char* text : o.choices) combo->addItem(QString::fromUtf8(text));
        control = combo;
        break;
      }
      case OptionKind::Flag:
        control = new QCheckBox(this);
        break;
    }
    control->setObjectName(QString::fromUtf8(o.nameKey));
    form->addRow(QString::fromUtf8(o.label), control);
    controls_.push_back(control);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void OptionsDialog::Load(const ImageInfo& options) {
  const auto descriptions = OptionsOf(format_);
  for (size_t i = 0; i < descriptions.size(); ++i) {
    const int v = OptionValue(options, descriptions[i]);
    if (auto* spin = qobject_cast<QSpinBox*>(controls_[i])) spin->setValue(v);
    if (auto* combo = qobject_cast<QComboBox*>(controls_[i])) combo->setCurrentIndex(v);
    if (auto* check = qobject_cast<QCheckBox*>(controls_[i])) check->setChecked(v != 0);
  }
}

void OptionsDialog::Store(ImageInfo& options) const {
  options.SetFormatNumber(format_);
  const auto descriptions = OptionsOf(format_);
  for (size_t i = 0; i < descriptions.size(); ++i) {
    int v = descriptions[i].defaultValue;
    if (auto* spin = qobject_cast<QSpinBox*>(controls_[i])) v = spin->value();
    if (auto* combo = qobject_cast<QComboBox*>(controls_[i])) v = combo->currentIndex();
    if (auto* check = qobject_cast<QCheckBox*>(controls_[i])) v = check->isChecked() ? 1 : 0;
    SetOptionValue(options, descriptions[i], v);
  }
}

}  // namespace rastio

int iopt_Dlg(ImageInfo* result, uint32_t format, QWidget* owner, int mode) {
  using namespace rastio;
  if (result == nullptr || !iopt_bDlg(format)) return 0;
  ImageInfo start = StoredDefaults(format);
  if (mode == 0 && result->FormatNumber() == format) start = *result;
  OptionsDialog dialog(format, owner);
  dialog.Load(start);
  if (dialog.exec() != QDialog::Accepted) return 0;
  dialog.Store(*result);
  if (mode == 1) StoreDefaults(format, *result);
  return 1;
}
