// The counting against scikit-image (count_oracle.py) on pictures of discs: objects,
// class statistics, the CSV areas, Otsu and area fractions. Not OpenCV: pixwork's
// engine is built on it.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "bitmap_preview.h"
#include "count_pane_fixture.h"

namespace kestrix {
namespace {

// Large enough for the grid in Discs(): 10 columns of 60 pixels make 600, and 7 rows of 57 make
// 399.
constexpr int kW = 600, kH = 400;

struct Disc {
  int x, y, r;
  bool blue;
};

// Fills the background, then sets the pixels of each disc. With `grey` all three channels get
// `redLevel` and the disc's own colour is ignored; otherwise a disc is pure red or pure blue.
// Discs must lie wholly inside the picture, as nothing is clipped here.
Dib Paint(const std::vector<Disc>& discs, uint8_t background, uint8_t redLevel, bool grey) {
  Dib d = fixtures::Rgb24Filled(kW, kH, background, background, background);
  for (const Disc& c : discs)
    for (int y = c.y - c.r; y <= c.y + c.r; ++y)
      for (int x = c.x - c.r; x <= c.x + c.r; ++x) {
        // The rim belongs to the disc: with radius 4 the pixel 4 to the right is painted, as 16 is
        // not more than 16. A disc is therefore 2r + 1 pixels wide.
        if ((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) > c.r * c.r) continue;
        // Rows are stored bottom up, so picture row 0 is stored row 399. Without the flip the
        // centres would not match the oracle's.
        const int stored = kH - 1 - y;
        const uint8_t red = grey ? redLevel : (c.blue ? 0 : 255), blue = grey ? redLevel : (c.blue ? 255 : 0);
        // Byte 0 of a pixel is blue, 1 is green and 2 is red.
        fixtures::SetByte(d, x, stored, 0, blue);
        fixtures::SetByte(d, x, stored, 1, grey ? redLevel : 0);
        fixtures::SetByte(d, x, stored, 2, red);
      }
  return d;
}

// 20 red and 17 blue discs of radii 4 to 14 that touch nothing, one per cell of a
// 10 x 7 grid, and a touching pair of each colour.
std::vector<Disc> Discs() {
  std::vector<Disc> discs;
  for (int i = 0; i < 37; ++i) {
    const int cx = 30 + 60 * (i % 10), cy = 28 + 57 * (i / 10);
    // The radius runs through 4 to 14 in mixed order: i = 0 gives 4, i = 1 gives 11, i = 36 gives
    // 4 + 252 % 11 = 14. The widest disc is 29 pixels across, well inside its cell. Indices from
    // 20 on are blue.
    discs.push_back({cx, cy, 4 + (i * 7) % 11, i >= 20});
  }
  // Centres at x = 442 and 458 with radius 8 meet in the pixel at 450, so the two discs are one
  // object. The blue pair meets at x = 510 in the same way. Grid rows 4 and 5 hold no single
  // discs.
  discs.push_back({30 + 60 * 7 - 8, 28 + 57 * 4, 8, false});
  discs.push_back({30 + 60 * 7 + 8, 28 + 57 * 4, 8, false});
  discs.push_back({30 + 60 * 8 - 7, 28 + 57 * 5, 7, true});
  discs.push_back({30 + 60 * 8 + 7, 28 + 57 * 5, 7, true});
  return discs;
}

struct OracleObject {
  int classIndex;
  double area, x, y;
};
// `pixels` has one pixel count per class, in the order the classes were handed over. `total` is
// the area that the shares are taken of.
struct OracleAnswer {
  std::vector<OracleObject> objects;
  std::vector<double> pixels;
  double total = 0;
};

// Runs the oracle on the picture; fails with the oracle's message (naming a missing
// package) when it cannot run.
OracleAnswer AskOracle(const Dib& picture, const QString& mode, const QStringList& bounds, const QTemporaryDir& dir) {
  OracleAnswer a;
  const QString png = dir.filePath(QStringLiteral("in.png")), out = dir.filePath(QStringLiteral("out.json"));
  EXPECT_TRUE(DibToQImage(picture).save(png));
  QProcess python;
  python.start(QStringLiteral(KX_COUNT_PYTHON), QStringList{QString::fromUtf8(KX_COUNT_ORACLE), mode, png, out} + bounds);
  // Waits at most two minutes. waitForFinished is also false when the program could not be
  // started, and the exit status is looked at so that a crash does not pass for exit code 0.
  const bool ran = python.waitForFinished(120000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
  EXPECT_TRUE(ran) << "the oracle did not run: " << python.readAllStandardError().toStdString();
  QFile file(out);
  if (!ran || !file.open(QIODevice::ReadOnly)) return a;
  const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  for (const QJsonValue& v : root.value(QStringLiteral("objects")).toArray()) {
    const QJsonObject o = v.toObject();
    a.objects.push_back({o.value(QStringLiteral("class")).toInt(), o.value(QStringLiteral("area")).toDouble(),
                         o.value(QStringLiteral("x")).toDouble(), o.value(QStringLiteral("y")).toDouble()});
  }
  for (const QJsonValue& v : root.value(QStringLiteral("pixels")).toArray()) a.pixels.push_back(v.toDouble());
  a.total = root.value(QStringLiteral("total")).toDouble();
  return a;
}

// Six numbers in a fixed order, read by position. Lists of several classes are simply joined, so
// the first six belong to class 0.
QStringList Bounds(const ColorRange& r) {
  QStringList out;
  for (int v : {r.rmin, r.rmax, r.gmin, r.gmax, r.bmin, r.bmax}) out << QString::number(v);
  return out;
}

QString Two(double v) { return QString::number(v, 'f', 2); }

TEST(CountOracle, ObjectsAndClassStatisticsMatchScikitImage) {
  const Dib picture = Paint(Discs(), 128, 0, false);
  // The pane gets a copy, so the oracle is asked about the same untouched pixels.
  PaneFixture f(picture.clone());
  const QTemporaryDir dir;
  const OracleAnswer oracle = AskOracle(picture, QStringLiteral("ranges"), Bounds(kRed) + Bounds(kBlue), dir);
  // Each touching pair counts as one object, hence 2 and not 4. Checked first, so an oracle that
  // did not run ends the test here.
  ASSERT_EQ(oracle.objects.size(), 20u + 17u + 2u);
  f.Run();

  // Object view: every row is one of the oracle's objects (class, exact area, centre).
  const std::vector<SegmObject>& result = f.list()->ResultObjects();
  ASSERT_EQ(result.size(), oracle.objects.size());
  // Two more rows follow the object rows; the loop below stops before them.
  ASSERT_EQ(f.list()->rowCount(), int(result.size()) + 2);
  for (int row = 0; row < int(result.size()); ++row) {
    const SegmObject& o = result[size_t(row)];
    // Matched by centre because the two sides may list the objects in different orders. A
    // tolerance of 0.01 cannot confuse two objects, whose centres are many pixels apart. The area
    // then has to be equal without any tolerance.
    const auto match = std::find_if(oracle.objects.begin(), oracle.objects.end(), [&](const OracleObject& w) {
      return std::abs(w.x - o.centreX) < 0.01 && std::abs(w.y - o.centreY) < 0.01;
    });
    ASSERT_NE(match, oracle.objects.end()) << "no oracle object at " << o.centreX << ", " << o.centreY;
    EXPECT_EQ(o.classIndex, match->classIndex);
    EXPECT_EQ(o.area, match->area);
    EXPECT_EQ(f.Text(row, 1), match->classIndex == 0 ? QStringLiteral("red") : QStringLiteral("blue"));
    EXPECT_EQ(f.Text(row, 4), Two(match->area));
  }

  // Category view: counts, mean areas and population deviations to the shown decimals.
  f.pane->OnCommand(kCmdCountCategoryView);
  ASSERT_EQ(f.list()->rowCount(), 2);
  for (int c = 0; c < 2; ++c) {
    std::vector<double> areas;
    for (const OracleObject& w : oracle.objects)
      if (w.classIndex == c) areas.push_back(w.area);
    double mean = 0, spread = 0;
    for (double a : areas) mean += a;
    mean /= double(areas.size());
    for (double a : areas) spread += (a - mean) * (a - mean);
    EXPECT_EQ(f.Text(c, 1), QString::number(areas.size()));
    EXPECT_EQ(f.Text(c, 5), Two(mean));
    // Divides by the number of areas, not by one less: areas of 2 and 4 would give 1.00 and not
    // 1.41.
    EXPECT_EQ(f.Text(c, 6), Two(std::sqrt(spread / double(areas.size()))));
  }

  // The CSV's area column adds up to the oracle's object pixels.
  f.pane->OnCommand(kCmdCountObjectView);
  const QString csv = dir.filePath(QStringLiteral("count.csv"));
  // Answers the question for a path directly, so no file dialog opens and holds up the test.
  f.pane->Services().askCsvPath = [&](QWidget*) { return csv; };
  f.pane->OnCommand(kCmdCountExportCsv);
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  double sum = 0;
  const QList<QByteArray> lines = file.readAll().split('\n');
  // Splitting at line ends would add an empty piece after a closing one, so this also demands a
  // file without a heading line and without a final line break.
  ASSERT_EQ(lines.size(), qsizetype(result.size()));
  for (const QByteArray& line : lines) {
    // name, "(x, y)", perimeter, area, ...: the area is the fifth comma-separated piece.
    sum += line.split(',').at(4).toDouble();
  }
  EXPECT_EQ(sum, oracle.pixels[0] + oracle.pixels[1]);
}

TEST(CountOracle, AnOtsuDarkClassCountsTheDarkDiscs) {
  // Two grey levels, discs of 50 on a ground of 200, so the threshold has a clear gap to fall
  // into.
  const Dib picture = Paint(Discs(), 200, 50, true);
  PaneFixture f(picture.clone());
  CountClass dark;
  dark.name = QStringLiteral("dark");
  dark.param.method = MethodOtsuDark;
  // Replaces the fixture's own classes, so pixels[0] is the dark class.
  ViewCountClasses(f.view) = {dark};
  const QTemporaryDir dir;
  const OracleAnswer oracle = AskOracle(picture, QStringLiteral("otsu_dark"), {}, dir);
  ASSERT_FALSE(oracle.objects.empty());
  f.Run();
  EXPECT_EQ(f.list()->ResultObjects().size(), oracle.objects.size());
  double area = 0;
  for (const SegmObject& o : f.list()->ResultObjects()) area += o.area;
  EXPECT_EQ(area, oracle.pixels[0]);
}

TEST(CountOracle, AreaFractionsGiveOneRegionPerClassAndSharesOfExactlyOneHundred) {
  const Dib picture = Paint(Discs(), 128, 0, false);
  PaneFixture f(picture.clone());
  // Must be set before BuildColumns(), which makes the columns anew: the fixture has already built
  // its pane for another scenario.
  f.global.scene = 2;  // as a program started with scenario 2 makes its columns
  f.list()->BuildColumns();
  const QTemporaryDir dir;
  const OracleAnswer oracle = AskOracle(picture, QStringLiteral("ranges"), Bounds(kRed) + Bounds(kBlue), dir);
  f.Run();
  ASSERT_EQ(f.list()->columnCount(), 3);
  ASSERT_EQ(f.list()->ResultObjects().size(), 2u);
  // One row per class and a last one for the area that belongs to neither, checked below as the
  // total less both classes.
  ASSERT_EQ(f.list()->rowCount(), 3);
  int64_t hundredths = 0;
  // Added up as whole hundredths, since sums of binary fractions such as 33.33 are not exact. A
  // shown "33.33" counts as 3333, and the rows must reach 10000 with nothing lost to rounding.
  for (int row = 0; row < 3; ++row) hundredths += std::llround(f.Text(row, 2).toDouble() * 100);
  EXPECT_EQ(hundredths, 10000);
  for (const SegmObject& o : f.list()->ResultObjects()) EXPECT_EQ(o.area, oracle.pixels[size_t(o.classIndex)]);
  EXPECT_EQ(f.list()->TotalArea(), oracle.total);
  EXPECT_EQ(f.Text(2, 1), Two(oracle.total - oracle.pixels[0] - oracle.pixels[1]));
  EXPECT_EQ(f.Text(0, 2), Two(oracle.pixels[0] * 100 / oracle.total));
}

}  // namespace
}  // namespace kestrix
