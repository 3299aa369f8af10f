// The 3D surface's mesh with lighting of the shared 4096 x 3072 picture at steps 1
// (12.6 million vertices: heights, quad normals, the lit colours), next to the floor:
// a plain loop that only reads every vertex's pixel, in the same run on the same
// pixels (goal: at most 4 times the floor); the unlit mesh shows what the lighting
// costs. The mesh is built in bands of rows on up to 8 processors while the floor reads
// on one, so the mesh figures are wall time (the "CPU" column is the calling thread's
// alone). Figures are reported, never asserted.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_picture.h"
#include "imaging/dib.h"
#include "surface_mesh.h"

namespace {

using kestrix::Dib;

const Dib& Picture() {
  static Dib dib;
  if (!dib) {
    const bench::Picture& p = bench::PictureOf(24, 6);
    dib = Dib::allocate(p.block.size());
    std::memcpy(dib.data(), p.block.data(), p.block.size());
  }
  return dib;
}

void BuildSurfaceMesh(benchmark::State& state, int kind, bool lit) {
  SurfaceModel model(Picture());
  model.settings.columnStep = model.settings.rowStep = 1;
  model.settings.meshKind = kind;
  model.settings.lighting = lit;
  SurfaceMesh mesh;
  model.BuildMesh(mesh);  // the buffers are made once, as the surface keeps them
  for (auto _ : state) {
    model.BuildMesh(mesh);
    benchmark::DoNotOptimize(mesh.colours.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * bench::kPictureWidth * bench::kPictureHeight);
  state.SetLabel(!lit ? "ours: unlit quad mesh (heights and colours only), steps 1, bands of rows in parallel"
                 : kind == kMeshQuads ? "ours: lit quad mesh, steps 1, bands of rows in parallel"
                                      : "ours: lit triangle mesh, steps 1, bands of rows in parallel");
}

void ReadEveryVertex(benchmark::State& state) {
  const Dib& dib = Picture();
  const size_t stride = kestrix::DibStride(dib);
  const uint8_t* bits = kestrix::DibGetBits(dib);
  for (auto _ : state) {
    unsigned sum = 0;
    for (int y = 0; y < bench::kPictureHeight; ++y) {
      const uint8_t* row = bits + size_t(y) * stride;
      for (int x = 0; x < bench::kPictureWidth; ++x) sum += row[3 * x] + row[3 * x + 1] + row[3 * x + 2];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * bench::kPictureWidth * bench::kPictureHeight);
  state.SetLabel("floor: read every vertex's pixel");
}

BENCHMARK_CAPTURE(BuildSurfaceMesh, lit_quads, int(kMeshQuads), true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BuildSurfaceMesh, lit_triangles, int(kMeshTriangles), true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// How much of the figure the lighting is.
BENCHMARK_CAPTURE(BuildSurfaceMesh, unlit_quads, int(kMeshQuads), false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadEveryVertex)->Unit(benchmark::kMillisecond);

}  // namespace
