// The browser's record list: one page of records, one row per record (the record's CID
// as the row's data) and one column per visible column record. A click on a cell of a
// user column opens an editor by the column's kind; the value is checked and stored
// when the editor ends. Sorting asks the browser, which queries again; rows are never
// sorted here. User-interface thread only.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QTableWidget>

#include <functional>
#include <vector>

#include "db_list_rules.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;

// Message 1169 to the browser: wparam the column's kind, lparam 1 for a value out of
// range, otherwise 0. Message 1171: a header column was moved. Message 1168: reload
// (wparam 1: stay on the page).
inline constexpr int kDbRequeryMessage = 1168;
inline constexpr int kDbCellWarningMessage = 1169;
inline constexpr int kDbColumnMovedMessage = 1171;

class DbFrameMessage : public QEvent {
 public:
  DbFrameMessage(int message, int64_t wparam, int64_t lparam = 0)
      : QEvent(QEvent::Type(message)), wparam(wparam), lparam(lparam) {}
  const int64_t wparam;
  const int64_t lparam;
};

// What the list works on; the browser owns it and keeps it current.
struct DbListSource {
  DbConnection* connection = nullptr;  // null: not connected
  DbDialect dialect = kDbUnknown;
  std::vector<DbColumn>* columns = nullptr;
  DbDisplayFormat format;
  DbNotices notices;
  bool Connected() const { return connection && connection->IsOpen() && columns; }
};

// The editors' control id (their objectName).
inline constexpr char kDbCellEditorId[] = "3";

class CDbListCtrl : public QTableWidget {
  Q_OBJECT
 public:
  // `browser` receives messages 1169 and 1171; `source` outlives the list.
  CDbListCtrl(const DbListSource* source, QObject* browser, QWidget* parent = nullptr);
  ~CDbListCtrl() override;

  // Opens the editor of a cell of an editable column (nothing for other cells).
  void BeginEdit(int row, int list_column);
  // Ends the editing: `store` writes a changed value, otherwise it is dropped.
  void EndEdit(bool store);
  // Checks and writes a value; on success `text` is the cell's new display text. A
  // refused value posts 1169 to the browser and sends nothing.
  bool CommitCell(int row, int list_column, const DbCellValue& value, QString& text);

  int EditedRow() const { return edit_row_; }
  int EditedColumn() const { return edit_column_; }
  // The editor in use or last used (hidden once ended), or null.
  QWidget* Editor() const;
  int64_t RecordOfRow(int row) const;

  // The sort mark the header shows: set by a column click, restored or cleared when the
  // columns are rebuilt.
  void SetSortMark(int list_column, bool descending);
  void ClearSortMark();

  // Hooks of the browser: the sort clause after a column click, the header's context
  // menu at a list column (-1: the empty part) and a column's new width.
  std::function<void(const DbSort& sort)> sort_changed;
  std::function<void(int list_column, const QPoint& global)> header_menu;
  std::function<void(int list_column, int width)> width_changed;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DestroyEditors();
  void OnColumnClicked(int list_column);
  void OnHeaderMenu(const QPoint& at);
  const DbColumn* ColumnOf(int list_column) const;
  void Watch(QWidget* editor);
  // Commits the edited cell and shows its new text; false when not stored.
  bool StoreText(const DbCellValue& value);

  const DbListSource* source_;
  QObject* browser_;
  QPointer<QLineEdit> edit_;
  QPointer<QComboBox> combo_;
  QPointer<QDateTimeEdit> date_;
  int edit_row_ = -1, edit_column_ = -1;
  bool busy_ = false;  // an edit or combo box ended, not yet destroyed
  int sort_column_ = -1;
  bool sort_descending_ = false;
};
