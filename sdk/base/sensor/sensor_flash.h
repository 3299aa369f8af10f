// Flash access of the USB base (Cam slot 30): the command dispatcher over a device's
// flash slots, and the USB base's default block operations.
//
// A command's low 24 bits select the operation, its high 8 bits the flash zone.
// Reads and writes move one 1024-byte page, erases whole 64 KiB units; every range is
// checked against the zone before a block is touched.
#pragma once

#include <cstdint>

#include "base/sensor/register_port.h"

namespace ostrel {

inline constexpr uint32_t kFlashPage = 1024;
inline constexpr uint32_t kFlashEraseUnit = 0x10000;
inline constexpr int32_t kFlashPendingAnswer = 3000;  // operation 84

enum FlashOperation : uint32_t {
  kFlashZoneSize = 0,
  kFlashEraseUnitSize = 1,
  kFlashPageSize = 2,
  kFlashBusyState = 3,
  kFlashReadPage = 4,
  kFlashWritePage = 5,
  kFlashErase = 6,
  kFlashPending = 84,
};

// The checks of operations 4 to 6: E_INVALIDARG or S_OK.
HRESULT CheckFlashRange(uint32_t operation, uint32_t address, uint32_t length, uint32_t zone_size,
                        const void* buffer);

// RwcFlash over `device`, whose FlashBusy, FlashZoneSize, FlashBlockOf,
// FlashBlockWrite, FlashBlockRead and FlashBlockErase are the slots 155 to 160.
template <typename Device>
int32_t RwcFlashDispatch(Device& device, uint32_t command, uint32_t address, uint32_t length, void* buffer) {
  const uint32_t operation = command & 0xFFFFFFu;
  const uint8_t zone = uint8_t(command >> 24);
  switch (operation) {
    case kFlashZoneSize: return int32_t(device.FlashZoneSize(zone));
    case kFlashEraseUnitSize: return int32_t(kFlashEraseUnit);
    case kFlashPageSize: return int32_t(kFlashPage);
    case kFlashBusyState: return device.FlashBusy() ? E_PENDING : S_OK;
    case kFlashPending: return kFlashPendingAnswer;
    case kFlashReadPage:
    case kFlashWritePage:
    case kFlashErase: {
      if (FAILED(CheckFlashRange(operation, address, length, device.FlashZoneSize(zone), buffer))) return E_INVALIDARG;
      const int32_t block = device.FlashBlockOf(zone, address);
      if (block == -1) return E_INVALIDARG;
      if (operation == kFlashReadPage) return device.FlashBlockRead(block, buffer, length);
      if (operation == kFlashWritePage) return device.FlashBlockWrite(block, buffer, length);
      return device.FlashBlockErase(block, length);
    }
    default: return E_INVALIDARG;
  }
}

// The USB base's defaults of slots 155, 158 and 160.
bool UsbFlashBusy(RegisterPort& port);
HRESULT UsbFlashBlockWrite(RegisterPort& port, int32_t block, const void* data, uint32_t length);
HRESULT UsbFlashBlockErase(RegisterPort& port, int32_t block, uint32_t length);

}  // namespace ostrel
