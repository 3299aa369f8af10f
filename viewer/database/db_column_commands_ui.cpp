#include "db_column_commands_ui.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>

#include "db_column_dialog.h"
#include "db_commands.h"
#include "db_frame.h"
#include "db_show_dialog.h"
#include "message_box_sink.h"
#include "xlate_qt.h"

namespace {

// The wait cursor while a table change blocks the user-interface thread.
struct BusyCursor {
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

struct MenuEntry {
  int id;
  const char* text;
  void (CDbColumnCommands::*slot)();
  bool needs_column;  // shown only over a column, not over the header's empty part
};
constexpr MenuEntry kMenu[] = {{kDbHideColumnCmd, "&Hide", &CDbColumnCommands::OnHideColumn, true},
                               {kDbSelectColumnsCmd, "&Select...", &CDbColumnCommands::OnSelectColumns, false},
                               {kDbModifyColumnCmd, "&Modify...", &CDbColumnCommands::OnModifyColumn, true},
                               {kDbAddColumnCmd, "&Add...", &CDbColumnCommands::OnAddColumn, false},
                               {kDbDeleteColumnCmd, "&Delete", &CDbColumnCommands::OnDeleteColumn, true}};

}  // namespace

CDbColumnCommands::CDbColumnCommands(CDbFrame* frame, const DbListSource* source)
    : QObject(frame), frame_(frame), source_(source), menu_(new QMenu(frame)) {
  menu_->setObjectName(QStringLiteral("IDR_DBCOLUMN"));
  for (const MenuEntry& entry : kMenu) {
    auto* action = new QAction(QString::fromLatin1(entry.text), this);
    action->setObjectName(QString::number(entry.id));
    connect(action, &QAction::triggered, this, entry.slot);
    commands_[entry.id] = action;
  }
  column_dialog = [frame](const std::vector<DbColumn>& columns, int index, bool add, DbColumn& column) {
    CDbColumnDlg dialog(columns, index, add, column, frame);
    return dialog.exec() == QDialog::Accepted;
  };
  show_dialog = [frame](std::vector<DbColumn>& columns, std::function<void(const DbColumn&)> save, bool& changed) {
    CDbShowDlg dialog(columns, std::move(save), changed, frame);
    return dialog.exec() == QDialog::Accepted;
  };
  confirm_delete = [frame] { return AskYesNoBox(frame, xlate_qstring("ids_dbdelc"), MessageIcon::Question); };
  // Queued: the reconnection closes this browser, whose command is still running.
  reconnect = [] {
    if (DbCommands* commands = TheDbCommands())
      QMetaObject::invokeMethod(commands, &DbCommands::ReconnectDatabase, Qt::QueuedConnection);
  };
}

QAction* CDbColumnCommands::Command(int id) const {
  const auto it = commands_.find(id);
  return it == commands_.end() ? nullptr : it->second;
}

DbColumnStore CDbColumnCommands::Store() const {
  return {*source_->connection, source_->dialect, Columns(), source_->notices};
}

int CDbColumnCommands::ClickedRecord() const { return ColumnFromListColumn(Columns(), frame_->ClickedColumn()); }

void CDbColumnCommands::UpdateCommands() {
  const int clicked = frame_->ClickedColumn(), shown = frame_->List()->columnCount();
  commands_[kDbHideColumnCmd]->setEnabled(shown >= 3 && clicked >= 0 && clicked < shown);
  commands_[kDbSelectColumnsCmd]->setEnabled(true);
  commands_[kDbModifyColumnCmd]->setEnabled(Connected() && ClickedRecord() >= 0);
  commands_[kDbAddColumnCmd]->setEnabled(Connected());
  commands_[kDbDeleteColumnCmd]->setEnabled(Connected() && ClickedRecord() >= 3);
}

QMenu* CDbColumnCommands::HeaderMenu() {
  UpdateCommands();
  menu_->clear();
  const bool on_column = frame_->ClickedColumn() >= 0;
  for (const MenuEntry& entry : kMenu)
    if (on_column || !entry.needs_column) menu_->addAction(commands_[entry.id]);
  return menu_;
}

void CDbColumnCommands::ShowHeaderMenu(const QPoint& global) { HeaderMenu()->popup(global); }

void CDbColumnCommands::Redisplay() {
  const bool sorted = !frame_->Sort().column.isEmpty();
  frame_->RebuildColumns();
  if (sorted && frame_->Sort().column.isEmpty())
    QCoreApplication::postEvent(frame_, new DbFrameMessage(kDbRequeryMessage, 1));
  else
    frame_->GoToPage(frame_->Page());
}

void CDbColumnCommands::OnHideColumn() {
  UpdateCommands();
  const int record = ClickedRecord();
  if (!commands_[kDbHideColumnCmd]->isEnabled() || record < 0) return;
  DbColumn& column = Columns()[size_t(record)];
  if (column.visible) {
    column.visible = false;
    if (Connected()) SaveDbColumnVisibility(Store(), column);
  }
  Redisplay();
}

void CDbColumnCommands::OnSelectColumns() {
  bool changed = false;
  const auto save = [this](const DbColumn& column) {
    if (Connected()) SaveDbColumnVisibility(Store(), column);
  };
  if (show_dialog && show_dialog(Columns(), save, changed) && changed) Redisplay();
}

void CDbColumnCommands::OnAddColumn() {
  if (!Connected() || !column_dialog) return;
  DbColumn column;
  column.visible = true;
  column.order = -1;
  if (!column_dialog(Columns(), -1, true, column)) return;
  bool added = false;
  {
    const BusyCursor busy;
    added = AddDbColumn(Store(), column);
  }
  if (added && reconnect) reconnect();
}

void CDbColumnCommands::OnModifyColumn() {
  const int record = ClickedRecord();
  if (!Connected() || record < 0 || !column_dialog) return;
  DbColumn edited = Columns()[size_t(record)];
  if (!column_dialog(Columns(), record, false, edited)) return;
  const int list_column = frame_->ClickedColumn();
  const DbColumnModified modified = ModifyDbColumn(Store(), size_t(record), edited);
  if (modified.updated) {
    const DbColumn& column = Columns()[size_t(record)];
    if (QTableWidgetItem* caption = frame_->List()->horizontalHeaderItem(list_column))
      caption->setText(column.display_name.isEmpty() ? column.name : column.display_name);
    frame_->RefreshFindColumns();
  }
  if (modified.reconnect && reconnect) reconnect();
}

void CDbColumnCommands::OnDeleteColumn() {
  const int record = ClickedRecord();
  if (!Connected() || record < 3 || !confirm_delete || !confirm_delete()) return;
  bool deleted = false;
  {
    const BusyCursor busy;
    deleted = DeleteDbColumn(Store(), size_t(record));
  }
  if (deleted && reconnect) reconnect();
}

void CDbColumnCommands::OnColumnMoved() {
  if (!Connected()) return;
  const QHeaderView* header = frame_->List()->horizontalHeader();
  std::vector<int> order;
  for (int position = 0; position < header->count(); ++position) order.push_back(header->logicalIndex(position));
  if (!ApplyDbHeaderOrder(Columns(), order)) return;
  frame_->RebuildColumns();
  frame_->GoToPage(frame_->Page());
  SaveDbColumnOrder(Store());
}

void CDbColumnCommands::OnColumnResized(int list_column, int width) {
  const int record = ColumnFromListColumn(Columns(), list_column);
  if (record < 0) return;
  const std::optional<int32_t> share = DbColumnWidthShare(width, frame_->UsableListWidth());
  if (!share) return;  // no width to share: the stored share stays
  DbColumn& column = Columns()[size_t(record)];
  column.width = *share;
  if (Connected()) SaveDbColumnWidth(Store(), column);
}
