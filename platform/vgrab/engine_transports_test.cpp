// The "network cameras" switch of the start-up record: the engine starts the camera
// library's other transports before its first list, so their cameras are listed and
// open like USB ones. The real libostrel.so runs with the simulated PCIe card the
// test's environment plugs (OSTREL_SIMULATE, read once per process); with simulated
// cameras named the network transport sends nothing beyond the process. The library
// keeps its own steady clock: waits are real, with generous bounds, never speed checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/engine_test_env.h"
#include "testing/simulated_camera_engine.h"

namespace vgrab::testing {
namespace {

std::vector<std::string> ListedIds() {
  std::vector<std::string> ids;
  VgrabDevice* devices = vgrab_enum_device();
  for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
    if (d->kind == 1) ids.emplace_back(d->id);
  vgrab_free_dsvi(devices);
  return ids;
}

TEST(EngineTransports, TheSwitchListsAndOpensAPcieCamera) {
  VgrabInitRecord r{};
  std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
  RecordingEventSink sink;
  r.sink = &sink;
  r.camera_library = OSTREL_LIBRARY;
  r.network_cameras = 1;
  vgrab_init(&r);
  std::string pcie;
  EXPECT_TRUE(WaitReal([&] {
    for (const std::string& id : ListedIds())
      if (id.rfind('|', 0) == 0) pcie = id;
    return !pcie.empty();
  })) << "no PCIe camera listed";
  if (!pcie.empty()) {
    const CaptureSource record{pcie.c_str(), "camera", 1, 0, nullptr};
    Handle handle(vgrab_device(kFrameWindow, kView, -1, &record));
    EXPECT_NE(handle.get(), nullptr);
  }
  vgrab_fini();
}

}  // namespace
}  // namespace vgrab::testing
