// Grids on a real image window: modes and presets, lines dragged out of the rulers,
// the grid painted over the picture and merged into it (offscreen).
#include <QTest>
#include <gtest/gtest.h>

#include "foundation/profile_store.h"
#include "imaging/dib_fixtures.h"
#include "view/grid_draw.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

class GridView : public ::testing::Test {
 protected:
  void SetUp() override {
    services.profile = &profile;
    frame = std::make_unique<CScopeFrame>(kImageKind, nullptr, &services);
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->show();
    frame->resize(400, 300);
    view()->SetPicture(fixtures::Rgb24Filled(100, 100, 0, 0, 0));
    view()->SetZoom(1, 1);
    SetGridPenSource([] { return GridPen{0x0000FF, 0, 0}; });
  }
  void TearDown() override { SetGridPenSource({}); }
  CScopeView* view() { return frame->View(); }
  // The picture's left and top edge in the viewport (the small picture is centred).
  QPoint PictureOrigin() {
    const RECT r = view()->GetImageRect();
    return {r.left, r.top};
  }
  // A drag along a ruler from `from` to `to` (the ruler's client coordinates).
  void Drag(CScopeRuler* ruler, QPoint from, QPoint to) {
    QTest::mousePress(ruler, Qt::LeftButton, {}, from);
    QTest::mouseMove(ruler, to);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, to);
  }
  MemoryProfileStore profile;
  ViewServices services{.imageInterp = 0};
  std::unique_ptr<CScopeFrame> frame;
};

TEST_F(GridView, ModesPresetsAndRemoveAll) {
  const GridLine divided{GridLine::kDivided, 20, 0};
  view()->SetGridMode(kDividedGrid);
  view()->SetGridLines({divided}, true);
  view()->SetGridMode(kManualGrid);
  EXPECT_TRUE(view()->GridLines().empty()) << "manual grids after a divided grid start empty";
  EXPECT_EQ(profile.GetProfileInt("Ruler", "Grid", -1), kManualGrid);
  // A preset's divided record switches to the divided grid without storing the lines.
  profile.WriteProfileBinary("Ruler", "GridLineV2", {});
  view()->ApplyGridPreset({divided});
  EXPECT_EQ(view()->GridMode(), kDividedGrid);
  EXPECT_EQ(view()->GridLines(), std::vector<GridLine>{divided});
  EXPECT_EQ(profile.GetProfileBinary("Ruler", "GridLineV2"), std::vector<uint8_t>{});
  // Remove All does nothing in the automatic mode and empties modes 2 and 3.
  view()->SetGridMode(kAutoGrid);
  view()->RemoveAllGrids();
  EXPECT_EQ(view()->GridLines().size(), 1u);
  EXPECT_FALSE(view()->GridCommandStates(0).removeAllEnabled);
  view()->SetGridMode(kDividedGrid);
  view()->RemoveAllGrids();
  EXPECT_TRUE(view()->GridLines().empty());
  // A new view of the same profile starts in the stored mode with the stored lines.
  view()->SetGridMode(kManualGrid);
  view()->SetGridLines({{GridLine::kVertical, 5, 0}}, true);
  CScopeFrame again(kImageKind, nullptr, &services);
  EXPECT_EQ(again.View()->GridMode(), kManualGrid);
  EXPECT_EQ(again.View()->GridLines(), (std::vector<GridLine>{{GridLine::kVertical, 5, 0}}));
}

TEST_F(GridView, LinesAreDraggedOutOfTheRulersMovedAndDroppedOff) {
  view()->SetGridMode(kManualGrid);
  const int R = CScopeFrame::RulerThickness();
  const QPoint origin = PictureOrigin();
  CScopeRuler* top = frame->HorizontalRuler();
  // A new vertical line from the ruler's start, dropped 30 pixels into the picture.
  Drag(top, {R, 10}, {R + origin.x() + 30, 10});
  ASSERT_EQ(view()->GridLines(), (std::vector<GridLine>{{GridLine::kVertical, 30, 0}}));
  EXPECT_EQ(LoadGridLines(&profile, kManualGrid), view()->GridLines()) << "stored at once";
  // Picked at its marker and moved.
  Drag(top, {R + origin.x() + 30, 10}, {R + origin.x() + 60, 10});
  EXPECT_EQ(view()->GridLines(), (std::vector<GridLine>{{GridLine::kVertical, 60, 0}}));
  // Dropped left of the picture: removed.
  Drag(top, {R + origin.x() + 60, 10}, {R + origin.x() - 20, 10});
  EXPECT_TRUE(view()->GridLines().empty());
  // A new line dropped outside the picture adds nothing.
  Drag(top, {R, 10}, {R + origin.x() + 150, 10});
  EXPECT_TRUE(view()->GridLines().empty());
  // Too close to the outer edge, or in another grid mode, nothing starts.
  QTest::mousePress(top, Qt::LeftButton, {}, {R, 3});
  EXPECT_FALSE(top->Dragging());
  QTest::mouseRelease(top, Qt::LeftButton, {}, {R, 3});
  // The vertical ruler starts a horizontal line only near its top edge.
  CScopeRuler* left = frame->VerticalRuler();
  QTest::mousePress(left, Qt::LeftButton, {}, {10, 10});
  EXPECT_FALSE(left->Dragging());
  QTest::mouseRelease(left, Qt::LeftButton, {}, {10, 10});
  Drag(left, {10, 2}, {10, origin.y() + 25});
  EXPECT_EQ(view()->GridLines(), (std::vector<GridLine>{{0, 25, 0}}));
  view()->SetGridMode(kAutoGrid);
  Drag(top, {R, 10}, {R + origin.x() + 30, 10});
  EXPECT_EQ(view()->GridLines().size(), 1u);
}

TEST_F(GridView, GridIsPaintedOverThePicture) {
  view()->SetGridMode(kManualGrid);
  view()->SetGridLines({{GridLine::kVertical, 30, 0}, {0, 70, 0}}, false);
  QImage image(view()->viewport()->size(), QImage::Format_RGB32);
  view()->viewport()->render(&image);
  const QPoint o = PictureOrigin();
  const QRgb red = qRgb(255, 0, 0);
  EXPECT_EQ(image.pixel(o.x() + 30, o.y() + 10), red);
  EXPECT_EQ(image.pixel(o.x() + 31, o.y() + 10), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(o.x() + 50, o.y() + 70), red);
  EXPECT_NE(image.pixel(o.x() + 30, o.y() + 110), red) << "lines end with the picture";
}

TEST_F(GridView, MergeToImageBurnsTheGridIn) {
  view()->SetGridMode(kManualGrid);
  EXPECT_FALSE(view()->CanMergeGrid()) << "no lines";
  view()->SetGridLines({{GridLine::kVertical, 30, 0}, {GridLine::kVertical, 130, 0}}, false);
  ASSERT_TRUE(view()->CanMergeGrid());
  ASSERT_TRUE(view()->MergeGridIntoPicture());
  EXPECT_EQ(fixtures::Byte(view()->Picture(), 30, 50, 2), 255);
  EXPECT_EQ(fixtures::Byte(view()->Picture(), 31, 50, 2), 0);
  EXPECT_TRUE(view()->Flags() & CScopeView::kPictureModified);
  // The automatic grid at 1:1 lies every 100 pixels: none inside a 100-pixel picture.
  view()->SetGridMode(kAutoGrid);
  EXPECT_FALSE(view()->MergeGridIntoPicture());
  view()->SetPicture(fixtures::Grey8Filled(100, 100, 0));
  view()->SetGridMode(kManualGrid);
  EXPECT_FALSE(view()->CanMergeGrid()) << "8-bit pictures take no grid";
}

}  // namespace
}  // namespace kestrix
