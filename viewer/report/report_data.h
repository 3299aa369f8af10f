// What a report fills into its template, made from the program's data: the date and
// time stamps of one moment, the unit names, the reported columns' titles and cell
// texts of every sheet, and the pictures. The fills themselves know nothing of the
// program (platform/office).
#pragma once

#include <QDateTime>
#include <QLocale>

#include <vector>

#include "imaging/dib.h"
#include "office/report_values.h"
#include "column_layout.h"
#include "units_table.h"
#include "statistic_rows.h"

namespace kestrix {

// The measurement rows of one picture with its calibrated flag.
using ReportSheet = MeasurementSheet;

// The positions of the layout a report takes, ascending: shown and defined (the row
// number's position 0 always when shown).
std::vector<size_t> ReportedColumns(const MeasureListLayout& layout);

// Every placeholder value. `now` invalid: no date or time stamps. The first sheet's
// flag chooses between the current unit and the pixel unit (no sheet: pixels).
office::ReportValues BuildReportValues(const std::vector<Dib>& pictures, const std::vector<ReportSheet>& sheets,
                                       const UnitSettings& units, const MeasureListLayout& layout,
                                       const QDateTime& now, const QLocale& locale);

}  // namespace kestrix
