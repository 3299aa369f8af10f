// Cooler, fan and cooler-voltage sequences of the Sony sensor bases. The CMOS base
// drives 16-bit FPGA registers; the CCD base's registers are 32 bits wide (two halves
// by requests 0x0D and 0x0E). The waits between steps are the camera's settling
// times. Callers serialise (the pipeline base's busy flag around cooler changes).
//
// The cooler-mode byte belongs to the sensor base; SetFpgaReg stores into it and
// ReadRegisterPrimed skips its priming writes while it is set.
#pragma once

#include <cstdint>

#include "base/sensor/register_port.h"

namespace ostrel {

// Sleep 20 ms, store `value` as the cooler-mode byte, write `reg` = value, sleep 100 ms.
HRESULT SetFpgaReg(RegisterPort& port, uint8_t& cooler_mode, uint8_t value, uint16_t reg);

// CSonyCmos slot 35.
HRESULT SonyCmosSetFanSpeed(RegisterPort& port, uint8_t& cooler_mode, int32_t speed);
// CSonyCmos slot 83: the primed read of 0x7200 (legacy firmware) or 0x4600.
int32_t SonyCmosGetTecVoltage(RegisterPort& port, uint8_t cooler_mode);

// 32-bit register 0x2700 = value, then sleep 100 ms.
HRESULT SetCcdCoolerByte(RegisterPort& port, uint8_t value);
// CSonyCcd slots 33, 34, 35, 83.
HRESULT SonyCcdSetTecEnable(RegisterPort& port, int32_t on);
HRESULT SonyCcdSetTECTarget(RegisterPort& port, int16_t target);
uint32_t SonyCcdFanDuty(int32_t speed);
HRESULT SonyCcdSetFanSpeed(RegisterPort& port, int32_t speed);
// Register 0x8000 primed twice, then 4 bytes big-endian; -1 on failure.
int32_t SonyCcdGetTecVoltage(RegisterPort& port);
// CSonyCcd slot 143: bytes 2, 3 of register 0xFFF0; E_NOTIMPL when the camera
// answers 0x99 in all four bytes (no FPGA version).
HRESULT SonyCcdReadFpgaVersion(RegisterPort& port, uint16_t* version);

}  // namespace ostrel
