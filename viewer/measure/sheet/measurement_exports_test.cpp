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
#include "point_object.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

// What a Python script prints as JSON about the file; fails the test with the
// reader's message when python3 cannot run it.
QJsonDocument RunPython(const char* script, const QString& path) {
  QProcess python;
  python.start("python3", {"-c", script, path});
  if (!python.waitForFinished(60000) || python.exitCode() != 0) {
    ADD_FAILURE() << "python3 (Debian's python3 package) could not read " << path.toStdString() << ": "
                  << python.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(python.readAllStandardOutput());
}

constexpr const char* kCsvReader =
    "import csv,json,sys\n"
    "raw = open(sys.argv[1], 'rb').read()\n"
    "bom = raw.startswith(b'\\xef\\xbb\\xbf')\n"
    "text = raw.decode('utf-8-sig' if bom else 'cp1252')\n"
    "import io\n"
    "rows = list(csv.reader(io.StringIO(text, newline='')))\n"
    "print(json.dumps({'bom': bom, 'rows': rows}))\n";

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

struct ExportFixture : MeasureFixture {
  ExportFixture() {
    state.store = &store;
    ResolveMeasureListTitles(state.layout, state.presets.CustomColumnList);
    state.layout.visible.fill(0);
    for (const size_t k : {0, 1, 2, 16}) state.layout.visible[k] = 1;  // number, name, centre, radius
  }
  Point* AddPoint(CLayer* to, int x, const QString& name) {
    auto p = std::make_unique<Point>(state, QPoint(x, 7));
    p->bComplete = true;
    p->SetName(name);
    return static_cast<Point*>(to->AddObject(std::move(p)));
  }
  QTemporaryDir folder;
};

TEST(MeasurementExports, CsvReadsBackFieldForField) {
  const QStringList names = {QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QStringLiteral("two\nlines"),
                             QStringLiteral("x;y"), QStringLiteral("gr\u00FCn")};
  for (const bool utf8 : {true, false}) {
    ExportFixture f;
    f.store.WriteProfileInt("Settings", "CSVUTF8", utf8 ? 1 : 0);
    int x = 1;
    for (const QString& n : names) f.AddPoint(f.layer, x++, n);
    const QString path = f.folder.filePath(QStringLiteral("sheet.csv"));
    QString error;
    ASSERT_TRUE(ExportCsvFile(*f.container, path, &error)) << error.toStdString();
    const QJsonObject read = RunPython(kCsvReader, path).object();
    EXPECT_EQ(read["bom"].toBool(), utf8);
    const QJsonArray rows = read["rows"].toArray();
    ASSERT_EQ(rows.size(), 1 + names.size());
    // The radius column is empty in every row: left out; the titles head the file.
    EXPECT_EQ(Strings(rows[0]), (QStringList{xlate_qstring("ids_index"), xlate_qstring("ids_name"),
                                              xlate_qstring("ids_sheet2")}));
    for (int i = 0; i < names.size(); ++i) {
      const QStringList fields = Strings(rows[i + 1]);
      ASSERT_EQ(fields.size(), 3) << i;
      EXPECT_EQ(fields[0], QString::number(i + 1));
      EXPECT_EQ(fields[1], names[i]) << "utf8 " << utf8;
    }
  }
}

TEST(MeasurementExports, TheRowNumberStaysWhenItIsAllThereIs) {
  ExportFixture f;
  f.state.layout.visible.fill(0);
  f.state.layout.visible[0] = f.state.layout.visible[16] = 1;
  f.AddPoint(f.layer, 1, QStringLiteral("p"));
  const QString path = f.folder.filePath(QStringLiteral("n.csv"));
  ASSERT_TRUE(ExportCsvFile(*f.container, path, nullptr));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray(xlate_qstring("ids_index").toUtf8() + "\r\n1\r\n"));
}

TEST(MeasurementExports, AFailedWriteKeepsWhatWasThereAndSaysWhy) {
  ExportFixture f;
  f.AddPoint(f.layer, 1, QStringLiteral("p"));
  // A folder in the target's place: the new file cannot be renamed over it.
  const QString path = f.folder.filePath(QStringLiteral("taken.csv"));
  ASSERT_TRUE(QDir(f.folder.path()).mkpath(QStringLiteral("taken.csv/inside")));
  QString error;
  EXPECT_FALSE(ExportCsvFile(*f.container, path, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("taken.csv"))) << error.toStdString();
  EXPECT_TRUE(QDir(path + QStringLiteral("/inside")).exists());
  EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "no temporary file is left";
  error.clear();
  EXPECT_FALSE(ExportCsvFile(*f.container, f.folder.filePath(QStringLiteral("missing/x.csv")), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(MeasurementExports, HtmlReportOfTwoLayers) {
  ExportFixture f;
  f.layer->name = QStringLiteral("first <layer>");
  for (int i = 0; i < 3; ++i) f.AddPoint(f.layer, i + 1, i == 0 ? QStringLiteral("<b>x</b>") : QStringLiteral("p"));
  CLayer* second = f.container->AddLayer(QStringLiteral("second"));
  f.AddPoint(second, 10, QStringLiteral("q"));
  f.AddPoint(second, 11, QStringLiteral("r & s"));
  f.container->AddLayer(QStringLiteral("empty"));
  const QString path = WriteHtmlReportFile(*f.container, f.folder.path());
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(path.endsWith(QStringLiteral(".html")));
  const QJsonObject read = RunPython(kHtmlReader, path).object();
  EXPECT_EQ(read["spans"].toArray(), (QJsonArray{3, 2})) << "one header cell per layer with rows";
  const QStringList heads = Strings(read["heads"]);
  ASSERT_GE(heads.size(), 6);
  EXPECT_EQ(heads.mid(0, 4), (QStringList{xlate_qstring("ids_layername"), xlate_qstring("ids_index"),
                                          xlate_qstring("ids_name"), xlate_qstring("ids_sheet2")}));
  EXPECT_EQ(heads[4], QStringLiteral("first <layer>"));
  const QStringList cells = Strings(read["cells"]);
  ASSERT_EQ(cells.size(), 5 * 3 + 1);
  EXPECT_EQ(cells[1], QStringLiteral("<b>x</b>")) << "markup comes back as text";
  EXPECT_EQ(cells[13], QStringLiteral("r & s"));
  const QString footer = cells.back();
  EXPECT_TRUE(footer.contains(f.state.units.table[0].name)) << footer.toStdString() << ": uncalibrated";
  EXPECT_TRUE(footer.contains(xlate_qstring("ids_angle1"))) << footer.toStdString();

  f.container->resolution = 1000;
  f.state.units.CurrentUnit = 3;
  const QString calibrated = QString::fromUtf8(HtmlReport(*f.container));
  EXPECT_TRUE(calibrated.contains(xlate_qstring("ids_lengthunit") + QLatin1Char(':') + f.state.units.table[3].name));
}

}  // namespace
}  // namespace kestrix
