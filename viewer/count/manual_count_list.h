#pragma once
// The class list of the manual counting dialog: row i draws class i of the dialog's
// list, and from two classes on a last row draws the total. Column 0's check box marks
// the current class, a second click on a name edits it in place, a click on a colour
// cell opens the colour pop-up; counts and shares follow every mark.

#include <QStyledItemDelegate>

#include "count_auto_list.h"
#include "manual_count.h"

namespace kestrix {

class CCountManualDlg;

enum ManualListColumn {
  kManualColumnCurrent = 0,
  kManualColumnName = 1,
  kManualColumnColor = 2,
  kManualColumnCount = 3,
  kManualColumnShare = 4,
};
inline constexpr int kManualListColumns = 5;

// The number of rows the list shows for `classes`: one per class, and the total row
// from two classes on.
int ManualListRows(const ManualCountList& classes);
// The text a name, count or share cell shows ("%zu", "%.2f%%", "100%" on the total
// row, empty shares while nothing is marked); empty for the other cells.
QString ManualListCellText(const ManualCountList& classes, int row, int column);

class CCountManualListCtrl final : public CountClassTable {
  Q_OBJECT
 public:
  explicit CCountManualListCtrl(CCountManualDlg* dialog);

  // All rows again, for the dialog's present list.
  void RefillRows();

  void OnColorChosen(COLORREF colour) override;
  // The pop-up has gone: the view's updates flag is set again.
  void OnColorBarDestroyed() override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool ClassName(int row, QString& name) const override;
  void Rename(int row, const QString& name) override;
  PopupCleanupView* UpdatesView() override;

 private:
  ManualCountClass* ClassAt(int row) const;

  CCountManualDlg* dialog_;
};

// Paints a row as the list shows it: no selection highlight, the current class by its
// check box alone, the texts right-aligned with an ellipsis.
class ManualCountDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  ManualCountDelegate(CCountManualDlg* dialog, CCountManualListCtrl* list);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  CCountManualDlg* dialog_;
  CCountManualListCtrl* list_;
  mutable QSize glyph_;  // measured on the first drawing
};

}  // namespace kestrix
