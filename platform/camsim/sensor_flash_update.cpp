// SensorPersonality: the firmware-update requests on its flash (sim_update_flash.h).
#include <algorithm>
#include <cstring>

#include "camsim/sensor_personality.h"
#include "win/clock.h"

namespace camsim {

namespace {

constexpr uint8_t kReset = 0x30;
constexpr uint8_t kWritePage = 0x31;
constexpr uint8_t kReadPage = 0x32;
constexpr uint8_t kErase = 0x33;
constexpr uint8_t kBusy = 0x34;
constexpr uint8_t kSelect = 0x35;
constexpr uint8_t kReboot = 0xFE;

}  // namespace

bool ServesUpdateFlash(const Profile& profile, uint8_t request) {
  if (profile.sensor == nullptr || profile.sensor->flash == nullptr) return false;
  if (request == kReset || request == kReboot) return true;
  return !profile.fpga_spi && request >= kWritePage && request <= kSelect;
}

UpdateFlashState SensorPersonality::UpdateFlash() const {
  std::lock_guard lock(mutex_);
  return update_;
}

void SensorPersonality::SetUpdateFaults(uint32_t refuse_writes, uint32_t corrupt_reads, bool stuck_busy) {
  std::lock_guard lock(mutex_);
  update_.refuse_writes = refuse_writes;
  update_.corrupt_reads = corrupt_reads;
  update_.stuck_busy = stuck_busy;
}

usb::SimResult SensorPersonality::UpdateRequestLocked(const usb::ControlSetup& setup, uint8_t* data,
                                                      uint32_t length, uint32_t& transferred, uint32_t& wait_ms) {
  const uint64_t bank = flash_.size() / 2;
  const uint64_t base = update_.target * bank;
  const uint64_t at = base + uint64_t(setup.index) * kUpdatePositionUnit;
  const auto inside = [&](uint64_t start, uint64_t n) { return start >= base && start + n <= base + bank; };
  transferred = 0;
  switch (setup.request) {
    case kReset: ++update_.resets; return usb::SimResult::kOk;
    case kReboot: ++update_.reboots; return usb::SimResult::kOk;
    case kSelect:
      if (setup.index > 1) return usb::SimResult::kStall;
      update_.target = uint8_t(setup.index);
      return usb::SimResult::kOk;
    case kBusy:
      if (length < 1) return usb::SimResult::kStall;
      data[0] = update_.stuck_busy || FlashBusyLocked() ? 1 : 0;
      transferred = 1;
      return usb::SimResult::kOk;
    case kReadPage:
      if (!inside(at, length)) return usb::SimResult::kStall;
      std::memcpy(data, flash_.data() + at, length);
      if (update_.corrupt_reads > 0 && length > 0) {
        --update_.corrupt_reads;
        data[0] ^= 0xFF;
      }
      transferred = length;
      return usb::SimResult::kOk;
    case kWritePage:
      if (update_.refuse_writes > 0) {
        --update_.refuse_writes;
        return usb::SimResult::kStall;
      }
      if (FlashBusyLocked() || !inside(at, length)) {
        ++flash_refused_;
        return usb::SimResult::kStall;
      }
      for (uint32_t i = 0; i < length; ++i) flash_[at + i] &= data[i];
      ++update_.pages_written;
      flash_busy_until_ns_ = win::SteadyNs() + uint64_t(sensor_.flash->program_ms) * 1000000u;
      transferred = length;
      return usb::SimResult::kOk;
    case kErase: {
      const uint64_t start = base + uint64_t(setup.index & 0xFF) * kUpdateEraseBlock;
      if (length < 1 || FlashBusyLocked() || !inside(start, kUpdateEraseBlock)) {
        ++flash_refused_;
        return usb::SimResult::kStall;
      }
      std::fill_n(flash_.begin() + std::ptrdiff_t(start), kUpdateEraseBlock, uint8_t(0xFF));
      ++update_.erases;
      // The status byte comes when the block is erased: the request takes that long.
      wait_ms = sensor_.flash->erase_unit_ms;
      data[0] = 0;
      transferred = 1;
      return usb::SimResult::kOk;
    }
    default: return usb::SimResult::kStall;
  }
}

}  // namespace camsim
