/*
 * Turns the insert dialog's values and the loaded files into bound SQL, and reads and updates the
 * stored bytes afterwards. An insert first checks the values, then opens a transaction, stores the
 * column files and the images, and writes the record last, because that row carries the keys made
 * for the blobs. Two kinds of exception end an insert: DbError from the database and the local
 * BadValue for input a column refuses. The blob inserts let DbError pass to their caller, while
 * the update and the read of a blob report it themselves and answer false.
 */
#include "db_images.h"

#include <QFile>
#include <QUuid>

#include <algorithm>
#include <stdexcept>

#include "db_files.h"
#include "db_filter.h"
#include "db_records.h"

namespace {

// A value the record cannot take (the dialog normally stops it first).
struct BadValue : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Never returns, so callers go straight on with a value known to be good. The two-argument arg()
// fills both places in one pass, so a column name that itself contains "%2" stays as it is.
[[noreturn]] void Refuse(const DbColumn& column, const char* what) {
  throw BadValue(QStringLiteral("The value of the column \"%1\" is not %2. Correct it and insert again.")
                     .arg(column.display_name.isEmpty() ? column.name : column.display_name, QLatin1String(what))
                     .toStdString());
}

// An unset value, a date and a boolean all give empty text here, so the number kinds cannot tell
// "not filled in" from "left blank".
QString ValueText(const DbFieldValue& v) {
  if (const auto* text = std::get_if<QString>(&v.value)) return text->trimmed();
  return {};
}

}  // namespace

// Runs twice for most columns of an insert: once as a check whose result is dropped, once to build
// the row. It must therefore stay free of side effects.
DbBoundSql DbColumnValueSql(const DbColumn& column, const DbFieldValue& v, DbDialect dialect) {
  const QString text = ValueText(v);
  switch (column.kind) {
    case kDbKindSmallInt:
    case kDbKindInt32:
    case kDbKindInt64: {
      if (text.isEmpty()) return {"?", {int64_t{0}}};  // an empty number stores 0
      bool ok = false;
      const qlonglong n = text.toLongLong(&ok);
      // toLongLong refuses stray characters and 64-bit overflow; the second test narrows the
      // number to the column's own kind.
      if (!ok || DbIntegerRangeRefusal(n, column.kind)) Refuse(column, "a whole number in its range");
      return {"?", {int64_t{n}}};
    }
    case kDbKindFloat: {
      if (text.isEmpty()) return {"?", {0.0}};
      bool ok = false;
      const double d = text.toDouble(&ok);
      if (!ok) Refuse(column, "a number");
      return {"?", {d}};
    }
    case kDbKindFixed: {
      // The server rounds to the column's scale; digits travel as text to keep them exact.
      bool ok = text.isEmpty();
      // The double only tests the syntax and is dropped. With 2 decimals, "12.346" is bound as
      // that text and SQLite stores 12.35, while "1.2.3" is refused.
      if (!ok) text.toDouble(&ok);
      if (!ok) Refuse(column, "a number");
      const QString digits = text.isEmpty() ? QStringLiteral("0") : text;
      // SQLite keeps no scale of its own: the value is rounded to it as it is stored.
      if (dialect == kDbSqlite)
        return {"ROUND(CAST(? AS REAL), " + SqlText::Number(std::clamp(column.decimals, 0, 38)) + ")", {digits}};
      return {"CAST(? AS " + DbFixedPointTypeName(column.decimals, dialect) + ")", {digits}};
    }
    case kDbKindDateTime:
    case kDbKindDate: {
      const auto* when = std::get_if<QDateTime>(&v.value);
      // Unlike the numbers, a date has no default: an unset value is refused.
      if (!when || !when->isValid()) Refuse(column, "a date");
      return column.kind == kDbKindDate ? DbDateLiteral(when->toString(QStringLiteral("yyyy-MM-dd")), dialect)
                                        : DbDateTimeLiteral(when->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), dialect);
    }
    case kDbKindBool: {
      const auto* b = std::get_if<bool>(&v.value);
      // Without a boolean only the text "1" counts as true, so an unset value is stored as false.
      const bool on = b ? *b : text == QStringLiteral("1");
      // PostgreSQL's boolean takes no integer; its text form converts.
      if (dialect == kDbPostgreSql) return {"CAST(? AS BOOLEAN)", {QString(on ? u'1' : u'0')}};
      return {"?", {int64_t{on ? 1 : 0}}};
    }
    default: return {"?", {text}};  // texts, and a file column's "<key>*<name>"
  }
}

namespace {

// The opening of the record insert up to the first bound value: the key and the time
// come from the server.
SqlText RecordInsertOpening(DbDialect dialect, SqlText& names) {
  // The names and the returned expressions must agree in order, except that CIMAGE is named here
  // without a value: the caller's first bound value fills it. SQL Server's list omits CID, so its
  // expressions start with the time.
  switch (dialect) {
    case kDbSqlServer: names = "CTIME, CIMAGE"; return "GETDATE()";
    case kDbPostgreSql: names = "CID, CTIME, CIMAGE"; return "NEXTVAL('SMAINXL'), NOW()";
    case kDbOracle: names = "CID, CTIME, CIMAGE"; return "SMAINXL.NEXTVAL, SYSDATE";
    case kDbSqlite: names = "CID, CTIME, CIMAGE"; return "NULL, datetime('now','localtime')";
    default: names = "CID, CTIME, CIMAGE"; return "NULL, NOW()";
  }
}

// Keeps a reference to the function, which must outlive this object. The destructor resets the
// cursor on every way out, exceptions included.
struct WaitCursor {
  const std::function<void(bool)>& show;
  explicit WaitCursor(const std::function<void(bool)>& s) : show(s) {
    if (show) show(true);
  }
  ~WaitCursor() {
    if (show) show(false);
  }
};

// Expects one value for each column after the fixed three. For SQLite and a single column Note the
// statement ends in VALUES (NULL, datetime('now','localtime'), ?, ?), bound to the image keys and
// then the note.
void InsertRecord(DbConnection& connection, DbDialect dialect, const std::vector<DbColumn>& columns,
                  const QString& image_keys, const std::vector<DbFieldValue>& values) {
  SqlText names = "";
  SqlText sql = RecordInsertOpening(dialect, names);
  DbBoundSql row{", ?", {image_keys}};
  for (size_t i = 3; i < columns.size(); ++i) {
    // A name cannot be bound as a parameter, so it enters the statement only as a checked and
    // quoted identifier.
    const std::optional<DbIdentifier> id = DbIdentifier::From(columns[i].name);
    if (!id) Refuse(columns[i], "in a column this program can write");
    names += ", " + QuoteDbIdentifier(*id, dialect);
    DbBoundSql value = DbColumnValueSql(columns[i], values[i - 3], dialect);
    row.sql += ", " + value.sql;
    // Values are appended in the order of their placeholders; a different order would put them
    // into the wrong columns.
    for (DbValue& v : value.values) row.values.push_back(std::move(v));
  }
  DbStatement(connection).Run("INSERT INTO TBMAINZY (" + names + ") VALUES (" + sql + row.sql + ")", row.values);
}

}  // namespace

bool ReadFileToBuffer(DbBlobItem& item, const QString& path, const DbNotices& notices) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (notices.error) notices.error(QStringLiteral("%1\n%2").arg(file.errorString(), path));
    return false;
  }
  const qint64 size = file.size();
  if (size <= 0) return false;
  QByteArray bytes = file.read(size);
  // The item is changed only after a complete read, so a failure leaves its former bytes in place.
  if (bytes.size() != size) return false;
  item.bytes = std::move(bytes);
  return true;
}

void InsertImageBlob(DbConnection& connection, DbBlobItem& item) {
  const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
  DbStatement(connection).Run("INSERT INTO TBIMGTX (CID, CFNAME, CVAL) VALUES (?, ?, ?)",
                              {key, item.file_name, item.bytes});
  // Set only after the insert succeeded. A caller that rolls back has to clear the key again.
  item.key = key;
}

bool UpdateImageBlob(DbConnection& connection, const DbBlobItem& item, const DbNotices& notices) {
  try {
    DbStatement update(connection);
    update.Run("UPDATE TBIMGTX SET CVAL = ? WHERE CID = ?", {item.bytes, item.key});
    // Some servers count only changed rows: an unchanged picture still has its row.
    if (update.RowCount() > 0 ||
        QueryDbCount(connection, {"SELECT COUNT(CID) FROM TBIMGTX WHERE CID = ?", {item.key}}) > 0)
      return true;
  } catch (const DbError& e) {
    ShowDbError(e, notices);
    return false;
  }
  // Reached only when the update matched no row and the count found none; database errors have
  // already returned above.
  if (notices.error)
    notices.error(QStringLiteral("The picture's database record no longer exists (another user may have "
                                 "deleted it), so it was not saved. Insert it again or save it as a file."));
  return false;
}

void InsertFileBlob(DbConnection& connection, DbFieldValue& value) {
  // Taken before the value is overwritten, since the same field holds the path now and the cell
  // text afterwards.
  const QString path = ValueText(value);
  if (value.file.bytes.isEmpty()) {
    value.value = QString();  // no bytes: the cell stays empty, never a bare path
    return;
  }
  InsertImageBlob(connection, value.file);
  value.value = DbFileCellText(value.file.key, path);
}

bool ReadImageBlob(DbConnection& connection, DbBlobItem& item, const DbNotices& notices) {
  try {
    DbStatement s(connection);
    s.Run("SELECT CFNAME, CVAL FROM TBIMGTX WHERE CID = ?", {item.key});
    if (!s.Fetch()) return false;
    const QString stored = s.GetText(1).value_or(QString());
    item.file_name = stored.isEmpty() ? QString() : SafeStoredFileName(stored);
    std::optional<QByteArray> bytes = s.GetBinary(2);
    // By now the item already has the stored name, even if the answer is false; its bytes are
    // replaced only past this check.
    if (!bytes || bytes->isEmpty()) return false;
    item.bytes = std::move(*bytes);
    return true;
  } catch (const DbError& e) {
    ShowDbError(e, notices);
    return false;
  }
}

bool InsertImagesIntoDatabase(std::vector<DbBlobItem>& items, const DbInsertContext& c) {
  if (!c.connection || !c.columns || !c.connection->IsOpen()) return false;
  const std::vector<DbColumn>& columns = *c.columns;
  if (columns.size() < 3 || !c.ask_values) return false;
  std::optional<std::vector<DbFieldValue>> values = c.ask_values(columns);
  if (!values) return false;
  // Makes every index i - 3 below valid: 10 columns need 7 values. Missing ones become unset,
  // which stores 0 for a number and is refused for a date.
  values->resize(columns.size() - 3);
  // Starts after the dialog has closed and lies outside the try block, so the cursor stays busy
  // through the error message or the refresh.
  const WaitCursor busy(c.wait_cursor);
  try {
    // Values are checked before anything is stored: a driver without transactions
    // keeps what it was sent.
    for (size_t i = 3; i < columns.size(); ++i)
      if (columns[i].kind != kDbKindFile) DbColumnValueSql(columns[i], (*values)[i - 3], c.dialect);
    DbTransaction group(*c.connection);
    for (size_t i = 3; i < columns.size(); ++i)
      if (columns[i].kind == kDbKindFile && !ValueText((*values)[i - 3]).isEmpty())
        InsertFileBlob(*c.connection, (*values)[i - 3]);
    // Keeps the order of the items, so two images give "key1;key2" and no images give an empty
    // CIMAGE.
    QStringList keys;
    for (DbBlobItem& item : items) {
      InsertImageBlob(*c.connection, item);
      keys.push_back(item.key);
    }
    InsertRecord(*c.connection, c.dialect, columns, keys.join(u';'), *values);
    group.Commit();
  } catch (const DbError& e) {
    // Keys handed out before the failure would name rows that the rollback removes, and a later
    // UpdateImageBlob would look for them in vain.
    for (DbBlobItem& item : items) item.key.clear();
    ShowDbError(e, c.notices);
    return false;
  } catch (const BadValue& e) {
    // Still needed after the early check, because InsertRecord can refuse a column's name once the
    // blobs have been sent.
    for (DbBlobItem& item : items) item.key.clear();
    if (c.notices.error) c.notices.error(QString::fromStdString(e.what()));
    return false;
  }
  // Comes after the commit, so that a browser reloading its list finds the new record.
  if (c.refresh) c.refresh();
  return true;
}
