// Filling a word-processing report template (.docx) in place: the stamp and cell
// placeholders in every paragraph of the main document (tables and text boxes too),
// the table placeholders of its tables, and its picture placeholders.
#pragma once

#include "office/package.h"
#include "office/report_values.h"

namespace office {

// Fills the main document part of `package` with `values`, in this order: stamps,
// pictures, then (when the sheets hold any row) cell placeholders and tables. On a
// refusal (no main document, XML that does not parse, a relationship of the document
// that points at nothing) the package is left as it was.
Error FillDocument(Package& package, const ReportValues& values);

}  // namespace office
