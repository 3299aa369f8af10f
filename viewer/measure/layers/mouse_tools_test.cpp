/*
 * Drives the mouse tools with made-up presses, moves, releases and keys and checks the selection,
 * the tool type and the objects that result. The fixture puts a container with its layer behind a
 * plain widget and builds the tools over the same services, so tools, selection and layer share
 * one state. Tests send events through the click and drag helpers or straight to a tool, then read
 * the container's selection or an object's geometry. Within a test the steps build on each other:
 * the selection one gesture leaves is where the next one starts.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "layer.h"
#include "layer_container.h"
#include "mouse_tools.h"
#include "point_object.h"
#include "rect_object.h"
#include "testing/measure_fixture.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

class ToolFixture : public MeasureFixture {
 public:
  // The base class is built first, so services exists when tools stores its reference to it.
  ToolFixture() : tools(services) {
    view.resize(640, 480);
    services.active = container.get();
  }
  // The layer owns the new object and the returned pointer is borrowed. The bounds are set
  // directly, so the point given to the constructor does not decide the size.
  Rect* AddRect(RectI bounds) {
    auto r = std::make_unique<Rect>(state, 0, QPoint(bounds.left, bounds.top));
    r->bounds = bounds;
    r->labelMix = 0;
    return static_cast<Rect*>(layer->AddObject(std::move(r)));
  }
  void Click(QPoint at, uint32_t flags = 0) {
    CSelectTool& t = tools.Select();
    t.OnLButtonDown(&view, flags, at);
    t.OnLButtonUp(&view, flags, at);
  }
  // Two moves, halfway and at the end, come before the release: (90, 90) to (160, 160) passes
  // (125, 125).
  void Drag(QPoint from, QPoint to, uint32_t flags = 0) {
    CSelectTool& t = tools.Select();
    t.OnLButtonDown(&view, flags, from);
    t.OnMouseMove(&view, flags, (from + to) / 2);
    t.OnMouseMove(&view, flags, to);
    t.OnLButtonUp(&view, flags, to);
  }
  const std::vector<Mobj*>& Selected() const { return container->selection.selected; }
  MouseTools tools;
};

TEST(SelectTool, ClicksPickTheTopObjectAndHandlesOfTheSelectionWin) {
  ToolFixture f;
  Rect* below = f.AddRect({100, 100, 200, 200});
  Rect* above = f.AddRect({150, 150, 250, 250});
  // (200, 150) lies on the right edge of the first rectangle and on the top edge of the second, so
  // both answer the hit test and the drawing order has to decide.
  ASSERT_TRUE(below->HitTest(QPoint(200, 150)) && above->HitTest(QPoint(200, 150)));
  f.Click(QPoint(200, 150));
  EXPECT_EQ(f.Selected(), std::vector<Mobj*>{above}) << "the later object is drawn on top";
  // The left edge of the lower rectangle; the upper one starts at x 150 and is not touched.
  f.Click(QPoint(100, 120));
  EXPECT_EQ(f.Selected(), std::vector<Mobj*>{below}) << "a click replaces the selection";
  f.Click(QPoint(250, 200), kMkShift);
  EXPECT_EQ(f.Selected(), (std::vector<Mobj*>{below, above})) << "Shift adds";
  f.Click(QPoint(100, 120));
  EXPECT_EQ(f.Selected().size(), 2u) << "a click on a selected object keeps the group";
  // A handle of the selected object beneath the other one wins over the top object.
  f.container->selection.Select(below, false, false, false);
  // (200, 200) is the lower right corner of this rectangle and lies inside the other one, which
  // spans 150 to 250.
  const int handle = below->HitTestHandle(QPoint(200, 200));
  ASSERT_GT(handle, 0);
  f.Drag(QPoint(200, 200), QPoint(220, 230));
  EXPECT_EQ(f.Selected(), std::vector<Mobj*>{below});
  EXPECT_EQ(below->bounds.right, 220);
  EXPECT_EQ(below->bounds.bottom, 230);
}

TEST(SelectTool, EmptySpaceClearsAndBandsSelect) {
  ToolFixture f;
  Rect* a = f.AddRect({100, 100, 150, 150});
  Rect* b = f.AddRect({300, 300, 350, 350});
  f.container->selection.Select(a, false, false, false);
  f.Click(QPoint(500, 50));
  EXPECT_TRUE(f.Selected().empty()) << "empty space clears";
  // The band from 90 to 160 encloses the first rectangle, 100 to 150, and ends well before the
  // second at 300.
  f.Drag(QPoint(90, 90), QPoint(160, 160));
  EXPECT_EQ(f.Selected(), std::vector<Mobj*>{a});
  f.Drag(QPoint(290, 290), QPoint(360, 360), kMkShift);
  EXPECT_EQ(f.Selected(), (std::vector<Mobj*>{a, b})) << "a Shift band adds";
  // Both objects are still selected at this point, so the empty result also shows that such a band
  // clears the earlier selection.
  f.Drag(QPoint(10, 10), QPoint(10, 10));
  EXPECT_TRUE(f.Selected().empty()) << "a band of no size selects nothing";
  // Control selects single objects, not whole combinations.
  CCombination pair;
  pair.typeKey = "c0ffee00-0000-4000-8000-000000000001";
  pair.members = {a, b};
  // The layer stores a copy, so the members have to be filled in before this line.
  f.layer->combinations.push_back(pair);
  f.Drag(QPoint(90, 90), QPoint(160, 160));
  EXPECT_EQ(f.Selected(), (std::vector<Mobj*>{a, b})) << "the band takes the whole combination";
  // Empties the selection first, so the pair selected by the previous band has no part in the
  // Control case.
  f.Click(QPoint(600, 20));
  f.Drag(QPoint(90, 90), QPoint(160, 160), kMkControl);
  EXPECT_EQ(f.Selected(), std::vector<Mobj*>{a});
}

TEST(SelectTool, TheBandIsDrawnByThePaintPassDuringTheDrag) {
  ToolFixture f;
  CSelectTool& t = f.tools.Select();
  t.OnLButtonDown(&f.view, 0, QPoint(20, 20));
  t.OnMouseMove(&f.view, 0, QPoint(60, 50));
  ASSERT_TRUE(t.bandShown);
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    // The painter is destroyed at the end of this block, so painting has ended before the pixels
    // are read.
    QPainter painter(&image);
    t.DrawFeedback(painter);
  }
  int white = 0;
  // The top edge covers 40 pixels along y 20. Its dots leave gaps, so more than 10 white ones are
  // enough; (40, 35), tested next, is the middle of the band.
  for (int x = 20; x < 60; ++x) white += image.pixel(x, 20) == qRgb(255, 255, 255) ? 1 : 0;
  EXPECT_GT(white, 10) << "the dotted top edge";
  EXPECT_EQ(image.pixel(40, 35), qRgb(0, 0, 0)) << "an outline only";
  t.OnLButtonUp(&f.view, 0, QPoint(60, 50));
  EXPECT_FALSE(t.bandShown);
}

TEST(MouseTools, RightClickTogglesBetweenSelectionAndTheLastMeasuringTool) {
  ToolFixture f;
  f.tools.SetCurrentToolType(kSelectToolType);
  f.tools.GetCurrentTool()->OnRButtonDown(&f.view, 0, QPoint(5, 5));
  EXPECT_EQ(f.services.tools.currentTool, kSelectToolType) << "no earlier measuring tool: it stays";
  f.tools.SetCurrentToolType(6);
  EXPECT_EQ(f.tools.GetCurrentTool(), f.tools.ToolOf(ToolClass::kRect));
  f.tools.GetCurrentTool()->OnRButtonDown(&f.view, 0, QPoint(5, 5));
  EXPECT_EQ(f.services.tools.currentTool, kSelectToolType);
  EXPECT_EQ(f.tools.GetCurrentTool(), &f.tools.Select());
  f.tools.GetCurrentTool()->OnRButtonDown(&f.view, 0, QPoint(5, 5));
  EXPECT_EQ(f.services.tools.currentTool, 6);
  EXPECT_EQ(FindToolType(29).tool, ToolClass::kHline3p);
  // 45 and 0 are the nearest values outside the range 1 to 44.
  EXPECT_EQ(FindToolType(45).tool, ToolClass::kIdle);
  EXPECT_EQ(FindToolType(0).tool, ToolClass::kIdle);
}

TEST(MouseTools, KeysDeleteSelectAllAndNudge) {
  ToolFixture f;
  Point* p = f.Add<Point>(QPoint(50, 50));
  f.Add<Point>(QPoint(80, 80));
  CTool* t = f.tools.ToolOf(ToolClass::kIdle);
  EXPECT_FALSE(t->OnKeyDown(&f.view, kVkRight, 3, 0, false)) << "nothing selected: the view handles it";
  EXPECT_FALSE(t->OnKeyDown(&f.view, kVkA, 1, 0, false)) << "A alone";
  EXPECT_TRUE(t->OnKeyDown(&f.view, kVkA, 1, 0, true));
  EXPECT_EQ(f.Selected().size(), 2u);
  f.container->selection.Select(p, false, false, false);
  // The repeat count is the distance: 3 to the right takes x from 50 to 53, then 2 up takes y from
  // 50 to 48.
  EXPECT_TRUE(t->OnKeyDown(&f.view, kVkRight, 3, 0, false));
  EXPECT_EQ(p->Position(), QPoint(53, 50));
  EXPECT_TRUE(t->OnKeyDown(&f.view, kVkUp, 2, 0, false));
  EXPECT_EQ(p->Position(), QPoint(53, 48));
  QWidget stranger;
  EXPECT_FALSE(t->OnKeyDown(&stranger, kVkRight, 1, 0, false)) << "a window without container";
}

TEST(MouseTools, PointsInTheImageIncludeTheBorders) {
  ToolFixture f;  // image rectangle 0..639 x 0..479
  // Zoom 2 to 1 with origin (10, 10) puts image x at view 10 + 2x: 1288 is column 639, the last
  // one, 1290 is column 640, just outside, and 8 is column -1.
  f.container->SetMapping({2, 1, QPoint(10, 10)});
  EXPECT_TRUE(IsPointInImage(f.services, QPoint(10 + 2 * 639, 10 + 2 * 479), &f.view));
  EXPECT_FALSE(IsPointInImage(f.services, QPoint(10 + 2 * 640, 10), &f.view));
  EXPECT_FALSE(IsPointInImage(f.services, QPoint(8, 10), &f.view));
  QWidget stranger;
  EXPECT_FALSE(IsPointInImage(f.services, QPoint(20, 20), &stranger));
}

TEST(MouseTools, CommitEditOfAGroupTellsOneEvent) {
  ToolFixture f;
  std::vector<Mobj*> objects;
  for (int i = 0; i < 3; ++i) objects.push_back(f.AddRect({10 + 60 * i, 10, 50 + 60 * i, 50}));
  f.container->selection.SelectList(objects);
  struct Told {
    int event, zero, count, layer;
    const int32_t* indices;
  };
  std::vector<Told> told;
  f.state.event_hook = [&](int event, QWidget*, const void* payload) {
    // The payload is read as an ObjectSetEvent below, so other events must be turned away before
    // the cast.
    if (event != 12) return;
    const auto* p = static_cast<const ObjectSetEvent*>(payload);
    told.push_back({event, p->zero, p->count, p->layerIndex, p->objectIndices});
  };
  f.container->selection.CommitEdit(nullptr);
  // told is destroyed before the fixture, so the hook that refers to it is removed; otherwise an
  // event during teardown could write to a dead vector.
  f.state.event_hook = nullptr;
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].zero, 0);
  EXPECT_EQ(told[0].count, 3);
  EXPECT_EQ(told[0].layer, -1);
  EXPECT_EQ(told[0].indices, nullptr);
}

TEST(MouseTools, CancelDiscardsWhatIsBuiltButTheFinishedPointStays) {
  ToolFixture f;
  // Adds nothing to the base tool; in the two slots it lets the test set the object pointers
  // without drawing a shape.
  struct Builder final : CTool {
    using CTool::CTool;
  };
  f.tools.SetTool(ToolClass::kRect, std::make_unique<Builder>(f.services));
  f.tools.SetTool(ToolClass::kPoint, std::make_unique<Builder>(f.services));
  Rect* building = f.AddRect({1, 1, 20, 20});
  Point* point = f.Add<Point>(QPoint(30, 30));
  f.tools.ToolOf(ToolClass::kRect)->object = building;
  f.tools.ToolOf(ToolClass::kPoint)->object = point;
  f.tools.CancelToolObjects(f.container.get());
  EXPECT_EQ(f.layer->objects.size(), 1u);
  EXPECT_EQ(f.layer->objects[0].get(), point);
  EXPECT_EQ(f.tools.ToolOf(ToolClass::kRect)->object, nullptr);
  EXPECT_EQ(f.tools.ToolOf(ToolClass::kPoint)->object, nullptr);
  // An object that dies is forgotten by the tool that held it.
  Rect* other = f.AddRect({40, 40, 60, 60});
  f.tools.ToolOf(ToolClass::kRect)->object = other;
  // No tool is called here: deleting through the layer has to clear the pointer, or the tool would
  // keep the address of a destroyed object.
  f.layer->DeleteObject(other);
  EXPECT_EQ(f.tools.ToolOf(ToolClass::kRect)->object, nullptr);
}

}  // namespace
}  // namespace kestrix
