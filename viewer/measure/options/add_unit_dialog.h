// The dialog that defines a new length unit: a name, the symbol shown after values
// and the ratio (how many of the unit make one metre). OK is enabled while the three
// fields are acceptable; on OK the name and symbol must also be new to the table.
#pragma once

#include <QChar>
#include <QDialog>
#include <QString>
#include <optional>

#include "units_table.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrix {

// The field limits of the edits (the stored texts are one shorter).
inline constexpr int kAddUnitNameLimit = kUnitNameMax + 1;
inline constexpr int kAddUnitSymbolLimit = kUnitSymbolMax + 1;

// Reads a ratio: the trimmed text must be one number and nothing else; the point or
// `decimal_separator` separates the fraction. Answers nothing for any other text and
// for a value not strictly between kMinUnitRatio and kMaxUnitRatio (NaN, infinities).
std::optional<double> ParseUnitRatio(const QString& text, QChar decimal_separator);

// Why a new unit is refused: the message key and the control that takes the focus.
struct NewUnitProblem {
  const char* key;
  int control;
  friend bool operator==(const NewUnitProblem&, const NewUnitProblem&) = default;
};
// Checks trimmed texts in the dialog's order; `table` (null: skipped) for the names
// and symbols in use.
std::optional<NewUnitProblem> CheckNewUnit(const QString& name, const QString& symbol, const QString& ratio,
                                           QChar decimal_separator, const UnitTable* table);

class CAddunitDlg : public QDialog {
  Q_OBJECT
 public:
  CAddunitDlg(const UnitTable& table, QChar decimal_separator, QWidget* parent = nullptr);

  // IDOK (1) or IDCANCEL (2).
  int DoModal();
  // Translates the texts and evaluates OK; the first show runs it.
  void OnInitDialog();
  void accept() override;

  // After OK: the trimmed texts and the ratio.
  QString name;
  QString symbol;
  double ratio = 0;

  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* RatioEdit() const { return ratio_; }
  QLineEdit* SymbolEdit() const { return symbol_; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void EvaluateOk();
  QLineEdit* EditOf(int control) const;

  const UnitTable& table_;
  QChar decimal_separator_;
  QLineEdit* name_;
  QLineEdit* ratio_;
  QLineEdit* symbol_;
  QLabel* explanation_;
  QPushButton* ok_;
  bool initialised_ = false;
};

}  // namespace kestrix
