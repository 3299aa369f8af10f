// The V4L2 device source against a device whose ioctl answers and buffer
// descriptions come from the input: nothing may be read past a mapping, and every
// stream ends.
#include <cstddef>
#include <cstdint>
#include <span>

#include "testing/v4l2_scripted_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vgrab::testing::RunDeviceScript(std::span<const uint8_t>(data, size));
  return 0;
}
