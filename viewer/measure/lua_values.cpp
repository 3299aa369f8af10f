/*
 * Describes measurement objects as Lua tables and runs a column script's main over them.
 * RunLuaColumn builds a sandbox from the first object's settings, runs the script once so that it
 * defines main, then stacks main, an array of object tables and a units table, and converts the
 * one result to a LuaResult. The shapes' PushLuaValues check that the shape can be described
 * before they push anything: true leaves one finished table on the stack, false leaves the stack
 * as it was. The field setters expect the target table on top and leave it there.
 */
#include "lua_values.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "layer.h"
#include "layer_container.h"
#include "lua_sandbox.h"
#include "measurement_module.h"

namespace kestrix {

namespace {

// An array of {x, y} points on the stack.
void PushPointList(lua_State* L, std::span<const QPoint> points) {
  // The size only reserves the array part; an empty span gives an empty table, not nil.
  lua_createtable(L, int(points.size()), 0);
  int i = 1;
  for (const QPoint& p : points) {
    lua_createtable(L, 0, 2);
    lua_pushinteger(L, p.x());
    lua_setfield(L, -2, "x");
    lua_pushinteger(L, p.y());
    lua_setfield(L, -2, "y");
    // The list lies at -2 while the point is on top; lua_rawseti pops the point, so the list is on
    // top again for the next pass. Lua arrays start at 1, as i does.
    lua_rawseti(L, -2, i++);
  }
}

void PushPair(lua_State* L, double first, double second) {
  lua_createtable(L, 2, 0);
  lua_pushnumber(L, first);
  lua_rawseti(L, -2, 1);
  lua_pushnumber(L, second);
  lua_rawseti(L, -2, 2);
}

}  // namespace

// The value is pushed above the target table, which is why the target is at -2 when lua_setfield
// pops the value into it. The stack ends at the height it began; the setters below keep the same
// balance.
void SetLuaPoints(lua_State* L, const char* field, std::span<const QPoint> points) {
  PushPointList(L, points);
  lua_setfield(L, -2, field);
}

void SetLuaPair(lua_State* L, const char* field, double first, double second) {
  PushPair(L, first, second);
  lua_setfield(L, -2, field);
}

// Nests two pairs in one array: centres (50, 50) and (200, 50) become {{50,50},{200,50}}, so a
// script reads the second x as field[2][1].
void SetLuaPointPair(lua_State* L, const char* field, const double first[2], const double second[2]) {
  lua_createtable(L, 2, 0);
  PushPair(L, first[0], first[1]);
  lua_rawseti(L, -2, 1);
  PushPair(L, second[0], second[1]);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -2, field);
}

void SetLuaNumber(lua_State* L, const char* field, double value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, field);
}

// Starts the table with the fields the shapes share and leaves it on top for the setters. The
// group field exists only for an object on a layer that gives it a row of 0 or more; otherwise a
// script reads nil.
void Mobj::PushLuaTable(lua_State* L, const char* type) const {
  lua_createtable(L, 0, 0);
  // The UTF-8 bytes live only until the end of this statement, which is enough because
  // lua_pushstring makes its own copy.
  lua_pushstring(L, GetName().toUtf8().constData());
  lua_setfield(L, -2, "name");
  if (layer != nullptr) {
    const int row = layer->GetObjectRow(layer->IndexOf(this));
    if (row >= 0) {
      lua_pushinteger(L, row);
      lua_setfield(L, -2, "group");
    }
  }
  lua_pushstring(L, type);
  lua_setfield(L, -2, "type");
}

// A kind that does not override this has no table, and one such object empties the whole
// evaluation it takes part in.
bool Mobj::PushLuaValues(lua_State*) const { return false; }

// Drops the ran flag, so a caller here cannot tell an error message of main from a text that main
// returned.
LuaResult EvaluateLuaColumn(std::span<const Mobj* const> objects, std::string_view script) {
  return RunLuaColumn(objects, script).result;
}

// Settings, unit and resolution are read from the first object and passed to main for the whole
// list. The sandbox is a local, so globals set by one script are gone before the next run. A
// return of {} means ran is false and the result empty.
LuaRun RunLuaColumn(std::span<const Mobj* const> objects, std::string_view script) {
  if (objects.empty() || objects[0] == nullptr) return {};
  const MeasurementState& state = objects[0]->Settings();
  LuaSandbox box(BudgetsOf(state));
  lua_State* L = box.state();
  if (L == nullptr) return {};
  // Running the chunk is what defines main. An error at this stage is dropped and gives an empty
  // result, while an error raised by main further down is returned as text.
  if (box.Load(script) || box.Call(0, LUA_MULTRET)) return {};
  // The chunk was called with LUA_MULTRET and may have left any number of return values; they must
  // go before the call below is stacked.
  lua_settop(L, 0);
  // The function has to lie below its arguments. Without a main in the script this pushes nil, and
  // the call then fails with Lua's message about calling a nil value.
  lua_getfield(L, LUA_GLOBALSINDEX, "main");
  lua_createtable(L, int(objects.size()), 0);
  int i = 1;
  for (const Mobj* o : objects) {
    // An object that cannot be described ends the run instead of being skipped, so #objects in the
    // script equals the number of objects passed in.
    if (o == nullptr || !o->PushLuaValues(L)) return {};
    lua_rawseti(L, -2, i++);
  }
  const UnitSettings& units = state.units;
  // The clamp turns an index below 0 into the first entry and one past the end into the last, so
  // the table is not read out of bounds.
  const UnitEntry& unit = units.table[size_t(std::clamp(units.CurrentUnit, 0, kUnitCount - 1))];
  lua_createtable(L, 0, 3);
  lua_pushstring(L, unit.Symbol().toUtf8().constData());
  lua_setfield(L, -2, "unitabbr");
  // A unit without a positive ratio reaches the script as -1, which it can tell from a real ratio
  // such as 1000 for millimetres.
  lua_pushnumber(L, unit.ratio > 0 ? unit.ratio : -1);
  lua_setfield(L, -2, "unitratio");
  const CLayerContainer* c = objects[0]->Container();
  // Zero means uncalibrated or without a container, so a script has to test it before dividing by
  // it.
  lua_pushnumber(L, c != nullptr && c->IsCalibrated() ? c->resolution : 0);
  lua_setfield(L, -2, "resolution");
  // Two arguments and exactly one result: Lua supplies nil if main returns nothing and drops extra
  // values. After an error ran stays false and the result holds the message.
  if (const std::optional<std::string> error = box.Call(2, 1)) {
    if (error->empty()) return {};
    return {false, *error};
  }
  // The order of these tests matters. lua_isnumber also accepts text that reads as a number, so
  // "12" becomes 12 while "12 mm" goes on to the text branch; lua_isstring accepts numbers too and
  // therefore comes last.
  if (lua_type(L, -1) == LUA_TBOOLEAN) return {true, lua_toboolean(L, -1) != 0};
  if (lua_isnumber(L, -1)) return {true, double(lua_tonumber(L, -1))};
  if (lua_isstring(L, -1)) {
    size_t n = 0;
    const char* text = lua_tolstring(L, -1, &n);
    // Built with the length from Lua, so embedded zero bytes survive, and copied while the sandbox
    // that owns the text still exists.
    return {true, std::string(text, n)};
  }
  return {true, {}};
}

}  // namespace kestrix

// ---- The shapes' tables.

#include "angle_object.h"
#include "line2_object.h"
#include "point_object.h"

namespace kestrix {

bool Point::PushLuaValues(lua_State* L) const {
  PushLuaTable(L, "point");
  const QPoint at = Position();
  // Even a single point is given as a list, so scripts read pt[1].x as they do for the other
  // shapes.
  SetLuaPoints(L, "pt", std::span(&at, 1));
  return true;
}

bool Angle::PushLuaValues(lua_State* L) const {
  if (!IsComplete()) return false;
  PushLuaTable(L, "angle");
  SetLuaPoints(L, "pt", ExistingPoints());
  // GetAngle's value is passed on unconverted, in radians: a right angle reads 1.5707963267949.
  SetLuaValue(L, "angle", [this](double* v) { return GetAngle(v); });
  return true;
}

bool Line2::PushLuaValues(lua_State* L) const {
  // Demands the exact number of points before it pushes, so a false answer leaves the stack
  // untouched and the caller can return at once.
  const auto fixed = [&](const char* type, int needed) {
    if (pointCount != needed) return false;
    PushLuaTable(L, type);
    SetLuaPoints(L, "pt", std::span(points).first(size_t(needed)));
    return true;
  };
  double first = 0, second = 0;
  // Either both lengths are known or the length field is left out; a script does not get half a
  // pair.
  const bool both = GetLength(&first) && GetSecondLength(&second);
  const auto lengthPair = [&] {
    if (both) SetLuaPair(L, "length", first, second);
  };
  const auto distance = [&] { SetLuaValue(L, "distance", [this](double* v) { return GetDistance(v); }); };
  switch (subtype) {
    case kParallel2:
      if (!fixed("parallel2", 4)) return false;
      lengthPair();
      distance();
      return true;
    case kProfileDegree:
    case kFlatnessRatio:
      if (!fixed(subtype == kProfileDegree ? "profiledegree" : "flatnessratio", 4)) return false;
      lengthPair();
      if (both && subtype == kProfileDegree) {
        // The difference as a percentage of the longer line, whichever was drawn first: 8 and 10
        // give (10 - 8) * 100 / 10 = 20.
        const double hi = std::max(first, second), lo = std::min(first, second);
        SetLuaNumber(L, "profiledegree", (hi - lo) * 100 / hi);
      }
      // This one depends on the order of the lines: 8 then 10 gives 0.8, 10 then 8 gives 1.25.
      if (both && subtype == kFlatnessRatio) SetLuaNumber(L, "flatnessratio", first / second);
      return true;
    case kParallel4:
      if (!fixed("parallel4", 8)) return false;
      distance();
      return true;
    case kParallel3:
      if (!fixed("parallel3", 3)) return false;
      distance();
      return true;
    case kVertical4P:
      if (!fixed("vertical", 4)) return false;
      lengthPair();
      return true;
    case kVertical3P: {
      // The fourth stored point is the foot of the perpendicular, so pt gets three points and foot
      // the fourth. The type text is the same as for the four-point form, but length is a single
      // number here and a pair there.
      if (pointCount != 4) return false;
      PushLuaTable(L, "vertical");
      SetLuaPoints(L, "pt", std::span(points).first(3));
      SetLuaValue(L, "length", [this](double* v) { return GetLength(v); });
      lua_createtable(L, 2, 0);
      lua_pushinteger(L, points[3].x());
      lua_rawseti(L, -2, 1);
      lua_pushinteger(L, points[3].y());
      lua_rawseti(L, -2, 2);
      lua_setfield(L, -2, "foot");
      return true;
    }
    case kParallelAny:
    case kVerticalAny:
      // These subtypes read pointList instead of the fixed points array and accept any number of
      // points from three up.
      if (pointList.size() < 3) return false;
      PushLuaTable(L, subtype == kParallelAny ? "parallelany" : "verticalany");
      SetLuaPoints(L, "pt", pointList);
      distance();
      if (subtype == kVerticalAny) SetLuaValue(L, "length", [this](double* v) { return GetLength(v); });
      return true;
    default: return false;
  }
}

}  // namespace kestrix

#include "circle_object.h"
#include "rect_object.h"

namespace kestrix {

namespace {

// The shapes' common value fields, each left out when its operation answers false.
void SetArea(lua_State* L, const Mobj& o) {
  SetLuaValue(L, "area", [&o](double* v) { return o.GetArea(v); });
}
void SetLength(lua_State* L, const Mobj& o) {
  SetLuaValue(L, "length", [&o](double* v) { return o.GetLength(v); });
}
void SetRadiusPair(lua_State* L, const Mobj& o) {
  double r[2];
  if (o.GetRadiusPair(r)) SetLuaPair(L, "radius", r[0], r[1]);
}
void SetCentre(lua_State* L, const Mobj& o) {
  double c[2];
  if (o.GetCenter(c)) SetLuaPair(L, "center", c[0], c[1]);
}
void SetLengthPair(lua_State* L, const Mobj& o) {
  double first = 0, second = 0;
  if (o.GetLength(&first) && o.GetSecondLength(&second)) SetLuaPair(L, "length", first, second);
}
void SetAreaPair(lua_State* L, const Mobj& o) {
  double a[2];
  if (o.GetAreaPair(a)) SetLuaPair(L, "area", a[0], a[1]);
}

}  // namespace

bool Rect::PushLuaValues(lua_State* L) const {
  const std::array<QPoint, 2> ends = {Point1(), Point2()};
  if (subtype == kRectangle) {
    PushLuaTable(L, "rect");
    SetLuaPoints(L, "pt", ends);
    SetLuaValue(L, "width", [this](double* v) { return GetWidth(v); });
    SetLuaValue(L, "height", [this](double* v) { return GetHeight(v); });
    SetArea(L, *this);
    // The length of a rectangle is its perimeter: 100 by 50 gives 300.
    SetLength(L, *this);
    return true;
  }
  if (subtype == kEllipse) {
    PushLuaTable(L, "ellipse2p");
    SetLuaPoints(L, "pt", ends);
    SetArea(L, *this);
    SetLength(L, *this);
    SetLuaValue(L, "eccentricity", [this](double* v) { return GetEccentricity(v); });
    SetRadiusPair(L, *this);
    return true;
  }
  // Both line subtypes share one type text, so a script cannot tell them apart.
  if (IsLine() || IsLine3()) {
    PushLuaTable(L, "line");
    SetLuaPoints(L, "pt", ends);
    SetLength(L, *this);
    return true;
  }
  return false;  // the arrow has no values
}

bool Circle::PushLuaValues(lua_State* L) const {
  std::array<QPoint, 6> entered{};
  const int n = EnteredPoints(entered);
  // Covers only the points entered so far, not the unused rest of the array it looks into.
  const std::span<const QPoint> pts(entered.data(), size_t(n));
  const auto centres = [&] {
    double c1[2], c2[2];
    if (GetCenterPair(c1, c2)) SetLuaPointPair(L, "center", c1, c2);
  };
  const auto pairs = [&] {
    SetAreaPair(L, *this);
    SetLengthPair(L, *this);
    SetRadiusPair(L, *this);
    centres();
  };
  Disc first, second;
  switch (subtype) {
    case kCentrePoint:
    case kDiameter:
    case kThreePoint:
      if (!GetCircle()) return false;
      PushLuaTable(L, "circle");
      SetLuaPoints(L, "pt", pts);
      SetLuaValue(L, "radius", [this](double* v) { return GetRadius(v); });
      SetCentre(L, *this);
      SetLength(L, *this);
      SetArea(L, *this);
      return true;
    case kArc:
      // The arc gets no area field, unlike the full circles above.
      if (n < 3 || !GetCircle()) return false;
      PushLuaTable(L, "arc");
      SetLuaPoints(L, "pt", pts);
      SetLuaValue(L, "radius", [this](double* v) { return GetRadius(v); });
      SetCentre(L, *this);
      SetLength(L, *this);
      return true;
    case kAnnulus:
    case kAnnulus3:
      // The kAnnulus3 form also needs its fourth point, which lies on the second circle.
      if (!GetAnnulusCenter() || !GetAnnulusRadius1() || (subtype == kAnnulus3 && n < 4)) return false;
      PushLuaTable(L, "annulus");
      SetLuaPoints(L, "pt", pts);
      SetCentre(L, *this);
      SetRadiusPair(L, *this);
      SetArea(L, *this);
      SetLengthPair(L, *this);
      return true;
    case kTwoCircles:
    case kTwoCircles3:
      // Two circles take 2 * 2 = 4 points when given by centre and rim, and 2 * 3 = 6 when given
      // by three points each.
      if (n < (subtype == kTwoCircles ? 4 : 6) || !GetBothCircles(first, second)) return false;
      PushLuaTable(L, "twocircle");
      SetLuaPoints(L, "pt", pts);
      pairs();
      SetLuaValue(L, "distance", [this](double* v) { return GetDistance(v); });
      return true;
    case kHollowness: {
      if (n < 6 || !GetBothCircles(first, second)) return false;
      PushLuaTable(L, "circlehollowness");
      SetLuaPoints(L, "pt", pts);
      pairs();
      double a[2];
      // The smaller area as a percentage of the larger, so the order of the circles does not
      // matter: 25 and 100 give 25.
      if (GetAreaPair(a)) SetLuaNumber(L, "hollowness", std::min(a[0], a[1]) * 100 / std::max(a[0], a[1]));
      return true;
    }
    default: return false;
  }
}

}  // namespace kestrix

#include "poly_object.h"

namespace kestrix {

bool Poly::PushLuaValues(lua_State* L) const {
  const int type = GetMeasureType();
  // Expects the shape's table on top and adds the segment lengths with their deviation, and on
  // request the vertex angles with theirs.
  const auto segments = [&](bool angles) {
    lua_createtable(L, GetSegmentCount(), 0);
    for (int i = 0; i < GetSegmentCount(); ++i) {
      double v = 0;
      if (!GetSegmentLength(i, v)) continue;  // its index stays empty
      lua_pushnumber(L, v);
      lua_rawseti(L, -2, i + 1);
    }
    lua_setfield(L, -2, "segmentlength");
    SetLuaValue(L, "lengthdeviation", [this](double* v) { return GetSegmentLengthDeviation(v); });
    if (!angles) return;
    lua_createtable(L, GetVertexAngleCount(), 0);
    for (int i = 0; i < GetVertexAngleCount(); ++i) {
      double v = 0;
      // A gap keeps the later angles at the index of their vertex; a script should not rely on #
      // for a list with gaps.
      if (!GetVertexAngle(i, &v)) continue;
      lua_pushnumber(L, v);
      lua_rawseti(L, -2, i + 1);
    }
    lua_setfield(L, -2, "segmentangle");
    SetLuaValue(L, "angledeviation", [this](double* v) { return GetVertexAngleDeviation(v); });
  };
  // Here pt is a list of two point lists, so a script reads pt[2][1].x where other shapes have
  // pt[1].x.
  const auto outlines = [&] {
    lua_createtable(L, 2, 0);
    PushPointList(L, points);
    lua_rawseti(L, -2, 1);
    PushPointList(L, points2);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -2, "pt");
  };
  switch (type) {
    case 8:
      if (points.size() < 3) return false;
      PushLuaTable(L, "poly");
      SetLuaPoints(L, "pt", points);
      SetArea(L, *this);
      SetLength(L, *this);
      SetCentre(L, *this);
      segments(true);
      return true;
    case 25:
    case 30:
      if (points.size() < 2) return false;
      // The curve placed by clicks carries the multi-segment line's type text.
      PushLuaTable(L, "linemulti");
      SetLuaPoints(L, "pt", points);
      SetLength(L, *this);
      // Type 30 has the same type text as type 25 but no segmentangle.
      segments(type == 25);
      return true;
    case 31:
    case 32: {
      if (!fitValid) return false;
      PushLuaTable(L, type == 31 ? "ellipse5p" : "ellipse3p");
      SetLuaPoints(L, "pt", points);
      SetArea(L, *this);
      SetLength(L, *this);
      SetCentre(L, *this);
      SetLuaValue(L, "angle", [this](double* v) { return GetAngle(v); });
      SetLuaValue(L, "eccentricity", [this](double* v) { return GetEccentricity(v); });
      SetRadiusPair(L, *this);
      const double f1[2] = {focus1.x(), focus1.y()}, f2[2] = {focus2.x(), focus2.y()};
      SetLuaPointPair(L, "f", f1, f2);
      return true;
    }
    case 24:
      if (points.size() < 2) return false;
      PushLuaTable(L, "curve2");
      SetLuaPoints(L, "pt", points);
      SetLength(L, *this);
      return true;
    case 37:
    case 42:
    case 43: {
      double a[2];
      // The areas are computed as part of the check, so a failure is known before the table is
      // pushed and both values can be used below.
      if (points.size() <= 2 || points2.size() <= 2 || !GetAreaPair(a)) return false;
      PushLuaTable(L, type == 37 ? "polyhollowness" : "ncr");
      outlines();
      SetLuaPair(L, "area", a[0], a[1]);
      const double lo = std::min(a[0], a[1]), hi = std::max(a[0], a[1]);
      if (type == 37) {
        SetLuaNumber(L, "hollowness", lo * 100 / hi);
      } else {
        // The smaller area against the rest of the larger: 10000 and 5000 give 5000 / (10000 -
        // 5000) = 1.
        SetLuaNumber(L, "ncr", lo / (hi - lo));
      }
      return true;
    }
    default: return false;  // the three-point rectangle and the freehand polygon
  }
}

}  // namespace kestrix
