// The capture engine as the camera tests start it: the program's message numbers, a
// sink that keeps what the engine posts and, when a camera library is given, the
// identifiers of the Ostrel cameras it lists.
#pragma once

#include <string>
#include <vector>

#include "testing/engine_test_env.h"

namespace kestrix::camera::testing {

inline std::vector<std::string> StartEngine(VgrabEventSink& sink, const char* cameraLibrary = nullptr) {
  VgrabInitRecord r{};
  std::copy(std::begin(vgrab::testing::kMessages), std::end(vgrab::testing::kMessages), r.messages);
  r.sink = &sink;
  r.camera_library = cameraLibrary;
  vgrab_init(&r);
  std::vector<std::string> ids;
  if (cameraLibrary == nullptr) return ids;
  VgrabDevice* devices = vgrab_enum_device();
  for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
    if (d->kind == 1) ids.push_back(d->id);
  vgrab_free_dsvi(devices);
  return ids;
}

}  // namespace kestrix::camera::testing
