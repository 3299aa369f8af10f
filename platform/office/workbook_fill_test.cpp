/*
 * Fills small workbooks built in memory and compares what a reader then finds in them with
 * expected cells, formats, heights, merges and pictures. A test describes its template as XML
 * snippets; FillAll builds the package, runs FillWorkbook, saves and reopens the result, then
 * hands the files of the whole batch to openpyxl in one call. A result is thus seen from two
 * sides, its parts through our own package class and its content through openpyxl. Cells are
 * addressed as "S1!A5", with the sheets counted from 1.
 */
#include "office/workbook_fill.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

#include "office/workbook_builder.h"
#include "office/worksheet_xml.h"
#include "office/xlsx_oracle.h"

namespace office {
namespace {

using testing::BuildPackage;
using testing::OracleWorkbook;
using testing::WorkbookTemplate;
using testing::XlsxParts;

// Two sheets of three reported columns: sheet 1 with two rows, sheet 2 with three.
ReportValues Values() {
  ReportValues values;
  // The month and minute stamps differ only in letter case, so a replacement that ignored case
  // would mix them up.
  values.stamps = {{"{{YYYY}}", "2005"}, {"{{mm}}", "03"}, {"{{MM}}", "09"}, {"{{lu}}", "µm"}};
  values.titles = {"No.", "Length", "Note"};
  // Row and column numbers in placeholders count from 1, so "{{MT.1.1.3}}" is the text full of
  // markup characters, which shows whether escaping works. Other values lie on the border between
  // number and text: "-4.25" is to become a number, while "=1+2" and "1e5" are to stay text.
  values.sheets = {
      {{"1", "12.5", "a<b & \"c\""}, {"2", "=1+2", "x"}},
      {{"1", "3", "p"}, {"2", "-4.25", "q"}, {"3", "1e5", "r"}},
  };
  return values;
}

QImage Solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB888);
  image.fill(colour);
  return image;
}

struct Filled {
  Error error;
  Package package;  // the saved package opened again
  OracleWorkbook read;
};

// Fills each template, saves it, opens the result again with our reader (which must
// find it whole) and with openpyxl.
std::vector<Filled> FillAll(const std::vector<std::pair<WorkbookTemplate, ReportValues>>& jobs) {
  std::vector<Filled> out(jobs.size());
  QTemporaryDir dir;
  QStringList paths;
  for (size_t i = 0; i < jobs.size(); ++i) {
    Result<Package> package = Package::FromBytes(BuildPackage(XlsxParts(jobs[i].first)));
    EXPECT_TRUE(package.ok()) << package.error.message.toStdString();
    out[i].error = FillWorkbook(package.value, jobs[i].second);
    const Result<QByteArray> saved = package.value.Save();
    EXPECT_TRUE(saved.ok()) << saved.error.message.toStdString();
    Result<Package> again = Package::FromBytes(saved.value);
    EXPECT_TRUE(again.ok()) << again.error.message.toStdString();
    const Error check = again.value.Check();
    EXPECT_TRUE(check.ok()) << check.message.toStdString();
    out[i].package = std::move(again.value);
    paths << dir.filePath(QStringLiteral("filled%1.xlsx").arg(i));
    // The file object ends with each pass of the loop, which flushes and closes the file, so
    // openpyxl finds complete files afterwards.
    QFile file(paths.back());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(saved.value);
  }
  std::vector<OracleWorkbook> read = testing::ReadWithOpenpyxl(paths);
  for (size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_TRUE(read[i].error.isEmpty()) << read[i].error.toStdString();
    out[i].read = std::move(read[i]);
  }
  return out;
}

Filled Fill(const WorkbookTemplate& book, const ReportValues& values) { return std::move(FillAll({{book, values}}).front()); }

// The text goes into the XML as it stands, so markup characters must come already escaped. The
// style is an index written as a string, and null leaves the attribute out.
std::string Inline(const char* cell, const char* text, const char* style = nullptr) {
  return std::string(R"(<c r=")") + cell + '"' + (style ? std::string(R"( s=")") + style + '"' : "") +
         R"( t="inlineStr"><is><t>)" + text + "</t></is></c>";
}
std::string Shared(const char* cell, int index) {
  return std::string(R"(<c r=")") + cell + R"(" t="s"><v>)" + std::to_string(index) + "</v></c>";
}

// (type, value) as openpyxl reads them: "s" text, "n" number; value as text.
std::pair<QString, QString> Read(const OracleWorkbook& book, const QString& cell) {
  // A cell that openpyxl did not report gives two empty strings. No expected pair looks like that,
  // since each names a type, so a missing cell fails the comparison.
  const auto it = book.cells.find(cell);
  if (it == book.cells.end()) return {};
  return {it->second.type, it->second.value.toVariant().toString()};
}

TEST(WorkbookFillTexts, StampsAndCellPlaceholdersFillTheActiveSheetOnly) {
  WorkbookTemplate book;
  book.activeTab = 1;
  // The second item splits one placeholder over three runs; joined, they read "{{MT.1.-2.3}} end
  // ". Item 2 is shown by B1 of the first sheet and by A4 of the second, so filling A4 must not
  // change what B1 shows.
  book.strings = "<si><t>Year {{YYYY}}, month {{mm}}, minute {{MM}}</t></si>"
                 "<si><r><rPr><b/></rPr><t>{{MT.1</t></r><r><t>.-2.</t></r><r><t xml:space=\"preserve\">3}} end </t></r></si>"
                 "<si><t>{{lu}}</t></si>";
  book.sheets = {
      "<sheetData><row r=\"1\">" + Inline("A1", "{{YYYY}}") + Shared("B1", 2) + "</row></sheetData>",
      "<sheetData><row r=\"1\">" + Shared("A1", 0) + "</row><row r=\"2\">" + Shared("A2", 1) + "</row><row r=\"3\">" +
          Inline("A3", "{{MT.1.-3.1}}") + Inline("B3", "{{MT.1.-1.2}}") + Inline("C3", "{{MT.1.1.3}}{{mm}}") +
          "</row><row r=\"4\">" + Shared("A4", 2) +
          R"(<c r="B4" t="str"><f>"{{YYYY}}"</f><v>{{YYYY}}</v></c><c r="C4"><v>7</v></c></row></sheetData>)",
  };
  const Filled filled = Fill(book, Values());
  ASSERT_TRUE(filled.error.ok()) << filled.error.message.toStdString();
  // Negative rows count from the end: with two rows in sheet 1, -2 is the first and -1 the second.
  // So "{{MT.1.-2.3}}" gives the third column of the first row and "{{MT.1.-1.2}}" gives "=1+2".
  // C3 shows that a cell placeholder and a stamp can share one cell.
  const std::tuple<const char*, const char*, const char*> expected[] = {
      {"S2!A1", "s", "Year 2005, month 03, minute 09"},  // case matters: mm month, MM minute
      {"S2!A2", "s", "a<b & \"c\" end "},                // split over three runs
      {"S2!A3", "s", "{{MT.1.-3.1}}"},                   // a two-row sheet has no row -3
      {"S2!B3", "s", "=1+2"},                            // text, never a formula
      {"S2!C3", "s", "a<b & \"c\"03"},
      {"S2!A4", "s", "µm"},                              // its own string now...
      {"S1!B1", "s", "{{lu}}"},                          // ...while the other sheet keeps the shared one
      {"S1!A1", "s", "{{YYYY}}"},                        // not the active sheet
      {"S2!B4", "f", "=\"{{YYYY}}\""},                  // formulas are left alone
      {"S2!C4", "n", "7"},
  };
  for (const auto& [cell, type, value] : expected)
    EXPECT_EQ(Read(filled.read, QString::fromLatin1(cell)), std::make_pair(QString::fromLatin1(type), QString::fromUtf8(value)))
        << cell;
  // The rich string keeps its runs' formats.
  const QByteArray strings = filled.package.ReadPart(QStringLiteral("xl/sharedStrings.xml")).value;
  EXPECT_TRUE(strings.contains("<rPr><b/></rPr>")) << strings.data();
}

TEST(WorkbookFillTexts, WithoutRowsOnlyTheStampsAreReplaced) {
  WorkbookTemplate book;
  book.sheets = {"<sheetData><row r=\"1\">" + Inline("A1", "{{YYYY}} {{MT.1.1.1}}") + Inline("B1", "{{MT}}") +
                 "</row></sheetData>"};
  ReportValues values = Values();
  // Two sheets exist but hold no rows, so what counts is the absence of rows, not of sheets.
  values.sheets = {{}, {}};
  const Filled filled = Fill(book, values);
  ASSERT_TRUE(filled.error.ok()) << filled.error.message.toStdString();
  EXPECT_EQ(Read(filled.read, "S1!A1").second, QStringLiteral("2005 {{MT.1.1.1}}"));
  EXPECT_EQ(Read(filled.read, "S1!B1").second, QStringLiteral("{{MT}}"));
}

// The first worksheet: "above" in A4, the placeholder row 5 with styled cells A5 (bold),
// B5 (bold, two decimals), C5 (a fill) and a height, "below" in A6, a merge A8:B8.
// `at` names the placeholder's cell; in row 5 it takes that row's cell.
WorkbookTemplate TableTemplate(const char* at, const char* placeholder) {
  // The maps keep rows and cells in ascending order wherever the placeholder falls. That matters
  // because ReadRows renumbers a row whose number is not above that of the row before it.
  std::map<int, std::map<int, std::string>> rows;
  rows[4][1] = Inline("A4", "above");
  rows[5][1] = R"(<c r="A5" s="1"/>)";
  rows[5][2] = R"(<c r="B5" s="2"/>)";
  rows[5][3] = R"(<c r="C5" s="3"/>)";
  rows[6][1] = Inline("A6", "below");
  rows[8][1] = Inline("A8", "merged");
  // `at` must be a valid cell name such as "AA5", because the parsed place is used without a
  // check.
  const CellPlace place = *ParseCellPlace(QString::fromLatin1(at));
  const char* style[] = {"", "1", "2", "3"};
  // This replaces the cell set above when both share a place, so at "A5" the placeholder takes
  // style 1. At "Y5" it adds a cell without a style, and at "A129" a whole new row.
  rows[place.row][place.column] = std::string(R"(<c r=")") + at + '"' +
                                  (place.row == 5 && place.column <= 3 ? std::string(R"( s=")") + style[place.column] + '"' : "") +
                                  R"( t="s"><v>0</v></c>)";
  std::string data = "<sheetData>";
  for (const auto& [row, cells] : rows) {
    data += "<row r=\"" + std::to_string(row) + '"' + (row == 5 ? R"( ht="20" customHeight="1")" : "") + '>';
    for (const auto& [column, cell] : cells) data += cell;
    data += "</row>";
  }
  data += R"(</sheetData><mergeCells count="1"><mergeCell ref="A8:B8"/></mergeCells>)";
  WorkbookTemplate book;
  book.sheets = {data};
  book.strings = std::string("<si><t>") + placeholder + "</t></si>";
  return book;
}

TEST(WorkbookFillTables, PlaceholdersExpandIntoRowsAndColumns) {
  using Cells = std::vector<std::tuple<const char*, const char*, const char*>>;
  struct Case {
    const char* name;
    const char* at;
    const char* placeholder;
    Cells cells;          // (cell, type, value) expected
    // "below" starts in row 6 and moves by the rows inserted, one fewer than the rows written:
    // three rows move it to 8, five to 10.
    int below;            // the row "below" moved to
    const char* merge;    // where the merge of row 8 went
  };
  // In "all five rows", sheet 1 fills rows 5 and 6 and sheet 2 rows 7 to 9, hence "x" in C6 and
  // "r" in C9. At Y5 the third value would land in AA and is dropped. Where nothing may expand,
  // the placeholder itself is expected back.
  const Case cases[] = {
      {"sheet 2's three rows in row 5", "A5", "{{MT.2}}",
       {{"A5", "n", "1"}, {"B5", "n", "3"}, {"C5", "s", "p"}, {"A6", "n", "2"}, {"B6", "n", "-4.25"}, {"C6", "s", "q"},
        {"A7", "n", "3"}, {"B7", "s", "1e5"}, {"C7", "s", "r"}, {"A4", "s", "above"}},
       8, "A10:B10"},
      {"all five rows", "A5", "{{MT}}",
       {{"A5", "n", "1"}, {"C6", "s", "x"}, {"B6", "s", "=1+2"}, {"A7", "n", "1"}, {"C9", "s", "r"}},
       10, "A12:B12"},
      {"one row in its own row", "A5", "{{MT.1.2}}", {{"A5", "n", "2"}, {"B5", "s", "=1+2"}, {"C5", "s", "x"}}, 6, "A8:B8"},
      {"titles rightwards", "B5", "{{MH}}", {{"B5", "s", "No."}, {"C5", "s", "Length"}, {"D5", "s", "Note"}}, 6, "A8:B8"},
      {"columns past Z are dropped", "Y5", "{{MT.1.1}}", {{"Y5", "n", "1"}, {"Z5", "n", "12.5"}}, 6, "A8:B8"},
      {"no sheet 3", "A5", "{{MT.3}}", {{"A5", "s", "{{MT.3}}"}}, 6, "A8:B8"},
      {"no row 3 of sheet 1", "A5", "{{MT.1.3}}", {{"A5", "s", "{{MT.1.3}}"}}, 6, "A8:B8"},
      {"row 129 is beyond the scan", "A129", "{{MT}}", {{"A129", "s", "{{MT}}"}}, 6, "A8:B8"},
      {"column AA is beyond the scan", "AA5", "{{MT}}", {{"AA5", "s", "{{MT}}"}}, 6, "A8:B8"},
      {"part of a text is no table", "A5", "{{MT}} ", {{"A5", "s", "{{MT}} "}}, 6, "A8:B8"},
  };
  std::vector<std::pair<WorkbookTemplate, ReportValues>> jobs;
  for (const Case& c : cases) jobs.push_back({TableTemplate(c.at, c.placeholder), Values()});
  const std::vector<Filled> results = FillAll(jobs);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Filled& filled = results[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(filled.error.ok()) << filled.error.message.toStdString();
    for (const auto& [cell, type, value] : c.cells)
      EXPECT_EQ(Read(filled.read, QStringLiteral("S1!") + cell), std::make_pair(QString::fromLatin1(type), QString::fromUtf8(value)))
          << cell;
    EXPECT_EQ(Read(filled.read, QStringLiteral("S1!A%1").arg(c.below)).second, QStringLiteral("below"));
    EXPECT_EQ(Read(filled.read, QStringLiteral("S1!A%1").arg(c.below + 2)).second, QStringLiteral("merged"));
    EXPECT_EQ(filled.read.merged.at(QStringLiteral("S1")), QStringList{QString::fromLatin1(c.merge)});
  }
}

TEST(WorkbookFillTables, InsertedRowsTakeThePlaceholderRowsFormats) {
  const Filled filled = Fill(TableTemplate("A5", "{{MT.2}}"), Values());
  ASSERT_TRUE(filled.error.ok()) << filled.error.message.toStdString();
  // Three rows are written, so rows 5 to 7 are the placeholder row and two inserted ones, and a
  // reader must see no difference between them.
  for (int row = 5; row <= 7; ++row) {
    SCOPED_TRACE(row);
    const auto cell = [&](char column) { return filled.read.cells.at(QStringLiteral("S1!%1%2").arg(column).arg(row)); };
    EXPECT_TRUE(cell('A').bold);
    EXPECT_EQ(cell('A').numberFormat, QStringLiteral("General"));
    EXPECT_TRUE(cell('B').bold);
    EXPECT_EQ(cell('B').numberFormat, QStringLiteral("0.00"));
    EXPECT_FALSE(cell('C').bold);
    EXPECT_EQ(cell('C').fill, QStringLiteral("FFFFFF00"));
    EXPECT_EQ(filled.read.heights.at(QStringLiteral("S1!%1").arg(row)), 20);
  }
  EXPECT_FALSE(filled.read.cells.at(QStringLiteral("S1!A8")).bold) << "the row below keeps its own format";
  EXPECT_EQ(filled.read.heights.count(QStringLiteral("S1!8")), 0u);
}

// The first worksheet's drawing: a picture over two cells titled `first`, one over a
// cell described "{{IP1}}" sharing its image, one titled "{{IP3}}" and a logo, the last
// two showing image 2.
std::string Pictures(const char* first) {
  // Each picture carries a crop (`srcRect`), counted later to see whether a replaced image lost
  // it. `embed` is a relationship id, and pictures with the same id show the same image part.
  const auto picture = [](const char* properties, const char* embed, const char* extent) {
    return std::string("<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"P\" ") + properties +
           "/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"" + embed +
           "\"/><a:srcRect l=\"10\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm><a:off x=\"100\" y=\"200\"/>" +
           extent + "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/>";
  };
  // Anchor markers count columns and rows from 0, so from(1, 2) is cell B3.
  const auto from = [](int column, int row) {
    return "<xdr:from><xdr:col>" + std::to_string(column) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
           std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>";
  };
  // Lengths are in EMU, 12700 to the point, so 1270000 by 635000 is 100 by 50 points. The second
  // picture has these sides swapped, which gives one wide and one tall place to scale into. The
  // first picture has a two-cell anchor and the others one-cell anchors, so both kinds are
  // covered.
  return R"(<xdr:twoCellAnchor editAs="oneCell">)" + from(1, 2) +
         "<xdr:to><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>10</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>" +
         picture((std::string("title=\"") + first + '"').c_str(), "rId1", R"(<a:ext cx="1270000" cy="635000"/>)") +
         "</xdr:twoCellAnchor><xdr:oneCellAnchor>" + from(6, 2) + R"(<xdr:ext cx="635000" cy="1270000"/>)" +
         picture(R"(descr="{{IP1}}")", "rId1", R"(<a:ext cx="635000" cy="1270000"/>)") +
         "</xdr:oneCellAnchor><xdr:oneCellAnchor>" + from(1, 20) + R"(<xdr:ext cx="127000" cy="127000"/>)" +
         picture(R"(title="{{IP3}}")", "rId2", R"(<a:ext cx="127000" cy="127000"/>)") +
         "</xdr:oneCellAnchor><xdr:oneCellAnchor>" + from(3, 20) + R"(<xdr:ext cx="127000" cy="127000"/>)" +
         picture(R"(title="logo")", "rId2", R"(<a:ext cx="127000" cy="127000"/>)") + "</xdr:oneCellAnchor>";
}

TEST(WorkbookFillPictures, PlaceholdersReceiveTheirImagesScaledIntoTheirPlace) {
  struct Case {
    const char* title;  // of the first picture
    int firstImage;     // the image the first picture receives (by width)
  };
  // Numbered: 2 and 1 take images 2 and 1; with "{{IP}}" the list order rules.
  const Case cases[] = {{"{{IP2}}", 10}, {"{{IP}}", 40}};
  std::vector<std::pair<WorkbookTemplate, ReportValues>> jobs;
  for (const Case& c : cases) {
    WorkbookTemplate book;
    book.sheets = {"<sheetData/>"};
    book.drawing = Pictures(c.title);
    ReportValues values = Values();
    // The first image is 40 by 20 pixels and the second 10 by 30, so the width alone tells which
    // one a picture received.
    values.images = {Solid(40, 20, qRgb(0, 0, 255)), Solid(10, 30, qRgb(255, 255, 0))};
    jobs.push_back({book, values});
  }
  const std::vector<Filled> results = FillAll(jobs);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Filled& filled = results[i];
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(filled.error.ok()) << filled.error.message.toStdString();
    ASSERT_EQ(filled.read.images.size(), 4u);
    const testing::OracleImage& first = filled.read.images[0];
    const testing::OracleImage& second = filled.read.images[1];
    // 100 x 50 points of placeholder: 10 x 30 pixels fit as 16.67 x 50, 40 x 20 as 100 x 50.
    EXPECT_EQ(first.anchor, QStringLiteral("OneCellAnchor"));
    EXPECT_EQ(std::make_pair(first.column, first.row), std::make_pair(1, 2)) << "the top left corner stays";
    EXPECT_EQ(first.width, c.firstImage);
    if (c.firstImage == 10) {
      // The scale is the smaller of two ratios: 1270000 / 10 = 127000 and 635000 / 30 = 21166.67
      // EMU per pixel. The height rules, and the width becomes 10 x 21166.67, rounded to 211667.
      EXPECT_EQ(std::make_pair(first.cx, first.cy), std::make_pair(qint64(211667), qint64(635000)));
      EXPECT_EQ(second.width, 40);  // 50 x 100 points: 40 x 20 as 50 x 25
      EXPECT_EQ(std::make_pair(second.cx, second.cy), std::make_pair(qint64(635000), qint64(317500)));
    } else {
      EXPECT_EQ(std::make_pair(first.cx, first.cy), std::make_pair(qint64(1270000), qint64(635000)));
      // The second picture is described "{{IP1}}" and yet receives the second image here, because
      // an unnumbered "{{IP}}" beside it makes the list order count for both.
      EXPECT_EQ(second.width, 10);  // 50 x 100 points: 10 x 30 as 33.33 x 100
      EXPECT_EQ(std::make_pair(second.cx, second.cy), std::make_pair(qint64(423333), qint64(1270000)));
    }
    EXPECT_EQ(std::make_pair(second.column, second.row), std::make_pair(6, 2));
    EXPECT_EQ(first.format, QStringLiteral("PNG"));
    // "{{IP3}}" has no image 3 and the logo is no placeholder: both keep image 2.
    for (size_t i : {2u, 3u}) {
      EXPECT_EQ(filled.read.images[i].width, 4) << i;
      EXPECT_EQ(filled.read.images[i].cx, 127000) << i;
    }
    // Both pictures that showed image 1 received new ones, so its part has to go, while image 2 is
    // still shown by the last two.
    EXPECT_FALSE(filled.package.HasPart(QStringLiteral("xl/media/image1.png"))) << "nothing shows it any longer";
    EXPECT_TRUE(filled.package.HasPart(QStringLiteral("xl/media/image2.png")));
    const QByteArray drawing = filled.package.ReadPart(QStringLiteral("xl/drawings/drawing1.xml")).value;
    EXPECT_EQ(drawing.count("srcRect"), 2) << "the placeholders' crops went with their images";
    // Only the unfilled "{{IP3}}" may remain, so a filled picture also has to lose the title or
    // description that made it a placeholder.
    EXPECT_EQ(drawing.count("{{IP"), 1) << drawing.data();
  }
}

TEST(WorkbookFillPictures, PicturesBelowInsertedRowsMoveDown) {
  WorkbookTemplate book = TableTemplate("A5", "{{MT.2}}");
  book.drawing = Pictures("{{IP2}}");
  const Filled filled = Fill(book, Values());
  ASSERT_TRUE(filled.error.ok()) << filled.error.message.toStdString();
  ASSERT_EQ(filled.read.images.size(), 4u);
  EXPECT_EQ(filled.read.images[0].row, 2) << "above the table";
  // Its marker 20 counts from 0 and stands for sheet row 21, below the placeholder in row 5, so
  // two inserted rows make it 22.
  EXPECT_EQ(filled.read.images[2].row, 22) << "two rows inserted above it";
}

TEST(WorkbookFillPackage, APackageThatIsNoWorkbookIsRefusedUnchanged) {
  // The workbook has a stamp and a picture placeholder, so there would be something to fill if the
  // package were not refused. The cases count on `data` standing in for the template's own part of
  // that name.
  const auto withPart = [](const std::string& name, const std::string& data) {
    WorkbookTemplate book;
    book.sheets = {"<sheetData><row r=\"1\">" + Inline("A1", "{{YYYY}}") + "</row></sheetData>"};
    book.drawing = Pictures("{{IP}}");
    book.extra = {{name, data}};
    return book;
  };
  const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
  const std::tuple<const char*, WorkbookTemplate, ErrorKind> cases[] = {
      {"no workbook", withPart("_rels/.rels", declaration + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)"),
       ErrorKind::kMissingPart},
      {"a worksheet that does not parse", withPart("xl/worksheets/sheet1.xml", "<worksheet><sheetData></worksheet>"),
       ErrorKind::kXml},
      {"no worksheet", withPart("xl/workbook.xml", declaration + R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets/></workbook>)"),
       ErrorKind::kMissingPart},
      {"a drawing that is not there",
       withPart("xl/worksheets/_rels/sheet1.xml.rels", declaration + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)"),
       ErrorKind::kMissingTarget},
      {"strings that do not parse", withPart("xl/sharedStrings.xml", "<sst><si>"), ErrorKind::kXml},
  };
  for (const auto& [name, book, kind] : cases) {
    SCOPED_TRACE(name);
    WorkbookTemplate withStrings = book;
    if (withStrings.strings.empty()) withStrings.strings = "<si><t>x</t></si>";
    Result<Package> package = Package::FromBytes(BuildPackage(XlsxParts(withStrings)));
    ASSERT_TRUE(package.ok()) << package.error.message.toStdString();
    // The unchanged state is judged by the saved bytes, so saving the same package twice has to
    // give the same result.
    const QByteArray before = package.value.Save().value;
    ReportValues values = Values();
    values.images = {Solid(4, 4, qRgb(1, 2, 3))};
    const Error error = FillWorkbook(package.value, values);
    EXPECT_EQ(error.kind, kind) << error.message.toStdString();
    EXPECT_FALSE(error.message.isEmpty());
    // This also covers failures met late, after other parts were already worked on: no earlier
    // step may have left a change in the package.
    EXPECT_EQ(package.value.Save().value, before) << "nothing changed";
  }
}

TEST(WorkbookFillPackage, TheCalculationChainGoesOnlyWhenASheetChanged) {
  // The chain lists the cells that hold formulas, here B1 alone.
  const std::string chain = R"(<?xml version="1.0" encoding="UTF-8"?><calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="B1" i="1"/></calcChain>)";
  std::vector<std::pair<WorkbookTemplate, ReportValues>> jobs;
  // The placeholder case comes first, and the lookup of the results below relies on that order.
  for (const bool placeholder : {true, false}) {
    WorkbookTemplate book;
    // "{{MT}}" in A1 writes "12.5" over the formula in B1, after which the chain would name a cell
    // without a formula.
    book.sheets = {"<sheetData><row r=\"1\">" + Inline("A1", placeholder ? "{{MT}}" : "plain") +
                   R"(<c r="B1"><f>1+1</f><v>2</v></c></row></sheetData>)"};
    const std::string rels = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
                             R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/>)"
                             R"(<Relationship Id="rIdStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
                             "</Relationships>";
    book.extra = {{"xl/calcChain.xml", chain}, {"xl/_rels/workbook.xml.rels", rels}};
    jobs.push_back({book, Values()});
  }
  const std::vector<Filled> results = FillAll(jobs);
  for (const bool placeholder : {true, false}) {
    SCOPED_TRACE(placeholder);
    const Filled& filled = results[placeholder ? 0 : 1];
    ASSERT_TRUE(filled.error.ok()) << filled.error.message.toStdString();
    EXPECT_EQ(filled.package.HasPart(QStringLiteral("xl/calcChain.xml")), !placeholder);
    EXPECT_EQ(Read(filled.read, "S1!A1").second, placeholder ? QStringLiteral("1") : QStringLiteral("plain"));
  }
}

}  // namespace
}  // namespace office
