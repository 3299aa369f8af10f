/*
 * Lets the user set a resolution by typing a number in a unit or by picking a magnification
 * preset. resolution_ holds the value in base units throughout; the edit shows it divided by the
 * chosen unit's ratio, and OnOK multiplies a typed number back. Row 0 of the preset list means a
 * custom value, and then only typing enables OK. exec runs OnInitDialog first, which fills both
 * lists from the providers.
 */
#include "res_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <cfloat>
#include <cmath>

#include "message_box_sink.h"
#include "profile_store.h"
#include "xlate_qt.h"

namespace {
constexpr int kMaxUnits = 23;
constexpr int kMaxPresets = 1024;
// A row of the unit list, not an index into the units table: the list leaves out table entry 0, so
// row 3 is table entry 4.
constexpr int kDefaultUnit = 3;
}  // namespace

CResDlg::CResDlg(double resolution, const ResolutionProviders& providers, ProfileStore& profile, QWidget* parent)
    : QDialog(parent),
      resolution_(resolution),
      providers_(providers),
      profile_(profile),
      presets_(new QComboBox(this)),
      edit_(new QLineEdit(this)),
      perPixel_(new QLabel(this)),
      units_(new QComboBox(this)) {
  setWindowTitle(QStringLiteral("Resolution"));
  presets_->setObjectName(QStringLiteral("1147"));
  edit_->setObjectName(QStringLiteral("1039"));
  perPixel_->setObjectName(QStringLiteral("1138"));
  units_->setObjectName(QStringLiteral("1143"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Magnification:"), this), 0, 0);
  grid->addWidget(presets_, 0, 1, 1, 3);
  grid->addWidget(edit_, 1, 0);
  grid->addWidget(perPixel_, 1, 1);
  grid->addWidget(units_, 1, 2, 1, 2);
  grid->addWidget(buttons, 2, 0, 1, 4);
  // filling_ mutes both list handlers while OnInitDialog rebuilds the lists, when rows and widgets
  // do not match yet.
  connect(units_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) OnUnitChange();
  });
  connect(presets_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) OnPresetChange();
  });
  // textEdited reports typing only. With textChanged, the setText in OnUnitChange would count as
  // input, drop the chosen preset and enable OK.
  connect(edit_, &QLineEdit::textEdited, this, &CResDlg::OnEditChange);
  connect(buttons, &QDialogButtonBox::accepted, this, &CResDlg::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CResDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CResDlg::OnInitDialog() {
  xlate_dialog(this, "IDD_RES");
  filling_ = true;
  const std::vector<ResolutionUnit> all = providers_.Units();
  unitRows_.clear();
  units_->clear();
  // Skips the pixel at entry 0 and stops at the first unit not in use, so units behind a gap are
  // not listed.
  for (size_t i = 1; i < all.size() && all[i].inUse && int(unitRows_.size()) < kMaxUnits; ++i) {
    unitRows_.push_back(all[i]);
    units_->addItem(QStringLiteral("%1 (%2)").arg(all[i].name, all[i].abbreviation));
  }
  if (!unitRows_.empty())
    units_->setCurrentIndex(std::clamp(profile_.GetProfileInt("Settings", "ResDlgCombo", kDefaultUnit), 0,
                                       int(unitRows_.size()) - 1));
  presets_->clear();
  presets_->addItem(xlate_qstring("ids_custom"));
  presetRows_.clear();
  for (const MagnificationPreset& p : providers_.Magnifications()) {
    // A preset without a name ends the list rather than being skipped.
    if (p.name.isEmpty() || int(presetRows_.size()) >= kMaxPresets) break;
    presetRows_.push_back(p);
    presets_->addItem(p.name);
  }
  presets_->setCurrentIndex(0);
  perPixel_->setText(QStringLiteral("%1 /").arg(xlate_qstring("ids_px")));
  filling_ = false;
  // The handlers were muted during filling, so the number is formatted here. OK is disabled
  // afterwards because nothing has been entered yet.
  OnUnitChange();
  ok_->setEnabled(false);
}

void CResDlg::OnUnitChange() {
  const int unit = units_->currentIndex();
  if (unit < 0 || unit >= int(unitRows_.size())) return;
  const int places = std::clamp(providers_.DecimalsIndex(), 0, 6);
  // A resolution of 0.5 in a unit of ratio 0.001 shows as 500.00 with two places. The text is
  // rebuilt from resolution_, so a number typed but not confirmed is replaced.
  edit_->setText(QString::asprintf("%.*f", places, resolution_ / unitRows_[size_t(unit)].ratio));
  if (presets_->currentIndex() == 0) ok_->setEnabled(false);
}

void CResDlg::OnPresetChange() {
  // Row 0 is the custom entry, so preset n stands in row n + 1 and the custom row gives -1.
  const int index = presets_->currentIndex() - 1;
  if (index >= 0 && index < int(presetRows_.size())) {
    // The pick takes effect at once, not at OK, and must come before OnUnitChange, which formats
    // resolution_.
    resolution_ = presetRows_[size_t(index)].resolution;
    preset_ = index;
    OnUnitChange();
    ok_->setEnabled(true);
    edit_->setEnabled(false);
  } else {
    edit_->setEnabled(true);
    ok_->setEnabled(false);
  }
}

void CResDlg::OnEditChange() {
  preset_ = -1;
  ok_->setEnabled(true);
}

bool CResDlg::ParseDecimal(const QString& text, double& value) {
  // Digits with an optional sign, point and exponent: no "nan", "inf" or hex.
  static const QRegularExpression decimal(
      QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  // The pattern refuses "1,5" and an empty text; "1e999" fits it but is too large for a double and
  // fails below.
  if (!decimal.match(text).hasMatch()) return false;
  bool ok = false;
  value = QLocale::c().toDouble(text, &ok);  // the C locale whatever the user's
  return ok && std::isfinite(value);
}

void CResDlg::OnOK() {
  const int unit = units_->currentIndex();
  if (unit < 0 || unit >= int(unitRows_.size())) {
    ok_->setEnabled(false);
    return;
  }
  // The unit is remembered before the number is checked, so it is kept even when the number is
  // refused.
  profile_.WriteProfileInt("Settings", "ResDlgCombo", unit);
  if (presets_->currentIndex() == 0) {
    double number = 0;
    if (!ParseDecimal(edit_->text().trimmed(), number)) {
      edit_->setFocus();
      ShowMessageBox(this, xlate_qstring("ids_inputv"), MessageIcon::Error);
      return;
    }
    double resolution = number * unitRows_[size_t(unit)].ratio;
    // With a ratio of 1, -2 gives 0, while 1e-50 and 1e39 are refused as outside the float range.
    // A preset skips these checks, its resolution having been set when it was picked.
    if (!(resolution > DBL_MIN)) {
      resolution = 0;  // zero or negative clears the resolution
    } else if (resolution >= double(FLT_MAX) || resolution <= double(FLT_MIN)) {
      edit_->setFocus();
      ShowMessageBox(this, xlate_qstring("ids_outofrange"), MessageIcon::Error);
      return;
    }
    resolution_ = resolution;
    preset_ = -1;
  }
  accept();
}
