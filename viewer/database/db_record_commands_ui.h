// The browser's record and file commands: the row menus (records, and cells of file
// columns), the double click, deleting and selecting records, opening a record's
// pictures and a file cell's file, and saving, deleting and replacing that file.
// Owned by the browser, on its list and cell key map. User-interface thread only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <map>
#include <optional>

#include "db_images.h"

class CDbFrame;
class QAction;
class QMenu;

inline constexpr int kDbDeleteRecordsCmd = 30231, kDbSelectNoneCmd = 30777, kDbSelectAllCmd = 30778,
                     kDbCopyCmd = 57634, kDbOpenImageCmd = 31658, kDbCurrentReportCmd = 31516,
                     kDbOpenFileCmd = 31654, kDbDeleteFileCmd = 31655, kDbModifyFileCmd = 31656,
                     kDbSaveFileAsCmd = 31657, kDbFirstReportCmd = 30650;
inline constexpr int kDbRecordMenu = 1697, kDbFileMenu = 1702;

// What the commands need of the program; an empty function does nothing (or refuses).
struct DbRecordServices {
  // Opens a stored picture (its bytes, its plain file name, its key) in a new image
  // window bound to the key; false when it could not be opened (the hook said why).
  std::function<bool(const DbBlobItem& item)> open_image;
  // A fresh folder for the files opened from cells; none when it cannot be made.
  std::function<std::optional<QString>()> temp_folder;
  // Opens a file with the desktop's program for it.
  std::function<void(const QString& path)> open_file;
  // The path to save a file as (default name, its extension), or to read a file from
  // (empty default); empty: cancelled.
  std::function<QString(const QString& default_name)> save_path;
  std::function<QString()> open_path;
  // The system's reason for the last failed file operation, shown.
  std::function<void(const QString& path)> file_error;
  // Fills the "Re&port" submenu (the report templates).
  std::function<void(QMenu& popup, bool enable)> report_menu;
};

class CDbRecordCommands : public QObject {
  Q_OBJECT
 public:
  CDbRecordCommands(CDbFrame* frame, std::map<QString, QString>* cell_keys, DbRecordServices services);

  QAction* Command(int id) const;
  // Enables the commands for the selection and the clicked cell.
  void UpdateCommands();
  // The clicked cell of the last menu or double click (-1: none).
  int ClickedRow() const { return row_; }
  int ClickedColumn() const { return column_; }
  void SetClicked(int row, int list_column);
  // The menu a right click on the cell shows (built, not shown): the file menu for a
  // file column, the record menu otherwise; none off the rows.
  QMenu* MenuFor(int row, int list_column);

  void OnDeleteRecords();
  void OnSelectNone();
  void OnSelectAll();
  void OpenRecordImages(int row);
  void OpenFileCell(int row, int list_column);
  void OnDoubleClick(int row, int list_column);
  void OnSaveFileAs();
  void OnDeleteFile();
  void OnModifyFile();
  // Refresh: the record set counted and filtered again, on the same page.
  void OnRefresh();

 private:
  const DbColumn* FileColumnOf(int list_column) const;
  // The key of the clicked file cell ("" without one).
  QString FileKey(int row, int list_column) const;
  QString ImageKeys(int row) const;
  bool ReadRow(DbBlobItem& item);
  void ShowContextMenu(const QPoint& at);
  void Reload();

  CDbFrame* frame_;
  std::map<QString, QString>* cell_keys_;
  DbRecordServices services_;
  std::map<int, QAction*> commands_;
  QMenu* record_menu_ = nullptr;
  QMenu* file_menu_ = nullptr;
  int row_ = -1, column_ = -1;
};
