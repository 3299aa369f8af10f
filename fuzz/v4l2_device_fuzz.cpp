// The V4L2 device source against a device whose ioctl answers and buffer
// descriptions come from the input: nothing may be read past a mapping, every
// stream ends, and the list of its controls stays bounded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "testing/v4l2_scripted_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vgrab::testing::RunDeviceScript(std::span<const uint8_t>(data, size));
  if (!vgrab::testing::RunControlScript(std::span<const uint8_t>(data, size))) __builtin_trap();
  return 0;
}
