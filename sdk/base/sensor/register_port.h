// RegisterPort: the register and request forms the sensor service routines and the
// I/O mix-in use. The USB base binds it to its vendor requests; tests bind it to a
// recording fake. Register forms follow the device's framing (scrambling, the
// one-byte IN form on legacy firmware); the routines above only say what to send.
//
// Not locked: the caller serialises, as for the requests underneath.
#pragma once

#include <cstdint>

#include "win/hresult.h"

namespace ostrel {

class RegisterPort {
 public:
  // One 16-bit register through request 0x0B.
  virtual HRESULT WriteRegister(uint16_t reg, uint16_t value) = 0;
  // (register, value) pairs, `words` u16 words; register 0xFFFF sleeps value ms.
  virtual HRESULT WriteRegisterList(const uint16_t* table, uint32_t words) = 0;
  // One 16-bit register read (request 0x0A).
  virtual HRESULT ReadRegister(uint16_t reg, uint16_t* value) = 0;
  // Request 0xDA: (register, value) pairs, `bytes` long, sent as the camera runs them.
  virtual HRESULT WriteRegBulk(const uint16_t* pairs, uint32_t bytes) = 0;
  // A scrambled register write with another request code (0x91 and the like). On
  // legacy firmware the one byte answered lands in `legacy_reply` when given.
  virtual HRESULT RegisterRequest(uint8_t request, uint16_t reg, uint16_t value, uint8_t* legacy_reply) = 0;
  // 32-bit CCD register: high half by 0x0D, low half by 0x0E.
  virtual HRESULT WriteCcdReg32(uint16_t reg, uint32_t value) = 0;
  // Request 0x2A: reset the camera's frame stream.
  virtual HRESULT StreamReset() = 0;
  // Plain vendor requests. `transferred` (optional) gets the byte count.
  virtual HRESULT VendorOut(uint8_t request, uint16_t value, uint16_t index, const void* data,
                            uint32_t length) = 0;
  virtual HRESULT VendorIn(uint8_t request, uint16_t value, uint16_t index, void* data, uint32_t length,
                           uint32_t* transferred) = 0;
  // Device storage with the model's request codes: bytes transferred or a failure.
  virtual int32_t ReadEeprom(uint32_t address, void* buffer, uint32_t length) = 0;
  virtual int32_t WriteEeprom(uint32_t address, const void* buffer, uint32_t length) = 0;
  // Firmware revision (bcdDevice); below 256 is legacy firmware.
  virtual uint16_t Revision() = 0;
  // The feature-level byte the driver read at initialisation (0 before).
  virtual uint8_t FeatureLevel() = 0;

 protected:
  ~RegisterPort() = default;
};

inline constexpr uint16_t kSleepMarker = 0xFFFF;  // register of a table entry that sleeps

}  // namespace ostrel
