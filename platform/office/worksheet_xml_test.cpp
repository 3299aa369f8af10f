/*
 * Runs small worksheets, built as strings, through the editing classes and checks what comes out.
 * Sheet wraps rows in a complete part, Parse turns it into a tree, and a WorksheetXml edits it.
 * Since the edited rows live beside that tree, results are read either from the sheet object or
 * from Serialize, whose bytes Written parses again for Values, CellNamed and PlacesAndStyles.
 * Finish has to come before Serialize where the dimension is checked. The document must outlive
 * the sheet, which holds a reference to it, so the tests declare it first.
 */
#include "office/worksheet_xml.h"

#include <gtest/gtest.h>

#include <functional>

namespace office {
namespace {

QDomDocument Parse(const QByteArray& xml) {
  QDomDocument document;
  const Error error = ParseXml(xml, document);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so don't
  // compile in a function that returns one. After a parse error the test goes on with whatever the
  // document holds.
  EXPECT_TRUE(error.ok()) << error.message.toStdString();
  return document;
}

// A worksheet as a spreadsheet program writes it, with `rows` as its sheetData and
// `after` as what follows it.
QByteArray Sheet(const char* rows, const char* after = "") {
  // The fixed parts matter to the tests: cols gives columns C and D (3 to 4) style 7, the prefix r
  // serves the hyperlinks' r:id, and the dimension says A1 whatever the rows are, so a correct
  // range afterwards must come from Finish.
  return QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
                    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="x14ac")"
                    R"( xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac">)"
                    R"(<dimension ref="A1"/><cols><col min="3" max="4" width="9" style="7"/></cols><sheetData>)") +
         rows + "</sheetData>" + after + "</worksheet>";
}

// QDom answers an empty string for a missing attribute, so an expected "" below means missing or
// empty alike.
QString Attribute(const QDomElement& e, const char* name) { return e.attribute(QString::fromLatin1(name)); }

// The values of one attribute over the elements of that name, in document order.
QStringList Values(const QDomDocument& document, const char* element, const char* attribute) {
  // One entry is added per matching element even when it lacks the attribute, so lists taken for
  // the same element name have equal length and can be paired by index.
  QStringList values;
  // A std::function, since the lambda has to call itself by name. It visits the children of what
  // it is given, so the root element itself is not matched.
  const std::function<void(const QDomElement&)> walk = [&](const QDomElement& parent) {
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
      // The element is recorded before its children are walked, which is what gives document
      // order.
      if (LocalName(e) == QLatin1String(element)) values << Attribute(e, attribute);
      walk(e);
    }
  };
  walk(document.documentElement());
  return values;
}

// The part as the sheet writes it, read again.
QDomDocument Written(const WorksheetXml& sheet) { return Parse(sheet.Serialize()); }

// The written part's cell of that name, null when it has none.
QDomElement CellNamed(const QDomDocument& document, const QString& name) {
  const QDomElement sheetData = FirstElement(document.documentElement(), QStringLiteral("sheetData"));
  for (const QDomElement& row : Elements(sheetData, QStringLiteral("row")))
    for (const QDomElement& cell : Elements(row, QStringLiteral("c")))
      if (Attribute(cell, "r") == name) return cell;
  return {};
}

// "r/s" of every cell of the written part, in order.
QString PlacesAndStyles(const QDomDocument& document) {
  // Pairs the two lists by index, relying on Values to give an empty style for a cell without one:
  // such a cell prints as "B2/".
  const QStringList places = Values(document, "c", "r"), styles = Values(document, "c", "s");
  QStringList out;
  for (qsizetype i = 0; i < places.size(); ++i) out << places[i] + '/' + styles[i];
  return out.join(' ');
}

TEST(WorksheetXmlCells, AnEditedSheetKeepsSpacesOnlyTextsAndTheDeclarationsAsWritten) {
  // The middle run holds a single space. If the parser dropped texts made of blanks, the cell
  // would read "ab" instead of "a b".
  QDomDocument document = Parse(Sheet(R"(<row r="1" x14ac:dyDescent="0.25"><c r="A1" t="inlineStr"><is><r><t>a</t></r>)"
                                      R"(<r><t xml:space="preserve"> </t></r><r><t>b</t></r></is></c></row>)"));
  WorksheetXml sheet(document);
  // The cell carries its text inline, so an empty SharedStrings, made from null, is enough to read
  // it.
  EXPECT_EQ(sheet.Text(*sheet.FindCell({1, 1}), SharedStrings(nullptr)), QStringLiteral("a b"));
  sheet.SetValue({1, 2}, QStringLiteral(" edge "));
  sheet.Finish();
  const QByteArray xml = sheet.Serialize();
  // The prefixes named by mc:Ignorable stay declared on the root, where the reader looks.
  EXPECT_TRUE(xml.contains(R"(xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac")"));
  EXPECT_TRUE(xml.contains(R"(x14ac:dyDescent="0.25")"));
  EXPECT_TRUE(xml.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)")) << xml.left(80).data();
  QDomDocument again = Parse(xml);
  WorksheetXml reread(again);
  EXPECT_EQ(reread.Text(*reread.FindCell({1, 1}), SharedStrings(nullptr)), QStringLiteral("a b"));
  EXPECT_EQ(reread.Text(*reread.FindCell({1, 2}), SharedStrings(nullptr)), QStringLiteral(" edge "));
}

TEST(WorksheetXmlCells, WhatStandsBesideRowsAndCellsIsKeptInItsPlace) {
  // Comments between rows, a row's own extension and a rewritten cell's extension are
  // not rows or values: they stay where they were.
  QDomDocument document = Parse(Sheet(R"(<!-- first --><row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is><extLst><ext uri="c"/></extLst></c>)"
                                      R"(<extLst><ext uri="r"/></extLst></row><!-- between --><row r="3"><c r="A3"><v>1</v></c></row><!-- last -->)"));
  WorksheetXml sheet(document);
  // A count of 2 adds one row: the new row takes number 3 and the old row 3, with its value,
  // becomes row 4.
  ASSERT_TRUE(sheet.InsertFormattedRows(3, 2));
  // Rewriting A1 replaces its inline string, while its extLst has to survive and follow the new
  // value.
  sheet.SetValue({1, 1}, QStringLiteral("b"));
  const QByteArray xml = sheet.Serialize();
  const qsizetype first = xml.indexOf("<!-- first -->"), between = xml.indexOf("<!-- between -->"),
                  last = xml.indexOf("<!-- last -->");
  // The explicit test for 0 or more is needed here because a lost comment gives -1, which would
  // pass as being before the row. The two checks below ask for a greater position, which -1 fails
  // by itself.
  EXPECT_TRUE(first >= 0 && first < xml.indexOf("<row r=\"1\"")) << xml.toStdString();
  // The rows inserted for row 3 go right above it, as in the tree: after the comment.
  EXPECT_TRUE(between > xml.indexOf("<row r=\"3\"") && between < xml.indexOf("<row r=\"4\"")) << xml.toStdString();
  EXPECT_TRUE(last > xml.indexOf("<row r=\"4\"") && last < xml.indexOf("</sheetData>")) << xml.toStdString();
  const QDomDocument written = Parse(xml);
  const QDomElement a1 = CellNamed(written, QStringLiteral("A1"));
  EXPECT_EQ(a1.text(), QStringLiteral("b"));
  // Document order puts the cell's extension before the row's, so this also shows that neither
  // moved to the other's parent.
  EXPECT_EQ(Values(written, "ext", "uri"), (QStringList{"c", "r"}));
  EXPECT_EQ(LocalName(a1.lastChildElement()), QStringLiteral("extLst")) << "the value comes first";
  EXPECT_EQ(Values(written, "row", "r"), (QStringList{"1", "3", "4"}));
}

TEST(WorksheetXmlCells, PlacesParseAndPrint) {
  // Letters count in base 26 with A as 1: AA is 26 + 1 = 27, and XFD is 24*676 + 6*26 + 4 = 16384,
  // the last column. XFE and row 1048577 are one past the ends, and rows start at 1, so A0 is
  // refused.
  const std::pair<const char*, std::optional<CellPlace>> cases[] = {
      {"A1", CellPlace{1, 1}},          {"$B$12", CellPlace{12, 2}}, {"z128", CellPlace{128, 26}},
      {"AA1", CellPlace{1, 27}},        {"XFD1048576", CellPlace{1048576, 16384}},
      {"XFE1", std::nullopt},           {"A1048577", std::nullopt},  {"A0", std::nullopt},
      {"1", std::nullopt},              {"A", std::nullopt},         {"A1B", std::nullopt},
      {"A-1", std::nullopt},            {"", std::nullopt},
  };
  for (const auto& [name, place] : cases) {
    EXPECT_EQ(ParseCellPlace(QString::fromLatin1(name)), place) << name;
    // A place keeps just its two numbers, so "$B$12" and "B12" are equal and the dollar signs or
    // lower case cannot be printed back. Testing `place` first also skips the names that did not
    // parse.
    if (place && name[0] != '$' && name[0] != 'z') {
      EXPECT_EQ(CellPlaceName(*place), QString::fromLatin1(name));
    }
  }
}

TEST(WorksheetXmlCells, ValuesBecomeNumbersOnlyWhenPlainDecimals) {
  QDomDocument document = Parse(Sheet(R"(<row r="2"><c r="B2" s="5"><f>1+1</f><v>2</v></c></row>)"));
  WorksheetXml sheet(document);
  // An empty type means the cell has no t attribute, which is how a number is written. "-12.50"
  // loses its trailing zero as a number, while the spellings that are not plain decimals must come
  // back character for character as inline strings.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      // text, cell type, stored value
      {"-12.50", "", "-12.5"},
      {"3", "", "3"},
      {"=SUM(A1:A9)", "inlineStr", "=SUM(A1:A9)"},
      {"1e5", "inlineStr", "1e5"},
      {"1,5", "inlineStr", "1,5"},
      {" 7", "inlineStr", " 7"},
      {"+7", "inlineStr", "+7"},
      {".5", "inlineStr", ".5"},
      {"5.", "inlineStr", "5."},
      {"12\n", "inlineStr", "12\n"},
      {"<a & \"b\">", "inlineStr", "<a & \"b\">"},
  };
  // Case i goes to column i + 1 of row 3, so the cases fill A3 to K3. The checking loop below
  // counts the same way and must keep the same order.
  for (int column = 1; const auto& [text, type, stored] : cases) sheet.SetValue({3, column++}, QString::fromUtf8(text));
  // An existing cell keeps its style and loses its formula.
  sheet.SetValue({2, 2}, QStringLiteral("x"));
  // Text answers nothing for a cell with a formula, so getting "x" shows that the formula 1+1 is
  // gone from the sheet object before the written part is looked at.
  EXPECT_EQ(sheet.Text(*sheet.FindCell({2, 2}), SharedStrings(nullptr)), QStringLiteral("x"));
  const QDomDocument written = Written(sheet);
  for (int column = 1; const auto& [text, type, stored] : cases) {
    const QDomElement cell = CellNamed(written, CellPlaceName({3, column++}));
    ASSERT_FALSE(cell.isNull()) << text;
    EXPECT_EQ(Attribute(cell, "t"), QString::fromLatin1(type)) << text;
    EXPECT_EQ(cell.text(), QString::fromUtf8(stored)) << text;
    // Holds for "=SUM(A1:A9)" too: a leading equals sign stays text and must not create an f
    // element.
    EXPECT_TRUE(FirstElement(cell, QStringLiteral("f")).isNull());
  }
  const QDomElement b2 = CellNamed(written, QStringLiteral("B2"));
  EXPECT_EQ(Attribute(b2, "s"), QStringLiteral("5"));
  EXPECT_TRUE(FirstElement(b2, QStringLiteral("f")).isNull());
  EXPECT_EQ(b2.text(), QStringLiteral("x"));
}

TEST(WorksheetXmlCells, NewCellsGoInOrderWithTheirRowsOrColumnsStyle) {
  QDomDocument document = Parse(Sheet(R"(<row r="2" s="9" customFormat="1"><c r="B2"/></row><row r="5"><c r="E5"/></row>)"));
  WorksheetXml sheet(document);
  // The writes come out of order on purpose: cells before and after B2, a row between 2 and 5, one
  // after the last and one before the first. Each must find its sorted place.
  sheet.SetValue({2, 1}, QStringLiteral("a"));
  sheet.SetValue({2, 3}, QStringLiteral("c"));
  sheet.SetValue({4, 3}, QStringLiteral("in a styled column"));
  sheet.SetValue({4, 5}, QStringLiteral("plain"));
  sheet.SetValue({9, 1}, QStringLiteral("last"));
  sheet.SetValue({1, 1}, QStringLiteral("first"));
  sheet.Finish();
  const QDomDocument written = Written(sheet);
  // C2 gets 9 although column C has style 7: the row's own style wins over the column's. Row 4 is
  // new and has no style, so C4 falls back to the column's 7, and E4, outside C to D, gets none.
  // B2 and E5 were not written and stay unstyled.
  EXPECT_EQ(PlacesAndStyles(written), QStringLiteral("A1/ A2/9 B2/ C2/9 C4/7 E4/ E5/ A9/"));
  // The range is the smallest rectangle around the cells, rows 1 to 9 and columns A to E, though
  // no cell stands at E9 itself.
  EXPECT_EQ(Values(written, "dimension", "ref"), QStringList{"A1:E9"});
  EXPECT_EQ(Values(written, "row", "r"), (QStringList{"1", "2", "4", "5", "9"})) << "the rows stay in order in the part";
}

TEST(WorksheetXmlCells, RowsAndCellsWithoutNumbersGetTheirs) {
  // A row without r is numbered from its position, here 1, and cells without r count on from the
  // left. The cell in row 4 starts again at column A.
  QDomDocument document = Parse(Sheet(R"(<row><c t="inlineStr"><is><t>a</t></is></c><c/></row><row r="4"><c/></row>)"));
  WorksheetXml sheet(document);
  EXPECT_EQ(Values(Written(sheet), "c", "r"), (QStringList{"A1", "B1", "A4"}));
  EXPECT_EQ(sheet.Text(*sheet.FindCell({1, 1}), SharedStrings(nullptr)), QStringLiteral("a"));
}

// Row 5 holds the model: styled cells, a height and a merge; around it what must move.
QByteArray InsertionSheet() {
  // Each reference stands for one case of an insertion at row 5: C5:D5 lies in the model row,
  // A10:B11 below it, F4:F6 reaches across it, and A1 and A2 lie above. The shared formula's range
  // E8:E9 has to move with its cells.
  return Sheet(R"(<row r="4"><c r="A4" t="inlineStr"><is><t>above</t></is></c></row>)"
               R"(<row r="5" ht="30" customHeight="1" spans="1:4"><c r="A5" s="3" t="inlineStr"><is><t>{{MT}}</t></is></c>)"
               R"(<c r="B5" s="4"/><c r="C5" s="0"/><c r="D5" s="6"/></row>)"
               R"(<row r="8"><c r="A8"><v>8</v></c><c r="E8"><f t="shared" ref="E8:E9" si="0">A8*2</f><v>16</v></c></row>)"
               R"(<row r="9"><c r="E9"><f t="shared" si="0"/><v>0</v></c></row>)",
               R"(<mergeCells count="3"><mergeCell ref="C5:D5"/><mergeCell ref="A10:B11"/><mergeCell ref="F4:F6"/></mergeCells>)"
               R"(<conditionalFormatting sqref="A5:D5 A1"><cfRule type="expression" priority="1"><formula>A5&gt;1</formula></cfRule></conditionalFormatting>)"
               R"(<dataValidations count="1"><dataValidation sqref="B5"/></dataValidations>)"
               R"(<hyperlinks><hyperlink ref="A9" r:id="rId1"/><hyperlink ref="A2" r:id="rId2"/></hyperlinks>)");
}

TEST(WorksheetXmlRows, InsertedRowsTakeTheModelRowsFormatsAndEverythingBelowMoves) {
  QDomDocument document = Parse(InsertionSheet());
  WorksheetXml sheet(document);
  // A count of 3 inserts two rows, so everything from row 5 down moves by 2: row 5 becomes 7, 8
  // becomes 10 and 9 becomes 11.
  ASSERT_TRUE(sheet.InsertFormattedRows(5, 3));
  sheet.Finish();
  const QDomDocument written = Written(sheet);
  // Rows 5 and 6 are new, with the model's styles; the model itself is now row 7.
  EXPECT_EQ(PlacesAndStyles(written), QStringLiteral("A4/ A5/3 B5/4 D5/6 A6/3 B6/4 D6/6 A7/3 B7/4 C7/0 D7/6 A10/ E10/ E11/"));
  EXPECT_EQ(sheet.Text(*sheet.FindCell({7, 1}), SharedStrings(nullptr)), QStringLiteral("{{MT}}"));
  EXPECT_FALSE(sheet.Text(*sheet.FindCell({5, 1}), SharedStrings(nullptr))) << "new rows hold no values";
  EXPECT_TRUE(CellNamed(written, QStringLiteral("A5")).firstChild().isNull()) << "new rows hold no values";
  // Moved ranges keep their positions in the list and the copies for rows 5 and 6 are appended.
  // F4:F6 starts above the insertion, so only its end moves and it grows to F4:F8.
  EXPECT_EQ(Values(written, "mergeCell", "ref"), (QStringList{"C7:D7", "A12:B13", "F4:F8", "C5:D5", "C6:D6"}));
  // The count attribute has to follow the two added merges, from 3 to 5.
  EXPECT_EQ(Values(written, "mergeCells", "count"), QStringList{"5"});
  // Unlike the merges, a format's range is stretched rather than moved: its start stays at row 5
  // while its end goes to 7, so the new rows are covered. The separate A1 in the same list stays
  // as it is.
  EXPECT_EQ(Values(written, "conditionalFormatting", "sqref"), QStringList{"A5:D7 A1"}) << "formats the new rows took";
  EXPECT_EQ(Values(written, "dataValidation", "sqref"), QStringList{"B5:B7"});
  EXPECT_EQ(Values(written, "hyperlink", "ref"), (QStringList{"A11", "A2"}));
  // The second f merely refers to the shared formula by its si and has no ref, hence the empty
  // entry.
  EXPECT_EQ(Values(written, "f", "ref"), (QStringList{"E10:E11", ""}));
  // The dimension comes from cells alone: the merge in column F does not widen it past E.
  EXPECT_EQ(Values(written, "dimension", "ref"), QStringList{"A4:E11"});
  EXPECT_EQ(Values(written, "row", "r"), (QStringList{"4", "5", "6", "7", "10", "11"}));
  const QByteArray xml = sheet.Serialize();
  EXPECT_TRUE(xml.contains("<formula>A5>1</formula>")) << "formula texts are not rewritten";
  EXPECT_TRUE(xml.contains("A8*2"));
  for (int row : {5, 6, 7}) {
    const QDomElement element = CellNamed(written, CellPlaceName({row, 1})).parentNode().toElement();
    EXPECT_EQ(Attribute(element, "ht"), QStringLiteral("30")) << row;
    EXPECT_EQ(Attribute(element, "customHeight"), QStringLiteral("1")) << row;
    EXPECT_EQ(Attribute(element, "r"), QString::number(row));
  }
}

TEST(WorksheetXmlRows, OneRowOrNoneChangesNothingAndTheSheetsEndIsKept) {
  // The baseline goes through the same parsing and writing as the sheet, because the bytes change
  // on the way: the "&gt;" in the source is written back as a plain ">".
  const QByteArray original = SerializeXml(Parse(InsertionSheet()));
  for (int count : {0, 1}) {
    QDomDocument document = Parse(InsertionSheet());
    WorksheetXml sheet(document);
    // Having nothing to insert counts as success; false is kept for rows that would not fit.
    EXPECT_TRUE(sheet.InsertFormattedRows(5, count));
    EXPECT_EQ(sheet.Serialize(), original) << count;
  }
  QDomDocument document = Parse(Sheet(R"(<row r="1048570"><c r="A1048570"><v>1</v></c></row>)"));
  WorksheetXml sheet(document);
  const QByteArray before = sheet.Serialize();
  // A count of 8 moves rows down by 7, and 1048570 + 7 = 1048577 is one past the last row. The
  // refusal must come before any edit, as the next check compares the whole part.
  EXPECT_FALSE(sheet.InsertFormattedRows(5, 8)) << "row 1048570 would leave the sheet";
  EXPECT_EQ(sheet.Serialize(), before);
  // One row fewer just fits: 1048570 + 6 = 1048576. Row 5 does not exist in this sheet, so
  // inserting must also work without a model row.
  EXPECT_TRUE(sheet.InsertFormattedRows(5, 7));
  EXPECT_NE(sheet.FindCell({1048576, 1}), nullptr);
}

TEST(WorksheetXmlRows, PicturesMoveWithTheirCells) {
  QDomDocument document = Parse(Sheet(R"(<row r="5"><c r="A5"/></row>)"));
  // Drawing anchors count rows from 0, unlike the sheet's names: an xdr:row of 4 is sheet row 5.
  QDomDocument drawing = Parse(
      R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing">)"
      R"(<xdr:oneCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:row>4</xdr:row></xdr:from></xdr:oneCellAnchor>)"
      R"(<xdr:twoCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:row>1</xdr:row></xdr:from><xdr:to><xdr:col>2</xdr:col><xdr:row>5</xdr:row></xdr:to></xdr:twoCellAnchor>)"
      R"(<xdr:twoCellAnchor editAs="oneCell"><xdr:from><xdr:row>2</xdr:row></xdr:from><xdr:to><xdr:row>6</xdr:row></xdr:to></xdr:twoCellAnchor>)"
      R"(<xdr:twoCellAnchor><xdr:from><xdr:row>0</xdr:row></xdr:from><xdr:to><xdr:row>3</xdr:row></xdr:to></xdr:twoCellAnchor>)"
      R"(<xdr:absoluteAnchor><xdr:pos x="0" y="900000"/></xdr:absoluteAnchor></xdr:wsDr>)");
  WorksheetXml sheet(document, &drawing);
  // Three rows are added above sheet row 5, so markers at 4 or more gain 3: 4 becomes 7, and the
  // second anchor's end goes from 5 to 8 while its start at 1 stays. The drawing's tree is changed
  // directly, so it is read below without Serialize.
  ASSERT_TRUE(sheet.InsertFormattedRows(5, 4));
  QStringList rows;
  for (QDomElement anchor = drawing.documentElement().firstChildElement(); !anchor.isNull(); anchor = anchor.nextSiblingElement()) {
    QStringList marks;
    for (const char* marker : {"from", "to"})
      if (QDomElement m = FirstElement(anchor, QString::fromLatin1(marker)); !m.isNull()) marks << FirstElement(m, QStringLiteral("row")).text();
    // An absoluteAnchor has neither marker and adds an empty string, which keeps the list aligned
    // with the anchors.
    rows << marks.join('-');
  }
  // Sitting on row 5 moves; reaching over it grows; moving without sizing keeps its size
  // by staying; above it nothing changes.
  EXPECT_EQ(rows, (QStringList{"7", "1-8", "2-6", "0-3", ""}));
}

TEST(WorksheetXmlStrings, AnItemOtherCellsShowIsCopiedBeforeItChanges) {
  QDomDocument part = Parse(R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="2">)"
                            R"(<si><t>shared</t></si><si><r><rPr><b/></rPr><t>bold</t></r><r><t xml:space="preserve"> tail</t></r></si></sst>)");
  SharedStrings strings(&part);
  // The class does not look at cells itself: the caller reports each use, and this must be done
  // before Own, which decides by these counts whether to copy.
  strings.CountUse(0);
  strings.CountUse(0);
  strings.CountUse(1);
  EXPECT_EQ(RunTexts(strings.Item(1)), (QStringList{"bold", " tail"}));
  EXPECT_EQ(strings.Own(1), 1) << "one user: changed in place";
  // Item 0 has two users, so the copy is appended after items 0 and 1 as index 2, and one use
  // moves with it, leaving one on the original. Indexes held by other cells stay valid.
  const int own = strings.Own(0);
  EXPECT_EQ(own, 2);
  EXPECT_EQ(strings.Uses(0), 1);
  // A QDomElement is a handle to the node in the tree, so writing through this local variable
  // changes the part itself.
  QDomElement item = strings.Item(own);
  SetRunTexts(item, {QStringLiteral("mine ")});
  EXPECT_EQ(RunTexts(strings.Item(0)), QStringList{"shared"});
  EXPECT_EQ(RunTexts(strings.Item(own)), QStringList{"mine "});
  // The copy now has a single user, so asking again must not make another one.
  EXPECT_EQ(strings.Own(own), own);
  strings.Finish();
  // count is the number of uses, 1 + 1 + 1 after the split, as before it; uniqueCount is the
  // number of items, which the copy raised from 2 to 3.
  EXPECT_EQ(Attribute(part.documentElement(), "count"), QStringLiteral("3"));
  EXPECT_EQ(Attribute(part.documentElement(), "uniqueCount"), QStringLiteral("3"));
  // The texts in order are "shared", "bold", " tail" and "mine ". The last gained the attribute
  // when it was written, because of its trailing blank.
  EXPECT_EQ(Values(part, "t", "xml:space"), (QStringList{"", "", "preserve", "preserve"}));
  const QByteArray xml = SerializeXml(part);
  EXPECT_TRUE(xml.contains(R"(<rPr><b/></rPr>)")) << "the runs' formats stay";
}

}  // namespace
}  // namespace office
