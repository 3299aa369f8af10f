// Column scripts: the tables objects describe themselves with, the units table, the
// conversion of main's result, and the sandbox around every evaluation.
#include "lua_values.h"

#include <gtest/gtest.h>

#include <QFile>
#include <numbers>

#include "angle_object.h"
#include "point_object.h"
#include "poly_object.h"
#include "rect_object.h"
#include "testing/circle_shapes.h"
#include "testing/line2_shapes.h"
#include "testing/measure_fixture.h"
#include "testing/test_shapes.h"

namespace kestrix {
namespace {

using measure_test::MakeCircle;
using measure_test::MakeLine2;
using measure_test::MeasureFixture;
using measure_test::TestShape;

// A script whose main returns the first object's table as text, fields sorted, the
// name and group left out.
constexpr const char* kDescribe = R"lua(
local function ser(v)
  if type(v) ~= "table" then return tostring(v) end
  local parts, keys = {}, {}
  for i = 1, #v do parts[#parts + 1] = ser(v[i]) end
  for k in pairs(v) do
    if type(k) == "string" and k ~= "name" and k ~= "group" then keys[#keys + 1] = k end
  end
  table.sort(keys)
  for _, k in ipairs(keys) do parts[#parts + 1] = k .. "=" .. ser(v[k]) end
  return "{" .. table.concat(parts, ",") .. "}"
end
function main(objects, units) return ser(objects[1]) end
)lua";

// A braced list does not convert to a span, so it is copied into a vector that lives until the
// evaluation has returned.
LuaResult Evaluate(std::initializer_list<const Mobj*> objects, std::string_view script) {
  const std::vector<const Mobj*> list(objects);
  return EvaluateLuaColumn(list, script);
}

// Another kind of result becomes a marker text, so a comparison fails readably where std::get
// would throw.
std::string TextOf(const LuaResult& r) { return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "(not text)"; }

// Goes through the placing steps: start at (100, 100), vertex at (100, 200), last leg to (200,
// 200). The last point is tracked but not added, and the angle already counts as complete.
Angle* RightAngle(MeasureFixture& f) {
  Angle* o = f.Add<Angle>(QPoint(100, 100), false);
  o->TrackPoint(QPoint(100, 200), 0);
  o->AddPoint(QPoint(100, 200), 0);
  o->TrackPoint(QPoint(200, 200), 0);
  return o;
}

// The strings follow kDescribe's order, array part first and then the keys sorted, so the order in
// which the C++ code sets fields does not matter. Lua's tostring prints 14 significant digits,
// hence 1.5707963267949.
TEST(LuaValues, ObjectTables) {
  MeasureFixture f;
  struct Case {
    const char* what;
    const Mobj* object;
    std::string expected;
  };
  // Some values worked out: the line (0,5) to (6,13) spans 6 by 8 and is 10 long. The point (-3,4)
  // lies (40 * 4 + 30 * 3) / 50 = 5 from the line through (0,0) and (40,30). In the last row the
  // length runs from (10,7) to the stored foot (11,3), which is the root of 1 + 16.
  const Case cases[] = {
      {"point", f.Add<Point>(QPoint(7, 8)), "{pt={{x=7,y=8}},type=point}"},
      {"three-point angle", RightAngle(f),
       "{angle=1.5707963267949,pt={{x=100,y=100},{x=100,y=200},{x=200,y=200}},type=angle}"},
      {"parallels", MakeLine2(f, Line2::kParallel2, {{0, 0}, {100, 0}, {0, 30}, {50, 30}}),
       "{distance=30,length={100,50},pt={{x=0,y=0},{x=100,y=0},{x=0,y=30},{x=50,y=30}},type=parallel2}"},
      {"profile degree", MakeLine2(f, Line2::kProfileDegree, {{0, 0}, {8, 0}, {0, 5}, {6, 13}}),
       "{length={8,10},profiledegree=20,pt={{x=0,y=0},{x=8,y=0},{x=0,y=5},{x=6,y=13}},type=profiledegree}"},
      {"flatness ratio", MakeLine2(f, Line2::kFlatnessRatio, {{0, 0}, {8, 0}, {0, 5}, {6, 13}}),
       "{flatnessratio=0.8,length={8,10},pt={{x=0,y=0},{x=8,y=0},{x=0,y=5},{x=6,y=13}},type=flatnessratio}"},
      {"two pairs", MakeLine2(f, Line2::kParallel4, {{0, 0}, {9, 0}, {0, 2}, {9, 2}, {0, 10}, {9, 10}, {0, 12}, {9, 12}}),
       "{distance=10,pt={{x=0,y=0},{x=9,y=0},{x=0,y=2},{x=9,y=2},{x=0,y=10},{x=9,y=10},{x=0,y=12},{x=9,y=12}},"
       "type=parallel4}"},
      {"parallel through a point", MakeLine2(f, Line2::kParallel3, {{0, 0}, {40, 30}, {-3, 4}}),
       "{distance=5,pt={{x=0,y=0},{x=40,y=30},{x=-3,y=4}},type=parallel3}"},
      {"parallels through points", MakeLine2(f, Line2::kParallelAny, {{0, 0}, {100, 0}, {10, 5}, {50, 12}}),
       "{distance=12,pt={{x=0,y=0},{x=100,y=0},{x=10,y=5},{x=50,y=12}},type=parallelany}"},
      {"perpendiculars through points", MakeLine2(f, Line2::kVerticalAny, {{0, 0}, {100, 0}, {10, 5}, {50, 12}}),
       "{distance=17,length=100,pt={{x=0,y=0},{x=100,y=0},{x=10,y=5},{x=50,y=12}},type=verticalany}"},
      {"perpendicular by four points", MakeLine2(f, Line2::kVertical4P, {{0, 0}, {10, 0}, {4, 9}, {4, -3}}),
       "{length={10,12},pt={{x=0,y=0},{x=10,y=0},{x=4,y=9},{x=4,y=-3}},type=vertical}"},
      {"perpendicular from a point", MakeLine2(f, Line2::kVertical3P, {{0, 0}, {9, 3}, {10, 7}, {11, 3}}),
       "{foot={11,3},length=4.1231056256177,pt={{x=0,y=0},{x=9,y=3},{x=10,y=7}},type=vertical}"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOf(Evaluate({c.object}, kDescribe)), c.expected) << c.what;
}

// Writes both corners straight into bounds, so the shape does not depend on how tracking would
// move the second one.
Rect* RectOf(MeasureFixture& f, uint32_t subtype, QPoint a, QPoint b) {
  Rect* r = f.Add<Rect>(subtype, a);
  r->bounds = {a.x(), a.y(), b.x(), b.y()};
  return r;
}

TEST(LuaValues, ShapeAndCircleTables) {
  MeasureFixture f;
  struct Case {
    const char* what;
    const Mobj* object;
    const char* script;  // main's body over `o = objects[1]`
    std::string expected;
  };
  const auto whole = "return ser(o)";
  // The ellipse and circle rows print chosen fields, which leaves values such as the area
  // uncompared there. The circle's rim point is 30 and 40 away from the centre, so its radius is
  // 50; the centres of the two circles are 200 - 50 = 150 apart.
  const Case cases[] = {
      {"rectangle", RectOf(f, Rect::kRectangle, {10, 20}, {110, 70}), whole,
       "{area=5000,height=50,length=300,pt={{x=10,y=20},{x=110,y=70}},type=rect,width=100}"},
      {"line", RectOf(f, Rect::kLine, {0, 0}, {30, 40}), whole, "{length=50,pt={{x=0,y=0},{x=30,y=40}},type=line}"},
      {"two-point ellipse", RectOf(f, Rect::kEllipse, {0, 0}, {100, 50}),
       "return o.type .. ' ' .. #o.pt .. ' ' .. ser(o.radius) .. ' ' .. tostring(o.eccentricity ~= nil)",
       "ellipse2p 2 {50,25} true"},
      {"circle", MakeCircle(f, Circle::kCentrePoint, {{50, 50}, {80, 90}}),
       "return o.type .. ' ' .. ser(o.pt) .. ' ' .. o.radius .. ' ' .. ser(o.center)",
       "circle {{x=50,y=50},{x=80,y=90}} 50 {50,50}"},
      {"two circles", MakeCircle(f, Circle::kTwoCircles, {{50, 50}, {60, 50}, {200, 50}, {220, 50}}),
       "return o.type .. ' ' .. #o.pt .. ' ' .. ser(o.radius) .. ' ' .. ser(o.center) .. ' ' .. o.distance",
       "twocircle 4 {10,20} {{50,50},{200,50}} 150"},
  };
  for (const Case& c : cases) {
    // The later main replaces the one kDescribe defines. Both have to be in one source, because
    // ser is local to that chunk.
    const std::string script = std::string(kDescribe) + "function main(objects) local o = objects[1] " + c.script + " end";
    EXPECT_EQ(TextOf(Evaluate({c.object}, script)), c.expected) << c.what;
  }
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Evaluate({RectOf(f, Rect::kArrow, {0, 0}, {9, 9})}, kDescribe)))
      << "an arrow has no table";

  // Calibrated at 10 pixels a millimetre: centre and radii in units, points in pixels.
  f.state.units.CurrentUnit = 3;
  // Millimetres have the ratio 1000, so 10'000 / 1000 gives the 10 pixels a millimetre.
  f.container->resolution = 10'000;
  // The rim points are 30 by 40 and 60 by 80 away from the centre: radii of 50 and 100 pixels, or
  // 5 and 10 millimetres.
  const Circle* annulus = MakeCircle(f, Circle::kAnnulus, {{100, 100}, {130, 140}, {160, 180}});
  const std::string script = std::string(kDescribe) +
                             "function main(objects) local o = objects[1] return o.type .. ' ' .. ser(o.center) .. ' ' .."
                             " ser(o.radius) .. ' ' .. ser(o.pt[2]) end";
  EXPECT_EQ(TextOf(Evaluate({annulus}, script)), "annulus {10,10} {5,10} {x=130,y=140}");
  // Three points on the first circle, the fourth on the second: the radii in that order.
  const Circle* fourPoint = MakeCircle(f, Circle::kAnnulus3, {{0, 100}, {100, 0}, {200, 100}, {100, 150}});
  // The first three points lie on a circle of radius 100 around (100, 100) and the fourth is 50
  // from that centre, so the larger radius comes first: the pair is not sorted.
  EXPECT_EQ(TextOf(Evaluate({fourPoint}, script)), "annulus {10,10} {10,5} {x=100,y=0}");
  EXPECT_EQ(std::get<double>(Evaluate({annulus}, "function main(o) return #o end")), 1) << "one circle";
}

// Fills the outlines directly instead of placing them point by point, which is why UpdateBounds
// has to follow. The second outline stays empty for kinds that have only one.
Poly* PolyOf(MeasureFixture& f, int32_t kind, std::vector<QPoint> points, std::vector<QPoint> second = {}) {
  Poly* p = f.Add<Poly>(kind);
  p->points = std::move(points);
  p->points2 = std::move(second);
  p->UpdateBounds();
  return p;
}

TEST(LuaValues, OutlineTables) {
  MeasureFixture f;
  const std::string prefix = std::string(kDescribe) + "function main(objects) local o = objects[1] ";
  const auto run = [&](const Mobj* o, const char* body) { return TextOf(Evaluate({o}, prefix + body + " end")); };
  // A right triangle of 100 by 50 has the area 2500. The outline is closed, so three points give
  // three segments and three angles.
  const Poly* polygon = PolyOf(f, 6, {{0, 0}, {100, 0}, {100, 50}});
  EXPECT_EQ(run(polygon, "return o.type .. ' ' .. o.area .. ' ' .. #o.pt .. ' ' .. #o.segmentlength .. ' ' .. #o.segmentangle"),
            "poly 2500 3 3 3");
  // Both segments span 30 by 40 and are 50 long, together 100.
  const Poly* curve = PolyOf(f, 17, {{0, 0}, {30, 40}, {60, 0}});
  EXPECT_EQ(run(curve, "return o.type .. ' ' .. o.length .. ' ' .. ser(o.segmentlength)"), "linemulti 100 {50,50}");
  // The count of pt is 2 because it holds the two outlines; the points are one level deeper.
  const Poly* ncr = PolyOf(f, 29, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{0, 0}, {50, 0}, {50, 100}, {0, 100}});
  EXPECT_EQ(run(ncr, "return o.type .. ' ' .. ser(o.area) .. ' ' .. o.ncr .. ' ' .. #o.pt .. ' ' .. #o.pt[2]"),
            "ncr {10000,5000} 1 2 4");
  // These kinds have no table. The polygon beside them could be described, yet the result is empty
  // as a whole.
  for (const int32_t kind : {26, 3}) {
    const Poly* none = PolyOf(f, kind, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Evaluate({none, polygon}, kDescribe))) << "kind " << kind;
  }
}

TEST(LuaValues, ExactNumbersAndUnits) {
  MeasureFixture f;
  const Angle* right = RightAngle(f);
  // An exact comparison is possible because a number passes through Lua as a double; as text it
  // would be rounded.
  EXPECT_EQ(std::get<double>(Evaluate({right}, "function main(o) return o[1].angle end")), std::numbers::pi / 2);
  EXPECT_EQ(std::get<double>(Evaluate({right}, "function main(o) return o[1].pt[2].y end")), 200) << "the vertex second";
  const Line2* foot = MakeLine2(f, Line2::kVertical3P, {{0, 0}, {9, 3}, {10, 7}, {11, 3}});
  // The foot is stored as a pixel point, so its coordinates are whole numbers even where the exact
  // perpendicular would meet the line between pixels.
  EXPECT_EQ(TextOf(Evaluate({foot}, "function main(o) local x = o[1].foot[1] return tostring(x == math.floor(x)) end")),
            "true");

  const char* units = "function main(o, u) return u.unitabbr .. ' ' .. u.unitratio .. ' ' .. u.resolution end";
  const std::string pixels = TextOf(Evaluate({foot}, units));
  // Without calibration the ratio is -1 and the resolution 0. Only the end of the text is
  // compared, so the unit's symbol is left open.
  EXPECT_NE(pixels.find(" -1 0"), std::string::npos) << pixels;
  f.state.units.CurrentUnit = 3;  // millimetre
  f.container->resolution = 2'000'000;
  EXPECT_EQ(std::get<double>(Evaluate({foot}, "function main(o, u) return u.unitratio end")), 1000);
  EXPECT_EQ(std::get<double>(Evaluate({foot}, "function main(o, u) return u.resolution end")), 2'000'000);
  EXPECT_EQ(std::get<double>(Evaluate({foot}, "function main(o) return o[1].pt[3].x end")), 10) << "points stay in pixels";
  // The pixel length is the root of 17, and 2'000'000 / 1000 gives 2000 pixels a millimetre. The
  // comparison leaves room for the last bits, which depend on the order of multiplying and
  // dividing.
  EXPECT_DOUBLE_EQ(std::get<double>(Evaluate({foot}, "function main(o) return o[1].length end")), std::sqrt(17.0) / 2000);
}

TEST(LuaValues, ResultsAndErrors) {
  MeasureFixture f;
  const Point* a = f.Add<Point>(QPoint(1, 2));
  const Point* b = f.Add<Point>(QPoint(3, 4));
  const Point* c = f.Add<Point>(QPoint(5, 6));
  const char* count = "function main(o) return #o end";
  EXPECT_EQ(std::get<double>(Evaluate({a}, count)), 1);
  EXPECT_EQ(std::get<double>(Evaluate({a, b, c}, count)), 3) << "the members in order";
  // Text that reads as a number arrives as a number, whereas the next line's text with a unit
  // behind it stays text.
  EXPECT_EQ(std::get<double>(Evaluate({a}, "function main() return '12' end")), 12);
  EXPECT_EQ(TextOf(Evaluate({a}, "function main() return '12 mm' end")), "12 mm");
  EXPECT_EQ(std::get<bool>(Evaluate({a}, "function main() return false end")), false);
  // A table is no usable result: the script ran, but the value is empty.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Evaluate({a}, "function main() return {} end")));
  // A script without main loads and runs; the failure comes only when main is called, so it has a
  // message, unlike the two load failures below.
  EXPECT_NE(TextOf(Evaluate({a}, "x = 1")).find("attempt to call a nil value"), std::string::npos);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Evaluate({a}, "function main( return 1 end"))) << "a syntax error";
  // An error in the chunk itself gives an empty result even though Lua had a message for it.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Evaluate({a}, "error('while loading')")));
  EXPECT_EQ(TextOf(Evaluate({a}, "function main() return '5 \xC2\xB5m' end")), "5 \xC2\xB5m") << "UTF-8 unchanged";
  // Level 0 stops Lua from putting the source position in front, so the message can be compared
  // whole.
  EXPECT_EQ(TextOf(Evaluate({a}, "function main() error('bad value', 0) end")), "bad value");
}

TEST(LuaValues, UndescribedObjectsEmptyTheWholeEvaluation) {
  MeasureFixture f;
  const Point* point = f.Add<Point>(QPoint(1, 2));
  // Stands for a kind without a table. It is tried alone and after a point that can be described.
  const TestShape* text = f.Add<TestShape>(0, 7);
  // The true leaves the angle unfinished, where RightAngle passes false and completes its angle.
  const Angle* placing = f.Add<Angle>(QPoint(5, 5), true);
  const char* count = "function main(o) return #o end";
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Evaluate({text}, count)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Evaluate({point, text}, count)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Evaluate({placing, point}, count))) << "an angle being placed";
}

TEST(LuaValues, NameAndGroup) {
  MeasureFixture f;
  Point* first = f.Add<Point>(QPoint(1, 2));
  Point* second = f.Add<Point>(QPoint(3, 4));
  second->SetName(QStringLiteral("Spot \u00B5"));
  EXPECT_EQ(TextOf(Evaluate({second}, "function main(o) return o[1].name end")), "Spot \xC2\xB5");
  // The expected row is asked of the layer instead of being written down. It must not be negative,
  // since the group field would then be missing and std::get would throw.
  const int row = f.layer->GetObjectRow(f.layer->IndexOf(second));
  ASSERT_GE(row, 0);
  EXPECT_EQ(std::get<double>(Evaluate({second}, "function main(o) return o[1].group end")), row);
  // The two rows differ, so the group read above cannot be that of the other object.
  EXPECT_NE(row, f.layer->GetObjectRow(f.layer->IndexOf(first)));
}

TEST(LuaValues, TheSandboxHolds) {
  MeasureFixture f;
  // A small budget ends the endless loop below quickly and is still ample for the other scripts
  // here.
  f.state.defaults.LuaInstructionBudget = 200'000;
  const Point* p = f.Add<Point>(QPoint(1, 2));
  // These calls go through names the sandbox does not provide, so they fail on a nil value before
  // they can do anything.
  for (const char* call : {"io.open('/tmp/kx_lua_probe', 'w')", "os.execute('true')", "require('os')",
                           "loadstring('return 1')"}) {
    const std::string message = TextOf(Evaluate({p}, std::string("function main() return ") + call + " end"));
    EXPECT_NE(message.find("nil value"), std::string::npos) << call << ": " << message;
  }
  // Checks the effect as well as the message: io.open in write mode would have created the file.
  EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/kx_lua_probe")));
  const std::string endless = TextOf(Evaluate({p}, "function main() while true do end end"));
  EXPECT_FALSE(endless.empty());
  // The loop has to be stopped by the budget, not by a missing name as in the calls above.
  EXPECT_EQ(endless.find("nil value"), std::string::npos) << endless;
  // A used-up budget does not carry over, because an evaluation builds its own sandbox.
  EXPECT_EQ(std::get<double>(Evaluate({p}, "function main(o) return o[1].pt[1].x end")), 1) << "the next runs normally";
}

}  // namespace
}  // namespace kestrix
