// IUpdate: on USB cameras each flash operation is one vendor request; on the other
// transports it is a flash command of the device part (area << 24 | operation), and
// select, reboot and the firmware moves answer E_NOTIMPL.
#include <algorithm>

#include "base/log/trace_log.h"
#include "base/sensor/cam.h"
#include "base/usb/cusb.h"
#include "device/camera/base_impl.h"
#include "win/clock.h"

namespace ostrel {

namespace {

constexpr uint8_t kOut = 0;
constexpr uint8_t kIn = 1;
constexpr uint8_t kRequestFwRead = 0x28;
constexpr uint8_t kRequestFwWrite = 0x29;
constexpr uint8_t kRequestWritePage = 0x31;
constexpr uint8_t kRequestReadPage = 0x32;
constexpr uint8_t kRequestErase = 0x33;
constexpr uint8_t kRequestBusy = 0x34;
constexpr uint8_t kRequestSelect = 0x35;
constexpr uint8_t kRequestReboot = 0xFE;
constexpr uint32_t kFwChunk = 64;
constexpr uint32_t kRebootDelayMs = 30;
// The device part's flash operations (low 24 bits of its command).
constexpr uint32_t kFlashEraseBlock = 1, kFlashBusy = 3, kFlashRead = 4, kFlashWrite = 5, kFlashErase = 6,
                   kFlashEraseTimeout = 84;
constexpr uint32_t kErasePollMs = 100;

uint32_t FlashCommand(uint32_t area, uint32_t operation) { return (area & 0xFF) << 24 | operation; }

}  // namespace

HRESULT BaseImpl::WriteFlashPage(uint32_t area, const void* data, uint32_t length, uint32_t position) {
  if (usb_ == nullptr) {
    if (device_ == nullptr) return E_NOTIMPL;
    return device_->RwcFlash(FlashCommand(area, kFlashWrite), position, length, const_cast<void*>(data));
  }
  return usb_->VenReq({kOut, kRequestWritePage, 0, uint16_t(position)}, const_cast<void*>(data), length, nullptr,
                      false);
}

HRESULT BaseImpl::FlashBusy(uint32_t area) {
  if (usb_ == nullptr) {
    if (device_ == nullptr) return E_NOTIMPL;
    return device_->RwcFlash(FlashCommand(area, kFlashBusy), 0, 0, nullptr);
  }
  // A request that fails leaves the byte at 0xFF: still busy.
  uint8_t busy = 0xFF;
  usb_->VenReq({kIn, kRequestBusy, 0, 0}, &busy, 1, nullptr, false);
  return busy != 0 ? E_PENDING : S_OK;
}

HRESULT BaseImpl::SelectFlash(uint32_t target) {
  if (usb_ == nullptr) return E_NOTIMPL;
  return usb_->VenReq({kOut, kRequestSelect, 0, uint16_t(target)}, nullptr, 0, nullptr, false);
}

HRESULT BaseImpl::ResetDevice(uint32_t, uint32_t, uint32_t) {
  if (device_ == nullptr) return E_NOTIMPL;
  return device_->DeviceReset();
}

HRESULT BaseImpl::Reboot() {
  if (usb_ == nullptr) return E_NOTIMPL;
  win::SleepMs(kRebootDelayMs);
  return usb_->VenReq({kOut, kRequestReboot, 0, 0}, nullptr, 0, nullptr, false);
}

HRESULT BaseImpl::ReadFlashPage(uint32_t area, void* buffer, uint32_t length, uint32_t position) {
  if (usb_ == nullptr) {
    if (device_ == nullptr) return E_NOTIMPL;
    return device_->RwcFlash(FlashCommand(area, kFlashRead), position, length, buffer);
  }
  uint32_t got = 0;
  const HRESULT hr = usb_->VenReq({kIn, kRequestReadPage, 0, uint16_t(position)}, buffer, length, &got, false);
  // The answer is the byte count: 0 for a failed request or a count beyond the page.
  if (FAILED(hr) || got > length) return 0;
  return HRESULT(got);
}

HRESULT BaseImpl::Erase(uint32_t area, uint32_t block) {
  if (usb_ == nullptr) return device_ != nullptr ? EraseFlash(area, block) : E_NOTIMPL;
  uint8_t status = 0;
  return usb_->VenReq({kIn, kRequestErase, 0, uint16_t(block & 0xFF)}, &status, 1, nullptr, false);
}

HRESULT BaseImpl::EraseFlash(uint32_t area, uint32_t block) {
  HRESULT hr = S_OK;
  if (area == 255 || area == 3) {
    hr = device_->RwcFlash(FlashCommand(area, kFlashErase), 0, 0, nullptr);  // the whole area
  } else {
    const int32_t size = device_->RwcFlash(kFlashEraseBlock, 0, 0, nullptr);
    if (size < 0) return size;
    hr = device_->RwcFlash(FlashCommand(area, kFlashErase), uint32_t(size) * block, uint32_t(size), nullptr);
  }
  if (FAILED(hr)) return hr;
  // The camera erases on its own: its status is polled until idle. A status that stays
  // busy, or a camera that stops answering, ends the wait after the erase time-out,
  // counted from the first poll that did not find it idle.
  bool waiting = false;
  uint32_t since = 0;
  for (;;) {
    const int32_t timeout = device_->RwcFlash(FlashCommand(area, kFlashEraseTimeout), 0, 0, nullptr);
    const HRESULT status = device_->RwcFlash(FlashCommand(area, kFlashBusy), 0, 0, nullptr);
    if (status == S_OK) return S_OK;
    const uint32_t now = win::TickCount();
    if (!waiting) {
      waiting = true;
      since = now;
    } else if (now - since > uint32_t(std::max(timeout, 0))) {
      OSTREL_TRACE_ERROR("%s: timeout, status = 0x%08x", "EraseFlash", unsigned(status));
      return kTimeout;
    }
    win::SleepMs(kErasePollMs);
  }
}

// Both directions move 64-byte chunks at increasing offsets. The offset's low 16 bits
// go in the value and its high 16 bits in the index, so images beyond 64 KiB reach
// their place instead of wrapping onto the start. A refused chunk ends the transfer
// with its error (not 0, which would read as success).
static HRESULT MoveFirmware(CUsb& usb, bool in, uint32_t length, uint8_t* bytes) {
  const uint8_t request = in ? kRequestFwRead : kRequestFwWrite;
  for (uint32_t offset = 0; offset < length; offset += kFwChunk) {
    const uint32_t n = std::min(kFwChunk, length - offset);
    const HRESULT hr =
        usb.VenReq({in ? kIn : kOut, request, uint16_t(offset), uint16_t(offset >> 16)}, bytes + offset, n, nullptr,
                   false);
    if (FAILED(hr)) return hr;
  }
  return HRESULT(length);
}

HRESULT BaseImpl::bFWWrite(uint32_t length, const void* data) {
  OSTREL_TRACE("%s: %u", "bFWWrite", length);
  if (usb_ == nullptr) return E_NOTIMPL;
  return MoveFirmware(*usb_, false, length, static_cast<uint8_t*>(const_cast<void*>(data)));
}

HRESULT BaseImpl::bFWRead(uint32_t length, void* buffer) {
  OSTREL_TRACE("%s: %u", "bFWRead", length);
  if (usb_ == nullptr) return E_NOTIMPL;
  return MoveFirmware(*usb_, true, length, static_cast<uint8_t*>(buffer));
}

}  // namespace ostrel
