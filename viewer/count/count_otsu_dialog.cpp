/*
 * Lets the user name a class, choose its options and load or save presets, then hands the outcome
 * to the automatic counting dialog. The edit, the options dialog and the presets all end up in the
 * public category, colour and options, which stay readable while the owner is told. OK marks the
 * dialog accepted, and closing it queues the report and then the deletion. `reported_` keeps the
 * report to a single one, whether it comes from that queue or from the destructor.
 */
#include "count_otsu_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "count_auto_dialog.h"
#include "count_method_presets.h"
#include "count_option_dialog.h"
#include "xlate_qt.h"

namespace kestrix {

const char* OtsuCaptionKey(int32_t method) {
  switch (method) {
    case MethodOtsuDark: return "ids_ocsd";
    case MethodOtsuBright: return "ids_ocsb";
    // Watershed comes here, and so does any method without a caption of its own.
    default: return "ids_ocws";
  }
}

CCountOtsuDlg::CCountOtsuDlg(int32_t method_, CCountAutoDlg* owner, int32_t classIndex_, const QString& category_,
                             uint32_t classColor_, const CountOptions& startOptions)
    : QDialog(owner),
      method(method_),
      classIndex(classIndex_),
      category(category_),
      classColor(classColor_),
      options(startOptions),
      owner_(owner) {
  setObjectName(QStringLiteral("1725"));
  auto* label = new QLabel(QStringLiteral("Category:"), this);
  label->setObjectName(QStringLiteral("static_category"));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("1057"));
  label->setBuddy(edit_);
  options_ = new QPushButton(QStringLiteral("Options..."), this);
  options_->setObjectName(QStringLiteral("1103"));
  // An auto-default button with the focus would take Return for itself; without this flag Return
  // goes to OK.
  options_->setAutoDefault(false);
  connect(options_, &QPushButton::clicked, this, &CCountOtsuDlg::OnOptions);
  preset_ = new CCountPresetMenuButton(this);
  preset_->setObjectName(QStringLiteral("1542"));
  preset_->setText(QStringLiteral("Preset"));
  // Fills the menu from `presets_` at the time it is called, so presets saved or removed since are
  // taken into account.
  preset_->prepare = [this](QMenu& menu) { FillCountPresetMenu(menu, OtsuPresetMenu(presets_)); };
  connect(preset_, &CCountPresetMenuButton::commandChosen, this, &CCountOtsuDlg::OnPresetMenu);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(edit_, 1);
  auto* tools = new QHBoxLayout;
  tools->addWidget(options_);
  tools->addWidget(preset_);
  tools->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(tools);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CCountOtsuDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CCountOtsuDlg::reject);
}

CCountOtsuDlg::~CCountOtsuDlg() {
  // Qt drops a queued call together with its receiver, so a dialog destroyed before the call from
  // done() has run reports here.
  if (!reported_) Report();
}

void CCountOtsuDlg::showEvent(QShowEvent* event) {
  // Once only: a second run would put `category` back over what the user has typed.
  if (!initialised_) OnInitDialog();
  QDialog::showEvent(event);
}

void CCountOtsuDlg::OnInitDialog() {
  initialised_ = true;
  // The colour-cube dialog's table holds this dialog's controls too.
  xlate_dialog(this, "IDD_COUNT_COLORCUBE");
  // Set after the translation of the whole dialog, so that the caption of the method is the one
  // that stays.
  setWindowTitle(xlate_qstring(OtsuCaptionKey(method)));
  LoadOtsuPresets(TheCountAutoServices().profile, presets_);
  edit_->setText(category);
}

void CCountOtsuDlg::OnOK() {
  category = edit_->text().trimmed();
  accepted = true;
  // Calls done() and not accept(), which is overridden to call OnOK() and would recurse without
  // end.
  done(QDialog::Accepted);
}

void CCountOtsuDlg::done(int result) {
  QDialog::done(result);
  if (reported_) return;
  // The owner reads the result once this window has gone.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Asked again because done() may be called twice before the queue runs, which queues two
        // calls; the second must not report.
        if (!reported_) Report();
        deleteLater();
      },
      Qt::QueuedConnection);
}

void CCountOtsuDlg::OnOptions() {
  if (!owner_) return;
  // Opened over the owner and not over this window. Colour and options are passed by reference and
  // change on OK alone.
  RunCountOptionDlg(owner_, owner_->UpdatesFlag(), TheCountAutoServices().profile, classColor, options);
}

void CCountOtsuDlg::OnPresetMenu(int command) {
  if (command == kCmdPresetSave) return SaveAsPreset();
  if (command == kCmdPresetManage) return ManagePresets();
  const std::optional<size_t> i = PresetOfCommand(command);
  // A command that stands for no preset, or for one past the end of the list, is ignored.
  if (!i || *i >= presets_.size()) return;
  const CountOtsuSave& p = presets_[*i];
  category = p.category;
  classColor = p.color;
  options = p.extra;
  edit_->setText(category);
}

void CCountOtsuDlg::SaveAsPreset() {
  // The typed category is taken over before the name is asked for, so it stays in `category` even
  // if no preset gets saved.
  category = edit_->text().trimmed();
  SaveMethodPreset<CountOtsuSave>(this, owner_ ? owner_->UpdatesFlag() : nullptr, TheCountAutoServices().profile,
                                  kOtsuPresetStorage, presets_, category, [this](const QString& name) {
                                    return CountOtsuSave{name, category, classColor, options};
                                  });
}

void CCountOtsuDlg::ManagePresets() {
  ManageOtsuPresets(this, owner_ ? owner_->UpdatesFlag() : nullptr, TheCountAutoServices().profile, presets_);
}

void CCountOtsuDlg::Report() {
  // Set before the owner is called: should its handler destroy this dialog, the destructor must
  // not report a second time.
  reported_ = true;
  if (owner_) owner_->OnOtsuDialogClosed(accepted);
}

}  // namespace kestrix
