// The record table statement per dialect, and creating and dropping the schema on
// SQLite and on each server that a fixture started.
#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "cdb.h"
#include "db_schema.h"
#include "db_test_backend.h"

namespace {

// The fixed columns, a mixed-case indexed integer, a file column flagged indexed (never
// indexed) and a fixed-point column with two decimals.
std::vector<DbColumn> SampleColumns() {
  // The tests rely on the positions: Weight is at index 3, Scan at 4 and Price at 5.
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Image"));
  DbColumn weight;
  weight.kind = kDbKindInt32;
  weight.name = QStringLiteral("Weight");
  weight.indexed = true;
  // The copy carries indexed = true over to the file column, which is what puts the no-index rule
  // to the test.
  DbColumn scan = weight;
  scan.kind = kDbKindFile;
  scan.name = QStringLiteral("Scan");
  DbColumn price;
  price.kind = kDbKindFixed;
  price.name = QStringLiteral("Price");
  price.decimals = 2;
  columns.insert(columns.end(), {weight, scan, price});
  return columns;
}

TEST(DbSchemaTextTest, RecordTableStatementPerDialect) {
  struct Case {
    DbDialect dialect;
    std::string_view sql;
  };
  // The whole text is compared, so a change in spacing, type name or quoting shows up here. User
  // columns are quoted in each dialect's own way, and left bare on Oracle.
  const Case cases[] = {
      {kDbSqlServer,
       "CREATE TABLE TBMAINZY (CID INT IDENTITY(1, 1) PRIMARY KEY, CTIME DATETIME, CIMAGE NVARCHAR(4000), "
       "[Weight] INT, [Scan] NVARCHAR(256), [Price] DECIMAL(38,2))"},
      {kDbMySql,
       "CREATE TABLE TBMAINZY (CID INT PRIMARY KEY AUTO_INCREMENT, CTIME DATETIME, CIMAGE VARCHAR(768) CHARACTER SET utf8mb4, "
       "`Weight` INT, `Scan` VARCHAR(256) CHARACTER SET utf8mb4, `Price` DECIMAL(38,2))"},
      {kDbPostgreSql,
       "CREATE TABLE TBMAINZY (CID INTEGER PRIMARY KEY, CTIME TIMESTAMP, CIMAGE VARCHAR(8000), "
       "\"Weight\" INTEGER, \"Scan\" VARCHAR(256), \"Price\" DECIMAL(38,2))"},
      {kDbOracle,
       "CREATE TABLE TBMAINZY (CID INTEGER, CTIME TIMESTAMP, CIMAGE NVARCHAR2(2000), "
       "Weight INT, Scan NVARCHAR2(256), Price DECIMAL(38,2))"},
      {kDbSqlite,
       "CREATE TABLE TBMAINZY (CID INTEGER PRIMARY KEY AUTOINCREMENT, CTIME DATETIME, CIMAGE VARCHAR(8000), "
       "\"Weight\" INTEGER, \"Scan\" VARCHAR(256), \"Price\" DECIMAL(38,2))"},
  };
  for (const Case& c : cases) {
    const std::optional<SqlText> sql = BuildMainTableStatement(c.dialect, SampleColumns());
    ASSERT_TRUE(sql) << c.dialect;
    EXPECT_EQ(sql->View(), c.sql) << c.dialect;
  }
}

TEST(DbSchemaTextTest, DialectsWithoutARecordTableFormAndBadNamesAreRefused) {
  // Neither dialect has a case in MainTableOpening, so the statement is nullopt and the refusal
  // speaks of the driver, although the columns themselves are valid.
  for (DbDialect dialect : {kDbUnknown, kDbDb2}) {
    EXPECT_FALSE(BuildMainTableStatement(dialect, SampleColumns())) << dialect;
    EXPECT_TRUE(DbSchemaRefusal(dialect, SampleColumns()).contains(QStringLiteral("driver"))) << dialect;
  }
  std::vector<DbColumn> bad = SampleColumns();
  // Replaces Weight, the first user column. The space and the semicolon fail the identifier check,
  // so the text never reaches a statement.
  bad[3].name = QStringLiteral("x; DROP TABLE TBCFGPZ");
  EXPECT_FALSE(BuildMainTableStatement(kDbSqlite, bad));
  EXPECT_TRUE(DbSchemaRefusal(kDbSqlite, bad).contains(QStringLiteral("not valid")));
  EXPECT_TRUE(DbSchemaRefusal(kDbPostgreSql, SampleColumns()).isEmpty());
  // Refused before any statement: no connection is ever touched.
  DbConnection closed;
  // The exception type matters: std::invalid_argument comes from the refusal, whereas a statement
  // that failed would throw DbError.
  EXPECT_THROW(CreateDbSchema(closed, kDbDb2, SampleColumns()), std::invalid_argument);
}

TEST(DbSchemaTextTest, ConfigurationKeysFoldAsTheDialectFoldsNames) {
  EXPECT_EQ(DbConfigKey(QStringLiteral("Weight"), kDbPostgreSql), QStringLiteral("weight"));
  EXPECT_EQ(DbConfigKey(QStringLiteral("Weight"), kDbOracle), QStringLiteral("WEIGHT"));
  // MySQL stands for the dialects whose names are returned unchanged.
  EXPECT_EQ(DbConfigKey(QStringLiteral("Weight"), kDbMySql), QStringLiteral("Weight"));
}

// Runs the schema against the backend under test. Dropping on both sides of a test lets each one
// begin without a schema, whatever the one before it left behind.
class DbSchemaTest : public DbBackendTest {
 protected:
  void SetUp() override {
    DbBackendTest::SetUp();
    // On a clean database these drops all fail. The failures come back as a list that is ignored
    // here, so they do not end the test.
    if (Ready()) DropDbSchema(*connection_, dialect_);  // a schema left by an earlier run
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp failed or skipped the test, so the connection may
    // be missing.
    if (connection_) DropDbSchema(*connection_, dialect_);
  }

  // Creates the schema; a database error fails the test with the driver's message.
  void Create(const std::vector<DbColumn>& columns) {
    // FAIL returns from this helper only, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    try {
      CreateDbSchema(*connection_, dialect_, columns);
    } catch (const DbError& e) {
      FAIL() << e.ErrorText().toStdString() << "\n" << e.StateText().toStdString();
    }
  }

  // Whether the dialect's catalogue holds an index of this name.
  bool IndexExists(const QString& name) {
    DbStatement s(*connection_);
    switch (dialect_) {
      case kDbPostgreSql:
        // The table name is in lower case because the table was created unquoted, which PostgreSQL
        // folds.
        s.Run("SELECT COUNT(*) FROM pg_indexes WHERE tablename = 'tbmainzy' AND indexname = ?", {name});
        break;
      case kDbMySql:
        s.Run("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
              "AND TABLE_NAME = 'TBMAINZY' AND INDEX_NAME = ?",
              {name});
        break;
      default:
        // Reads SQLite's own catalogue, so a further server dialect needs a case of its own above.
        s.Run("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?", {name});
    }
    EXPECT_TRUE(s.Fetch());
    // Result columns count from 1. The test is for more than zero because MySQL's STATISTICS holds
    // one row per indexed column, not per index.
    return s.GetInt(1).value_or(0) > 0;
  }

  void CheckNewSchema();
};

TEST_F(DbSchemaTest, NewSchemaHoldsTablesIndexesVersionAndConfigurationRows) {
  try {
    // The checks live in a member function so that one try covers them all: a DbError from any
    // query fails the test with the driver's message.
    CheckNewSchema();
  } catch (const DbError& e) {
    FAIL() << e.ErrorText().toStdString();
  }
}
void DbSchemaTest::CheckNewSchema() {
  const std::vector<DbColumn> columns = SampleColumns();
  ASSERT_NO_FATAL_FAILURE(Create(columns));

  DbStatement version(*connection_);
  version.Run("SELECT CORD, CVLIST FROM TBCFGPZ WHERE CID = ?", {QStringLiteral("@VER")});
  ASSERT_TRUE(version.Fetch());
  EXPECT_EQ(version.GetInt(1), -1);
  EXPECT_EQ(version.GetText(2), QString::fromUtf16(kDbVersionGuid));

  DbStatement rows(*connection_);
  // The version row is left out, and sorting by CORD returns the rows in the order of the columns
  // vector, so the row fetched at step i belongs to columns[i].
  rows.Run("SELECT CID, CNAME, CTYPE, CORD, CVISIBLE, CDEF FROM TBCFGPZ WHERE CID <> ? ORDER BY CORD",
           {QStringLiteral("@VER")});
  for (size_t i = 0; i < columns.size(); ++i) {
    ASSERT_TRUE(rows.Fetch()) << i;
    EXPECT_EQ(rows.GetText(1), DbConfigKey(columns[i].name, dialect_)) << i;
    EXPECT_EQ(rows.GetText(2), columns[i].display_name) << i;
    EXPECT_EQ(rows.GetInt(3), columns[i].kind) << i;
    EXPECT_EQ(rows.GetInt(4), int64_t(i)) << i;
    // DbColumn is visible by default and the fixed columns are too, so each sample row holds 1.
    EXPECT_EQ(rows.GetInt(5), 1) << i;
    EXPECT_EQ(rows.GetText(6), columns[i].default_value) << i;
  }
  // One fetch more than there are columns must find nothing, which rules out stray rows.
  EXPECT_FALSE(rows.Fetch());
  if (dialect_ == kDbPostgreSql) {
    EXPECT_EQ(DbConfigKey(columns[3].name, dialect_), QStringLiteral("weight"));
  }

  // The mixed-case column got its index (named as the dialect folds it); the file column none.
  EXPECT_TRUE(IndexExists(MakeDbIndexName(*DbIdentifier::From(QStringLiteral("CTIME")), dialect_).Name()));
  EXPECT_TRUE(IndexExists(MakeDbIndexName(*DbIdentifier::From(QStringLiteral("Weight")), dialect_).Name()));
  // Scan is flagged indexed, so only its file kind keeps the index away.
  EXPECT_FALSE(IndexExists(MakeDbIndexName(*DbIdentifier::From(QStringLiteral("Scan")), dialect_).Name()));
  if (dialect_ == kDbPostgreSql) {
    DbStatement next(*connection_);
    next.Run("SELECT nextval('SMAINXL')");
    ASSERT_TRUE(next.Fetch());
    // The sequence starts at 1 and creating the schema draws no number from it, so the first value
    // is still there to take.
    EXPECT_EQ(next.GetInt(1), 1);
  }
  EXPECT_TRUE(Answers("SELECT CID, CFNAME, CVAL FROM TBIMGTX"));
  // MySQL needs backticks: by default it reads double quotes as string literals, and the query
  // would answer even without such columns.
  EXPECT_TRUE(Answers(dialect_ == kDbMySql ? SqlText("SELECT `Weight`, `Scan`, `Price` FROM TBMAINZY")
                                           : SqlText("SELECT \"Weight\", \"Scan\", \"Price\" FROM TBMAINZY")));
}

TEST_F(DbSchemaTest, AFailingStatementRollsTheGroupBack) {
  // CreateDbSchema makes this table last, after TBMAINZY and TBCFGPZ, so by the time it fails
  // there is work to roll back.
  connection_->Execute("CREATE TABLE TBIMGTX (X INTEGER)");  // the file table's statement fails
  EXPECT_THROW(CreateDbSchema(*connection_, dialect_, SampleColumns()), DbError);
  // The MySQL family commits table definitions as it goes; the others undo them all.
  if (dialect_ != kDbMySql) {
    EXPECT_FALSE(Answers("SELECT COUNT(*) FROM TBMAINZY"));
    EXPECT_FALSE(Answers("SELECT COUNT(*) FROM TBCFGPZ"));
  }
  EXPECT_TRUE(Answers("SELECT X FROM TBIMGTX"));  // what was there stays
}

TEST_F(DbSchemaTest, DropRunsEveryStatementAndReportsEachFailure) {
  ASSERT_NO_FATAL_FAILURE(Create(SampleColumns()));
  // TBIMGTX is the first table DropDbSchema goes for, so the failure comes at the start and the
  // two checks below show that the later statements still ran.
  connection_->Execute("DROP TABLE TBIMGTX");
  const std::vector<DbError> failures = DropDbSchema(*connection_, dialect_);
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_FALSE(Answers("SELECT COUNT(*) FROM TBMAINZY"));
  EXPECT_FALSE(Answers("SELECT COUNT(*) FROM TBCFGPZ"));
  // With nothing left, each statement fails: three tables, and on PostgreSQL the sequence as a
  // fourth.
  EXPECT_EQ(DropDbSchema(*connection_, dialect_).size(), dialect_ == kDbPostgreSql ? 4u : 3u);
}

// The notices a CDb showed, collected.
struct Shown {
  QStringList errors, warnings;
  DbNotices Notices() {
    return {[this](const QString& m) { errors << m; }, [this](const QString& id) { warnings << id; }};
  }
};

TEST_F(DbSchemaTest, OnlyTheCurrentVersionRowIsAccepted) {
  Shown shown;
  CDb db(shown.Notices());
  // This is a second connection beside the fixture's; it sees the schema once Create has committed
  // it.
  ASSERT_TRUE(db.Connect(backend_.values));
  EXPECT_EQ(db.Dialect(), dialect_);
  // No schema yet: the server's error, then the version warning.
  EXPECT_FALSE(db.CheckSchemaVersion());
  EXPECT_EQ(shown.errors.size(), 1);
  EXPECT_EQ(shown.warnings, QStringList{QStringLiteral("ids_dbver")});

  ASSERT_NO_FATAL_FAILURE(Create(SampleColumns()));
  struct Case {
    int64_t order;
    QString guid;
    bool accepted;
  };
  const QString guid = QString::fromUtf16(kDbVersionGuid);
  // Both parts must match: the right identifier with order 0 or 1 is refused, and so is order -1
  // with the identifier in upper case or empty.
  const Case cases[] = {{-1, guid, true}, {0, guid, false}, {1, guid, false}, {-1, guid.toUpper(), false},
                        {-1, QString(), false}};
  for (const Case& c : cases) {
    DbStatement update(*connection_);
    update.Run("UPDATE TBCFGPZ SET CORD = ?, CVLIST = ? WHERE CID = ?", {c.order, c.guid, QStringLiteral("@VER")});
    // Cleared on each pass, because the check below reads an empty list as acceptance.
    shown.warnings.clear();
    EXPECT_EQ(db.CheckSchemaVersion(), c.accepted) << c.order << " " << c.guid.toStdString();
    EXPECT_EQ(shown.warnings.isEmpty(), c.accepted) << c.order;
  }
  DbStatement remove(*connection_);
  // A missing row has to be refused just like a wrong one.
  remove.Run("DELETE FROM TBCFGPZ WHERE CID = ?", {QStringLiteral("@VER")});
  EXPECT_FALSE(db.CheckSchemaVersion());
  db.Disconnect();
  EXPECT_FALSE(db.IsConnected());
}

TEST(CDbTest, AFailedConnectionShowsTheDriversMessageWithoutThePassword) {
  Shown shown;
  CDb db(shown.Notices());
  // No such driver is installed, so the connection fails without any server. The password is an
  // unusual string that a message would not contain by chance.
  DbConnectValues values{QStringLiteral("No Such Driver"), QStringLiteral("localhost"), QStringLiteral("u"),
                         QStringLiteral("Pw-8f3kq"), QStringLiteral("DIMAGE"), true, QStringLiteral("/tmp")};
  EXPECT_FALSE(db.Connect(values));
  EXPECT_FALSE(db.IsConnected());
  ASSERT_EQ(shown.errors.size(), 1);
  EXPECT_FALSE(shown.errors[0].isEmpty());
  EXPECT_FALSE(shown.errors[0].contains(QStringLiteral("Pw-8f3kq")));
  EXPECT_FALSE(db.CheckSchemaVersion());  // nothing to ask
}

TEST_F(DbSchemaTest, CreatingTheDatabaseTwiceSucceedsQuietly) {
  Shown shown;
  DbConnectValues values = backend_.values;
  // The suffix is the clock in milliseconds modulo 100000, so 1700000123456 gives KxMade23456.
  // This makes a clash with a database from an earlier run unlikely.
  values.database = QStringLiteral("KxMade") + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000);
  EXPECT_TRUE(CreateDatabaseOnServer(values, shown.Notices()));
  EXPECT_TRUE(CreateDatabaseOnServer(values, shown.Notices()));  // exists: accepted by its state
  EXPECT_TRUE(shown.errors.isEmpty()) << shown.errors.join(u'\n').toStdString();
  CDb db(shown.Notices());
  EXPECT_TRUE(db.Connect(values));  // the new database answers
  values.database = QStringLiteral("x; DROP DATABASE y");
  // The name is refused as an identifier only where a server would have to create the database, so
  // SQLite is left out.
  if (dialect_ != kDbSqlite) {
    EXPECT_FALSE(CreateDatabaseOnServer(values, shown.Notices()));
    // The list is compared whole, so it also shows that the two successful calls and the
    // connection gave no warning.
    EXPECT_EQ(shown.warnings, QStringList{QStringLiteral("ids_inputv")});
  }
}

}  // namespace
