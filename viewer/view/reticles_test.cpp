// The reticles of the live view: their commands on real views, the centre under
// the visible middle, and the drawn lines and circles checked pixel by pixel.
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "view/reticles.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

TEST(Reticles, TheCentreIsThePicturePixelUnderTheMiddleOfTheClientArea) {
  struct Row {
    RECT client, image;
    ViewPoint scroll;
    ZoomRatio zoom;
    ViewPoint expected;
  };
  const Row rows[] = {
      {{0, 0, 200, 100}, {0, 0, 800, 600}, {300, 200}, {1, 1}, {400, 250}},
      {{0, 0, 200, 100}, {0, 0, 1600, 1200}, {300, 200}, {2, 1}, {200, 125}},   // zoomed in
      {{0, 0, 200, 100}, {0, 0, 400, 300}, {30, 20}, {1, 2}, {260, 140}},       // zoomed out
      {{0, 0, 200, 100}, {50, 20, 150, 80}, {0, 0}, {1, 1}, {50, 30}},         // a centred small picture
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ReticleCentreFor(r.client, r.image, r.scroll, r.zoom), r.expected) << r.expected.x;
  }
}

class ReticleView : public testing::Test {
 protected:
  void SetUp() override {
    ResetLiveGeometry();
    TheLiveGeometry().videoWidth = 800;
    TheLiveGeometry().videoHeight = 600;
  }
  void TearDown() override { ResetLiveGeometry(); }
  std::unique_ptr<CScopeView> Make(unsigned kind) {
    auto view = std::make_unique<CScopeView>(nullptr, kind, &services);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    view->resize(300, 200);
    if (IsLiveKind(kind)) view->SetLiveZoom(1, 1, true);
    return view;
  }
  ViewPoint VisibleMiddle(const CScopeView& view) {
    const QRect c = view.viewport()->rect();
    const RECT r = view.GetImageRect();
    const ViewPoint s = view.ScrollPosition();
    return {c.width() / 2 + s.x - r.left, c.height() / 2 + s.y - r.top};
  }
  ViewServices services;
};

TEST_F(ReticleView, ChoosingAnotherReticleKeepsACentreInsideThePictureAndRecentresOneOutside) {
  auto view = Make(kVideoKind);
  ASSERT_TRUE(OnReticleCommand(*view, 31441));
  EXPECT_EQ(view->MouseMode(), 3);
  EXPECT_EQ(view->CrossCircleMode(), kReticleCrosshairs);
  EXPECT_EQ(view->CrossCirclePosition(), VisibleMiddle(*view));  // unset before: centred
  EXPECT_TRUE(ReticleCommandChecked(*view, 31441));
  EXPECT_FALSE(ReticleCommandChecked(*view, 31447));

  view->SetCrossCircle(kReticleCrosshairs, {700, 500});
  OnReticleCommand(*view, 31447);
  EXPECT_EQ(view->MouseMode(), 4);
  EXPECT_EQ(view->CrossCircleMode(), kReticleCircle);
  EXPECT_EQ(view->CrossCirclePosition(), (ViewPoint{700, 500}));

  // A region makes the picture 400 x 300: the centre now lies outside it.
  LiveGeometry& g = TheLiveGeometry();
  g.roiOn = true;
  g.roiWidth = 400;
  g.roiHeight = 300;
  view->UpdateLiveLayout();
  OnReticleCommand(*view, 31450);
  EXPECT_EQ(view->CrossCircleMode(), kReticleCircleWithHole);
  EXPECT_EQ(view->CrossCirclePosition(), VisibleMiddle(*view));

  // Its own command again hides the reticle.
  OnReticleCommand(*view, 31450);
  EXPECT_EQ(view->CrossCircleMode(), kReticleNone);
  EXPECT_FALSE(OnReticleCommand(*view, 30775));  // not a reticle command
}

TEST_F(ReticleView, CentreUsesTheVisibleMiddleOfAScrolledPicture) {
  auto view = Make(kVideoKind);
  view->horizontalScrollBar()->setValue(300);
  view->verticalScrollBar()->setValue(200);
  ASSERT_EQ(view->ScrollPosition(), (ViewPoint{300, 200}));
  view->SetCrossCircle(kReticleCircle, {1, 1});
  OnReticleCommand(*view, 31458);
  const QRect c = view->viewport()->rect();
  EXPECT_EQ(view->CrossCirclePosition(), (ViewPoint{300 + c.width() / 2, 200 + c.height() / 2}));
  EXPECT_EQ(view->CrossCircleMode(), kReticleCircle);
}

TEST_F(ReticleView, TheCommandsServeVideoViewsOnly) {
  for (unsigned kind : {kImageKind, kPlaybackKind, kSerKind}) {
    auto view = Make(kind);
    EXPECT_FALSE(ReticleCommandEnabled(*view)) << kind;
    for (const ReticleCommand& c : kReticleCommands) {
      OnReticleCommand(*view, c.id);
      EXPECT_EQ(view->MouseMode(), 0) << kind << " " << c.id;
      EXPECT_EQ(view->CrossCircleMode(), kReticleNone);
      EXPECT_EQ(view->CrossCirclePosition(), (ViewPoint{-1, -1}));
    }
  }
  EXPECT_TRUE(ReticleCommandEnabled(*Make(kVideoKind)));
}

bool Red(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::red); }

// A 400 x 300 picture at (0, 0) with the reticle centred at (200, 150) on screen.
QImage Drawn(int kind, ViewPoint centre, int zoomView = 1) {
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::black);
  LiveGeometry g;
  g.zoomView = zoomView;
  QPainter p(&image);
  DrawReticle(p, kind, QRect(0, 0, 400, 300), centre, g, Qt::red, 3, 3);
  return image;
}

// A red pixel within one pixel of (x, y): circles may round either way.
bool RedNear(const QImage& image, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (Red(image, x + dx, y + dy)) return true;
    }
  }
  return false;
}

TEST(Reticles, EachKindDrawsItsLinesAndRingsAroundTheCentre) {
  enum Check { kBlack, kRed, kRedNear };  // kRedNear: circles may round either way
  struct Row {
    int kind;
    QPoint at;
    Check check;
    const char* what;
  };
  // A 400 x 300 picture with the centre at (200, 150).
  const std::vector<Row> rows = {
      // Crosshairs: x - y = 50 -+ 3 and x + y = 350 -+ 3 over the whole height.
      {kReticleCrosshairs, {47, 0}, kRed, "x - y = 47 at the top"},
      {kReticleCrosshairs, {147, 100}, kRed, "x - y = 47"},
      {kReticleCrosshairs, {153, 100}, kRed, "x - y = 53"},
      {kReticleCrosshairs, {346, 299}, kRed, "x - y = 47 at the bottom"},
      {kReticleCrosshairs, {150, 100}, kBlack, "between the two of slope 1"},
      {kReticleCrosshairs, {247, 100}, kRed, "x + y = 347"},
      {kReticleCrosshairs, {253, 100}, kRed, "x + y = 353"},
      {kReticleCrosshairs, {200, 150}, kBlack, "the centre"},
      // Circle: a cross over a quarter of the picture each way, rings of 18 and 25.
      {kReticleCircle, {100, 150}, kRed, "left end"},
      {kReticleCircle, {300, 150}, kRed, "right end"},
      {kReticleCircle, {98, 150}, kBlack, "beyond the left end"},
      {kReticleCircle, {302, 150}, kBlack, "beyond the right end"},
      {kReticleCircle, {200, 75}, kRed, "top end"},
      {kReticleCircle, {200, 225}, kRed, "bottom end"},
      {kReticleCircle, {200, 73}, kBlack, "above the top end"},
      {kReticleCircle, {200, 150}, kRed, "the centre"},
      {kReticleCircle, {213, 137}, kRedNear, "small ring"},
      {kReticleCircle, {218, 168}, kRedNear, "large ring"},
      {kReticleCircle, {215, 135}, kBlack, "between the rings"},
      {kReticleCircle, {210, 140}, kBlack, "inside the small ring"},
      // Circle with hole: the lines stop 3 short of the centre.
      {kReticleCircleWithHole, {200, 150}, kBlack, "the centre"},
      {kReticleCircleWithHole, {199, 150}, kBlack, "left of the centre"},
      {kReticleCircleWithHole, {201, 150}, kBlack, "right of the centre"},
      {kReticleCircleWithHole, {200, 151}, kBlack, "below the centre"},
      {kReticleCircleWithHole, {197, 150}, kRed, "end of the left line"},
      {kReticleCircleWithHole, {203, 150}, kRed, "end of the right line"},
      {kReticleCircleWithHole, {200, 147}, kRed, "end of the upper line"},
      {kReticleCircleWithHole, {200, 153}, kRed, "end of the lower line"},
      {kReticleCircleWithHole, {100, 150}, kRed, "left end"},
      {kReticleCircleWithHole, {213, 137}, kRedNear, "small ring"},
  };
  // The same picture at zoom 1 and, from half the centre, at zoom 2.
  for (int zoomView : {1, 2}) {
    for (const Row& r : rows) {
      const QImage image = Drawn(r.kind, {200 / zoomView, 150 / zoomView}, zoomView);
      const bool red = r.check == kRedNear ? RedNear(image, r.at.x(), r.at.y()) : Red(image, r.at.x(), r.at.y());
      EXPECT_EQ(red, r.check != kBlack) << r.kind << " " << r.what << " zoom " << zoomView;
    }
  }
}

TEST(Reticles, AnUnsetCentreDrawsNothing) {
  for (int kind : {kReticleCrosshairs, kReticleCircle, kReticleCircleWithHole}) {
    for (ViewPoint centre : {ViewPoint{-1, 100}, ViewPoint{100, -1}}) {
      const QImage image = Drawn(kind, centre);
      EXPECT_EQ(image, Drawn(kReticleNone, {100, 100})) << kind;
    }
  }
}

}  // namespace
}  // namespace kestrix
