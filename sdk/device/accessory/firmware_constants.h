// Values that the library and every writer of firmware packages must agree on: the
// body scrambler's 64-character table and its five byte constants.
//
// They were chosen for this project; firmware_constants_test.cpp pins them with
// written-out key bytes so a change cannot slip through unnoticed (packages written
// before the change would no longer load).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel::accessory::firmware {

// Position 64 (the terminating zero) takes part in the key, as the table is read at
// 64 - (i mod 64).
inline constexpr char16_t kScrambleTable[] =
    u"Ostrel-firmware/packed:body#0123456789abcdefghijklmnopqrstuvwxyz";
static_assert(sizeof(kScrambleTable) / sizeof(char16_t) == 65, "64 characters and a zero");

inline constexpr uint8_t kScrambleC1 = 0x5D;
inline constexpr uint8_t kScrambleC2 = 0x21;
inline constexpr uint8_t kScrambleC3 = 0xB6;
inline constexpr uint8_t kScrambleC4 = 0x7C;
inline constexpr uint8_t kScrambleC5 = 0x93;

// The key byte XORed into body byte i; it depends only on i, so one function both
// scrambles and descrambles.
constexpr uint8_t ScrambleKey(size_t position) {
  const uint8_t i = uint8_t(position);
  const size_t m = position % 64u;
  const uint8_t a = uint8_t(kScrambleTable[m]);
  const uint8_t b = uint8_t(kScrambleTable[64u - m]);
  const uint8_t x = uint8_t((((a & i) | (uint8_t(i ^ 1u) & uint8_t(~a))) & uint8_t(i ^ kScrambleC1)) |
                            (uint8_t(i | kScrambleC2) & uint8_t(i ^ kScrambleC3)));
  return uint8_t((uint8_t(x ^ b ^ i ^ kScrambleC4) | uint8_t(i ^ kScrambleC1)) ^ uint8_t(i | kScrambleC5));
}

// Layout of a package file: digest, then the scrambled body whose header text is
// followed, from body offset kSectionBase, by the section data.
inline constexpr size_t kDigestLength = 16;
inline constexpr size_t kSectionBase = 1024;
inline constexpr size_t kMinimumFileLength = 1041;
// The largest flash area a package section can fill: USB cameras address flash pages
// of 256 bytes with a 16-bit number. A package holds at most three sections (sensor,
// firmware, FPGA) after the header block; a longer file is no package.
inline constexpr size_t kLargestSection = size_t(0x10000) * 256;
inline constexpr size_t kMaximumFileLength = kDigestLength + kSectionBase + 3 * kLargestSection;

}  // namespace ostrel::accessory::firmware
