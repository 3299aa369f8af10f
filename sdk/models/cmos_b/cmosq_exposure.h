// Exposure of the CmosQ cameras: an exposure time in microseconds turned into the
// sensor's coarse integration rows. Most rows take one rounded division, rows =
// (t x c + D / 2) / D in 64 bits, with a clock factor c (pixel clocks per microsecond)
// and a row divisor D (pixel clocks per row) chosen by the row's column below; CmosQ05
// derives D from its blanking, CmosQ15 divides in double precision and CmosQ17 switches
// between two clock sets.
//
// A still capture re-exposes through the same functions with a state whose speed is 0.
//
// Threads: pure functions over constant tables.
#pragma once

#include <array>
#include <cstdint>

#include "models/cmos_b/cmosq_state.h"
#include "models/cmos_b/cmosq_writes.h"

namespace ostrel::models::cmos_b {

// Row divisors by speed 0..5; faster levels take level 5's value.
using CmosQSpeedRow = std::array<uint16_t, 6>;

constexpr CmosQSpeedRow CmosQFlat(uint16_t d) { return {d, d, d, d, d, d}; }

// Which second value a reduced resolution has.
enum class CmosQDivisorAlt : uint8_t {
  kNone,     // r1_alt and r2_alt unused
  kBinning,  // r1_alt, r2_alt while binning (skipping takes r1, r2)
  kCrop,     // r1_alt while CmosQ03's moved crop is on
};

struct CmosQDivisorTable {
  CmosQSpeedRow r0{};
  CmosQSpeedRow r1{};
  CmosQSpeedRow r1_alt{};
  CmosQSpeedRow r2{};
  CmosQSpeedRow r2_alt{};
  uint16_t other = 0;  // any resolution index past 2
  CmosQDivisorAlt alt = CmosQDivisorAlt::kNone;
};

enum class CmosQExposureForm : uint8_t {
  kCommon,         // the rounded division below
  kByBlanking,     // CmosQ05: SetExpoTimeByBlanking
  kDoubleLine,     // CmosQ15: t x f / L in double precision, no rounding, no overflow rule
  kClockSwitched,  // CmosQ17: CmosQ17ExposureOf
};

enum class CmosQClockForm : uint8_t {
  kByIndex,     // base[r] + step x s
  kPllRatio,    // 12 x M / P of the speed's PLL table (CmosQ07-09, CmosQ18)
  kPllQuarter,  // three quarters of the speed's 0x0306 multiplier (CmosQ10, CmosQ12)
};

enum class CmosQDivisorForm : uint8_t {
  kTable,              // table[r][s]
  kLine,               // the line length L (16 bits)
  kLineBinDoubled,     // L, doubled in 16 bits while binning
  kWidthPlusBlanking,  // W + 2 x HB
};

struct CmosQExposureColumn {
  CmosQExposureForm form = CmosQExposureForm::kCommon;
  uint16_t coarse_reg = 0x3012;  // 0x3012 in the 16-bit map, 0x09 in the 8-bit map
  uint16_t extra_reg = 0;        // written 0 before the rows (page 0xF0 or upper word 0x08); 0 none
  bool extra_in_list = false;    // one list (both writes checked) rather than two single writes
  CmosQClockForm clock = CmosQClockForm::kByIndex;
  std::array<uint8_t, 4> clock_base = {48, 48, 48, 48};  // by r = 0, 1, 2, past 2
  uint8_t clock_step = 0;
  CmosQDivisorForm divisor = CmosQDivisorForm::kTable;
  const CmosQDivisorTable* table = nullptr;
};

inline constexpr CmosQDivisorTable kCmosQDivisorsQ01{.r0 = {3352, 1676, 3352, 3352, 3352, 3352},
                                                     .r1 = {3352, 1676, 3352, 3352, 3352, 3352},
                                                     .r2 = {3352, 1676, 3352, 3352, 3352, 3352},
                                                     .other = 3352};
inline constexpr CmosQDivisorTable kCmosQDivisorsQ02{
    .r0 = CmosQFlat(3896), .r1 = CmosQFlat(3896), .r2 = CmosQFlat(3896), .other = 3896};
inline constexpr CmosQDivisorTable kCmosQDivisorsE3{.r0 = {11472, 6336, 5736, 3468, 3168, 2868},
                                                    .r1 = {7376, 4388, 3688, 2494, 2194, 1844},
                                                    .r1_alt = {6072, 3736, 3036, 2168, 1868, 1518},
                                                    .r2 = CmosQFlat(2868),
                                                    .other = 2868,
                                                    .alt = CmosQDivisorAlt::kCrop};
inline constexpr CmosQDivisorTable kCmosQDivisorsE4{.r0 = {11472, 6336, 5736, 3468, 3168, 2868},
                                                    .r1 = {7376, 4388, 3688, 2494, 2194, 1844},
                                                    .r2 = {4472, 2936, 2236, 1768, 1468, 1118},
                                                    .other = 2868};
inline constexpr CmosQDivisorTable kCmosQDivisorsE6{.r0 = {13264, 7232, 6632, 3916, 3616, 3316},
                                                    .r1 = {8272, 4836, 4136, 2718, 2418, 2068},
                                                    .r2 = {4920, 3160, 2460, 1880, 1580, 1230},
                                                    .other = 3316};
inline constexpr CmosQDivisorTable kCmosQDivisorsQ07{.r0 = CmosQFlat(3528),
                                                     .r1 = CmosQFlat(2544),
                                                     .r1_alt = CmosQFlat(5016),
                                                     .r2 = CmosQFlat(1648),
                                                     .r2_alt = CmosQFlat(4008),
                                                     .other = 3528,
                                                     .alt = CmosQDivisorAlt::kBinning};
inline constexpr CmosQDivisorTable kCmosQDivisorsQ12{.r0 = CmosQFlat(9000),
                                                     .r1 = CmosQFlat(3600),
                                                     .r1_alt = CmosQFlat(4500),
                                                     .r2 = CmosQFlat(2000),
                                                     .r2_alt = CmosQFlat(3000),
                                                     .other = 9000,
                                                     .alt = CmosQDivisorAlt::kBinning};
// Also the line lengths CmosQ16's speed writes (its skipping columns).
inline constexpr CmosQDivisorTable kCmosQDivisorsE16{.r0 = {9600, 8600, 8200, 8000, 7800, 7600},
                                                     .r1 = {5000, 4800, 4600, 4400, 4200, 4000},
                                                     .r1_alt = {10000, 9600, 9200, 8800, 8400, 8000},
                                                     .r2 = {3000, 2800, 2600, 2400, 2200, 2000},
                                                     .r2_alt = {6000, 5600, 5200, 4800, 4400, 4000},
                                                     .other = 7600,
                                                     .alt = CmosQDivisorAlt::kBinning};

inline constexpr auto kCmosQExposureColumns = [] {
  constexpr CmosQExposureColumn kPllRows{.coarse_reg = 0x09,
                                         .extra_reg = 0x08,
                                         .clock = CmosQClockForm::kPllRatio,
                                         .divisor = CmosQDivisorForm::kWidthPlusBlanking};
  constexpr CmosQExposureColumn kLineBinned{.divisor = CmosQDivisorForm::kLineBinDoubled};
  constexpr CmosQExposureColumn kPllListRow{.coarse_reg = 0x09,
                                            .extra_reg = 0x08,
                                            .extra_in_list = true,
                                            .clock = CmosQClockForm::kPllRatio,
                                            .divisor = CmosQDivisorForm::kWidthPlusBlanking};
  constexpr auto rows = std::to_array<CmosQExposureColumn>({
      {.coarse_reg = 0x09, .extra_reg = 0xF0, .clock_base = {24, 24, 24, 24}, .table = &kCmosQDivisorsQ01},  // Q01
      {.coarse_reg = 0x09,
       .extra_reg = 0xF0,
       .clock_base = {12, 12, 12, 12},
       .clock_step = 6,
       .table = &kCmosQDivisorsQ02},                                      // Q02
      {.coarse_reg = 0x09, .table = &kCmosQDivisorsE3},                   // Q03
      {.coarse_reg = 0x09, .table = &kCmosQDivisorsE4},                   // Q04
      {.form = CmosQExposureForm::kByBlanking, .coarse_reg = 0x09},       // Q05
      {.coarse_reg = 0x09, .table = &kCmosQDivisorsE6},                   // Q06
      {.coarse_reg = 0x09,
       .extra_reg = 0x08,
       .clock = CmosQClockForm::kPllRatio,
       .table = &kCmosQDivisorsQ07},                                            // Q07
      kPllRows, kPllRows,                                                 // Q08, Q09
      {.clock = CmosQClockForm::kPllQuarter, .divisor = CmosQDivisorForm::kLine},  // Q10
      {.clock_base = {48, 48, 60, 48}, .divisor = CmosQDivisorForm::kLineBinDoubled},  // Q11
      {.clock = CmosQClockForm::kPllQuarter, .table = &kCmosQDivisorsQ12},  // Q12
      kLineBinned, kLineBinned,                                           // Q13, Q14
      {.form = CmosQExposureForm::kDoubleLine},                           // Q15
      {.table = &kCmosQDivisorsE16},                                      // Q16
      {.form = CmosQExposureForm::kClockSwitched},                        // Q17
      kPllListRow,                                                        // Q18
  });
  static_assert(rows.size() == kCmosQRows, "one column per row");
  return rows;
}();

// Binning: a reduced resolution (1 or 2) read with the bin mode.
constexpr bool CmosQBinning(const CmosQState& s) { return (s.index == 1 || s.index == 2) && !s.skipping; }

// The common form's clock factor c and row divisor D for the state (rows of the common
// form only; 0 for the others).
uint32_t CmosQClockFactor(const CmosQState& state);
uint64_t CmosQRowDivisor(const CmosQState& state);

// The exposure writes of `state.row` for `time_us`: [extra write] coarse rows. The rows
// register answers the operation; two single writes drop the first one's failure, a list
// ends on it. CmosQ17 answers nothing here (CmosQ17ExposureOf).
CmosWrites CmosQExposureWrites(const CmosQState& state, uint32_t time_us);
// The time the rows CmosQExposureWrites programs for `time_us` expose, in whole
// microseconds: the 16-bit rows x D / c in the common form, `time_us` in the others.
uint32_t CmosQExposedTime(const CmosQState& state, uint32_t time_us);

// CmosQ05: row = max(Dmin, H + E + W) (E, Dmin = 369, 647 / 695, 1305 / 1013, 1947 at
// r = 0 / 1 / 2 and above), x4 at speed 0 and x2 at 1 and 2; rows = (48 t + row / 2) /
// row, 0 when the quotient passes 32 bits; 0x09 = rows.
CmosWrites SetExpoTimeByBlanking(const CmosQState& state, uint32_t time_us);

// CmosQ17's exposure without the clock-set switch. `long_exposure` is the state the time
// asks for (t > 89,000,000 us): when it differs from state.long_exposure the driver stops
// the stream, applies the sensor timing of the new set, restarts the stream and computes
// this again over the state that timing left (its line length). `line` is the line length
// the sensor must run at and `write_line` whether it differs from the last one written.
struct CmosQ17Exposure {
  bool long_exposure = false;
  uint32_t rows = 0;
  uint32_t line = 0;
  bool write_line = false;
  friend bool operator==(const CmosQ17Exposure&, const CmosQ17Exposure&) = default;
};
inline constexpr uint32_t kCmosQ17LongAbove = 89'000'000;
inline constexpr uint16_t kCmosQ17StretchedLine = 0xFFFE;

CmosQ17Exposure CmosQ17ExposureOf(const CmosQState& state, uint32_t time_us);
// 0x300C = line when it changes, then 0x3012 = rows. The line write ends the list on
// failure: the driver stores it as written only when it went out.
CmosWrites CmosQ17ExposureWrites(const CmosQ17Exposure& e);

}  // namespace ostrel::models::cmos_b
