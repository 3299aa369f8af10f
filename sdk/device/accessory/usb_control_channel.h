// Vendor requests of a camera's USB part as a ControlChannel (the ST4 port and the
// SPI bridge are reached this way).
#pragma once

#include "base/usb/cusb.h"
#include "device/accessory/control_channel.h"

namespace ostrel::accessory {

class UsbControlChannel : public ControlChannel {
 public:
  explicit UsbControlChannel(CUsb& usb) : usb_(usb) {}
  HRESULT ControlOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                     uint32_t length) override {
    return usb_.VenReq({0, request, value, index}, const_cast<uint8_t*>(data), length, nullptr, false);
  }
  HRESULT ControlIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint32_t length) override {
    return usb_.VenReq({1, request, value, index}, data, length, nullptr, false);
  }

 private:
  CUsb& usb_;
};

}  // namespace ostrel::accessory
