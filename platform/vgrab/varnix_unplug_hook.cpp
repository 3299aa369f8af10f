// Built into a copy of the Varnix library for tests: unplugs an open simulated camera,
// as pulling its cable would, through the handle the program holds.
#include "sim_camera.h"
#include "varnix_exports.h"

extern "C" __attribute__((visibility("default"))) int VarnixTest_Unplug(HVarnix handle) {
  auto* camera = dynamic_cast<varnix::SimCamera*>(varnix::FindSource(handle).get());
  if (camera == nullptr) return -1;
  camera->Unplug();
  return 0;
}
