// The CCD front end's two-resolution register tables and the two operations that walk
// them: InitCcdAfe loads the full table, InitCcdAfeExposure the start-up table whose
// marker rows carry exposure and gain. Each operation holds a packed-form table
// (registers up to 0x880, values up to 26 bits) and a plain one (registers up to 0xD7,
// values up to 24 bits) and picks one by the driver's packed flag.
//
// Rows (0-based) the camera maker gives are kept verbatim: the heads, the tails, the
// pauses, the speed entries and the markers; entry 224 of the packed start-up table is
// register 4 = 1. The remaining rows are placeholders (see ccd_afe_walk.h). Placed by
// choice: 0x7F = 0 and a 1 ms pause in the plain tables just before their marker stretch,
// the plain 0x37 row (0x100) right after the speed entry.
#pragma once

#include <array>

#include "models/common/ccd_afe_walk.h"

namespace ostrel::models::cmos_b {

// Packed tables: 0x30 from the level, 0x37 = 0x24 at level 1, 0x20 otherwise; markers of
// the packed map. Plain tables: 0x30 from the level, 0x37 written as stored; markers of
// the legacy map.
inline constexpr std::array<AfeSpeedConstant, 1> kCcdAfePacked37{
    {{.code = 0x37, .at_level1 = 0x24, .otherwise = 0x20}}};
inline constexpr AfeWalkRules kCcdAfePackedRules{
    .form = AfeForm::kPacked, .constants = kCcdAfePacked37, .markers = kPackedAfeMarkers};
inline constexpr AfeWalkRules kCcdAfePlainRules{.form = AfeForm::kLegacy,
                                                .markers = kLegacyAfeMarkers};

namespace ccd_afe_rows {

template <size_t N>
constexpr AfeTableBuilder<N> PackedStart(uint32_t reg90_91) {
  AfeTableBuilder<N> b;
  b.Head({{0x10, 1},
          AfeSleep(16),
          {0x90, reg90_91},
          {0x91, reg90_91},
          {0x400, 0x58A14E},
          {0x401, 0},
          {0x402, 0},
          {0x403, 0},
          {0x404, 0x58A14E}});
  return b;
}

template <size_t N>
constexpr AfeTableBuilder<N> PlainStart() {
  AfeTableBuilder<N> b;
  b.Head({{0x7F, 0},
          {0x10, 1},
          AfeSleep(48),
          {0x00, 4},
          {0x7F, 1},
          {0x00, 0xC7C003},
          {0x01, 0x21B0A4},
          {0x02, 0x13A000},
          {0x03, 0x2B1},
          {0x04, 0x1D00EF},
          {0x05, 0x185000},
          {0x06, 0x266}});
  return b;
}

inline constexpr AfeEntry kPackedTail[] = {{0x15, 1}, AfeSleep(48), {0x20, 1},
                                           {0x11, 1}, {0x13, 1},    {0x14, 1}};
inline constexpr AfeEntry kPlainTail[] = {{0x20, 1},    {0x11, 1}, {0x13, 1},
                                          AfeSleep(48), {0x13, 0}, {0x15, 1}};

}  // namespace ccd_afe_rows

// InitCcdAfeExposure's packed table: 0xFF63 at entry 216, 0xFF05 at 225.
inline constexpr std::array<AfeEntry, 247> kCcdAfeExposurePackedTable =
    ccd_afe_rows::PackedStart<247>(3)
        .At(216, {0xFF63, 0})
        .At(224, {0x04, 1})
        .At(225, {0xFF05, 0x0F})
        .At(229, {0x30, 1})
        .At(236, {0x37, 0x20})
        .At(240, AfeSleep(30))
        .Tail(ccd_afe_rows::kPackedTail)
        .Fill(AfeForm::kPacked, 41);

// InitCcdAfeExposure's plain table: 0xFF01 at entry 59, 0xFF62 at 88.
inline constexpr std::array<AfeEntry, 108> kCcdAfeExposurePlainTable =
    ccd_afe_rows::PlainStart<108>()
        .At(57, {0x7F, 0})
        .At(58, AfeSleep(1))
        .At(59, {0xFF01, 0x9F})
        .At(73, {0x30, 1})
        .At(74, {0x37, 0x100})
        .At(88, {0xFF62, 2})
        .Tail(ccd_afe_rows::kPlainTail)
        .Fill(AfeForm::kLegacy, 42);

// InitCcdAfe's packed table.
inline constexpr std::array<AfeEntry, 367> kCcdAfePackedTable = ccd_afe_rows::PackedStart<367>(5)
                                                                    .At(349, {0x30, 1})
                                                                    .At(356, {0x37, 0x20})
                                                                    .At(360, AfeSleep(30))
                                                                    .Tail(ccd_afe_rows::kPackedTail)
                                                                    .Fill(AfeForm::kPacked, 43);

// InitCcdAfe's plain table.
inline constexpr std::array<AfeEntry, 171> kCcdAfePlainTable = ccd_afe_rows::PlainStart<171>()
                                                                   .At(120, {0x7F, 0})
                                                                   .At(121, AfeSleep(1))
                                                                   .At(136, {0x30, 1})
                                                                   .At(137, {0x37, 0x100})
                                                                   .Tail(ccd_afe_rows::kPlainTail)
                                                                   .Fill(AfeForm::kLegacy, 44);

// Walks the full table of the form `packed_afe` picks at `speed`.
models::ccd::CcdWrites InitCcdAfe(bool packed_afe, uint16_t speed);

// Walks the start-up table of the form `packed_afe` picks at `speed`. With `use_table`
// non-zero the markers write their own values; otherwise the gain marker writes
// `gain_code` and the frame-count marker `exposure_count` (+ 0x1000 packed), then the
// shutter register (0x64 packed, 0x63 plain) = `exposure_line` x 4096.
models::ccd::CcdWrites InitCcdAfeExposure(bool packed_afe, uint16_t speed, uint32_t use_table,
                                          uint32_t exposure_count, uint32_t exposure_line,
                                          uint16_t gain_code);

}  // namespace ostrel::models::cmos_b
