/*
 * Turns one object into a row of texts by walking the column table slot by slot. A built-in column
 * is tried first through the object's own formatter; when that has no value, or the column is
 * custom, a script may fill the cell. Kinds with point distances then get these joined in the
 * tail.
 */
#include "object_rows.h"

#include <algorithm>

#include "measurement_module.h"
#include "mobj.h"
#include "script_columns.h"
#include "units_table.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The built-in columns whose text is one of the object's value formatters.
using Formatter = bool (Mobj::*)(QString&) const;
struct BuiltInColumn {
  int32_t id;
  Formatter format;
};
// Ids 0, 1, 15, 24 and 26 are absent because the switch in FormatBuiltInCell handles them before
// this table is searched.
constexpr BuiltInColumn kBuiltInColumns[] = {
    {2, &Mobj::FormatCenter},
    {3, &Mobj::FormatDiameter},
    {4, &Mobj::FormatArea},
    {5, &Mobj::FormatLength},
    {6, &Mobj::FormatAngle},
    {7, &Mobj::FormatEndPoint1},
    {8, &Mobj::FormatEndPoint2},
    {9, &Mobj::FormatDistance},
    {10, &Mobj::FormatWidth},
    {11, &Mobj::FormatHeight},
    {12, &Mobj::FormatEccentricity},
    {13, &Mobj::FormatMeanSegmentAngle},
    {14, &Mobj::FormatMeanSegmentLength},
    {16, &Mobj::FormatRadius},
    {17, &Mobj::FormatHollowness},
    {18, &Mobj::FormatLengthDifference},
    {19, &Mobj::FormatLengthRatio},
    {20, &Mobj::FormatPathLength},
    {21, &Mobj::FormatCurveLength},
    {22, &Mobj::FormatPointCount},
    {23, &Mobj::FormatVertexCount},
    {25, &Mobj::FormatNcrRatio},
};

constexpr int32_t kRowNumberId = 0, kNameId = 1, kDeviationId = 15, kIntensityId = 24,
                  kTypeNameId = 26;

bool HasPointDistances(int kind) { return kind == 6 || kind == 17 || kind == 19; }

}  // namespace

bool FormatBuiltInCell(Mobj& object, int32_t id, int rowNumber, QString& cell) {
  cell.clear();
  switch (id) {
    // Row numbers count from 0 but are shown from 1. Widening before the addition keeps the
    // largest int from overflowing.
    case kRowNumberId: cell = QString::number(int64_t(rowNumber) + 1); return true;
    case kNameId: cell = object.GetName(); return !cell.isEmpty();
    case kDeviationId:
      // The angle deviation is asked for when the object has no length deviation.
      return object.FormatSegmentLengthDeviation(cell) || object.FormatSegmentAngleDeviation(cell);
    case kIntensityId: return object.FormatMeanIntensity(cell, true);
    case kTypeNameId: cell = object.GetTypeName(); return !cell.isEmpty();
    default: break;
  }
  for (const BuiltInColumn& c : kBuiltInColumns) {
    if (c.id == id) return (object.*c.format)(cell);
  }
  return false;
}

bool FormatObjectRow(Mobj& object, int rowNumber, ObjectRow& row) {
  // The caller may reuse a row, and skipped columns are not written below, so old texts have to go
  // first.
  for (QString& cell : row.cells) cell.clear();
  row.tail.clear();
  const MeasureListLayout& table = object.Settings().layout;
  for (size_t k = 0; k < ObjectRow::kCells; ++k) {
    if (table.visible[k] == 0) continue;
    const ColumnKey& key = table.ids[k];
    // Id 0 is the row number's column at position 0 and an empty slot elsewhere.
    if (key.IsZero() && k != 0) continue;
    QString& cell = row.cells[k];
    const bool builtIn = !key.IsCustom() && key.builtin >= 0 && key.builtin < kBuiltInColumnCount;
    // A custom or out-of-range id goes straight to the script. An empty name also counts as no
    // value, so a script can supply that cell.
    if (!builtIn || !FormatBuiltInCell(object, key.builtin, rowNumber, cell)) {
      cell.clear();
      FormatScriptColumn(object, key, cell, false);
    }
    cell.truncate(ObjectRow::kCellUnits);
  }
  if (HasPointDistances(object.GetKind())) {
    const int count = object.GetSegmentCount();
    for (int i = 0; i < count; ++i) {
      double distance = 0;
      if (!object.GetSegmentLength(i, distance)) break;
      const QString value = object.FormatNumber(distance);
      const qsizetype separator = row.tail.isEmpty() ? 0 : 1;
      // A value that would reach the limit is left out, and so is every later one.
      if (row.tail.size() + separator + value.size() >= ObjectRow::kTailUnits) break;
      if (separator != 0) row.tail += QLatin1Char(';');
      row.tail += value;
    }
  }
  return true;
}

}  // namespace kestrix
