/*
 * Builds a one-sheet xlsx workbook in memory and returns it as the bytes of a zip archive. The
 * setters check their input and store cells, column widths and at most one picture, all with rows
 * and columns counted from 0. Package then writes each XML part from that state, adds the
 * picture's parts through AddPictureParts when there is one, and hands the list to the zip writer.
 * The parts refer to each other by relationship ids and part names spelled out in several places,
 * so a change to one of them has to be made in its partners too.
 */
#include "office/xlsx_workbook.h"

#include <QLocale>
#include <QXmlStreamWriter>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "office/package.h"
#include "zip/archive_writer.h"

namespace office {
namespace {

// The sheet limits of the xlsx format, 2^20 rows and 2^14 columns, so the last cell is XFD1048576,
// here row 1048575 and column 16383.
constexpr int kRows = 1048576;
constexpr int kColumns = 16384;
constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

bool InSheet(int row, int column) { return row >= 0 && row < kRows && column >= 0 && column < kColumns; }

// One XML part, written with its declaration.
template <typename Body>
std::string Part(Body&& body) {
  // The writer encodes into this buffer as UTF-8. The body has only to write the root element and
  // its content, since the declaration and the end of the document are added around it.
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.writeStartDocument(QStringLiteral("1.0"), true);
  body(xml);
  xml.writeEndDocument();
  return bytes.toStdString();
}

// Holds bare pointers, which is enough because the callers pass string literals.
struct Relationship {
  const char* type;  // after .../officeDocument/2006/relationships/
  const char* target;
};

// A relationships part; the ids are rId1, rId2, ... in the order given.
std::string RelationshipsPart(std::initializer_list<Relationship> relationships) {
  return Part([&](QXmlStreamWriter& xml) {
    xml.writeStartElement(QStringLiteral("Relationships"));
    xml.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"));
    // The numbering follows the list, so its order matters: code elsewhere refers to rId1 by that
    // text, and putting another entry first would make those references point at the wrong part.
    int id = 0;
    for (const Relationship& r : relationships) {
      xml.writeEmptyElement(QStringLiteral("Relationship"));
      xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(++id));
      xml.writeAttribute(QStringLiteral("Type"), QString::fromLatin1(kRel) + '/' + QString::fromLatin1(r.type));
      xml.writeAttribute(QStringLiteral("Target"), QString::fromLatin1(r.target));
    }
    xml.writeEndElement();
  });
}

}  // namespace

// The drawing that places the picture, its relationships and the picture itself.
void XlsxWorkbook::AddPictureParts(std::vector<zip::EntryData>& parts) const {
  // An inch has 72 points and 914400 EMU, hence 12700 EMU to the point. A picture 72 points wide
  // gets cx 914400, and with sizes below 1e7 points, as SetPicture demands, the product fits
  // easily in 64 bits.
  constexpr double kEmuPerPoint = 12700;
  const QString cx = QString::number(std::llround(picture_->width * kEmuPerPoint));
  const QString cy = QString::number(std::llround(picture_->height * kEmuPerPoint));
  // Targets are relative to the folder of the part that owns the relationships: from
  // xl/worksheets, ../drawings/drawing1.xml leads to xl/drawings/drawing1.xml. This rId1 is the
  // one the sheet's drawing element names.
  parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels", RelationshipsPart({{"drawing", "../drawings/drawing1.xml"}})});
  parts.push_back({"xl/drawings/_rels/drawing1.xml.rels", RelationshipsPart({{"image", "../media/image1.png"}})});
  parts.push_back({"xl/drawings/drawing1.xml", Part([&](QXmlStreamWriter& xml) {
                     const QString xdr = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing");
                     const QString a = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
                     // Declared before any element is open, so the three prefixes land on the root
                     // element that follows and hold for the whole part.
                     xml.writeNamespace(xdr, QStringLiteral("xdr"));
                     xml.writeNamespace(a, QStringLiteral("a"));
                     xml.writeNamespace(QString::fromLatin1(kRel), QStringLiteral("r"));
                     xml.writeStartElement(xdr, QStringLiteral("wsDr"));
                     // This kind of anchor pins only the top left corner and states the size
                     // itself, so the picture keeps its size whatever the widths and heights of
                     // the cells under it.
                     xml.writeStartElement(xdr, QStringLiteral("oneCellAnchor"));
                     xml.writeStartElement(xdr, QStringLiteral("from"));
                     // Drawing anchors count columns and rows from 0, so the stored indexes go in
                     // unchanged, unlike the sheet's own row and column numbers, which need 1
                     // added.
                     xml.writeTextElement(xdr, QStringLiteral("col"), QString::number(picture_->column));
                     xml.writeTextElement(xdr, QStringLiteral("colOff"), QStringLiteral("0"));
                     xml.writeTextElement(xdr, QStringLiteral("row"), QString::number(picture_->row));
                     xml.writeTextElement(xdr, QStringLiteral("rowOff"), QStringLiteral("0"));
                     xml.writeEndElement();
                     xml.writeEmptyElement(xdr, QStringLiteral("ext"));
                     xml.writeAttribute(QStringLiteral("cx"), cx);
                     xml.writeAttribute(QStringLiteral("cy"), cy);
                     xml.writeStartElement(xdr, QStringLiteral("pic"));
                     xml.writeStartElement(xdr, QStringLiteral("nvPicPr"));
                     xml.writeEmptyElement(xdr, QStringLiteral("cNvPr"));
                     xml.writeAttribute(QStringLiteral("id"), QStringLiteral("2"));
                     xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Picture 1"));
                     xml.writeStartElement(xdr, QStringLiteral("cNvPicPr"));
                     xml.writeEmptyElement(a, QStringLiteral("picLocks"));
                     xml.writeAttribute(QStringLiteral("noChangeAspect"), QStringLiteral("1"));
                     xml.writeEndElement();
                     xml.writeEndElement();
                     xml.writeStartElement(xdr, QStringLiteral("blipFill"));
                     xml.writeEmptyElement(a, QStringLiteral("blip"));
                     // The id is looked up in the drawing's own relationships, where rId1 is the
                     // image, not in those of the sheet.
                     xml.writeAttribute(QString::fromLatin1(kRel), QStringLiteral("embed"), QStringLiteral("rId1"));
                     xml.writeStartElement(a, QStringLiteral("stretch"));
                     xml.writeEmptyElement(a, QStringLiteral("fillRect"));
                     xml.writeEndElement();
                     xml.writeEndElement();
                     xml.writeStartElement(xdr, QStringLiteral("spPr"));
                     xml.writeStartElement(a, QStringLiteral("xfrm"));
                     xml.writeEmptyElement(a, QStringLiteral("off"));
                     xml.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
                     xml.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
                     // The same size as in the anchor's ext, repeated for the shape in the drawing
                     // namespace; the two should stay equal.
                     xml.writeEmptyElement(a, QStringLiteral("ext"));
                     xml.writeAttribute(QStringLiteral("cx"), cx);
                     xml.writeAttribute(QStringLiteral("cy"), cy);
                     xml.writeEndElement();
                     xml.writeStartElement(a, QStringLiteral("prstGeom"));
                     xml.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
                     xml.writeEmptyElement(a, QStringLiteral("avLst"));
                     xml.writeEndElement();
                     xml.writeEndElement();
                     xml.writeEndElement();
                     // Has nothing to say, but the schema requires it at the end of an anchor.
                     xml.writeEmptyElement(xdr, QStringLiteral("clientData"));
                     xml.writeEndElement();
                     xml.writeEndElement();
                   })});
  parts.push_back({"xl/media/image1.png", picture_->png.toStdString()});
}

// Throws on a bad name, so an existing workbook holds one that passed. A name of 31 UTF-16 units
// is accepted and one of 32 refused. A name that XmlSafe would alter is refused instead of being
// changed silently, which is why Package can write sheet_ as it is.
XlsxWorkbook::XlsxWorkbook(const QString& sheetName) : sheet_(sheetName) {
  static const QString forbidden = QStringLiteral("[]:*?/\\");
  bool bad = sheetName.isEmpty() || sheetName.size() > 31 || sheetName.startsWith('\'') || sheetName.endsWith('\'') ||
             XmlSafe(sheetName) != sheetName;
  for (const QChar c : sheetName) bad = bad || forbidden.contains(c);
  if (bad) throw std::invalid_argument("xlsx: the sheet name \"" + sheetName.toStdString() + "\" is not allowed");
}

// Replaces whatever the cell held, text or number. Outside the sheet it returns false and changes
// nothing. The text is stored as given and passes through XmlSafe only when Package writes it.
bool XlsxWorkbook::SetText(int row, int column, const QString& text) {
  if (!InSheet(row, column)) return false;
  cells_[{row, column}] = text;
  return true;
}

bool XlsxWorkbook::SetNumber(int row, int column, double value) {
  // NaN and the infinities are refused, as a numeric cell has no way to write them.
  if (!InSheet(row, column) || !std::isfinite(value)) return false;
  cells_[{row, column}] = value;
  return true;
}

bool XlsxWorkbook::SetColumnWidth(int column, double characters) {
  // Row 0 is passed only to reuse the column check. The range test is written as a negated
  // "inside", so NaN, for which both comparisons are false, is refused as well.
  if (!InSheet(0, column) || !(characters > 0 && characters <= 255)) return false;
  widths_[column] = characters;
  return true;
}

// Width and height are in points. A second successful call replaces the first picture, while a
// refused one leaves the earlier picture in place.
bool XlsxWorkbook::SetPicture(const QByteArray& png, int row, int column, double width, double height) {
  const auto size = [](double v) { return std::isfinite(v) && v > 0 && v < 1e7; };
  if (!InSheet(row, column) || png.isEmpty() || !size(width) || !size(height)) return false;
  picture_ = Picture{png, row, column, width, height};
  return true;
}

// Written backwards into one buffer: a report names every cell it writes.
QString XlsxWorkbook::CellName(int row, int column) {
  char16_t buffer[32];  // 7 letters, a sign and 20 digits at the most
  char16_t* const end = buffer + std::size(buffer);
  char16_t* at = end;
  // Widened before adding 1, so the largest int does not overflow.
  const long long number = static_cast<long long>(row) + 1;
  // Out of range rows still get a name: row -5 gives number -4, magnitude 4 and the text "-4".
  // Negating as unsigned avoids signed overflow.
  unsigned long long magnitude = number < 0 ? 0ull - static_cast<unsigned long long>(number) : number;
  // The body runs at least once, so a number of 0 still yields a digit.
  do {
    *--at = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) *--at = u'-';
  // Column letters have no zero digit, so 1 is taken off before each remainder and division.
  // Column 27 starts with c = 28: 27 % 26 gives B, 27 / 26 leaves 1, which gives A, so row 4 reads
  // AB5. A negative column yields no letters.
  for (long long c = static_cast<long long>(column) + 1; c > 0; c = (c - 1) / 26) *--at = char16_t(u'A' + (c - 1) % 26);
  // The constructor copies the characters, so the local buffer may go away.
  return QString(reinterpret_cast<const QChar*>(at), end - at);
}

// Reads the state without changing it, so it can be called again after further setters.
QByteArray XlsxWorkbook::Package() const {
  std::vector<zip::EntryData> parts;
  parts.push_back({"[Content_Types].xml", Part([this](QXmlStreamWriter& xml) {
                     xml.writeStartElement(QStringLiteral("Types"));
                     xml.writeDefaultNamespace(
                         QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
                     // Types by file extension. The png entry stays even without a picture, and
                     // the relationships parts need no line of their own.
                     const std::pair<const char*, const char*> defaults[] = {
                         {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
                         {"xml", "application/xml"}, {"png", "image/png"}};
                     for (const auto& [ext, type] : defaults) {
                       xml.writeEmptyElement(QStringLiteral("Default"));
                       xml.writeAttribute(QStringLiteral("Extension"), QString::fromLatin1(ext));
                       xml.writeAttribute(QStringLiteral("ContentType"), QString::fromLatin1(type));
                     }
                     // Without these, the parts would count as plain application/xml. Part names
                     // here begin with a slash, while the archive entries below do not.
                     const std::pair<const char*, const char*> overrides[] = {
                         {"/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
                         {"/xl/worksheets/sheet1.xml",
                          "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"},
                         {"/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"}};
                     for (const auto& [name, type] : overrides) {
                       xml.writeEmptyElement(QStringLiteral("Override"));
                       xml.writeAttribute(QStringLiteral("PartName"), QString::fromLatin1(name));
                       xml.writeAttribute(QStringLiteral("ContentType"), QString::fromLatin1(type));
                     }
                     // The picture is tested in three places: here, at the sheet's drawing element
                     // and before AddPictureParts. They have to agree, or the package would name a
                     // part it does not contain.
                     if (picture_) {
                       xml.writeEmptyElement(QStringLiteral("Override"));
                       xml.writeAttribute(QStringLiteral("PartName"), QStringLiteral("/xl/drawings/drawing1.xml"));
                       xml.writeAttribute(QStringLiteral("ContentType"),
                                          QStringLiteral("application/vnd.openxmlformats-officedocument.drawing+xml"));
                     }
                     xml.writeEndElement();
                   })});
  // The entry point: a reader finds the workbook part through this relationship.
  parts.push_back({"_rels/.rels", RelationshipsPart({{"officeDocument", "xl/workbook.xml"}})});
  parts.push_back({"xl/workbook.xml", Part([this](QXmlStreamWriter& xml) {
                     xml.writeStartElement(QStringLiteral("workbook"));
                     xml.writeDefaultNamespace(QString::fromLatin1(kMain));
                     xml.writeNamespace(QString::fromLatin1(kRel), QStringLiteral("r"));
                     xml.writeStartElement(QStringLiteral("sheets"));
                     xml.writeEmptyElement(QStringLiteral("sheet"));
                     xml.writeAttribute(QStringLiteral("name"), sheet_);
                     xml.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
                     // Matches the worksheet, which is first in the workbook's relationships
                     // written next.
                     xml.writeAttribute(QString::fromLatin1(kRel), QStringLiteral("id"), QStringLiteral("rId1"));
                     xml.writeEndElement();
                     xml.writeEndElement();
                   })});
  parts.push_back({"xl/_rels/workbook.xml.rels",
                   RelationshipsPart({{"worksheet", "worksheets/sheet1.xml"}, {"styles", "styles.xml"}})});
  // The one default style every reader expects to find.
  parts.push_back({"xl/styles.xml",
                   std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                               R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                               R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
                               R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills>)"
                               R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
                               R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
                               R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
                               R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
                               R"(</styleSheet>)")});
  // The children keep the order the schema sets: sheetFormatPr, cols, sheetData, drawing. A new
  // element has to go in at its proper place.
  parts.push_back({"xl/worksheets/sheet1.xml", Part([this](QXmlStreamWriter& xml) {
                     xml.writeStartElement(QStringLiteral("worksheet"));
                     xml.writeDefaultNamespace(QString::fromLatin1(kMain));
                     xml.writeNamespace(QString::fromLatin1(kRel), QStringLiteral("r"));
                     xml.writeEmptyElement(QStringLiteral("sheetFormatPr"));
                     xml.writeAttribute(QStringLiteral("defaultRowHeight"), QString::number(kDefaultRowHeight));
                     // A cols element must hold at least one col, so it is left out when no width
                     // was set.
                     if (!widths_.empty()) {
                       xml.writeStartElement(QStringLiteral("cols"));
                       for (const auto& [column, width] : widths_) {
                         xml.writeEmptyElement(QStringLiteral("col"));
                         // The range is one column wide and counts from 1: index 2 gives min 3 and
                         // max 3.
                         xml.writeAttribute(QStringLiteral("min"), QString::number(column + 1));
                         xml.writeAttribute(QStringLiteral("max"), QString::number(column + 1));
                         xml.writeAttribute(QStringLiteral("width"), QString::number(width, 'g', 6));
                         xml.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
                       }
                       xml.writeEndElement();
                     }
                     xml.writeStartElement(QStringLiteral("sheetData"));
                     // No row is open yet; -1 is free for this since stored rows start at 0.
                     int openRow = -1;
                     // Relies on the cells coming sorted by row and then column. Cells at (0,0),
                     // (0,2) and (3,1) give row 1 with A1 and C1, then row 4 with B4; rows without
                     // cells are not written.
                     for (const auto& [at, value] : cells_) {
                       if (at.first != openRow) {
                         if (openRow >= 0) xml.writeEndElement();
                         xml.writeStartElement(QStringLiteral("row"));
                         xml.writeAttribute(QStringLiteral("r"), QString::number(at.first + 1));
                         openRow = at.first;
                       }
                       xml.writeStartElement(QStringLiteral("c"));
                       // No style index follows, so the cell takes the first and only cellXfs
                       // entry.
                       xml.writeAttribute(QStringLiteral("r"), CellName(at.first, at.second));
                       if (const double* number = std::get_if<double>(&value)) {
                         // The shortest form that reads back as the same double.
                         xml.writeTextElement(QStringLiteral("v"), QString::number(*number, 'g', QLocale::FloatingPointShortest));
                       } else {
                         // The text sits in the cell itself, so no shared strings part is needed.
                         // Being marked as a string, "007" keeps its zeros and "=A1" is not a
                         // formula. The attribute has to come before the child elements, while the
                         // start tag is still open.
                         xml.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                         xml.writeStartElement(QStringLiteral("is"));
                         xml.writeStartElement(QStringLiteral("t"));
                         // Keeps leading and trailing spaces, which a reader may otherwise drop.
                         xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                         // The writer escapes characters such as < and & itself.
                         xml.writeCharacters(XmlSafe(std::get<QString>(value)));
                         xml.writeEndElement();
                         xml.writeEndElement();
                       }
                       xml.writeEndElement();
                     }
                     // Closes the last row. With no cells nothing was opened, and an extra end
                     // here would close sheetData too early.
                     if (openRow >= 0) xml.writeEndElement();
                     xml.writeEndElement();
                     if (picture_) {
                       xml.writeEmptyElement(QStringLiteral("drawing"));
                       xml.writeAttribute(QString::fromLatin1(kRel), QStringLiteral("id"), QStringLiteral("rId1"));
                     }
                     xml.writeEndElement();
                   })});
  if (picture_) AddPictureParts(parts);
  const std::string archive = zip::WriteArchive(parts);
  // The length is passed along because the archive can contain zero bytes.
  return QByteArray(archive.data(), qsizetype(archive.size()));
}

}  // namespace office
