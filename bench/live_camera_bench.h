// The live benchmarks' camera: the capture engine started on the first simulated
// camera of the camera library, its frames flowing before a benchmark times anything.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "vgrab_additions.h"
#include "win/clock.h"

namespace bench_live {

// The engine's events go nowhere: the benchmarks only paint.
class NoEvents final : public VgrabEventSink {
 public:
  void Post(uint32_t, uint64_t, int64_t) override {}
  void PostTo(uint64_t, uint32_t, uint64_t, int64_t) override {}
};

struct LiveCamera {
  NoEvents sink;
  HVgrab engine = nullptr;
  int32_t width = 0, height = 0;
  void* object = nullptr;  // the camera's interface
};

// Starts the engine on the first simulated camera; false (the benchmark skipped,
// the engine closed) when there is none.
inline bool StartLiveCamera(benchmark::State& state, LiveCamera& camera) {
  VgrabInitRecord record{};
  const uint32_t messages[9] = {1128, 1131, 1126, 1127, 1137, 2124, 2125, 2138, 1164};
  std::copy(std::begin(messages), std::end(messages), record.messages);
  record.sink = &camera.sink;
  record.camera_library = OSTREL_LIBRARY;
  vgrab_init(&record);
  std::string id;
  VgrabDevice* devices = vgrab_enum_device();
  for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d) {
    if (d->kind == 1 && id.empty()) id = d->id;
  }
  vgrab_free_dsvi(devices);
  const CaptureSource source{id.c_str(), "camera", 1, 0, nullptr};
  camera.engine = id.empty() ? nullptr : vgrab_device(1, 2, -1, &source);
  if (camera.engine == nullptr || vgrab_start(camera.engine, 4, 3, 0) != 0 ||
      vgrab_video_size(camera.engine, &camera.width, &camera.height) != 0 ||
      (camera.object = vgrab_get_interface(camera.engine, nullptr)) == nullptr) {
    state.SkipWithError("no simulated camera: set OSTREL_SIMULATE to a 3840 x 2160 model");
    if (camera.engine) vgrab_free(camera.engine);
    vgrab_fini();
    return false;
  }
  while (vgrab_take_frames(camera.engine) == 0) win::SleepMs(1);
  return true;
}

}  // namespace bench_live
