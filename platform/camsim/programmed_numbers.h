// Builders of the numbers a simulated camera reads from what its host programmed
// (ProgrammedNumber): the tables of exposure and window forms are written with them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "camsim/frame_stream.h"

namespace camsim::numbers {

// The register width a space holds: the sensors' I2C registers and those behind a port
// are bytes; the CCD and front-end registers 32 bits; the boards' 16.
constexpr uint8_t BitsOf(Space space) {
  switch (space) {
    case Space::kSonyI2c: return 8;
    case Space::kCcd32:
    case Space::kAfe: return 32;
    default: return 16;
  }
}
constexpr ProgrammedNumber Reg(Space space, uint32_t address) {
  return {space, {{{address, 0, BitsOf(space)}}}};
}
// A register counted in units of 2^`shift` (a frame length in lines of that many ticks).
constexpr ProgrammedNumber Shifted(Space space, uint32_t address, uint8_t shift) {
  return {space, {{{address, shift, BitsOf(space)}}}};
}
// `high` << `shift` | `low`, the low register `shift` bits wide.
constexpr ProgrammedNumber Wide(Space space, uint32_t high, uint32_t low, uint8_t shift) {
  return {space, {{{high, shift, BitsOf(space)}, {low, 0, shift}}}};
}
// Three 16-bit words, the high one first (a 48-bit tick count).
constexpr ProgrammedNumber Words3(Space space, uint32_t high, uint32_t mid, uint32_t low) {
  return {space, {{{high, 32, 16}, {mid, 16, 16}, {low, 0, 16}}}};
}
// Three bytes, the high one first.
constexpr ProgrammedNumber Bytes3(Space space, uint32_t high, uint32_t mid, uint32_t low) {
  return {space, {{{high, 16, 8}, {mid, 8, 8}, {low, 0, 8}}}};
}
// A 16-bit register of a space of bytes (a sensor that takes words on its bus).
constexpr ProgrammedNumber Word(Space space, uint32_t address) { return {space, {{{address, 0, 16}}}}; }
// A number the sensor counts in pairs of lines (the shutter of its two-line readouts).
constexpr ProgrammedNumber InPairs(ProgrammedNumber n) {
  for (RegisterPart& p : n.parts) {
    if (p.address != kNoRegister) ++p.shift;
  }
  return n;
}
// The sensor's byte registers behind the board's port.
constexpr ProgrammedNumber Behind(ProgrammedNumber n) {
  n.behind_port = true;
  for (RegisterPart& p : n.parts) p.bits = std::min<uint8_t>(p.bits, 8);
  return n;
}

}  // namespace camsim::numbers
