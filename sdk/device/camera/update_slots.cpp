// IUpdate on USB cameras: each flash operation is one vendor request. Cameras without
// a USB part (no other transport exists yet) answer E_NOTIMPL.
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

}  // namespace

HRESULT BaseImpl::WriteFlashPage(uint32_t, const void* data, uint32_t length, uint32_t position) {
  if (usb_ == nullptr) return E_NOTIMPL;
  return usb_->VenReq({kOut, kRequestWritePage, 0, uint16_t(position)}, const_cast<void*>(data), length, nullptr,
                      false);
}

HRESULT BaseImpl::FlashBusy(uint32_t) {
  if (usb_ == nullptr) return E_NOTIMPL;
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

HRESULT BaseImpl::ReadFlashPage(uint32_t, void* buffer, uint32_t length, uint32_t position) {
  if (usb_ == nullptr) return E_NOTIMPL;
  uint32_t got = 0;
  const HRESULT hr = usb_->VenReq({kIn, kRequestReadPage, 0, uint16_t(position)}, buffer, length, &got, false);
  // The answer is the byte count: 0 for a failed request or a count beyond the page.
  if (FAILED(hr) || got > length) return 0;
  return HRESULT(got);
}

HRESULT BaseImpl::Erase(uint32_t, uint32_t block) {
  if (usb_ == nullptr) return E_NOTIMPL;
  uint8_t status = 0;
  return usb_->VenReq({kIn, kRequestErase, 0, uint16_t(block & 0xFF)}, &status, 1, nullptr, false);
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
