// The CCD cameras' front-end start-up tables and their one walk. A table is a list of
// {register code, value} rows; the walk turns it into register traffic by the table's
// rules: 0xFFFF pauses, the speed entry carries the speed level, two-constant entries
// take one of two values by the level, and marker rows stand for the gain, frame-count
// and shutter registers, written either with their own value or with computed exposure
// and gain. Both the tables of the start programs and the two-resolution switch walk
// through here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>

#include "models/common/ccd_writes.h"

namespace ostrel::models::cmos_b {

struct AfeEntry {
  uint32_t reg = 0;
  uint32_t value = 0;
  friend bool operator==(const AfeEntry&, const AfeEntry&) = default;
};

inline constexpr uint32_t kAfePauseCode = 0xFFFF;
inline constexpr uint16_t kAfeSpeedRegister = 0x30;

constexpr AfeEntry AfeSleep(uint32_t ms) {
  return {kAfePauseCode, ms};
}

enum class AfeForm : uint8_t {
  kPacked,  // the packed five-byte writer, 12-bit register codes
  kLegacy,  // the legacy writer (the driver's form while its packed flag is clear): only
            // the low 8 bits of a register code are sent
};

// A register whose value the speed level picks: `at_level1` at level 1, `otherwise` at
// every other level; the table's own value is not written.
struct AfeSpeedConstant {
  uint32_t code = 0;
  uint32_t at_level1 = 0;
  uint32_t otherwise = 0;
};

enum class AfeMarkerRole : uint8_t { kGain, kFrameCount };

// A marker row stands for register `reg`. With table values it writes its own value
// there. With computed values a gain marker writes the gain code; a frame-count marker
// writes the frame count + `count_offset` and then, when that write succeeded,
// `shutter_reg` = shutter line x 4096.
struct AfeMarker {
  uint32_t code = 0;
  uint16_t reg = 0;
  AfeMarkerRole role = AfeMarkerRole::kGain;
  uint32_t count_offset = 0;
  uint16_t shutter_reg = 0;
};

// The markers of the packed register map (gain 5, frame count 0x63 + 0x1000, shutter
// 0x64) and of the legacy map (gain 1, frame count 0x62, shutter 0x63).
inline constexpr std::array<AfeMarker, 2> kPackedAfeMarkers{{
    {.code = 0xFF05, .reg = 0x05, .role = AfeMarkerRole::kGain},
    {.code = 0xFF63,
     .reg = 0x63,
     .role = AfeMarkerRole::kFrameCount,
     .count_offset = 0x1000,
     .shutter_reg = 0x64},
}};
inline constexpr std::array<AfeMarker, 2> kLegacyAfeMarkers{{
    {.code = 0xFF01, .reg = 0x01, .role = AfeMarkerRole::kGain},
    {.code = 0xFF62,
     .reg = 0x62,
     .role = AfeMarkerRole::kFrameCount,
     .count_offset = 0,
     .shutter_reg = 0x63},
}};

struct AfeWalkRules {
  AfeForm form = AfeForm::kPacked;
  // The code of the entry that carries the speed level into register 0x30 (1 when the
  // level is not 1, else 0). Tables whose speed entry is coded 0x3030 or 0xFF30 also hold
  // an ordinary 0x30 entry, which is written as stored.
  uint32_t speed_code = kAfeSpeedRegister;
  std::span<const AfeSpeedConstant> constants{};
  std::span<const AfeMarker> markers{};
};

// What the computed mode writes at the markers.
struct AfeExposure {
  uint32_t frame_count = 0;
  uint32_t shutter_line = 0;
  uint16_t gain_code = 0;
};

// The writes of one walk, every one checked: the first failing write ends it. Without
// `computed` the markers write their table values.
models::ccd::CcdWrites WalkAfeTable(std::span<const AfeEntry> table, const AfeWalkRules& rules,
                                    uint16_t speed,
                                    const std::optional<AfeExposure>& computed = std::nullopt);

// Placeholder rows stand for table values the camera maker keeps. Placeholder i of a
// packed-form table writes register 0x200 + i (0x200-0x3FF), of a legacy-form table
// 0xA0 + i % 56 (0xA0-0xD7); no write of these drivers uses either range by meaning
// (gain 1/5, frame count and shutter 0x62-0x64, speed 0x30, 0x36, 0x37, control 0x00 and
// 0x10-0x20, 0x7F, clocks 0x90/0x91 and 0x400-0x404 all lie outside).
inline constexpr uint32_t kPackedAfePlaceholderFirst = 0x200;
inline constexpr uint32_t kPackedAfePlaceholderLast = 0x3FF;
inline constexpr uint32_t kLegacyAfePlaceholderFirst = 0xA0;
inline constexpr uint32_t kLegacyAfePlaceholderLast = 0xD7;

constexpr bool IsAfePlaceholderRegister(AfeForm form, uint32_t code) {
  return form == AfeForm::kPacked
             ? code >= kPackedAfePlaceholderFirst && code <= kPackedAfePlaceholderLast
             : code >= kLegacyAfePlaceholderFirst && code <= kLegacyAfePlaceholderLast;
}

// Builds a table at compile time: rows pinned at their places, placeholders in every
// other slot. Pinning a slot twice or past the end does not compile.
template <size_t N>
class AfeTableBuilder {
 public:
  constexpr AfeTableBuilder& At(size_t index, AfeEntry entry) {
    if (index >= N || pinned_[index])
      throw std::logic_error("front-end table slot pinned twice or out of range");
    rows_[index] = entry;
    pinned_[index] = true;
    return *this;
  }
  constexpr AfeTableBuilder& From(size_t index, std::span<const AfeEntry> entries) {
    for (size_t k = 0; k < entries.size(); ++k) At(index + k, entries[k]);
    return *this;
  }
  constexpr AfeTableBuilder& From(size_t index, std::initializer_list<AfeEntry> entries) {
    return From(index, std::span<const AfeEntry>(entries.begin(), entries.size()));
  }
  constexpr AfeTableBuilder& Head(std::initializer_list<AfeEntry> entries) {
    return From(0, entries);
  }
  constexpr AfeTableBuilder& Tail(std::span<const AfeEntry> entries) {
    return From(N - entries.size(), entries);
  }

  // Placeholder values differ by `seed`, so tables of the same size and shape differ.
  constexpr std::array<AfeEntry, N> Fill(AfeForm form, uint32_t seed) const {
    const uint32_t mask = form == AfeForm::kPacked ? 0x3FFFFFF : 0xFFFFFF;
    std::array<AfeEntry, N> out = rows_;
    uint32_t i = 0;
    for (size_t k = 0; k < N; ++k) {
      if (pinned_[k]) continue;
      const uint32_t reg = form == AfeForm::kPacked ? kPackedAfePlaceholderFirst + i
                                                    : kLegacyAfePlaceholderFirst + i % 56;
      if (!IsAfePlaceholderRegister(form, reg))
        throw std::logic_error("too many front-end placeholders");
      out[k] = {reg, ((seed * 0x9E3779B1u) ^ (i * 0x01000193u)) & mask};
      ++i;
    }
    return out;
  }

 private:
  std::array<AfeEntry, N> rows_{};
  std::array<bool, N> pinned_{};
};

}  // namespace ostrel::models::cmos_b
