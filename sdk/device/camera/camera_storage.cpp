// First open, the lazy device open and the device-storage slots of the camera object.
//
// Storage windows of USB cameras (absolute addresses): 0..71 the name record, 72..91
// the AD offset record, 72..191 the raw window (RdEEPROM, WrEEPROM), 106..191 the lens
// data (IAF), 192..end the user area (read_EEPROM, write_EEPROM). Other transports
// take the caller's address unchanged. Every range is checked in 64 bits against its
// window and the device's size before anything is sent.
#include <cstdint>
#include <cstring>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/ad_offset_record.h"
#include "base/sensor/cam.h"
#include "base/usb/cusb.h"
#include "device/camera/base_impl.h"

namespace ostrel {
namespace {

constexpr uint32_t kRawWindowStart = 72;
constexpr uint32_t kLensWindowStart = 106;
constexpr uint32_t kUserAreaStart = 192;

HRESULT AsResult(int64_t answer) { return answer < 0 ? HRESULT(answer) : HRESULT(int32_t(answer)); }

// The device's storage size. USB parts answer it in 16 bits, so a full 64 KiB part
// answers 0.
uint64_t StorageSize(Cam& device, bool usb) {
  const uint32_t size = device.GetEepromSize();
  return usb && size == 0 ? 0x10000 : size;
}

}  // namespace

HRESULT BaseImpl::EnsureOpen() {
  if (device_ == nullptr) return E_UNEXPECTED;
  const HRESULT status = device_->m_status.load();
  if (status != kDeviceNotOpen) return status;
  HRESULT opened = E_UNEXPECTED;
  if ((ModelFlags() & kFlagNotUsb) != 0) {
    opened = device_->OpenCam(
        [this](FrontBuffer* given) -> FrontBuffer* {
          if (given != nullptr) return Claim(given);
          FrontBuffer* next = TakeFree();
          if (next == nullptr) {
            const uint32_t counted = ++front_full_;
            OSTREL_TRACE("%s: full front buffer, %u", "get_front", counted);
          }
          return next;
        },
        [this](FrontBuffer* buffer, bool ok) {
          if (ok) {
            // Engines that copy frames without looking at them leave the format unset:
            // they deliver the one the pipeline base chose.
            if (buffer->pixel_format == kUnknownPixelFormat) buffer->pixel_format = pipeline_->PixelFormat();
            // The USB grab runs this step after each read; here the transport's own
            // thread runs it, once per frame, before the pipeline thread sees it.
            pipeline_->FrameStep(*buffer);
            QueueFull(buffer, false);
          } else {
            Return(buffer);
          }
        });
  } else if (pipeline_ != nullptr) {
    opened = pipeline_->OpenDevice();
  }
  device_->m_status.store(opened);
  // A network camera that is debugged would miss heartbeats: the camera is told how
  // long to wait for them once the session is open.
  if (SUCCEEDED(opened) && (ModelFlags() & kFlagNetwork) != 0)
    (void)device_->WriteNamedValue("heartbeattimeout", nullptr, HeartbeatStretch(device_values_.heartbeat_mode.load()));
  // Lens models (flag bit 23) create their lens controller here after a successful
  // open, unless "disableaf" is set; the lens controller's owner adds that step.
  return opened;
}

HRESULT BaseImpl::StorageTransfer(uint32_t window_start, bool to_end, uint32_t address, void* buffer,
                                  uint32_t length, bool write) {
  if (buffer == nullptr) return E_POINTER;
  if (length == 0) return E_INVALIDARG;
  const bool usb = usb_ != nullptr;
  // Windows of USB cameras end at the user area, or with the user area at the end of
  // the device; other transports check their own ranges.
  if (usb && !to_end && uint64_t(address) + length + window_start > kUserAreaStart) return E_INVALIDARG;
  const HRESULT open = EnsureOpen();
  if (FAILED(open)) return open;
  const uint64_t absolute = uint64_t(address) + (usb ? window_start : 0);
  if (usb && to_end && absolute + length > StorageSize(*device_, true)) return E_INVALIDARG;
  return AsResult(write ? device_->WriteEEPROM(uint32_t(absolute), buffer, length)
                        : device_->ReadEEPROM(uint32_t(absolute), buffer, length));
}

HRESULT BaseImpl::read_EEPROM(uint32_t address, uint8_t* buffer, uint32_t length) {
  // Absolute addressing (bit 31) reaches the name record and the AD offset record:
  // only the library's own code may use it, never a caller of the slot.
  if ((address & 0x80000000u) != 0) return E_INVALIDARG;
  const HRESULT hr = StorageTransfer(kUserAreaStart, true, address, buffer, length, false);
  OSTREL_TRACE("%s: addr = 0x%04x, bufferlen = %u, hr = %d", "read_EEPROM", address, length, hr);
  return hr;
}

HRESULT BaseImpl::write_EEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) {
  if ((address & 0x80000000u) != 0) return E_INVALIDARG;
  const HRESULT hr = StorageTransfer(kUserAreaStart, true, address, const_cast<uint8_t*>(buffer), length, true);
  OSTREL_TRACE("%s: addr = 0x%04x, bufferlen = %u, hr = %d", "write_EEPROM", address, length, hr);
  return hr;
}

HRESULT BaseImpl::get_DeviceWord(int32_t*) {
  const HRESULT open = EnsureOpen();
  if (FAILED(open)) return open;
  const int32_t size = int32_t(StorageSize(*device_, usb_ != nullptr));
  if (size < 0 || usb_ == nullptr) return size;
  return size <= int32_t(kUserAreaStart) ? 0 : size - int32_t(kUserAreaStart);
}

HRESULT BaseImpl::RdEEPROM(uint32_t address, uint8_t* buffer, uint32_t length) {
  return StorageTransfer(kRawWindowStart, false, address, buffer, length, false);
}

HRESULT BaseImpl::WrEEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) {
  return StorageTransfer(kRawWindowStart, false, address, const_cast<uint8_t*>(buffer), length, true);
}

// ---- AD offset record (its layout in base/sensor/ad_offset_record.h) ----------------

HRESULT BaseImpl::GWrAdOffset(const uint8_t* data, uint32_t length) {
  if (length > kAdOffsetMaxData) {
    OSTREL_TRACE_ERROR("%s: too long, must not excceed %u", "GWrAdOffset", kAdOffsetMaxData);
    return E_INVALIDARG;
  }
  if (data == nullptr && length != 0) return E_POINTER;
  const HRESULT open = EnsureOpen();
  if (FAILED(open)) return open;
  const HRESULT hr = WriteAdOffsetRecord(*device_, data, length);
  OSTREL_TRACE("%s: write eeprom, hr = 0x%08x", "GWrAdOffset", unsigned(hr));
  if (SUCCEEDED(hr)) OSTREL_TRACE("%s: hr = 0x%08x", "GWrAdOffset", unsigned(hr));
  return hr;
}

HRESULT BaseImpl::GRdAdOffset(uint8_t* buffer, uint32_t length) {
  if (length > kAdOffsetMaxData) return E_INVALIDARG;
  if (buffer == nullptr && length != 0) return E_POINTER;
  const HRESULT open = EnsureOpen();
  if (FAILED(open)) return open;
  return ReadAdOffsetRecord(*device_, buffer, length);
}

// ---- Flash --------------------------------------------------------------------------------

HRESULT BaseImpl::rwc_Flash(uint32_t command, uint32_t position, uint32_t length, void* buffer) {
  const uint32_t operation = command & 0xFFFFFF;
  if (operation > 6) return E_INVALIDARG;
  if ((operation == 4 || operation == 5) && buffer == nullptr) return E_POINTER;
  if (operation >= 4 && length == 0) return E_INVALIDARG;
  const HRESULT open = EnsureOpen();
  if (FAILED(open)) return open;
  return device_->RwcFlash(command, position, length, buffer);
}

// ---- IAF: the lens controller's registers and storage ---------------------------------

HRESULT BaseImpl::WriteLensRegister(uint16_t address, uint16_t value) {
  return device_ != nullptr ? device_->WriteFpgaRegister(address, value) : E_UNEXPECTED;
}

HRESULT BaseImpl::ReadLensRegister(uint16_t address, uint16_t* value) {
  return device_ != nullptr ? device_->ReadFpgaRegister(address, value) : E_UNEXPECTED;
}

HRESULT BaseImpl::WriteLensStorage(uint32_t address, const uint8_t* buffer, uint32_t length) {
  return StorageTransfer(kLensWindowStart, false, address, const_cast<uint8_t*>(buffer), length, true);
}

HRESULT BaseImpl::ReadLensStorage(uint32_t address, uint8_t* buffer, uint32_t length) {
  return StorageTransfer(kLensWindowStart, false, address, buffer, length, false);
}

}  // namespace ostrel
