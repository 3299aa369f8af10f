// The manager of the sheet's custom calculations: lists them, adds through the
// calculation dialog, deletes; OK makes the edited copy the live list and saves it.
#pragma once

#include <functional>
#include <optional>

#include "measure_type_dialogs.h"
#include "measurement_module.h"

class QStandardItemModel;
class QTableView;

namespace kestrix {

// The three texts of a calculation's row: its column, what it applies to, its kind.
QString CalculationColumnText(const MeasurementPresets& presets, const CustomCalculation& c);
QString CalculationObjectText(const MeasurementPresets& presets, const CustomCalculation& c);
QString CalculationKindText(ValueKind kind);

class CLuamanDlg : public MeasureDialog {
  Q_OBJECT
 public:
  CLuamanDlg(MeasurementState& state, QWidget* parent = nullptr);
  void accept() override;
  void OnAdd();
  void OnDelete();

  // Runs the calculation dialog over the copy; tests script it.
  std::function<std::optional<CustomCalculation>(const CustomCalculationList& copy, QWidget* parent)> run_add_dialog;

  const CustomCalculationList& Copy() const { return copy_; }
  QTableView* List() const { return list_; }
  QPushButton* DeleteButton() const { return delete_; }

 private:
  void AddRow(const CustomCalculation& c);

  MeasurementState& state_;
  CustomCalculationList copy_;  // never absent while the dialog lives
  QStandardItemModel* model_;
  QTableView* list_;
  QPushButton* delete_ = nullptr;
};

}  // namespace kestrix
