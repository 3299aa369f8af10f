// The ODBC layer against the embedded SQLite driver, registered in a private
// odbcinst.ini beside names that are listed but never loaded.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "db_dialect.h"
#include "odbc.h"

namespace {

// The shared object Debian registered for a driver, read from the system's list.
QString RegisteredDriver(const QString& name) {
  // Runs the odbcinst tool and takes the path after "Driver=", seven characters long. An empty
  // result covers a tool that did not start or finish within ten seconds and a name without an
  // entry; the suite's setup stops on it.
  QProcess query;
  query.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-d"), QStringLiteral("-n"), name});
  if (!query.waitForFinished(10000)) return {};
  for (const QString& line : QString::fromUtf8(query.readAllStandardOutput()).split(u'\n')) {
    if (line.startsWith(QStringLiteral("Driver="))) return line.mid(7).trimmed();
  }
  return {};
}

// The driver registration is shared by the suite, while each test gets its own folder and
// connection. That is why the tests can all create a table named t without meeting one another's
// rows.
class DbOdbcSqliteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir;
    // This must run before ODBCSYSINI is set below: the odbcinst process inherits the environment
    // and would then search the private folder instead of the system's list.
    const QString driver = RegisteredDriver(QStringLiteral("SQLite3"));
    ASSERT_FALSE(driver.isEmpty()) << "the SQLite3 ODBC driver is not registered (package libsqliteodbc)";
    QFile ini(folder_->filePath(QStringLiteral("odbcinst.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Listed but never loaded: the built-in name the dialog leaves out, an ANSI
    // variant and a driver of no known dialect.
    ini.write(("[SQL Server]\nDriver=/nonexistent/libsqlsrv.so\n\n"
               "[PostgreSQL ANSI]\nDriver=/nonexistent/psqlodbca.so\n\n"
               "[Text Files]\nDriver=/nonexistent/libtext.so\n\n"
               "[SQLite3]\nDriver=" + driver.toStdString() + "\n").c_str());
    // Closing writes out the buffered text, so the driver manager finds a complete file once the
    // variables point to it.
    ini.close();
    // ODBCSYSINI names the folder and ODBCINSTINI the file inside it. Both are set before any
    // fixture connection is opened.
    setenv("ODBCSYSINI", folder_->path().toLocal8Bit().constData(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(data_.isValid());
    connection_ = std::make_unique<DbConnection>();
    // User and password stay empty, as the database is a local file; the last field is the folder
    // it is created in.
    connection_->Open(ComposeDbConnectionString({QStringLiteral("SQLite3"), QStringLiteral("localhost"), {}, {},
                                                 QStringLiteral("DIMAGE"), true, data_.path()}));
  }

  static QTemporaryDir* folder_;
  // Declared before the connection on purpose of order: members are destroyed in reverse, so the
  // connection closes before the folder with its database file is removed.
  QTemporaryDir data_;
  std::unique_ptr<DbConnection> connection_;
};

QTemporaryDir* DbOdbcSqliteTest::folder_ = nullptr;

TEST_F(DbOdbcSqliteTest, DriverListKeepsOnlyUsableNames) {
  DbEnvironment env;
  // The exact comparison, in the order of the ini file, also shows that the private list is in use
  // and not the system's own.
  const QStringList all = env.DriverNames();
  EXPECT_EQ(all, (QStringList{QStringLiteral("SQL Server"), QStringLiteral("PostgreSQL ANSI"),
                              QStringLiteral("Text Files"), QStringLiteral("SQLite3")}));
  QStringList listed;
  for (const QString& name : all) {
    if (IsListedDbDriver(name)) listed << name;
  }
  EXPECT_EQ(listed, QStringList{QStringLiteral("SQLite3")});
}

TEST_F(DbOdbcSqliteTest, TheDatabaseIsAFileInTheUsersFolder) {
  EXPECT_TRUE(connection_->IsOpen());
  // Creating a table makes the driver work on the database, so the check below does not rest on
  // the open handle alone.
  connection_->Execute("CREATE TABLE t (a INTEGER)");
  EXPECT_TRUE(QFile::exists(data_.filePath(QStringLiteral("DIMAGE.sqlite3"))));
}

TEST_F(DbOdbcSqliteTest, EveryBoundTypeRoundTrips) {
  // SQLite does not enforce declared lengths, so W takes 3000 characters despite its VARCHAR(256).
  connection_->Execute(
      "CREATE TABLE t (CID INTEGER PRIMARY KEY AUTOINCREMENT, I BIGINT, R DOUBLE PRECISION, "
      "S VARCHAR(64), W VARCHAR(256), T DATETIME, B BLOB, N INTEGER)");
  QByteArray blob(1 << 20, '\0');
  // The i / 7 term keeps the pattern from repeating every 256 bytes, so a piece lost or swapped
  // between reads shows up. Zero bytes occur too and must not end the value early.
  for (qsizetype i = 0; i < blob.size(); ++i) blob[i] = char((i * 131 + i / 7) & 0xff);
  // A leap day close to midnight, in whole seconds, so equality does not depend on how fractions
  // are kept.
  const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
  const QString unicode = QStringLiteral("Grüße – 画像 \U0001F4F7");
  const QString long_text(3000, u'x');
  DbStatement insert(*connection_);
  // -9007199254740993 is one beyond 2 to the power 53 in size, so a detour through a double would
  // change it. 2.5e-300 is too small for a float. The camera sign takes two UTF-16 units, which a
  // conversion must keep together.
  insert.Run("INSERT INTO t (I, R, S, W, T, B, N) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {int64_t(-9007199254740993), 2.5e-300, unicode, long_text, when, blob, DbNull{SQL_INTEGER}});
  EXPECT_EQ(insert.RowCount(), 1);

  DbStatement select(*connection_);
  select.Run("SELECT I, R, S, W, T, B, N FROM t");
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetInt(1), int64_t(-9007199254740993));
  EXPECT_EQ(select.GetDouble(2), 2.5e-300);
  EXPECT_EQ(select.GetText(3), unicode);
  EXPECT_EQ(select.GetText(4), long_text);  // longer than one read
  EXPECT_EQ(select.GetTimestamp(5), when);
  const std::optional<QByteArray> back = select.GetBinary(6);
  // An assertion that stops the test, because the next lines dereference the optional.
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->size(), blob.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of bytes.
  EXPECT_TRUE(*back == blob);
  EXPECT_EQ(select.GetInt(7), std::nullopt);
  EXPECT_FALSE(select.Fetch());
}

TEST_F(DbOdbcSqliteTest, EmptyValuesStayEmptyNotNull) {
  connection_->Execute("CREATE TABLE t (S VARCHAR(8), B BLOB)");
  // The temporary statement ends with this line, so it is gone before the SELECT starts.
  DbStatement(*connection_).Run("INSERT INTO t (S, B) VALUES (?, ?)", {QString(QStringLiteral("")), QByteArray()});
  DbStatement select(*connection_);
  select.Run("SELECT S, B FROM t");
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetText(1), QString());
  const auto b = select.GetBinary(2);
  // This separates the two cases: a NULL would come back without a value, an empty blob as a value
  // of length 0.
  ASSERT_TRUE(b.has_value());
  EXPECT_TRUE(b->isEmpty());
}

TEST_F(DbOdbcSqliteTest, InjectionAttemptsStayValues) {
  connection_->Execute("CREATE TABLE t (CID INTEGER PRIMARY KEY, S VARCHAR(200))");
  // Each text would change a statement put together by joining strings: by closing the quote,
  // widening a condition, using double quotes or adding a placeholder.
  const QString attempts[] = {
      QStringLiteral("x'); DROP TABLE t; --"),
      QStringLiteral("' OR '1'='1"),
      QStringLiteral("\"; DELETE FROM t; \""),
      QStringLiteral("?"),
  };
  for (const QString& value : attempts) {
    DbStatement(*connection_).Run("INSERT INTO t (S) VALUES (?)", {value});
  }
  DbStatement probe(*connection_);
  // As part of the statement text, the condition would hold for all four rows and count 4; as a
  // bound value it equals one row.
  probe.Run("SELECT COUNT(*) FROM t WHERE S = ?", {QStringLiteral("' OR '1'='1")});
  ASSERT_TRUE(probe.Fetch());
  EXPECT_EQ(probe.GetInt(1), 1);  // matched as a value, not as a condition
  probe.CloseCursor();
  DbStatement all(*connection_);
  // SQLite numbers the rows in the order of insertion, so sorting by CID returns them in the order
  // of `attempts`.
  all.Run("SELECT S FROM t ORDER BY CID");
  for (const QString& value : attempts) {
    ASSERT_TRUE(all.Fetch());
    EXPECT_EQ(all.GetText(1), value);
  }
  EXPECT_FALSE(all.Fetch());
}

TEST_F(DbOdbcSqliteTest, RollbackUndoesTheGroup) {
  connection_->Execute("CREATE TABLE t (a INTEGER)");
  // Without transactions the rollback could not undo the first insert, so the test stops here.
  ASSERT_TRUE(connection_->SupportsTransactions());
  // The table was created before the group begins, so the rollback takes back only the row with 1.
  // The second group is committed, which leaves 2 as the only row.
  connection_->BeginTransaction();
  DbStatement(*connection_).Run("INSERT INTO t (a) VALUES (?)", {int64_t(1)});
  connection_->Rollback();
  connection_->BeginTransaction();
  DbStatement(*connection_).Run("INSERT INTO t (a) VALUES (?)", {int64_t(2)});
  connection_->Commit();
  DbStatement select(*connection_);
  select.Run("SELECT a FROM t");
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetInt(1), 2);
  EXPECT_FALSE(select.Fetch());
}

TEST_F(DbOdbcSqliteTest, FailedStatementsCarryTheDriversState) {
  try {
    connection_->Execute("SELECT * FROM no_such_table");
    // Reached only when nothing was thrown; it ends the test as failed.
    FAIL() << "the statement should fail";
  } catch (const DbError& e) {
    EXPECT_EQ(e.ReturnCode(), SQL_ERROR);
    // Either state is accepted: HY000 is the general error and 42S02 the specific one for a table
    // that was not found.
    EXPECT_TRUE(e.HasState(QStringLiteral("HY000")) || e.HasState(QStringLiteral("42S02"))) << e.StateText().toStdString();
    EXPECT_TRUE(e.ErrorText().contains(QStringLiteral("no_such_table"))) << e.ErrorText().toStdString();
    EXPECT_TRUE(e.StateText().startsWith(QStringLiteral("State:"))) << e.StateText().toStdString();
  }
}

// A plain test without the fixture, since the login fails before any database file is needed.
TEST(DbOdbcConnectTest, AFailedLoginNeverShowsThePassword) {
  // The driver of this name is not registered: the driver manager cannot load it.
  DbConnection connection;
  // The text is distinctive, so finding it in the message could not be chance.
  const QString secret = QStringLiteral("Secr3t-pass-word");
  try {
    connection.Open(ComposeDbConnectionString({QStringLiteral("MariaDB Unregistered"), QStringLiteral("h"),
                                               QStringLiteral("u"), secret, QStringLiteral("D"), true, {}}));
    FAIL() << "the login should fail";
  } catch (const DbError& e) {
    EXPECT_EQ(e.ReturnCode(), SQL_ERROR);
    // The message must still name the driver, so leaving out the password does not cost the user
    // the cause.
    EXPECT_TRUE(e.ErrorText().contains(QStringLiteral("MariaDB Unregistered"))) << FormatDbError(e).toStdString();
    EXPECT_FALSE(FormatDbError(e).contains(secret));
  }
  // A failed Open leaves the connection closed, so callers can rely on IsOpen after the exception.
  EXPECT_FALSE(connection.IsOpen());
}

}  // namespace
