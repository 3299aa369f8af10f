// The schema's per-dialect texts: column types, quoted names and index names.
#include <gtest/gtest.h>

#include <string_view>

#include "db_schema_text.h"

namespace {

// Dereferences the result of From without a check, so pass only names that are valid identifiers.
DbIdentifier Id(const char* name) { return *DbIdentifier::From(QString::fromLatin1(name)); }

// One expected table cell. An empty type stands for the empty text that DbTypeName gives for an
// unknown kind or dialect.
struct TypeCase {
  int16_t kind;
  DbDialect dialect;
  std::string_view type;
};

// The cases favour cells where one dialect departs from its neighbours, since a row whose entries
// shifted by one column would show there: kDbKindBool is BIT on SQL Server but BOOLEAN on MySQL,
// the next column.
TEST(DbTypeNameTest, KindsGiveTheDialectsTypes) {
  const TypeCase cases[] = {
      {kDbKindInt32, kDbPostgreSql, "INTEGER"},
      {kDbKindInt32, kDbMySql, "INT"},
      {kDbKindInt64, kDbOracle, "NUMBER(19,0)"},
      {kDbKindBool, kDbSqlServer, "BIT"},
      {kDbKindBool, kDbOracle, "NUMBER(1,0)"},
      {kDbKindBool, kDbMySql, "BOOLEAN"},
      {kDbKindFloat, kDbOracle, "BINARY_DOUBLE"},
      {kDbKindDateTime, kDbSqlServer, "DATETIME"},
      {kDbKindDateTime, kDbPostgreSql, "TIMESTAMP"},
      {kDbKindDateTime, kDbDb2, "TIMESTAMP"},
      {kDbKindDateTime, kDbUnknown, "DATETIME"},  // the one type dialect 0 does not share with DB2
      {kDbKindText, kDbUnknown, "NVARCHAR(4000)"},
      {kDbKindText, kDbMySql, "VARCHAR(768) CHARACTER SET utf8mb4"},
      {kDbKindText, kDbPostgreSql, "VARCHAR(8000)"},
      {kDbKindText, kDbOracle, "NVARCHAR2(2000)"},
      {kDbKindBinary, kDbSqlServer, "VARBINARY(MAX)"},
      {kDbKindBinary, kDbMySql, "LONGBLOB"},
      {kDbKindBinary, kDbPostgreSql, "BYTEA"},
      {kDbKindBinary, kDbSqlite, "BLOB"},
      {kDbKindDate, kDbSqlite, "DATE"},
      {kDbKindDateTime, kDbSqlite, "DATETIME"},
      {kDbKindSmallInt, kDbSqlite, "SMALLINT"},
      {kDbKindInt32, kDbSqlite, "INTEGER"},
      {kDbKindText, kDbSqlite, "VARCHAR(8000)"},
      {1234, kDbPostgreSql, ""},    // unknown kind
      {kDbKindInt32, 7, ""},        // unknown dialect
  };
  for (const TypeCase& c : cases)
    EXPECT_EQ(DbTypeName(c.kind, c.dialect).View(), c.type) << c.kind << " on " << c.dialect;
}

// The short text type has its own table and its own dialect check, so its unknown dialect is
// tested apart from DbTypeName's.
TEST(DbTypeNameTest, ShortTextAndFixedPointTypes) {
  EXPECT_EQ(DbShortTextTypeName(kDbPostgreSql).View(), "VARCHAR(256)");
  EXPECT_EQ(DbShortTextTypeName(kDbOracle).View(), "NVARCHAR2(256)");
  EXPECT_EQ(DbShortTextTypeName(kDbSqlServer).View(), "NVARCHAR(256)");
  // 9 lies past kDbSqlite, the last known dialect, so the check answers before the seven-entry
  // array is indexed.
  EXPECT_EQ(DbShortTextTypeName(9).View(), "");
  EXPECT_EQ(DbFixedPointTypeName(2, kDbMySql).View(), "DECIMAL(38,2)");
  EXPECT_EQ(DbFixedPointTypeName(0, kDbSqlite).View(), "DECIMAL(38,0)");
  // A broken stored scale never yields an invalid type.
  EXPECT_EQ(DbFixedPointTypeName(-5, kDbPostgreSql).View(), "DECIMAL(38,0)");
  // 99 clamps to 38, which makes the scale equal to the precision and is still a valid type.
  EXPECT_EQ(DbFixedPointTypeName(99, kDbPostgreSql).View(), "DECIMAL(38,38)");
}

// Quoting keeps the letters' case on every dialect; only index names are folded. PostgreSQL shows
// both: "MixedCase" stays as it is inside its quotes while the index becomes indexmixedcase.
TEST(DbIdentifierTextTest, QuotesAndIndexNamesPerDialect) {
  struct Case {
    DbDialect dialect;
    std::string_view quoted, index;
  };
  const Case cases[] = {
      {kDbUnknown, "MixedCase", "INDEXMixedCase"},   {kDbSqlServer, "[MixedCase]", "INDEXMixedCase"},
      {kDbMySql, "`MixedCase`", "INDEXMixedCase"},   {kDbPostgreSql, "\"MixedCase\"", "indexmixedcase"},
      {kDbOracle, "MixedCase", "INDEXMIXEDCASE"},    {kDbDb2, "MixedCase", "INDEXMixedCase"},
      {kDbSqlite, "\"MixedCase\"", "INDEXMixedCase"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteDbIdentifier(Id("MixedCase"), c.dialect).View(), c.quoted) << c.dialect;
    EXPECT_EQ(MakeDbIndexName(Id("MixedCase"), c.dialect).Name().toStdString(), c.index)
        << c.dialect;
  }
  // With a column name already in upper case, folding shows on PostgreSQL only.
  EXPECT_EQ(MakeDbIndexName(Id("CTIME"), kDbSqlServer).Name(), "INDEXCTIME");
  EXPECT_EQ(MakeDbIndexName(Id("CTIME"), kDbPostgreSql).Name(), "indexctime");
}

}  // namespace
