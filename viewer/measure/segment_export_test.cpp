// The export of segment lengths and vertex angles: the joined text, the clipboard,
// the CSV file read back by Python's csv module and the workbook read back by openpyxl.
#include "segment_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <numbers>

#include "office/xlsx_oracle.h"
#include "poly_object.h"
#include "testing/measure_fixture.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

// Answers from path, folder and opens, which a test sets before exporting, and records what it was
// asked. With path left unset, AskCsvPath acts like a user who cancels.
class RecordingHost final : public SegmentExportHost {
 public:
  void SetClipboardText(QWidget*, const QString& text) override { clipboard.push_back(text); }
  std::optional<QString> AskCsvPath(QWidget*) override {
    ++asked;
    return path;
  }
  void ShowError(QWidget*, const QString& text) override { errors.push_back(text); }
  QString WorkbookFolder() override { return folder; }
  bool OpenWorkbook(const QString& path) override {
    opened.push_back(path);
    return opens;
  }
  std::vector<QString> clipboard, errors, opened;
  std::optional<QString> path;
  int asked = 0;
  QString folder;
  bool opens = true;
};

// An object with three vertex angles of which the middle one has no value.
class GappedAngles final : public Mobj {
 public:
  explicit GappedAngles(const MeasurementState& s) : Mobj(s, 6) {}
  int GetMeasureType() const override { return 8; }
  void Draw(QPainter&, const ViewMapping&, int) override {}
  int GetVertexAngleCount() const override { return 3; }
  // Index 0 gives π/2 and index 2 gives π/4. The gap sits in the middle so that a value shifted
  // into its place would be noticed.
  bool GetVertexAngle(int i, double* out) const override {
    if (i == 1) return false;
    *out = std::numbers::pi / (i + 2);
    return true;
  }
};

// Vertices are rounded to whole coordinates, so the edges are not exactly equal. For n = 12 and
// radius 100 the first three are (400,200), (387,250) and (350,287), with edges of about 51.66 and
// 52.33 before any calibration. Tests therefore take their expected lengths from the object, not
// from a formula.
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
  // Also covers a python3 that cannot be started. ADD_FAILURE does not stop the test, but the
  // empty list returned makes the caller's row count assertion do so.
  if (!python.waitForFinished(30000) || python.exitCode() != 0) {
    ADD_FAILURE() << "python3 could not read the file: " << python.readAllStandardError().toStdString();
    return {};
  }
  // print ends each row with a line feed; without skipping empty parts, one row would be counted
  // as two.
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
  // Spaces and a final line end are checked on the raw bytes, because the csv reader would accept
  // a line end without showing it.
  EXPECT_FALSE(bytes.contains(' ')) << "no spaces";
  EXPECT_FALSE(bytes.endsWith('\n')) << "no line end";
  const QStringList rows = CsvRows(*host.path);
  ASSERT_EQ(rows.size(), 1);
  const QStringList fields = rows[0].split('|');
  ASSERT_EQ(fields.size(), 12);
  for (int i = 0; i < 12; ++i) {
    double length = 0;
    p->GetSegmentLength(i, length);
    // The test sets no Decimal, so the 2 here has to agree with the fixture's own setting.
    EXPECT_EQ(fields[i], QString::number(length, 'f', 2)) << i;
  }
}

TEST(SegmentExport, ASquaresAnglesInDegreesAtTwoDecimals) {
  MeasureFixture f;
  // SegmentValueTexts reads the settings during the export, so unit and decimals are set first.
  f.state.units.AngleUnit = 1;  // degrees
  f.state.defaults.Decimal = 2;
  Poly* square = f.Add<Poly>(6, QPoint(0, 0), 0u);
  square->points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  RecordingHost host;
  ExportObjectValues(*square, false, 0, host);
  ASSERT_EQ(host.clipboard.size(), 1u);
  // Each corner is π/2, scaled to 90 by the angle factor; the fixed format keeps the trailing
  // zeros.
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
  // π/2 = 1.5708 and π/4 = 0.7854 at three decimals. The gap leaves no doubled comma.
  EXPECT_EQ(host.clipboard[0], "1.571,0.785");
}

TEST(SegmentExport, NothingToExportOpensNothing) {
  MeasureFixture f;
  Poly* two = f.Add<Poly>(6, QPoint(0, 0), 0u);
  two->points = {{0, 0}, {5, 0}};
  RecordingHost host;
  // The path is set so that a true result cannot come from a cancelled dialog; an attempted write
  // here would fail and return false.
  host.path = "/nonexistent/never.csv";
  EXPECT_TRUE(ExportObjectValues(*two, false, 0, host));
  EXPECT_TRUE(ExportObjectValues(*two, false, 1, host));
  EXPECT_TRUE(host.clipboard.empty());
  EXPECT_EQ(host.asked, 0) << "no dialog for an empty list";
}

// Runs `run` in a child whose files may not grow past 64 bytes; its answer, true when
// the child reported success.
template <typename Run>
bool UnderFileSizeLimit(Run&& run) {
  // The limit applies to a whole process, so it is set in a child and leaves the test runner's own
  // files alone.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit runs no destructors, so the child's copy of the caller's QTemporaryDir does not delete
    // the folder that the parent still examines. It also keeps the child from going on to the
    // remaining tests.
    _exit(run() ? 0 : 1);
  }
  int status = 0;
  // A child ended by a signal has no exit status, so WIFEXITED makes it count as a failure.
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  // The marker differs from the contents the tests write, so a file that has vanished fails the
  // comparison.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

TEST(SegmentExport, AFailedWriteKeepsTheOldFileAndSaysWhere) {
  MeasureFixture f;
  // 400 values with their 399 commas take at least 799 bytes, against a limit of 64.
  Poly* p = RegularPolygon(f, 400, 150);  // a long text: far above the limit
  const QTemporaryDir dir;
  const QString path = dir.filePath("kept.csv");
  // Written by the parent before the fork, so the limit does not touch it.
  WriteFile(path, "old");
  EXPECT_TRUE(UnderFileSizeLimit([&] {
    RecordingHost host;
    host.path = path;
    const bool written = ExportObjectValues(*p, true, 1, host);
    // All conditions go into one bool because an expectation that failed in the child would not
    // reach the parent's test result; only the exit status does.
    return !written && host.errors.size() == 1 && host.errors[0].contains(path);
  })) << "the export must fail and name the file";
  EXPECT_EQ(ReadFile(path), "old");
  // The one entry is kept.csv; a leftover temporary file would make it two.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file remains";
}

using office::testing::OracleWorkbook;
using office::testing::ReadWithOpenpyxl;

TEST(SegmentExport, TheWorkbookHoldsValueIInRowIPlusOneAsANumber) {
  MeasureFixture f;
  f.state.units.AngleUnit = 0;  // radians
  f.state.defaults.Decimal = 3;
  GappedAngles* o = f.Add<GappedAngles>();
  const QTemporaryDir dir;
  RecordingHost host;
  host.folder = dir.path();
  ASSERT_TRUE(ExportObjectValues(*o, false, 2, host));
  ASSERT_EQ(host.opened.size(), 1u) << "the workbook is opened";
  const QString first = host.opened[0];
  EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
  EXPECT_TRUE(first.endsWith(".xlsx")) << first.toStdString();
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(host.asked, 0) << "no dialog";
  const OracleWorkbook book = ReadWithOpenpyxl(first);
  ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
  ASSERT_EQ(book.sheets.size(), 1);
  // The cells are keyed by sheet name and reference, in the form "name!A1".
  const QString sheet = book.sheets[0] + '!';
  ASSERT_EQ(book.cells.size(), 2u) << "the missing angle leaves A2 empty";
  // The numbers the texts show, as the CSV has them.
  const std::pair<const char*, double> expected[] = {{"A1", 1.571}, {"A3", 0.785}};
  for (const auto& [cell, value] : expected) {
    const auto it = book.cells.find(sheet + cell);
    ASSERT_NE(it, book.cells.end()) << cell;
    EXPECT_EQ(it->second.type, "n") << cell;
    // Exact equality works because the cell holds the number parsed from the rounded text; the raw
    // π/2 would differ from 1.571.
    EXPECT_EQ(it->second.value.toDouble(), value) << cell;
  }

  // A second export is a new workbook; the first, perhaps still open, stays.
  const QByteArray before = ReadFile(first);
  host.opens = false;  // nothing to open it with: not reported
  ASSERT_TRUE(ExportObjectValues(*o, false, 2, host));
  ASSERT_EQ(host.opened.size(), 2u);
  // The folder started out empty, so the first export took number 1, and its file now pushes the
  // second to number 2.
  EXPECT_NE(host.opened[1], first);
  EXPECT_TRUE(QFileInfo::exists(host.opened[1]));
  EXPECT_EQ(ReadFile(first), before);
  EXPECT_TRUE(host.errors.empty());
}

TEST(SegmentExport, TwelveLengthsGoToTwelveRows) {
  MeasureFixture f;
  Poly* p = RegularPolygon(f, 12, 100);
  const QTemporaryDir dir;
  RecordingHost host;
  host.folder = dir.path();
  ASSERT_TRUE(ExportObjectValues(*p, true, 2, host));
  ASSERT_EQ(host.opened.size(), 1u);
  const OracleWorkbook book = ReadWithOpenpyxl(host.opened[0]);
  ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
  ASSERT_EQ(book.sheets.size(), 1);
  EXPECT_EQ(book.cells.size(), 12u);
  const std::vector<std::optional<QString>> texts = SegmentValueTexts(*p, true);
  ASSERT_EQ(texts.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    const auto it = book.cells.find(book.sheets[0] + "!A" + QString::number(i + 1));
    ASSERT_NE(it, book.cells.end()) << i;
    EXPECT_EQ(it->second.type, "n") << i;
    // Compared with the texts and not with GetSegmentLength, whose unrounded value the cell does
    // not hold.
    EXPECT_EQ(it->second.value.toDouble(), texts[size_t(i)]->toDouble()) << i;
  }
}

TEST(SegmentExport, NothingToExportStillOpensAnEmptyWorkbook) {
  MeasureFixture f;
  Poly* two = f.Add<Poly>(6, QPoint(0, 0), 0u);
  two->points = {{0, 0}, {5, 0}};
  // Makes sure that the object really has no angles, so that the empty workbook below comes from
  // an empty list.
  ASSERT_EQ(two->GetVertexAngleCount(), 0);
  const QTemporaryDir dir;
  RecordingHost host;
  host.folder = dir.path();
  // Unlike the clipboard and CSV destinations, the workbook branch runs before the check for an
  // empty joined text.
  ASSERT_TRUE(ExportObjectValues(*two, false, 2, host));
  ASSERT_EQ(host.opened.size(), 1u);
  const OracleWorkbook book = ReadWithOpenpyxl(host.opened[0]);
  ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
  EXPECT_EQ(book.sheets.size(), 1);
  EXPECT_TRUE(book.cells.empty());
}

TEST(SegmentExport, AWorkbookThatCannotBeWrittenIsNamedAndNotOpened) {
  MeasureFixture f;
  Poly* p = RegularPolygon(f, 12, 100);
  const QTemporaryDir dir;
  {
    RecordingHost host;
    // This folder is never created. The search for a free name still succeeds in it, and the error
    // arises only when the file is written.
    host.folder = dir.filePath("missing");
    EXPECT_FALSE(ExportObjectValues(*p, true, 2, host));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_TRUE(host.errors[0].contains(dir.filePath("missing"))) << host.errors[0].toStdString();
    EXPECT_TRUE(host.opened.empty());
  }
  // A write that fails part way: the earlier workbook stays and no part of the new one.
  const QString earlier = dir.filePath("segment-lengths-1.xlsx");
  // Occupies number 1, so the export below has to choose segment-lengths-2.xlsx, the name expected
  // in its error.
  WriteFile(earlier, "earlier");
  // An .xlsx file is a zip archive, whose header records alone take more than 64 bytes, so the
  // write is sure to hit the limit.
  EXPECT_TRUE(UnderFileSizeLimit([&] {
    RecordingHost host;
    host.folder = dir.path();
    const bool written = ExportObjectValues(*p, true, 2, host);
    return !written && host.opened.empty() && host.errors.size() == 1 &&
           host.errors[0].contains(dir.filePath("segment-lengths-2.xlsx"));
  })) << "the export must fail and name the file";
  EXPECT_EQ(ReadFile(earlier), "earlier");
  // Comparing the whole listing rules out both a partial second workbook and a stray temporary
  // file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"segment-lengths-1.xlsx"}) << "no temporary file remains";
}

}  // namespace
}  // namespace kestrix
