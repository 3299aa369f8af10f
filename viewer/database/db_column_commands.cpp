/*
 * Keeps the browser's column settings, and the user columns themselves, in step between the
 * in-memory records, the configuration rows in TBCFGPZ and the table TBMAINZY. The functions share
 * no state beyond the DbColumnStore passed in, which refers to the caller's connection, records
 * and notices. Values are bound to placeholders, while column names, which a statement cannot
 * bind, first pass through DbIdentifier. Modifying changes a record only once its statement has
 * succeeded; the plain save functions write what the caller has already put in the record.
 */
#include "db_column_commands.h"

#include <optional>

namespace {

// Has to give the same key that CDb::ReadColumnConfig looks up. With another key an UPDATE would
// match no row and still count as success, because RunShown does not look at the number of rows
// changed.
QString Key(const DbColumnStore& store, const DbColumn& column) { return DbConfigKey(column.name, store.dialect); }

// Runs one bound statement; a failure is shown and answers false.
bool RunShown(const DbColumnStore& store, const SqlText& sql, std::vector<DbValue> values) {
  try {
    DbStatement s(store.connection);
    s.Run(sql, std::move(values));
    return true;
  } catch (const DbError& e) {
    ShowDbError(e, store.notices);
    return false;
  }
}

// For refusals that come from this code rather than the driver. The callback is tested first
// because calling an empty std::function throws.
void ShowMessage(const DbColumnStore& store, const QString& text) {
  if (store.notices.error) store.notices.error(text);
}

// Callers must stop on an empty result: the table and index statements need a checked identifier,
// since they put the name into the SQL text.
std::optional<DbIdentifier> NameOf(const DbColumnStore& store, const DbColumn& column) {
  std::optional<DbIdentifier> name = DbIdentifier::From(column.name);
  if (!name) ShowMessage(store, QStringLiteral("The column name \"%1\" is not valid: use ASCII letters and digits, "
                                               "beginning with a letter.")
                                    .arg(column.name));
  return name;
}

// The index name comes from MakeDbIndexName here, in DropIndexSql and in CDb::HasIndex. All three
// must agree, or an index made here could be neither dropped nor, where the catalogue is asked by
// index name, found again on loading.
SqlText CreateIndexSql(const DbIdentifier& name, DbDialect dialect) {
  return "CREATE INDEX " + SqlText::Bare(MakeDbIndexName(name, dialect)) + " ON TBMAINZY (" +
         QuoteDbIdentifier(name, dialect) + ")";
}

// PostgreSQL, Oracle and SQLite name an index alone; the others with its table.
SqlText DropIndexSql(const DbIdentifier& name, DbDialect dialect) {
  const SqlText drop = "DROP INDEX " + SqlText::Bare(MakeDbIndexName(name, dialect));
  if (dialect == kDbPostgreSql || dialect == kDbOracle || dialect == kDbSqlite) return drop;
  return drop + " ON TBMAINZY";
}

// The statement that gives a fixed-point column a new scale; none on SQLite.
std::optional<SqlText> AlterDecimalsSql(const DbIdentifier& name, int32_t decimals, DbDialect dialect) {
  const SqlText column = QuoteDbIdentifier(name, dialect), type = DbFixedPointTypeName(decimals, dialect);
  switch (dialect) {
    case kDbMySql: return "ALTER TABLE TBMAINZY MODIFY " + column + " " + type;
    case kDbPostgreSql: return "ALTER TABLE TBMAINZY ALTER COLUMN " + column + " TYPE " + type;
    case kDbOracle: return "ALTER TABLE TBMAINZY MODIFY (" + column + " " + type + ")";
    case kDbDb2: return "ALTER TABLE TBMAINZY ALTER COLUMN " + column + " SET DATA TYPE " + type;
    case kDbSqlite: return std::nullopt;
    default: return "ALTER TABLE TBMAINZY ALTER COLUMN " + column + " " + type;
  }
}

// Records 0 to 2 are the fixed columns that LoadColumns puts first, so with seven records only
// indexes 3 to 6 pass.
bool IsUserColumn(const DbColumnStore& store, size_t index) { return index >= 3 && index < store.columns.size(); }

}  // namespace

bool SaveDbColumnVisibility(const DbColumnStore& store, const DbColumn& column) {
  return RunShown(store, "UPDATE TBCFGPZ SET CVISIBLE = ? WHERE CID = ?",
                  {int64_t{column.visible ? 1 : 0}, Key(store, column)});
}

// The width is a share of 1000000, not pixels. A stored 0 is replaced on loading by an equal
// share, 125000 for each of eight columns.
bool SaveDbColumnWidth(const DbColumnStore& store, const DbColumn& column) {
  return RunShown(store, "UPDATE TBCFGPZ SET CWIDTH = ? WHERE CID = ?", {int64_t{column.width}, Key(store, column)});
}

// Opens no transaction of its own, so it does not take back the rows updated before a failure.
bool SaveDbColumnOrder(const DbColumnStore& store) {
  try {
    for (const DbColumn& column : store.columns) {
      DbStatement s(store.connection);
      s.Run("UPDATE TBCFGPZ SET CORD = ? WHERE CID = ?", {int64_t{column.order}, Key(store, column)});
    }
    return true;
  } catch (const DbError&) {
    return false;
  }
}

bool ApplyDbHeaderOrder(std::vector<DbColumn>& columns, const std::vector<int>& order) {
  // Noted first and set afterwards: a record that takes a position must not be found
  // again under its new order by a later position.
  std::vector<std::pair<size_t, int32_t>> noted;
  for (size_t position = 0; position < order.size(); ++position) {
    if (order[position] == int(position)) continue;
    // Hidden records are skipped because one may hold the same order number as a shown column. For
    // example, with shown orders 0, 1, 2 and a header order of {2, 0, 1}, the record with order 2
    // is noted for 0, the one with 0 for 1 and the one with 1 for 2.
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].visible && columns[i].order == order[position])
        noted.emplace_back(i, int32_t(position));
  }
  for (const auto& [i, position] : noted) columns[i].order = position;
  return !noted.empty();
}

bool AddDbColumn(const DbColumnStore& store, const DbColumn& column) {
  const std::optional<DbIdentifier> name = NameOf(store, column);
  if (!name) return false;
  bool row_inserted = false;
  try {
    DbTransaction group(store.connection);
    DbStatement insert(store.connection);
    InsertColumnConfig(insert, column, int32_t(store.columns.size()), store.dialect);
    // Set only after the insert has succeeded. If the insert fails because the key is taken, as
    // when adding "WEIGHT" beside "Weight", the handler must not delete the row, which belongs to
    // the existing column.
    row_inserted = true;
    store.connection.Execute("ALTER TABLE TBMAINZY ADD " + QuoteDbIdentifier(*name, store.dialect) + " " +
                             DbColumnTypeName(column, store.dialect));
    group.Commit();
  } catch (const DbError& e) {
    // Where the table change committed the row on its own (the MySQL family commits
    // before every table change) or the driver has no transactions, the row goes by hand.
    if (row_inserted) {
      // The group has already gone out of scope here. If the row went with it, this DELETE matches
      // nothing; an error from it is dropped so that the first one is shown.
      try {
        DbStatement s(store.connection);
        s.Run("DELETE FROM TBCFGPZ WHERE CID = ?", {Key(store, column)});
      } catch (const DbError&) {
      }
    }
    ShowDbError(e, store.notices);
    return false;
  }
  store.columns.push_back(column);
  return true;
}

DbColumnModified ModifyDbColumn(const DbColumnStore& store, size_t index, const DbColumn& edited) {
  DbColumnModified result;
  if (index >= store.columns.size()) return result;
  DbColumn& column = store.columns[index];
  if (!IsUserColumn(store, index)) {
    if (edited.display_name != column.display_name &&
        RunShown(store, "UPDATE TBCFGPZ SET CNAME = ? WHERE CID = ?", {edited.display_name, Key(store, column)})) {
      column.display_name = edited.display_name;
      result.updated = true;
    }
    return result;
  }
  if (edited.value_list != column.value_list || edited.exclusive != column.exclusive ||
      edited.display_name != column.display_name || edited.default_value != column.default_value) {
    // The four fields travel in one statement, so the row and the record take all of them or none.
    if (RunShown(store, "UPDATE TBCFGPZ SET CVLIST = ?, CBENUM = ?, CNAME = ?, CDEF = ? WHERE CID = ?",
                 {edited.value_list, int64_t{edited.exclusive ? 1 : 0}, edited.display_name, edited.default_value,
                  Key(store, column)})) {
      column.value_list = edited.value_list;
      column.exclusive = edited.exclusive;
      column.display_name = edited.display_name;
      column.default_value = edited.default_value;
      result.updated = true;
    }
  }
  // Checked only now because the configuration update above binds its values and needs no
  // identifier; its result is still returned when the name is refused.
  const std::optional<DbIdentifier> name = NameOf(store, column);
  if (!name) return result;
  if (column.kind == kDbKindFixed && edited.decimals != column.decimals) {
    if (const std::optional<SqlText> alter = AlterDecimalsSql(*name, edited.decimals, store.dialect)) {
      if (RunShown(store, *alter, {})) {
        column.decimals = edited.decimals;
        result.reconnect = true;
      }
    } else {
      ShowMessage(store, QStringLiteral("The decimal places of \"%1\" stay as they are: an SQLite database cannot "
                                        "change the type of a column. Add a new column with the decimal places "
                                        "wanted instead.")
                             .arg(column.name));
    }
  }
  // File columns never get an index; LoadColumns likewise leaves their flag false.
  if (column.kind != kDbKindFile && edited.indexed != column.indexed) {
    const SqlText sql = edited.indexed ? CreateIndexSql(*name, store.dialect) : DropIndexSql(*name, store.dialect);
    if (!RunShown(store, sql, {})) {
      result.reconnect = false;
      return result;
    }
    column.indexed = edited.indexed;
  }
  return result;
}

bool DeleteDbColumn(const DbColumnStore& store, size_t index) {
  if (!IsUserColumn(store, index)) return false;
  const DbColumn& column = store.columns[index];
  const std::optional<DbIdentifier> name = NameOf(store, column);
  if (!name) return false;
  try {
    DbTransaction group(store.connection);
    // The index goes first because some servers, SQL Server among them, refuse to drop a column
    // that an index still uses.
    if (column.indexed && column.kind != kDbKindFile) store.connection.Execute(DropIndexSql(*name, store.dialect));
    DbStatement remove(store.connection);
    remove.Run("DELETE FROM TBCFGPZ WHERE CID = ?", {Key(store, column)});
    store.connection.Execute("ALTER TABLE TBMAINZY DROP COLUMN " + QuoteDbIdentifier(*name, store.dialect));
    group.Commit();
  } catch (const DbError& e) {
    ShowDbError(e, store.notices);
    return false;
  }
  // The record is still in store.columns at this point, so the list matches the table again only
  // after the caller has reloaded it.
  return true;
}
