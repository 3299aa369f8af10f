// The event codes a started camera raised, as its event callback records them from
// whichever thread raises them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ostrel::testing {

struct EventsSeen {
  std::mutex mutex;
  std::vector<uint32_t> codes;

  size_t Count(uint32_t code) {
    std::lock_guard<std::mutex> lock(mutex);
    return size_t(std::count(codes.begin(), codes.end(), code));
  }
  // The codes mapped from the device's own event types (0x4000 ...).
  size_t DeviceEvents() {
    std::lock_guard<std::mutex> lock(mutex);
    return size_t(std::count_if(codes.begin(), codes.end(),
                                [](uint32_t c) { return c >= 0x4000 && c < 0x5000; }));
  }
  // The event callback, with the record as its context.
  static void OnEvent(unsigned code, void* ctx) {
    auto* seen = static_cast<EventsSeen*>(ctx);
    std::lock_guard<std::mutex> lock(seen->mutex);
    seen->codes.push_back(code);
  }
};

}  // namespace ostrel::testing
