// The ODBC layer against each database: SQLite always, and the PostgreSQL and MariaDB
// servers that the test fixtures start (KX_DB_BACKEND names the one of this run,
// KX_DB_STATE the fixtures' folder with its <backend>.env).
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "db_dialect.h"
#include "db_test_backend.h"
#include "odbc.h"

namespace {

// Fixture whose tests share one table name, t. It is dropped before and after a test, so a run
// that stopped halfway cannot pass rows on to the next. The tests create the table themselves
// through RoundTripTable(), which keeps column names equal across dialects while the types differ.
class DbLayerTest : public DbBackendTest {
 protected:
  void SetUp() override {
    DbBackendTest::SetUp();
    if (Ready()) DropTable();
  }
  void TearDown() override {
    // TearDown also runs when SetUp failed or skipped, so the connection may not exist here.
    if (connection_) DropTable();
  }
  void DropTable() {
    try {
      connection_->Execute("DROP TABLE t");
    } catch (const DbError&) {
      // not there: a fresh database
    }
  }

  // The round-trip table in the dialect's own types.
  SqlText RoundTripTable() const {
    // CID counts up on insertion in each dialect, which is what lets the tests use ORDER BY CID to
    // read rows back in the order they were written.
    switch (dialect_) {
      case kDbPostgreSql:
        return "CREATE TABLE t (CID SERIAL PRIMARY KEY, I BIGINT, R DOUBLE PRECISION, S VARCHAR(64), "
               "W VARCHAR(4000), T TIMESTAMP, B BYTEA, N INTEGER)";
      // LONGBLOB is needed because a plain BLOB ends at 65,535 bytes, and utf8mb4 because the
      // camera emoji in the test text takes four bytes in UTF-8.
      case kDbMySql:
        return "CREATE TABLE t (CID INTEGER AUTO_INCREMENT PRIMARY KEY, I BIGINT, R DOUBLE PRECISION, "
               "S VARCHAR(64), W VARCHAR(4000), T DATETIME, B LONGBLOB, N INTEGER) CHARACTER SET utf8mb4";
      default:
        return "CREATE TABLE t (CID INTEGER PRIMARY KEY AUTOINCREMENT, I BIGINT, R DOUBLE PRECISION, "
               "S VARCHAR(64), W VARCHAR(4000), T DATETIME, B BLOB, N INTEGER)";
    }
  }

};

TEST_F(DbLayerTest, EveryBoundTypeRoundTrips) {
  connection_->Execute(RoundTripTable());
  QByteArray blob(1 << 20, '\0');  // long binary: sent at execution, read in two steps
  // The i / 7 term stretches the repeat from 256 bytes to 1,792, so a lost or swapped piece is
  // more likely to show. Byte 0 is 0, byte 1 is 131 and byte 7 is (917 + 1) & 0xff = 150; zero
  // bytes inside the data also catch handling that stops at a terminator.
  for (qsizetype i = 0; i < blob.size(); ++i) blob[i] = char((i * 131 + i / 7) & 0xff);
  const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
  const QString unicode = QStringLiteral("Grüße – 画像 \U0001F4F7");
  const QString long_text(3000, u'x');
  DbStatement insert(*connection_);
  // The integer is -(2^53 + 1), which a double cannot hold, so a detour through floating point
  // would change it. 2.5e-300 would become zero in a float. The null carries its SQL type because
  // it has no value to take one from.
  insert.Run("INSERT INTO t (I, R, S, W, T, B, N) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {int64_t(-9007199254740993), 2.5e-300, unicode, long_text, when, blob, DbNull{SQL_INTEGER}});
  EXPECT_EQ(insert.RowCount(), 1);
  // R, W, T and N are left out and become NULL, while S and B get empty values, so this row holds
  // both cases side by side.
  DbStatement(*connection_).Run("INSERT INTO t (I, S, B) VALUES (?, ?, ?)",
                                {int64_t(7), QString(), QByteArray()});

  DbStatement select(*connection_);
  select.Run("SELECT I, R, S, W, T, B, N FROM t ORDER BY CID");
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetInt(1), int64_t(-9007199254740993));
  EXPECT_EQ(select.GetDouble(2), 2.5e-300);
  EXPECT_EQ(select.GetText(3), unicode);
  EXPECT_EQ(select.GetText(4), long_text);  // longer than one read
  EXPECT_EQ(select.GetTimestamp(5), when);
  const std::optional<QByteArray> back = select.GetBinary(6);
  ASSERT_TRUE(back.has_value());
  // The size is checked first, and the contents through a plain bool, so a mismatch does not print
  // a megabyte of bytes.
  ASSERT_EQ(back->size(), blob.size());
  EXPECT_TRUE(*back == blob);
  EXPECT_EQ(select.GetInt(7), std::nullopt);
  // Empty values stay empty, not NULL.
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetInt(1), 7);
  EXPECT_EQ(select.GetDouble(2), std::nullopt);
  // The getter returns an optional, and an empty optional never equals a QString, so a NULL here
  // would fail the check.
  EXPECT_EQ(select.GetText(3), QString());
  const std::optional<QByteArray> empty = select.GetBinary(6);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_FALSE(select.Fetch());
}

TEST_F(DbLayerTest, A32MiBLongBinaryRoundTripsByteExact) {
  connection_->Execute(RoundTripTable());
  QByteArray image(32 << 20, '\0');
  // A xorshift generator with a fixed nonzero seed: the bytes look random but are the same in each
  // run, so a failure can be repeated.
  uint32_t x = 2463534242u;
  for (qsizetype i = 0; i < image.size(); ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    image[i] = char(x);
  }
  DbStatement(*connection_).Run("INSERT INTO t (B) VALUES (?)", {image});
  DbStatement select(*connection_);
  select.Run("SELECT B FROM t");
  ASSERT_TRUE(select.Fetch());
  const std::optional<QByteArray> back = select.GetBinary(1);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), image.size());
  EXPECT_TRUE(*back == image);
}

// Values that would change the statement if they were pasted into its text, along with two that
// look like parameter markers. That the table can still be read afterwards is part of the proof.
TEST_F(DbLayerTest, InjectionAttemptsStayValues) {
  connection_->Execute(RoundTripTable());
  const QString attempts[] = {
      QStringLiteral("x'); DROP TABLE t; --"),
      QStringLiteral("' OR '1'='1"),
      QStringLiteral("\"; DELETE FROM t; \""),
      QStringLiteral("\\'; DELETE FROM t; -- "),
      QStringLiteral("?"),
      QStringLiteral("$1"),
  };
  for (const QString& value : attempts) {
    DbStatement(*connection_).Run("INSERT INTO t (S) VALUES (?)", {value});
  }
  DbStatement probe(*connection_);
  // Pasted in, this value would make the condition true for all six rows; bound as a parameter it
  // equals just one.
  probe.Run("SELECT COUNT(*) FROM t WHERE S = ?", {QStringLiteral("' OR '1'='1")});
  ASSERT_TRUE(probe.Fetch());
  EXPECT_EQ(probe.GetInt(1), 1);  // matched as a value, not as a condition
  // Ends the first result set before another statement runs on the same connection.
  probe.CloseCursor();
  DbStatement all(*connection_);
  all.Run("SELECT S FROM t ORDER BY CID");
  for (const QString& value : attempts) {
    ASSERT_TRUE(all.Fetch());
    EXPECT_EQ(all.GetText(1), value);
  }
  EXPECT_FALSE(all.Fetch());
}

TEST_F(DbLayerTest, RollbackUndoesTheGroupAndCommitKeepsIt) {
  connection_->Execute(RoundTripTable());
  ASSERT_TRUE(connection_->SupportsTransactions());
  connection_->BeginTransaction();
  DbStatement(*connection_).Run("INSERT INTO t (I) VALUES (?)", {int64_t(1)});
  connection_->Rollback();
  // Rollback ended the first group, so the second needs its own begin. Only the value 2 may
  // remain, which checks both endings at once.
  connection_->BeginTransaction();
  DbStatement(*connection_).Run("INSERT INTO t (I) VALUES (?)", {int64_t(2)});
  connection_->Commit();
  DbStatement select(*connection_);
  select.Run("SELECT I FROM t");
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetInt(1), 2);
  EXPECT_FALSE(select.Fetch());
}

TEST_F(DbLayerTest, AGroupThatFailsHalfwayLeavesNothingBehind) {
  connection_->Execute(RoundTripTable());
  const auto insert = [&](int64_t value) {
    DbStatement(*connection_).Run("INSERT INTO t (I) VALUES (?)", {value});
  };
  try {
    DbTransaction group(*connection_);
    EXPECT_TRUE(group.Guarded());
    insert(1);
    // This throws, so Commit() below is not reached and the group's destructor has to undo the
    // first insert while the exception leaves the block.
    connection_->Execute("INSERT INTO no_such_table (I) VALUES (1)");
    group.Commit();
    FAIL() << "the second statement should fail";
  } catch (const DbError&) {
  }
  {
    // A second group on the same connection shows that the failed one was closed properly.
    DbTransaction group(*connection_);
    insert(2);
    insert(3);
    group.Commit();
  }
  DbStatement select(*connection_);
  select.Run("SELECT I FROM t ORDER BY I");
  for (int64_t expected : {2, 3}) {
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(select.GetInt(1), expected);
  }
  EXPECT_FALSE(select.Fetch());
  select.CloseCursor();
  // Back in auto-commit: a statement outside a group stays without a commit.
  insert(4);
  // With no group open there is nothing to undo, so row 4 stays beside 2 and 3 and the count is 3.
  connection_->Rollback();
  DbStatement count(*connection_);
  count.Run("SELECT COUNT(*) FROM t");
  ASSERT_TRUE(count.Fetch());
  EXPECT_EQ(count.GetInt(1), 3);
}

TEST_F(DbLayerTest, FailedStatementsCarryTheDriversState) {
  // The driver's state for a missing table, in either ODBC form.
  const char* const missing_table = dialect_ == kDbPostgreSql ? "42P01" : dialect_ == kDbMySql ? "42S02" : "HY000";
  try {
    connection_->Execute("SELECT * FROM no_such_table");
    FAIL() << "the statement should fail";
  } catch (const DbError& e) {
    EXPECT_EQ(e.ReturnCode(), SQL_ERROR);
    EXPECT_TRUE(e.HasState(QString::fromLatin1(missing_table))) << e.StateText().toStdString();
    EXPECT_TRUE(e.ErrorText().contains(QStringLiteral("no_such_table"))) << e.ErrorText().toStdString();
    EXPECT_TRUE(e.StateText().startsWith(QStringLiteral("State:"))) << e.StateText().toStdString();
    EXPECT_TRUE(FormatDbError(e).contains(e.StateText()));
  }
  if (dialect_ == kDbSqlite) return;  // SQLite has no CREATE DATABASE
  // A database that exists: 42P04 on PostgreSQL, HY000 with native 1007 on MariaDB.
  try {
    // The name is that of the database this run is connected to, so it is certain to exist.
    connection_->Execute(SqlText("CREATE DATABASE ") + SqlText::Bare(*DbIdentifier::From(backend_.values.database)));
    FAIL() << "the database exists";
  } catch (const DbError& e) {
    if (dialect_ == kDbPostgreSql) {
      EXPECT_TRUE(e.StateText().contains(QStringLiteral("State:42P04"))) << e.StateText().toStdString();
    } else {
      // HY000 is a general state, so the native code is needed to tell this error from others.
      EXPECT_TRUE(e.HasState(QStringLiteral("HY000"), 1007)) << e.StateText().toStdString();
    }
  }
}

TEST_F(DbLayerTest, AWrongPasswordFailsWithoutShowingIt) {
  DbConnectValues values = backend_.values;
  values.password = QStringLiteral("Wr0ng-pass-word");
  DbConnection other;
  if (dialect_ == kDbSqlite) {
    other.Open(ComposeDbConnectionString(values));  // a file of the user's own: no login
    EXPECT_TRUE(other.IsOpen());
    return;
  }
  try {
    other.Open(ComposeDbConnectionString(values));
    FAIL() << "the login should be refused";
  } catch (const DbError& e) {
    EXPECT_FALSE(FormatDbError(e).contains(values.password)) << FormatDbError(e).toStdString();
    // The working password is checked too, since the message must not reveal either one.
    EXPECT_FALSE(FormatDbError(e).contains(backend_.values.password));
  }
  // A refused login must leave the connection object closed, not half open.
  EXPECT_FALSE(other.IsOpen());
}

}  // namespace
