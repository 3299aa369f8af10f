/*
 * Drives the shape tools and the user-type runner by calling their mouse and key handlers directly
 * on a plain widget. A first click puts an unfinished object into the current layer, sets the
 * building tool's object pointer and marks the view as the drawing window; finishing or discarding
 * clears both again, so the tests read these together with the layer's object count. Cases in a
 * loop build a new fixture per pass, so counts start from zero. The later tests run a stored list
 * of steps, where finished objects gather in one open combination until the last step closes it.
 * Two tests also reload the serialized container and compare.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QPlainTextEdit>

#include "layer.h"
#include "layer_container.h"
#include "line2_object.h"
#include "mouse_tools.h"
#include "name_dlg.h"
#include "poly_object.h"
#include "rect_object.h"
#include "shape_tools.h"
#include "testing/measure_fixture.h"
#include "text_object.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;
using measure_test::WrittenRecord;

// The real tools over the fixture's view; the drawing window and the beeps are
// recorded.
class ShapeFixture : public MeasureFixture {
 public:
  // The fixture base is built before the tools member, so services already exists when the tools
  // take it. The recorders capture this, so the fixture must stay at one address for as long as
  // the callbacks are installed.
  ShapeFixture() : tools(services) {
    view.resize(640, 480);
    services.active = container.get();
    services.beep = [this] { ++beeps; };
    state.set_input_lock = [this](QWidget* w) { locks.push_back(w); };
  }
  // The runner is reached through a static function, so a canned answer set by AnswerText would
  // outlive this fixture. Putting DoModal back keeps one test's answer out of the next.
  ~ShapeFixture() { CTextDlg::Runner() = [](CTextDlg& d) { return d.DoModal(); }; }

  // Looked up at each call instead of being kept, because an event can change the current tool, as
  // when a run ends and the select tool takes over.
  CTool* Tool() { return tools.GetCurrentTool(); }
  void Type(int type) { tools.SetCurrentToolType(type); }
  void Move(QPoint at, uint32_t flags = 0) { Tool()->OnMouseMove(&view, flags, at); }
  // Press and release at one point with no move before them. A shape whose corner follows the
  // mouse therefore keeps the corner of the last move, which the two-corner test relies on.
  void Click(QPoint at, uint32_t flags = 0) {
    Tool()->OnLButtonDown(&view, flags, at);
    Tool()->OnLButtonUp(&view, flags, at);
  }
  // A move to the point, then a click there.
  void Place(QPoint at, uint32_t flags = 0) {
    // The move comes first because the tools take the position of a following corner or vertex
    // from mouse moves; with the click alone a second corner would stay where it was.
    Move(at, flags);
    Click(at, flags);
  }
  void Right(QPoint at, uint32_t flags = 0) {
    Tool()->OnRButtonDown(&view, flags, at);
    Tool()->OnRButtonUp(&view, flags, at);
  }
  // The returned tool's object pointer is the tests' sign of progress: set while a shape is being
  // built, null once it is finished or discarded.
  CTool* Builder(ToolClass c) { return tools.ToolOf(c); }
  size_t Count() const { return layer->objects.size(); }
  const std::vector<Mobj*>& Selected() const { return container->selection.selected; }
  // Null for an empty layer, so a dynamic_cast of the result also gives null and the ASSERT after
  // it stops the test cleanly.
  Mobj* Last() const { return layer->objects.empty() ? nullptr : layer->objects.back().get(); }
  // Answers the text dialog without a modal loop, so no test waits for a user. The text and the
  // result are captured by value, since the runner is called long after this function has
  // returned.
  void AnswerText(const QString& text, int result) {
    CTextDlg::Runner() = [text, result](CTextDlg& d) {
      d.OnInitDialog();
      d.Edit()->setPlainText(text);
      if (result == IDOK) d.accept();
      return result;
    };
  }
  // A user measurement type of these steps; it becomes the only one.
  void OneUserType(std::vector<int32_t> steps, QString name = "Trio") {
    UserMeasureType type;
    // The key ends in the number of steps, so lists of different length count as different types:
    // {2, 5, 2} ends in 3 and {13} ends in 1. Two lists of equal length share a key.
    type.guid = "a5e0c7d2-0000-4000-8000-00000000000" + std::to_string(steps.size());
    type.name = name;
    type.vec = std::move(steps);
    // One label item is shown and one is hidden, which lets the run test check that only the shown
    // one reaches the finished combination.
    type.label = {{kNameLabelItem, true}, {"c0ffee00-0000-4000-8000-000000000009", false}};
    type.showsublabel = false;
    state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{type};
  }

  // A member of the derived class, so it is destroyed before the base's container and services
  // that it works on.
  MouseTools tools;
  int beeps = 0;
  // One entry per call of the lock hook: the view when input is locked to it, null when the lock
  // is released. The last entry is the present state.
  std::vector<QWidget*> locks;
};

TEST(ShapeTools, TwoCornerShapesFinishOnTheSecondClickWhereTheMouseLeftTheCorner) {
  // One list for every type that a Rect object stands for; the same two clicks must work for each,
  // and the object must report the type it was drawn with.
  for (const int type : {5, 6, 7, 19, 20, 26}) {
    SCOPED_TRACE(type);
    ShapeFixture f;
    f.Type(type);
    f.Place(QPoint(100, 100));
    ASSERT_EQ(f.Count(), 1u);
    auto* rect = dynamic_cast<Rect*>(f.Last());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetMeasureType(), type);
    EXPECT_EQ(f.Builder(ToolClass::kRect)->object, rect);
    EXPECT_EQ(f.services.drawingWindow, &f.view) << "input is locked to the view while drawing";
    EXPECT_EQ(f.Selected(), std::vector<Mobj*>{rect});
    f.Move(QPoint(260, 210));
    // Copied before the next click, so that the corner can be compared with where the move left
    // it. The test asks only that the corner has left (100, 100), not that it sits exactly at
    // (260, 210).
    const RectI tracked = rect->bounds;
    EXPECT_FALSE(tracked.right == 100 && tracked.bottom == 100) << "the corner follows the mouse";
    // Deliberately far from the last move at (260, 210) and without a move of its own: a tool that
    // read the click's position would change the bounds here.
    f.Click(QPoint(400, 400));
    EXPECT_EQ(f.Builder(ToolClass::kRect)->object, nullptr);
    EXPECT_TRUE(rect->bComplete);
    EXPECT_EQ(rect->bounds.right, tracked.right) << "the second click does not move the corner";
    EXPECT_EQ(rect->bounds.bottom, tracked.bottom);
    EXPECT_EQ(f.services.drawingWindow, nullptr);
    ASSERT_FALSE(f.locks.empty());
    EXPECT_EQ(f.locks.back(), nullptr) << "the shell's lock is released";
    EXPECT_EQ(f.Count(), 1u);
  }
}

TEST(ShapeTools, TheAngleSaysWhenItIsCompleteAndARightClickBeforeDiscardsIt) {
  ShapeFixture f;
  f.Type(3);
  // Five points although three are enough. The loop stops when the tool lets go of its object, so
  // a tool that wanted four or five clicks fails with its count rather than by running out of
  // points.
  const QPoint points[] = {{100, 100}, {200, 100}, {150, 200}, {250, 250}, {300, 300}};
  int clicks = 0;
  for (const QPoint p : points) {
    f.Place(p);
    ++clicks;
    if (f.Builder(ToolClass::kAngle)->object == nullptr) break;
  }
  ASSERT_EQ(f.Count(), 1u);
  EXPECT_EQ(clicks, 3) << "three points make the angle";
  EXPECT_TRUE(f.Last()->bComplete);
  EXPECT_EQ(f.Last()->GetMeasureType(), 3);
  // The finished angle has left the tool, so this click starts a second one. Two of its three
  // points are set when the right click comes.
  f.Place(QPoint(400, 100));
  f.Place(QPoint(450, 100));
  ASSERT_EQ(f.Count(), 2u);
  f.Right(QPoint(420, 200));
  EXPECT_EQ(f.Count(), 1u) << "the half-made angle is gone";
  EXPECT_EQ(f.Builder(ToolClass::kAngle)->object, nullptr);
  EXPECT_EQ(f.services.tools.currentTool, 3) << "the right click only discarded";
}

TEST(ShapeTools, PolygonClicksAddVerticesOnceAndTheRightClickEndsIt) {
  ShapeFixture f;
  f.Type(8);
  f.Place(QPoint(100, 100));
  f.Place(QPoint(200, 100));
  f.Tool()->OnLButtonDown(&f.view, 0, QPoint(200, 100));  // the double click's second press
  // After this click the list holds (100, 100), (200, 100), (200, 200) and the moving end. The
  // extra press at (200, 100) has added nothing, otherwise the size would be five.
  f.Place(QPoint(200, 200));
  auto* poly = dynamic_cast<Poly*>(f.Last());
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->points.size(), 4u) << "three vertices and the one that follows the mouse";
  f.Move(QPoint(120, 220));
  EXPECT_EQ(poly->points.back(), QPoint(120, 220));
  // Ending the polygon drops the moving end: the four points become the three clicked ones, and
  // (120, 220) is not kept although the right click came there.
  f.Right(QPoint(120, 220));
  EXPECT_EQ(f.Builder(ToolClass::kPoly)->object, nullptr);
  ASSERT_EQ(f.Count(), 1u);
  EXPECT_EQ(poly->points, (std::vector<QPoint>{{100, 100}, {200, 100}, {200, 200}}));
  EXPECT_TRUE(poly->bComplete);
  // Two vertices are too few: the polygon goes.
  f.Place(QPoint(300, 300));
  f.Place(QPoint(350, 300));
  ASSERT_EQ(f.Count(), 2u);
  // The moving end does not count as a vertex. Two clicked points and that end are three entries
  // in the list, yet the polygon is discarded and the count falls from 2 to 1.
  f.Right(QPoint(360, 360));
  EXPECT_EQ(f.Count(), 1u);
  EXPECT_EQ(f.services.drawingWindow, nullptr);
}

TEST(ShapeTools, EllipsesAndTheThreePointRectangleEndByTheirLastClick) {
  struct Case {
    int type;
    int clicks;
  };
  // Each type is paired with the number of clicks that must complete it without a right click:
  // three for 32 and 33, five for 31.
  for (const Case c : {Case{32, 3}, Case{31, 5}, Case{33, 3}}) {
    SCOPED_TRACE(c.type);
    ShapeFixture f;
    f.Type(c.type);
    const QPoint points[] = {{200, 150}, {320, 160}, {260, 240}, {180, 220}, {240, 100}, {300, 300}};
    for (int i = 0; i < c.clicks; ++i) {
      // Asked before each click after the first, so a shape that ends too early fails here at the
      // click concerned, while one that ends too late fails after the loop.
      EXPECT_TRUE(i == 0 || f.Builder(ToolClass::kPoly)->object != nullptr) << "still building before click " << i + 1;
      f.Place(points[i]);
    }
    EXPECT_EQ(f.Builder(ToolClass::kPoly)->object, nullptr);
    ASSERT_EQ(f.Count(), 1u);
    EXPECT_TRUE(f.Last()->bComplete);
    EXPECT_EQ(f.Last()->GetMeasureType(), c.type);
  }
}

TEST(ShapeTools, FreehandCurveTakesPointsWhileDraggingAndAtTheRelease) {
  ShapeFixture f;
  f.Type(24);
  CTool* t = f.Tool();
  t->OnLButtonDown(&f.view, 0, QPoint(100, 100));
  auto* curve = dynamic_cast<Poly*>(f.Last());
  ASSERT_NE(curve, nullptr);
  // The object's kind and the tool type are separate numberings: tool type 24 builds a Poly of
  // kind 16.
  ASSERT_EQ(curve->kind, 16);
  // Ten moves, x from 120 to 300 in steps of 20, with y from 130 to 175. The check below wants
  // more than five points and leaves the tool free to pass over some of them.
  for (int x = 120; x <= 300; x += 20) t->OnMouseMove(&f.view, 0, QPoint(x, 100 + x / 4));
  const size_t dragged = curve->points.size();
  EXPECT_GT(dragged, 5u) << "points along the way";
  // One pixel from the last point: taken only because the release marks it.
  const QPoint last = curve->points.back();
  t->OnLButtonUp(&f.view, 0, last + QPoint(1, 0));
  EXPECT_EQ(curve->points.size(), dragged + 1);
  EXPECT_EQ(curve->points.back(), last + QPoint(1, 0));
  // After the release a move no longer appends: the size stays at dragged + 1 and only the end
  // point may change. The curve stays open until the right click.
  t->OnMouseMove(&f.view, 0, QPoint(400, 300));
  EXPECT_EQ(curve->points.size(), dragged + 1) << "with the button up the end only follows";
  f.Right(QPoint(400, 300));
  EXPECT_EQ(f.Builder(ToolClass::kPoly)->object, nullptr);
  EXPECT_TRUE(curve->bComplete);
  EXPECT_EQ(f.Count(), 1u);
}

TEST(ShapeTools, ControlInsertsAVertexThatFollowsUntilReleaseAndShiftRightRemovesOne) {
  ShapeFixture f;
  f.Type(8);
  // Builds a closed set of four corners. The right click that follows lies on the last of them and
  // only ends the polygon, so all four remain and the polygon is left selected for the vertex
  // edits.
  for (const QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300), QPoint(100, 300)}) f.Place(p);
  f.Right(QPoint(100, 300));
  auto* poly = dynamic_cast<Poly*>(f.Last());
  ASSERT_NE(poly, nullptr);
  ASSERT_EQ(poly->points.size(), 4u);
  ASSERT_EQ(f.Selected(), std::vector<Mobj*>{poly});
  CTool* t = f.Tool();
  // The pressed vertex has index 1, so its copy goes in at index 2 and the list reads (100, 100),
  // (300, 100), (300, 100), (300, 300), (100, 300). The move then carries index 2 away to (340,
  // 180).
  t->OnLButtonDown(&f.view, kMkControl, QPoint(300, 100));  // on vertex 2
  ASSERT_EQ(poly->points.size(), 5u);
  EXPECT_EQ(poly->points[2], QPoint(300, 100)) << "inserted right after the vertex";
  EXPECT_EQ(f.Count(), 1u) << "a Control click starts nothing";
  t->OnMouseMove(&f.view, kMkControl, QPoint(340, 180));
  EXPECT_EQ(poly->points[2], QPoint(340, 180)) << "the new vertex follows the mouse";
  t->OnLButtonUp(&f.view, kMkControl, QPoint(340, 180));
  // A move without the button must leave the inserted vertex alone; the release has to end the
  // drag or the vertex would jump to (400, 400).
  t->OnMouseMove(&f.view, 0, QPoint(400, 400));
  EXPECT_EQ(poly->points[2], QPoint(340, 180)) << "and stops at the release";
  // A Control click off every vertex inserts nothing and starts nothing.
  t->OnLButtonDown(&f.view, kMkControl, QPoint(500, 400));
  t->OnLButtonUp(&f.view, kMkControl, QPoint(500, 400));
  EXPECT_EQ(poly->points.size(), 5u);
  EXPECT_EQ(f.Count(), 1u);
  // The click lies on the inserted vertex, so exactly that one goes and the list is back to the
  // four first corners. Control does the same next, taking it from four to three.
  f.Right(QPoint(340, 180), kMkShift);
  EXPECT_EQ(poly->points, (std::vector<QPoint>{{100, 100}, {300, 100}, {300, 300}, {100, 300}}));
  f.Right(QPoint(100, 100), kMkControl);
  EXPECT_EQ(poly->points.size(), 3u);
  f.Right(QPoint(300, 100), kMkControl);
  EXPECT_EQ(poly->points.size(), 3u) << "a polygon keeps three vertices";
  EXPECT_EQ(f.services.tools.currentTool, 8) << "a Shift or Control right click does not toggle the tool";
}

TEST(ShapeTools, ATextBoxKeepsOnlyAConfirmedText) {
  struct Case {
    QString answer;
    int result;
    bool kept;
  };
  for (const Case& c : {Case{"note", IDOK, true}, Case{"", IDOK, false}, Case{"note", IDCANCEL, false}}) {
    SCOPED_TRACE(c.answer.toStdString() + " " + std::to_string(c.result));
    ShapeFixture f;
    // Set before any click, because the finishing click asks for the text at once and would
    // otherwise open the real dialog.
    f.AnswerText(c.answer, c.result);
    f.Type(9);
    f.Place(QPoint(100, 100));
    ASSERT_EQ(f.Count(), 1u);
    // The box is already in the layer after the first click. This click asks for the text, and a
    // box that is not kept is taken out again, so the count goes from 1 to 0.
    f.Place(QPoint(250, 180));
    EXPECT_EQ(f.Builder(ToolClass::kText)->object, nullptr);
    EXPECT_EQ(f.services.drawingWindow, nullptr);
    ASSERT_EQ(f.Count(), c.kept ? 1u : 0u);
    if (c.kept) {
      EXPECT_EQ(static_cast<Text*>(f.Last())->text, "note");
    }
  }
}

TEST(ShapeTools, AnyPointParallelEndsOnARightClickOnlyWithAMeasuredPoint) {
  for (const int type : {39, 41}) {
    SCOPED_TRACE(type);
    ShapeFixture f;
    f.Type(type);
    f.Place(QPoint(100, 100));
    f.Place(QPoint(300, 100));
    // The first two clicks make the base line and this one the first measured point, which is the
    // least that a right click keeps.
    f.Place(QPoint(200, 200));
    auto* line = dynamic_cast<Line2*>(f.Last());
    ASSERT_NE(line, nullptr);
    f.Right(QPoint(220, 260));
    EXPECT_EQ(f.Builder(ToolClass::kLine2)->object, nullptr);
    ASSERT_EQ(f.Count(), 1u) << "base line and one point: kept";
    EXPECT_EQ(line->pointList.size(), 3u);
    EXPECT_TRUE(line->bComplete);
    f.Place(QPoint(100, 400));
    // Only the base line exists now. The right click removes it, and the count falls from 2 to 1
    // with the finished object untouched.
    f.Place(QPoint(300, 400));
    ASSERT_EQ(f.Count(), 2u);
    f.Right(QPoint(200, 450));
    EXPECT_EQ(f.Count(), 1u) << "only the base line: discarded";
    EXPECT_EQ(f.services.drawingWindow, nullptr);
  }
}

TEST(ShapeTools, DeleteWithThePolygonToolDiscardsOnlyWhatIsBeingBuilt) {
  ShapeFixture f;
  f.Type(6);
  f.Place(QPoint(10, 10));
  f.Place(QPoint(60, 60));
  Mobj* kept = f.Last();
  f.container->selection.Select(kept, false, false, false);
  f.Type(8);
  f.Place(QPoint(100, 100));
  f.Place(QPoint(200, 100));
  ASSERT_EQ(f.Count(), 2u);
  // Selects the finished rectangle while the polygon is still being built. A Delete that acted on
  // the selection would now take the rectangle, which is what the next checks rule out.
  f.container->selection.Select(kept, false, true, false);
  EXPECT_TRUE(f.Tool()->OnKeyDown(&f.view, kVkDelete, 1, 0, false));
  EXPECT_EQ(f.Count(), 1u);
  EXPECT_EQ(f.Last(), kept) << "the selected rectangle stays";
  EXPECT_EQ(f.services.drawingWindow, nullptr);
  EXPECT_TRUE(f.Tool()->OnKeyDown(&f.view, kVkDelete, 1, 0, false)) << "nothing built: still handled";
  EXPECT_EQ(f.Count(), 1u);
  // An object that goes another way while it is built releases the tool and the lock.
  f.Place(QPoint(300, 300));
  ASSERT_NE(f.Builder(ToolClass::kPoly)->object, nullptr);
  // Destroys the half-built polygon without going through the tool. The tool's pointer must be
  // cleared on the way, since its next event would otherwise work on a destroyed object.
  f.container->Clear();
  EXPECT_EQ(f.Builder(ToolClass::kPoly)->object, nullptr);
  EXPECT_EQ(f.services.drawingWindow, nullptr);
  EXPECT_EQ(f.locks.back(), nullptr);
}

TEST(ShapeTools, AClickOutsideThePictureBeepsAndMakesNothing) {
  for (const int type : {2, 3, 5, 8, 9, 10, 13, 27}) {
    SCOPED_TRACE(type);
    ShapeFixture f;
    // The rectangle is inclusive, so the picture is 200 by 200 pixels. The click at (300, 100) is
    // inside the 640 by 480 widget but to the right of the picture.
    f.container->SetImageRect({0, 0, 199, 199});
    f.Type(type);
    f.Click(QPoint(300, 100));
    EXPECT_EQ(f.beeps, type == 8 ? 2 : 1) << "the polygon beeps again at the release";
    EXPECT_EQ(f.Count(), 0u);
    EXPECT_EQ(f.services.drawingWindow, nullptr);
  }
}

// Drives the current tool until its object is done: clicks along a path, then right
// clicks to end what ends only so.
void Draw(ShapeFixture& f, int type) {
  // The type decides which tool instance holds the object, and that instance's pointer ends the
  // loops below.
  const ToolClass tool = FindToolType(type).tool;
  static const QPoint path[] = {{100, 100}, {240, 120}, {220, 260}, {110, 240}, {170, 60},
                                {300, 200}, {80, 170},  {260, 320}, {320, 90},  {140, 330}};
  f.Type(type);
  const bool freehand = type == 24 || type == 34 || type == 43;
  if (freehand) {
    // Drawn by dragging; the two-outline form's first right click begins its second.
    for (int outline = 0; outline < 2 && (outline == 0 || f.Builder(tool)->object != nullptr); ++outline) {
      CTool* t = f.Tool();
      t->OnLButtonDown(&f.view, 0, path[outline]);
      // The second outline follows the same path shifted by (9, 5), so the two outlines do not
      // coincide.
      for (const QPoint p : path) t->OnMouseMove(&f.view, 0, p + QPoint(outline * 9, outline * 5));
      t->OnLButtonUp(&f.view, 0, path[std::size(path) - 1] + QPoint(outline * 9, 40));
      f.Right(QPoint(500, 400));
    }
    return;
  }
  size_t i = 0;
  f.Place(path[i++]);
  // Bounded on purpose: at most 1 + 3 * 6 = 19 clicks and three right clicks. A tool that never
  // finishes leaves the loop anyway, and the caller's checks report it.
  for (int round = 0; round < 3 && f.Builder(tool)->object != nullptr; ++round) {
    // The index wraps after the ten path points, and each round shifts x by 7 pixels, so a point
    // used again in a later round is not the same point.
    for (int n = 0; n < 6 && f.Builder(tool)->object != nullptr; ++n) f.Place(path[i++ % std::size(path)] + QPoint(round * 7, 0));
    // Reached only when six clicks have not ended the shape. The offset keeps the right click off
    // the path point itself.
    if (f.Builder(tool)->object != nullptr) f.Right(path[i % std::size(path)] + QPoint(3, 5));
  }
}

TEST(ShapeTools, OneObjectOfEveryToolTypeRoundTripsThroughTheMeasurementImage) {
  ShapeFixture f;
  // Needed for the text tool, which drops its box unless a text is confirmed; without the answer
  // its step would also open a dialog.
  f.AnswerText("every type", IDOK);
  std::vector<int> types;
  // Runs through every type below the measure-object tool, all into one layer, so the reloaded
  // layer must also keep the order of drawing.
  for (int type = 2; type < kMeasureObjectToolType; ++type) {
    const size_t before = f.Count();
    Draw(f, type);
    ASSERT_EQ(f.Count(), before + 1) << "type " << type;
    EXPECT_EQ(f.Last()->GetMeasureType(), type) << "the tool builds its own type";
    EXPECT_TRUE(f.Last()->bComplete) << type;
    EXPECT_EQ(f.services.drawingWindow, nullptr) << type;
    types.push_back(type);
  }
  const std::vector<uint8_t> image = f.container->SerializeToVector();
  QWidget other;
  CLayerContainer loaded(f.services, &other);
  // Copied before loading, so that both containers work with the same picture rectangle.
  loaded.imageRect = f.container->imageRect;
  ASSERT_TRUE(loaded.LoadFromBuffer(image));
  ASSERT_EQ(loaded.layers.size(), 1u);
  const auto& objects = loaded.layers[0]->objects;
  // Checked before the loop, which uses one index for both lists.
  ASSERT_EQ(objects.size(), types.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(WrittenRecord(*objects[i]), WrittenRecord(*f.layer->objects[i])) << "type " << types[i];
  }
}

// ---- The measure-object tool.

class RunFixture : public ShapeFixture {
 public:
  RunFixture() {
    // The steps take one click, two clicks and one click, so a test can stop both between steps
    // and in the middle of one.
    OneUserType({2, 5, 2});
    RecordNotifications();
  }
  void DrawLine(QPoint from, QPoint to) {
    Place(from);
    Place(to);
  }
  CMeaobjTool& Run() { return *tools.MeasureObjectTool(); }
  int Told(int event) const {
    return int(std::count_if(hooked.begin(), hooked.end(), [&](const auto& e) { return e.event == event; }));
  }
};

TEST(MeasureObjectTool, AThreeStepTypeGathersItsObjectsIntoOneLabelledCombination) {
  RunFixture f;
  // Chosen first so that the type remembered as previous when the run starts is a known one.
  f.Type(6);
  ASSERT_TRUE(f.tools.StartPreset(0));
  EXPECT_EQ(f.services.tools.currentTool, kMeasureObjectToolType);
  EXPECT_EQ(f.services.tools.previousTool, 6);
  EXPECT_FALSE(f.tools.StartPreset(1)) << "no second type";
  f.Place(QPoint(100, 100));
  EXPECT_EQ(f.Run().Step(), 1);
  EXPECT_EQ(f.services.drawingWindow, &f.view) << "locked between the steps";
  EXPECT_EQ(f.services.tools.currentTool, kMeasureObjectToolType);
  // Two clicks but a single step: the count advances from 1 to 2 when the line is complete, not
  // with each click.
  f.DrawLine(QPoint(150, 150), QPoint(300, 200));
  EXPECT_EQ(f.Run().Step(), 2);
  ASSERT_EQ(f.layer->combinations.size(), 1u);
  EXPECT_FALSE(f.layer->combinations[0].bLabel) << "open until the last step";
  f.Place(QPoint(350, 250));
  ASSERT_EQ(f.Count(), 3u);
  // A copy, not a reference: the next click appends a second combination, and the vector may then
  // move its elements.
  const CCombination done = f.layer->combinations[0];
  EXPECT_TRUE(done.bLabel);
  EXPECT_EQ(done.typeKey, f.state.presets.UserMeasureTypeList->front().guid);
  EXPECT_FALSE(done.bMemberLabels);
  EXPECT_EQ(done.labelKeys, std::vector<std::string>{kNameLabelItem}) << "only the shown label items";
  ASSERT_EQ(done.members.size(), 3u);
  EXPECT_EQ(f.Last()->GetMeasureType(), 2);
  EXPECT_EQ(f.Selected().size(), 3u) << "the whole combination is selected";
  EXPECT_EQ(f.Told(27), 1);
  EXPECT_EQ(f.Run().Step(), 0);
  EXPECT_EQ(f.services.drawingWindow, nullptr);
  // Finishing the last step sets the step back to 0 and releases the lock but does not stop the
  // run, so the same type can be measured again at once.
  EXPECT_TRUE(f.Run().Running());
  f.Place(QPoint(400, 100));
  EXPECT_EQ(f.layer->combinations.size(), 2u) << "the next click starts a new combination";
  EXPECT_EQ(f.layer->combinations[1].members.size(), 1u);
  EXPECT_EQ(f.layer->combinations[0].members.size(), 3u);
  // The finished combination keeps its type through the measurement image.
  QWidget other;
  CLayerContainer loaded(f.services, &other);
  loaded.imageRect = f.container->imageRect;
  ASSERT_TRUE(loaded.LoadFromBuffer(f.container->SerializeToVector()));
  ASSERT_GE(loaded.layers[0]->combinations.size(), 1u);
  const CCombination& back = loaded.layers[0]->combinations[0];
  EXPECT_EQ(back.typeKey, done.typeKey);
  EXPECT_TRUE(back.bLabel);
  EXPECT_EQ(back.members.size(), 3u);
}

TEST(MeasureObjectTool, DeleteBeforeAStepRestartsTheRunOrEndsItAtTheFirstStep) {
  RunFixture f;
  ASSERT_TRUE(f.tools.StartPreset(0));
  f.Place(QPoint(100, 100));
  f.DrawLine(QPoint(150, 150), QPoint(300, 200));
  ASSERT_EQ(f.Count(), 2u);
  ASSERT_EQ(f.Run().Step(), 2);
  // Clears what was recorded while drawing, so the deletion count below belongs to the Delete key
  // alone.
  f.hooked.clear();
  // Returns false although the run acted on the key, unlike the polygon tool, which reports Delete
  // as handled.
  EXPECT_FALSE(f.Tool()->OnKeyDown(&f.view, kVkDelete, 1, 0, false));
  EXPECT_EQ(f.Count(), 0u) << "the open combination's members are discarded";
  EXPECT_TRUE(f.layer->combinations.empty());
  EXPECT_GE(f.Told(kObjectsDeletedEvent), 1);
  EXPECT_TRUE(f.Run().Running()) << "restarted";
  EXPECT_EQ(f.Run().Step(), 0);
  EXPECT_EQ(f.services.tools.currentTool, kMeasureObjectToolType);
  EXPECT_FALSE(f.Tool()->OnKeyDown(&f.view, kVkDelete, 1, 0, false));
  EXPECT_FALSE(f.Run().Running()) << "at step 0 the run ends";
  EXPECT_EQ(f.services.tools.currentTool, kSelectToolType);
  EXPECT_TRUE(f.Run().PresetKey().empty());
}

TEST(MeasureObjectTool, ADiscardedStepObjectRestartsTheRunAndAGoneTypeEndsIt) {
  RunFixture f;
  ASSERT_TRUE(f.tools.StartPreset(0));
  f.Place(QPoint(100, 100));
  f.Place(QPoint(150, 150));  // the line begins
  ASSERT_EQ(f.Count(), 2u);
  // The right click discards the unfinished line. The run cannot continue without it, so the point
  // from step 0 goes too and the count falls from 2 to 0.
  f.Right(QPoint(200, 200));
  EXPECT_EQ(f.Count(), 0u) << "the line and the open combination's point are gone";
  EXPECT_EQ(f.Run().Step(), 0);
  EXPECT_EQ(f.services.tools.currentTool, kMeasureObjectToolType);
  // Cancelling the tools (a new window) discards the step object the same way.
  f.Place(QPoint(100, 100));
  f.Place(QPoint(150, 150));
  f.tools.CancelToolObjects(f.container.get());
  EXPECT_EQ(f.Count(), 0u);
  EXPECT_TRUE(f.Run().Running());
  EXPECT_EQ(f.Run().Step(), 0);
  // The list is edited and the running type is no longer there.
  f.OneUserType({13}, "Other");
  f.Click(QPoint(100, 100));
  EXPECT_FALSE(f.Run().Running());
  EXPECT_EQ(f.services.tools.currentTool, kSelectToolType);
  EXPECT_EQ(f.services.tools.previousTool, kMeasureObjectToolType);
  EXPECT_EQ(f.Count(), 0u);
  // A stored step that names no shape tool ends the run instead of looping.
  f.OneUserType({44, 1});
  ASSERT_TRUE(f.tools.StartPreset(0));
  f.Click(QPoint(100, 100));
  EXPECT_FALSE(f.Run().Running());
  EXPECT_EQ(f.Count(), 0u);
  // Another tool chosen ends a run.
  f.OneUserType({2, 2});
  ASSERT_TRUE(f.tools.StartPreset(0));
  f.Type(5);
  EXPECT_FALSE(f.Run().Running());
}

TEST(MeasureObjectTool, ThePresetMenuListsTheUserTypes) {
  ShapeFixture f;
  QMenu menu;
  // Two entries that must be gone after the call, which shows that filling replaces the menu's
  // content.
  menu.addAction("stale one");
  menu.addAction("stale two");
  FillCombinationPresetMenu(menu, f.services, &f.view, true);
  ASSERT_EQ(menu.actions().size(), 1);
  EXPECT_EQ(menu.actions()[0]->text(), xlate_qstring("ids_none"));
  EXPECT_FALSE(xlate_qstring("ids_none").isEmpty());
  EXPECT_FALSE(menu.actions()[0]->isEnabled());

  UserMeasureType a{"7e1d0000-0000-4000-8000-000000000001", "Bolt && nut & washer", {2, 2}, {}, true};
  UserMeasureType b{"7e1d0000-0000-4000-8000-000000000002", "Gap", {5}, {}, true};
  f.state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{a, b};
  FillCombinationPresetMenu(menu, f.services, &f.view, true);
  ASSERT_EQ(menu.actions().size(), 2);
  // Qt reads one ampersand in a menu text as a shortcut mark and a doubled one as the character
  // itself. Each ampersand of the name is therefore doubled, so two become four.
  EXPECT_EQ(menu.actions()[0]->text(), "Bolt &&&& nut && washer");
  // The entry carries its command number as the object name: 32000 plus its index in the list.
  EXPECT_EQ(menu.actions()[0]->objectName(), "32000");
  EXPECT_EQ(menu.actions()[1]->objectName(), "32001");
  EXPECT_TRUE(menu.actions()[1]->isEnabled());
  EXPECT_FALSE(menu.actions()[1]->isChecked());
  ASSERT_TRUE(f.tools.StartPreset(1));
  // The menu does not follow the run by itself; ticks and enabling are worked out when it is
  // filled.
  FillCombinationPresetMenu(menu, f.services, &f.view, true);
  EXPECT_TRUE(menu.actions()[1]->isChecked()) << "the running type is ticked";
  EXPECT_FALSE(menu.actions()[0]->isChecked());
  FillCombinationPresetMenu(menu, f.services, nullptr, false);
  EXPECT_FALSE(menu.actions()[1]->isChecked()) << "the frame's menu ticks nothing";
  EXPECT_FALSE(menu.actions()[1]->isEnabled()) << "no view";
  // Leaves the container without a current layer, where a new object could not go. Both the
  // enabling and the tick of the still chosen type must disappear.
  f.container->SetCurrentLayer(-1);
  FillCombinationPresetMenu(menu, f.services, &f.view, true);
  EXPECT_FALSE(menu.actions()[0]->isEnabled()) << "grey without a current layer";
  EXPECT_FALSE(menu.actions()[1]->isChecked());
}

}  // namespace
}  // namespace kestrix
