// The start-up of the CSonyCcd cameras CcdB01-CcdB23 over their rows
// (ccd_b_start_rows.h): the chip check at open, the sensor identification the start-up
// polls for, the clock and mode set-up, the timing and window tables of a resolution,
// the settle pause and the stop. CcdB03 has a start-up of its own on 16-bit registers:
// its row says so (form kOwn) and answers nothing here.
//
// The register traffic comes back as CcdWrites for SendCcdWrites; the identification
// polls the camera itself. Nothing here changes the driver's state: the new values come
// back beside the writes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "models/ccd/ccd_b_start_rows.h"
#include "models/ccd/ccd_b_state.h"
#include "models/common/ccd_writes.h"
#include "win/hresult.h"

namespace ostrel {
class CUsb;
}

namespace ostrel::models::ccd {

// ---- Chip check at open ------------------------------------------------------------

// Opens the device and waits for the row's chip identity with the frame row's open form
// (32-bit register 0xFFFF, only 00 00 99 28 matches, 2000 ms, the trace-mask bit
// 0x80000 accepting any answer). S_OK, the USB open's failure, or E_GEN_FAILURE.
HRESULT CheckCcdBChipAtOpen(CUsb& usb, uint8_t row);

// ---- Sensor identification -----------------------------------------------------------

// What the identification leaves for the state and the set-up.
struct CcdBIdentified {
  uint32_t answer = 0;
  uint8_t answer_at = 0;      // the answer's place in the row's list
  uint16_t chip_variant = 0;  // rows 12, 18: 1 after 0x99281285; else the state's
  uint32_t fpga_version = 0;  // rows 17, 19: register 0xFFF0; a failed read keeps the state's
  bool fpga_version_read = false;
};

// Writes the identification value, then polls the register (as a 32-bit register) until
// one of the accepted answers comes; more than 3000 ms give up with the time-out line
// and E_GEN_FAILURE. A failed write is the answer. Then reads what the row keeps of its
// chip (FPGA version, chip variant). CcdB03 answers E_NOTIMPL.
HRESULT IdentifyCcdBSensor(CUsb& usb, const CcdBState& state, CcdBIdentified& out);

// ---- Clock and mode set-up -----------------------------------------------------------

// The set-up of the row's USB 3 record or of its other record, after `answer`.
CcdWrites CcdBSetupWrites(const CcdBState& state, uint32_t answer);

// ---- Resolution tables ---------------------------------------------------------------

// The writes of one resolution, in order. Each list ends at its first failure without
// stopping the next one, and nothing of them is reported.
struct CcdBResolution {
  bool has_tables = false;  // false: an index without tables; nothing written, state kept
  CcdWrites timing;         // the timing table (with CcdB15/16's extra entries)
  // 0x0563 = 0x46001 (its failure ignored) where the form has it, then the window table;
  // on sixth-form rows closed by 0x2800/0x2900.
  CcdWrites window;
  CcdWrites readout;  // fifth-form rows: 0x2800 (and 0x2900) as single writes, failures ignored
  CcdBState next;     // the state with the window table's values
};

// The tables of the state's resolution index (chip variant on the third form).
CcdBResolution CcdBResolutionWrites(const CcdBState& state);

// ---- Per-row start-up columns --------------------------------------------------------

// The row's columns; a row outside 1..23 answers CcdB03's "own" row.
const CcdBStartRow& CcdBStartRowOf(uint8_t row);

// Whether the start-up sets the default exposure of 10 000 us and pauses to settle.
inline bool HasCcdBDefaultExposure(uint8_t row) {
  return CcdBStartRowOf(row).settle_ms != 0;
}

// ---- Stop ----------------------------------------------------------------------------

// What the stop writes before it stops the frames: register 0x0000 = 3 (result ignored)
// on the rows whose frame stop form resets the sensor, then the 10 ms pause. Nothing for
// CcdB03, whose stop is its own.
CcdWrites CcdBStopWrites(uint8_t row);

}  // namespace ostrel::models::ccd
