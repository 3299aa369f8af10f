// Register forms over CUsb::VenReq: scrambled 16-bit writes and reads, FPGA, CCD
// 32-bit, sensor windows, AFE (plain and packed), register tables and bulk tables.
//
// Scrambled forms XOR the request key of the open's token into value and index. On
// legacy firmware (revision below 256) register writes are IN requests with a
// one-byte data stage instead of OUT requests without data.
#pragma once

#include <cstdint>

#include "base/sensor/register_port.h"
#include "base/usb/cusb.h"
#include "win/clock.h"

namespace ostrel {

// A scrambled register write with any request code (0x0B, 0x91 and the like). On
// legacy firmware its one-byte IN stage starts as *legacy_byte (0 when null) and the
// camera's answer lands there.
HRESULT WriteScrambled(CUsb* usb, uint8_t request, uint16_t reg, uint16_t value, uint8_t* legacy_byte = nullptr);

// The one walker of register tables: `words` table words of {register, value} pairs,
// a register equal to `sleep_marker` sleeping value ms instead of a write; stops at
// the first failing write and answers it.
template <class Word, class Write>
HRESULT WalkRegisterTable(const Word* table, uint32_t words, Word sleep_marker, Write write) {
  for (uint32_t i = 0; i + 1 < words; i += 2) {
    if (table[i] == sleep_marker) {
      win::SleepMs(uint32_t(table[i + 1]));
      continue;
    }
    const HRESULT hr = write(table[i], table[i + 1]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
inline constexpr uint32_t kSleepMarker32 = 0x0000FFFF;

HRESULT WriteRegister(CUsb* usb, uint16_t reg, uint16_t value);
HRESULT WriteRegisterList(CUsb* usb, const uint16_t* table, uint32_t words);
HRESULT SetSampleDepth(CUsb* usb, uint8_t byte, uint16_t value);
HRESULT SetSensorMode(CUsb* usb, uint8_t byte, uint16_t value);
HRESULT WriteSensorReg8(CUsb* usb, uint16_t reg, uint8_t value);
HRESULT WriteSensorRegShortAddr(CUsb* usb, uint8_t reg, uint16_t value);
HRESULT WriteSensorRegPair(CUsb* usb, uint16_t reg, uint16_t value);
HRESULT bWriteFPGA(CUsb* usb, uint16_t reg, uint16_t value);
HRESULT WriteCcdFpgaReg(CUsb* usb, uint16_t reg, uint16_t value);
HRESULT WriteCcdReg32(CUsb* usb, uint16_t reg, uint32_t value);
HRESULT WriteSonyI2C(CUsb* usb, uint16_t reg, uint16_t value);
HRESULT WriteAfeReg(CUsb* usb, uint16_t reg, uint32_t value);
HRESULT WriteAfeRegPacked(CUsb* usb, uint16_t reg, uint32_t value);
HRESULT bWriteRegBulk(CUsb* usb, uint32_t bytes, const uint16_t* table);
HRESULT bWriteHwBulk(CUsb* usb, uint32_t bytes, const uint16_t* table);

// Table forms of the single writes (16-bit tables; the CCD form 32-bit).
HRESULT bWriteFPGAList(CUsb* usb, const uint16_t* table, uint32_t words);
HRESULT WriteCcdFpgaRegList(CUsb* usb, const uint16_t* table, uint32_t words);
HRESULT WriteSensorReg8List(CUsb* usb, const uint16_t* table, uint32_t words);
HRESULT WriteSensorRegPairList(CUsb* usb, const uint16_t* table, uint32_t words);
HRESULT WriteSonyI2CList(CUsb* usb, const uint16_t* table, uint32_t words);
HRESULT WriteCcdReg32List(CUsb* usb, const uint32_t* table, uint32_t words);

HRESULT ReadRegister(CUsb* usb, uint16_t reg, uint16_t* value);
HRESULT bReadFPGA(CUsb* usb, uint16_t reg, uint16_t* value);
HRESULT ReadCcdReg32(CUsb* usb, uint16_t reg, uint32_t* value);

}  // namespace ostrel
