// The automatic names of every object of a layer of 10,000 points ("Pt1" ...
// "Pt10000"), made again after a change of the list and asked again unchanged, next
// to formatting 10,000 "%s%d" names with std::to_chars (the floor), in the same run.
// Figures are names per second.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <string>

#include "qt_bench_main.h"
#include "point_object.h"
#include "testing/measure_fixture.h"

namespace {

using namespace kestrix;

constexpr int kPoints = 10'000;

measure_test::MeasureFixture& TheLayer() {
  static measure_test::MeasureFixture* f = [] {
    auto* fixture = new measure_test::MeasureFixture;
    for (int i = 0; i < kPoints; ++i) fixture->Add<Point>(QPoint(i % 640, i % 480));
    return fixture;
  }();
  return *f;
}

// Arg 0: numbers made again first (as after an object was added, removed or renamed);
// 1: the names asked again with nothing changed.
void AutomaticNames(benchmark::State& state) {
  measure_test::MeasureFixture& f = TheLayer();
  const bool changed = state.range(0) == 0;
  for (auto _ : state) {
    if (changed) f.layer->NamesChanged();
    for (const auto& o : f.layer->objects) {
      QString name = o->GetName();
      benchmark::DoNotOptimize(name);
    }
  }
  if (f.layer->objects.back()->GetName() != QStringLiteral("Pt10000")) state.SkipWithError("wrong names");
  state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}

void ToCharsFloor(benchmark::State& state) {
  const std::string prefix = "Pt";
  for (auto _ : state) {
    for (int i = 1; i <= kPoints; ++i) {
      char buffer[24];
      std::memcpy(buffer, prefix.data(), prefix.size());
      char* end = std::to_chars(buffer + prefix.size(), buffer + sizeof buffer, i).ptr;
      std::string name(buffer, size_t(end - buffer));
      benchmark::DoNotOptimize(name);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}

BENCHMARK(AutomaticNames)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ToCharsFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
