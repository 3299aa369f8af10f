/*
 * Shows the counting dialog's classes as table rows and turns clicks on them into changes of the
 * dialog's own list. No copy is kept: the cell texts, the delegate's painting and the check states
 * read that list afresh, so a new mark needs just a repaint, while a changed number of classes
 * needs RefillRows. A press on the check box goes straight to the dialog; one on a colour cell
 * opens a pop-up whose answer comes back later through OnColorChosen, and whose end restores the
 * view flag that opening it cleared.
 */
#include "manual_count_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "colorref.h"
#include "control_metrics.h"
#include "manual_count_dialog.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// The pop-up's automatic entry as the receiver sees it.
constexpr COLORREF kAutomaticEntry = COLORREF(-1);

}  // namespace

// The total's row index equals the number of classes, which the other functions use to tell it
// from a class. No class gives 0 rows, one gives 1, two give 3.
int ManualListRows(const ManualCountList& classes) {
  return int(classes.size()) + (classes.size() >= 2 ? 1 : 0);
}

QString ManualListCellText(const ManualCountList& classes, int row, int column) {
  if (row < 0 || row >= ManualListRows(classes)) return {};
  const bool total = size_t(row) == classes.size();
  const size_t all = ManualMarkTotal(classes);
  // The total row has no entry in `classes`, so indexing is kept to class rows here; at row ==
  // size it would read past the end.
  const size_t count = total ? all : classes[size_t(row)].marks.size();
  switch (column) {
    case kManualColumnName:
      if (total) return xlate_qstring("ids_total");
      return classes[size_t(row)].name.isEmpty() ? xlate_qstring("ids_noname") : classes[size_t(row)].name;
    case kManualColumnCount: return QString::number(qulonglong(count));
    case kManualColumnShare:
      // Without this an unmarked list would divide by zero below. Shares are rounded one by one
      // and need not add up: three classes with one mark apiece show 33.33% three times, beside a
      // fixed 100%.
      if (all == 0) return {};
      if (total) return QStringLiteral("100%");
      return QString::asprintf("%.2f%%", double(count) * 100.0 / double(all));
    default: return {};
  }
}

// ---- Drawing ---------------------------------------------------------------------------

ManualCountDelegate::ManualCountDelegate(CCountManualDlg* dialog, CCountManualListCtrl* list)
    : QStyledItemDelegate(list), dialog_(dialog), list_(list) {}

void ManualCountDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (index.row() < 0) return;
  if (glyph_.isEmpty()) glyph_ = GetCheckBoxGlyphSize(list_);
  const QPalette& palette = option.palette;
  painter->fillRect(option.rect, palette.base());
  const ManualCountList& classes = dialog_->Classes();
  const bool isClass = size_t(index.row()) < classes.size();
  switch (index.column()) {
    case kManualColumnCurrent: {
      if (!isClass) break;
      QRect glyph = option.rect;
      PlaceCheckBoxRect(glyph, glyph_);
      QStyleOptionButton box;
      box.rect = glyph;
      box.state = QStyle::State_Enabled | (index.row() == dialog_->CurrentClass() ? QStyle::State_On : QStyle::State_Off);
      if (option.state & QStyle::State_Selected) box.state |= QStyle::State_HasFocus;
      list_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, list_);
      break;
    }
    case kManualColumnColor:
      if (isClass) {
        painter->fillRect(option.rect.adjusted(ScaleX(3), ScaleY(2), -ScaleX(3), -ScaleY(2)),
                          ToQColor(classes[size_t(index.row())].colour));
      }
      break;
    default: {
      const QString text = ManualListCellText(classes, index.row(), index.column());
      if (text.isEmpty()) break;
      const QRect cell = option.rect.adjusted(ScaleX(3), 0, -ScaleX(3), 0);
      painter->setPen(palette.buttonText().color());
      painter->setFont(option.font);
      painter->drawText(cell, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                        option.fontMetrics.elidedText(text, Qt::ElideRight, cell.width()));
      break;
    }
  }
}

// ---- The control -----------------------------------------------------------------------

CCountManualListCtrl::CCountManualListCtrl(CCountManualDlg* dialog)
    : CountClassTable(dialog, kManualListColumns), dialog_(dialog) {
  setItemDelegate(new ManualCountDelegate(dialog, this));
  // The lambda holds the dialog and not its list, so answers follow later changes. The cast turns
  // a negative row into a huge number, which the same comparison rejects along with the total row.
  Rows()->SetCellData([dialog](int row, int column, int role) -> QVariant {
    if (role == Qt::AccessibleTextRole) return ManualListCellText(dialog->Classes(), row, column);
    if (column != kManualColumnCurrent || size_t(row) >= dialog->Classes().size()) return {};
    return row == dialog->CurrentClass() ? Qt::Checked : Qt::Unchecked;
  });
}

void CCountManualListCtrl::RefillRows() { Rows()->Reset(ManualListRows(dialog_->Classes())); }

// Null for the total row and for -1. The pointer leads into the dialog's list, so it must not be
// kept across adding or removing classes.
ManualCountClass* CCountManualListCtrl::ClassAt(int row) const {
  ManualCountList& classes = dialog_->Classes();
  return row >= 0 && size_t(row) < classes.size() ? &classes[size_t(row)] : nullptr;
}

bool CCountManualListCtrl::ClassName(int row, QString& name) const {
  const ManualCountClass* c = ClassAt(row);
  if (c) name = c->name;
  return c != nullptr;
}

void CCountManualListCtrl::Rename(int row, const QString& name) { ClassAt(row)->name = name; }

PopupCleanupView* CCountManualListCtrl::UpdatesView() { return dialog_->UpdatesFlag(); }

void CCountManualListCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const QModelIndex index = indexAt(p);
  const int row = index.row();
  ManualCountClass* c = index.isValid() ? ClassAt(row) : nullptr;
  if (!c || event->button() != Qt::LeftButton) {
    QTableView::mousePressEvent(event);
    return;
  }
  bool handled = false;
  switch (index.column()) {
    case kManualColumnCurrent:
      if (CheckBoxRect(row).contains(p)) {
        // A press on the current class's box passes -1, leaving no class current. `handled` stays
        // false, so the base class still gets the press.
        dialog_->ChooseCurrentClass(row == dialog_->CurrentClass() ? -1 : row);
        viewport()->update();
      }
      break;
    case kManualColumnName: handled = NameCellPressed(row); break;
    case kManualColumnColor:
      SetNamingRow(row);
      ShowColorPopup(visualRect(index), c->colour, ManualDefaultColour(size_t(row)));
      // Closing the views' tool windows leaves this view alone while the pop-up is open.
      if (ColorPopup()) UpdatesView()->SetPopupCleanup(false);
      handled = true;
      break;
    default: break;
  }
  if (!handled) QTableView::mousePressEvent(event);
}

void CCountManualListCtrl::OnColorBarDestroyed() {
  CountClassTable::OnColorBarDestroyed();
  PopupCleanupView* view = UpdatesView();
  ReenableViewUpdates(&view);
}

void CCountManualListCtrl::OnColorChosen(COLORREF colour) {
  const int row = CurrentRow();
  ManualCountClass* c = ClassAt(row);
  if (!c) return;
  // The automatic entry arrives as a marker and is replaced by the default colour for this row, so
  // that the marker is not stored as a colour.
  const uint32_t chosen = colour == kAutomaticEntry ? ManualDefaultColour(size_t(row)) : colour;
  if (chosen == c->colour) return;
  c->colour = chosen;
  RedrawRow(row);
  dialog_->RepaintView();
}

}  // namespace kestrix
