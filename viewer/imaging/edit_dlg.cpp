/*
 * Lets the user edit one text value and closes on OK only when the value passes the check for its
 * type. exec() fills the edit from `text` and runs the dialog; OK leads through OnOK to Validate,
 * which hands the trimmed entry to CheckValue. That reads the value with ReadNumber and compares
 * it with the optional range ends. `text` is replaced only on success, so after Cancel it still
 * holds what it held before.
 */
#include "imaging/edit_dlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>
#include <string>

#include "imaging/coordinate_parse.h"
#include "message_box_sink.h"
#include "num_edit.h"
#include "xlate_qt.h"

bool ParseWholeInteger(const QString& text, long long* value) {
  const std::string digits = text.toStdString();
  if (digits.empty()) return false;
  const char* begin = digits.data() + (digits[0] == '+' ? 1 : 0);  // from_chars takes no '+'
  const char* end = digits.data() + digits.size();
  // After a skipped '+' there must be a digit: "+" alone is refused here, and so is "+-5", which
  // from_chars would otherwise read as -5.
  if (begin != digits.data() && (begin == end || *begin == '-')) return false;
  const auto [stop, error] = std::from_chars(begin, end, *value, 10);
  // Overflow of long long sets `error`; trailing characters, as in "12a", leave `stop` short of
  // `end`. Either one refuses the text.
  return error == std::errc() && stop == end;
}

namespace {

enum class Check { Accepted, NotValid, OutOfRange };

// Reads a value or a range end of the type; false when it does not read.
bool ReadNumber(const QString& text, const QString& type, double* value) {
  if (type == QLatin1String("latitude") || type == QLatin1String("longitude")) {
    return kestrix::ParseCoordinate(
        text.toStdString(), *value,
        type == QLatin1String("latitude") ? kestrix::Axis::Latitude : kestrix::Axis::Longitude);
  }
  if (type == QLatin1String("int")) {
    long long whole = 0;
    if (!ParseWholeInteger(text, &whole)) return false;
    *value = double(whole);
    return true;
  }
  // "real"; the whole text, no blanks (the caller trimmed the value).
  return text == text.trimmed() && ParseDecimalNumber(text, value);
}

// Both range ends are inclusive: for an "int" with maximum "10", "10" is accepted and "11" is out
// of range.
Check CheckValue(const QString& text, const QString& type, const std::optional<QString>& minimum,
                 const std::optional<QString>& maximum) {
  static const QStringList kTyped = {QStringLiteral("real"), QStringLiteral("int"),
                                     QStringLiteral("latitude"), QStringLiteral("longitude")};
  // Types outside this list are accepted unread, and their range is ignored.
  if (text.isEmpty() || !kTyped.contains(type)) return Check::Accepted;
  double value = 0;
  if (!ReadNumber(text, type, &value)) return Check::NotValid;
  // Range ends are numbers in the value's own form; the coordinate ranges are plain
  // decimals.
  const QString rangeType = type == QLatin1String("int") ? type : QStringLiteral("real");
  double bound = 0;
  // A range end that is absent or does not read sets no limit; the value is then checked against
  // the other end alone.
  if (minimum && ReadNumber(*minimum, rangeType, &bound) && value < bound) return Check::OutOfRange;
  if (maximum && ReadNumber(*maximum, rangeType, &bound) && value > bound) return Check::OutOfRange;
  return Check::Accepted;
}

}  // namespace

CEditDlg::CEditDlg(const QString& initial, const QString& type, std::optional<QString> minimum,
                   std::optional<QString> maximum, QWidget* parent)
    : QDialog(parent),
      text(initial),
      type_(type),
      minimum_(std::move(minimum)),
      maximum_(std::move(maximum)),
      edit_(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Edit"));
  edit_->setObjectName(QStringLiteral("1039"));
  edit_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addWidget(buttons);
  // OK is wired to OnOK rather than to accept(), so a refused value keeps the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &CEditDlg::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The edit is filled here and not in the constructor, so each run starts from the current `text`,
// including one changed after construction.
int CEditDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CEditDlg::OnInitDialog() {
  xlate_dialog(this, "IDD_EDIT");
  edit_->setText(text);
}

bool CEditDlg::Validate() {
  const QString typed = edit_->text().trimmed();
  const Check check = CheckValue(typed, type_, minimum_, maximum_);
  if (check == Check::Accepted) {
    // Stores the trimmed form, the same string that was checked.
    text = typed;
    return true;
  }
  edit_->setFocus();
  ShowMessageBox(this, xlate_qstring(check == Check::NotValid ? "ids_inputv" : "ids_outofrange"),
                 MessageIcon::Error);
  return false;
}

void CEditDlg::OnOK() {
  if (Validate()) accept();
}
