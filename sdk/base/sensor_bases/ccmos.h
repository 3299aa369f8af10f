// CCmos: the sensor base of CMOS models that read and write their registers with
// their own request codes (slots 161 and 162), and CCcd, the base of CCD models with
// an analog front end.
#pragma once

#include "base/usb/cusb.h"
#include "base/usb/vendor_request.h"

namespace ostrel {

class CCmos : public CUsb {
 public:
  using CUsb::CUsb;
  ~CCmos() override = default;

  virtual uint8_t GetReadRequest() { return 0x0A; }   // 161: register reads
  virtual uint8_t GetWriteRequest() { return 0x0B; }  // 162: CmosRegWrite and its table form

  // A scrambled register write with the model's own write request.
  HRESULT CmosRegWrite(uint16_t reg, uint16_t value) { return WriteScrambled(this, GetWriteRequest(), reg, value); }
  HRESULT CmosRegWriteList(const uint16_t* table, uint32_t words) {
    return WalkRegisterTable<uint16_t>(table, words, kSleepMarker,
                                       [this](uint16_t r, uint16_t v) { return CmosRegWrite(r, v); });
  }
};

class CCcd : public CUsb {
 public:
  using CUsb::CUsb;
  ~CCcd() override = default;

  // Set by drivers whose front end takes the packed 5-byte register form.
  uint8_t m_packed_afe = 0;

  // The front-end write in the form this driver's front end takes.
  HRESULT WriteAfeReg(uint16_t reg, uint32_t value) {
    return m_packed_afe != 0 ? ostrel::WriteAfeRegPacked(this, reg, value) : ostrel::WriteAfeReg(this, reg, value);
  }
};

}  // namespace ostrel
