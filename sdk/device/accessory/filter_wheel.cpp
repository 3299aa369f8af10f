#include "device/accessory/filter_wheel.h"

#include "base/log/trace_log.h"

namespace ostrel::accessory {

HRESULT FilterWheel::Open(std::span<const uint8_t> stored, uint8_t version) {
  if (stored.size() >= 4 && version >= 1) {
    const int32_t count = int32_t(stored[0] | stored[1] << 8 | stored[2] << 16 | uint32_t(stored[3]) << 24);
    if (StoredSlotCountAccepted(count)) {
      loaded_ = true;
      OSTREL_TRACE("%s: %d", "SetSlot", count);
      slots_ = count;
      current_ = 0;
      regs_.Write(4, uint16_t(count));
    }
  }
  if (const HRESULT hr = regs_.Write(6, 0x0105); FAILED(hr)) return hr;
  return SetPosition(-1);
}

HRESULT FilterWheel::SetPosition(int32_t value) {
  if (value == -1) {
    OSTREL_TRACE("%s", "ResetFilter");
    current_ = 0;
    if (const HRESULT hr = regs_.Write(1, 1); FAILED(hr)) return hr;
    return regs_.Write(1, 1);
  }
  const uint8_t slot = uint8_t(value & 0xFF);
  const uint16_t direction = uint16_t((value >> 8) & 1);
  OSTREL_TRACE("%s: slot = %hhu, dir = %hhu", "SetPosition", slot, uint8_t(direction));
  if (slot >= slots_) return E_INVALIDARG;
  if (slot == current_) return 1;
  if (const HRESULT hr = regs_.Write(3, direction); FAILED(hr)) return hr;
  if (const HRESULT hr = regs_.Write(2, slot); FAILED(hr)) return hr;
  current_ = slot;
  return S_OK;
}

HRESULT FilterWheel::GetPosition() {
  std::array<uint8_t, 4> reply{};
  if (const HRESULT hr = regs_.ReadReply(1, reply); FAILED(hr)) return hr;
  const HRESULT position = DecodeWheelPosition(reply, current_, legacy_);
  if (position == E_FAIL) OSTREL_TRACE_ERROR("%s: err, 0x%02hhx", "bReadFPGA", reply[2]);
  return position;
}

HRESULT FilterWheel::SetSlot(int32_t count) {
  if (!WheelSlotCountValid(count)) return E_INVALIDARG;
  slots_ = count;
  current_ = 0;
  return regs_.Write(4, uint16_t(count));
}

std::array<uint8_t, 4> FilterWheel::StoredCount() const {
  const uint32_t c = uint32_t(slots_);
  return {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
}

}  // namespace ostrel::accessory
