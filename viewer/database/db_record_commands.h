// What the browser does with its records and with the files of file cells: deleting
// records with their stored pictures and files, and writing, deleting or replacing the
// file of a cell. No widgets: the browser asks, shows and opens; these functions only
// read and write the database and the disk. User-interface thread only.
#pragma once

#include <QString>

#include <map>
#include <optional>
#include <vector>

#include "cdb.h"
#include "db_images.h"
#include "db_schema.h"

// The TBIMGTX keys the records refer to, taken out of the page's cell key map:
// "CIMAGE<record>" split at ';' and "<file column><record>" of each file column.
// Empty keys are left out.
std::vector<QString> TakeDbRecordFileKeys(std::map<QString, QString>& cell_keys, const std::vector<int64_t>& records,
                                          const std::vector<DbColumn>& columns);

// Deletes the TBMAINZY rows of the records in one statement. Throws DbError.
void DeleteRecordRows(DbConnection& connection, const std::vector<int64_t>& records);
// Deletes the TBIMGTX rows of the keys in one statement; empty keys are skipped and
// nothing runs for none. Throws DbError.
void DeleteImageRows(DbConnection& connection, const std::vector<QString>& keys);

// Deletes the records and then every picture and file row they referred to, in one
// transaction where the driver offers one. When the record delete fails, no picture
// or file row is deleted (they would be lost while their records stay); when the
// second delete fails under a transaction, the records stay too. A failure is shown;
// true when the records were deleted (their entries then left the key map).
bool DeleteDbRecords(DbConnection& connection, const std::vector<int64_t>& records,
                     std::map<QString, QString>& cell_keys, const std::vector<DbColumn>& columns,
                     const DbNotices& notices);

// Writes a stored file's bytes into `folder` (made when missing) under the stored
// name reduced to a plain file name, so that no stored name can write outside the
// folder. The path written, or none when the folder or the file cannot be made.
std::optional<QString> WriteDbFileToFolder(const QString& folder, const QString& stored_name, const QByteArray& bytes);

// Deletes the file of a record's file cell: its TBIMGTX row and the cell's text, in one
// transaction where offered (rolled back on failure, shown). True when deleted.
bool DeleteDbFileCell(DbConnection& connection, DbDialect dialect, const DbColumn& column, int64_t record,
                      const QString& key, const DbNotices& notices);
// Stores `item` (bytes and the chosen path's file name) as the file of a record's file
// cell and deletes the row of `old_key` (empty: the cell had none), in one transaction
// where offered (rolled back on failure, shown). The item then carries its new key;
// true when stored.
bool ReplaceDbFileCell(DbConnection& connection, DbDialect dialect, const DbColumn& column, int64_t record,
                       const QString& old_key, DbBlobItem& item, const DbNotices& notices);
