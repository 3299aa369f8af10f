// The browser's header menu and the column commands behind it: hide, select the shown
// columns, add, modify and delete a column; a header drag stores the new order and a
// resize the new width. Display changes refill the page; table changes reconnect,
// which opens a new browser. Owned by its browser. User-interface thread only.
#pragma once

#include <QObject>

#include <functional>
#include <map>

#include "db_column_commands.h"
#include "db_list_ctrl.h"

class CDbFrame;
class QAction;
class QMenu;
class QPoint;

inline constexpr int kDbHideColumnCmd = 31575, kDbSelectColumnsCmd = 31576, kDbAddColumnCmd = 31650,
                     kDbDeleteColumnCmd = 31651, kDbModifyColumnCmd = 31652;

class CDbColumnCommands : public QObject {
  Q_OBJECT
 public:
  CDbColumnCommands(CDbFrame* frame, const DbListSource* source);

  // The header menu for the frame's clicked column (the empty part: Select and Add only),
  // its commands enabled as they apply now.
  QMenu* HeaderMenu();
  void ShowHeaderMenu(const QPoint& global);
  QAction* Command(int id) const;

  void OnHideColumn();
  void OnSelectColumns();
  void OnAddColumn();
  void OnModifyColumn();
  void OnDeleteColumn();
  // Message 1171: the header's order stored.
  void OnColumnMoved();
  // A header column's new width stored as its share of the usable width.
  void OnColumnResized(int list_column, int width);

  // The dialogs and the reconnection (tests replace them). The column dialog edits the
  // record and answers true on OK; the visibility dialog answers OK and sets `changed`.
  std::function<bool(const std::vector<DbColumn>& columns, int index, bool add, DbColumn& column)> column_dialog;
  std::function<bool(std::vector<DbColumn>& columns, std::function<void(const DbColumn&)> save, bool& changed)>
      show_dialog;
  std::function<bool()> confirm_delete;
  std::function<void()> reconnect;

 private:
  bool Connected() const { return source_->Connected(); }
  DbColumnStore Store() const;
  std::vector<DbColumn>& Columns() const { return *source_->columns; }
  // The record of the clicked column, or -1.
  int ClickedRecord() const;
  // After a change of the shown columns: rebuilt, then the page again, or a reload
  // when the sorted column went.
  void Redisplay();
  void UpdateCommands();

  CDbFrame* frame_;
  const DbListSource* source_;
  QMenu* menu_;
  std::map<int, QAction*> commands_;
};
