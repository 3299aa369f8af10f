// The sensor bases of the Sony sensor families: CSony (an intermediate base without
// slots of its own), CSonyCmos and CSonyCcd. They differ from CUsb only in the
// cooler, fan and cooler-voltage slots; they own no resources.
#pragma once

#include "base/usb/cusb.h"

namespace ostrel {

class CSony : public CUsb {
 public:
  using CUsb::CUsb;
};

// 16-bit FPGA registers; the cooler-mode byte turns the primed reads off while the
// cooler is being driven.
class CSonyCmos : public CSony {
 public:
  using CSony::CSony;
  ~CSonyCmos() override = default;

  HRESULT SetFanSpeed(int32_t speed) override;  // 35
  int32_t GetTecVoltage() override;             // 83

  uint8_t m_cooler_mode = 0;
};

// 32-bit CCD registers (two halves by requests 0x0D and 0x0E).
class CSonyCcd : public CSony {
 public:
  using CSony::CSony;
  ~CSonyCcd() override = default;

  HRESULT SetTecEnable(int32_t on) override;             // 33
  HRESULT SetTECTarget(int16_t target) override;         // 34
  HRESULT SetFanSpeed(int32_t speed) override;           // 35
  int32_t GetTecVoltage() override;                      // 83
  HRESULT ReadFpgaVersion(uint16_t* version) override;   // 143
};

}  // namespace ostrel
