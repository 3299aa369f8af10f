/*
 * Fills small Word packages built in memory and compares what a separate reader finds in the
 * result with literal expectations. Body XML becomes a part list, then a package; FillAndRead
 * fills it, saves it, opens it again, checks it and returns the JSON that python-docx gives for
 * the file. Tests that need the raw XML or the part names also take the reopened package. The
 * refusal test goes another way: it calls the fill directly and compares the package's saved bytes
 * before and after.
 */
#include "office/word_fill.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "office/docx_oracle.h"
#include "office/package_builder.h"

namespace office {
namespace {

using testing::BuildPackage;
using testing::DocxParts;
using testing::P;
using testing::PartList;
using testing::Pic;
using testing::Picture;
using testing::R;
using testing::Table;
using testing::ImageRel;

QStringList Texts(std::initializer_list<const char*> texts) {
  QStringList out;
  for (const char* t : texts) out << QString::fromUtf8(t);
  return out;
}

// Three reported columns; sheet 1 has two rows, sheet 2 one.
ReportValues Values() {
  // The values are picked so that a mix-up shows: padded and unpadded forms of day and month
  // differ ("07" and "7"), and so do month and minute ("03" and "09").
  ReportValues v;
  // The stamps also carry text that is awkward in XML: blanks at both ends of {{SD}}, and quotes,
  // a non-ASCII letter, angle brackets and an ampersand in {{LU}}.
  v.stamps = {{"{{YYYY}}", "2005"}, {"{{YY}}", "5"},  {"{{mm}}", "03"},         {"{{m}}", "3"},
              {"{{DD}}", "07"},     {"{{D}}", "7"},   {"{{SD}}", " 07.03.05 "}, {"{{HH}}", "08"},
              {"{{MM}}", "09"},     {"{{SS}}", "10"}, {"{{LU}}", "\"µm\" <&>"}};
  v.titles = Texts({"No.", "Length", "Name"});
  // Both sheets number their rows from "1", so the second and third columns are what tells a row
  // of sheet 2 from the first row of sheet 1.
  v.sheets = {{Texts({"1", "10.5", "a<b"}), Texts({"2", "&", "\"q\""})}, {Texts({"1", "7", "c"})}};
  return v;
}

// Fills the package, checks it as a reader would, and reads it with python-docx.
QJsonObject FillAndRead(const PartList& parts, const ReportValues& values, Package* filled = nullptr) {
  // The checks here are EXPECT and not ASSERT because a fatal assertion can only return from a
  // void function. After a failure the steps below still run, so the first message reported is the
  // one to read.
  Result<Package> package = Package::FromBytes(BuildPackage(parts));
  EXPECT_TRUE(package.ok()) << package.error.message.toStdString();
  const Error e = FillDocument(package.value, values);
  EXPECT_TRUE(e.ok()) << e.message.toStdString();
  // The directory and the saved file are deleted when this object goes out of scope, so all
  // reading by path has to happen before the return.
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("filled.docx"));
  EXPECT_TRUE(package.value.SaveAs(path).ok());
  const Result<Package> again = Package::FromFile(path);
  EXPECT_TRUE(again.ok()) << again.error.message.toStdString();
  const Error check = again.value.Check();
  EXPECT_TRUE(check.ok()) << check.message.toStdString();
  const testing::OracleDocument read = testing::ReadWithPythonDocx(path);
  EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  // The caller gets the package as reopened from the file, not the one filled in memory, so its
  // checks on parts also cover saving and loading.
  if (filled) *filled = again.value;
  return read.json;
}

QJsonArray Rows(std::initializer_list<std::initializer_list<const char*>> rows) {
  QJsonArray out;
  for (const auto& row : rows) {
    QJsonArray cells;
    for (const char* c : row) cells.append(QString::fromUtf8(c));
    out.append(cells);
  }
  return out;
}

// Text for failure messages. A value that is neither array nor object prints as "{}", since
// toObject() answers an empty object for it.
std::string Json(const QJsonValue& v) {
  return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString()
                     : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString();
}

TEST(WordFill, StampsAndCellsAreReplacedInEveryParagraphAcrossRuns) {
  // A text box holds a paragraph inside a run of another paragraph. Its {{DD}} is reached only if
  // the fill also goes into nested paragraphs.
  const std::string box = R"(<w:p><w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml" style="width:90pt;height:40pt">)"
                          R"(<v:textbox><w:txbxContent><w:p>)" + R("{{DD}}") + R"(</w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>)";
  // {{YYYY}} is cut into three runs here, "{" at the end of the bold one, "{YY" in the italic one
  // and "YY}}" at the start of the plain one, so no single run contains the whole placeholder.
  const std::string body = P(R("Year: {", "<w:b/>") + R("{YY", "<w:i/>") + R("YY}} done")) +
                           P(R("{{mm}}/{{MM}} {{m}}, {{YY}}") + R("<w:tab/>", "")) +
                           P(R("Cell {{MT.1.-1.2}} and {{MT.1.-3.1}}")) + P(R("{{MT.1.1.3}} {{MT.2.1.1}}")) +
                           P(R("{{LU}}")) + P(R("{{SD}}")) + Table({{"{{D}}.{{m}}"}}, 2000) + box;
  const QJsonObject doc = FillAndRead(DocxParts(body), Values());
  const QJsonArray paragraphs = doc["paragraphs"].toArray();
  EXPECT_EQ(paragraphs[0], "Year: 2005 done");
  EXPECT_EQ(paragraphs[1].toString().left(9), "03/09 3, ") << "the month and the minute differ by case";
  EXPECT_EQ(paragraphs[1].toString().mid(9, 1), "5");
  // Negative row numbers count from the end: in {{MT.1.-1.2}} the last row of sheet 1 is {"2",
  // "&", "\"q\""} and its second value is "&". Row -2 would be the first row, so -3 names none.
  EXPECT_EQ(paragraphs[2], "Cell & and {{MT.1.-3.1}}") << "row -3 of a two-row sheet stays";
  EXPECT_EQ(paragraphs[3], "a<b 1");
  EXPECT_EQ(paragraphs[4], "\"µm\" <&>");
  EXPECT_EQ(paragraphs[5], " 07.03.05 ") << "edge blanks kept";
  // The value takes the formatting of the run where the placeholder began.
  const QJsonArray runs = doc["runs"].toArray()[0].toArray();
  // Fatal, because the lines below index into the array. The count also shows that the run emptied
  // in the middle is kept and not removed.
  ASSERT_EQ(runs.size(), 3);
  EXPECT_EQ(runs[0]["text"], "Year: 2005");
  EXPECT_TRUE(runs[0]["bold"].toBool());
  EXPECT_EQ(runs[1]["text"], "");
  EXPECT_EQ(runs[2]["text"], " done");
  EXPECT_EQ(doc["tables"][0]["rows"], Rows({{"7.3"}}));
  EXPECT_EQ(doc["boxes"].toArray(), QJsonArray{"07"});
}

TEST(WordFill, TablePlaceholdersAddRowsAndColumns) {
  // The placeholder's position decides what happens: in the first table it stands in the last
  // column, which may be split; in the second it has one column to its right, which limits how
  // many values fit.
  const std::string body = Table({{"Head"}, {"{{MT}}"}, {"end"}}, 9000) + Table({{"a", "{{MT.1}}", "c"}}, 2000) +
                           Table({{"{{MH}}", "x", "y"}, {"{{MT.2.1}}", "", ""}, {"{{MT.1.3}}", "", ""}}, 2000);
  const QJsonObject doc = FillAndRead(DocxParts(body), Values());
  const QJsonArray tables = doc["tables"].toArray();
  ASSERT_EQ(tables.size(), 3);
  // The last column of a one-column table becomes three of a third of its width; the
  // three rows of both sheets go in, two of them added above the placeholder's row.
  EXPECT_EQ(tables[0]["rows"], Rows({{"Head", "", ""}, {"1", "10.5", "a<b"}, {"2", "&", "\"q\""}, {"1", "7", "c"},
                                     {"end", "", ""}}))
      << Json(tables[0]["rows"]);
  // The table is 9000 twips wide, so a third is 3000 twips, and at 635 EMU per twip that makes
  // 1,905,000 EMU.
  const qint64 third = 3000 * 635;  // twips to EMU
  EXPECT_EQ(tables[0]["grid"], (QJsonArray{third, third, third}));
  for (const QJsonValue& row : tables[0]["cellWidths"].toArray()) EXPECT_EQ(row, (QJsonArray{third, third, third}));
  // Added rows keep the placeholder row's formatting.
  EXPECT_EQ(tables[0]["bold"], QJsonArray({QJsonArray{false, false, false}, QJsonArray{true, true, true},
                                           QJsonArray{true, true, true}, QJsonArray{true, true, true},
                                           QJsonArray{false, false, false}}));
  // In a middle column the values go rightwards and what does not fit is dropped.
  EXPECT_EQ(tables[1]["rows"], Rows({{"", "1", "10.5"}, {"a", "2", "&"}})) << Json(tables[1]["rows"]);
  // Three values starting in column 2 would need four columns. The grid still has three, so "a<b"
  // was dropped and no column was added for it.
  EXPECT_EQ(tables[1]["grid"].toArray().size(), 3);
  // The titles overwrite "x" and "y" beside {{MH}}. {{MT.2.1}} names the single row of sheet 2,
  // while {{MT.1.3}} asks for a third row where sheet 1 has two.
  EXPECT_EQ(tables[2]["rows"], Rows({{"No.", "Length", "Name"}, {"1", "7", "c"}, {"{{MT.1.3}}", "", ""}}))
      << "a row of a sheet fills its own row; a row that does not exist stays " << Json(tables[2]["rows"]);
}

TEST(WordFill, ColumnsSplitAboveReachTheRowsAddedBelow) {
  // The rows go in first (the scan goes upwards); the header's split of the last column
  // then has to reach every one of them, the added ones included.
  // Runs without properties leave nothing in an emptied run but its text.
  for (const bool plainRuns : {false, true}) {
    // {{MT}} stands in the first of two columns, so each row writes two values and loses its
    // third. The later split of the last column into three brings the table to four columns, the
    // last two empty in the added rows.
    std::string xml = Table({{"x", "{{MH}}"}, {"{{MT}}", ""}}, 3000);
    // Cuts every run property block out of the XML, 8 being the length of "</w:rPr>". When
    // plainRuns is false the condition stops before the search, so the text stays whole.
    for (size_t at; plainRuns && (at = xml.find("<w:rPr>")) != std::string::npos;)
      xml.erase(at, xml.find("</w:rPr>", at) + 8 - at);
    const QJsonObject doc = FillAndRead(DocxParts(xml), Values());
    const QJsonValue table = doc["tables"][0];
    EXPECT_EQ(table["rows"], Rows({{"x", "No.", "Length", "Name"}, {"1", "10.5", "", ""}, {"2", "&", "", ""}, {"1", "7", "", ""}}))
        << plainRuns << Json(table["rows"]);
    const QJsonArray widths = table["cellWidths"].toArray();
    ASSERT_EQ(widths.size(), 4);
    // Comparing each row with the first one catches a row the split missed: it would have fewer
    // cells or other widths.
    for (const QJsonValue& row : widths) EXPECT_EQ(row, widths[0]) << Json(table["cellWidths"]);
    EXPECT_EQ(widths[0].toArray().size(), 4);
  }
  // Without the header's split the added rows are written from the emptied model.
  std::string plain = Table({{"{{MT}}", "x"}}, 3000);
  for (size_t at; (at = plain.find("<w:rPr>")) != std::string::npos;) plain.erase(at, plain.find("</w:rPr>", at) + 8 - at);
  const QJsonObject doc = FillAndRead(DocxParts(plain), Values());
  // The placeholder is in the first of two columns, so nothing is split: "x" is overwritten by the
  // second value and the third value of each row is dropped.
  EXPECT_EQ(doc["tables"][0]["rows"], Rows({{"1", "10.5"}, {"2", "&"}, {"1", "7"}})) << Json(doc["tables"][0]["rows"]);
}

TEST(WordFill, AddedRowsAndColumnsLeaveMergesBehind) {
  // The placeholder's row starts a vertical merge in its first column; its last cell
  // continues a horizontal one. Clones that kept them would merge into the rows below.
  std::string table = Table({{"Group", "{{MT.1}}"}}, 2000);
  const std::string tcPr = "</w:tcPr>";
  const size_t first = table.find(tcPr);
  // Inserting before the closing tag makes the merge the last entry of the first cell's properties
  // and moves that tag to the right, so a search from the old position still finds the first
  // cell's tag.
  table.insert(first, R"(<w:vMerge w:val="restart"/>)");
  // The inner search finds the first cell's closing tag again, and the outer one starts behind it,
  // which leads to the second cell.
  table.insert(table.find(tcPr, table.find(tcPr, first) + tcPr.size()), R"(<w:hMerge w:val="continue"/>)");
  Package filled;
  const QJsonObject doc = FillAndRead(DocxParts(table), Values(), &filled);
  // Sheet 1 has two rows, so one row is added above the placeholder's own. "Group" stays in the
  // original row and the added one has an empty first cell.
  EXPECT_EQ(doc["tables"][0]["rows"], Rows({{"", "1", "10.5", "a<b"}, {"Group", "2", "&", "\"q\""}}))
      << Json(doc["tables"][0]["rows"]);
  const QByteArray xml = filled.ReadPart(QStringLiteral("word/document.xml")).value;
  EXPECT_EQ(xml.count("w:vMerge"), 1) << "only the placeholder's own row keeps its merge";
  EXPECT_EQ(xml.count("w:hMerge"), 1) << "the placeholder's own cell, neither its clone nor the cells split from it";
}

TEST(WordFill, WrittenValuesAreNeverTakenForPlaceholders) {
  ReportValues v;
  v.titles = Texts({"A", "B"});
  // The second value reads like a table placeholder itself. If the fill scanned its own output, it
  // would expand the table once more.
  v.sheets = {{Texts({"x", "{{MT}}"})}};
  const QJsonObject doc = FillAndRead(DocxParts(Table({{"{{MT}}"}}, 4000)), v);
  EXPECT_EQ(doc["tables"][0]["rows"], Rows({{"x", "{{MT}}"}}));
  EXPECT_EQ(doc["tables"][0]["grid"].toArray().size(), 2);
}

TEST(WordFill, WithoutRowsTablesAndCellsStay) {
  ReportValues v = Values();
  v.sheets = {{}, {}};
  const QJsonObject doc = FillAndRead(DocxParts(P(R("{{MT.1.1.1}} {{YYYY}}")) + Table({{"{{MT}}"}}, 2000)), v);
  // The stamp in the same paragraph is still replaced, so having no rows disables only the cell
  // and table placeholders.
  EXPECT_EQ(doc["paragraphs"][0], "{{MT.1.1.1}} 2005");
  EXPECT_EQ(doc["tables"][0]["rows"], Rows({{"{{MT}}"}}));
}

// Image 1 is 10 x 20 pixels, image 2 is 40 x 10.
ReportValues TwoImages() {
  ReportValues v;
  // The sizes differ from each other and from the 2 x 2 and 3 x 3 images in the template, so the
  // pixel size alone tells which image a picture shows.
  QImage first(10, 20, QImage::Format_RGB32), second(40, 10, QImage::Format_RGB32);
  first.fill(Qt::green);
  second.fill(Qt::blue);
  v.images = {first, second};
  return v;
}

const std::string kPlaceholderImages = ImageRel("rId7", "media/image1.png") + ImageRel("rId8", "media/image2.png");
const PartList kImageParts = {{"word/media/image1.png", testing::SolidPng(2, 2, 0xff0000).toStdString()},
                              {"word/media/image2.png", testing::SolidPng(3, 3, 0xff0000).toStdString()}};

// Compares the displayed size in EMU and the size of the image behind it in pixels. The two are
// independent: a wrong fit fails the first pair, a wrong image the second.
void ExpectPicture(const QJsonValue& p, qint64 cx, qint64 cy, int width, int height, const char* what) {
  EXPECT_EQ(p["cx"].toInteger(), cx) << what;
  EXPECT_EQ(p["cy"].toInteger(), cy) << what;
  EXPECT_EQ(p["image"]["width"].toInt(), width) << what;
  EXPECT_EQ(p["image"]["height"].toInt(), height) << what;
  EXPECT_EQ(p["image"]["contentType"], "image/png") << what;
}

TEST(WordFill, NumberedPicturesReceiveTheirImagesFittedIntoTheirBoxes) {
  // The numbers run against the order in the text, and one placeholder is in the title while the
  // other is in the description. The floating picture and the logo share rId7, so replacing one
  // must not take the image from the other.
  const std::string body =
      Picture({.title = "{{IP2}}", .descr = "", .cx = 2000000, .cy = 1000000, .rid = "rId8", .id = 1}) +
      Picture({.floating = true, .title = "", .descr = "{{IP1}}", .cx = 1000000, .cy = 1000000, .rid = "rId7", .id = 2,
               .x = 360000, .y = 720000, .localPrefix = true}) +
      Picture({.title = "Logo", .descr = "", .cx = 100000, .cy = 100000, .rid = "rId7", .id = 3});
  Package filled;
  const QJsonObject doc = FillAndRead(DocxParts(body, kPlaceholderImages, kImageParts), TwoImages(), &filled);
  const QJsonArray inline_ = doc["inline"].toArray();
  ASSERT_EQ(inline_.size(), 2);
  // 40 x 10 into 2,000,000 x 1,000,000: the width limits (50,000 EMU per pixel).
  ExpectPicture(inline_[0], 2000000, 500000, 40, 10, "inline, image 2");
  EXPECT_EQ(inline_[0]["title"], "") << "the placeholder is gone";
  ExpectPicture(inline_[1], 100000, 100000, 2, 2, "the logo is no placeholder");
  const QJsonArray anchors = doc["anchors"].toArray();
  ASSERT_EQ(anchors.size(), 1);
  // 10 x 20 into 1,000,000 square: the height limits; the top left corner stays.
  ExpectPicture(anchors[0], 500000, 1000000, 10, 20, "floating, image 1");
  EXPECT_EQ(anchors[0]["x"].toInteger(), 360000);
  EXPECT_EQ(anchors[0]["y"].toInteger(), 720000);
  EXPECT_EQ(anchors[0]["descr"], "");
  // The inline placeholder's own image went; the one the logo still shows stayed.
  EXPECT_FALSE(filled.HasPart(QStringLiteral("word/media/image2.png")));
  EXPECT_TRUE(filled.HasPart(QStringLiteral("word/media/image1.png")));
  EXPECT_EQ(inline_[1]["image"]["part"], "/word/media/image1.png");
  const QByteArray xml = filled.ReadPart(QStringLiteral("word/document.xml")).value;
  EXPECT_EQ(xml.count("<a:srcRect"), 1) << "only the logo keeps its crop: a placeholder's would apply to the image";
  EXPECT_FALSE(xml.contains("rId8"));
}

TEST(WordFill, OneUnnumberedPlaceholderMakesListOrderInlineFirst) {
  // The floating picture comes first in the text, yet inline pictures are listed first.
  const std::string body =
      Picture({.floating = true, .title = "{{IP2}}", .descr = "", .cx = 1000000, .cy = 1000000, .rid = "rId7", .id = 1}) +
      Picture({.title = "{{IP}}", .descr = "", .cx = 2000000, .cy = 1000000, .rid = "rId8", .id = 2});
  const QJsonObject doc = FillAndRead(DocxParts(body, kPlaceholderImages, kImageParts), TwoImages());
  // 10 x 20 into 2,000,000 x 1,000,000 allows 200,000 EMU per pixel across but 50,000 down. The
  // smaller one counts and gives 500,000 x 1,000,000.
  ExpectPicture(doc["inline"][0], 500000, 1000000, 10, 20, "inline, first in the list: image 1");
  ExpectPicture(doc["anchors"][0], 1000000, 250000, 40, 10, "floating, second: image 2");
}

TEST(WordFill, APlaceholderBeyondTheImagesStays) {
  const std::string body = Picture({.title = "", .descr = "{{IP3}}", .cx = 700000, .cy = 600000, .rid = "rId7", .id = 1}) +
                           Picture({.title = "{{IP1}}", .descr = "", .cx = 1000000, .cy = 1000000, .rid = "rId8", .id = 2});
  const QJsonObject doc = FillAndRead(DocxParts(body, kPlaceholderImages, kImageParts), TwoImages());
  const QJsonArray inline_ = doc["inline"].toArray();
  ASSERT_EQ(inline_.size(), 2);
  // Size and image are those of the template, so a placeholder without an image is neither
  // refitted nor emptied.
  ExpectPicture(inline_[0], 700000, 600000, 2, 2, "no third image");
  EXPECT_EQ(inline_[0]["descr"], "{{IP3}}");
  ExpectPicture(inline_[1], 500000, 1000000, 10, 20, "image 1");
}

TEST(WordFill, DamagedTemplatesAreRefusedAndLeftAsTheyWere) {
  PartList noMain = DocxParts("<w:p/>");
  // Replaces the second part of the list with a relationships part that has no entries, so nothing
  // leads to the main document. This depends on the order in which DocxParts lists its parts.
  noMain[1].second = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)";
  struct Case {
    const char* what;
    PartList parts;
    ErrorKind kind;
  };
  const Case cases[] = {
      {"no main document", noMain, ErrorKind::kMissingPart},
      {"a document that does not parse", DocxParts("<w:p>"), ErrorKind::kXml},
      {"a relationship to a missing image", DocxParts(P(R("{{YYYY}}")), ImageRel("rId7", "media/gone.png")),
       ErrorKind::kMissingTarget},
      {"a picture without its relationship",
       DocxParts(P(R("{{YYYY}}")) + Picture({.title = "{{IP}}", .descr = "", .cx = 10, .cy = 10, .rid = "rId5"}), ImageRel("rId7", "media/image1.png"),
                 kImageParts),
       ErrorKind::kMissingTarget},
  };
  for (const Case& c : cases) {
    Result<Package> package = Package::FromBytes(BuildPackage(c.parts));
    // Every case still opens as a package; the damage is for the fill to find.
    ASSERT_TRUE(package.ok()) << c.what;
    // The saved bytes stand for the whole package, which works as long as saving unchanged content
    // twice gives the same bytes.
    const QByteArray before = package.value.Save().value;
    const Error e = FillDocument(package.value, TwoImages());
    EXPECT_EQ(e.kind, c.kind) << c.what << ": " << e.message.toStdString();
    EXPECT_FALSE(e.message.isEmpty()) << c.what;
    EXPECT_EQ(package.value.Save().value, before) << c.what;
  }
}

}  // namespace
}  // namespace office
