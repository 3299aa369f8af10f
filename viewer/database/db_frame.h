// The database browser: one page of records in the record list, with a toolbar along
// the bottom for paging, going to a page, searching one column and limiting the capture
// time to a range. Its record set is the condition, the sort clause and the counts;
// every change of them posts 1168, so several changes in one handler reload once. At
// most one browser exists; it works on the connected database it was made for.
// User-interface thread only.
#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <map>

#include "db_list_ctrl.h"
#include "db_record_commands_ui.h"

class CDbColumnCommands;
class CMFCToolBarEx;
class ProfileStore;
class QAction;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;

inline constexpr int kDbFirstPageCmd = 31632, kDbPrevPageCmd = 31628, kDbNextPageCmd = 31629,
                     kDbLastPageCmd = 31633, kDbGoToCmd = 31638, kDbGoToBox = 31639, kDbFindCmd = 31640,
                     kDbFindColumnBox = 31641, kDbFindTextBox = 31643, kDbTimeRangeCmd = 31645,
                     kDbTimeFromBox = 31646, kDbTimeToBox = 31647, kDbRefreshCmd = 31257;
inline constexpr int kDbCountPane = 563, kDbPagePane = 566;
inline constexpr int kDbFrameKindMessage = 1167, kDbFrameClosedMessage = 1325;

struct DbFrameServices {
  DbListSource source;               // the connected database, its columns and formats
  ProfileStore* profile = nullptr;   // section "Db": Findid, Findstr0..9, Search
  // A message to the main frame (1167 with the activated flag, 1325 at the end).
  std::function<void(int message, int64_t wparam)> tell_main;
  // The two status panes' texts changed (563: counts, 566: page).
  std::function<void(const QString& counts, const QString& page)> panes;
  QAction* options = nullptr;  // the program's "ids_options" command, shown last
  // The record and file commands' program side: image windows, files, dialogs.
  DbRecordServices records;
};

class CDbFrame : public QWidget {
  Q_OBJECT
 public:
  explicit CDbFrame(DbFrameServices services, QWidget* parent = nullptr);
  ~CDbFrame() override;

  CDbListCtrl* List() const { return list_; }
  CMFCToolBarEx* ToolBar() const { return toolbar_; }
  QAction* Command(int id) const;
  QComboBox* FindColumnBox() const { return find_column_; }
  QComboBox* FindTextBox() const { return find_text_; }
  QLineEdit* PageBox() const { return page_box_; }
  QDateTimeEdit* TimeBox(bool upper) const { return upper ? time_to_ : time_from_; }

  void RebuildColumns();
  void ApplyColumnWidths();
  // Fills page `page`; false (nothing changed) when it is out of range or unreadable.
  bool GoToPage(int64_t page);
  void RefreshFindColumns();
  DbTimeRange GetTimeRange() const;

  const DbRecordSet& Records() const { return records_; }
  int64_t Page() const { return page_; }
  int64_t RowsPerPage() const;
  // The list's width that the columns share: its client width less a margin and a
  // vertical scroll bar's room.
  int UsableListWidth() const;
  int64_t PageCount() const { return DbPageCount(records_.found, RowsPerPage()); }
  const DbFind& Find() const { return find_; }
  const DbSort& Sort() const { return sort_; }
  const std::map<QString, QString>& CellKeys() const { return cell_keys_; }
  QString CountPaneText() const;
  QString PagePaneText() const;
  QStringList FindHistory() const;
  // The clicked cell of the last context menu (-1: none).
  int ClickedRow() const { return clicked_row_; }
  int ClickedColumn() const { return clicked_column_; }
  // The header menu's column commands (hide, select, add, modify, delete, order, width).
  CDbColumnCommands* ColumnCommands() const { return column_commands_; }

  // The record and file commands (row menus, double click, Edit menu, Refresh).
  const DbListSource& Source() const { return services_.source; }
  CDbRecordCommands* RecordCommands() const { return record_commands_; }
  void OpenRecordImages(int row) { record_commands_->OpenRecordImages(row); }
  void OpenFileCell(int row, int list_column) { record_commands_->OpenFileCell(row, list_column); }

  // Paging and the toolbar's commands.
  void OnFirstPage();
  void OnPrevPage();
  void OnNextPage();
  void OnLastPage();
  void OnGoTo();
  void OnFind();
  void OnTimeRange();
  // Message 1168: counts, filter and sort again, then page 0 or (stay) the current one.
  void OnRequery(bool stay);

 protected:
  void customEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void BuildToolBar();
  void PostRequery(bool stay);
  bool FillPage(int64_t page);
  void UpdateCommands();
  void ShowPanes();
  void ShowCellWarning(int16_t kind, bool out_of_range);
  void SetSort(const DbSort& sort);
  std::vector<DbColumn>& Columns() { return *services_.source.columns; }

  DbFrameServices services_;
  CDbListCtrl* list_ = nullptr;
  CMFCToolBarEx* toolbar_ = nullptr;
  std::map<int, QAction*> commands_;
  QLineEdit* page_box_ = nullptr;
  QComboBox* find_column_ = nullptr;
  QComboBox* find_text_ = nullptr;
  QDateTimeEdit* time_from_ = nullptr;
  QDateTimeEdit* time_to_ = nullptr;

  DbRecordSet records_;
  int64_t page_ = 0;
  DbFind find_;
  DbSort sort_;
  DbTimeRange last_range_;
  std::map<QString, QString> cell_keys_;
  int clicked_row_ = -1, clicked_column_ = -1;
  bool requery_posted_ = false, requery_stays_ = true;
  int64_t filled_rows_per_page_ = 0;
  CDbColumnCommands* column_commands_ = nullptr;
  CDbRecordCommands* record_commands_ = nullptr;
};
