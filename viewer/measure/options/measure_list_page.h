// The measurement sheet page of the options sheet: the statistic rows, which columns
// the sheet shows in which order, and the measure table files.
#pragma once

#include <QEvent>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "measurement_module.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace kestrix {

// Sent to every widget of the options sheet when custom columns or calculations
// changed: the pages that list them build their rows again.
QEvent::Type SheetColumnsChangedEvent();

class CMeasureListPage : public QWidget {
  Q_OBJECT
 public:
  CMeasureListPage(MeasurementState& state, QWidget* parent = nullptr);

  bool OnApply();
  void OnUp();
  void OnDown();
  void OnDefault();
  void OnExport();
  void OnImport();
  void OnCustomCalculation();
  void OnCustomRow();
  void OnCustomObject();
  void OnCustomColumn();

  // Runs the calculation manager; true after its OK. Tests script it.
  std::function<bool(QWidget* parent)> run_calculation_manager;
  // Runs the row dialog over the custom rows (statistic rows left out); the edited
  // list after its OK.
  std::function<std::optional<CustomRowList>(const CustomRowList& rows, const StatisticOptions& options,
                                             QWidget* parent)>
      run_row_dialog;

  // Runs the user measurement type dialog, which stores the list on its OK; true then.
  std::function<bool(QWidget* parent)> run_type_dialog;
  // Runs the column dialog over a copy of the custom columns; the edited list after its OK.
  std::function<std::optional<CustomColumnList>(const CustomColumnList& columns, QWidget* parent)> run_column_dialog;

  // The file choosers (an empty path: cancelled); tests script them.
  std::function<QString(QWidget* parent)> choose_export_path;
  std::function<QString(QWidget* parent)> choose_import_path;

  const MeasureListLayout& WorkingLayout() const { return layout_; }
  QListWidget* Columns() const { return list_; }
  QCheckBox* StatisticBox(int option) const { return statistics_[size_t(option)]; }
  QPushButton* UpButton() const { return up_; }
  QPushButton* DownButton() const { return down_; }

 signals:
  void Modified();

 private:
  // Refills the list from the working layout; unless `replaced`, the check marks are
  // taken into the layout first. `select` (a slot) is selected afterwards.
  void Fill(bool replaced, int select);
  void TakeCheckMarks();
  void Exchange(int slot);
  void UpdateButtons();
  // Tells every widget of the sheet that the custom columns or calculations changed.
  void SendColumnsChanged();

  MeasurementState& state_;
  MeasureListLayout layout_;
  std::array<QCheckBox*, 6> statistics_{};  // in the order of the statistic options
  QListWidget* list_;
  QPushButton* up_;
  QPushButton* down_;
};

}  // namespace kestrix
