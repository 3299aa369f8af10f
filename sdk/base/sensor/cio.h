// CIo: the I/O lines of a device part (opto-isolated and general-purpose lines,
// trigger, strobe and counter logic, and a serial channel carried over the I/O
// logic). The camera object finds it by a run-time cast of its handle; models
// without I/O lines have none. Every operation here answers E_NOTIMPL; the USB
// mix-in (CIoUsb) and the transports' device parts implement them.
//
// Slots, in order: 0 IoControl, 1 SetTriggerSourceStored, 2 UartWrite, 3 UartRead.
// Never deleted through a CIo pointer (the device object owns it), so the
// destructor is protected and not virtual.
#pragma once

#include <cstdint>

#include "win/hresult.h"

namespace ostrel {

class CIo {
 public:
  // Line, control type (odd: query into `out`; even: setting), value.
  virtual HRESULT IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out);
  // Remembers the trigger source without register traffic (restored at first open).
  virtual HRESULT SetTriggerSourceStored(uint8_t source);
  // Serial channel: bytes written / read, or a failure.
  virtual int32_t UartWrite(const uint8_t* bytes, uint16_t length);
  virtual int32_t UartRead(uint8_t* out, uint16_t length);

 protected:
  CIo() = default;
  ~CIo() = default;
};

}  // namespace ostrel
