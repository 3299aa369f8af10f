// CSV output of the measurement sheet, the deletion log and the count exports: one
// quoting rule for every field, so that any text a user types reads back unchanged.
#pragma once

#include <QString>
#include <span>
#include <string_view>

#include "column_layout.h"
#include "object_rows.h"

class QIODevice;

namespace kestrix {

// One CSV field: between double quotes, its quotes doubled, when it holds a comma, a
// double quote, a carriage return or a line feed; as it is otherwise (semicolons
// included). The whole text is written as UTF-8, or in the ANSI code page (CP1252)
// when `asUtf8` is false. False when the write fails.
bool WriteCsvFieldW(QIODevice& file, bool asUtf8, const QString& text);
// The same for a narrow text, written byte for byte.
bool WriteCsvField(QIODevice& file, std::string_view text);
// A field from a printf format (C locale numbers), quoted by the same rule.
[[gnu::format(printf, 2, 3)]] bool WriteCsvFieldF(QIODevice& file, const char* format, ...);

// Whether position `k` of the table is written: shown and used (position 0 always
// when shown); `skip` leaves out the row-number and name columns.
bool IsExportedColumn(const MeasureListLayout& table, size_t k, bool skip);
// One line per row: the cells of the exported positions joined by ",", an empty cell
// writing nothing between its separators; lines end in CR LF. False at the first
// failed write.
bool WriteCsvRows(QIODevice& file, const MeasureListLayout& table, std::span<const ObjectRow> rows, bool asUtf8,
                  bool skip);

}  // namespace kestrix
