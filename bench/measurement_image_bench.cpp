// The measurement image of 10 layers of 1,000 objects of mixed kinds: written and
// read back whole, next to memcpy plus MD5 of the same number of bytes (the floor
// both directions cannot go below), in the same run. Figures are bytes per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "circle_object.h"
#include "layer.h"
#include "layer_container.h"
#include "md5_digest.h"
#include "mouse_tools.h"
#include "qt_bench_main.h"
#include "point_object.h"
#include "poly_object.h"
#include "rect_object.h"
#include "testing/measure_fixture.h"

namespace {

using namespace kestrix;

// Fills a container with a fixed mix of objects, keeps its serialized bytes as the reference, and
// times writing, reading back, the copy-and-digest floor and a hover test. One shared instance
// serves the four benchmarks; it is made on first use, outside the timed loops. Writing must
// reproduce the reference bytes and reading must give 10,000 objects, or the benchmark reports an
// error. The hover test only borrows the objects' positions and builds its own container from
// them.
struct Image {
  Image() {
    // Ten layers are added below, so anything the fixture already holds has to go for the total to
    // be 10,000.
    fixture.container->Clear();
    for (int l = 0; l < 10; ++l) {
      CLayer* layer = fixture.container->AddLayer();
      for (int i = 0; i < 1000; ++i) {
        // Spreads x over 10 to 609 and y over 10 to 449; i = 999 gives (409, 403).
        const QPoint at(i % 600 + 10, (i * 7) % 440 + 10);
        switch (i % 4) {
          case 0: layer->AddObject(std::make_unique<Point>(fixture.state, at)); break;
          case 1: layer->AddObject(std::make_unique<Rect>(fixture.state, 0, at)); break;
          case 2: {
            auto c = std::make_unique<Circle>(fixture.state, at, 0);
            c->AddPoint(at + QPoint(12, 0), 0);
            layer->AddObject(std::move(c));
            break;
          }
          default: {
            auto p = std::make_unique<Poly>(fixture.state, 5, at, 0);
            for (const QPoint d : {QPoint(20, 0), QPoint(20, 20), QPoint(0, 25)}) p->AddPoint(at + d, 0);
            layer->AddObject(std::move(p));
          }
        }
      }
    }
    bytes = fixture.container->SerializeToVector();
  }
  measure_test::MeasureFixture fixture;
  std::vector<uint8_t> bytes;
};

Image& TheImage() {
  static Image image;
  return image;
}

void Serialize(benchmark::State& state) {
  Image& image = TheImage();
  // Serialize gets a bare pointer and no length, so the buffer must have the size the container
  // reports.
  std::vector<uint8_t> out(image.fixture.container->GetSerializedSize());
  for (auto _ : state) {
    if (!image.fixture.container->Serialize(out.data())) state.SkipWithError("not written");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != image.bytes) state.SkipWithError("written bytes differ");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.bytes.size()));
}

void LoadFromBuffer(benchmark::State& state) {
  Image& image = TheImage();
  CLayerContainer target(image.fixture.services, nullptr);
  for (auto _ : state) {
    // The target is reused, so each load has to replace what the last one left; adding to it would
    // give 20,000 in the second iteration.
    if (!target.LoadFromBuffer(image.bytes) || target.GetObjectTotal() != 10'000) {
      state.SkipWithError("not read back");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.bytes.size()));
}

void MemcpyMd5Floor(benchmark::State& state) {
  Image& image = TheImage();
  std::vector<uint8_t> out(image.bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), image.bytes.data(), image.bytes.size());
    Md5Context md5;
    md5_init(&md5);
    md5_update(&md5, out.data(), uint32_t(out.size()));
    uint8_t digest[16];
    md5_final(digest, &md5);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.bytes.size()));
}

// The selection tool's hover test over the 10,000 objects of one layer on each
// mouse move, at a point no object covers (every object is asked): microseconds.
void SelectToolHover(benchmark::State& state) {
  Image& image = TheImage();
  measure_test::MeasureFixture& f = image.fixture;
  CLayerContainer flat(f.services, &f.view);
  flat.imageRect = {0, 0, 639, 479};
  CLayer* layer = flat.AddLayer();
  for (const auto& source : f.container->layers) {
    for (const auto& o : source->objects) {
      // The objects of the ten layers become plain points in one layer, each at the left top of
      // the source's bounds.
      layer->AddObject(std::make_unique<Point>(f.state, QPoint(o->bounds.left, o->bounds.top)));
    }
  }
  f.view.resize(640, 480);
  MouseTools tools(f.services);
  int moves = 0;
  for (auto _ : state) {
    // Alternates y between 475 and 474, so each move differs from the last. Both lie beyond the
    // base positions, which end at (609, 449).
    tools.Select().OnMouseMove(&f.view, 0, QPoint(635, 475 - (moves++ & 1)));
  }
  if (layer->objects.size() != 10'000) state.SkipWithError("not 10,000 objects");
}

BENCHMARK(Serialize)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadFromBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyMd5Floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(SelectToolHover)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
