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

// Pieces of a document body (prefix "w", pictures with "wp", "a", "pic", "r").
std::string R(const std::string& text, const std::string& props = {});  // a run of text with its run properties
std::string P(const std::string& runs);
// A table of `rows` with every column `width` twips wide; cells whose text starts
// with "{{" are bold, so formatting carried to added rows shows.
std::string Table(const std::vector<std::vector<std::string>>& rows, int width);

// A picture in a paragraph, inline or floating, with its title and description.
struct Pic {
  bool floating = false;
  std::string title, descr;
  long long cx = 0, cy = 0;  // EMU
  std::string rid;           // the relationship of its image
  int id = 1;
  long long x = 0, y = 0;    // a floating picture's position, EMU
  bool localPrefix = false;  // DrawingML under a prefix of its own, declared on the graphic
};
std::string Picture(const Pic& p);
// An image relationship, for the document's relationships.
std::string ImageRel(const std::string& id, const std::string& target);

// A PNG of w x h pixels of one colour.
QByteArray SolidPng(int w, int h, unsigned rgb);

}  // namespace office::testing
