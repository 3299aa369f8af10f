// The database's pure rules: dialect recognition, the driver list, connection
// strings, error messages, identifiers and statement text.
#include <gtest/gtest.h>

#include "db_dialect.h"
#include "db_error.h"
#include "sql_text.h"

namespace {

struct DialectCase {
  const char* driver;
  DbDialect dialect;
  bool listed;
};

TEST(DbDialectTest, DriverNamesGiveTheirDialectAndListing) {
  const DialectCase cases[] = {
      {"ODBC Driver 17 for SQL Server", kDbSqlServer, true},
      {"SQL Server Native Client 11.0", kDbSqlServer, true},
      {"SQL Server", kDbSqlServer, false},  // the built-in driver of exactly this name
      {"sql server", kDbSqlServer, true},   // the exclusion compares case-sensitively
      {"MySQL ODBC 8.0 ANSI Driver", kDbMySql, false},
      {"MySQL ODBC 8.0 Unicode Driver", kDbMySql, true},
      {"PostgreSQL Unicode(x64)", kDbPostgreSql, true},
      {"PostgreSQL ANSI", kDbPostgreSql, false},
      {"PostgreSQL ansi", kDbPostgreSql, false},
      {"MariaDB ODBC 3.1 Driver", kDbMySql, true},
      {"MariaDB Unicode", kDbMySql, true},
      {"Amazon Aurora", kDbMySql, true},
      {"PolarDB-X", kDbMySql, true},
      {"Azure Cosmos DB", kDbSqlServer, true},
      {"Oracle in OraClient19Home1", kDbOracle, true},
      {"IBM DB2 ODBC DRIVER", kDbDb2, true},
      {"SQLite3", kDbSqlite, true},
      {"SQLite", kDbSqlite, true},
      {"Text Files", kDbUnknown, false},
      {"", kDbUnknown, false},
      // The table is searched row by row: PostgreSQL's row comes before Oracle's.
      {"Oracle bridge to Postgre", kDbPostgreSql, true},
      {"Postgre bridge to Oracle", kDbPostgreSql, true},
      // A server name wins over SQLite, wherever it stands.
      {"SQLite gateway for MariaDB", kDbMySql, true},
  };
  for (const DialectCase& c : cases) {
    SCOPED_TRACE(c.driver);
    EXPECT_EQ(DetectDbDialect(QString::fromUtf8(c.driver)), c.dialect);
    EXPECT_EQ(IsListedDbDriver(QString::fromUtf8(c.driver)), c.listed);
  }
}

struct ConnectCase {
  const char* name;
  DbConnectValues values;
  const char* expected;
};

DbConnectValues Values(const char* driver, const char* server, const char* user,
                       const char* password, const char* database, bool with_database = true) {
  return {QString::fromUtf8(driver), QString::fromUtf8(server), QString::fromUtf8(user),
          QString::fromUtf8(password), QString::fromUtf8(database), with_database,
          QStringLiteral("/home/u/.local/share/Co/Kestrix")};
}

TEST(DbConnectionStringTest, ComposesEachDialectsAttributesInOrder) {
  const ConnectCase cases[] = {
      {"oracle with a default user and no database attribute",
       Values("Oracle in Home", "orahost", "", "pw", "DIMAGE"),
       "DRIVER={Oracle in Home};Dbq=orahost/DIMAGE;UID=system;PWD=pw;FWC=T"},
      {"oracle without a password", Values("Oracle", "h", "scott", "", "DB", false),
       "DRIVER={Oracle};Dbq=h/DB;UID=scott;FWC=T"},
      {"host and port split at one colon", Values("PostgreSQL Unicode", "dbhost:5433", "", "", "DIMAGE"),
       "DRIVER={PostgreSQL Unicode};SERVER=dbhost;PORT=5433;UID=postgres;DATABASE=DIMAGE;"
       "ByteaAsLongVarBinary=1;UseServerSidePrepare=1"},
      {"colon at the end stays whole", Values("SQL Server Native Client 11.0", "dbhost:", "", "", "D"),
       "DRIVER={SQL Server Native Client 11.0};SERVER=dbhost:;UID=sa;DATABASE=D"},
      {"colon at the start stays whole", Values("SQL Server Native Client 11.0", ":1433", "me", "", "D"),
       "DRIVER={SQL Server Native Client 11.0};SERVER=:1433;UID=me;DATABASE=D"},
      {"two colons stay whole", Values("ODBC Driver 17 for SQL Server", "fe80::1", "", "", "D"),
       "DRIVER={ODBC Driver 17 for SQL Server};SERVER=fe80::1;UID=sa;DATABASE=D"},
      {"mysql family: dynamic cursor before the database", Values("MariaDB Unicode", "h", "", "p", "D"),
       "DRIVER={MariaDB Unicode};SERVER=h;UID=root;PWD=p;DYNAMIC_CURSOR=1;DATABASE=D"},
      {"mysql family without the database", Values("MySQL ODBC 8.0 Unicode Driver", "h", "u", "", "D", false),
       "DRIVER={MySQL ODBC 8.0 Unicode Driver};SERVER=h;UID=u;DYNAMIC_CURSOR=1"},
      {"dialect 0 has no user", Values("Text Files", "h", "", "", "D"),
       "DRIVER={Text Files};SERVER=h;DATABASE=D"},
      {"db2 default user", Values("IBM DB2 ODBC DRIVER", "h", "", "", "D"),
       "DRIVER={IBM DB2 ODBC DRIVER};SERVER=h;UID=db2admin;DATABASE=D"},
      {"values with ; { } or edge blanks are braced, } doubled",
       Values("Text Files", " h", "a;b", "p}w{", "D "),
       "DRIVER={Text Files};SERVER={ h};UID={a;b};PWD={p}}w{};DATABASE={D }"},
      {"a } in the driver name is doubled", Values("Odd}Driver MySql", "h", "u", "", "D", false),
       "DRIVER={Odd}}Driver MySql};SERVER=h;UID=u;DYNAMIC_CURSOR=1"},
      {"mariadb socket path", Values("MariaDB Unicode", "/tmp/t/mysqld.sock", "kx", "pw", "D"),
       "DRIVER={MariaDB Unicode};SERVER=localhost;SOCKET=/tmp/t/mysqld.sock;UID=kx;PWD=pw;"
       "DYNAMIC_CURSOR=1;DATABASE=D"},
      {"a leading colon is no socket on the mysql family", Values("MariaDB Unicode", ":3306", "u", "", "D", false),
       "DRIVER={MariaDB Unicode};SERVER=:3306;UID=u;DYNAMIC_CURSOR=1"},
      {"postgresql socket folder and port", Values("PostgreSQL Unicode", "/tmp/t:54329", "", "pw", "D"),
       "DRIVER={PostgreSQL Unicode};SERVER=/tmp/t;PORT=54329;UID=postgres;PWD=pw;DATABASE=D;"
       "ByteaAsLongVarBinary=1;UseServerSidePrepare=1"},
      {"sqlite names its file in the user's folder and ignores the server",
       Values("SQLite3", "localhost", "u", "pw", "DIMAGE"),
       "DRIVER={SQLite3};Database=/home/u/.local/share/Co/Kestrix/DIMAGE.sqlite3"},
  };
  for (const ConnectCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComposeDbConnectionString(c.values).toStdString(), c.expected);
  }
}

TEST(DbConnectionStringTest, LongInputIsComposedWhole) {
  const QString server(5000, u'h');
  const QString s = ComposeDbConnectionString(
      {QStringLiteral("MariaDB Unicode"), server, {}, {}, QStringLiteral("D"), true, {}});
  EXPECT_TRUE(s.contains(QStringLiteral("SERVER=") + server + u';'));
}

DbError MakeError(int16_t code, std::vector<DbDiagnostic> records) { return DbError(code, std::move(records)); }

TEST(DbErrorTest, MessageJoinsTextAndStateWithOneFullStop) {
  struct Case {
    const char* name;
    DbError error;
    const char* expected;
  };
  const Case cases[] = {
      {"text without a full stop", MakeError(-1, {MakeDbDiagnostic("42P04", 7, "[unixODBC][psql]database exists")}),
       "database exists.\r\nState:42P04,Native:7,Origin:[unixODBC][psql]"},
      {"text ending in a full stop",
       MakeError(-1, {MakeDbDiagnostic("HY000", 1007, "[ma-3.1.15]Can't create database.")}),
       "Can't create database.\r\nState:HY000,Native:1007,Origin:[ma-3.1.15]"},
      {"no text: the state alone", MakeError(-1, {MakeDbDiagnostic("08001", 0, "[a][b]")}),
       "State:08001,Native:0,Origin:[a][b]"},
      {"neither text", MakeError(-2, {}), "ODBC: -2"},
      {"two records", MakeError(-1, {MakeDbDiagnostic("01000", 0, "first"), MakeDbDiagnostic("42000", 1, "[x]second")}),
       "first\nsecond.\r\nState:01000,Native:0,Origin:\nState:42000,Native:1,Origin:[x]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatDbError(c.error).toStdString(), c.expected);
  }
}

TEST(DbErrorTest, StatesMatchInBothOdbcForms) {
  const DbError exists = MakeError(-1, {MakeDbDiagnostic("S1000", 1007, "[ma]exists")});
  EXPECT_TRUE(exists.HasState(QStringLiteral("HY000")));
  EXPECT_TRUE(exists.HasState(QStringLiteral("S1000"), 1007));
  EXPECT_FALSE(exists.HasState(QStringLiteral("HY000"), 1008));
  const DbError syntax = MakeError(-1, {MakeDbDiagnostic("42000", 0, "bad")});
  EXPECT_TRUE(syntax.HasState(QStringLiteral("37000")));
  EXPECT_FALSE(syntax.HasState(QStringLiteral("42P04")));
}

TEST(DbErrorTest, DiagnosticsGiveOneBoxPerRecordButTruncation) {
  const DbError error = MakeError(-1, {MakeDbDiagnostic("01004", 0, "[unixODBC]String data, right truncated"),
                                       MakeDbDiagnostic("IM004", 12, "[unixODBC][Driver Manager]no environment"),
                                       MakeDbDiagnostic("HY000", -3, QString(2000, u'm'))});
  const QStringList boxes = OdbcDiagnosticMessages(error);
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[0].toStdString(), "odbc: [IM004] [unixODBC][Driver Manager]no environment (12)");
  EXPECT_EQ(boxes[1], QStringLiteral("odbc: [HY000] ") + QString(1023, u'm') + QStringLiteral(" (-3)"));
  EXPECT_TRUE(OdbcDiagnosticMessages(MakeError(-1, {MakeDbDiagnostic("01004", 0, "cut")})).isEmpty());
}

TEST(DbIdentifierTest, OnlyAsciiLettersAndDigitsNotLeadingDigit) {
  const std::pair<QString, bool> cases[] = {
      {QString(), false},         {QStringLiteral("1abc"), false},  {QStringLiteral("a_b"), false},
      {QStringLiteral("a-b"), false}, {QStringLiteral("größe"), false}, {QStringLiteral("a b"), false},
      {QStringLiteral("a\"b"), false}, {QStringLiteral("DIMAGE"), true}, {QStringLiteral("Weight2"), true},
      {QStringLiteral("x"), true},
  };
  for (const auto& [text, valid] : cases) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(IsValidDbIdentifier(text), valid);
    EXPECT_EQ(DbIdentifier::From(text).has_value(), valid);
  }
}

TEST(SqlTextTest, QuotesIdentifiersPerDialectAndJoins) {
  const DbIdentifier name = *DbIdentifier::From(QStringLiteral("Weight"));
  const std::pair<DbDialect, const char*> cases[] = {
      {kDbMySql, "`Weight`"}, {kDbSqlServer, "[Weight]"}, {kDbPostgreSql, "\"Weight\""},
      {kDbSqlite, "\"Weight\""}, {kDbOracle, "Weight"}, {kDbDb2, "Weight"}, {kDbUnknown, "Weight"},
  };
  for (const auto& [dialect, quoted] : cases) {
    EXPECT_EQ(SqlText::Quoted(name, dialect).View(), quoted) << dialect;
  }
  const SqlText sql = SqlText("SELECT ") + SqlText::Quoted(name, kDbMySql) +
                      " FROM TBMAINZY LIMIT " + SqlText::Number(-20);
  EXPECT_EQ(sql.View(), "SELECT `Weight` FROM TBMAINZY LIMIT -20");
  EXPECT_EQ(SqlText("x").View(), "x");
}

}  // namespace
