#pragma once
// The class list of the automatic counting dialog: a table whose row i draws class i
// of the view's list (rows carry no data). A click on the check box switches the
// class on or off, a second click on a name opens the in-place editor, a click on a
// colour cell opens the colour pop-up. Every change goes straight into the class
// list, redraws the row and asks the dialog for a run.

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <vector>

#include "color_bar_listener.h"
#include "color_popup_menu_ex.h"
#include "view_update_guard.h"

namespace kestrix {

class CCountAutoDlg;
struct CountClass;

enum CountListColumn { kColumnEnable = 0, kColumnName = 1, kColumnColor = 2, kColumnLabelColor = 3 };
inline constexpr int kNameEditId = 3;

// The rows: only their number; the delegate draws from the class list.
class CountClassRows final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit CountClassRows(QObject* parent, int columns = 4) : QAbstractTableModel(parent), columns_(columns) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  // The rows are painted by the list's delegate; a screen reader reads each cell's text
  // and check state (Qt::AccessibleTextRole, Qt::CheckStateRole) from `SetCellData`.
  QVariant data(const QModelIndex& index, int role) const override;
  void SetCellData(std::function<QVariant(int row, int column, int role)> data) { cellData_ = std::move(data); }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void SetTitles(const QStringList& titles);
  void InsertRow(int row);
  void RemoveRow(int row);
  void Reset(int rows);

 private:
  int rows_ = 0;
  int columns_;
  QStringList titles_;
  std::function<QVariant(int row, int column, int role)> cellData_;
};

// What the counting dialogs' class lists share: the table without selection drawing
// of its own, the check box of column 0, the naming row whose name a second click
// edits in place, and the colour pop-up of a colour cell.
class CountClassTable : public QTableView, public IColorBarListener {
  Q_OBJECT
 public:
  CountClassTable(QWidget* parent, int columns);
  ~CountClassTable() override;

  CountClassRows* Rows() const { return rows_; }
  int CurrentRow() const { return current_; }
  QLineEdit* NameEdit() const { return edit_; }
  CMFCColorPopupMenuEx* ColorPopup() const { return popup_; }
  const std::vector<uint32_t>& Palette() const { return palette_; }

  // Where column 0's glyph of `row` lies (viewport coordinates).
  QRect CheckBoxRect(int row) const;
  // Redraws one row.
  void RedrawRow(int row);

  // Ends the in-place edit; with `commit` a changed, non-empty trimmed name is taken.
  void EndNameEdit(bool commit);
  // Opens the pop-up below `cell` (viewport coordinates), or closes an open one.
  void ShowColorPopup(const QRect& cell, uint32_t colour, uint32_t automaticColour);

  void OnColorBarDestroyed() override;
  void OnColorDialog(bool open) override;

 protected:
  // A left click on row's name cell: on the naming row it closes an open edit without
  // its text or, with none open, opens one (true: the click is used up); on another
  // row it ends an open edit with its text and makes that row the naming row.
  bool NameCellPressed(int row);
  void SetNamingRow(int row) { current_ = row; }
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The class name of a row; false for a row that holds no class.
  virtual bool ClassName(int row, QString& name) const = 0;
  // A row's class takes a new name (changed, not empty).
  virtual void Rename(int row, const QString& name) = 0;
  // The view whose updates pause while the colour dialog is open.
  virtual PopupCleanupView* UpdatesView() = 0;

 private:
  void OpenNameEdit(int row);

  CountClassRows* rows_;
  QPointer<QLineEdit> edit_;
  QPointer<CMFCColorPopupMenuEx> popup_;
  std::vector<uint32_t> palette_;
  int current_ = -1;
};

class CCountAutoListCtrl final : public CountClassTable {
  Q_OBJECT
 public:
  explicit CCountAutoListCtrl(CCountAutoDlg* dialog);

  int CurrentColorColumn() const { return colorColumn_; }

  // The pop-up's receiver.
  void OnColorChosen(COLORREF colour) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool ClassName(int row, QString& name) const override;
  void Rename(int row, const QString& name) override;
  PopupCleanupView* UpdatesView() override;

 private:
  CountClass* ClassAt(int row) const;

  CCountAutoDlg* dialog_;
  int colorColumn_ = kColumnColor;
};

// Paints a row's cells from the class list: the check box glyph, the right-aligned
// name with an ellipsis, the two colour cells.
class CountClassDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  CountClassDelegate(CCountAutoDlg* dialog, CCountAutoListCtrl* list);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  CCountAutoDlg* dialog_;
  CCountAutoListCtrl* list_;
  mutable QSize glyph_;  // measured on the first drawing
};

}  // namespace kestrix
