// The export of segment lengths and vertex angles: the joined text, the clipboard,
// and the CSV file read back by Python's csv module.
#include "segment_export.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <numbers>

#include "poly_object.h"
#include "testing/measure_fixture.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

class RecordingHost final : public SegmentExportHost {
 public:
  void SetClipboardText(QWidget*, const QString& text) override { clipboard.push_back(text); }
  std::optional<QString> AskCsvPath(QWidget*) override {
    ++asked;
    return path;
  }
  void ShowError(QWidget*, const QString& text) override { errors.push_back(text); }
  std::vector<QString> clipboard, errors;
  std::optional<QString> path;
  int asked = 0;
};

// An object with three vertex angles of which the middle one has no value.
class GappedAngles final : public Mobj {
 public:
  explicit GappedAngles(const MeasurementState& s) : Mobj(s, 6) {}
  int GetMeasureType() const override { return 8; }
  void Draw(QPainter&, const ViewMapping&, int) override {}
  int GetVertexAngleCount() const override { return 3; }
  bool GetVertexAngle(int i, double* out) const override {
    if (i == 1) return false;
    *out = std::numbers::pi / (i + 2);
    return true;
  }
};

Poly* RegularPolygon(MeasureFixture& f, int n, double radius) {
  Poly* p = f.Add<Poly>(6, QPoint(0, 0), 0u);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    p->points.emplace_back(int(std::lround(300 + radius * std::cos(a))), int(std::lround(200 + radius * std::sin(a))));
  }
  return p;
}

// The rows Python's csv module reads from the file, one line per row, fields by "|".
QStringList CsvRows(const QString& path) {
  QProcess python;
  python.start("python3", {"-c",
                           "import csv,sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                           "    for row in csv.reader(f): print('|'.join(row))\n",
                           path});
  if (!python.waitForFinished(30000) || python.exitCode() != 0) {
    ADD_FAILURE() << "python3 could not read the file: " << python.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(SegmentExport, TwelveEdgesToTheCsvFile) {
  MeasureFixture f;
  Poly* p = RegularPolygon(f, 12, 100);
  ASSERT_EQ(p->GetSegmentCount(), 12);
  const QTemporaryDir dir;
  RecordingHost host;
  host.path = dir.filePath("lengths.csv");
  ASSERT_TRUE(ExportObjectValues(*p, true, 1, host));
  EXPECT_EQ(host.asked, 1);
  QFile file(*host.path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_FALSE(bytes.contains(' ')) << "no spaces";
  EXPECT_FALSE(bytes.endsWith('\n')) << "no line end";
  const QStringList rows = CsvRows(*host.path);
  ASSERT_EQ(rows.size(), 1);
  const QStringList fields = rows[0].split('|');
  ASSERT_EQ(fields.size(), 12);
  for (int i = 0; i < 12; ++i) {
    double length = 0;
    p->GetSegmentLength(i, length);
    EXPECT_EQ(fields[i], QString::number(length, 'f', 2)) << i;
  }
}

TEST(SegmentExport, ASquaresAnglesInDegreesAtTwoDecimals) {
  MeasureFixture f;
  f.state.units.AngleUnit = 1;  // degrees
  f.state.defaults.Decimal = 2;
  Poly* square = f.Add<Poly>(6, QPoint(0, 0), 0u);
  square->points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  RecordingHost host;
  ExportObjectValues(*square, false, 0, host);
  ASSERT_EQ(host.clipboard.size(), 1u);
  EXPECT_EQ(host.clipboard[0], "90.00,90.00,90.00,90.00");
}

TEST(SegmentExport, AnAngleWithoutValueLeavesNoField) {
  MeasureFixture f;
  f.state.units.AngleUnit = 0;  // radians
  f.state.defaults.Decimal = 3;
  GappedAngles* o = f.Add<GappedAngles>();
  const std::vector<std::optional<QString>> texts = SegmentValueTexts(*o, false);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_FALSE(texts[1].has_value()) << "the entry stays, without text";
  RecordingHost host;
  ExportObjectValues(*o, false, 0, host);
  ASSERT_EQ(host.clipboard.size(), 1u);
  EXPECT_EQ(host.clipboard[0], "1.571,0.785");
}

TEST(SegmentExport, NothingToExportOpensNothing) {
  MeasureFixture f;
  Poly* two = f.Add<Poly>(6, QPoint(0, 0), 0u);
  two->points = {{0, 0}, {5, 0}};
  RecordingHost host;
  host.path = "/nonexistent/never.csv";
  EXPECT_TRUE(ExportObjectValues(*two, false, 0, host));
  EXPECT_TRUE(ExportObjectValues(*two, false, 1, host));
  EXPECT_TRUE(host.clipboard.empty());
  EXPECT_EQ(host.asked, 0) << "no dialog for an empty list";
}

TEST(SegmentExport, AFailedWriteKeepsTheOldFileAndSaysWhere) {
  MeasureFixture f;
  Poly* p = RegularPolygon(f, 400, 150);  // a long text: far above the limit below
  const QTemporaryDir dir;
  const QString path = dir.filePath("kept.csv");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    RecordingHost host;
    host.path = path;
    const bool written = ExportObjectValues(*p, true, 1, host);
    _exit(!written && host.errors.size() == 1 && host.errors[0].contains(path) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the export must fail and name the file";
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "old");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file remains";
}

}  // namespace
}  // namespace kestrix
