/*
 * Builds three small entry dialogs from fixed control tables and turns the typed text into a
 * bounded integer when OK is pressed. The distance and zoom dialogs share FocusEntryAccept, which
 * scales a decimal through ReadScaledDecimal; the step dialog parses a whole number itself. In
 * each, accept stores the value and closes through QDialog::accept only after the entry has
 * passed, while a refusal returns early and leaves the dialog open with its old value.
 */
#include "focus_entry_dialogs.h"

#include <QLineEdit>

#include <charconv>
#include <cmath>
#include <string>

#include "dialog_template.h"
#include "exposure_entry_dialogs.h"
#include "message_box_sink.h"
#include "up_down_control.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

// The edit has id 1039 in all three tables, which is what lets FocusEntryEdit serve each dialog.
constexpr TemplateControl kAfDistanceControls[] = {
    {1039, ControlKind::kEdit, "", 10, 10, 110, 22, kStyleRightAligned},
    {-1, ControlKind::kLabel, "mm", 124, 10, 30, 22},
    {1, ControlKind::kDefaultButton, "OK", 22, 42, 66, 23},
    {2, ControlKind::kButton, "Cancel", 94, 42, 66, 23},
};
constexpr TemplateControl kAfStepsControls[] = {
    {1039, ControlKind::kEdit, "", 10, 10, 110, 22, kStyleRightAligned},
    {1149, ControlKind::kSpin, "", 120, 10, 16, 22},
    {1, ControlKind::kDefaultButton, "OK", 22, 42, 66, 23},
    {2, ControlKind::kButton, "Cancel", 94, 42, 66, 23},
};
constexpr TemplateControl kZoomControls[] = {
    {1039, ControlKind::kEdit, "", 10, 10, 110, 22, kStyleRightAligned},
    {-1, ControlKind::kLabel, "X", 124, 10, 30, 22},
    {1, ControlKind::kDefaultButton, "OK", 22, 42, 66, 23},
    {2, ControlKind::kButton, "Cancel", 94, 42, 66, 23},
};
constexpr DialogTemplate kAfDistanceTemplate{kTemplateAfDistance, "IDD_AF", 172, 76, kAfDistanceControls};
constexpr DialogTemplate kAfStepsTemplate{kTemplateAfSteps, "IDD_AF", 172, 76, kAfStepsControls};
constexpr DialogTemplate kZoomTemplate{kTemplateZoom, "IDD_ZOOM", 172, 76, kZoomControls};

QLineEdit* FocusEntryEdit(const QDialog& dialog) { return Control<QLineEdit>(dialog, 1039); }

// Focus moves to the field before the message is shown, so the user can correct the entry straight
// afterwards.
void FocusEntryRefuse(QDialog& dialog, const char* key) {
  FocusEntryEdit(dialog)->setFocus();
  ShowMessageBox(&dialog, xlate_qstring(key), MessageIcon::Information);
}

// One scaled entry's OK: the value, or the message of the refusal.
bool FocusEntryAccept(QDialog& dialog, double scale, int32_t lower, int32_t upper, int32_t* value) {
  // Read into a local, so a refused entry leaves the caller's value as it was.
  int32_t entered = 0;
  switch (ReadScaledDecimal(FocusEntryEdit(dialog)->text(), scale, lower, upper, &entered)) {
    case ScaledEntry::kNotANumber:
      FocusEntryRefuse(dialog, "ids_inputv");
      return false;
    case ScaledEntry::kOutOfRange:
      FocusEntryRefuse(dialog, "ids_outofrange");
      return false;
    case ScaledEntry::kAccepted:
      break;
  }
  *value = entered;
  return true;
}

}  // namespace

// Blank text skips the parser and counts as 0, but still has to meet the bounds.
ScaledEntry ReadScaledDecimal(const QString& typed, double scale, int32_t lower, int32_t upper, int32_t* value) {
  double number = 0;
  if (!typed.trimmed().isEmpty()) {
    // Finite plain decimals only: "nan", "inf" or "1e99" would pass no bound test.
    const std::optional<double> parsed = ParseDecimalNumber(typed);
    if (!parsed) return ScaledEntry::kNotANumber;
    number = *parsed;
  }
  // Truncated before the bounds are tested: with scale 1000 and upper 12000, 12.0001 becomes 12000
  // and passes, while 12.002 becomes 12002 and is refused. The test is made on doubles because
  // converting a double outside the 32-bit range to int32_t is undefined.
  const double scaled = std::trunc(number * scale);
  if (scaled < double(lower) || scaled > double(upper)) return ScaledEntry::kOutOfRange;
  *value = int32_t(scaled);
  return ScaledEntry::kAccepted;
}

CAf1Dlg::CAf1Dlg(int32_t upper_, int32_t lower_, int32_t value_, const QString& text_, QWidget* parent)
    : QDialog(parent), upper(upper_), lower(lower_), value(value_), text(text_) {
  // The controls must exist before the field can be looked up and filled.
  BuildModalDialog(*this, kAfDistanceTemplate);
  FocusEntryEdit(*this)->setText(text);
}

void CAf1Dlg::accept() {
  if (!FocusEntryAccept(*this, 1000.0, lower, upper, &value)) return;
  // Reached only after acceptance; an entry of 3.5 stores 3500 and sets the text to "3.50mm".
  text = FormatDouble("%.2fmm", value / 1000.0);
  QDialog::accept();
}

CAf2Dlg::CAf2Dlg(int32_t upper_, int32_t lower_, int32_t value_, QWidget* parent)
    : QDialog(parent), upper(upper_), lower(lower_), value(value_) {
  BuildModalDialog(*this, kAfStepsTemplate);
  auto* spin = Control<CUpDownCtrl>(*this, 1149);
  spin->SetRange(lower, upper);
  spin->SetPos(value);
  QLineEdit* edit = FocusEntryEdit(*this);
  // A minus sign takes one of the four characters, so -999 is the lowest position that can be
  // typed.
  edit->setMaxLength(4);
  edit->setText(QString::number(value));
  // accept reads only the field, so the arrows have to write their position into it.
  connect(spin, &CUpDownCtrl::positionChanged, edit, [edit](int64_t p) { edit->setText(QString::number(p)); });
}

void CAf2Dlg::accept() {
  // from_chars skips no leading white space, hence the trimming. It also stops at the first
  // character that does not fit, so "12a" and "1.5" are caught by stop falling short of end, and a
  // number beyond 32 bits by the error code.
  const std::string typed = FocusEntryEdit(*this)->text().trimmed().toStdString();
  int32_t entered = 0;
  const char* end = typed.data() + typed.size();
  const auto [stop, error] = std::from_chars(typed.data(), end, entered, 10);
  if (typed.empty() || error != std::errc() || stop != end) {
    FocusEntryRefuse(*this, "ids_integerinvalid");
    return;
  }
  if (entered < lower || entered > upper) {
    FocusEntryRefuse(*this, "ids_outofrange");
    return;
  }
  value = entered;
  QDialog::accept();
}

CZoomDlg::CZoomDlg(int32_t upper_, int32_t lower_, int32_t value_, QWidget* parent)
    : QDialog(parent), upper(upper_), lower(lower_), value(value_) {
  BuildModalDialog(*this, kZoomTemplate);
  FocusEntryEdit(*this)->setText(FormatDouble("%.1f", value / 10.0));
}

void CZoomDlg::accept() {
  // Scale 10 keeps tenths, so 2.55 is stored as 25.
  if (!FocusEntryAccept(*this, 10.0, lower, upper, &value)) return;
  QDialog::accept();
}

}  // namespace kestrix::camera
