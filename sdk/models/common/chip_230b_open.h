// The opens of the boards whose sensor answers 0x230B at register 0xFFFF, as forms of
// the frame's one open loop. `kOpenUsb230b` is the body; the other boards' opens are it
// with their differences written out, so a change to the poll shows in all of them.
#pragma once

#include <cstdint>

#include "models/frame/open_form.h"

namespace ostrel::models::uncooled_a {

inline constexpr uint16_t kChipId230b = 0x230B;

// The version byte of request 0x10 (IN, one byte), read before the poll; a refused
// request leaves the byte as it was.
inline constexpr OpenTailStep kVersionByte230b[] = {{.op = OpenTailOp::kRevisionByte}};

// The sensor-window boards (Ua07, Ua31, Ua33): the version byte, then the chip id read
// at once and again 30 ms after each mismatch (with its line), the private flag 0x80000
// taking any answer; from 2 s after the first read the time-out line and 0x8007001F. A
// match answers 0.
inline constexpr OpenForm kOpenUsb230b{.head = kVersionByte230b,
                                       .chip_reg = 0xFFFF,
                                       .first_wait_ms = 0,
                                       .interval_ms = 0,
                                       .mismatch_pause_ms = 30,
                                       .result = OpenResult::kZero};

// Ua10's board: the same poll without the version byte; after a match the version word
// at 0xFEFF (its high byte chooses the clock), whose read is not answered.
inline constexpr OpenTailStep kVersionWord230b[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm OpenUsb230bUa10() {
  OpenForm f = kOpenUsb230b;
  f.head = {};
  f.tail = kVersionWord230b;
  return f;
}
inline constexpr OpenForm kOpenUsb230bUa10 = OpenUsb230bUa10();

// The later boards without I/O lines (uncooled and cooled group B): no version byte, and
// 100 ms before the first read and before every further one.
constexpr OpenForm OpenUsb230bPaced() {
  OpenForm f = kOpenUsb230b;
  f.head = {};
  f.first_wait_ms = 100;
  f.interval_ms = 100;
  return f;
}

}  // namespace ostrel::models::uncooled_a
