/*
 * Builds the two Office Open XML packages, one for a word processor and one for a spreadsheet,
 * from string literals and one painted bitmap. Small helpers return XML fragments or whole parts,
 * each public builder lists its parts with their archive paths, and Package zips that list into
 * bytes. Parts find one another through relationship ids that Relationships numbers by position,
 * so the order of its rows must agree with the rId values written into the markup. The helpers
 * insert text without escaping it, so what they are given must already be valid XML content.
 */
#include "report/default_templates.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <span>
#include <string>

#include "report/report_names.h"
#include "zip/archive_writer.h"

namespace kestrix {

namespace {

// An XML declaration must be the very first thing in a part, so each part builder starts its
// string with this.
constexpr char kXmlHead[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
// Serves twice: as the namespace bound to the r: prefix and as the stem of each relationship type.
// It has no trailing slash because Relationships adds one, and the namespace must match exactly.
constexpr char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The picture a placeholder shows until a report replaces it: a grey frame crossed.
QByteArray PlaceholderPng() {
  // 160 x 120 has the same 4:3 shape as the workbook's picture frames. The document's frames are
  // 3:2 and square, so there the image is stretched.
  QImage image(160, 120, QImage::Format_RGB32);
  image.fill(QColor(0xE0, 0xE0, 0xE0));
  QPainter painter(&image);
  painter.setPen(QColor(0x80, 0x80, 0x80));
  // With a one-pixel pen drawRect reaches x + width and y + height, so 159 and 119 put the frame
  // on the last column and row of the image.
  painter.drawRect(0, 0, 159, 119);
  painter.drawLine(0, 0, 159, 119);
  painter.drawLine(0, 119, 159, 0);
  // Painting must have ended before the image is encoded below.
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// Ids count up from rId1 in the order of the rows: the second row becomes rId2. Each target is
// relative to the folder of the part that owns the relationships, or to the package root for
// _rels/.rels.
std::string Relationships(std::initializer_list<std::pair<const char*, const char*>> rows) {
  std::string xml = std::string(kXmlHead) + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  int id = 1;
  for (const auto& [type, target] : rows)
    xml += "<Relationship Id=\"rId" + std::to_string(id++) + "\" Type=\"" + kRelNs + "/" + type + "\" Target=\"" +
           target + "\"/>";
  return xml + "</Relationships>";
}

// The Default entries type parts by extension, and an Override takes precedence for one part.
// Override names start with a slash, unlike the archive paths. The type given is only the tail
// after the common prefix, so "drawing+xml" ends as
// application/vnd.openxmlformats-officedocument.drawing+xml.
std::string ContentTypes(std::initializer_list<std::pair<const char*, const char*>> overrides) {
  std::string xml = std::string(kXmlHead) +
                    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                    R"(<Default Extension="xml" ContentType="application/xml"/>)"
                    R"(<Default Extension="png" ContentType="image/png"/>)";
  for (const auto& [part, type] : overrides)
    xml += std::string("<Override PartName=\"") + part + "\" ContentType=\"application/vnd.openxmlformats-officedocument." +
           type + "\"/>";
  return xml + "</Types>";
}

// The length is passed explicitly because zip data contains zero bytes, at which a plain C string
// would end.
QByteArray Package(std::span<const zip::EntryData> parts) {
  const std::string bytes = zip::WriteArchive(parts);
  return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// One paragraph of plain text.
std::string Paragraph(const char* text) {
  // Without xml:space="preserve" a reader may drop leading and trailing blanks. An empty text
  // still gives a paragraph, which DocumentXml uses as a spacer.
  return std::string(R"(<w:p><w:r><w:t xml:space="preserve">)") + text + "</w:t></w:r></w:p>";
}

// A table cell must hold at least one block such as a paragraph, which is why the text is wrapped
// and not put in directly.
std::string Cell(int width, const char* text) {
  return "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(width) + R"(" w:type="dxa"/></w:tcPr>)" + Paragraph(text) +
         "</w:tc>";
}

// Widths are in twentieths of a point. The total of 9000 is split evenly, so two columns get 4500
// each. The column count must be above zero, and each row should hold that many texts, since the
// grid is written from the count and the cells from the rows.
std::string Table(std::initializer_list<std::initializer_list<const char*>> rows, int columns) {
  const int width = 9000 / columns;
  std::string xml = R"(<w:tbl><w:tblPr><w:tblW w:w="9000" w:type="dxa"/><w:tblBorders>)"
                    R"(<w:top w:val="single" w:sz="4" w:space="0" w:color="000000"/>)"
                    R"(<w:left w:val="single" w:sz="4" w:space="0" w:color="000000"/>)"
                    R"(<w:bottom w:val="single" w:sz="4" w:space="0" w:color="000000"/>)"
                    R"(<w:right w:val="single" w:sz="4" w:space="0" w:color="000000"/>)"
                    R"(<w:insideH w:val="single" w:sz="4" w:space="0" w:color="000000"/>)"
                    R"(<w:insideV w:val="single" w:sz="4" w:space="0" w:color="000000"/>)"
                    R"(</w:tblBorders></w:tblPr><w:tblGrid>)";
  for (int c = 0; c < columns; ++c) xml += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
  xml += "</w:tblGrid>";
  for (const auto& row : rows) {
    xml += "<w:tr>";
    for (const char* text : row) xml += Cell(width, text);
    xml += "</w:tr>";
  }
  return xml + "</w:tbl>";
}

// Sizes are in EMU, 914400 to the inch, so 2743200 is 3 inches. They repeat the extent of the
// enclosing inline or anchor element, and both must be changed together. The embed id rId1 is the
// image, the sole relationship of the document part.
std::string PictureGraphic(int id, long cx, long cy) {
  const std::string size = "cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"";
  return R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
         "<pic:nvPicPr><pic:cNvPr id=\"" + std::to_string(id) + R"(" name="placeholder.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
         R"(<pic:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
         R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext )" + size +
         R"(/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>)";
}

// 3 x 2 inches inline, 2 x 2 inches floating at 3.5 inches from the column's edge.
std::string InlinePicture() {
  // The placeholder sits in the title attribute of docPr, not in any visible text. The docPr ids,
  // 1 here and 2 for the floating picture, must differ within the document.
  return R"(<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">)"
         R"(<wp:extent cx="2743200" cy="1828800"/><wp:docPr id="1" name="Picture 1" title="{{IP1}}"/>)" +
         PictureGraphic(1, 2743200, 1828800) + "</wp:inline></w:drawing></w:r></w:p>";
}

// The schema fixes the order of the anchor's children: positions, extent, effectExtent, wrapping,
// docPr, frame properties, then the graphic. The offset of 3200400 is 3.5 inches, and the 114300
// on either side keeps the wrapped text an eighth of an inch away.
std::string FloatingPicture() {
  return R"(<w:p><w:r><w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" )"
         R"(relativeHeight="1" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>)"
         R"(<wp:positionH relativeFrom="column"><wp:posOffset>3200400</wp:posOffset></wp:positionH>)"
         R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>)"
         R"(<wp:extent cx="1828800" cy="1828800"/><wp:effectExtent l="0" t="0" r="0" b="0"/>)"
         R"(<wp:wrapSquare wrapText="bothSides"/><wp:docPr id="2" name="Picture 2" title="{{IP2}}"/>)"
         R"(<wp:cNvGraphicFramePr/>)" +
         PictureGraphic(2, 1828800, 1828800) + "</wp:anchor></w:drawing></w:r></w:p>";
}

// The root declares the prefixes that the fragments use without declaring them. The empty
// paragraph between the two tables keeps a word processor from joining them into one. The page is
// A4 with one-inch margins, which leaves 11906 - 2 * 1440 = 9026 for the tables of 9000. The
// section properties must stay the last child of the body.
std::string DocumentXml() {
  return std::string(kXmlHead) +
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r=")" + kRelNs +
         R"(" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
         R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
         R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)" +
         Paragraph("Report of {{YYYY}}-{{mm}}-{{DD}} {{HH}}:{{MM}}:{{SS}}") +
         Paragraph("{{SD}} ({{LD}}), day {{D}} of month {{m}} of '{{YY}}") +
         Paragraph("Length unit: {{LU}} ({{lu}}); area unit: {{SU}} ({{su}}); angle unit: {{AU}} ({{au}})") +
         Paragraph("First value: {{MT.1.1.2}}; last value: {{MT.1.-1.2}}") + Table({{"{{MH}}"}, {"{{MT}}"}}, 1) +
         Paragraph("") + Table({{"Row", "{{MT.1.1}}"}, {"Sheet", "{{MT.1}}"}}, 2) + InlinePicture() + FloatingPicture() +
         R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
         R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/>)"
         "</w:sectPr></w:body></w:document>";
}

// Cells refer to these texts by index, so inserting or moving one means renumbering the second
// column of kWorkbookCells.
constexpr const char* kWorkbookStrings[] = {
    "Report of {{YYYY}}-{{mm}}-{{DD}} {{HH}}:{{MM}}:{{SS}}",
    "{{SD}} ({{LD}}), day {{D}} of month {{m}} of '{{YY}}",
    "Length unit: {{LU}} ({{lu}}); area unit: {{SU}} ({{su}}); angle unit: {{AU}} ({{au}})",
    "First value: {{MT.1.1.2}}; last value: {{MT.1.-1.2}}",
    "{{MH}}",
    "{{MT}}",
    "{{MT.1.1}}",
    "{{MT.1}}",
};
// (row, shared string, style): style 1 is bold.
constexpr int kWorkbookCells[][3] = {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}, {6, 4, 1},
                                     {7, 5, 0}, {10, 6, 0}, {12, 7, 1}};

// Rows must appear in ascending order, which the order of kWorkbookCells provides. The dimension
// A1:A12 is written by hand and has to follow when the last row changes.
std::string SheetXml() {
  std::string xml = std::string(kXmlHead) +
                    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r=")" +
                    kRelNs + R"("><dimension ref="A1:A12"/><sheetData>)";
  // The entry {6, 4, 1} becomes cell A6 with s="1" and the value 4, which t="s" marks as an index
  // into the shared strings, here "{{MH}}". Style 0 is what a cell without the attribute has, so
  // it is left out.
  for (const auto& [row, string, style] : kWorkbookCells) {
    const std::string r = std::to_string(row);
    xml += "<row r=\"" + r + "\"><c r=\"A" + r + "\"" + (style ? " s=\"1\"" : "") + " t=\"s\"><v>" +
           std::to_string(string) + "</v></c></row>";
  }
  return xml + R"(</sheetData><drawing r:id="rId1"/></worksheet>)";
}

// The count attribute means references from cells and uniqueCount means distinct texts. One number
// serves for both because each text is used by exactly one cell; a second cell using the same text
// would make them differ.
std::string SharedStringsXml() {
  const int count = int(std::size(kWorkbookStrings));
  std::string xml = std::string(kXmlHead) +
                    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count=")" +
                    std::to_string(count) + "\" uniqueCount=\"" + std::to_string(count) + "\">";
  for (const char* text : kWorkbookStrings) xml += std::string(R"(<si><t xml:space="preserve">)") + text + "</t></si>";
  return xml + "</sst>";
}

// The anchor fixes only the top left cell, and the size comes from ext, so resizing columns does
// not stretch the picture. Column numbers start at zero: 4 is column E and 8 is column I. The
// frame is 2 x 1.5 inches and is stated twice, in the anchor and in the shape.
std::string DrawingPicture(int id, int column, const char* title) {
  const std::string n = std::to_string(id);
  return "<xdr:oneCellAnchor><xdr:from><xdr:col>" + std::to_string(column) +
         "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"
         R"(<xdr:ext cx="1828800" cy="1371600"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=")" + n + "\" name=\"Picture " + n +
         "\" title=\"" + title + R"("/><xdr:cNvPicPr><a:picLocks noChangeAspect="1"/></xdr:cNvPicPr></xdr:nvPicPr>)"
         R"(<xdr:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>)"
         R"(<xdr:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1828800" cy="1371600"/></a:xfrm>)"
         R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor>)";
}

// Both pictures embed rId1, so one image part serves the two, while their own ids, 2 and 3, must
// be distinct within the drawing.
std::string DrawingXml() {
  return std::string(kXmlHead) +
         R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing")"
         R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r=")" +
         kRelNs + "\">" + DrawingPicture(2, 4, "{{IP1}}") + DrawingPicture(3, 8, "{{IP2}}") + "</xdr:wsDr>";
}

// A cell's style number is an index into cellXfs: entry 1 picks fontId 1, the bold font. The two
// fills are the ones spreadsheet programs expect in the first two places, even though the cells
// use just the first. The count attributes must follow any change to their lists.
constexpr char kStyles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";

}  // namespace

// The relationships of a part live in a _rels folder beside it, under the part's name plus
// ".rels". The target "media/image1.png" is resolved from word/, giving word/media/image1.png, so
// moving a part means changing its path, its target and its override.
QByteArray DefaultDocumentTemplate() {
  const QByteArray png = PlaceholderPng();
  const zip::EntryData parts[] = {
      {"[Content_Types].xml", ContentTypes({{"/word/document.xml", "wordprocessingml.document.main+xml"}})},
      {"_rels/.rels", Relationships({{"officeDocument", "word/document.xml"}})},
      {"word/document.xml", DocumentXml()},
      {"word/_rels/document.xml.rels", Relationships({{"image", "media/image1.png"}})},
      {"word/media/image1.png", png.toStdString()},
  };
  return Package(parts);
}

// The worksheet has to come first in the workbook's relationships, because the sheet element names
// rId1. From there the chain runs from sheet to drawing to image, with "../" targets since those
// parts sit in sibling folders below xl/.
QByteArray DefaultWorkbookTemplate() {
  const QByteArray png = PlaceholderPng();
  const zip::EntryData parts[] = {
      {"[Content_Types].xml", ContentTypes({{"/xl/workbook.xml", "spreadsheetml.sheet.main+xml"},
                                            {"/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml"},
                                            {"/xl/styles.xml", "spreadsheetml.styles+xml"},
                                            {"/xl/sharedStrings.xml", "spreadsheetml.sharedStrings+xml"},
                                            {"/xl/drawings/drawing1.xml", "drawing+xml"}})},
      {"_rels/.rels", Relationships({{"officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml",
       std::string(kXmlHead) + R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r=")" +
           kRelNs + R"("><sheets><sheet name="Report" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels", Relationships({{"worksheet", "worksheets/sheet1.xml"},
                                                    {"styles", "styles.xml"},
                                                    {"sharedStrings", "sharedStrings.xml"}})},
      {"xl/styles.xml", kStyles},
      {"xl/sharedStrings.xml", SharedStringsXml()},
      {"xl/worksheets/sheet1.xml", SheetXml()},
      {"xl/worksheets/_rels/sheet1.xml.rels", Relationships({{"drawing", "../drawings/drawing1.xml"}})},
      {"xl/drawings/drawing1.xml", DrawingXml()},
      {"xl/drawings/_rels/drawing1.xml.rels", Relationships({{"image", "../media/image1.png"}})},
      {"xl/media/image1.png", png.toStdString()},
  };
  return Package(parts);
}

// The first and last files carry the same document bytes, built once, and differ only in name. The
// product text goes into the file names unchanged.
std::vector<std::pair<QString, QByteArray>> DefaultTemplateFiles(const QString& product) {
  const QByteArray document = DefaultDocumentTemplate();
  return {
      {product + QStringLiteral(".docx"), document},
      {product + QStringLiteral(".xlsx"), DefaultWorkbookTemplate()},
      // A name with letters beyond ASCII and an ampersand, shipped encoded.
      {EncodedTemplateName(QStringLiteral("Maß & Zahl.docx")), document},
  };
}

}  // namespace kestrix
