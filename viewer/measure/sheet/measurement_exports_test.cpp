// The CSV file and the HTML report of a container, each read back by an independent
// reader (Python's csv module and html.parser), and the columns left out because no
// row fills them.
#include "measurement_exports.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "layer.h"
#include "office/xlsx_oracle.h"
#include "office/xlsx_workbook.h"
#include "point_object.h"
#include "testing/measure_fixture.h"
#include "value_units.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

// What a Python script prints as JSON about the file; fails the test with the
// reader's message when python3 cannot run it.
QJsonDocument RunPython(const char* script, const QString& path) {
  // Python's "-c" passes what follows the script as arguments, so the scripts find the path in
  // sys.argv[1].
  QProcess python;
  python.start("python3", {"-c", script, path});
  // waitForFinished also gives false when the program could not be started, so a missing python3
  // and a run of over 60 seconds both end here.
  if (!python.waitForFinished(60000) || python.exitCode() != 0) {
    ADD_FAILURE() << "python3 (Debian's python3 package) could not read " << path.toStdString() << ": "
                  << python.readAllStandardError().toStdString();
    // ADD_FAILURE does not stop the test. The empty document makes the caller's next checks see
    // empty arrays.
    return {};
  }
  return QJsonDocument::fromJson(python.readAllStandardOutput());
}

// Looks at the raw bytes for the mark and picks the decoding from it, so a mark that does not
// match the encoding shows up as wrong text. newline='' keeps line breaks inside quoted fields as
// they were written.
constexpr const char* kCsvReader =
    "import csv,json,sys\n"
    "raw = open(sys.argv[1], 'rb').read()\n"
    "bom = raw.startswith(b'\\xef\\xbb\\xbf')\n"
    "text = raw.decode('utf-8-sig' if bom else 'cp1252')\n"
    "import io\n"
    "rows = list(csv.reader(io.StringIO(text, newline='')))\n"
    "print(json.dumps({'bom': bom, 'rows': rows}))\n";

// Gathers the rowspan values, the td texts and the th texts in document order. Character
// references are turned back into characters, so an escaped text compares equal to the original,
// while unescaped markup would be taken for tags and lost from the cell.
constexpr const char* kHtmlReader =
    "import json,sys\n"
    "from html.parser import HTMLParser\n"
    "class P(HTMLParser):\n"
    "    def __init__(self):\n"
    "        super().__init__(convert_charrefs=True); self.spans=[]; self.cells=[]; self.heads=[]; self.cur=None\n"
    "    def handle_starttag(self, tag, attrs):\n"
    "        a = dict(attrs)\n"
    "        if tag == 'th' and 'rowspan' in a: self.spans.append(int(a['rowspan']))\n"
    "        if tag in ('td', 'th'): self.cur = ''\n"
    "    def handle_endtag(self, tag):\n"
    "        if tag in ('td', 'th') and self.cur is not None:\n"
    "            (self.cells if tag == 'td' else self.heads).append(self.cur); self.cur = None\n"
    "    def handle_data(self, d):\n"
    "        if self.cur is not None: self.cur += d\n"
    "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
    "print(json.dumps({'spans': p.spans, 'cells': p.cells, 'heads': p.heads}))\n";

QStringList Strings(const QJsonValue& v) {
  QStringList out;
  for (const QJsonValue& e : v.toArray()) out.push_back(e.toString());
  return out;
}

// Connects the profile store that ExportCsvFile reads "CSVUTF8" from, and starts from a hidden
// layout so that each test knows exactly which columns can appear.
struct ExportFixture : MeasureFixture {
  ExportFixture() {
    state.store = &store;
    ResolveMeasureListTitles(state.layout, state.presets.CustomColumnList);
    state.layout.visible.fill(0);
    // Position 16 is shown on purpose although points leave it empty, so the tests see it dropped.
    for (const size_t k : {0, 1, 2, 16}) state.layout.visible[k] = 1;  // number, name, centre, radius
  }
  // The layer takes ownership of the point, and the returned pointer only borrows it. The cast
  // holds because the object added is a Point.
  Point* AddPoint(CLayer* to, int x, const QString& name) {
    auto p = std::make_unique<Point>(state, QPoint(x, 7));
    p->bComplete = true;
    p->SetName(name);
    return static_cast<Point*>(to->AddObject(std::move(p)));
  }
  QTemporaryDir folder;
};

TEST(MeasurementExports, CsvReadsBackFieldForField) {
  // Each name carries something a careless writer breaks: the separator, quotes, a line break, a
  // semicolon and a letter outside ASCII. The letter exists in CP1252 too, so the same names serve
  // both encodings.
  const QStringList names = {QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QStringLiteral("two\nlines"),
                             QStringLiteral("x;y"), QStringLiteral("gr\u00FCn")};
  for (const bool utf8 : {true, false}) {
    ExportFixture f;
    // Has to be set before the export, which reads the profile on each call.
    f.store.WriteProfileInt("Settings", "CSVUTF8", utf8 ? 1 : 0);
    int x = 1;
    for (const QString& n : names) f.AddPoint(f.layer, x++, n);
    const QString path = f.folder.filePath(QStringLiteral("sheet.csv"));
    QString error;
    ASSERT_TRUE(ExportCsvFile(*f.container, path, &error)) << error.toStdString();
    const QJsonObject read = RunPython(kCsvReader, path).object();
    EXPECT_EQ(read["bom"].toBool(), utf8);
    const QJsonArray rows = read["rows"].toArray();
    // One title line and five names make 6 rows. The name with the line break must stay one
    // record, or the count would be 7.
    ASSERT_EQ(rows.size(), 1 + names.size());
    // The radius column is empty in every row: left out; the titles head the file.
    EXPECT_EQ(Strings(rows[0]), (QStringList{xlate_qstring("ids_index"), xlate_qstring("ids_name"),
                                              xlate_qstring("ids_sheet2")}));
    for (int i = 0; i < names.size(); ++i) {
      const QStringList fields = Strings(rows[i + 1]);
      ASSERT_EQ(fields.size(), 3) << i;
      // Row numbers start at 1 and follow the order in which the points were added.
      EXPECT_EQ(fields[0], QString::number(i + 1));
      EXPECT_EQ(fields[1], names[i]) << "utf8 " << utf8;
    }
  }
}

TEST(MeasurementExports, TheRowNumberStaysWhenItIsAllThereIs) {
  ExportFixture f;
  f.state.layout.visible.fill(0);
  // Position 16 has no value and goes, while position 0 is exempt from the dropping and remains as
  // the sole column.
  f.state.layout.visible[0] = f.state.layout.visible[16] = 1;
  f.AddPoint(f.layer, 1, QStringLiteral("p"));
  const QString path = f.folder.filePath(QStringLiteral("n.csv"));
  // Also covers a caller that passes no place for an error text.
  ASSERT_TRUE(ExportCsvFile(*f.container, path, nullptr));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compares raw bytes, so a mark, another line ending or a trailing separator would fail here.
  EXPECT_EQ(file.readAll(), QByteArray(xlate_qstring("ids_index").toUtf8() + "\r\n1\r\n"));
}

TEST(MeasurementExports, AFailedWriteKeepsWhatWasThereAndSaysWhy) {
  ExportFixture f;
  f.AddPoint(f.layer, 1, QStringLiteral("p"));
  // A folder in the target's place: the new file cannot be renamed over it.
  const QString path = f.folder.filePath(QStringLiteral("taken.csv"));
  // The folder is given a child, so it is not empty and a rename cannot simply replace it.
  ASSERT_TRUE(QDir(f.folder.path()).mkpath(QStringLiteral("taken.csv/inside")));
  QString error;
  EXPECT_FALSE(ExportCsvFile(*f.container, path, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("taken.csv"))) << error.toStdString();
  EXPECT_TRUE(QDir(path + QStringLiteral("/inside")).exists());
  // Hidden files are listed as well, since a temporary file left behind may have a name starting
  // with a dot. Folders are not listed, so "taken.csv" itself does not count.
  EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "no temporary file is left";
  error.clear();
  // The second way to fail: the parent folder does not exist, so there is no place to write the
  // new file. The text was cleared before, so what is found afterwards comes from this call.
  EXPECT_FALSE(ExportCsvFile(*f.container, f.folder.filePath(QStringLiteral("missing/x.csv")), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(MeasurementExports, HtmlReportOfTwoLayers) {
  ExportFixture f;
  // The layer name and a point name contain markup, so both the header cells and the data cells
  // are tested for escaping.
  f.layer->name = QStringLiteral("first <layer>");
  for (int i = 0; i < 3; ++i) f.AddPoint(f.layer, i + 1, i == 0 ? QStringLiteral("<b>x</b>") : QStringLiteral("p"));
  CLayer* second = f.container->AddLayer(QStringLiteral("second"));
  f.AddPoint(second, 10, QStringLiteral("q"));
  f.AddPoint(second, 11, QStringLiteral("r & s"));
  // A layer without rows must add no header cell; a span of 0 would show up in the list below.
  f.container->AddLayer(QStringLiteral("empty"));
  const QString path = WriteHtmlReportFile(*f.container, f.folder.path());
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(path.endsWith(QStringLiteral(".html")));
  const QJsonObject read = RunPython(kHtmlReader, path).object();
  // The layer cells are the th elements with a rowspan, which sets them apart from the titles in
  // the first line.
  EXPECT_EQ(read["spans"].toArray(), (QJsonArray{3, 2})) << "one header cell per layer with rows";
  const QStringList heads = Strings(read["heads"]);
  // Four titles (the layer name column and three shown positions) and two layer cells make at
  // least 6.
  ASSERT_GE(heads.size(), 6);
  EXPECT_EQ(heads.mid(0, 4), (QStringList{xlate_qstring("ids_layername"), xlate_qstring("ids_index"),
                                          xlate_qstring("ids_name"), xlate_qstring("ids_sheet2")}));
  EXPECT_EQ(heads[4], QStringLiteral("first <layer>"));
  const QStringList cells = Strings(read["cells"]);
  // Five rows of three cells, plus the footer, which is a td too: 16 in all.
  ASSERT_EQ(cells.size(), 5 * 3 + 1);
  EXPECT_EQ(cells[1], QStringLiteral("<b>x</b>")) << "markup comes back as text";
  // Index 13 is row 4, cell 1 (4 * 3 + 1), the name of the last point.
  EXPECT_EQ(cells[13], QStringLiteral("r & s"));
  const QString footer = cells.back();
  // The fixture's container has no calibration at this point, so the footer names entry 0 of the
  // table.
  EXPECT_TRUE(footer.contains(f.state.units.table[0].name)) << footer.toStdString() << ": uncalibrated";
  EXPECT_TRUE(footer.contains(xlate_qstring("ids_angle1"))) << footer.toStdString();

  // A resolution above zero together with a unit of positive ratio makes the container calibrated,
  // and the footer then switches from entry 0 to the chosen entry 3.
  f.container->resolution = 1000;
  f.state.units.CurrentUnit = 3;
  const QString calibrated = QString::fromUtf8(HtmlReport(*f.container));
  EXPECT_TRUE(calibrated.contains(xlate_qstring("ids_lengthunit") + QLatin1Char(':') + f.state.units.table[3].name));
}

office::testing::OracleWorkbook ReadBook(const office::XlsxWorkbook& book, const QTemporaryDir& dir) {
  // The name is fixed, so a second call with the same folder overwrites the first book. That does
  // no harm, because the content has been read into the result by then.
  const QString path = dir.filePath(QStringLiteral("sheet.xlsx"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(book.Package());
  // Closing flushes the buffered bytes before the other reader opens the file.
  file.close();
  office::testing::OracleWorkbook read = office::testing::ReadWithOpenpyxl(path);
  EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  return read;
}

QString TextAt(const office::testing::OracleWorkbook& book, const char* cell) {
  const auto it = book.cells.find(QStringLiteral("Sheet1!") + QLatin1String(cell));
  // A cell that was not written gives a marker instead of an empty string, so "left out" and
  // "written as empty text" can be told apart.
  if (it == book.cells.end()) return QStringLiteral("<empty>");
  // Numbers become text here, so 1.5 stored as a number and as a string look the same. A test that
  // cares about the type reads the cell's type itself.
  return it->second.value.isString() ? it->second.value.toString() : QString::number(it->second.value.toDouble());
}

TEST(MeasurementExports, SpreadsheetColumnsRowsAndTails) {
  ExportFixture f;
  f.state.layout.visible.fill(0);
  // Position 0 is switched on to show that the spreadsheet leaves it out all the same; the other
  // six become columns A to F.
  for (const size_t k : {0, 1, 2, 3, 4, 5, 6}) f.state.layout.visible[k] = 1;
  MeasurementSheet sheet;
  ObjectRow row;
  for (const size_t k : {1, 2, 3, 4, 5}) row.cells[k] = QStringLiteral("c%1").arg(k);
  // The trailing zero shows the conversion: the cell must come back as the number 2.5, not as the
  // text "2.50".
  row.cells[6] = QStringLiteral("2.50");
  // The tail starts at G, the seventh column. Its empty middle part must leave H unset and still
  // push x to I.
  row.tail = QStringLiteral("1.5;;x");
  sheet.rows.push_back(row);
  ObjectRow wide;
  wide.cells[1] = QStringLiteral("w");
  QStringList parts;
  // Enough parts to need column names of one, two and three letters. Part i lands in column 7 + i,
  // so t20 is the 27th (AA) and t696 the 703rd (AAA).
  for (int i = 0; i < 700; ++i) parts.push_back(QStringLiteral("t%1").arg(i));
  wide.tail = parts.join(QLatin1Char(';'));
  sheet.rows.push_back(wide);
  const QTemporaryDir dir;
  const auto read = ReadBook(SpreadsheetOf(std::span(&sheet, 1), f.state), dir);
  EXPECT_EQ(TextAt(read, "A1"), xlate_qstring("ids_name")) << "the row number is not exported";
  EXPECT_EQ(TextAt(read, "A2"), QStringLiteral("c1"));
  const auto six = read.cells.find(QStringLiteral("Sheet1!F2"));
  ASSERT_NE(six, read.cells.end());
  EXPECT_EQ(six->second.type, QStringLiteral("n")) << "a number stays a number";
  EXPECT_EQ(six->second.value.toDouble(), 2.5);
  EXPECT_EQ(TextAt(read, "G2"), QStringLiteral("1.5")) << "the tail after the last column";
  EXPECT_EQ(TextAt(read, "H2"), QStringLiteral("<empty>"));
  EXPECT_EQ(TextAt(read, "I2"), QStringLiteral("x"));
  EXPECT_EQ(TextAt(read, "AA3"), QStringLiteral("t20")) << "the 27th column";
  EXPECT_EQ(TextAt(read, "AAA3"), QStringLiteral("t696")) << "the 703rd column";
  // The width is the longest text plus a margin, so it cannot be below the length of the title.
  EXPECT_GE(read.widths.at(QStringLiteral("Sheet1!A")), double(xlate_qstring("ids_name").size()));
}

TEST(MeasurementExports, SpreadsheetRowsOfTwoLayersAndTheUnitsInTheTitles) {
  ExportFixture f;
  f.state.layout.visible.fill(0);
  f.state.layout.visible[1] = 1;
  for (const size_t k : {4, 5, 6}) f.state.layout.visible[k] = 1;
  // The same key goes into the column and the calculation below; that link is how the title finds
  // its unit.
  constexpr const char* kLengthColumn = "e4e40000-0000-4000-8000-0000000000c1";
  f.state.presets.CustomColumnList = std::vector<CustomColumnType>{{kLengthColumn, QStringLiteral("Reach"), true}};
  // The column is added to the layout first, since the titles are resolved from the positions
  // present in it.
  AppendShownCustomColumns(f.state.layout, f.state.presets.CustomColumnList, 96);
  ResolveMeasureListTitles(f.state.layout, f.state.presets.CustomColumnList);
  CustomCalculation reach;
  reach.guid = "reach";
  reach.kind = ValueKind::kLength;
  reach.customColumn = kLengthColumn;
  reach.code = "function main() return 1 end";
  for (int i = 0; i < 3; ++i) f.AddPoint(f.layer, i, QStringLiteral("a%1").arg(i));
  CLayer* second = f.container->AddLayer(QStringLiteral("second"));
  for (int i = 0; i < 2; ++i) f.AddPoint(second, i, QStringLiteral("b%1").arg(i));
  // Taken from a real point, so this line has to follow the adding of the points.
  reach.objectType = f.layer->objects[0]->GetMeasureType();
  f.state.presets.CustomCalculationList = std::vector<CustomCalculation>{reach};
  // Every column needs a value somewhere to be exported: area, length and angle
  // columns are filled by hand.
  const auto sheetOf = [&f] {
    MeasurementSheet sheet;
    CollectSheet(*f.container, sheet);
    // One filled cell is enough to keep a column, so the first row alone is changed. The script
    // column is not filled here and gets its value from the calculation.
    for (const size_t k : {4, 5, 6}) sheet.rows[0].cells[k] = QStringLiteral("1");
    return sheet;
  };
  f.state.defaults.DrawSize_Unit = 1;
  f.state.units.AngleUnit = 1;
  const QTemporaryDir dir;
  MeasurementSheet plain = sheetOf();
  // Guards the checks below: were the sheet calibrated, the bare titles would be the wrong
  // expectation.
  ASSERT_EQ(plain.calibrated, 0);
  const auto uncalibrated = ReadBook(SpreadsheetOf(std::span(&plain, 1), f.state), dir);
  EXPECT_EQ(TextAt(uncalibrated, "B1"), xlate_qstring("ids_sheet4")) << "no area unit without calibration";
  EXPECT_EQ(TextAt(uncalibrated, "C1"), xlate_qstring("ids_sheet5"));
  // The angle title has its symbol in an uncalibrated sheet as well.
  EXPECT_EQ(TextAt(uncalibrated, "D1"), xlate_qstring("ids_angle") + QStringLiteral("(") +
                                            xlate_qstring("ids_anglesym1") + QStringLiteral(")"));
  EXPECT_EQ(TextAt(uncalibrated, "E1"), QStringLiteral("Reach"));
  // Three rows of the first layer take rows 2 to 4 and two of the second rows 5 and 6, so "b1" is
  // the last one.
  EXPECT_EQ(TextAt(uncalibrated, "A6"), QStringLiteral("b1")) << "rows 2 to 6";
  EXPECT_EQ(TextAt(uncalibrated, "A7"), QStringLiteral("<empty>"));

  f.container->resolution = 1000;
  f.state.units.CurrentUnit = 3;
  // Collected again after the change, because the sheet itself carries the calibration flag and
  // the earlier one still holds 0.
  MeasurementSheet metric = sheetOf();
  ASSERT_EQ(metric.calibrated, 1);
  QString length;
  // The expected unit comes from the same function the header uses, so the test does not depend on
  // how the unit is spelled.
  AppendLengthUnit(length, true, f.state);
  ASSERT_FALSE(length.isEmpty());
  const auto calibrated = ReadBook(SpreadsheetOf(std::span(&metric, 1), f.state), dir);
  EXPECT_EQ(TextAt(calibrated, "C1"), xlate_qstring("ids_sheet5") + QStringLiteral("(") + length + QStringLiteral(")"));
  EXPECT_EQ(TextAt(calibrated, "E1"), QStringLiteral("Reach(") + length + QStringLiteral(")"))
      << "a script column of length values gets the length unit";
  // The calibrated sheet is used again with just the setting changed, which shows that the setting
  // alone removes the units.
  f.state.defaults.DrawSize_Unit = 0;
  const auto bare = ReadBook(SpreadsheetOf(std::span(&metric, 1), f.state), dir);
  EXPECT_EQ(TextAt(bare, "C1"), xlate_qstring("ids_sheet5"));
}

TEST(MeasurementExports, ASpreadsheetNothingOpensIsReported) {
  ExportFixture f;
  f.AddPoint(f.layer, 1, QStringLiteral("p"));
  MeasurementSheet sheet;
  CollectSheet(*f.container, sheet);
  QString opened, error;
  EXPECT_TRUE(ExportSheetsToExcel(std::span(&sheet, 1), f.state, f.folder.path(),
                                  [&opened](const QString& path) {
                                    // Keeps the path for the checks after the call, and returning
                                    // true stands for a program that took the file.
                                    opened = path;
                                    return true;
                                  },
                                  &error));
  EXPECT_TRUE(opened.endsWith(QStringLiteral(".xlsx")));
  // The file must still exist once the export has returned, since the program that opens it may
  // read it later.
  EXPECT_TRUE(QFile::exists(opened));
  // The file itself is written here as before; the refusal of the opener is what makes the export
  // fail, with its own message in place of a file error.
  EXPECT_FALSE(ExportSheetsToExcel(std::span(&sheet, 1), f.state, f.folder.path(),
                                   [](const QString&) { return false; }, &error));
  EXPECT_EQ(error, xlate_qstring("ids_noexcel"));
}

}  // namespace
}  // namespace kestrix
