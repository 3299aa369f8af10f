// One object's row of the measurement sheet, as the deletion log and the sheet's
// exports take it: a cell per position of the program's column table and a tail of
// per-point values. Script columns are filled by the object type's script.
#pragma once

#include <QString>
#include <array>

#include "column_layout.h"

namespace kestrix {

class Mobj;

struct ObjectRow {
  static constexpr size_t kCells = kLayoutSlots;
  static constexpr qsizetype kCellUnits = 127;   // a cell's text, without its terminator
  static constexpr qsizetype kTailUnits = 1024;  // the tail stays below this
  std::array<QString, kCells> cells;
  QString tail;  // per-point values separated by ";"
};

// The text of built-in column `id` (0..26) for the object as row `rowNumber`; false
// when the object has no such value.
bool FormatBuiltInCell(Mobj& object, int32_t id, int rowNumber, QString& cell);

// The row of `object` as the number `rowNumber` (cell texts of the shown columns;
// for kinds 6, 17 and 19 the measured point distances in the tail, as many as fit).
// A built-in column the object has no value for takes the value of a script defined
// for the object's type and that column. Always true.
bool FormatObjectRow(Mobj& object, int rowNumber, ObjectRow& row);

}  // namespace kestrix
