// The workbook halves of the placeholder fuzz target: the input is the first
// worksheet ('W'), the shared strings ('S') or the first worksheet's drawing ('P') of a
// workbook whose other parts are fixed: strings holding stamp, cell and table
// placeholders, a worksheet showing them with formatted cells, a merge and a picture
// drawing, and pictures titled as placeholders over two images.
#include <QStringList>

#include "office/workbook_builder.h"
#include "office/workbook_fill.h"
#include "report_placeholder_fuzz.h"

namespace {



constexpr char kSheet[] = "xl/worksheets/sheet1.xml";
constexpr char kStrings[] = "xl/sharedStrings.xml";
constexpr char kDrawing[] = "xl/drawings/drawing1.xml";

std::string DrawingPicture(int column, int row, const char* title, const char* embed) {
  const std::string from = "<xdr:from><xdr:col>" + std::to_string(column) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
                           std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>";
  return "<xdr:oneCellAnchor>" + from + R"(<xdr:ext cx="635000" cy="1270000"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="P" title=")" +
         title + R"("/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=")" + embed +
         R"("/><a:srcRect l="10"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm><a:off x="0" y="0"/>)"
         R"(<a:ext cx="635000" cy="1270000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>)"
         "<xdr:clientData/></xdr:oneCellAnchor>";
}

const office::Package& WorkbookPackage() {
  static const office::Package package = [] {
    office::testing::WorkbookTemplate book;
    book.strings = "<si><t>{{MT.2}}</t></si><si><t>{{MH}}</t></si><si><t>Year {{YYYY}}, {{MT.1.-1.2}}</t></si>"
                   "<si><r><rPr><b/></rPr><t>{{MT.1</t></r><r><t xml:space=\"preserve\">.1.3}} </t></r></si><si><t>{{MT}}</t></si>";
    book.sheets = {R"(<sheetData><row r="1"><c r="A1" t="s"><v>2</v></c><c r="B1" t="s"><v>3</v></c></row>)"
                   R"(<row r="3"><c r="B3" t="s" s="1"><v>1</v></c></row>)"
                   R"(<row r="5" ht="20" customHeight="1"><c r="A5" t="s" s="1"><v>0</v></c><c r="B5" s="2"/></row>)"
                   R"(<row r="7"><c r="A7" t="s"><v>4</v></c><c r="B7" t="s"><v>2</v></c></row></sheetData>)"
                   R"(<mergeCells count="1"><mergeCell ref="A9:B9"/></mergeCells>)",
                   R"(<sheetData><row r="1"><c r="A1" t="s"><v>2</v></c></row></sheetData>)"};
    book.drawing = DrawingPicture(1, 2, "{{IP2}}", "rId1") + DrawingPicture(4, 10, "{{IP1}}", "rId1") + DrawingPicture(1, 20, "{{IP3}}", "rId2");
    office::Result<office::Package> opened = office::Package::FromBytes(office::testing::BuildPackage(office::testing::XlsxParts(book)));
    report_fuzz::Require(opened.ok());
    return opened.value;
  }();
  return package;
}

void FillWorkbookPart(const char* part, std::span<const uint8_t> xml) {
  office::Package package = WorkbookPackage();
  package.WritePart(QString::fromLatin1(part), QByteArray(reinterpret_cast<const char*>(xml.data()), qsizetype(xml.size())));
  const office::Package before = package;
  const office::Error e = office::FillWorkbook(package, report_fuzz::FixedValues());
  if (!e.ok()) {
    // Refused: said why, and nothing changed.
    report_fuzz::Require(!e.message.isEmpty());
    report_fuzz::Require(package.PartNames() == before.PartNames());
    for (const QString& name : before.PartNames()) report_fuzz::Require(package.ReadPart(name).value == before.ReadPart(name).value);
    return;
  }
  // Every XML part the fill wrote parses; a package a reader took whole stays whole.
  for (const QString& name : package.PartNames()) {
    if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels"))) continue;
    if (before.HasPart(name) && before.ReadPart(name).value == package.ReadPart(name).value) continue;
    report_fuzz::Require(package.ReadXml(name).ok());
  }
  if (before.Check().ok()) report_fuzz::Require(package.Check().ok());
  const office::Result<QByteArray> saved = package.Save();
  report_fuzz::Require(saved.ok() && office::Package::FromBytes(saved.value).ok());
}

[[maybe_unused]] const bool kWorksheet =
    report_fuzz::RegisterHalf('W', [](std::span<const uint8_t> xml) { FillWorkbookPart(kSheet, xml); });
[[maybe_unused]] const bool kSharedStrings =
    report_fuzz::RegisterHalf('S', [](std::span<const uint8_t> xml) { FillWorkbookPart(kStrings, xml); });
[[maybe_unused]] const bool kPictures =
    report_fuzz::RegisterHalf('P', [](std::span<const uint8_t> xml) { FillWorkbookPart(kDrawing, xml); });

}  // namespace
