#include "device/accessory/chip_check.h"

#include "base/log/trace_log.h"
#include "win/clock.h"

namespace ostrel::accessory {

HRESULT WaitForChipId(const std::function<bool(uint16_t& id)>& read_id, uint16_t expected, bool skip) {
  const uint64_t start = win::TickCount64();
  for (;;) {
    win::SleepMs(100);
    uint16_t id = 0;
    const bool valid = read_id(id);
    if ((valid && id == expected) || skip) return S_OK;
    if (win::TickCount64() - start > 1999) {
      OSTREL_TRACE_ERROR("%s: chipid timeout, chipid = 0x%04hx, id = 0x%04hx", "OpenUSB", id, expected);
      return kChipIdTimeout;
    }
    OSTREL_TRACE("%s: chipid mismatch, chipid = 0x%04hx, id = 0x%04hx", "OpenUSB", id, expected);
  }
}

}  // namespace ostrel::accessory
