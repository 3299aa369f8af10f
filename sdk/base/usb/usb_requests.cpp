#include "base/usb/usb_requests.h"

namespace ostrel {

namespace {

// OUT without data on current firmware; IN with a one-byte stage on legacy firmware.
HRESULT PlainOrLegacy(CUsb& usb, uint8_t request, uint16_t value, uint8_t byte) {
  if (!usb.legacy_firmware()) return usb.VenReq({0, request, value, 0}, nullptr, 0, nullptr, true);
  return usb.VenReq({1, request, value, 0}, &byte, 1, nullptr, true);
}

}  // namespace

HRESULT StreamReset(CUsb& usb) { return PlainOrLegacy(usb, 0x2A, 0, 0); }

bool QueryDeviceFlag(CUsb& usb, uint8_t* byte) {
  uint8_t b = 0;
  uint32_t got = 0;
  const HRESULT hr = usb.VenReq({1, 0x2E, 0, 0}, &b, 1, &got, true);
  if (FAILED(hr) || got < 1) return false;
  if (byte != nullptr) *byte = b;
  return b != 0;
}

HRESULT SendModeRequest(CUsb& usb, uint8_t byte, uint16_t mode) { return PlainOrLegacy(usb, 0x2F, mode, byte); }

HRESULT UpdateRoiSize(CUsb& usb, uint32_t width, uint32_t height) {
  const RoiRect roi = usb.Roi();
  HRESULT hr = S_OK;
  if (!usb.c2630() || uint32_t(roi.right - roi.left) != width || uint32_t(roi.bottom - roi.top) != height) {
    hr = usb.bWriteRoi(roi);
  }
  usb.m_roi_changed.store(0);
  return hr;
}

}  // namespace ostrel
