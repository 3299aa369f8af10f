// The colour-cube road against an independent answer: three clicks played through the
// view pick the class, and its counted objects are those that scikit-image finds on
// the mask count_colorcube_oracle.py computes with numpy from the same three cubes.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bitmap_preview.h"
#include "count_method_fixture.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;

struct Disc {
  int x, y, radius;
  std::array<uint8_t, 3> rgb;
};

// Discs on grey in colours that sit inside, at the edge of and outside the cubes the
// clicks make: A and B are clicked in, A' (212, 40, 40) is clicked out, which takes A2
// with it but leaves A and A3; A4 and C are in no cube. Two squares of A touch at a
// corner only.
constexpr std::array<uint8_t, 3> kA{200, 40, 40}, kA2{205, 40, 40}, kA3{193, 44, 36}, kA4{225, 40, 40},
    kAPrime{212, 40, 40}, kB{40, 200, 40}, kB2{46, 195, 48}, kC{40, 40, 200};

std::vector<Disc> Discs() {
  const std::array<uint8_t, 3> colours[] = {kA, kB, kAPrime, kA2, kA3, kA4, kB2, kC};
  std::vector<Disc> discs;
  for (int i = 0; i < 35; ++i) {
    const int column = i % 7, row = i / 7;
    discs.push_back({18 + 27 * column, 18 + 27 * row, 4 + (i * 5) % 7, colours[size_t(i) % std::size(colours)]});
  }
  return discs;
}

Dib Paint() {
  std::vector<Patch> squares = {{184, 140, 1, 200, 40, 40}, {187, 143, 1, 200, 40, 40}};
  Dib d = PatchPicture(kWidth, kHeight, {128, 128, 128}, squares);
  for (const Disc& c : Discs())
    for (int y = c.y - c.radius; y <= c.y + c.radius; ++y)
      for (int x = c.x - c.radius; x <= c.x + c.radius; ++x) {
        if ((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) > c.radius * c.radius) continue;
        fixtures::SetByte(d, x, kHeight - 1 - y, 0, c.rgb[2]);
        fixtures::SetByte(d, x, kHeight - 1 - y, 1, c.rgb[1]);
        fixtures::SetByte(d, x, kHeight - 1 - y, 2, c.rgb[0]);
      }
  return d;
}

struct Object {
  double area, x, y;
};

std::vector<Object> AskOracle(const Dib& picture, const std::vector<ColorCube>& cubes, const QTemporaryDir& dir) {
  std::vector<Object> objects;
  const QString png = dir.filePath(QStringLiteral("in.png")), out = dir.filePath(QStringLiteral("out.json"));
  EXPECT_TRUE(DibToQImage(picture).save(png));
  QStringList arguments{QString::fromUtf8(KX_COLORCUBE_ORACLE), png, out};
  for (const ColorCube& c : cubes) {
    const ColorRange& r = c.range;
    for (int32_t v : {r.rmin, r.rmax, r.gmin, r.gmax, r.bmin, r.bmax, c.invert}) arguments << QString::number(v);
  }
  QProcess python;
  python.start(QStringLiteral(KX_COUNT_PYTHON), arguments);
  const bool ran = python.waitForFinished(120000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
  EXPECT_TRUE(ran) << "the oracle did not run: " << python.readAllStandardError().toStdString();
  QFile file(out);
  if (!ran || !file.open(QIODevice::ReadOnly)) return objects;
  for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("objects")).toArray()) {
    const QJsonObject o = v.toObject();
    objects.push_back({o.value(QStringLiteral("area")).toDouble(), o.value(QStringLiteral("x")).toDouble(),
                       o.value(QStringLiteral("y")).toDouble()});
  }
  return objects;
}

void SortByCentre(std::vector<Object>& objects) {
  std::sort(objects.begin(), objects.end(), [](const Object& a, const Object& b) {
    return std::tie(a.y, a.x, a.area) < std::tie(b.y, b.x, b.area);
  });
}

TEST(CountColorCubeOracle, ThreeClicksCountWhatScikitImageFindsInTheirCubes) {
  AutoFixture f(Paint());
  // No area limit, so every component counts.
  f.profile.WriteProfileInt("CountOption", "area", 0);
  const Dib input = f.view->Picture().clone();
  CCountAutoDlg* d = f.Open();
  d->OnAddCommand(kCmdAddColorCube);
  CCountColorCubeDlg* cube = d->ColorCubeDialog();
  ASSERT_NE(cube, nullptr);
  cube->setAttribute(Qt::WA_DontShowOnScreen);
  Settle();
  ASSERT_EQ(cube->tolerance, (std::array<int32_t, 3>{10, 10, 10}));
  const std::vector<Disc> discs = Discs();
  ClickPicture(*f.view, discs[0].x, discs[0].y);  // A
  ClickPicture(*f.view, discs[1].x, discs[1].y);  // B
  cube->ExcludeButton()->click();
  ClickPicture(*f.view, discs[2].x, discs[2].y);  // A', out
  ASSERT_EQ(cube->cubes.size(), 3u);
  EXPECT_EQ(cube->cubes[2], (ColorCube{{202, 222, 30, 50, 30, 50}, 1}));
  const std::vector<ColorCube> cubes = cube->cubes;
  cube->OnOK();
  Settle();
  ASSERT_EQ(f.Classes().size(), 1u);
  ASSERT_EQ(f.Classes()[0].param.cubes, cubes);

  SegmObject* list = nullptr;
  const int32_t n = pxop_segm_result(reinterpret_cast<void*>(intptr_t(f.view->Segmentation())), nullptr, &list);
  std::vector<Object> counted;
  for (int32_t i = 0; i < n; ++i) counted.push_back({list[i].area, list[i].centreX, list[i].centreY});
  std::free(list);
  const QTemporaryDir dir;
  std::vector<Object> expected = AskOracle(input, cubes, dir);
  ASSERT_GT(expected.size(), 10u) << "the picture has objects of the class";
  SortByCentre(counted);
  SortByCentre(expected);
  ASSERT_EQ(counted.size(), expected.size());
  for (size_t i = 0; i < counted.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(counted[i].area, expected[i].area);
    EXPECT_NEAR(counted[i].x, expected[i].x, 0.01);
    EXPECT_NEAR(counted[i].y, expected[i].y, 0.01);
  }
}

}  // namespace
}  // namespace kestrix
