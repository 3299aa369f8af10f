/*
 * Runs the browser's commands on records and file cells, from the menus and double-clicks through
 * to the database and the list. A click or double-click stores the cell in row_ and column_, and
 * most file and picture commands later act on that cell, while Delete acts on the selected rows.
 * Keys come from the cell key map shared with the frame, under "CIMAGE<record>" or
 * "<column><record>", and the database work is left to the functions of db_record_commands. After
 * a change to a single file cell, the map and the cell are updated in place; deleting records and
 * Refresh ask the frame for a new query. UpdateCommands must follow each change of click,
 * selection or map, or the actions show an old state.
 */
#include "db_record_commands_ui.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>

#include "db_frame.h"
#include "db_list_rules.h"
#include "db_record_commands.h"
#include "message_box_sink.h"
#include "xlate_qt.h"

namespace {

// Shows the wait cursor for the life of a scope, early returns included. Qt stacks override
// cursors, so each set needs exactly one restore; a copy would restore twice, which is why copying
// is deleted.
struct RecordWaitCursor {
  RecordWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~RecordWaitCursor() { QApplication::restoreOverrideCursor(); }
  RecordWaitCursor(const RecordWaitCursor&) = delete;
  RecordWaitCursor& operator=(const RecordWaitCursor&) = delete;
};

// One command: its id, its menu text and the method it runs. A null method means that the table
// connects nothing; the two Open commands are connected in the constructor, since they need the
// clicked cell as arguments.
struct RecordCommandText {
  int id;
  const char* text;
  void (CDbRecordCommands::*run)();
};
// The frame performs nothing for Copy and the report commands: they are enabled only.
constexpr RecordCommandText kRecordCommands[] = {
    {kDbDeleteRecordsCmd, "&Delete", &CDbRecordCommands::OnDeleteRecords},
    {kDbSelectNoneCmd, "Select &None", &CDbRecordCommands::OnSelectNone},
    {kDbSelectAllCmd, "Select &All", &CDbRecordCommands::OnSelectAll},
    {kDbCopyCmd, "&Copy", nullptr},
    {kDbOpenImageCmd, "&Open Image", nullptr},
    {kDbCurrentReportCmd, "Current &Report...", nullptr},
    {kDbOpenFileCmd, "&Open", nullptr},
    {kDbSaveFileAsCmd, "Save &As...", &CDbRecordCommands::OnSaveFileAs},
    {kDbDeleteFileCmd, "&Delete", &CDbRecordCommands::OnDeleteFile},
    {kDbModifyFileCmd, "&Modify...", &CDbRecordCommands::OnModifyFile},
    {kDbRefreshCmd, "&Refresh", &CDbRecordCommands::OnRefresh},
};

}  // namespace

// The frame is the Qt parent and so owns this object. The key map is held by pointer and changed
// in place, so it has to live as long as the commands do.
CDbRecordCommands::CDbRecordCommands(CDbFrame* frame, std::map<QString, QString>* cell_keys, DbRecordServices services)
    : QObject(frame), frame_(frame), cell_keys_(cell_keys), services_(std::move(services)) {
  for (const RecordCommandText& c : kRecordCommands) {
    auto* action = new QAction(QString::fromUtf8(c.text), this);
    action->setObjectName(QString::number(c.id));
    if (c.run) connect(action, &QAction::triggered, this, c.run);
    commands_[c.id] = action;
  }
  // row_ and column_ are read when the action is triggered, not when it is connected, so the
  // command works on the cell clicked last.
  connect(commands_[kDbOpenImageCmd], &QAction::triggered, this, [this] { OpenRecordImages(row_); });
  connect(commands_[kDbOpenFileCmd], &QAction::triggered, this, [this] { OpenFileCell(row_, column_); });

  // The record menu, and the file menu of a file column's cells.
  const auto menu = [this](int id, std::initializer_list<int> ids) {
    auto* popup = new QMenu(frame_);
    popup->setObjectName(QString::number(id));
    // An id of 0 stands for a separator. Both menus hold the same QAction objects, so enabling a
    // command once changes it in each menu.
    for (int command : ids) {
      if (command) popup->addAction(commands_[command]);
      else popup->addSeparator();
    }
    popup->addSeparator();
    popup->addAction(commands_[kDbOpenImageCmd]);
    popup->addAction(commands_[kDbCurrentReportCmd]);
    QMenu* reports = popup->addMenu(QStringLiteral("Re&port"));
    // UpdateCommands finds the submenu by this name; with another name it would be neither filled
    // nor enabled.
    reports->setObjectName(QString::number(kDbFirstReportCmd));
    xlate_menu(popup);
    return popup;
  };
  record_menu_ = menu(kDbRecordMenu, {kDbDeleteRecordsCmd, kDbCopyCmd});
  file_menu_ = menu(kDbFileMenu, {kDbOpenFileCmd, kDbSaveFileAsCmd, kDbDeleteFileCmd, kDbModifyFileCmd, 0, kDbCopyCmd});

  CDbListCtrl* list = frame_->List();
  // The policy is set on the viewport, so the position in the signal is in viewport coordinates,
  // as indexAt expects.
  list->viewport()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list->viewport(), &QWidget::customContextMenuRequested, this, &CDbRecordCommands::ShowContextMenu);
  connect(list, &QTableWidget::cellDoubleClicked, this, &CDbRecordCommands::OnDoubleClick);
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateCommands(); });
  // Nothing has been clicked or selected yet, so this gives the actions their first state.
  UpdateCommands();
}

QAction* CDbRecordCommands::Command(int id) const {
  const auto it = commands_.find(id);
  return it == commands_.end() ? nullptr : it->second;
}

// The result points into the source's column vector and is valid only as long as that vector is
// unchanged. Null means no columns, no matching column, or a column of another kind.
const DbColumn* CDbRecordCommands::FileColumnOf(int list_column) const {
  const DbListSource& source = frame_->Source();
  if (!source.columns) return nullptr;
  const int index = ColumnFromListColumn(*source.columns, list_column);
  if (index < 0) return nullptr;
  const DbColumn& c = (*source.columns)[size_t(index)];
  return c.kind == kDbKindFile ? &c : nullptr;
}

// For column Scan and record 12 the entry looked up is "Scan12". An empty result covers a row out
// of range, a column that holds no files and a cell without a file, so callers need just one test.
QString CDbRecordCommands::FileKey(int row, int list_column) const {
  const DbColumn* column = FileColumnOf(list_column);
  if (!column || row < 0 || row >= frame_->List()->rowCount()) return {};
  const auto it = cell_keys_->find(column->name + QString::number(frame_->List()->RecordOfRow(row)));
  return it == cell_keys_->end() ? QString() : it->second;
}

// Returns the whole entry, which may be several keys joined by ';'; the caller splits it.
QString CDbRecordCommands::ImageKeys(int row) const {
  if (row < 0 || row >= frame_->List()->rowCount()) return {};
  const auto it = cell_keys_->find(QStringLiteral("CIMAGE") + QString::number(frame_->List()->RecordOfRow(row)));
  return it == cell_keys_->end() ? QString() : it->second;
}

void CDbRecordCommands::UpdateCommands() {
  const qsizetype selected = frame_->List()->selectionModel()->selectedRows().size();
  // Two conditions meet here: exactly one row is selected, and the row clicked last has pictures.
  const bool images = selected == 1 && !ImageKeys(row_).isEmpty();
  const bool file = !FileKey(row_, column_).isEmpty();
  const std::pair<int, bool> states[] = {
      {kDbDeleteRecordsCmd, selected > 0}, {kDbSelectNoneCmd, selected > 0}, {kDbCopyCmd, selected > 0},
      {kDbSelectAllCmd, true},             {kDbOpenImageCmd, images},        {kDbCurrentReportCmd, images},
      {kDbOpenFileCmd, file},              {kDbSaveFileAsCmd, file},         {kDbDeleteFileCmd, file},
      {kDbModifyFileCmd, FileColumnOf(column_) != nullptr}, {kDbRefreshCmd, frame_->Source().Connected()}};
  for (const auto& [id, on] : states) commands_[id]->setEnabled(on);
  for (QMenu* popup : {record_menu_, file_menu_}) {
    QMenu* reports = popup->findChild<QMenu*>(QString::number(kDbFirstReportCmd));
    if (!reports) continue;
    if (services_.report_menu) services_.report_menu(*reports, images);
    // Set after the callback, so the submenu's own state is decided here whatever the callback did
    // to it.
    reports->setEnabled(images);
  }
}

void CDbRecordCommands::SetClicked(int row, int list_column) {
  row_ = row;
  column_ = list_column;
  UpdateCommands();
}

// Picks the menu for a cell and makes that cell the current one first, so the actions already have
// the right state when the menu opens. Outside the rows or columns it returns null and leaves the
// last click as it was.
QMenu* CDbRecordCommands::MenuFor(int row, int list_column) {
  const DbListSource& source = frame_->Source();
  if (!source.columns || row < 0 || row >= frame_->List()->rowCount() ||
      ColumnFromListColumn(*source.columns, list_column) < 0)
    return nullptr;
  SetClicked(row, list_column);
  return FileColumnOf(list_column) ? file_menu_ : record_menu_;
}

void CDbRecordCommands::ShowContextMenu(const QPoint& at) {
  // Below the last row the index is invalid and its row is -1, for which MenuFor returns null and
  // no menu opens.
  const QModelIndex index = frame_->List()->indexAt(at);
  if (QMenu* popup = MenuFor(index.row(), index.column()))
    popup->popup(frame_->List()->viewport()->mapToGlobal(at));
}

void CDbRecordCommands::Reload() {
  // Posted, not sent: the query runs from the event loop after the current command has returned.
  // Qt takes ownership of the event.
  QCoreApplication::postEvent(frame_, new DbFrameMessage(kDbRequeryMessage, 1));
}

void CDbRecordCommands::OnRefresh() { Reload(); }

void CDbRecordCommands::OnDeleteRecords() {
  CDbListCtrl* list = frame_->List();
  QModelIndexList rows = list->selectionModel()->selectedRows();
  const DbListSource& source = frame_->Source();
  if (rows.isEmpty() || !source.Connected()) return;
  const QString question = rows.size() == 1 ? xlate_qstring("ids_deleteitem")
                                            : xlate_qformat("ids_deleteitems", int(rows.size()));
  if (!AskYesNoBox(frame_, question, MessageIcon::Question)) return;
  // The selection model promises no order for its rows, so they are sorted to pass the records on
  // in list order.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<int64_t> records;
  for (const QModelIndex& r : rows) records.push_back(list->RecordOfRow(r.row()));
  {
    // The inner scope puts the normal cursor back before the reload is requested.
    const RecordWaitCursor busy;
    DeleteDbRecords(*source.connection, records, *cell_keys_, *source.columns, source.notices);
  }
  // Follows success and failure alike. A failure has been shown by then, and the list is read
  // again either way.
  Reload();
}

void CDbRecordCommands::OnSelectNone() { frame_->List()->clearSelection(); }

void CDbRecordCommands::OnSelectAll() { frame_->List()->selectAll(); }

// Fills the item from the row its key names. An empty key or a missing connection gives false
// without a notice, so callers can pass on what FileKey returned unchecked.
bool CDbRecordCommands::ReadRow(DbBlobItem& item) {
  const DbListSource& source = frame_->Source();
  if (item.key.isEmpty() || !source.Connected()) return false;
  const RecordWaitCursor busy;
  return ReadImageBlob(*source.connection, item, source.notices);
}

void CDbRecordCommands::OpenRecordImages(int row) {
  const QString keys = ImageKeys(row);
  if (keys.isEmpty()) return;
  for (const QString& key : keys.split(u';', Qt::SkipEmptyParts)) {
    DbBlobItem item{{}, key, {}};
    // A picture that cannot be opened says so; the others still open.
    if (ReadRow(item) && services_.open_image) services_.open_image(item);
  }
}

void CDbRecordCommands::OpenFileCell(int row, int list_column) {
  DbBlobItem item{{}, FileKey(row, list_column), {}};
  // The bytes are read before a folder is asked for, so a failed read makes no temporary folder.
  if (!ReadRow(item) || !services_.temp_folder || !services_.open_file) return;
  const QTableWidgetItem* cell = frame_->List()->item(row, list_column);
  // The name shown in the cell comes first, and the item's own name serves when the cell is
  // missing or blank.
  const QString name = cell && !cell->text().isEmpty() ? cell->text() : item.file_name;
  const std::optional<QString> folder = services_.temp_folder();
  if (!folder) return;
  // Nothing opens when the file cannot be written (quietly, as for a missing folder).
  if (const std::optional<QString> path = WriteDbFileToFolder(*folder, name, item.bytes)) services_.open_file(*path);
}

void CDbRecordCommands::OnDoubleClick(int row, int list_column) {
  SetClicked(row, list_column);
  // The column alone decides: in a file column a cell without a file opens nothing, rather than
  // the record's pictures.
  if (FileColumnOf(list_column)) OpenFileCell(row, list_column);
  else OpenRecordImages(row);
}

void CDbRecordCommands::OnSaveFileAs() {
  DbBlobItem item{{}, FileKey(row_, column_), {}};
  // Reading comes before the dialog, so the user is not asked for a path when there are no bytes
  // to save.
  if (!ReadRow(item) || !services_.save_path) return;
  const QTableWidgetItem* cell = frame_->List()->item(row_, column_);
  const QString path = services_.save_path(cell ? cell->text() : item.file_name);
  if (path.isEmpty()) return;
  QFile file(path);
  // A short write counts as a failure just as a failed open does.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(item.bytes) != item.bytes.size()) {
    if (services_.file_error) services_.file_error(path);
  }
}

void CDbRecordCommands::OnDeleteFile() {
  // A copy of the key, needed for the delete and independent of the map entry erased at the end.
  const QString key = FileKey(row_, column_);
  const DbColumn* column = FileColumnOf(column_);
  const DbListSource& source = frame_->Source();
  if (key.isEmpty() || !column || !source.Connected()) return;
  if (!AskYesNoBox(frame_, xlate_qstring("ids_pddeletesure"), MessageIcon::Question)) return;
  const int64_t record = frame_->List()->RecordOfRow(row_);
  const RecordWaitCursor busy;
  // On failure the cell text and the map entry stay, and so still match the stored row.
  if (!DeleteDbFileCell(*source.connection, source.dialect, *column, record, key, source.notices)) return;
  if (QTableWidgetItem* cell = frame_->List()->item(row_, column_)) cell->setText(QString());
  // If the entry stayed, FileKey would go on returning the deleted key and the file commands would
  // remain enabled.
  cell_keys_->erase(column->name + QString::number(record));
  UpdateCommands();
}

void CDbRecordCommands::OnModifyFile() {
  const DbColumn* column = FileColumnOf(column_);
  const DbListSource& source = frame_->Source();
  if (!column || !source.Connected() || row_ < 0 || row_ >= frame_->List()->rowCount() || !services_.open_path)
    return;
  // Asked only after the checks on column, connection and row, so no dialog appears for a command
  // that could not finish.
  const QString path = services_.open_path();
  if (path.isEmpty()) return;
  DbBlobItem item{{}, {}, QFileInfo(path).fileName()};
  // An unreadable file is shown with its reason; an empty one stores nothing.
  if (!ReadFileToBuffer(item, path, source.notices)) return;
  const int64_t record = frame_->List()->RecordOfRow(row_);
  const QString entry = column->name + QString::number(record);
  const RecordWaitCursor busy;
  // For a cell without a file FileKey is empty, so no old row is deleted and the call simply adds
  // the first file.
  if (!ReplaceDbFileCell(*source.connection, source.dialect, *column, record, FileKey(row_, column_), item,
                         source.notices))
    return;
  (*cell_keys_)[entry] = item.key;
  // The item's name was reduced to a plain file name by the replace, so the list shows the same
  // text as the stored cell.
  if (QTableWidgetItem* cell = frame_->List()->item(row_, column_)) cell->setText(item.file_name);
  else frame_->List()->setItem(row_, column_, new QTableWidgetItem(item.file_name));
  // Runs after the map has the new key, so that Open, Save As and Delete become available for a
  // cell that was empty before.
  UpdateCommands();
}
