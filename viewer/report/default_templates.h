// The shipped report templates, made at build time (no binary template is kept in the
// sources): a document and a workbook holding every placeholder the reports fill, two
// picture placeholders each, and a second document under an "@" name.
#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace kestrix {

// The document: stamps and units in running text, single cells, a one-column table
// with "{{MH}}" over "{{MT}}", a two-column table with "{{MT.1}}" and "{{MT.1.1}}",
// an inline picture titled "{{IP1}}" and a floating one titled "{{IP2}}".
QByteArray DefaultDocumentTemplate();
// The workbook: the same stamps and cells in column A, "{{MH}}" and "{{MT}}" in rows 6
// and 7, "{{MT.1.1}}" in row 10, "{{MT.1}}" in row 12 (bold), and two pictures titled
// "{{IP1}}" and "{{IP2}}" on the sheet's drawing.
QByteArray DefaultWorkbookTemplate();

// Every shipped file: (file name, bytes). The product's own names are the templates
// a fresh installation reports with.
std::vector<std::pair<QString, QByteArray>> DefaultTemplateFiles(const QString& product);

}  // namespace kestrix
