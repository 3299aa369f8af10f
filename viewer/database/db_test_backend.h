// The database of a test run: SQLite in a folder of the test, or the server that a
// test fixture started (KX_DB_BACKEND names it, KX_DB_STATE holds its <backend>.env).
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "db_dialect.h"
#include "db_images.h"
#include "db_schema.h"
#include "db_server_env.h"
#include "odbc.h"

using Backend = DbServerEnv;

inline Backend LoadBackend(const QString& data_folder) {
  const QString backend = QString::fromLocal8Bit(std::getenv("KX_DB_BACKEND"));
  if (backend.isEmpty() || backend == QStringLiteral("sqlite")) {
    Backend b;
    b.values = {QStringLiteral("SQLite3"), QStringLiteral("localhost"), {}, {}, QStringLiteral("DIMAGE"), true,
                data_folder};
    return b;
  }
  return ReadDbServerEnv(QString::fromLocal8Bit(std::getenv("KX_DB_STATE")), backend);
}

// Opens the run's database for each test; skips with the fixture's reason when its
// server is not installed (printed for CTest's skip pattern).
class DbBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_.isValid());
    backend_ = LoadBackend(data_.path());
    ASSERT_TRUE(backend_.error.isEmpty()) << backend_.error.toStdString();
    if (!backend_.skip.isEmpty()) {
      std::cout << backend_.skip.toStdString() << std::endl;
      GTEST_SKIP() << backend_.skip.toStdString();
    }
    dialect_ = DetectDbDialect(backend_.values.driver);
    connection_ = std::make_unique<DbConnection>();
    connection_->Open(ComposeDbConnectionString(backend_.values));
  }
  // For a derived SetUp: whether the database is open and the test goes on.
  bool Ready() const { return connection_ && !IsSkipped() && !HasFatalFailure(); }

  // Whether the query runs (a table that is gone answers false).
  bool Answers(const SqlText& query) {
    try {
      DbStatement s(*connection_);
      s.Run(query);
      return true;
    } catch (const DbError&) {
      return false;
    }
  }

  QTemporaryDir data_;
  Backend backend_;
  DbDialect dialect_ = kDbUnknown;
  std::unique_ptr<DbConnection> connection_;
};

// A test on a fresh schema of `columns_` (what an earlier run left on a server is
// dropped first, and the schema again at the end), with an insert context on it whose
// messages collect in `errors_`.
class DbRecordStoreTest : public DbBackendTest {
 protected:
  explicit DbRecordStoreTest(std::vector<DbColumn> columns) : columns_(std::move(columns)) {}
  void SetUp() override {
    DbBackendTest::SetUp();
    if (!Ready()) return;
    DropDbSchema(*connection_, dialect_);
    CreateDbSchema(*connection_, dialect_, columns_);
    context_.connection = connection_.get();
    context_.dialect = dialect_;
    context_.columns = &columns_;
    context_.notices = {[this](const QString& m) { errors_.push_back(m); },
                        [this](const QString& id) { errors_.push_back(id); }};
  }
  void TearDown() override {
    if (connection_ && connection_->IsOpen()) DropDbSchema(*connection_, dialect_);
  }

  std::vector<DbColumn> columns_;
  DbInsertContext context_;
  QStringList errors_;
};
