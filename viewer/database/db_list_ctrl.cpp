/*
 * Shows database records as table rows and lets one cell at a time be edited in place. A click on
 * an editable cell stores the open one through EndEdit, then BeginEdit lays a date, combo or line
 * editor over the new cell. EndEdit passes a changed value through StoreText and CommitCell to the
 * database, and the cell takes the text that comes back. The column description, connection and
 * formats are read from the shared source, while refusals and column moves go to the browser as
 * posted events. Header clicks and menus are reported through callbacks.
 */
#include "db_list_ctrl.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>

namespace {

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The first entry beginning with the cell's text (an empty text matches the first).
int EntryBeginningWith(const QComboBox* box, const QString& text) {
  // Matches by prefix and is case-sensitive: with the entries Left and Right, the text "R" gives 1
  // and "r" gives -1.
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).startsWith(text)) return i;
  return -1;
}

// A cell's date text read in the user's locale, else in the list's own forms; now when
// it reads as nothing.
QDateTime CellDate(const QString& text) {
  const QLocale locale;
  for (const QString& format : {locale.dateTimeFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::ShortFormat),
                                QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
    // The whole text has to fit the format, so a text without a time fails the date-time forms and
    // is caught by a date-only one, which gives midnight.
    const QDateTime when = locale.toDateTime(text, format);
    if (when.isValid()) return when;
  }
  for (const Qt::DateFormat format : {Qt::ISODate, Qt::TextDate}) {
    const QDateTime when = QDateTime::fromString(text, format);
    if (when.isValid()) return when;
  }
  return QDateTime::currentDateTime();
}

}  // namespace

// The source and the browser are kept as pointers and not owned. The source is consulted again at
// each action, so a change of connection or columns takes effect without rebuilding the control.
CDbListCtrl::CDbListCtrl(const DbListSource* source, QObject* browser, QWidget* parent)
    : QTableWidget(parent), source_(source), browser_(browser) {
  setObjectName(QStringLiteral("59649"));
  // Qt's own item editing is switched off; cells open solely through mousePressEvent and
  // BeginEdit.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setShowGrid(true);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  verticalHeader()->hide();
  QHeaderView* header = horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QHeaderView::sectionClicked, this, &CDbListCtrl::OnColumnClicked);
  connect(header, &QHeaderView::customContextMenuRequested, this, &CDbListCtrl::OnHeaderMenu);
  // A resize starting stores the open cell; its end tells the browser the new width.
  connect(header, &QHeaderView::sectionPressed, this, [this](int) { EndEdit(true); });
  connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    // The editor's rectangle is set once, when it opens, and would not follow the new width.
    EndEdit(true);
    const DbColumn* c = ColumnOf(column);
    // A section being hidden also reports a resize, to width 0, which must not be taken as the
    // user's width.
    if (width > 0 && c && c->visible && width_changed) width_changed(column, width);
  });
  connect(header, &QHeaderView::sectionMoved, this, [this] {
    if (!source_->Connected()) return;
    EndEdit(true);
    // Posted, so the browser handles it after the header has finished the move. Qt's event queue
    // owns and deletes the event.
    if (browser_) QCoreApplication::postEvent(browser_, new DbFrameMessage(kDbColumnMovedMessage, 0));
  });
}

// The editors go while the members that the event filter reads still exist, instead of being left
// to the base class's cleanup of child widgets.
CDbListCtrl::~CDbListCtrl() { DestroyEditors(); }

// At most one of the three pointers is set, because BeginEdit destroys the old editor before
// making another. The result may be a hidden editor whose edit has already ended.
QWidget* CDbListCtrl::Editor() const {
  if (edit_) return edit_;
  if (combo_) return combo_;
  return date_;
}

// The record number lives in the user data of column 0. That is the logical column, so dragging
// headers about does not disturb it. A row without that item gives 0.
int64_t CDbListCtrl::RecordOfRow(int row) const {
  const QTableWidgetItem* first = item(row, 0);
  return first ? first->data(Qt::UserRole).toLongLong() : 0;
}

// Returns a pointer into the source's own column list, or null when there is no list or no match.
// Use it at once and do not keep it, since a change to the list can invalidate it.
const DbColumn* CDbListCtrl::ColumnOf(int list_column) const {
  if (!source_->columns) return nullptr;
  const int index = ColumnFromListColumn(*source_->columns, list_column);
  return index < 0 ? nullptr : &(*source_->columns)[size_t(index)];
}

void CDbListCtrl::DestroyEditors() {
  // Cleared before the delete: the editors' last events still reach the filter.
  QWidget* editors[] = {date_.data(), edit_.data(), combo_.data()};
  date_.clear();
  edit_.clear();
  combo_.clear();
  for (QWidget* editor : editors) delete editor;
  // EndEdit leaves this flag set after closing a line or combo editor, so clearing it here is what
  // allows the next edit to be stored.
  busy_ = false;
}

void CDbListCtrl::Watch(QWidget* editor) {
  editor->setObjectName(QString::fromLatin1(kDbCellEditorId));
  editor->setFont(font());
  editor->installEventFilter(this);
  // Combo and date editors contain a line edit of their own that can receive the keys, so the
  // children are watched as well.
  for (QWidget* child : editor->findChildren<QWidget*>()) child->installEventFilter(this);
  editor->show();
  editor->setFocus();
}

void CDbListCtrl::mousePressEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  // Clicks in the cell being edited, on empty space or on a column that cannot be edited take the
  // normal selection path. The connection is tested before the column list is dereferenced, so
  // keep that order.
  if (!at.isValid() || (at.row() == edit_row_ && at.column() == edit_column_) || !source_->Connected() ||
      !IsDbCellEditable(*source_->columns, ColumnFromListColumn(*source_->columns, at.column()))) {
    QTableWidget::mousePressEvent(event);
    return;
  }
  // Another cell: the open one is stored first; the selection stays as it was.
  EndEdit(true);
  // This overwrites the row and column of the edit, so the previous cell must have been stored by
  // now.
  BeginEdit(at.row(), at.column());
}

void CDbListCtrl::BeginEdit(int row, int list_column) {
  if (!source_->Connected()) return;
  const int index = ColumnFromListColumn(*source_->columns, list_column);
  if (!IsDbCellEditable(*source_->columns, index) || row < 0 || row >= rowCount()) return;
  // Removes the editor that EndEdit merely hid and resets the busy flag before the new position is
  // recorded.
  DestroyEditors();
  edit_row_ = row;
  edit_column_ = list_column;
  const DbColumn& column = (*source_->columns)[size_t(index)];
  const QTableWidgetItem* cell = item(row, list_column);
  const QString text = (cell ? cell->text() : QString()).left(255);
  const QRect rect = visualRect(model()->index(row, list_column));
  if (column.kind == kDbKindDateTime || column.kind == kDbKindDate) {
    date_ = new QDateTimeEdit(viewport());
    date_->setDisplayFormat(column.kind == kDbKindDate ? QStringLiteral("yyyy-MM-dd")
                                                       : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    date_->setDateTime(text.isEmpty() ? QDateTime::currentDateTime() : CellDate(text));
    date_->setGeometry(rect);
    Watch(date_);
    return;
  }
  const QStringList values = SplitValueList(column.value_list);
  // Boolean columns offer exactly two words, true first, an order EndEdit relies on. Other columns
  // with a value list accept free text as well, unless they are marked exclusive.
  if (column.kind == kDbKindBool || !values.isEmpty()) {
    combo_ = new QComboBox(viewport());
    const bool editable = column.kind != kDbKindBool && !column.exclusive;
    combo_->setEditable(editable);
    if (column.kind == kDbKindBool)
      combo_->addItems({source_->format.true_text, source_->format.false_text});
    else
      combo_->addItems(values);
    const int entry = EntryBeginningWith(combo_, text);
    // With no matching entry, an editable box selects nothing and shows the cell's text, while a
    // fixed one falls back to its first entry.
    combo_->setCurrentIndex(entry >= 0 ? entry : (editable ? -1 : 0));
    if (editable && entry < 0) combo_->setEditText(text);
    combo_->setGeometry(rect);
    Watch(combo_);
    return;
  }
  edit_ = new QLineEdit(text, viewport());
  edit_->setGeometry(rect);
  edit_->setCursorPosition(int(text.size()));
  Watch(edit_);
}

// The cell changes only after the commit succeeded, and to the text the commit returned, not the
// one typed. On refusal the old text stays.
bool CDbListCtrl::StoreText(const DbCellValue& value) {
  QString shown;
  if (!CommitCell(edit_row_, edit_column_, value, shown)) return false;
  if (QTableWidgetItem* cell = item(edit_row_, edit_column_))
    cell->setText(shown);
  else
    setItem(edit_row_, edit_column_, new QTableWidgetItem(shown));
  return true;
}

// Closes the open editor, storing its value if asked and if it differs from the cell, so an
// untouched value that reads the same causes no write. It may be called when nothing is open. Line
// and combo editors are hidden, not deleted, because this can run inside one of their own events.
void CDbListCtrl::EndEdit(bool store) {
  if (busy_) return;
  const bool editing = edit_row_ >= 0 && edit_column_ >= 0;
  const QTableWidgetItem* cell = editing ? item(edit_row_, edit_column_) : nullptr;
  const QString current = cell ? cell->text() : QString();
  const DbColumn* column = editing ? ColumnOf(edit_column_) : nullptr;
  if (edit_) {
    // Hiding the editor makes it lose focus, which calls EndEdit again through the filter; the
    // flag turns that call away. After Escape it also keeps the dropped text from being stored.
    busy_ = true;
    if (store && editing) {
      const QString text = edit_->text().trimmed();
      if (text != current) StoreText(text);
    }
    edit_->hide();
  } else if (combo_) {
    busy_ = true;
    if (store && editing && column) {
      if (column->kind == kDbKindBool) {
        // Entry 0 is the true word. The bool itself is stored, and the words serve only for the
        // comparison with the cell.
        const bool on = combo_->currentIndex() == 0;
        const QString text = on ? source_->format.true_text : source_->format.false_text;
        if (text != current) StoreText(on);
      } else {
        // The chosen entry, or what was typed into the editable form.
        const QString text = combo_->isEditable() ? combo_->currentText().trimmed() : combo_->currentText();
        if (text != current) StoreText(text);
      }
    }
    // The date editor relies on its visibility instead of the busy flag: once hidden, neither this
    // branch nor the focus handler acts on it again.
    combo_->hide();
  } else if (date_ && date_->isVisible()) {
    if (store && editing && column && date_->dateTime().isValid()) {
      const QDateTime when = date_->dateTime();
      // Formatted the way the list shows dates, so that the comparison with the cell's text is
      // like for like.
      const QString text = column->kind == kDbKindDate ? FormatOleDate(when.date(), source_->format.date_format)
                                                       : FormatOleDateTime(when, source_->format.date_format);
      if (text != current) StoreText(when);
    }
    date_->hide();
    busy_ = false;
  }
  edit_row_ = edit_column_ = -1;
}

// Writes one value to the database and sets text only when it returns true. Connection and
// editability are checked again here, since they may have changed while the editor was open.
bool CDbListCtrl::CommitCell(int row, int list_column, const DbCellValue& value, QString& text) {
  if (!source_->Connected()) return false;
  const int index = ColumnFromListColumn(*source_->columns, list_column);
  if (!IsDbCellEditable(*source_->columns, index)) return false;
  const DbColumn& column = (*source_->columns)[size_t(index)];
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const DbCellResult result =
      CommitDbCell(*source_->connection, source_->dialect, column, RecordOfRow(row), value, source_->format,
                   source_->notices);
  QApplication::restoreOverrideCursor();
  if (const auto* refused = std::get_if<DbCellRefusal>(&result)) {
    // Posted: the warning shows after the focus has left the editor.
    if (browser_)
      QCoreApplication::postEvent(browser_,
                                  new DbFrameMessage(kDbCellWarningMessage, refused->kind, refused->out_of_range));
    return false;
  }
  if (const auto* shown = std::get_if<QString>(&result)) {
    text = *shown;
    return true;
  }
  // Any other outcome is neither a refusal nor a new text: no warning is posted and the cell keeps
  // what it shows.
  return false;
}

bool CDbListCtrl::eventFilter(QObject* watched, QEvent* event) {
  QWidget* editor = Editor();
  // Covers the editor and the widgets inside it. During DestroyEditors the pointers are already
  // null, so late events fall through to the base class.
  const bool ours = editor && (watched == editor || editor->isAncestorOf(qobject_cast<QWidget*>(watched)));
  if (!ours) return QTableWidget::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (!IsEnter(key) && key != Qt::Key_Escape) return false;
    // Accepting the override makes Qt deliver Enter or Escape as an ordinary key press instead of
    // triggering a shortcut, such as a dialog's Escape.
    if (type == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    if (type == QEvent::KeyPress) {
      // Enter stores and Escape discards. Focus then returns to the list.
      EndEdit(IsEnter(key));
      setFocus();
    }
    return true;  // never passed on to the browser
  }
  if (type == QEvent::FocusOut && watched == editor) {
    if (editor == date_) {
      if (date_->isVisible()) EndEdit(true);
    } else {
      const QWidget* to = QApplication::focusWidget();
      // Focus moving to a widget inside the editor does not end the edit; going anywhere else, or
      // nowhere, stores it.
      if (!to || !editor->isAncestorOf(to)) EndEdit(true);
    }
  }
  return false;
}

// Records the sort as well as drawing it, because the header changes its own indicator on a click
// and OnColumnClicked needs the real state to restore it.
void CDbListCtrl::SetSortMark(int list_column, bool descending) {
  sort_column_ = list_column;
  sort_descending_ = descending;
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(list_column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CDbListCtrl::ClearSortMark() {
  sort_column_ = -1;
  sort_descending_ = false;
  horizontalHeader()->setSortIndicatorShown(false);
}

void CDbListCtrl::OnColumnClicked(int list_column) {
  if (!source_->Connected()) return;
  const DbColumn* column = ColumnOf(list_column);
  // File and image columns cannot be sorted by, so the click is undone visually and sort_changed
  // is not called.
  if (!column || column->kind == kDbKindFile || column->name == QLatin1String("CIMAGE")) {
    // The header may have moved its mark: it shows the browser's sort again.
    if (sort_column_ >= 0)
      SetSortMark(sort_column_, sort_descending_);
    else
      ClearSortMark();
    return;
  }
  // A new column starts ascending and another click on the same one reverses it: clicking 2, 2, 2,
  // 4 gives ascending, descending, ascending, ascending.
  const bool descending = list_column == sort_column_ && !sort_descending_;
  SetSortMark(list_column, descending);
  if (sort_changed) sort_changed(DbSort{column->name, descending});
}

void CDbListCtrl::OnHeaderMenu(const QPoint& at) {
  QHeaderView* header = horizontalHeader();
  const int logical = header->logicalIndexAt(at);
  // On a divider (a few pixels either side of a section edge) nothing happens.
  if (logical >= 0) {
    // With a section from 100 to 180 and a margin of 4, x from 100 to 103 and from 176 to 179
    // counts as divider.
    const int left = header->sectionViewportPosition(logical), right = left + header->sectionSize(logical);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
    if (at.x() - left < margin || right - at.x() <= margin) return;
  }
  // Beyond the last section the column passed on is -1, so the callback must accept that.
  if (header_menu) header_menu(logical, header->mapToGlobal(at));
}
