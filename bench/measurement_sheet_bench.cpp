// The measurement sheet of 10 layers of 1,000 objects with all 27 built-in columns
// shown, next to formatting as many doubles with std::to_chars into blocks of 136
// cells of 128 characters (the floor); and its CSV form next to fwrite of the same
// bytes. Figures are rows per second.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

#include "circle_object.h"
#include "layer.h"
#include "measurement_exports.h"
#include "point_object.h"
#include "qt_bench_main.h"
#include "statistic_rows.h"
#include "testing/measure_fixture.h"

namespace {

using namespace kestrix;

// Fills ten layers with points and circles, then times two steps, collecting the measurement sheet
// and writing it as CSV, each against a floor that does comparable raw work. The container and the
// collected sheet are made once and shared, and the sheet is collected from the container, so
// asking for it makes both. All four benchmarks report rows as items. The CSV pass and its floor
// write the same bytes to a temporary file, so the gap between them is the cost of making the
// text.
constexpr int kLayers = 10;
constexpr int kObjects = 1000;
constexpr int kColumns = 27;

measure_test::MeasureFixture& TheContainer() {
  static measure_test::MeasureFixture* f = [] {
    auto* fixture = new measure_test::MeasureFixture;
    for (size_t k = 0; k < size_t(kColumns); ++k) fixture->state.layout.visible[k] = 1;
    for (int l = 0; l < kLayers; ++l) {
      // The fixture's own layer serves as the first, so nine are added to make ten.
      CLayer* layer = l == 0 ? fixture->layer : fixture->container->AddLayer();
      for (int i = 0; i < kObjects; ++i) {
        std::unique_ptr<Mobj> o;
        if (i % 2 == 0) {
          o = std::make_unique<Point>(fixture->state, QPoint(i % 640, i % 480));
        } else {
          auto c = std::make_unique<Circle>(fixture->state, QPoint(100 + i % 300, 100 + i % 200), Circle::kCentrePoint);
          c->P(1) = QPoint(110 + i % 300, 100 + i % 200);
          o = std::move(c);
        }
        // The flag is set before the move below, after which o is null.
        o->bComplete = true;
        layer->AddObject(std::move(o));
      }
    }
    return fixture;
  }();
  return *f;
}

void CollectSheetOfTheContainer(benchmark::State& state) {
  measure_test::MeasureFixture& f = TheContainer();
  for (auto _ : state) {
    MeasurementSheet sheet;
    CollectSheet(*f.container, sheet);
    benchmark::DoNotOptimize(sheet.rows.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLayers * kObjects);
}

void ToCharsFloor(benchmark::State& state) {
  struct Block {
    // 136 cells of 128 two-byte characters are 34,816 bytes, so 10,000 blocks take about 348 MB.
    std::array<std::array<char16_t, 128>, 136> cells;
  };
  std::vector<Block> blocks(size_t(kLayers) * kObjects);
  for (auto _ : state) {
    double v = 0.5;
    for (Block& b : blocks) {
      // Clears the whole block, not just the 27 cells written, and the zeros left after the digits
      // end the text.
      b = {};
      for (int c = 0; c < kColumns; ++c) {
        char text[32];
        // The step of 1.25 is exact in binary; the last value, 0.5 + 270,000 x 1.25 = 337500.5, is
        // written as 337500.50 and fits easily in 32 characters.
        char* end = std::to_chars(text, text + sizeof text, v += 1.25, std::chars_format::fixed, 2).ptr;
        for (char* p = text; p < end; ++p) b.cells[size_t(c)][size_t(p - text)] = char16_t(*p);
      }
    }
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLayers * kObjects);
}

MeasurementSheet& TheSheet() {
  static MeasurementSheet* sheet = [] {
    auto* s = new MeasurementSheet;
    CollectSheet(*TheContainer().container, *s);
    return s;
  }();
  return *sheet;
}

void CsvOfTheSheet(benchmark::State& state) {
  measure_test::MeasureFixture& f = TheContainer();
  const MeasurementSheet& sheet = TheSheet();
  // Choosing the columns is done once, ahead of the loop, so only writing is timed.
  const MeasureListLayout table = DropEmptyColumns(f.state.layout, sheet);
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteCsvSheet(buffer, table, sheet, true);
    std::FILE* out = std::tmpfile();
    std::fwrite(buffer.data().constData(), 1, size_t(buffer.data().size()), out);
    std::fclose(out);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sheet.rows.size()));
}

void FwriteFloor(benchmark::State& state) {
  measure_test::MeasureFixture& f = TheContainer();
  const MeasurementSheet& sheet = TheSheet();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  WriteCsvSheet(buffer, DropEmptyColumns(f.state.layout, sheet), sheet, true);
  // The text is made ahead of the loop; each iteration then only creates, writes and closes the
  // file.
  const QByteArray bytes = buffer.data();
  for (auto _ : state) {
    std::FILE* out = std::tmpfile();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fclose(out);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sheet.rows.size()));
}

BENCHMARK(CollectSheetOfTheContainer)->Unit(benchmark::kMillisecond);
BENCHMARK(ToCharsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(CsvOfTheSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(FwriteFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
