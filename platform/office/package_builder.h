// Test side: small office packages built in memory from their parts, so tests and fuzz
// seeds state exactly the XML a fill meets.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace office::testing {

using PartList = std::vector<std::pair<std::string, std::string>>;  // (name, contents)

// The archive of `parts` in their order.
QByteArray BuildPackage(const PartList& parts);

// The namespace declarations a word-processing document's root carries here.
extern const char kWordNamespaces[];

// A .docx whose body is `body` (WordprocessingML, prefix "w"), with content types,
// the package relationship and the document's relationships `documentRels` (the
// inner XML of its Relationships element), plus `extra` parts.
PartList DocxParts(const std::string& body, const std::string& documentRels = {}, const PartList& extra = {});

// A PNG of w x h pixels of one colour.
QByteArray SolidPng(int w, int h, unsigned rgb);

}  // namespace office::testing
