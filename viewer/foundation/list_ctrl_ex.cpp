/*
 * Two tree-widget lists without root decoration: one shows tooltips that its provider supplies by
 * row, the other turns its rows into tab-separated text for the clipboard. A tooltip event on the
 * viewport leads to a row lookup and then to the provider, while the copy key and CopyToClipboard
 * both end in RowsText.
 */
#include "list_ctrl_ex.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>

#include "clipboard_text.h"
#include "tooltip_text.h"

CListCtrlEx::CListCtrlEx(IListCtrlEx* provider, QWidget* parent) : QTreeWidget(parent), provider_(provider) {
  setRootIsDecorated(false);
}

QString CListCtrlEx::TooltipTextAt(const QPoint& viewportPos) const {
  const QModelIndex index = indexAt(viewportPos);
  // A null provider is allowed and gives an empty text, like a position with no row under it.
  if (!index.isValid() || !provider_) return {};
  return provider_->GetListTooltipText(index.row()).left(kMaxTooltipLength);
}

bool CListCtrlEx::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    ShowTooltipText(help, TooltipTextAt(help->pos()), viewport());
    // The event ends here, so the base class does not run its own tooltip handling.
    return true;
  }
  return QTreeWidget::viewportEvent(event);
}

CListCtrlCy::CListCtrlCy(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QString CListCtrlCy::RowsText() const {
  const int columns = header() ? header()->count() : 0;
  if (columns <= 0) return {};
  QList<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.append(index.row());
  // The selection model does not promise list order, hence the sort.
  std::sort(rows.begin(), rows.end());
  if (rows.isEmpty())
    for (int r = 0; r < topLevelItemCount(); ++r) rows.append(r);
  QStringList lines;
  for (int r : rows) {
    const QTreeWidgetItem* item = topLevelItem(r);
    QStringList cells;
    for (int c = 0; c < columns; ++c) cells << item->text(c);  // whole cells, however long
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines.join(QStringLiteral("\r\n"));
}

bool CListCtrlCy::CopyToClipboard() {
  const QString text = RowsText();
  if (text.isEmpty()) return false;
  CopyTextToClipboard(text, this);
  return true;
}

void CListCtrlCy::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    // RowsText falls back to all rows when none is selected, so the key has to test the selection
    // first.
    if (!selectionModel()->selectedRows().isEmpty()) CopyToClipboard();
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}
