// The group-1 opens as rows of the one open form (open_form.h): family A's row data
// (chip-id register, poll, firmware byte, version register) and the generic CMOS
// rows' fixed form.
#pragma once

#include <cstdint>

#include "models/frame/open_form.h"
#include "win/hresult.h"

namespace ostrel {

class CUsb;

struct ChipIdPoll {
  uint16_t chip_id = 0;
  uint32_t interval_ms = 100;      // wait before every read
  uint32_t mismatch_wait_ms = 0;   // further wait after a mismatch
  uint32_t max_reads = 0;          // 0: only the time limit ends the wait
};

// The device open of a family-A model: the USB open with its start-up request, the
// chip-id wait (2000 ms), then, where the model has them, the firmware byte (request
// 0x10, kept by the USB base) and the version word, whose read's result is the answer.
struct FamilyAOpen {
  uint16_t chip_reg;
  ChipIdPoll poll;
  bool reads_feature_byte = false;
  uint16_t version_reg = 0;  // 0: the version is read on every call instead
};
HRESULT OpenFamilyA(CUsb& usb, const FamilyAOpen& open, uint16_t& version);

// The generic CMOS rows: the USB open without its start-up request, the FPGA identity
// at 0xFFFF every 50 ms (2000 ms, at most 30 reads), then the version word by the
// same request.
extern const OpenForm kGenericCmosOpen;
HRESULT OpenGenericCmos(CUsb& usb, uint16_t chip_id, uint16_t& version);

}  // namespace ostrel
