/*
 * Turns record and file-cell requests into SQL on TBMAINZY and TBIMGTX, and writes stored bytes to
 * disk. The plain delete functions run one bound statement and let DbError pass; the functions
 * that change both tables call them inside one DbTransaction, commit last, and turn a DbError into
 * a shown notice and a false result. Which TBIMGTX rows belong to a record is read from the
 * caller's cell key map, so the map must still hold the records' entries when a delete starts.
 */
#include "db_record_commands.h"

#include <QDir>
#include <QFile>

#include "db_files.h"

namespace {

// "CID IN (?, ?, ...)" over the values.
SqlText InList(size_t count) {
  // A count of 0 would give "CID IN ()", so the callers return before they get here with nothing
  // to match.
  SqlText sql = "CID IN (";
  for (size_t i = 0; i < count; ++i) sql += i == 0 ? SqlText("?") : SqlText(", ?");
  return sql + ")";
}

// The record's file cell text, set bound; the column name quoted.
void SetFileCellText(DbConnection& connection, DbDialect dialect, const DbColumn& column, int64_t record,
                     const QString& text) {
  // A column name cannot be bound like a value. It enters the SQL text only as a DbIdentifier
  // quoted for the dialect, and a name that gives none throws before any statement runs.
  const std::optional<DbIdentifier> id = DbIdentifier::From(column.name);
  if (!id) throw std::invalid_argument("file column name");
  DbStatement(connection).Run("UPDATE TBMAINZY SET " + QuoteDbIdentifier(*id, dialect) + " = ? WHERE CID = ?",
                              {text, record});
}

}  // namespace

std::vector<QString> TakeDbRecordFileKeys(std::map<QString, QString>& cell_keys, const std::vector<int64_t>& records,
                                          const std::vector<DbColumn>& columns) {
  std::vector<QString> keys;
  const auto take = [&](const QString& entry, bool list) {
    const auto it = cell_keys.find(entry);
    if (it == cell_keys.end()) return;
    // Only the picture entry is a list: "k1;;k2" yields k1 and k2, while a file entry is taken
    // whole.
    const QStringList parts = list ? it->second.split(u';') : QStringList{it->second};
    for (const QString& k : parts)
      if (!k.isEmpty()) keys.push_back(k);
    // Erasing at once means that a record listed twice yields its keys once.
    cell_keys.erase(it);
  };
  for (int64_t record : records) {
    const QString number = QString::number(record);
    take(QStringLiteral("CIMAGE") + number, true);
    for (const DbColumn& c : columns)
      if (c.kind == kDbKindFile) take(c.name + number, false);
  }
  return keys;
}

void DeleteRecordRows(DbConnection& connection, const std::vector<int64_t>& records) {
  if (records.empty()) return;
  std::vector<DbValue> values(records.begin(), records.end());
  DbStatement(connection).Run("DELETE FROM TBMAINZY WHERE " + InList(values.size()), std::move(values));
}

void DeleteImageRows(DbConnection& connection, const std::vector<QString>& keys) {
  std::vector<DbValue> values;
  for (const QString& k : keys)
    if (!k.isEmpty()) values.emplace_back(k);
  if (values.empty()) return;
  // Counted before the call, because the order in which arguments are evaluated is not fixed and
  // one of them moves the vector away.
  const size_t count = values.size();
  DbStatement(connection).Run("DELETE FROM TBIMGTX WHERE " + InList(count), std::move(values));
}

bool DeleteDbRecords(DbConnection& connection, const std::vector<int64_t>& records,
                     std::map<QString, QString>& cell_keys, const std::vector<DbColumn>& columns,
                     const DbNotices& notices) {
  if (records.empty()) return false;
  // The keys are taken from a copy, so a failed delete leaves the caller's map as it was; the copy
  // replaces it only after the commit.
  std::map<QString, QString> remaining = cell_keys;
  const std::vector<QString> keys = TakeDbRecordFileKeys(remaining, records, columns);
  try {
    DbTransaction group(connection);
    DeleteRecordRows(connection, records);
    DeleteImageRows(connection, keys);
    group.Commit();
  } catch (const DbError& e) {
    ShowDbError(e, notices);
    return false;
  }
  cell_keys = std::move(remaining);
  return true;
}

std::optional<QString> WriteDbFileToFolder(const QString& folder, const QString& stored_name, const QByteArray& bytes) {
  if (folder.isEmpty() || !QDir().mkpath(folder)) return std::nullopt;
  const QString path = QDir(folder).filePath(SafeStoredFileName(stored_name));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return std::nullopt;
  if (file.write(bytes) != bytes.size()) return std::nullopt;
  return path;
}

bool DeleteDbFileCell(DbConnection& connection, DbDialect dialect, const DbColumn& column, int64_t record,
                      const QString& key, const DbNotices& notices) {
  try {
    DbTransaction group(connection);
    DeleteImageRows(connection, {key});
    SetFileCellText(connection, dialect, column, record, QString());
    group.Commit();
    return true;
  } catch (const DbError& e) {
    ShowDbError(e, notices);
  }
  return false;
}

bool ReplaceDbFileCell(DbConnection& connection, DbDialect dialect, const DbColumn& column, int64_t record,
                       const QString& old_key, DbBlobItem& item, const DbNotices& notices) {
  // Refused before the transaction and without a notice, so the old file stays.
  if (item.bytes.isEmpty()) return false;
  // The insert gives the item a new key. If a later statement fails, that key must not stay in the
  // item, so the old one is put back.
  const QString previous_key = item.key;
  item.file_name = SafeStoredFileName(item.file_name);
  try {
    DbTransaction group(connection);
    InsertImageBlob(connection, item);
    DeleteImageRows(connection, {old_key});
    // Runs after the insert because the cell text is built from the new key.
    SetFileCellText(connection, dialect, column, record, DbFileCellText(item.key, item.file_name));
    group.Commit();
    return true;
  } catch (const DbError& e) {
    item.key = previous_key;
    ShowDbError(e, notices);
  }
  return false;
}
