#include "camsim/sim_accessories.h"

#include <algorithm>

#include "win/clock.h"

namespace camsim {

uint16_t SimFocuser::Position() {
  if (!moving_) return start_;
  const uint64_t done = (win::TickCount64() - move_start_ms_) * steps_per_second / 1000u;
  const uint32_t total = uint32_t(signed_steps_ < 0 ? -signed_steps_ : signed_steps_);
  const uint32_t steps = uint32_t(std::min<uint64_t>(done, total));
  const int32_t now = int32_t(start_) + (signed_steps_ < 0 ? -int32_t(steps) : int32_t(steps));
  if (steps == total) {
    start_ = uint16_t(now);
    moving_ = false;
  }
  return uint16_t(now);
}

HRESULT SimFocuser::Read(uint16_t reg, uint16_t* value) {
  switch (reg) {
    case 0: *value = thermistor_fitted; return S_OK;
    case 1: *value = Position(); return S_OK;
    case 2: Position(), *value = moving_ ? 1 : 0; return S_OK;
    case 9: *value = board_word; return S_OK;
    case 0x10: *value = converter; return S_OK;
    default: *value = written_[reg]; return S_OK;
  }
}

// Register 4 is the direction (already XORed with the reverse flag by the host), 3 the
// step count, 2 starts (1) or stops (0) the move.
HRESULT SimFocuser::Write(uint16_t reg, uint16_t value) {
  written_[reg] = value;
  if (reg == 0xFF00) {
    start_ = value;
    moving_ = false;
  } else if (reg == 2) {
    const uint16_t here = Position();
    start_ = here;
    moving_ = value == 1 && written_[3] != 0;
    signed_steps_ = written_[4] != (written_[0x10] != 0 ? 1 : 0) ? -int32_t(written_[3]) : int32_t(written_[3]);
    move_start_ms_ = win::TickCount64();
  }
  return S_OK;
}

HRESULT SimFilterWheel::Read(uint16_t reg, std::array<uint8_t, 4>& reply) {
  if (reg != 1) return E_INVALIDARG;
  if (win::TickCount64() < arrives_at_ms_)
    reply = {0xFF, 0xFF, 8, 0};
  else
    reply = {slot_, 0, 8, 0};
  return S_OK;
}

HRESULT SimFilterWheel::Write(uint16_t reg, uint16_t value) {
  ++writes_[reg];
  if (reg == 4) slots_ = uint8_t(value);
  if (reg == 1) slot_ = 0, arrives_at_ms_ = 0;
  if (reg == 2) {
    if (value >= slots_) return E_INVALIDARG;
    const uint32_t distance = uint32_t(value >= slot_ ? value - slot_ : slots_ - slot_ + value);
    arrives_at_ms_ = win::TickCount64() + uint64_t(distance) * ms_per_slot;
    slot_ = uint8_t(value);
  }
  return S_OK;
}

}  // namespace camsim
