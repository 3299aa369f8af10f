// Writing a loaded firmware package into a camera: sensor data, firmware and FPGA image,
// each erased, written block by block and read back (or, for an FPGA in reload mode,
// reloaded by the camera from its flash), with a progress percentage.
//
// Runs on the caller's thread and blocks for the whole update; every wait (block busy
// polls, retry pause, reload wait) goes through the process clock.
#pragma once

#include <cstdint>
#include <span>

#include "device/accessory/firmware_package.h"
#include "device/accessory/fpga_spi_player.h"
#include "win/event.h"
#include "win/hresult.h"

namespace ostrel::accessory {

// What the update needs of an open camera (the camera object's update, LED and
// named-value slots).
class UpdateDevice {
 public:
  virtual ~UpdateDevice() = default;
  // Network cameras erase whole areas and move 1024-byte blocks addressed in bytes;
  // USB cameras erase 64 KiB blocks and address 4096-byte blocks in 256-byte pages.
  virtual bool IsNetworkCamera() const = 0;
  virtual HRESULT WriteFlashPage(uint32_t area, const void* data, uint32_t length, uint32_t position) = 0;
  // E_PENDING while the last write is still being programmed.
  virtual HRESULT FlashBusy(uint32_t area) = 0;
  virtual HRESULT ReadFlashPage(uint32_t area, void* buffer, uint32_t length, uint32_t position) = 0;
  virtual HRESULT Erase(uint32_t area, uint32_t block) = 0;
  virtual HRESULT SelectFlash(uint32_t target) = 0;
  virtual HRESULT ResetDevice() = 0;
  virtual HRESULT Reboot() = 0;
  // Answers the byte count on success.
  virtual HRESULT bFWWrite(uint32_t length, const void* data) = 0;
  virtual HRESULT bFWRead(uint32_t length, void* buffer) = 0;
  virtual HRESULT ProgramFpgaSpi(int action, std::span<const uint8_t> image, FpgaProgress progress,
                                 void* context) = 0;
  virtual HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) = 0;
  virtual HRESULT SetNamedValue(const char* name, const void* data, uint32_t length) = 0;
  virtual HRESULT QueryNamedValue(const char* name, void* buffer, uint32_t length, uint32_t* received) = 0;
  // Set when the caller's camera is being stopped or closed from another thread: the
  // block write then ends between its steps (null: nothing ends it early).
  virtual win::Event* Cancel() { return nullptr; }
};

// The largest block one flash page write moves: network cameras 1024 bytes, USB
// cameras 4096 (the update writes whole blocks of these sizes).
inline constexpr uint32_t kNetworkFlashBlock = 1024;
inline constexpr uint32_t kUsbFlashBlock = 4096;
inline uint32_t LargestFlashBlock(const UpdateDevice& device) {
  return device.IsNetworkCamera() ? kNetworkFlashBlock : kUsbFlashBlock;
}

// A block write is abandoned when the flash stays busy this long (10 ms polls).
inline constexpr uint32_t kFlashBusyPolls = 500;
inline constexpr uint32_t kUsbEraseBlock = 0x10000;

// One block, padded with 0xFF to `block_size`, written and (unless `no_verify`) read
// back; up to five attempts, then E_CRC_MISMATCH. A block size of 0 or above the
// device's largest block, or data longer than the block, is E_INVALIDARG before
// anything is allocated; a cancel answers E_ABORT.
HRESULT WriteFlashBlock(UpdateDevice& device, bool no_verify, uint32_t area, const uint8_t* data, uint32_t length,
                        uint32_t position, uint32_t block_size);

// The whole sequence, at most twice (5 s apart) when a retryable step fails.
HRESULT RunFirmwareUpdate(UpdateDevice& device, const FirmwarePackage& package, FpgaProgress progress,
                          void* context);

}  // namespace ostrel::accessory
