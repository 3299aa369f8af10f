// The chip-id wait at open, shared by the model drivers:
// read the model's chip id until it answers the expected value, the global flag
// 0x80000 lets any answer through, or the camera gives up (2000 ms, or a read cap).
//
// The families differ only in parameters: family A reads FPGA register 0xFF00 (0xFFFF
// on one row) every 100 ms, one row waits a further 30 ms after a mismatch; the
// generic CMOS family reads by FPGA request every 50 ms with at most 30 reads; the
// I/O family polls every 10 ms.
#pragma once

#include <cstdint>
#include <functional>

#include "win/hresult.h"

namespace ostrel {

class CUsb;

struct ChipIdPoll {
  uint16_t chip_id = 0;
  uint32_t interval_ms = 100;      // wait before every read
  uint32_t mismatch_wait_ms = 0;   // further wait after a mismatch
  uint32_t max_reads = 0;          // 0: only the time limit ends the wait
};

inline constexpr uint32_t kChipIdGiveUpMs = 2000;

// Runs the wait with `read` answering the value read (0 for a failed read). S_OK when
// the chip id was seen (or accepted), E_GEN_FAILURE when the camera never answered it.
HRESULT PollChipId(const ChipIdPoll& poll, const std::function<uint16_t()>& read);

// The chip-id reads; a failed read answers 0. Family A reads an FPGA register
// (request 0x0A); the generic CMOS rows read FPGA register 0xFFFF by request 0x0C,
// whose answer only counts with its status byte 8.
uint16_t ChipIdByRegister(CUsb& usb, uint16_t reg);
uint16_t ChipIdByFpgaRead(CUsb& usb);

// The device open of a family-A model: the USB open with its start-up request, the
// chip-id wait, then, where the model has them, the firmware byte (request 0x10,
// kept by the USB base) and the version word, whose read's result is the answer.
struct FamilyAOpen {
  uint16_t chip_reg;
  ChipIdPoll poll;
  bool reads_feature_byte = false;
  uint16_t version_reg = 0;  // 0: the version is read on every call instead
};
HRESULT OpenFamilyA(CUsb& usb, const FamilyAOpen& open, uint16_t& version);

// The device open of the generic CMOS rows: the USB open without its start-up
// request, the chip-id wait (50 ms, at most 30 reads), then the version word.
HRESULT OpenGenericCmos(CUsb& usb, uint16_t chip_id, uint16_t& version);

}  // namespace ostrel
