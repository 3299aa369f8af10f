// The image and file store (TBIMGTX) and the insert of a record with its images. Every
// value is bound; the bytes travel as long binary, sent at execution in one piece.
// User-interface thread only.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "cdb.h"
#include "db_filter.h"
#include "db_schema.h"

// One file to store: its bytes, the TBIMGTX key and the file name.
struct DbBlobItem {
  QByteArray bytes;
  QString key;
  QString file_name;
};

// The insert dialog's value of one user column: text for numbers and texts, a date
// for the date kinds, a boolean, or the chosen path of a file column with its bytes.
struct DbFieldValue {
  std::variant<std::monostate, QString, QDateTime, bool> value;
  DbBlobItem file;
};

// The bound form of one user column's value: numbers bound as numbers, fixed point as
// its digits cast to the column's scale, dates through the dialect, booleans as the
// dialect takes them. Throws std::runtime_error (a message for the user) for a value
// the column cannot take.
DbBoundSql DbColumnValueSql(const DbColumn& column, const DbFieldValue& value, DbDialect dialect);

// Reads the whole file into the item. A file that cannot be opened is reported through
// `notices.error` with the system's reason; an empty or short read answers false
// without a message.
bool ReadFileToBuffer(DbBlobItem& item, const QString& path, const DbNotices& notices);

// Stores the item under a new key (a lower-case GUID without braces), which the item
// then carries. Throws DbError.
void InsertImageBlob(DbConnection& connection, DbBlobItem& item);
// Replaces the stored bytes of the item's key. False (shown) on a database error, and
// when no row has that key: the edit was not stored.
bool UpdateImageBlob(DbConnection& connection, const DbBlobItem& item, const DbNotices& notices);
// Stores a file column's bytes, if any, and makes its text the cell's "<key>*<name>".
// Throws DbError.
void InsertFileBlob(DbConnection& connection, DbFieldValue& value);
// Reads the row of the item's key: its name (reduced to a plain file name) and bytes.
// False when the row is missing or holds no bytes; a database error is shown.
bool ReadImageBlob(DbConnection& connection, DbBlobItem& item, const DbNotices& notices);

// What the record insert needs of the program: the connected database, its columns, the
// dialog asking for the user columns' values (none: cancelled), and the open browser's
// refresh (empty: none open).
struct DbInsertContext {
  DbConnection* connection = nullptr;
  DbDialect dialect = kDbUnknown;
  const std::vector<DbColumn>* columns = nullptr;
  DbNotices notices;
  std::function<std::optional<std::vector<DbFieldValue>>(const std::vector<DbColumn>& columns)> ask_values;
  std::function<void()> refresh;
  std::function<void(bool busy)> wait_cursor;
};

// Stores the items and one record naming them (CIMAGE holds their keys joined by ';'),
// with the values the dialog gave, in one transaction where the driver offers one.
// True when stored: each item then carries its key. A failure is shown and leaves no
// record and no stored file behind (where the driver has transactions).
bool InsertImagesIntoDatabase(std::vector<DbBlobItem>& items, const DbInsertContext& context);
