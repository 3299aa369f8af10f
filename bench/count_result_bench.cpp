// The count result's work for a large segmentation, next to its floors in the same run:
//   LoadStatisticsAndSort: 1,000,000 objects of 10 classes: the unknown classes left
//   out, the class statistics and the sort by area, next to std::sort of the same
//   records by area plus one pass of sums (goal: at most 1.5 times the floor);
//   RowTexts: the texts of 100,000 object rows as the table fills them, next to
//   std::to_chars of the same numbers (goal: at most 3 times the floor).
// Figures are printed, never asserted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <random>
#include <vector>

#include "count_exports.h"
#include "count_statistics.h"

namespace {

using namespace kestrix;

std::vector<SegmObject> Objects(size_t n) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> area(10, 5000), intensity(0, 255);
  std::vector<SegmObject> objects(n);
  for (size_t i = 0; i < n; ++i) {
    SegmObject& o = objects[i];
    o.id = int32_t(i + 1);
    o.classIndex = int32_t(i % 10);
    o.centreX = float(i % 4000);
    o.centreY = float(i / 4000);
    o.area = area(random);
    o.perimeter = std::sqrt(o.area) * 3.6;
    o.meanIntensity = intensity(random);
  }
  return objects;
}

const std::vector<SegmObject>& Million() {
  static const std::vector<SegmObject> objects = Objects(1'000'000);
  return objects;
}

void LoadStatisticsAndSort(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<SegmObject> result = Million();
    DropUnknownClasses(result, 10);
    std::vector<SegmClassStats> stats = ComputeClassStats(result, 10);
    SortDisplayObjects(result, CountTableView::kObject, 4);
    benchmark::DoNotOptimize(stats.data());
    benchmark::DoNotOptimize(result.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Million().size()));
}

void SortAndSumsFloor(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<SegmObject> result = Million();
    double sums[10][3] = {};
    for (const SegmObject& o : result) {
      sums[o.classIndex][0] += o.area;
      sums[o.classIndex][1] += o.perimeter;
      sums[o.classIndex][2] += o.meanIntensity;
    }
    std::sort(result.begin(), result.end(), [](const SegmObject& a, const SegmObject& b) { return a.area < b.area; });
    benchmark::DoNotOptimize(sums);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Million().size()));
}

constexpr size_t kRows = 100'000;

const std::vector<SegmObject>& RowObjects() {
  static const std::vector<SegmObject> objects = Objects(kRows);
  return objects;
}

void RowTexts(benchmark::State& state) {
  CountTextContext context;
  for (int i = 0; i < 10; ++i) context.classNames << QStringLiteral("class %1").arg(i);
  CountTableInput input;
  input.view = CountTableView::kObject;
  input.objects = RowObjects();
  input.totalArea = 1e9;
  for (auto _ : state) {
    size_t characters = 0;
    ForEachCountRow(input, CountRowsFor::kTable, [&](const CountRow& row) {
      for (int k = 0; k < row.columns; ++k) characters += size_t(CountCellText(row.cells[size_t(k)], context).size());
    });
    benchmark::DoNotOptimize(characters);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kRows));
}

void ToCharsFloor(benchmark::State& state) {
  for (auto _ : state) {
    size_t characters = 0;
    char buffer[64];
    for (const SegmObject& o : RowObjects()) {
      const double values[] = {double(o.centreX), double(o.centreY), o.perimeter, o.area, o.area * 100 / 1e9,
                               o.meanIntensity};
      characters += size_t(std::to_chars(buffer, buffer + sizeof buffer, o.id).ptr - buffer);
      for (double v : values)
        characters += size_t(std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2).ptr - buffer);
    }
    benchmark::DoNotOptimize(characters);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kRows));
}

BENCHMARK(LoadStatisticsAndSort)->Unit(benchmark::kMillisecond);
BENCHMARK(SortAndSumsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(RowTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(ToCharsFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
