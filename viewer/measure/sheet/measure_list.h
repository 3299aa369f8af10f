// The measurement list: the current layer of the active container as a sheet, one
// row per object or preset combination row and the statistic rows after them, one
// column per shown position of the column table. Rows hold no data: the model makes
// each cell's text when the view asks for it.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <vector>

#include "column_layout.h"

class QMenu;

namespace kestrix {

class CLayer;
class CLayerContainer;
struct LayerServices;

// Command ids of the list's header menu.
inline constexpr int kHideColumnCommand = 31575;
inline constexpr int kSelectColumnsCommand = 31576;
inline constexpr int kSavePresetCommand = 31598;
inline constexpr int kManagePresetsCommand = 31599;
inline constexpr int kFirstPresetCommand = 31600;
inline constexpr int kLastPresetCommand = 31619;

class MeasureListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit MeasureListModel(LayerServices& services, QObject* parent = nullptr);

  struct Column {
    int position;
    ColumnKey key;
  };
  // The columns from the table's shown positions (and position 0).
  void SetColumns(std::vector<Column> columns);
  const std::vector<Column>& Columns() const { return columns_; }
  // Rows appended or removed at the end until there are `count`; `reset` starts afresh.
  void SetRowCount(int count, bool reset);
  void RedrawRows(int first, int last);

  // The current layer of the active container; null when there is none.
  CLayer* CurrentLayer() const;
  // Object and combination rows plus statistic rows (those only after a first row).
  int RequiredRowCount() const;
  QString CellText(int row, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  LayerServices& services_;
  std::vector<Column> columns_;
  int rows_ = 0;
};

class CMeasureList final : public QTableView {
  Q_OBJECT
 public:
  explicit CMeasureList(LayerServices& services, QWidget* parent = nullptr);
  ~CMeasureList() override;

  MeasureListModel& Model() { return model_; }
  // The measure-object tool is assembling a preset combination (set by its owner).
  std::function<bool()> assemblingPreset;
  // Opens the measurement options at a page; absent: the command is disabled.
  std::function<void(int page)> showMeasurementOptions;
  // The column preset commands (save, manage, apply preset i).
  std::function<void()> savePreset;
  std::function<void()> managePresets;
  std::function<void(int index)> applyPreset;

  bool CreateColumns();
  void ResetRows();
  void SyncRowCount();
  void RedrawAllRows();
  void ShowSelectedObject();
  void SaveColumnWidths();
  bool OnMeasurementEvent(CLayerContainer& container, int event, const void* data);

  // Shown columns' widths are limited to these logical pixels.
  static constexpr int kMinColumnWidth = 16;
  static constexpr int kMaxColumnWidth = 512;

  int ClickedColumn() const { return clickedColumn_; }
  int HotRow() const { return hotRow_; }
  // The header menu for header section `section` (-1: beyond the last column).
  QMenu* BuildHeaderMenu(int section);
  void OnHideColumn();
  // Selected rows (all without a selection) as text: cells by tabs, rows by CR LF.
  QString RowsText() const;
  bool CopyToClipboard();
  // Applies preset `index` of the list: refused with "ids_inputv" when it breaks the
  // rules; else the columns and rows are made again. False when nothing changed.
  bool ApplyPresetAt(int index);
  // Deletes the objects of the selected rows; true when a row named an object.
  bool DeleteSelectedRows(bool shiftHeld);
  // The first selected row's object or combination becomes the selection.
  void OnClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnHeaderContextMenu(const QPoint& pos);
  void RunCommand(int id);

  LayerServices& services_;
  MeasureListModel model_;
  int clickedColumn_ = -1;
  int hotRow_ = -1;
};

}  // namespace kestrix
