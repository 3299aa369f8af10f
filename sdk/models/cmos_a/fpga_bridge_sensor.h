// Sensors that the host reaches only through the camera's FPGA: every sensor register
// write is one bWriteFPGA (request 0x0D) to a bridge register 0x1000-0x1006, whose value
// carries the sensor's 8-bit register in its high byte and the register's value in its
// low byte. Each bridge register reaches its own group of sensor registers, so one 8-bit
// address through two bridge registers is two different sensor registers.
//
// Tables are rows {FPGA register, value} written one by one with bWriteFPGA; a row with
// register 0xFFFF is a host wait of `value` ms. Computed lists are HwLists of FPGA rows
// (their target is not sent) written the same way.
//
// Not locked: the caller serialises, as for the requests underneath.
#pragma once

#include <cstdint>
#include <span>

#include "base/usb/cusb.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_a {

inline constexpr uint16_t kFpgaWaitRow = 0xFFFF;

struct FpgaRow {
  uint16_t reg;
  uint16_t value;
  friend bool operator==(const FpgaRow&, const FpgaRow&) = default;
};

// The bridge word of sensor register `sensor_reg` = `value`.
constexpr uint16_t BridgeWord(uint8_t sensor_reg, uint8_t value) { return uint16_t(sensor_reg << 8 | value); }
// A sensor write through bridge register `bridge` (0x1000-0x1006).
constexpr FpgaRow BridgeRow(uint16_t bridge, uint8_t sensor_reg, uint8_t value) {
  return {bridge, BridgeWord(sensor_reg, value)};
}
constexpr FpgaRow FpgaWait(uint16_t ms) { return {kFpgaWaitRow, ms}; }

// The same write appended to a computed list.
inline HwList& Bridge(HwList& list, uint16_t bridge, uint8_t sensor_reg, uint32_t value) {
  return list.Fpga(bridge, BridgeWord(sensor_reg, uint8_t(value)));
}

// The rows one by one (bWriteFPGAList); the first failed write ends them and is answered.
HRESULT WriteFpgaRows(CUsb& usb, std::span<const FpgaRow> rows);
// A computed list's rows the same way (a Wait row is a host wait).
HRESULT WriteFpgaList(CUsb& usb, const HwList& list);
// A computed list's rows as single writes that all go out: the first failure is answered.
HRESULT WriteFpgaEach(CUsb& usb, const HwList& list);

}  // namespace ostrel::models::cmos_a
