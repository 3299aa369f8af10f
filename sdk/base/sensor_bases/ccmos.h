// CCmos: the sensor base of CMOS models that read and write their registers with
// their own request codes (slots 161 and 162), and CCcd, the base of CCD models with
// an analog front end.
#pragma once

#include "base/usb/cusb.h"

namespace ostrel {

class CCmos : public CUsb {
 public:
  using CUsb::CUsb;
  ~CCmos() override = default;

  virtual uint8_t GetReadRequest() { return 0x0A; }   // 161: register reads
  virtual uint8_t GetWriteRequest() { return 0x0B; }  // 162: CmosRegWrite and its table form
};

class CCcd : public CUsb {
 public:
  using CUsb::CUsb;
  ~CCcd() override = default;

  // Set by drivers whose front end takes the packed 5-byte register form.
  uint8_t m_packed_afe = 0;
};

}  // namespace ostrel
