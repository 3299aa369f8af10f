// Rules of the filter wheel that do not depend on the device: which slot counts it takes
// and what its position reply means.
#pragma once

#include <array>
#include <span>
#include <cstdint>

#include "win/hresult.h"

namespace ostrel::accessory {

// A wheel turns between 2 and 16 slots. Outside that range the slot byte and the stored
// count would accept settings no wheel has (0 slots makes every position invalid).
inline constexpr int32_t kMinWheelSlots = 2;
inline constexpr int32_t kMaxWheelSlots = 16;
constexpr bool WheelSlotCountValid(int32_t count) { return count >= kMinWheelSlots && count <= kMaxWheelSlots; }

// Counts taken from the device's storage at open; others leave the default of 7.
constexpr bool StoredSlotCountAccepted(int32_t count) { return count == 5 || count == 7 || count == 8; }

// Register 1's 4-byte reply: 0xFF 0xFF while turning (-1); the slot when it is the one
// asked for; -1 while still on the way; E_FAIL when the third byte is not 8 on a
// current (non-legacy) device.
constexpr HRESULT DecodeWheelPosition(const std::array<uint8_t, 4>& reply, uint8_t current, bool legacy) {
  if (!legacy && reply[2] != 8) return E_FAIL;
  if (reply[0] == 0xFF && reply[1] == 0xFF) return -1;
  return reply[0] == current ? HRESULT(current) : -1;
}

}  // namespace ostrel::accessory

namespace ostrel::accessory {

class WheelRegisters {
 public:
  virtual ~WheelRegisters() = default;
  virtual HRESULT Write(uint16_t reg, uint16_t value) = 0;
  // The 4-byte reply of an FPGA register read.
  virtual HRESULT ReadReply(uint16_t reg, std::array<uint8_t, 4>& reply) = 0;
};

// The filter wheel's four slots. Threads: the caller's thread, as the handle's.
class FilterWheel {
 public:
  FilterWheel(WheelRegisters& registers, bool legacy) : regs_(registers), legacy_(legacy) {}

  // Legacy firmware is known only once the device is open.
  void SetLegacy(bool legacy) { legacy_ = legacy; }
  // `stored`: the configuration block's bytes and version (empty when none loaded).
  HRESULT Open(std::span<const uint8_t> stored, uint8_t version);
  bool BlockLoaded() const { return loaded_; }

  // -1 resets; else slot = value & 0xFF, direction = bit 8. 1 when already there.
  HRESULT SetPosition(int32_t value);
  HRESULT GetPosition();
  // A count outside 2..16 is refused; the new count is to be stored by the caller.
  HRESULT SetSlot(int32_t count);
  int32_t SlotCount() const { return slots_; }
  // The 4 bytes to keep as configuration block 1.
  std::array<uint8_t, 4> StoredCount() const;

 private:
  WheelRegisters& regs_;
  bool legacy_;
  bool loaded_ = false;
  int32_t slots_ = 7;
  uint8_t current_ = 0;
};

}  // namespace ostrel::accessory
