// Column scripts over measurement objects: the tables an object describes itself
// with, and the evaluation of a script's `main` over one object or the members of a
// combination, always in a fresh sandboxed state.
#pragma once

#include <QPoint>
#include <span>
#include <string_view>

#include "mobj.h"

struct lua_State;

namespace kestrix {

// Fields of the table on top of the stack: an array of {x, y} integer points, a pair
// of numbers, a pair of pairs, a number.
void SetLuaPoints(lua_State* L, const char* field, std::span<const QPoint> points);
void SetLuaPair(lua_State* L, const char* field, double first, double second);
void SetLuaPointPair(lua_State* L, const char* field, const double first[2], const double second[2]);
void SetLuaNumber(lua_State* L, const char* field, double value);
// The number from `get` when it answers true; nothing otherwise.
template <typename Get>
void SetLuaValue(lua_State* L, const char* field, Get get) {
  double v = 0;
  if (get(&v)) SetLuaNumber(L, field, v);
}

// main(objects, units) of `script` (UTF-8 source) over `objects` (at least one): its
// truth value, number (a text Lua reads as a number included) or text; the message of
// a run-time error of main (a refusal of the sandbox and an exceeded budget included)
// as text; empty when the script does not load or run, when an object cannot be
// described, or for any other result.
LuaResult EvaluateLuaColumn(std::span<const Mobj* const> objects, std::string_view script);
// The same, telling a script that ran (`ran`; its result may still be of no usable
// kind, then empty) from one that failed (not loaded, not run, an object not
// described, or an error raised by main, whose message `result` then holds).
struct LuaRun {
  bool ran = false;
  LuaResult result;
};
LuaRun RunLuaColumn(std::span<const Mobj* const> objects, std::string_view script);

}  // namespace kestrix
