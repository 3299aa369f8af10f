/*
 * Puts together the parts of a small workbook as plain text, ready to be packed. The loop over the
 * sheets lets the sheet list, the workbook's relationships and the content types grow side by
 * side, and the optional strings and drawing add to them too, so the parts made from these texts
 * are written only after that. Extra parts come last and replace generated ones of the same name.
 * Nothing is parsed or escaped: the caller's XML goes in as it is.
 */
#include "office/workbook_builder.h"

#include <map>

namespace office::testing {
namespace {

const std::string kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const std::string kRelationships = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
// Ends in a slash because Relationship appends the bare kind, such as "worksheet" or "image".
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The target is relative to the folder of the part that owns the relationship:
// "worksheets/sheet1.xml" from xl/workbook.xml, "../media/image1.png" from
// xl/drawings/drawing1.xml.
std::string Relationship(const std::string& id, const std::string& type, const std::string& target) {
  return R"(<Relationship Id=")" + id + R"(" Type=")" + kRel + type + R"(" Target=")" + target + R"("/>)";
}

// Takes the part name without the leading slash that content types require, so the same string can
// serve as the key in the part map.
std::string Override(const std::string& part, const std::string& type) {
  return R"(<Override PartName="/)" + part + R"(" ContentType="application/vnd.openxmlformats-officedocument.)" + type +
         R"("/>)";
}

}  // namespace

// mc:Ignorable names a prefix, so x14ac has to stay declared on the same element. The extern
// declaration in the header gives this const array external linkage.
const char kSheetNamespaces[] =
    R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="x14ac" )"
    R"(xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac")";

PartList XlsxParts(const WorkbookTemplate& book) {
  // Keyed by name, so a part set again replaces the earlier one, and the list comes out in the
  // same order on every run.
  std::map<std::string, std::string> parts;
  std::string types = kDeclaration + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                                     R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                                     R"(<Default Extension="xml" ContentType="application/xml"/>)"
                                     R"(<Default Extension="png" ContentType="image/png"/>)" +
                      Override("xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                      Override("xl/styles.xml", "spreadsheetml.styles+xml");
  // The ids for styles, strings and drawing are words, so they cannot collide with the numbered
  // ids of the sheets.
  std::string sheets, workbookRels = Relationship("rIdStyles", "styles", "styles.xml");
  for (size_t i = 0; i < book.sheets.size(); ++i) {
    // One number ties a sheet together: index 0 gives the name "S1", sheetId 1, rId1 and
    // sheet1.xml.
    const std::string n = std::to_string(i + 1);
    const std::string part = "xl/worksheets/sheet" + n + ".xml";
    sheets += R"(<sheet name="S)" + n + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
    workbookRels += Relationship("rId" + n, "worksheet", "worksheets/sheet" + n + ".xml");
    types += Override(part, "spreadsheetml.worksheet+xml");
    std::string body = book.sheets[i];
    // Appended behind the caller's XML because the worksheet schema wants the drawing after the
    // cell data.
    if (i == 0 && !book.drawing.empty()) body += R"(<drawing r:id="rIdDrawing"/>)";
    parts[part] = kDeclaration + "<worksheet " + kSheetNamespaces + R"(><dimension ref="A1"/>)" + body + "</worksheet>";
  }
  // Part, relationship and content type are added together or not at all, so a workbook without
  // strings has no dangling reference.
  if (!book.strings.empty()) {
    workbookRels += Relationship("rIdStrings", "sharedStrings", "sharedStrings.xml");
    types += Override("xl/sharedStrings.xml", "spreadsheetml.sharedStrings+xml");
    parts["xl/sharedStrings.xml"] =
        kDeclaration + R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" + book.strings + "</sst>";
  }
  // A drawing needs at least one sheet, since its relationship is written for sheet1.xml whether
  // or not the loop made that part.
  if (!book.drawing.empty()) {
    types += Override("xl/drawings/drawing1.xml", "drawing+xml");
    parts["xl/worksheets/_rels/sheet1.xml.rels"] =
        kDeclaration + kRelationships + Relationship("rIdDrawing", "drawing", "../drawings/drawing1.xml") + "</Relationships>";
    parts["xl/drawings/_rels/drawing1.xml.rels"] = kDeclaration + kRelationships +
                                                   Relationship("rId1", "image", "../media/image1.png") +
                                                   Relationship("rId2", "image", "../media/image2.png") + "</Relationships>";
    parts["xl/drawings/drawing1.xml"] =
        kDeclaration +
        R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing")"
        R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
        R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
        book.drawing + "</xdr:wsDr>";
    // Two plain colours, so a test can tell the images apart by their pixels.
    const QByteArray red = SolidPng(4, 4, 0xff0000), green = SolidPng(4, 4, 0x00ff00);
    parts["xl/media/image1.png"] = red.toStdString();
    parts["xl/media/image2.png"] = green.toStdString();
  }
  // Closed only here, after the last override has been added.
  parts["[Content_Types].xml"] = types + "</Types>";
  parts["_rels/.rels"] = kDeclaration + kRelationships + Relationship("rId1", "officeDocument", "xl/workbook.xml") +
                         "</Relationships>";
  parts["xl/workbook.xml"] =
      kDeclaration +
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<bookViews><workbookView activeTab=")" + std::to_string(book.activeTab) + R"("/></bookViews><sheets>)" + sheets +
      "</sheets></workbook>";
  parts["xl/_rels/workbook.xml.rels"] = kDeclaration + kRelationships + workbookRels + "</Relationships>";
  // Cells refer to the cellXfs entries by position, so new formats belong at the end. The first
  // two fills are reserved by the format, which is why the yellow one has index 2.
  parts["xl/styles.xml"] =
      kDeclaration +
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
      R"(<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)"
      R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/></patternFill></fill></fills>)"
      R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
      R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
      R"(<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
      R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>)"
      R"(<xf numFmtId="2" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1" applyNumberFormat="1"/>)"
      R"(<xf numFmtId="0" fontId="0" fillId="2" borderId="0" xfId="0" applyFill="1"/></cellXfs>)"
      R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";
  // An extra part gets no override of its own. It relies on the defaults for rels, xml and png, or
  // on an extra "[Content_Types].xml" that replaces the generated one.
  for (const auto& [name, data] : book.extra) parts[name] = data;
  // Content types first, as packages are written.
  PartList list{{"[Content_Types].xml", parts["[Content_Types].xml"]}};
  // Skips the part already placed at the front, which would otherwise be in the package twice.
  for (const auto& [name, data] : parts)
    if (name != "[Content_Types].xml") list.push_back({name, data});
  return list;
}

}  // namespace office::testing
