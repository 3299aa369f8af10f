// A column script over 10,000 polygons of 32 points, each evaluation in its own fresh
// sandboxed state, next to the floor in the same run: 10,000 times what any
// evaluation costs without an object (a new state with the standard libraries, a
// trivial main loaded and called, the state closed). Goal: at most twice the floor.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cmath>
#include <memory>
#include <vector>

#include "lua_values.h"
#include "qt_bench_main.h"
#include "poly_object.h"
#include "testing/measure_fixture.h"

namespace {

using namespace kestrix;

constexpr int kPolygons = 10'000;
constexpr int kPoints = 32;

// Shoelace area and perimeter over the points.
constexpr const char* kScript = R"lua(
function main(objects)
  local pt = objects[1].pt
  local n = #pt
  local area, perimeter = 0, 0
  for i = 1, n do
    local a, b = pt[i], pt[i % n + 1]
    area = area + a.x * b.y - b.x * a.y
    local dx, dy = b.x - a.x, b.y - a.y
    perimeter = perimeter + math.sqrt(dx * dx + dy * dy)
  end
  return math.abs(area) / 2 + perimeter
end
)lua";

struct Polygons {
  Polygons() {
    polygons.reserve(kPolygons);
    for (int k = 0; k < kPolygons; ++k) {
      auto p = std::make_unique<Poly>(fixture.state, 6);
      for (int i = 0; i < kPoints; ++i) {
        const double t = 2 * 3.141592653589793 * i / kPoints;
        p->points.emplace_back(320 + int(std::lround((50 + k % 100) * std::cos(t))), 240 + int(std::lround(50 * std::sin(t))));
      }
      polygons.push_back(std::move(p));
    }
  }
  measure_test::MeasureFixture fixture;
  std::vector<std::unique_ptr<Poly>> polygons;
};

Polygons& ThePolygons() {
  static Polygons p;
  return p;
}

void ColumnScriptOverPolygons(benchmark::State& state) {
  Polygons& p = ThePolygons();
  double sum = 0;
  for (auto _ : state) {
    for (const auto& polygon : p.polygons) {
      const Mobj* one[] = {polygon.get()};
      const LuaResult r = EvaluateLuaColumn(one, kScript);
      if (const double* v = std::get_if<double>(&r)) sum += *v;
    }
  }
  if (sum <= 0) state.SkipWithError("no value");
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * kPolygons);
}
BENCHMARK(ColumnScriptOverPolygons)->Unit(benchmark::kMillisecond);

// The floor: the evaluation's own state, libraries, chunk and call, without objects.
void FreshStateFloor(benchmark::State& state) {
  double sum = 0;
  for (auto _ : state) {
    for (int k = 0; k < kPolygons; ++k) {
      lua_State* L = luaL_newstate();
      luaL_openlibs(L);
      if (luaL_loadstring(L, "function main() return 1 end") == 0 && lua_pcall(L, 0, LUA_MULTRET, 0) == 0) {
        lua_getfield(L, LUA_GLOBALSINDEX, "main");
        if (lua_pcall(L, 0, 1, 0) == 0) sum += lua_tonumber(L, -1);
      }
      lua_close(L);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * kPolygons);
}
BENCHMARK(FreshStateFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
