// The RegisterPort of a USB camera: the register forms of vendor_request.h and the
// plain requests over CUsb::VenReq. Owned by its CUsb; lives as long as it.
#pragma once

#include "base/usb/cusb.h"
#include "base/sensor/register_port.h"

namespace ostrel {

class UsbRegisterPort final : public RegisterPort {
 public:
  explicit UsbRegisterPort(CUsb& usb) : usb_(usb) {}

  HRESULT WriteRegister(uint16_t reg, uint16_t value) override;
  HRESULT WriteRegisterList(const uint16_t* table, uint32_t words) override;
  HRESULT ReadRegister(uint16_t reg, uint16_t* value) override;
  HRESULT WriteRegBulk(const uint16_t* pairs, uint32_t bytes) override;
  HRESULT RegisterRequest(uint8_t request, uint16_t reg, uint16_t value, uint8_t* legacy_reply) override;
  HRESULT WriteCcdReg32(uint16_t reg, uint32_t value) override;
  HRESULT StreamReset() override;
  HRESULT VendorOut(uint8_t request, uint16_t value, uint16_t index, const void* data, uint32_t length) override;
  HRESULT VendorIn(uint8_t request, uint16_t value, uint16_t index, void* data, uint32_t length,
                   uint32_t* transferred) override;
  int32_t ReadEeprom(uint32_t address, void* buffer, uint32_t length) override;
  int32_t WriteEeprom(uint32_t address, const void* buffer, uint32_t length) override;
  uint16_t Revision() override;
  uint8_t FeatureLevel() override;

 private:
  CUsb& usb_;
};

}  // namespace ostrel
