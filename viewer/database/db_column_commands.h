// The browser's column management on the database: visibility, order and width kept in
// the column's configuration row, and user columns added, changed and deleted in the
// record table. Each operation binds every value; a database error is shown through
// the notices. User-interface thread only.
#pragma once

#include <vector>

#include "cdb.h"
#include "db_schema.h"
#include "odbc.h"

// Where the column operations work: the connected database and its column records.
struct DbColumnStore {
  DbConnection& connection;
  DbDialect dialect;
  std::vector<DbColumn>& columns;
  const DbNotices& notices;
};

// CVISIBLE / CWIDTH of the column's row; a failure is shown and answers false (the
// record keeps its new value).
bool SaveDbColumnVisibility(const DbColumnStore& store, const DbColumn& column);
bool SaveDbColumnWidth(const DbColumnStore& store, const DbColumn& column);
// CORD of every column's row, in order; the first failure ends it, silently.
bool SaveDbColumnOrder(const DbColumnStore& store);

// The header's order after a drag (`order[position]` = the list column shown there)
// applied to the visible records: each one takes the position it was dragged to;
// hidden records keep theirs. True when any order changed. Any number of columns.
bool ApplyDbHeaderOrder(std::vector<DbColumn>& columns, const std::vector<int>& order);

// Adds a user column: its configuration row and the record table's column in one
// group. On success the record is appended to the list (the caller reconnects); on
// failure the list, the table and the configuration stay as they were.
bool AddDbColumn(const DbColumnStore& store, const DbColumn& column);

// What a modify did: the configuration row was updated (the caption follows), and
// whether the database must be read again (the decimals changed).
struct DbColumnModified {
  bool updated = false;
  bool reconnect = false;
};
// Applies the dialog's copy `edited` to the column at `index`. A fixed column changes
// its display name only; a user column its value list, flag, name and default, then
// the decimals of a fixed-point column (refused on SQLite, which cannot change a
// column's type), then its index. A failed step is shown and the later ones still
// run; a failed index change ends it without a reconnect.
DbColumnModified ModifyDbColumn(const DbColumnStore& store, size_t index, const DbColumn& edited);

// Deletes the user column at `index`: its index, its configuration row and the table's
// column in one group. False (nothing changed) for a fixed column or on failure.
bool DeleteDbColumn(const DbColumnStore& store, size_t index);
