#include "db_dialect.h"

#include <QDir>

#include <array>

namespace {

struct DialectRow {
  const char16_t* text;
  DbDialect dialect;
};

constexpr std::array<DialectRow, 10> kDialectRows{{
    {u"Sql Server", kDbSqlServer},
    {u"Azure Cosmos", kDbSqlServer},
    {u"MySql", kDbMySql},
    {u"MariaDB", kDbMySql},
    {u"Aurora", kDbMySql},
    {u"PolarDB", kDbMySql},
    {u"Postgre", kDbPostgreSql},
    {u"Oracle", kDbOracle},
    {u"DB2", kDbDb2},
    {u"SQLite", kDbSqlite},
}};

constexpr std::array<const char16_t*, 7> kDefaultUsers{
    u"", u"sa", u"root", u"postgres", u"system", u"db2admin", u""};

bool MatchesRow(const QString& name) {
  for (const DialectRow& row : kDialectRows) {
    if (name.contains(QStringView(row.text), Qt::CaseInsensitive)) return true;
  }
  return false;
}

// Connection-string values: braces with '}' doubled when the value has ';', '{' or
// '}' or white space at an end, as the ODBC syntax asks; the plain value otherwise.
QString AttributeValue(const QString& value) {
  const bool needs_braces = value.contains(u';') || value.contains(u'{') ||
                            value.contains(u'}') ||
                            (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
  if (!needs_braces) return value;
  QString escaped = value;
  escaped.replace(u'}', QStringLiteral("}}"));
  return u'{' + escaped + u'}';
}

QString DriverAttribute(const QString& driver) {
  QString escaped = driver;
  escaped.replace(u'}', QStringLiteral("}}"));
  return QStringLiteral("DRIVER={") + escaped + u'}';
}

void Append(QString& out, QStringView key, const QString& value) {
  out += u';';
  out += key;
  out += u'=';
  out += AttributeValue(value);
}

// "host:port" with both parts non-empty and one colon only gives SERVER and PORT.
void AppendServer(QString& out, const QString& server) {
  const QStringList parts = server.split(u':');
  if (parts.size() == 2 && !parts[0].isEmpty() && !parts[1].isEmpty()) {
    Append(out, u"SERVER", parts[0]);
    Append(out, u"PORT", parts[1]);
  } else {
    Append(out, u"SERVER", server);
  }
}

}  // namespace

DbDialect DetectDbDialect(const QString& driver_name) {
  for (const DialectRow& row : kDialectRows) {
    if (driver_name.contains(QStringView(row.text), Qt::CaseInsensitive)) return row.dialect;
  }
  return kDbUnknown;
}

bool IsListedDbDriver(const QString& driver_name) {
  return MatchesRow(driver_name) && driver_name != QStringLiteral("SQL Server") &&
         !driver_name.contains(QStringLiteral(" ANSI"), Qt::CaseInsensitive);
}

QString DefaultDbUser(DbDialect dialect) {
  return dialect < kDefaultUsers.size() ? QString::fromUtf16(kDefaultUsers[dialect]) : QString();
}

QString SqliteDatabasePath(const QString& folder, const QString& database) {
  return QDir(folder).filePath(database + QStringLiteral(".sqlite3"));
}

QString ComposeDbConnectionString(const DbConnectValues& v) {
  const DbDialect dialect = DetectDbDialect(v.driver);
  const QString user = v.user.isEmpty() ? DefaultDbUser(dialect) : v.user;
  QString out = DriverAttribute(v.driver);
  if (dialect == kDbSqlite) {
    // No server, no account: the database is a file of the user's own.
    Append(out, u"Database", SqliteDatabasePath(v.sqlite_folder, v.database));
    return out;
  }
  if (dialect == kDbOracle) {
    Append(out, u"Dbq", v.server + u'/' + v.database);
    Append(out, u"UID", user);
    if (!v.password.isEmpty()) Append(out, u"PWD", v.password);
    out += QStringLiteral(";FWC=T");
    return out;
  }
  // A socket is a file-system path; QDir would also take ":name" (a Qt resource) for
  // an absolute path, which is a host text with an empty host here.
  const bool socket = v.server.startsWith(u'/');
  if (socket && dialect == kDbMySql) {
    // A local socket: MariaDB's driver takes its path apart from the host.
    Append(out, u"SERVER", QStringLiteral("localhost"));
    Append(out, u"SOCKET", v.server);
  } else {
    // PostgreSQL takes a socket folder as its server ("folder:port" splits as usual).
    AppendServer(out, v.server);
  }
  if (!user.isEmpty()) Append(out, u"UID", user);
  if (!v.password.isEmpty()) Append(out, u"PWD", v.password);
  if (dialect == kDbMySql) out += QStringLiteral(";DYNAMIC_CURSOR=1");
  if (v.with_database) Append(out, u"DATABASE", v.database);
  if (dialect == kDbPostgreSql) {
    // Long binary parameters bind as bytea rather than large objects, and parameters
    // travel apart from the statement text.
    out += QStringLiteral(";ByteaAsLongVarBinary=1;UseServerSidePrepare=1");
  }
  return out;
}
