// Analog gain of the CmosQ cameras: the gain code mappers of their sensors and, per row,
// which mapper, which colour factors and which register list carry a gain in percent.
// The colour registers take code(p) on both greens and code(p x kB) and code(p x kR) on
// blue and red; gains below 100 % count as 100 % before any of it.
//
// Threads: pure functions over constant tables.
#pragma once

#include <array>
#include <cstdint>

#include "models/cmos_b/cmosq_state.h"
#include "models/cmos_b/cmosq_writes.h"
#include "models/common/gain_to_code.h"

namespace ostrel::models::cmos_b {

// Each mapper scales the percentage (v = p x k / 100, integer) and picks the segment v
// falls in; 0 and everything past the last segment give the code of unity gain.
// v = p x 44 / 100: 1-127 v; 128-255 128 + v/2; 256-511 384 + v/4; else 44.
uint16_t GainCode44(uint16_t percent);
// v = p x 40 / 100, the segments of GainCode44; else 40.
uint16_t GainCode40(uint16_t percent);
// v = p x 15 / 100: 1-63 v; 64-127 64 + v/2; else 15 (the register adds 0x100).
uint16_t GainCode15(uint16_t percent);
// v = p x 12 / 100: 8-63 v; 64-119 64 + v/2; else 12 (the register adds 0x100).
uint16_t GainCode12(uint16_t percent);
// v = p x 68 / 100: 1-127 0x400 + v; 128-255 0x480 + v/2; 256-511 0x580 + v/4; else 0x444.
uint16_t GainCode68(uint16_t percent);
// v = p x 48 / 100: 1-127 0x2000 + v; 128-255 0x2080 + v/2; 256-511 0x2180 + v/4;
// 512-1023 0x2380 + v/8; else 0x2030.
uint16_t GainCode48(uint16_t percent);
// The multiplier-stage code of the 14 MP sensor (0x1000 + v, 0x2000 + v/2, 0x3000 + v/3,
// 0x4000 + v/4 below 127, 254, 381, 508 of v = p x 105 / 100; else 0x007F).
uint16_t GainToMultiplierCode(uint16_t percent);
// CmosQ17's gain step 0..7: 0 below 125 %, then 200, 250, 400, 500, 800, 1000.
uint8_t GainToStep7(uint16_t percent);

// One row's gain: mapper, colour factors in thousandths (blue = p x blue_permille / 1000,
// truncated) and the list's form. Rows with kB = kR = 1000 write one code four times.
struct CmosQGainColumn {
  uint16_t (*mapper)(uint16_t) = nullptr;  // null: the row has its own gain (CmosQ17)
  uint16_t code_base = 0;                  // added to every code (0x100 on the 15/12 mappers)
  uint16_t blue_permille = 1000;
  uint16_t red_permille = 1000;
  bool page_select = false;  // 0xF0 = 0 first: the gains sit on page 0
  bool wide_map = false;     // 16-bit map: 0x3056-0x305C inside the grouped-parameter hold
};

inline constexpr auto kCmosQGainColumns = [] {
  constexpr CmosQGainColumn kGreen15{.mapper = GainCode15, .code_base = 0x100};
  constexpr CmosQGainColumn kColour12{.mapper = GainCode12, .code_base = 0x100, .blue_permille = 1410, .red_permille = 1420};
  constexpr CmosQGainColumn kSensor2Exx{.mapper = cmos_a::GainToCode,
                                        .blue_permille = 1150, .red_permille = 1580, .wide_map = true};
  constexpr auto rows = std::to_array<CmosQGainColumn>({
      {.mapper = GainCode44, .blue_permille = 1410, .red_permille = 1380, .page_select = true},  // Q01
      {.mapper = GainCode40, .blue_permille = 1220, .red_permille = 1380, .page_select = true},  // Q02
      kGreen15, kGreen15, kGreen15, kGreen15,                                                    // Q03-Q06
      {.mapper = GainCode12, .code_base = 0x100},                                                // Q07
      kColour12, kColour12,                                                                      // Q08, Q09
      {.mapper = GainCode68, .blue_permille = 1250, .red_permille = 1350, .wide_map = true},     // Q10
      kSensor2Exx,                                                                               // Q11
      {.mapper = GainCode48, .blue_permille = 1180, .red_permille = 1500, .wide_map = true},     // Q12
      kSensor2Exx, kSensor2Exx,                                                                  // Q13, Q14
      {.mapper = GainToMultiplierCode, .blue_permille = 1515, .red_permille = 1560, .wide_map = true},  // Q15
      kSensor2Exx,                                                                               // Q16
      {},                                                                                        // Q17
      kColour12,                                                                                 // Q18
  });
  static_assert(rows.size() == kCmosQRows, "one column per row");
  return rows;
}();

// The gain list of `state.row` for `percent`: [0xF0 = 0] [hold] green 1, blue, red,
// green 2 [release], all ending the list on failure. CmosQ17 answers nothing here.
CmosWrites CmosQGainWrites(const CmosQState& state, uint16_t percent);

// CmosQ17: the two step words from the values the driver read from 0x30B0 and 0x3EE4:
// 0x30B0 keeps all but bits 4-5 (g / 2), 0x3EE4 all but bit 8 (g & 1). Both writes end
// the list on failure: a lost coarse step must not be answered as a set gain.
CmosWrites CmosQ17GainWrites(uint16_t percent, uint16_t reg30b0, uint16_t reg3ee4);

}  // namespace ostrel::models::cmos_b
