// Test helper: the capture engine over the real camera library, whose simulated
// cameras OSTREL_SIMULATE plugs; the first camera of its list opened; waits on the
// steady clock (the library keeps its own), with generous bounds, never speed checks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "testing/engine_test_env.h"
#include "win/clock.h"

namespace vgrab::testing {

template <class Ready>
bool WaitReal(Ready ready, uint32_t boundMs = 60000) {
  const uint64_t until = win::SteadyMs() + boundMs;
  while (!ready()) {
    if (win::SteadyMs() > until) return false;
    win::SleepMs(5);
  }
  return true;
}

// Opens the engine of the first camera of the library's list into `handle`; null when
// it lists none.
inline HVgrab OpenFirstListedCamera(Handle& handle) {
  std::string id;
  VgrabDevice* devices = vgrab_enum_device();
  for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
    if (d->kind == 1 && id.empty()) id = d->id;
  vgrab_free_dsvi(devices);
  if (id.empty()) return nullptr;
  const CaptureSource record{id.c_str(), "camera", 1, 0, nullptr};
  handle.reset(vgrab_device(kFrameWindow, kView, -1, &record));
  return handle.get();
}

class SimulatedCameraEngine {
 public:
  // `library`: the camera library's file.
  explicit SimulatedCameraEngine(const char* library) {
    VgrabInitRecord r{};
    std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
    r.sink = &sink;
    r.camera_library = library;
    vgrab_init(&r);
  }
  ~SimulatedCameraEngine() {
    handle.reset();
    vgrab_fini();
  }
  SimulatedCameraEngine(const SimulatedCameraEngine&) = delete;
  SimulatedCameraEngine& operator=(const SimulatedCameraEngine&) = delete;

  // The engine of the first camera of the library's list; null when it lists none.
  HVgrab OpenFirstCamera() { return OpenFirstListedCamera(handle); }

  RecordingEventSink sink;
  Handle handle;
};

}  // namespace vgrab::testing
