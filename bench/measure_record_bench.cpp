// Object records of 100,000 points with two label keys each: written into one buffer
// and read back with the objects made, next to memcpy of the same bytes (the peer),
// in the same run. Figures are bytes per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "qt_bench_main.h"
#include "object_record.h"
#include "point_object.h"
#include "testing/measure_fixture.h"

namespace {

using namespace kestrix;

// Builds the points once, writes their records into one buffer, and times writing, reading and
// plain copying of those same bytes. The shared data is made on the first call for it, before the
// timed loop of the benchmark that asks, and stays until the process ends. The writing pass is
// compared with the buffer made at the start and the reading pass is checked by object count and
// keys, so a wrong result gives an error in place of a figure.
constexpr int kPoints = 100'000;

// The fixture's settings with the two calculations the keys name, so that reading
// keeps them, and the points with their keys.
struct Records {
  Records() {
    fixture.state.presets.CustomCalculationList = std::vector<CustomCalculation>(2);
    (*fixture.state.presets.CustomCalculationList)[0].guid = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    (*fixture.state.presets.CustomCalculationList)[1].guid = "1f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f1";
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
      auto p = std::make_unique<Point>(fixture.state, QPoint(i % 640, i % 480));
      p->labelKeys = {(*fixture.state.presets.CustomCalculationList)[0].guid,
                      (*fixture.state.presets.CustomCalculationList)[1].guid};
      points.push_back(std::move(p));
    }
    RecordWriter out(bytes);
    for (const auto& p : points) p->WriteRecord(out, 0, 0);
  }
  measure_test::MeasureFixture fixture;
  // Declared after the fixture, so the points are destroyed before the state they were made with.
  std::vector<std::unique_ptr<Point>> points;
  std::vector<uint8_t> bytes;
};

Records& TheRecords() {
  static Records records;
  return records;
}

void WritePointRecords(benchmark::State& state) {
  Records& r = TheRecords();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    // clear keeps the capacity, so the reserve allocates in the first iteration and is idle after
    // it.
    out.clear();
    out.reserve(r.bytes.size());
    RecordWriter writer(out);
    for (const auto& p : r.points) p->WriteRecord(writer, 0, 0);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != r.bytes) state.SkipWithError("written bytes differ");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.bytes.size()));
}

void ReadPointRecords(benchmark::State& state) {
  Records& r = TheRecords();
  std::vector<std::unique_ptr<Mobj>> objects;
  objects.reserve(kPoints);
  for (auto _ : state) {
    std::span<const uint8_t> data(r.bytes.data(), r.bytes.size());
    // The loop relies on each read moving data past the record it took; a null object ends it
    // early and the count below then reports it.
    while (!data.empty()) {
      std::unique_ptr<Mobj> o = ReadObjectRecord(data, kCurrentRecordVersion, r.fixture.layer);
      if (o == nullptr) break;
      objects.push_back(std::move(o));
    }
    if (objects.size() != size_t(kPoints) || objects.back()->labelKeys.size() != 2) {
      state.SkipWithError("records not read back");
      break;
    }
    // Destroying 100,000 objects is kept out of the figure, and the reserved capacity survives for
    // the next round.
    state.PauseTiming();
    objects.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.bytes.size()));
}

void MemcpyPeer(benchmark::State& state) {
  Records& r = TheRecords();
  std::vector<uint8_t> out(r.bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), r.bytes.data(), r.bytes.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.bytes.size()));
}

BENCHMARK(WritePointRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPointRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyPeer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
