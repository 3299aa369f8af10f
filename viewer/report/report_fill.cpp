/*
 * Fills the report's file in place through one shared routine, FillFile; the two public fills
 * differ only in the function they hand it.
 */
#include "report/report_fill.h"

#include "office/word_fill.h"
#include "office/workbook_fill.h"

namespace kestrix {

namespace {

using Fill = office::Error (*)(office::Package&, const office::ReportValues&);

// The fill runs on the package in memory; the file is replaced only by a whole result.
office::Error FillFile(const QString& path, const office::ReportValues& values, Fill fill) {
  office::Result<office::Package> package = office::Package::FromFile(path);
  if (!package.ok()) return package.error;
  // A failed fill returns before SaveAs, so a half-filled package never reaches the file.
  if (office::Error error = fill(package.value, values); !error.ok()) return error;
  return package.value.SaveAs(path);
}

}  // namespace

office::Error FillWordReport(const QString& path, const office::ReportValues& values) {
  return FillFile(path, values, &office::FillDocument);
}

office::Error FillWorkbookReport(const QString& path, const office::ReportValues& values) {
  return FillFile(path, values, &office::FillWorkbook);
}

// Reduces the error to yes or no; a caller that needs the message uses the two fills above.
bool FillReportPackage(const QString& path, const office::ReportValues& values, bool workbook) {
  return (workbook ? FillWorkbookReport(path, values) : FillWordReport(path, values)).ok();
}

}  // namespace kestrix
