// One object's row of the measurement sheet, as the deletion log and the sheet's
// exports take it: a cell per position of the program's column table and a tail of
// per-point values. Script columns are filled by the object type's script.
#pragma once

#include <QString>
#include <array>

#include "column_layout.h"
#include "lua_values.h"

namespace kestrix {

class Mobj;
struct CustomCalculation;

struct ObjectRow {
  static constexpr size_t kCells = kLayoutSlots;
  static constexpr qsizetype kCellUnits = 127;   // a cell's text, without its terminator
  static constexpr qsizetype kTailUnits = 1024;  // the tail stays below this
  std::array<QString, kCells> cells;
  QString tail;  // per-point values separated by ";"
};

// The row of `object` as the number `rowNumber` (cell texts of the shown columns;
// for kinds 6, 17 and 19 the measured point distances in the tail, as many as fit).
// A built-in column the object has no value for takes the value of a script defined
// for the object's type and that column. Always true.
bool FormatObjectRow(Mobj& object, int rowNumber, ObjectRow& row);

// A script's result as a cell shows it: a text as it is, a number in the decimals
// form (an angle in the angle unit), a truth value as "ids_true" or "ids_false",
// anything else "ids_typemis".
QString ScriptValueToText(const Mobj& object, const CustomCalculation& definition, const LuaResult& result);

// The text of the object's script for column `key`: with `useCache` the cached text
// when there is one; else the first definition for the object's type and that column
// (not one of a combination preset) is run and its text cached; "ids_na" for an
// object not complete yet. False when no definition matches.
bool FormatScriptColumn(Mobj& object, const ColumnKey& key, QString& cell, bool useCache);

}  // namespace kestrix
