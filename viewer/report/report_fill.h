// The report's fill of its template copy: the copy is opened as an office package,
// its placeholders replaced by platform/office, and saved over itself. No office
// program takes part; the copy then goes to the desktop's application.
#pragma once

#include <QString>

#include "office/package.h"
#include "office/report_values.h"

namespace kestrix {

// Fills the document or workbook at `path` in place. On any refusal (not a readable
// package, a damaged part, a missing relationship) the file stays as it was and the
// error names what is wrong.
office::Error FillWordReport(const QString& path, const office::ReportValues& values);
office::Error FillWorkbookReport(const QString& path, const office::ReportValues& values);

// The report's fill (ReportServices::fill): true when the copy was filled.
bool FillReportPackage(const QString& path, const office::ReportValues& values, bool workbook);

}  // namespace kestrix
