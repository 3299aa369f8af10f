// The embedded SQLite driver through the test fixture's odbcinst.ini (ODBCSYSINI),
// which also lists names that are never loaded.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "db_dialect.h"
#include "odbc.h"

namespace {

class DbOdbcSqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_.isValid());
    connection_ = std::make_unique<DbConnection>();
    connection_->Open(ComposeDbConnectionString({QStringLiteral("SQLite3"), QStringLiteral("localhost"), {}, {},
                                                 QStringLiteral("DIMAGE"), true, data_.path()}));
  }

  QTemporaryDir data_;
  std::unique_ptr<DbConnection> connection_;
};

TEST(DbDriverListTest, UsableDriversComeInTheDriverManagersOrder) {
  const DbDriverList list = ListUsableDbDrivers();
  EXPECT_FALSE(list.error.has_value());
  ASSERT_FALSE(list.names.isEmpty());
  EXPECT_EQ(list.names.front(), QStringLiteral("SQLite3"));
  EXPECT_FALSE(list.names.contains(QStringLiteral("SQL Server")));
  EXPECT_FALSE(list.names.contains(QStringLiteral("PostgreSQL ANSI")));
}

TEST_F(DbOdbcSqliteTest, DriverListKeepsOnlyUsableNames) {
  DbEnvironment env;
  const QStringList all = env.DriverNames();
  EXPECT_TRUE(all.contains(QStringLiteral("SQL Server")));
  EXPECT_TRUE(all.contains(QStringLiteral("PostgreSQL ANSI")));
  EXPECT_TRUE(all.contains(QStringLiteral("SQLite")));
  QStringList listed;
  const QStringList folders = DbDriverFolders();
  for (const DbDriverEntry& driver : env.Drivers()) {
    if (IsListedDbDriver(driver.name) && DbDriverLibraryInstalled(driver.library, folders)) listed << driver.name;
  }
  // The fixture registers what is installed, in this order, behind a "SQLite" whose
  // library is missing.
  ASSERT_FALSE(listed.isEmpty());
  EXPECT_EQ(listed.front(), QStringLiteral("SQLite3"));
  for (const QString& name : listed) {
    EXPECT_TRUE(name == QStringLiteral("SQLite3") || name == QStringLiteral("PostgreSQL Unicode") ||
                name == QStringLiteral("MariaDB Unicode"))
        << name.toStdString();
  }
}

TEST(DbDriverListTest, ADriverIsOfferedOnlyWithItsLibraryThere) {
  QTemporaryDir folder;
  QFile library(folder.filePath(QStringLiteral("libthere.so")));
  ASSERT_TRUE(library.open(QIODevice::WriteOnly));
  library.close();
  const QStringList folders{QStringLiteral("/nonexistent"), folder.path()};
  const struct {
    QString library;
    bool installed;
  } cases[] = {
      {QStringLiteral("libthere.so"), true},           // a bare name in one of the folders
      {QStringLiteral("libmissing.so"), false},        // a bare name in none
      {folder.filePath(QStringLiteral("libthere.so")), true},
      {QStringLiteral("/nonexistent/libthere.so"), false},  // a path stands as written
      {QString(), true},                                // no library named: left to the manager
  };
  for (const auto& c : cases)
    EXPECT_EQ(DbDriverLibraryInstalled(c.library, folders), c.installed) << c.library.toStdString();
}

TEST_F(DbOdbcSqliteTest, TheDatabaseIsAFileInTheUsersFolder) {
  EXPECT_TRUE(connection_->IsOpen());
  connection_->Execute("CREATE TABLE t (a INTEGER)");
  EXPECT_TRUE(QFile::exists(data_.filePath(QStringLiteral("DIMAGE.sqlite3"))));
}

TEST(DbOdbcConnectTest, AFailedLoginNeverShowsThePassword) {
  // The driver of this name is not registered: the driver manager cannot load it.
  DbConnection connection;
  const QString secret = QStringLiteral("Secr3t-pass-word");
  try {
    connection.Open(ComposeDbConnectionString({QStringLiteral("MariaDB Unregistered"), QStringLiteral("h"),
                                               QStringLiteral("u"), secret, QStringLiteral("D"), true, {}}));
    FAIL() << "the login should fail";
  } catch (const DbError& e) {
    EXPECT_EQ(e.ReturnCode(), SQL_ERROR);
    EXPECT_TRUE(e.ErrorText().contains(QStringLiteral("MariaDB Unregistered"))) << FormatDbError(e).toStdString();
    EXPECT_FALSE(FormatDbError(e).contains(secret));
  }
  EXPECT_FALSE(connection.IsOpen());
}

}  // namespace
