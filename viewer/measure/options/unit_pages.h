// The length unit and angle unit pages of the measurement options sheet. Each works
// on copies taken when it is made; its apply writes them back, refreshes the
// measurement panes and raises the unit events.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <optional>

#include "measurement_module.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableView;

namespace kestrix {

// What the add-unit dialog gave on OK.
struct AddedUnit {
  QString name;
  QString symbol;
  double ratio = 0;
};

// The rows of the units list: the entries in use of the working copy.
class UnitListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  UnitListModel(const UnitTable& table, const int& current, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void Refill();
  void RedrawRow(int row);

 private:
  const UnitTable& table_;
  const int& current_;
};

class CUnitPage : public QWidget {
  Q_OBJECT
 public:
  CUnitPage(MeasurementState& state, QWidget* parent = nullptr);

  // False keeps the sheet open (never for this page).
  bool OnApply();
  void OnAdd();
  void OnDelete();
  // A click in the current-unit column of `row`.
  void OnCurrentClicked(int row);

  // Runs the add-unit dialog over the working copy; tests script it.
  std::function<std::optional<AddedUnit>(const UnitTable& table, QWidget* parent)> run_add_dialog;

  const UnitTable& WorkingTable() const { return table_; }
  int WorkingCurrent() const { return current_; }
  QTableView* List() const { return list_; }
  QPushButton* DeleteButton() const { return delete_; }

 signals:
  void Modified();

 private:
  int SelectedRow() const;
  bool IsDeletable(int row) const;
  void UpdateDelete();

  MeasurementState& state_;
  UnitTable table_;
  int current_;
  UnitListModel* model_;
  QTableView* list_;
  QPushButton* delete_;
};

// The list item of angle unit `unit`: its name, with its symbol when they differ.
QString AngleUnitItemText(int unit);

class CAunitPage : public QWidget {
  Q_OBJECT
 public:
  CAunitPage(MeasurementState& state, QWidget* parent = nullptr);
  bool OnApply();
  QComboBox* UnitList() const { return units_; }
  QCheckBox* ShowAllBox() const { return show_all_; }

 signals:
  void Modified();

 private:
  MeasurementState& state_;
  QComboBox* units_;
  QCheckBox* show_all_;
};

}  // namespace kestrix
