// The record commands tests' schema: the fixed three, a text column "Note" and a file
// column "Scan", sharing the list's width equally.
#pragma once

#include <utility>
#include <vector>

#include "db_schema.h"

inline std::vector<DbColumn> RecordCommandColumns() {
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
  for (const auto& [kind, name] : {std::pair{kDbKindText, "Note"}, std::pair{kDbKindFile, "Scan"}}) {
    DbColumn c;
    c.kind = kind;
    c.name = QString::fromLatin1(name);
    c.order = int32_t(columns.size());
    columns.push_back(c);
  }
  for (DbColumn& c : columns) c.width = int32_t(1000000 / columns.size());
  return columns;
}
