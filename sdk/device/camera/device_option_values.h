// Device settings that the camera options keep on behalf of the device part: the
// device part has no place of its own for them, and each is written to the device
// when set. Written by put_Option on the caller's thread, read by get_Option; the
// atomics let a read from another caller thread see a whole value.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "win/debug_output.h"

namespace ostrel {

// The value of a network camera's "heartbeattimeout" for a heartbeat mode: 1 (the
// camera waits longer for the heartbeat) in mode 2, and in mode 0 while a debugger
// holds the process; 0 otherwise.
inline int32_t HeartbeatStretch(int32_t mode) {
  return mode == 1 ? 0 : mode == 2 ? 1 : win::IsDebuggerPresent() ? 1 : 0;
}

struct DeviceOptionValues {
  // Exposure pre/post and line pre/post delays as the device last accepted them, in
  // the order of the options 78, 79, 82, 83.
  std::array<std::atomic<uint32_t>, 4> delays{};
  std::atomic<int32_t> zero_offset{0};
  // The zero-offset flag in force: the device's when it takes the setting, else the
  // flag itself.
  std::atomic<int32_t> zero_offset_applied{0};
  std::atomic<int32_t> mechanical_shutter{0};
  // Heartbeat time-out mode of network cameras: 0 stretched while a debugger is
  // attached, 1 never, 2 always.
  std::atomic<int32_t> heartbeat_mode{0};
};

}  // namespace ostrel
