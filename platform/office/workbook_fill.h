// A report filled into the copy of a workbook template (.xlsx) by editing its XML:
// what a spreadsheet program would do on being told to replace the placeholders.
#pragma once

#include "office/package.h"
#include "office/report_values.h"

namespace office {

// In this order:
// - the stamp placeholders, and when the sheets hold rows the cell placeholders, are
//   replaced in every text cell of the active worksheet (the tab the workbook opens
//   on); a shared string that other cells also show is left to them and the cell gets
//   a string of its own;
// - the pictures of the first worksheet's drawing titled (else described) "{{IP}}" or
//   "{{IPn}}" receive their images as new PNG parts, scaled into the placeholder with
//   their aspect kept, the top left corner staying; the old image goes when nothing
//   else shows it;
// - when the sheets hold rows, the cells of A1:Z128 of the first worksheet whose whole
//   text is a table placeholder are expanded from the bottom row up: "{{MH}}" writes
//   the titles rightwards, "{{MT.t.r}}" that row, "{{MT.t}}" and "{{MT}}" the rows of
//   sheet t or of all sheets, inserting rows that take the placeholder row's formats.
// Values are written as text cells, plain decimal numbers as numbers, never formulas.
// Formulas and defined names pointing below inserted rows are not rewritten.
// A package without a workbook or worksheet, or with parts that do not parse, is
// refused and left unchanged.
Error FillWorkbook(Package& package, const ReportValues& values);

}  // namespace office
