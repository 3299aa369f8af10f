// Values of the camera control protocol that host and firmware must agree on: the
// register-scrambling key, the open-time check, the open-time challenge, the C2630
// forms of both, and the packed-AFE key byte.
//
// They were chosen for this project. Real camera firmware uses other values, so a
// real camera will refuse the open-time challenge of this library. The host side
// (sdk/base/usb) and the simulated cameras (platform/camsim) share this header and
// nothing else; protocol_constants_test.cpp pins every value with written-out vectors.
#pragma once

#include <array>
#include <cstdint>

namespace usb::protocol {

// ---- Scrambling of register traffic -------------------------------------------------
// key = swap_bytes(rotl16(token ^ kKeyMaskA, kKeyRotate) ^ kKeyMaskB)
inline constexpr uint16_t kKeyMaskA = 0x5A3C;
inline constexpr uint16_t kKeyMaskB = 0xC3A5;
inline constexpr unsigned kKeyRotate = 5;
// The packed-AFE form XORs each of its five bytes with the low byte of the key XOR
// this mask.
inline constexpr uint8_t kAfeKeyMask = 0x96;

constexpr uint16_t Rotl16(uint16_t v, unsigned n) {
  n &= 15u;
  return n == 0 ? v : uint16_t((v << n) | (v >> (16u - n)));
}
constexpr uint8_t Rotl8(uint8_t v, unsigned n) {
  n &= 7u;
  return n == 0 ? v : uint8_t((v << n) | (v >> (8u - n)));
}
constexpr uint16_t RequestKey(uint16_t token) {
  const uint16_t k = uint16_t(Rotl16(uint16_t(token ^ kKeyMaskA), kKeyRotate) ^ kKeyMaskB);
  return uint16_t((k << 8) | (k >> 8));
}
constexpr uint8_t AfeKeyByte(uint16_t token) { return uint8_t(RequestKey(token) ^ kAfeKeyMask); }

// ---- Open-time check ---------------------------------------------------------------
// IN, 2 bytes, value = token; ready when byte 0 is kReadyCode.
inline constexpr uint8_t kCheckRequest = 0x3C;
inline constexpr uint8_t kReadyCode = 0xA5;

// ---- Open-time challenge -----------------------------------------------------------
// The host sends 16 bytes on any code of [kChallengeSendFirst, +32) and reads the
// 16-byte answer on any code of [kChallengeAnswerFirst, +32) except kChallengeAnswerSkip.
inline constexpr uint8_t kChallengeSendFirst = 0x40;
inline constexpr uint8_t kChallengeAnswerFirst = 0x60;
inline constexpr uint8_t kChallengeAnswerSkip = 0x6A;
inline constexpr uint8_t kChallengeRangeSize = 32;
inline constexpr uint32_t kChallengeLength = 16;

constexpr bool IsChallengeSendCode(uint8_t code) {
  return code >= kChallengeSendFirst && code < kChallengeSendFirst + kChallengeRangeSize;
}
constexpr bool IsChallengeAnswerCode(uint8_t code) {
  return code >= kChallengeAnswerFirst && code < kChallengeAnswerFirst + kChallengeRangeSize &&
         code != kChallengeAnswerSkip;
}

using Block16 = std::array<uint8_t, 16>;

// The keyless mixing function: out[i] = rotl8(in[i] ^ in[(i + 5) % 16], i % 7 + 1)
//                                        + in[(7 * i + 3) % 16] + 0x3B * i   (mod 256)
constexpr Block16 ChallengeAnswer(const Block16& in) {
  Block16 out{};
  for (unsigned i = 0; i < 16; ++i) {
    const uint8_t a = Rotl8(uint8_t(in[i] ^ in[(i + 5u) % 16u]), i % 7u + 1u);
    out[i] = uint8_t(a + in[(7u * i + 3u) % 16u] + 0x3Bu * i);
  }
  return out;
}

// ---- Chamber humidity and temperature sensor ---------------------------------------
// IN, 6 bytes, value = key, index = kChamberSelector ^ key (the register read's
// scrambling); the answer is the temperature word in bytes 0-1 and the humidity word in
// bytes 3-4, most significant byte first. The code is the C2630 self-check's: no camera
// has both.
inline constexpr uint8_t kChamberRequest = 0x3D;
inline constexpr uint16_t kChamberSelector = 0x0044;

// ---- C2630 forms -------------------------------------------------------------------
// Self-check: IN, 4 bytes, value = token, index = a random number r; the answer's two
// little-endian halves are C2630CheckWords(token, r).
inline constexpr uint8_t kC2630CheckRequest = 0x3D;

struct C2630CheckWords {
  uint16_t first;
  uint16_t second;
};
constexpr C2630CheckWords C2630CheckAnswer(uint16_t token, uint16_t random) {
  return {uint16_t(Rotl16(uint16_t(token ^ random), 3) ^ 0x2630u),
          uint16_t(uint16_t(token + Rotl16(random, 11)) ^ 0x9E37u)};
}

// The 17-byte table of the C2630 challenge: t[i] = (37 * i + 11) ^ 0x5C.
constexpr std::array<uint8_t, 17> C2630MixTable() {
  std::array<uint8_t, 17> t{};
  for (unsigned i = 0; i < 17; ++i) t[i] = uint8_t((37u * i + 11u) ^ 0x5Cu);
  return t;
}

// out[i] = (in[i] + t[i + 1]) ^ rotl8(in[15 - i], 2) ^ t[i]   (mod 256)
constexpr Block16 C2630ChallengeAnswer(const Block16& in) {
  const auto t = C2630MixTable();
  Block16 out{};
  for (unsigned i = 0; i < 16; ++i) {
    out[i] = uint8_t(uint8_t(in[i] + t[i + 1]) ^ Rotl8(in[15u - i], 2) ^ t[i]);
  }
  return out;
}

// C2630 SendChallenge codes: any byte outside the excluded ranges (every other code
// of the protocol lies in them); kC2630VerboseSendCode while verbose tracing is on.
// The answer is read as for the other bases.
struct CodeRange {
  uint8_t first;
  uint8_t last;
};
inline constexpr std::array<CodeRange, 2> kC2630SendExcluded = {{{0x00, 0x8F}, {0xD0, 0xFF}}};
inline constexpr uint8_t kC2630VerboseSendCode = 0x90;

constexpr bool IsC2630SendCode(uint8_t code) {
  for (const CodeRange& range : kC2630SendExcluded) {
    if (code >= range.first && code <= range.last) return false;
  }
  return true;
}

}  // namespace usb::protocol
