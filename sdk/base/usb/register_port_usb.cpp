/*
 * Carries register, EEPROM and vendor-request calls to one CUsb and keeps no state besides that
 * reference. Register forms go to free functions of the namespace; plain requests build a VenReq
 * setup whose first field is 1 for data coming in and 0 otherwise. EEPROM results are cast to a
 * signed type, the others are returned unchanged.
 */
#include "base/usb/register_port_usb.h"

#include "base/usb/vendor_request.h"

namespace ostrel {

// The ostrel:: qualifier is needed: the plain name would find this member, which hides the free
// function.
HRESULT UsbRegisterPort::WriteRegister(uint16_t reg, uint16_t value) { return ostrel::WriteRegister(&usb_, reg, value); }

HRESULT UsbRegisterPort::WriteRegisterList(const uint16_t* table, uint32_t words) {
  return ostrel::WriteRegisterList(&usb_, table, words);
}

HRESULT UsbRegisterPort::ReadRegister(uint16_t reg, uint16_t* value) { return ostrel::ReadRegister(&usb_, reg, value); }

HRESULT UsbRegisterPort::WriteRegBulk(const uint16_t* pairs, uint32_t bytes) {
  // The byte count goes before the pointer, the reverse of this method's own parameters.
  return bWriteRegBulk(&usb_, bytes, pairs);
}

HRESULT UsbRegisterPort::RegisterRequest(uint8_t request, uint16_t reg, uint16_t value, uint8_t* legacy_reply) {
  return WriteScrambled(&usb_, request, reg, value, legacy_reply);
}

HRESULT UsbRegisterPort::WriteCcdReg32(uint16_t reg, uint32_t value) { return ostrel::WriteCcdReg32(&usb_, reg, value); }

HRESULT UsbRegisterPort::StreamReset() {
  // Legacy firmware gets request 0x2A as a one-byte read instead of a transfer without data; the
  // byte is discarded.
  if (!usb_.legacy_firmware()) return usb_.VenReq({0, 0x2A, 0, 0}, nullptr, 0, nullptr, true);
  uint8_t byte = 0;
  return usb_.VenReq({1, 0x2A, 0, 0}, &byte, 1, nullptr, true);
}

HRESULT UsbRegisterPort::VendorOut(uint8_t request, uint16_t value, uint16_t index, const void* data,
                                   uint32_t length) {
  // VenReq takes a writable buffer for both directions; an OUT stage only reads it.
  return usb_.VenReq({0, request, value, index}, const_cast<void*>(data), length, nullptr, true);
}

HRESULT UsbRegisterPort::VendorIn(uint8_t request, uint16_t value, uint16_t index, void* data, uint32_t length,
                                  uint32_t* transferred) {
  return usb_.VenReq({1, request, value, index}, data, length, transferred, true);
}

int32_t UsbRegisterPort::ReadEeprom(uint32_t address, void* buffer, uint32_t length) {
  return int32_t(usb_.ReadEEPROM(address, buffer, length));
}

int32_t UsbRegisterPort::WriteEeprom(uint32_t address, const void* buffer, uint32_t length) {
  return int32_t(usb_.WriteEEPROM(address, buffer, length));
}

uint16_t UsbRegisterPort::Revision() { return usb_.revision(); }

uint8_t UsbRegisterPort::FeatureLevel() { return usb_.feature_level(); }

}  // namespace ostrel
