// The schema's texts per dialect: column types by kind code, quoted names and index
// names. Each answer is statement text (SqlText): types are the program's own
// literals and names come only through DbIdentifier.
#pragma once

#include <cstdint>

#include "sql_text.h"

// Kind codes of the record table's columns (the ODBC type numbers they stand for).
inline constexpr int16_t kDbKindInt32 = -16, kDbKindInt64 = -25, kDbKindSmallInt = 5,
                         kDbKindBool = -7, kDbKindFloat = 8, kDbKindFixed = 3,
                         kDbKindDateTime = 11, kDbKindDate = 91, kDbKindText = -8,
                         kDbKindBinary = -2;

// The column type of a kind on a dialect; empty for an unknown kind or dialect. A
// fixed-point column takes DbFixedPointTypeName instead, which carries its scale.
SqlText DbTypeName(int16_t kind, DbDialect dialect);
// The short text type of file columns and keys.
SqlText DbShortTextTypeName(DbDialect dialect);
// "DECIMAL(38,<decimals>)"; decimals outside 0..38 are clamped so the type stays valid.
SqlText DbFixedPointTypeName(int32_t decimals, DbDialect dialect);

// The name in the dialect's identifier quotes (none on Oracle, DB2 and dialect 0).
SqlText QuoteDbIdentifier(const DbIdentifier& name, DbDialect dialect);
// "INDEX" and the column name, folded to lower case on PostgreSQL and to upper case on
// Oracle; the result is again a valid identifier.
DbIdentifier MakeDbIndexName(const DbIdentifier& column, DbDialect dialect);
