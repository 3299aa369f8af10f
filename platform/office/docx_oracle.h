// Test side: a document read back by python-docx (Debian's python3-docx), a reader
// independent of the fill.
#pragma once

#include <QJsonObject>
#include <QString>

namespace office::testing {

struct OracleDocument {
  QString error;  // empty when the document was read; names the missing package when absent
  // "paragraphs" (texts of the body's paragraphs), "runs" (per paragraph its runs'
  // text, bold, italic), "tables" (per table "rows" of cell texts, "bold" of each
  // cell's first run, "cellWidths" and "grid" in EMU), "inline" and "anchors" (pictures:
  // "cx", "cy" in EMU, "title", "descr", "image" with "width", "height", "contentType",
  // "part"; anchors also "x", "y"), "boxes" (texts of text-box paragraphs).
  QJsonObject json;
};

OracleDocument ReadWithPythonDocx(const QString& path);

}  // namespace office::testing
