// Devices the list gathers beside Ostrel cameras, one function per source library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vgrab {

struct ListedDevice {
  std::string id, displayname;
  int32_t kind = 1;
  int32_t subkind = 0;
  uint64_t value = 0;
};

// Varnix cameras (kind 2) of the library file `sibling_library`; a held camera's
// name ends in " (!)".
void AppendVarnixCameras(const std::string& sibling_library, std::vector<ListedDevice>& out);
// Engine devices (kind 3): V4L2 devices and the simulated ones VGRAB_SIMULATE names.
void AppendEngineDevices(std::vector<ListedDevice>& out);

}  // namespace vgrab
