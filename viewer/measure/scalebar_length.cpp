/*
 * Formats a length for display and provides two dialogs for editing a scale bar's length, one in a
 * chosen unit and one in pixels. InitControls fills the controls from the stored length; accept
 * stores the input only after it passes the checks, and otherwise warns and leaves the dialog
 * open. Each Runner returns a replaceable function that by default shows the dialog modally.
 * Lengths are kept in metres, and a unit's ratio is its count per metre.
 */
#include "scalebar_length.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "measurement_module.h"
#include "message_box_sink.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {


// The largest double has 309 digits before the point, so with at most six decimals it fits the
// buffer.
std::string Fixed(double v, int decimals) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// Trailing zeros, then a trailing point.
void TrimZeros(std::string& s) {
  // Without a point the zeros count: 100 must not become 1.
  if (s.find('.') == std::string::npos) return;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
}

}  // namespace

QString FormatLengthValue(double metres, int unit, const MeasurementState& state) {
  const int u = unit < 0 ? state.units.CurrentUnit : unit;
  if (u < 0 || u >= kUnitCount) return {};
  const double ratio = state.units.table[size_t(u)].ratio;
  // The negated comparisons refuse NaN as well as values that are too small.
  if (!(ratio > kLengthEpsilon) || !(metres > kLengthEpsilon)) return {};
  double v = ratio * metres;
  if (!std::isfinite(v)) return {};
  // Shifts a small value to between 1 and 10 and counts the steps, so that the decimals are spent
  // on significant digits. 0.0042 becomes 4.2 with k = 3; the end of the function then drops the
  // point and puts "0." and k - 1 zeros in front.
  int k = 0;
  while (v + kLengthEpsilon < 1) ++k, v *= 10;
  const int decimals = state.defaults.Decimal > 2 ? int(std::min<uint32_t>(state.defaults.Decimal, 6)) : 2;
  // Formatted in the C locale; the trimming works on that text.
  std::string text = Fixed(v + kLengthEpsilon, decimals);
  if (k > 0 && text.rfind("10", 0) == 0) {
    // Rounded up to the next decade: one zero fewer ("1" for 0.9999, not "0.10").
    --k;
    v /= 10;
    text = Fixed(v + kLengthEpsilon, decimals);
  }
  TrimZeros(text);
  if (k > 0) {
    if (const size_t point = text.find('.'); point != std::string::npos) text.erase(point, 1);
    text = "0." + std::string(size_t(k - 1), '0') + text;
  }
  QString out = QString::fromStdString(text);
  out.replace(QLatin1Char('.'), state.decimal_separator);
  return out;
}

// ---- CScalebarlenDlg

std::function<int(CScalebarlenDlg&)>& CScalebarlenDlg::Runner() {
  static std::function<int(CScalebarlenDlg&)> runner = [](CScalebarlenDlg& d) { return d.DoModal(); };
  return runner;
}

CScalebarlenDlg::CScalebarlenDlg(const MeasurementState& state, double metres, QWidget* parent)
    : MeasureDialog("IDD_SCALEBARLEN", parent), length(metres), state_(state) {
  setWindowTitle(QStringLiteral("Scale Bar"));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("1039"));
  units_ = new QComboBox(this);
  units_->setObjectName(QStringLiteral("1143"));
  auto* row = new QHBoxLayout;
  row->addWidget(edit_);
  row->addWidget(units_);
  auto* body = new QVBoxLayout;
  body->addLayout(row);
  FinishLayout(body);
  connect(edit_, &QLineEdit::textChanged, this, &CScalebarlenDlg::EvaluateOk);
  connect(units_, &QComboBox::currentIndexChanged, this, &CScalebarlenDlg::EvaluateOk);
}

void CScalebarlenDlg::InitControls() {
  const UnitTable& table = state_.units.table;
  // The list ends at the first unit not in use. Each item stores its table index, which is one
  // more than its position, so later code goes through the item data.
  for (int i = 1; i < kUnitCount && table[size_t(i)].inUse != 0; ++i) {
    units_->addItem(QStringLiteral("%1 (%2)").arg(table[size_t(i)].name, table[size_t(i)].abbreviation), i);
  }
  int unit = -1;
  if (state_.units.CurrentUnit > 0) {
    unit = state_.units.CurrentUnit;
  } else if (length > kLengthEpsilon) {
    // With no current unit, the first one that shows at least 1 is taken: 0.5 m with ratios 1 and
    // 100 skips 0.5 and picks 50. Unit 1 stays if none does.
    unit = 1;
    for (int i = 1; i < kUnitCount && table[size_t(i)].inUse != 0; ++i) {
      if (length * table[size_t(i)].ratio >= 1) {
        unit = i;
        break;
      }
    }
  }
  // A combo box selects its first item when filled, so -1 is set explicitly to leave the choice
  // open.
  units_->setCurrentIndex(unit > 0 ? units_->findData(unit) : -1);
  if (length > kLengthEpsilon && unit > 0) edit_->setText(FormatLengthValue(length, unit, state_));
  EvaluateOk();
}

void CScalebarlenDlg::EvaluateOk() { ok_->setEnabled(units_->currentIndex() >= 0 && !edit_->text().trimmed().isEmpty()); }

void CScalebarlenDlg::accept() {
  if (units_->currentIndex() < 0) return;
  const int unit = units_->currentData().toInt();
  // The user's decimal separator or the point.
  std::string text = edit_->text().trimmed().replace(state_.decimal_separator, QLatin1Char('.')).toStdString();
  double value = 0;
  // from_chars ignores the locale, hence the replaced separator. It may stop early, so the end is
  // compared below and "12 m" is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const double ratio = unit > 0 && unit < kUnitCount ? state_.units.table[size_t(unit)].ratio : 0;
  if (!text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value) && ratio > 0) {
    const double metres = value / ratio;
    if (metres > kLengthEpsilon && std::isfinite(metres)) {
      length = metres;
      MeasureDialog::accept();
      return;
    }
  }
  edit_->setFocus();
  ShowMessageBox(this, xlate_qstring("ids_inputv"), MessageIcon::Warning);
}

// ---- CScalebarpxdlg

std::function<int(CScalebarpxdlg&)>& CScalebarpxdlg::Runner() {
  static std::function<int(CScalebarpxdlg&)> runner = [](CScalebarpxdlg& d) { return d.DoModal(); };
  return runner;
}

CScalebarpxdlg::CScalebarpxdlg(int32_t pixels, QWidget* parent)
    : MeasureDialog("IDD_SCALEBARPX", parent), pixelLength(pixels) {
  setWindowTitle(QStringLiteral("Scale Bar"));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("1039"));
  spin_ = new QSpinBox(this);
  spin_->setObjectName(QStringLiteral("1149"));
  // accept checks the same limits and its message repeats them, so all three must change together.
  spin_->setRange(10, 10000);
  spin_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  spin_->setMaximumWidth(20);
  auto* row = new QHBoxLayout;
  row->addWidget(edit_);
  row->addWidget(spin_);
  row->addWidget(new QLabel(QStringLiteral("Pixels"), this));
  auto* body = new QVBoxLayout;
  body->addLayout(row);
  FinishLayout(body);
  // The spin buttons step the number in the edit.
  connect(spin_, &QSpinBox::valueChanged, this, [this](int v) { edit_->setText(QString::number(v)); });
}

void CScalebarpxdlg::InitControls() {
  edit_->setText(QString::number(pixelLength));
  // The spin box clamps to its range and would write the result into the edit. With signals
  // blocked, a pixelLength of 5 still shows as 5.
  const QSignalBlocker quiet(spin_);
  spin_->setValue(pixelLength);
}

void CScalebarpxdlg::accept() {
  bool ok = false;
  // The edit is what counts, not the spin box; empty, negative or non-numeric text leaves ok
  // false.
  const uint32_t v = edit_->text().trimmed().toUInt(&ok);
  if (ok && v >= 10 && v <= 10000) {
    pixelLength = int32_t(v);
    MeasureDialog::accept();
    return;
  }
  edit_->setFocus();
  // The two "%d" of the text in order: the least and the greatest number.
  QString text = xlate_qstring("ids_intminmax");
  for (const char* bound : {"10", "10000"}) {
    const qsizetype at = text.indexOf(QStringLiteral("%d"));
    if (at >= 0) text.replace(at, 2, QLatin1String(bound));
  }
  ShowMessageBox(this, text, MessageIcon::Warning);
}

}  // namespace kestrix
