// The front-end start-up tables of the CCcd cameras, one per table the cameras hold;
// cameras that share a table name the same one. Each table keeps its entry count, its
// first and last entries, its speed entry and, where it has them, its two-constant entry,
// its markers and its 0x7F bank switches; every other entry is a placeholder (see
// models/common/ccd_afe_walk.h).
//
// Shapes. Packed-form tables begin {0x10, 1} and a pause (16 ms for the FPGA-form
// cameras, 48 ms for the dual ones) and end in their form's tail; the speed entry stands
// 8 entries before the tail, a 0x37 entry 4 before it, and the markers 0xFF63 (value 0)
// and 0xFF05 24 and 16 before it. Legacy-form tables begin {0x7F, 0}, {0x10, 1}, a 48 ms
// pause and {0x7F, 1}, set 0x7F back to 0 with a 1 ms pause 12 entries before the tail,
// hold the speed entry 8 and a 0x36 entry 4 before it, and end {0x13, 1}, 48 ms,
// {0x13, 0}, {0x15, 1}; where the speed entry is coded 0x3030 or 0xFF30 an ordinary 0x30
// entry (stored 3) stands at entry 8, while 0x7F holds 1. The positions inside the tables
// are this library's choice; the camera maker keeps the real values.
#pragma once

#include <cstdint>
#include <span>

#include "models/common/ccd_afe_walk.h"

namespace ostrel::models::ccd {

// Named after the first camera row that uses the table.
enum class AfeTable : uint8_t {
  kNone,
  // FPGA-form cameras (packed).
  kCcdA01,        // 368
  kCcdA02,        // 368
  kCcdA05,        // 400, also CcdA06, CcdA12, CcdA13, CcdA14
  kCcdA07,        // 400, also CcdA08
  kCcdA15,        // 400
  kCcdA17,        // 184, also CcdA19
  kCcdA28,        // 184, also CcdA31
  kCcdA33,        // 244
  kCcdA35,        // 435
  kCcdA37,        // 436
  kCcdA39,        // 449
  kCcdA40Index0,  // 244, also CcdA42
  kCcdA40Index1,  // 364, also CcdA42
  // Dual cameras, packed form.
  kCcdA16Packed,  // 189, also CcdA18
  kCcdA21Packed,  // 189, also CcdA27, CcdA30
  kCcdA32Packed,  // 249
  kCcdA34Packed,  // 440
  kCcdA36Packed,  // 441
  kCcdA38Packed,  // 453
  // Legacy form.
  kCcdA11,        // 169, speed entry 0x3030
  kCcdA16Legacy,  // 112, also CcdA18, CcdA20, CcdA22
  kCcdA21Legacy,  // 108, also CcdA26, CcdA27, CcdA29
  kCcdA23,        // 108
  kCcdA25,        // 112
  kCcdA30Legacy,  // 108
  kCcdA32Legacy,  // 129
  kCcdA34Legacy,  // 196, speed entry 0xFF30
  kCcdA36Legacy,  // 223, speed entry 0xFF30
  kCcdA38Legacy,  // 207, speed entry 0xFF30
  // The two-resolution cameras: CcdA41's tables (shared with CcdA24), CcdA24's own
  // index-0 packed table.
  kCcdA24Index0Packed,  // 247
  kCcdA41Index0Packed,  // 247
  kCcdA41Index0Legacy,  // 108
  kCcdA41Index1Packed,  // 367
  kCcdA41Index1Legacy,  // 171
  kCount,
};

// The table's entries; empty for kNone.
std::span<const cmos_b::AfeEntry> AfeStartTable(AfeTable table);

}  // namespace ostrel::models::ccd
