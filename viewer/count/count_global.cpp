/*
 * Builds the segmentation settings dialog in code and carries its values between the controls, the
 * caller's record and the profile. The constructor makes and lays out the controls, the first show
 * fills them from the record, and confirming copies them back. The scenario box drives the rest:
 * its change signal greys the border and label controls, and the same test at confirmation decides
 * whether those three values are written. Cancelling touches neither record nor profile.
 */
#include "count_global.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "profile_store.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr const char* kSection = "CountGlobal";

// Each box's entries, in value order.
constexpr const char* kSceneTexts[] = {"ids_grc", "ids_pta", "ids_phc"};
constexpr const char* kOutlineTexts[] = {"ids_objcountosoutline", "ids_objcountosfilled", "ids_none"};
constexpr const char* kLabelTexts[] = {"ids_xor", "ids_true", "ids_false"};
constexpr const char* kLabelTypeTexts[] = {"ids_index", "ids_sheet4", "ids_perimeter"};

QComboBox* MakeBox(QWidget* parent, const char* id) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(id));
  return box;
}

// The parameter is a reference to an array of exactly three keys, so a list of another length does
// not compile; the selection code relies on the range 0..2. Clearing first keeps a second run from
// doubling the entries.
void Fill(QComboBox* box, const char* const (&keys)[3]) {
  box->clear();
  for (const char* key : keys) box->addItem(xlate_qstring(key));
}

// A box's selection as a value 0..2; no selection counts as 0.
int Selection(const QComboBox* box) { return std::clamp(box->currentIndex(), 0, 2); }

}  // namespace

// Keeps a reference to the caller's record and a bare pointer to the profile, so both must outlive
// the dialog. The boxes stay empty until OnInitDialog().
CCountGlobalDlg::CCountGlobalDlg(CountGlobalOptions& options, ProfileStore* profile, QWidget* parent)
    : QDialog(parent), options_(options), profile_(profile) {
  setObjectName(QStringLiteral("1720"));
  setWindowTitle(QStringLiteral("Settings"));
  scene_ = MakeBox(this, "1143");
  outline_ = MakeBox(this, "1061");
  label_ = MakeBox(this, "1070");
  labelType_ = MakeBox(this, "1072");
  fillHoles_ = new QCheckBox(QStringLiteral("Fill holes"), this);
  fillHoles_->setObjectName(QStringLiteral("1447"));
  cleanBorders_ = new QCheckBox(QStringLiteral("Clean borders"), this);
  cleanBorders_->setObjectName(QStringLiteral("1484"));
  auto label = [this](const char* id, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setObjectName(QString::fromLatin1(id));
    return l;
  };
  auto* form = new QFormLayout;
  form->addRow(label("static_scene", "Scenario:"), scene_);
  form->addRow(label("static_os", "Outline Style:"), outline_);
  form->addRow(fillHoles_);
  form->addRow(cleanBorders_);
  form->addRow(label("static_label", "Method:"), label_);
  form->addRow(label("static_labeltype", "Type:"), labelType_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CCountGlobalDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CCountGlobalDlg::reject);
  connect(scene_, &QComboBox::currentIndexChanged, this, &CCountGlobalDlg::OnSceneChanged);
}

void CCountGlobalDlg::showEvent(QShowEvent* event) {
  if (!initialised_) OnInitDialog();
  QDialog::showEvent(event);
}

void CCountGlobalDlg::OnInitDialog() {
  initialised_ = true;
  xlate_dialog(this, "IDD_COUNT_GLOBAL");
  Fill(scene_, kSceneTexts);
  Fill(outline_, kOutlineTexts);
  Fill(label_, kLabelTexts);
  Fill(labelType_, kLabelTypeTexts);
  // The record was clamped when read; a value out of range selects nothing.
  auto select = [](QComboBox* box, int value) { box->setCurrentIndex(value >= 0 && value <= 2 ? value : -1); };
  select(scene_, options_.scene);
  select(outline_, options_.os);
  select(label_, options_.label);
  select(labelType_, options_.labeltype);
  fillHoles_->setChecked(options_.withholes != 0);
  cleanBorders_->setChecked(options_.border != 0);
  // A box signals only when its index changes, so the enabled state is settled here whatever the
  // selections above emitted.
  OnSceneChanged();
}

void CCountGlobalDlg::OnSceneChanged() {
  const bool labels = scene_->currentIndex() != kSceneAreaFractions;
  label_->setEnabled(labels);
  labelType_->setEnabled(labels);
  cleanBorders_->setEnabled(labels);
}

void CCountGlobalDlg::OnOK() {
  // Confirmed before it was ever shown, the dialog would have empty boxes, which read as 0 and
  // would overwrite the record. Filling them first makes such a confirmation keep the record's
  // values.
  if (!initialised_) OnInitDialog();
  auto write = [this](const char* value, int v) {
    if (profile_) profile_->WriteProfileInt(kSection, value, v);
  };
  options_.scene = Selection(scene_);
  options_.os = Selection(outline_);
  options_.withholes = fillHoles_->isChecked() ? 1 : 0;
  write("scene", options_.scene);
  write("os", options_.os);
  write("withholes", options_.withholes);
  // The test uses the scenario just taken. Edits made to the border and label controls before
  // switching to area fractions are therefore dropped, in the record and in the profile alike.
  if (options_.scene != kSceneAreaFractions) {
    options_.border = cleanBorders_->isChecked() ? 1 : 0;
    options_.label = Selection(label_);
    options_.labeltype = Selection(labelType_);
    write("border", options_.border);
    write("label", options_.label);
    write("labeltype", options_.labeltype);
  }
  // The qualified call is needed: the class's own accept() calls OnOK() and would recurse without
  // end.
  QDialog::accept();
}

bool RunCountGlobalDlg(QWidget* parent, CountGlobalOptions& options, ProfileStore* profile) {
  CCountGlobalDlg dialog(options, profile, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace kestrix
