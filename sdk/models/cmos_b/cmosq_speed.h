// Readout speed of the CmosQ cameras: what SetSpeedInternal sends for a speed level, and
// the line length it leaves behind where the exposure divides by it (CmosQ15).
//
// CmosQ05, CmosQ11, CmosQ13, CmosQ14 and CmosQ17 have no SetSpeedInternal: their speed is
// stored and reaches the sensor with the next region write (DeferSpeedToRegion), so
// CmosQSpeedWrites answers no writes for them and CmosQDefersSpeed tells them apart.
//
// Every list here ends on its first failing write, CmosQ02-Q04, Q06 and Q15 included (they
// used to answer success whatever their writes returned); only CmosQ10's standby and
// multiplier writes are single writes whose failure its stream-on write supersedes.
//
// Threads: pure functions over constant tables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "models/cmos_b/cmosq_state.h"
#include "models/cmos_b/cmosq_writes.h"

namespace ostrel::models::cmos_b {

struct CmosQSpeed {
  CmosWrites writes;
  // The line length the driver stores once the writes succeeded (CmosQ15 only).
  std::optional<uint32_t> line;
};

enum class CmosQSpeedForm : uint8_t {
  kDeferred,       // no SetSpeedInternal: the region write carries the speed
  kVendorIndex,    // CmosQ01: vendor request 0x0A, index 3 (fast) or 2 (slow)
  kPairTable,      // CmosQ02: 0x66/0x67 by level, then 50 ms
  kBlankingClock,  // CmosQ03, Q04, Q06: 0x05/0x06 blanking by resolution, 0x0A clock
  kPllList,        // CmosQ07-09, Q18: 0x10-0x12 with the M, P table
  kPllSingles,     // CmosQ10: standby, 0x0306, stream as single writes
  kPllListed,      // CmosQ12: the same as one list
  kLineTable,      // CmosQ15: table S15 to 0x300C
  kLineList,       // CmosQ16: 0x0306 = 0x20 and E16's skipping column to 0x300C
};

struct CmosQSpeedColumn {
  CmosQSpeedForm form = CmosQSpeedForm::kDeferred;
  bool r2_as_r1 = false;  // kBlankingClock: index 2 takes index 1's blanking
  // kPllSingles, kPllListed: 0x0306 = (s + offset[r]) x 8 (r = 0, 1, 2, past 2).
  std::array<uint8_t, 4> pll_offset = {2, 2, 2, 2};
};

inline constexpr auto kCmosQSpeedColumns = [] {
  using F = CmosQSpeedForm;
  constexpr CmosQSpeedColumn kDeferred{};
  constexpr CmosQSpeedColumn kPll{.form = F::kPllList};
  constexpr CmosQSpeedColumn kBlanking3{.form = F::kBlankingClock, .r2_as_r1 = true};
  constexpr auto rows = std::to_array<CmosQSpeedColumn>({
      {.form = F::kVendorIndex},                                  // Q01
      {.form = F::kPairTable},                                    // Q02
      {.form = F::kBlankingClock},                                // Q03
      kBlanking3,                                                 // Q04
      kDeferred,                                                  // Q05
      kBlanking3,                                                 // Q06
      kPll, kPll, kPll,                                           // Q07-Q09
      {.form = F::kPllSingles, .pll_offset = {2, 6, 6, 6}},       // Q10
      kDeferred,                                                  // Q11
      {.form = F::kPllListed},                                    // Q12
      kDeferred, kDeferred,                                       // Q13, Q14
      {.form = F::kLineTable},                                    // Q15
      {.form = F::kLineList},                                     // Q16
      kDeferred,                                                  // Q17
      kPll,                                                       // Q18
  });
  static_assert(rows.size() == kCmosQRows, "one column per row");
  return rows;
}();

// True for the rows whose speed waits for the region write.
bool CmosQDefersSpeed(uint8_t row);

// CmosQ07-09, Q18's PLL setting (0x11 = M x 256 + 1, 0x12 = P - 1) for resolution r and
// level s; levels past 6 take M 16, P 4.
struct CmosQPll {
  uint8_t m = 0;
  uint8_t p = 0;
};
CmosQPll CmosQPllOf(uint8_t index, uint16_t level);
// CmosQ10, Q12: the 0x0306 multiplier of the state's row at `level`.
uint16_t CmosQPllMultiplier(const CmosQState& state, uint16_t level);

// CmosQ15's line length from table S15 for the device flag, level and resolution (4500
// past level 5 or index 2), doubled in 16 bits while binning with the flag set.
uint32_t CmosQ15SpeedLine(const CmosQState& state, uint16_t level);

// SetSpeedInternal of `state.row` at `level` (the state's own speed is the old one).
CmosQSpeed CmosQSpeedWrites(const CmosQState& state, uint16_t level);

// Sends the speed's writes; only when all went out is its line length stored in
// `state.line`. Answers the first failing write, else S_OK.
HRESULT SendCmosQSpeed(CCmos& cam, const CmosQSpeed& speed, CmosQState& state);

}  // namespace ostrel::models::cmos_b
