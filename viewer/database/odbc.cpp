/*
 * Wraps the ODBC driver manager: it lists the drivers that can be used, opens connections, and
 * runs prepared statements with typed parameters and results. An environment handle comes first, a
 * connection is allocated on it, and statements are allocated on the connection. Most failures
 * pass through MakeDbError, which turns a handle's diagnostics into a DbError to throw. A
 * statement is prepared, bound, executed, fetched and then read column by column; bound values
 * stay in params_ because the driver reads them during execution. DbTransaction rolls back on
 * destruction unless Commit was called.
 */
#include "odbc.h"
#include "utf16_units.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <dlfcn.h>

#include <string>

#include "db_dialect.h"

namespace {

// The casts in Wide and FromWide reinterpret the units without converting them, so they hold only
// while both types have the same size.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide text is UTF-16");

// The result points into the string's own buffer, so the string must outlive the ODBC call. The
// const is cast away because the ODBC signatures take non-const pointers, even for input.
SQLWCHAR* Wide(const QString& text) {
  return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text.utf16())));
}

QString FromWide(const SQLWCHAR* text, qsizetype length) {
  // Raw units: fromUtf16 would take a value's leading U+FEFF for a byte-order mark.
  return QStringView(reinterpret_cast<const char16_t*>(text), length).toString();
}

// SQL_NO_DATA and SQL_NEED_DATA do not count as success, so callers that expect them must test for
// them before Check.
bool Succeeded(SQLRETURN code) { return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO; }

}  // namespace

// Returns the error instead of throwing it. Call it before anything else uses the handle, as the
// next ODBC call on a handle replaces its diagnostics. With a null handle the error carries the
// return code alone.
DbError MakeDbError(SQLSMALLINT handle_type, SQLHANDLE handle, SQLRETURN code) {
  std::vector<DbDiagnostic> records;
  if (handle != SQL_NULL_HANDLE) {
    // Diagnostic records are numbered from 1; asking for one past the last fails and ends the
    // loop.
    for (SQLSMALLINT record = 1;; ++record) {
      SQLWCHAR state[6] = {};
      SQLINTEGER native = 0;
      SQLSMALLINT length = 0;
      // First the length, then the whole message: no message is cut.
      SQLWCHAR probe[1];
      SQLRETURN r = SQLGetDiagRecW(handle_type, handle, record, state, &native, probe, 0, &length);
      if (!Succeeded(r)) break;
      // The reported length leaves out the terminator, so a message of 40 units gets a buffer of
      // 41 and is cut back to 40 below.
      std::u16string message(size_t(length) + 1, u'\0');
      r = SQLGetDiagRecW(handle_type, handle, record, state, &native,
                         reinterpret_cast<SQLWCHAR*>(message.data()), SQLSMALLINT(message.size()), &length);
      if (!Succeeded(r)) break;
      message.resize(size_t(std::min<SQLSMALLINT>(length, SQLSMALLINT(message.size() - 1))));
      records.push_back(MakeDbDiagnostic(FromWide(state, 5), native,
                                         QStringOfUnits(message)));
    }
  }
  return DbError(int16_t(code), std::move(records));
}

DbEnvironment::DbEnvironment() {
  const SQLRETURN r = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
  if (!Succeeded(r)) {
    env_ = SQL_NULL_HENV;
    // Without an environment there is no handle to read diagnostics from, so the record list is
    // empty.
    throw DbError(int16_t(r), {});
  }
  // The version has to be declared before a connection handle can be allocated on this
  // environment.
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

DbEnvironment::~DbEnvironment() {
  if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

QStringList DbEnvironment::DriverNames() const {
  QStringList names;
  for (const DbDriverEntry& driver : Drivers()) names.push_back(driver.name);
  return names;
}

// Walks the driver manager's list in its own order. A failure on the first call throws, while one
// on a later call ends the list and keeps the entries already read. No registered driver at all
// gives an empty list.
std::vector<DbDriverEntry> DbEnvironment::Drivers() const {
  std::vector<DbDriverEntry> drivers;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLWCHAR description[260];
    SQLWCHAR attributes[2048];
    SQLSMALLINT length = 0, attributes_length = 0;
    SQLRETURN r = SQLDriversW(env_, direction, description, SQLSMALLINT(std::size(description)), &length,
                              attributes, SQLSMALLINT(std::size(attributes)), &attributes_length);
    // Attributes too long for their buffer leave the library unknown, not the name.
    const bool attributes_cut = r == SQL_SUCCESS_WITH_INFO && length < SQLSMALLINT(std::size(description)) &&
                                attributes_length >= SQLSMALLINT(std::size(attributes));
    if (attributes_cut) r = SQL_SUCCESS;
    if (r != SQL_SUCCESS) {
      // A name too long for the buffer ends the list too (state 01004).
      if (direction == SQL_FETCH_FIRST && r != SQL_NO_DATA) throw MakeDbError(SQL_HANDLE_ENV, env_, r);
      break;
    }
    DbDriverEntry driver{FromWide(description, length), {}};
    // "key=value" pairs, each ended by a zero unit, the list by a second one.
    for (qsizetype at = 0; !attributes_cut && at < attributes_length && attributes[at] != 0;) {
      qsizetype end = at;
      while (end < attributes_length && attributes[end] != 0) ++end;
      const QString pair = FromWide(attributes + at, end - at);
      // The key is matched without regard to case, and 7 is the length of "Driver=":
      // "DRIVER=libx.so" gives "libx.so". If the key occurs twice, the last one wins.
      if (pair.startsWith(QLatin1String("Driver="), Qt::CaseInsensitive)) driver.library = pair.mid(7).trimmed();
      at = end + 1;
    }
    drivers.push_back(std::move(driver));
    direction = SQL_FETCH_NEXT;
  }
  return drivers;
}

// An absolute path is checked as it stands; any other name is joined to each folder in turn, and
// the first hit decides. This tests that the file exists, not that it loads.
bool DbDriverLibraryInstalled(const QString& library, const QStringList& driver_folders) {
  if (library.isEmpty()) return true;  // nothing named: the driver manager decides
  if (QDir::isAbsolutePath(library)) return QFileInfo::exists(library);
  for (const QString& folder : driver_folders)
    if (QFileInfo::exists(QDir(folder).filePath(library))) return true;
  return false;
}

QStringList DbDriverFolders() {
  // A relative driver name is looked for in the driver manager's "odbc" folder and
  // then along the loader's path; the manager's own folder stands for the latter.
  QStringList folders;
  Dl_info info{};
  // dladdr tells which shared object holds SQLDriversW. If that is /opt/lib/libodbc.so,
  // /opt/lib/odbc and /opt/lib come first in the list. On failure the fixed folders below are
  // still returned.
  if (dladdr(reinterpret_cast<void*>(&SQLDriversW), &info) != 0 && info.dli_fname) {
    const QString manager_folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
    if (!manager_folder.isEmpty()) folders << manager_folder + QStringLiteral("/odbc") << manager_folder;
  }
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/x86_64-linux-gnu", "/usr/local/lib"})
    if (!folders.contains(QLatin1String(folder))) folders << QLatin1String(folder);
  return folders;
}

// Does not pass a DbError on: a failed environment gives an empty list without an error, while a
// failed listing is reported in list.error.
DbDriverList ListUsableDbDrivers() {
  DbDriverList list;
  std::optional<DbEnvironment> env;
  try {
    env.emplace();
  } catch (const DbError&) {
    return list;  // no driver manager: nothing to offer, nothing to say
  }
  try {
    // A driver registered without its library installed (Debian registers "SQLite"
    // beside "SQLite3" whichever of the two is installed) cannot connect: not offered.
    const QStringList folders = DbDriverFolders();
    // Drivers() finishes before the first name is added, so when it throws, names is still empty.
    for (const DbDriverEntry& driver : env->Drivers()) {
      if (IsListedDbDriver(driver.name) && DbDriverLibraryInstalled(driver.library, folders))
        list.names << driver.name;
    }
  } catch (const DbError& e) {
    list.error = e;
  }
  return list;
}

DbConnection::DbConnection() {
  const SQLRETURN r = SQLAllocHandle(SQL_HANDLE_DBC, env_.Handle(), &dbc_);
  if (!Succeeded(r)) {
    dbc_ = SQL_NULL_HDBC;
    throw MakeDbError(SQL_HANDLE_ENV, env_.Handle(), r);
  }
}

DbConnection::~DbConnection() {
  Close();
  if (dbc_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
}

// Closes an open connection first, so one object can be reopened with another connection string.
// The login timeout has to be set before connecting to have effect on the login.
void DbConnection::Open(const QString& connection_string) {
  Close();
  SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(uintptr_t(kLoginTimeoutSeconds)), 0);
  SQLSMALLINT out_length = 0;
  // With no window handle and SQL_DRIVER_NOPROMPT, the driver may not ask for missing values; an
  // incomplete string fails instead.
  const SQLRETURN r = SQLDriverConnectW(dbc_, nullptr, Wide(connection_string),
                                        SQLSMALLINT(connection_string.size()), nullptr, 0,
                                        &out_length, SQL_DRIVER_NOPROMPT);
  if (!Succeeded(r)) throw MakeDbError(SQL_HANDLE_DBC, dbc_, r);
  // Set only after success: after a failed login Close has nothing to do, and the same handle can
  // be used for another try.
  open_ = true;
}

// Does nothing on a closed connection, so it may be called repeatedly. An open transaction is
// rolled back first because SQLDisconnect refuses to disconnect while one is pending. Nothing here
// throws on a failed call, which matters because the destructor runs it.
void DbConnection::Close() {
  if (!open_) return;
  if (in_transaction_) Rollback();
  SQLDisconnect(dbc_);
  open_ = false;
}

// A failed query counts as no support, so DbTransaction then works without a transaction instead
// of failing.
bool DbConnection::SupportsTransactions() const {
  SQLUSMALLINT capable = SQL_TC_NONE;
  if (!Succeeded(SQLGetInfoW(dbc_, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr))) return false;
  return capable != SQL_TC_NONE;
}

// ODBC has no explicit begin: with autocommit off, the next statement starts the transaction, and
// it lasts until EndTransaction.
void DbConnection::BeginTransaction() {
  const SQLRETURN r = SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                        reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  if (!Succeeded(r)) throw MakeDbError(SQL_HANDLE_DBC, dbc_, r);
  in_transaction_ = true;
}

// Leaves transaction mode whatever the outcome, so the flag is cleared before any throw. Only a
// failed commit is reported; a failed rollback stays silent because it also runs from destructors,
// where an exception would end the program.
void DbConnection::EndTransaction(SQLSMALLINT how) {
  const SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, dbc_, how);
  in_transaction_ = false;
  SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  if (!Succeeded(r) && how == SQL_COMMIT) throw MakeDbError(SQL_HANDLE_DBC, dbc_, r);
}

void DbConnection::Commit() { EndTransaction(SQL_COMMIT); }
void DbConnection::Rollback() { EndTransaction(SQL_ROLLBACK); }

// Uses a statement of its own, freed on return or throw, so any result rows are discarded.
void DbConnection::Execute(const SqlText& sql) {
  DbStatement statement(*this);
  statement.Run(sql);
}

// If the data source has no transactions, none is begun: statements take effect as they run, and
// leaving the scope undoes nothing.
DbTransaction::DbTransaction(DbConnection& connection) : connection_(connection) {
  if (connection_.SupportsTransactions()) {
    connection_.BeginTransaction();
    active_ = true;
  }
}

DbTransaction::~DbTransaction() {
  if (active_) connection_.Rollback();
}

void DbTransaction::Commit() {
  if (!active_) return;
  // Cleared before the commit: if that throws, EndTransaction has already left the transaction and
  // the destructor must not roll back again.
  active_ = false;
  connection_.Commit();
}

DbStatement::DbStatement(DbConnection& connection) {
  const SQLRETURN r = SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &stmt_);
  if (!Succeeded(r)) {
    stmt_ = SQL_NULL_HSTMT;
    throw MakeDbError(SQL_HANDLE_DBC, connection.Handle(), r);
  }
}

DbStatement::~DbStatement() {
  if (stmt_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

void DbStatement::Check(SQLRETURN code) const {
  if (!Succeeded(code)) throw MakeDbError(SQL_HANDLE_STMT, stmt_, code);
}

// Makes the statement ready for new SQL. The driver's bindings point into params_, so they are
// reset before params_ is cleared. Binding therefore has to follow Prepare; values bound earlier
// are lost.
void DbStatement::Prepare(const SqlText& sql) {
  SQLFreeStmt(stmt_, SQL_CLOSE);
  SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
  params_.clear();
  const QString text = sql.ToQString();
  Check(SQLPrepareW(stmt_, Wide(text), SQLINTEGER(text.size())));
}

// Only stores the value; the driver sees it at Execute. Numbers may come in any order: binding 3
// first grows params_ to three entries, and 1 and 2 hold a default DbValue until they are bound.
void DbStatement::Bind(int index, DbValue value) {
  if (index < 1) throw DbError(SQL_ERROR, {MakeDbDiagnostic("07009", 0, "parameter numbers begin at 1")});
  if (params_.size() < size_t(index)) params_.resize(size_t(index));
  params_[size_t(index) - 1].value = std::move(value);
}

// Hands the driver the addresses of each Param's buffers and indicator, which it reads during
// SQLExecute. Doing this at each execution keeps the addresses right even if Bind has made params_
// grow and move; params_ must not change until the execution is over.
void DbStatement::BindAll() {
  for (size_t i = 0; i < params_.size(); ++i) {
    Param& p = params_[i];
    const auto number = SQLUSMALLINT(i + 1);
    SQLRETURN r = SQL_SUCCESS;
    if (const auto* null = std::get_if<DbNull>(&p.value)) {
      p.indicator = SQL_NULL_DATA;
      // A null has no data to point to; the indicator alone marks it. The SQL type has to come
      // from the DbNull, since there is no value to derive it from.
      r = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_CHAR, null->sql_type, 1, 0,
                           nullptr, 0, &p.indicator);
    } else if (const auto* integer = std::get_if<int64_t>(&p.value)) {
      p.integer = *integer;
      p.indicator = 0;
      r = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                           &p.integer, 0, &p.indicator);
    } else if (const auto* real = std::get_if<double>(&p.value)) {
      p.real = *real;
      p.indicator = 0;
      r = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                           &p.real, 0, &p.indicator);
    } else if (const auto* text = std::get_if<QString>(&p.value)) {
      p.text = text->toStdU16String();
      // The indicator counts bytes while the column size counts UTF-16 units: "abc" gives 6 and 3.
      p.indicator = SQLLEN(p.text.size() * sizeof(char16_t));
      // Column size in characters; at least one, as some drivers refuse zero.
      r = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                           std::max<SQLULEN>(1, p.text.size()), 0, p.text.data(), p.indicator,
                           &p.indicator);
    } else if (const auto* time = std::get_if<QDateTime>(&p.value)) {
      const QDate d = time->date();
      const QTime t = time->time();
      // The last field, the fraction, is 0, so milliseconds are not stored. The column size of 19
      // below is the length of "yyyy-mm-dd hh:mm:ss".
      p.time = {SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day()),
                SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second()), 0};
      p.indicator = sizeof p.time;
      r = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                           SQL_TYPE_TIMESTAMP, 19, 0, &p.time, sizeof p.time, &p.indicator);
    } else if (const auto* bytes = std::get_if<QByteArray>(&p.value)) {
      // Sent at execution: the token is the parameter's number.
      p.indicator = SQL_LEN_DATA_AT_EXEC(SQLLEN(bytes->size()));
      r = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                           std::max<SQLULEN>(1, SQLULEN(bytes->size())), 0,
                           reinterpret_cast<SQLPOINTER>(uintptr_t(number)), 0, &p.indicator);
    }
    Check(r);
  }
}

// Supplies the byte arrays that BindAll left for execution. SQLParamData names the parameter
// wanted next, and once all are sent it returns the result of the execution itself. With byte
// arrays at parameters 2 and 4, the tokens come back as 2 and 4, giving indexes 1 and 3, and a
// third call ends the loop.
void DbStatement::SendLongData(SQLRETURN code) {
  while (code == SQL_NEED_DATA) {
    SQLPOINTER token = nullptr;
    code = SQLParamData(stmt_, &token);
    if (code != SQL_NEED_DATA) break;
    const size_t index = size_t(reinterpret_cast<uintptr_t>(token)) - 1;
    if (index >= params_.size()) throw DbError(SQL_ERROR, {MakeDbDiagnostic("HY000", 0, "unknown data-at-execution parameter")});
    const QByteArray& bytes = std::get<QByteArray>(params_[index].value);
    Check(SQLPutData(stmt_, const_cast<char*>(bytes.constData()), SQLLEN(bytes.size())));
  }
  // This is the statement's own result; as in Execute, an update or delete that touched no row is
  // not an error.
  if (code != SQL_NO_DATA) Check(code);
}

// Can be called again after binding new values, without another Prepare. If the previous run left
// a cursor open, CloseCursor must come first.
void DbStatement::Execute() {
  BindAll();
  SQLRETURN r = SQLExecute(stmt_);
  if (r == SQL_NEED_DATA) {
    SendLongData(r);
  } else if (r != SQL_NO_DATA) {
    Check(r);  // NO_DATA: a searched update or delete that touched no row
  }
}

// Values are bound by position: values[0] goes to parameter 1.
void DbStatement::Run(const SqlText& sql, std::vector<DbValue> values) {
  Prepare(sql);
  for (size_t i = 0; i < values.size(); ++i) Bind(int(i + 1), std::move(values[i]));
  Execute();
}

// Must return true before the Get methods can read a row; false means the rows are used up, and
// other failures throw.
bool DbStatement::Fetch() {
  const SQLRETURN r = SQLFetch(stmt_);
  if (r == SQL_NO_DATA) return false;
  Check(r);
  return true;
}

// Drops the remaining rows but keeps the prepared SQL and the bound values, so Execute can follow
// directly.
void DbStatement::CloseCursor() { SQLFreeStmt(stmt_, SQL_CLOSE); }

SQLLEN DbStatement::RowCount() const {
  SQLLEN rows = 0;
  Check(SQLRowCount(stmt_, &rows));
  return rows;
}

int DbStatement::ColumnCount() const {
  SQLSMALLINT columns = 0;
  Check(SQLNumResultCols(stmt_, &columns));
  return columns;
}

// Columns are numbered from 1. SQLColAttributeW takes and returns its lengths in bytes, hence the
// division: 12 bytes make a name of 6 units.
QString DbStatement::ColumnName(int column) const {
  SQLWCHAR name[256];
  SQLSMALLINT length = 0;
  Check(SQLColAttributeW(stmt_, SQLUSMALLINT(column), SQL_DESC_NAME, name, sizeof name, &length, nullptr));
  return FromWide(name, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), qsizetype(std::size(name))));
}

SQLSMALLINT DbStatement::ColumnType(int column) const {
  SQLLEN type = 0;
  Check(SQLColAttributeW(stmt_, SQLUSMALLINT(column), SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type));
  return SQLSMALLINT(type);
}

int DbStatement::ColumnScale(int column) const {
  SQLLEN scale = 0;
  Check(SQLColAttributeW(stmt_, SQLUSMALLINT(column), SQL_DESC_SCALE, nullptr, 0, nullptr, &scale));
  return int(scale);
}

// Returns nullopt for NULL and an empty string for empty text. Each SQLGetData call continues
// where the last one stopped, so read a column once per row.
std::optional<QString> DbStatement::GetText(int column) {
  std::u16string text;
  SQLWCHAR chunk[1024];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN r = SQLGetData(stmt_, SQLUSMALLINT(column), SQL_C_WCHAR, chunk, sizeof chunk, &indicator);
    if (r == SQL_NO_DATA) break;
    Check(r);
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    // A truncated part fills the buffer but its terminator; the last part is whole.
    const size_t capacity = std::size(chunk) - 1;
    // The indicator gives the bytes left before this read, not those delivered. For 2500 units it
    // reports 5000, then 2954, then 908 bytes, and the parts taken are 1023, 1023 and 454 units.
    const size_t got = (indicator == SQL_NO_TOTAL || size_t(indicator) / sizeof(SQLWCHAR) > capacity)
                           ? capacity
                           : size_t(indicator) / sizeof(SQLWCHAR);
    text.append(reinterpret_cast<const char16_t*>(chunk), got);
    if (r == SQL_SUCCESS) break;
  }
  return QStringOfUnits(text);
}

std::optional<int64_t> DbStatement::GetInt(int column) {
  SQLBIGINT value = 0;
  SQLLEN indicator = 0;
  Check(SQLGetData(stmt_, SQLUSMALLINT(column), SQL_C_SBIGINT, &value, sizeof value, &indicator));
  // NULL leaves value untouched, so the indicator is what tells it from a real 0.
  if (indicator == SQL_NULL_DATA) return std::nullopt;
  return int64_t(value);
}

std::optional<double> DbStatement::GetDouble(int column) {
  double value = 0;
  SQLLEN indicator = 0;
  Check(SQLGetData(stmt_, SQLUSMALLINT(column), SQL_C_DOUBLE, &value, sizeof value, &indicator));
  if (indicator == SQL_NULL_DATA) return std::nullopt;
  return value;
}

std::optional<QDateTime> DbStatement::GetTimestamp(int column) {
  SQL_TIMESTAMP_STRUCT value{};
  SQLLEN indicator = 0;
  Check(SQLGetData(stmt_, SQLUSMALLINT(column), SQL_C_TYPE_TIMESTAMP, &value, sizeof value, &indicator));
  if (indicator == SQL_NULL_DATA) return std::nullopt;
  // The fraction is in nanoseconds and QTime takes milliseconds: 123456789 becomes 123.
  return QDateTime(QDate(value.year, value.month, value.day),
                   QTime(value.hour, value.minute, value.second, int(value.fraction / 1000000)));
}

// Returns nullopt for NULL and an empty array for a value of no bytes.
std::optional<QByteArray> DbStatement::GetBinary(int column) {
  // One byte first for the length, then the rest in one read.
  char first = 0;
  SQLLEN indicator = 0;
  // Binary data gets no terminator, so this one byte is real data and is kept as the start of the
  // result.
  SQLRETURN r = SQLGetData(stmt_, SQLUSMALLINT(column), SQL_C_BINARY, &first, 1, &indicator);
  if (r == SQL_NO_DATA) return QByteArray();
  Check(r);
  if (indicator == SQL_NULL_DATA) return std::nullopt;
  if (indicator == 0) return QByteArray();
  QByteArray bytes(1, first);
  if (r == SQL_SUCCESS) return bytes;
  if (indicator != SQL_NO_TOTAL) {
    // The indicator is the full size, including the byte already read: for 5000 it makes room for
    // 5000 and reads 4999 from offset 1.
    bytes.resize(qsizetype(indicator));
    SQLLEN rest = 0;
    r = SQLGetData(stmt_, SQLUSMALLINT(column), SQL_C_BINARY, bytes.data() + 1, indicator - 1, &rest);
    if (r != SQL_NO_DATA) Check(r);
    if (r == SQL_SUCCESS) return bytes;
  }
  // The driver did not tell the length: read on in parts until the end.
  for (;;) {
    char chunk[65536];
    SQLLEN got = 0;
    r = SQLGetData(stmt_, SQLUSMALLINT(column), SQL_C_BINARY, chunk, sizeof chunk, &got);
    if (r == SQL_NO_DATA) break;
    Check(r);
    // As in GetText, got is what was left before the read, so a larger or unknown figure means the
    // chunk is full.
    const SQLLEN n = (got == SQL_NO_TOTAL || got > SQLLEN(sizeof chunk)) ? SQLLEN(sizeof chunk) : got;
    bytes.append(chunk, qsizetype(n));
    if (r == SQL_SUCCESS) break;
  }
  return bytes;
}
