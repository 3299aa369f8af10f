// Tests of live views through the real camera library and capture engine: an engine
// handle over the first camera the library lists (a simulated one that OSTREL_SIMULATE
// plugs in). The test target defines OSTREL_LIBRARY as the library's file.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>

#include "testing/engine_test_env.h"
#include "view/live_geometry.h"

namespace kestrix {

class SimulatedCameraEngine {
 public:
  SimulatedCameraEngine() {
    VgrabInitRecord r{};
    std::copy(std::begin(vgrab::testing::kMessages), std::end(vgrab::testing::kMessages), r.messages);
    r.sink = &sink_;
    r.camera_library = OSTREL_LIBRARY;
    vgrab_init(&r);
    std::string id;
    VgrabDevice* devices = vgrab_enum_device();
    for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
      if (d->kind == 1 && id.empty()) id = d->id;
    vgrab_free_dsvi(devices);
    if (id.empty()) return;  // get() stays null
    const CaptureSource record{id.c_str(), "camera", 1, 0, nullptr};
    handle_.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, -1, &record));
  }
  ~SimulatedCameraEngine() {
    handle_.reset();
    vgrab_fini();
    ResetLiveGeometry();
  }
  SimulatedCameraEngine(const SimulatedCameraEngine&) = delete;
  SimulatedCameraEngine& operator=(const SimulatedCameraEngine&) = delete;

  // Null when the library lists no camera.
  HVgrab get() const { return handle_.get(); }

 private:
  vgrab::testing::RecordingEventSink sink_;
  vgrab::testing::Handle handle_;
};

}  // namespace kestrix
