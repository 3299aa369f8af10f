/*
 * Runs the modal dialog that edits the object colour, the label colour and the optional area and
 * perimeter limits of a count. RunCountOptionDlg passes the caller's values in and copies them
 * back only after OK. The first show loads the presets and fills the controls, and later changes
 * enable OK. The members objectColor and options are the working state: ShowOptions copies them to
 * the controls, and ReadControls takes them back once every limit is valid. OK also writes the
 * colours and the two limit switches to the profile.
 */
#include "count_option_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "color_button.h"
#include "count_presets.h"
#include "measure/settings/units_table.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "view/ruler_draw.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr const char* kSection = "CountOption";
constexpr uint32_t kAutomaticObjectColor = 0x0000FF;
constexpr uint32_t kAutomaticLabelColor = 0x00FF00;

// The edits of a limit pair and the fields they fill.
struct LimitEdits {
  // The edit ids double as object names, by which Edit finds the widgets. The member pointers let
  // one loop serve both limits, so the code that fills, reads and enables the edits is written
  // once.
  int minEdit, maxEdit;
  int32_t CountOptions::*enabled;
  double CountOptions::*minimum;
  double CountOptions::*maximum;
  QString CountOptions::*minText;
  QString CountOptions::*maxText;
};
constexpr LimitEdits kArea{1039, 1041, &CountOptions::enableArea, &CountOptions::minArea, &CountOptions::maxArea,
                          &CountOptions::minAreaText, &CountOptions::maxAreaText};
constexpr LimitEdits kPerimeter{1044, 1048, &CountOptions::enablePerimeter, &CountOptions::minPerimeter,
                               &CountOptions::maxPerimeter, &CountOptions::minPerimeterText,
                               &CountOptions::maxPerimeterText};

// The name of the units table's first unit, the pixel.
QString PixelUnitName() {
  // Falls back to the translated word for pixel when there are no unit settings or the first unit
  // has no name.
  const UnitSettings* units = CurrentUnitSettings();
  if (units && !units->table[0].name.isEmpty()) return units->table[0].name;
  return xlate_qstring("ids_pixel");
}

}  // namespace

CCountOptionDlg::CCountOptionDlg(QWidget* owner, uint32_t objectColor_, const CountOptions& options_,
                                 ProfileStore* profile)
    : QDialog(owner), objectColor(objectColor_), options(options_), profile_(profile) {
  setObjectName(QStringLiteral("481"));
  setWindowTitle(QStringLiteral("Count Options"));
  auto label = [this](const char* id, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setObjectName(QString::fromLatin1(id));
    return l;
  };
  auto edit = [this](int id) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    // textChanged also fires when setText changes the text from code, so filling the edits can
    // enable OK as well.
    connect(e, &QLineEdit::textChanged, this, &CCountOptionDlg::EnableOk);
    return e;
  };
  objectButton_ = new CColorButton(kAutomaticObjectColor, this);
  objectButton_->setObjectName(QStringLiteral("1082"));
  labelButton_ = new CColorButton(kAutomaticLabelColor, this);
  labelButton_->setObjectName(QStringLiteral("1078"));
  area_ = new QCheckBox(QStringLiteral("Area"), this);
  area_->setObjectName(QStringLiteral("1066"));
  perimeter_ = new QCheckBox(QStringLiteral("Perimeter"), this);
  perimeter_->setObjectName(QStringLiteral("1076"));
  auto* grid = new QGridLayout;
  grid->addWidget(label("static_ocolor", "Object color:"), 0, 0);
  grid->addWidget(objectButton_, 0, 1);
  grid->addWidget(label("static_lcolor", "Label color:"), 1, 0);
  grid->addWidget(labelButton_, 1, 1);
  // Each limit takes three rows: area has its check box in row 2 and its edits in rows 3 and 4,
  // perimeter follows in rows 5 to 7.
  int row = 2;
  for (const auto& [check, pair] : {std::pair{area_, kArea}, std::pair{perimeter_, kPerimeter}}) {
    grid->addWidget(check, row++, 0, 1, 2);
    grid->addWidget(label(pair.minEdit == 1039 ? "static_amin" : "static_pmin", "Minimum:"), row, 0);
    grid->addWidget(edit(pair.minEdit), row++, 1);
    grid->addWidget(label(pair.minEdit == 1039 ? "static_amax" : "static_pmax", "Maximum:"), row, 0);
    grid->addWidget(edit(pair.maxEdit), row++, 1);
    // clicked is emitted for a user's click or click(), but not for setChecked. ShowOptions
    // therefore has to call UpdateEdits itself.
    connect(check, &QCheckBox::clicked, this, [this] {
      UpdateEdits();
      EnableOk();
    });
  }
  for (CColorButton* b : {objectButton_, labelButton_}) connect(b, &QPushButton::clicked, this, &CCountOptionDlg::EnableOk);
  presetButton_ = new CCountPresetMenuButton(this);
  presetButton_->setObjectName(QStringLiteral("1542"));
  presetButton_->setText(QStringLiteral("Preset"));
  // Reads presets_ when the menu is prepared, not here, since the list is still empty during
  // construction.
  presetButton_->prepare = [this](QMenu& menu) {
    FillCountPresetMenu(menu, AllCountPresetMenuEntries(presets_));
  };
  connect(presetButton_, &CCountPresetMenuButton::commandChosen, this, &CCountOptionDlg::OnPresetMenu);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(presetButton_, QDialogButtonBox::ActionRole);
  ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CCountOptionDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CCountOptionDlg::reject);
}

// Gives null when no direct child edit has that name. Callers use the result unchecked, so pass
// only the ids in kArea and kPerimeter, whose edits the constructor creates.
QLineEdit* CCountOptionDlg::Edit(int id) const {
  return findChild<QLineEdit*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CCountOptionDlg::showEvent(QShowEvent* event) {
  // A dialog can receive several show events; the flag keeps a later one from overwriting what the
  // user has entered.
  if (!initialised_) OnInitDialog();
  QDialog::showEvent(event);
}

void CCountOptionDlg::OnInitDialog() {
  initialised_ = true;
  xlate_dialog(this, "IDD_COUNT_OPTION");
  LoadCountOptionPresets(profile_, presets_);
  const QString pixel = PixelUnitName();
  area_->setText(QStringLiteral("%1 (%2)").arg(xlate_qstring("ids_sheet4"), pixel));
  perimeter_->setText(QStringLiteral("%1 (%2)").arg(xlate_qstring("ids_perimeter"), pixel));
  ShowOptions();
  // Must come after ShowOptions, because setting the texts there may have enabled OK through
  // textChanged.
  ok_->setEnabled(false);
}

void CCountOptionDlg::EnableOk() const { ok_->setEnabled(true); }

void CCountOptionDlg::UpdateEdits() const {
  for (const auto& [check, pair] : {std::pair{area_, kArea}, std::pair{perimeter_, kPerimeter}}) {
    Edit(pair.minEdit)->setEnabled(check->isChecked());
    Edit(pair.maxEdit)->setEnabled(check->isChecked());
  }
}

void CCountOptionDlg::ShowOptions() {
  // A colour equal to the button's automatic colour shows as its automatic entry.
  objectButton_->SetColor(objectColor);
  labelButton_->SetColor(options.labelColor);
  for (const auto& [check, pair] : {std::pair{area_, kArea}, std::pair{perimeter_, kPerimeter}}) {
    check->setChecked(options.*pair.enabled != 0);
    Edit(pair.minEdit)->setText(options.*pair.minText);
    Edit(pair.maxEdit)->setText(options.*pair.maxText);
  }
  UpdateEdits();
}

// Works on a copy and assigns it only at the end, so invalid input leaves both options and
// objectColor as they were.
bool CCountOptionDlg::ReadControls() {
  CountOptions read = options;
  for (const auto& [check, pair] : {std::pair{area_, kArea}, std::pair{perimeter_, kPerimeter}}) {
    read.*pair.enabled = check->isChecked() ? 1 : 0;
    // Resets the pair before reading it. An unchecked limit thus loses its texts and spans 0 to
    // kNoUpperLimit, and an empty edit of a checked one keeps that default. With area checked, a
    // minimum typed and the maximum left blank, only the lower bound applies.
    read.*pair.minText = QString();
    read.*pair.maxText = QString();
    read.*pair.minimum = 0;
    read.*pair.maximum = kNoUpperLimit;
    if (!check->isChecked()) continue;
    for (const auto& [id, text, value] : {std::tuple{pair.minEdit, pair.minText, pair.minimum},
                                          std::tuple{pair.maxEdit, pair.maxText, pair.maximum}}) {
      QLineEdit* e = Edit(id);
      read.*text = e->text().trimmed();
      if ((read.*text).isEmpty()) continue;
      if (!ConvertLimitText((read.*text).toStdString(), read.*value)) {
        // Puts the user back in the edit that failed to convert; reading stops at the first such
        // edit.
        e->setFocus();
        ShowMessageBox(this, xlate_qstring("ids_inputv"), MessageIcon::Error);
        return false;
      }
    }
  }
  read.labelColor = labelButton_->GetColor();
  options = read;
  objectColor = objectButton_->GetColor();
  return true;
}

void CCountOptionDlg::accept() {
  // Enter reaches accept while OK is off: nothing has changed yet.
  if (ok_->isEnabled()) OnOK();
}

void CCountOptionDlg::OnOK() {
  if (!ReadControls()) return;
  // The profile may be null, in which case the values reach only the caller. The limits themselves
  // are not written, only whether each is on.
  if (profile_) {
    profile_->WriteProfileInt(kSection, "color", int(options.labelColor));
    profile_->WriteProfileInt(kSection, "ocolor", int(objectColor));
    profile_->WriteProfileInt(kSection, "area", options.enableArea);
    profile_->WriteProfileInt(kSection, "perimeter", options.enablePerimeter);
  }
  // Calls the base class directly: this class's own accept leads back to OnOK.
  QDialog::accept();
}

void CCountOptionDlg::OnPresetMenu(int command) {
  if (command == kCmdPresetSave) return SaveAsPreset();
  if (command == kCmdPresetManage) return ManagePresets();
  // Turns the command into a list index, 31529 being index 0. Commands that name no preset, or one
  // past the end of the list, are ignored.
  const std::optional<size_t> i = PresetOfCommand(command);
  if (!i || *i >= presets_.size()) return;
  objectColor = presets_[*i].color;
  options = presets_[*i].extra;
  ShowOptions();
}

void CCountOptionDlg::SaveAsPreset() {
  // The controls are read first because the new preset is made from objectColor and options. An
  // invalid limit stops the save before a name is asked for. The values read stay in this dialog's
  // members, and a later Cancel keeps them from the caller.
  if (!ReadControls()) return;
  // The caller cleared the view's flag for this whole dialog.
  SaveCountPreset<CountOptionsSave>(this, nullptr, profile_, kCountOptionPresetStorage, presets_, QString(),
                                    [this](const QString& name) { return CountOptionsSave{name, objectColor, options}; });
}

void CCountOptionDlg::ManagePresets() {
  CCountOptionsPresetDlg dialog(profile_, this);
  ManageCountPresets(dialog, nullptr, profile_, kCountOptionPresetStorage, presets_);
}

bool RunCountOptionDlg(QWidget* owner, PopupCleanupView* updates, ProfileStore* profile, uint32_t& objectColor,
                       CountOptions& options) {
  CCountOptionDlg dialog(owner, objectColor, options, profile);
  if (updates) updates->SetPopupCleanup(false);
  // Turns the view's flag on again on every way out, Cancel included. It is declared after the
  // dialog, so it acts before the dialog is destroyed.
  const ReenableViewUpdatesGuard again(&updates);
  if (dialog.exec() != QDialog::Accepted) return false;
  objectColor = dialog.objectColor;
  options = dialog.options;
  return true;
}

}  // namespace kestrix
