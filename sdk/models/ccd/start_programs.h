// The start-up program of every CcdA camera as one row: its form, its front-end tables
// with the rules of their walk, its FPGA timing table and its register-8 rule. The
// program answers its register traffic as CcdWrites for the driver to send.
//
// Forms:
// - FPGA: FPGA register 8 = 0 (a failure ends the program unless the row ignores it),
//   the packed table in the packed form, then the twelve FPGA timing entries.
// - Legacy: the legacy table with the legacy writer.
// - Dual: the packed table while the driver's packed flag is set, else the legacy one.
// - Two-resolution: dual, with one table pair at resolution index 0 (the exposure
//   program, whose markers carry exposure and gain) and one at the other indexes.
// - Timing program: the camera's speed setter loads it; no writes here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "models/ccd/afe_start_tables.h"
#include "models/common/ccd_writes.h"
#include "models/common/ccd_afe_tables.h"

namespace ostrel::models::ccd {

enum class StartForm : uint8_t { kTimingProgram, kFpga, kLegacy, kDual, kTwoResolution };

// One FPGA timing table: {0, F}, {1, 0}, {2, S}, {3, C}, {4, B}, {5, F}, {6, S}, {7, C},
// {9, 1}, 10 ms, {9, 0}, {8, R}.
struct FpgaStartTiming {
  uint16_t frame_length = 0;  // F: minimum frame length in lines
  uint16_t active_start = 0;  // S: first active line
  uint16_t line_length = 0;   // C: pixel clocks per line
  uint16_t lines_before = 0;  // B: lines before the active lines
  uint16_t run = 0;           // R: readout run value
};

inline constexpr FpgaStartTiming kFpgaT505{505, 205, 845, 25, 1};
inline constexpr FpgaStartTiming kFpgaT314B25{314, 212, 960, 25, 2};
inline constexpr FpgaStartTiming kFpgaT314B26{314, 212, 960, 26, 2};
inline constexpr FpgaStartTiming kFpgaT1054{1054, 474, 1834, 30, 1};
inline constexpr FpgaStartTiming kFpgaT1228{1228, 358, 1958, 28, 1};
inline constexpr FpgaStartTiming kFpgaT818{818, 260, 2308, 50, 2};
inline constexpr FpgaStartTiming kFpgaT1040{1040, 366, 2926, 80, 2};
inline constexpr FpgaStartTiming kFpgaT729{729, 480, 3072, 81, 3};
inline constexpr FpgaStartTiming kFpgaT2060{2060, 812, 3260, 20, 1};
inline constexpr FpgaStartTiming kFpgaT1066{1066, 812, 3260, 191, 1};

// The twelve writes of a timing table, each checked.
std::array<CcdWrite, 12> FpgaStartWrites(const FpgaStartTiming& t);

// A front-end table and the rules its walk follows.
struct AfeProgram {
  AfeTable table = AfeTable::kNone;
  cmos_b::AfeWalkRules rules{};
};

struct StartProgramRow {
  StartForm form = StartForm::kTimingProgram;
  // By resolution index: [0] at index 0, [1] at every other index.
  std::array<AfeProgram, 2> packed{};
  std::array<AfeProgram, 2> legacy{};
  std::array<const FpgaStartTiming*, 2> fpga{};
  bool register8_failure_ignored = false;
  // The start releases frames after the program (done by the driver, not here).
  bool frame_release_after = false;
};

// Speed-chosen constants (level 1 / other levels) and the walk rules built on them.
inline constexpr std::array<cmos_b::AfeSpeedConstant, 1> kAfe37At42Or34{
    {{.code = 0x37, .at_level1 = 42, .otherwise = 34}}};
inline constexpr std::array<cmos_b::AfeSpeedConstant, 1> kAfe37At40Or32{
    {{.code = 0x37, .at_level1 = 40, .otherwise = 32}}};
inline constexpr std::array<cmos_b::AfeSpeedConstant, 1> kAfe36At35Or32{
    {{.code = 0x36, .at_level1 = 35, .otherwise = 32}}};
inline constexpr std::array<cmos_b::AfeSpeedConstant, 1> kAfe36At40Or32{
    {{.code = 0x36, .at_level1 = 40, .otherwise = 32}}};

constexpr cmos_b::AfeWalkRules PackedStartRulesWith(
    std::span<const cmos_b::AfeSpeedConstant> constants) {
  return {.form = cmos_b::AfeForm::kPacked, .constants = constants};
}
constexpr cmos_b::AfeWalkRules LegacyStartRulesWith(
    std::span<const cmos_b::AfeSpeedConstant> constants,
    uint32_t speed_code = cmos_b::kAfeSpeedRegister) {
  return {.form = cmos_b::AfeForm::kLegacy, .speed_code = speed_code, .constants = constants};
}

inline constexpr cmos_b::AfeWalkRules kPackedStartRules = PackedStartRulesWith({});
inline constexpr cmos_b::AfeWalkRules kPackedStartRules37At42Or34 =
    PackedStartRulesWith(kAfe37At42Or34);
inline constexpr cmos_b::AfeWalkRules kPackedStartRules37At40Or32 =
    PackedStartRulesWith(kAfe37At40Or32);
inline constexpr cmos_b::AfeWalkRules kPackedStartRules37At36Or32 =
    PackedStartRulesWith(cmos_b::kCcdAfePacked37);
inline constexpr cmos_b::AfeWalkRules kLegacyStartRules = LegacyStartRulesWith({});
inline constexpr cmos_b::AfeWalkRules kLegacyStartRules36At35Or32 =
    LegacyStartRulesWith(kAfe36At35Or32);
inline constexpr cmos_b::AfeWalkRules kLegacyStartRules36At40Or32 =
    LegacyStartRulesWith(kAfe36At40Or32);
inline constexpr cmos_b::AfeWalkRules kLegacyStartRulesSpeed3030 = LegacyStartRulesWith({}, 0x3030);
inline constexpr cmos_b::AfeWalkRules kLegacyStartRulesSpeedFF30 = LegacyStartRulesWith({}, 0xFF30);

namespace start_row {

constexpr StartProgramRow TimingProgram() {
  return {};
}

constexpr StartProgramRow Fpga(AfeTable table, const FpgaStartTiming& timing,
                               const cmos_b::AfeWalkRules& rules = kPackedStartRules) {
  return {.form = StartForm::kFpga,
          .packed = {{{table, rules}, {table, rules}}},
          .fpga = {&timing, &timing}};
}

// Tables and timing chosen by the resolution index (index 0, other indexes).
constexpr StartProgramRow FpgaByIndex(AfeTable at0, const FpgaStartTiming& timing0, AfeTable other,
                                      const FpgaStartTiming& timing_other,
                                      const cmos_b::AfeWalkRules& rules) {
  return {.form = StartForm::kFpga,
          .packed = {{{at0, rules}, {other, rules}}},
          .fpga = {&timing0, &timing_other}};
}

constexpr StartProgramRow Legacy(AfeTable table,
                                 const cmos_b::AfeWalkRules& rules = kLegacyStartRules) {
  return {.form = StartForm::kLegacy, .legacy = {{{table, rules}, {table, rules}}}};
}

constexpr StartProgramRow Dual(AfeTable packed, const cmos_b::AfeWalkRules& packed_rules,
                               AfeTable legacy, const cmos_b::AfeWalkRules& legacy_rules) {
  return {.form = StartForm::kDual,
          .packed = {{{packed, packed_rules}, {packed, packed_rules}}},
          .legacy = {{{legacy, legacy_rules}, {legacy, legacy_rules}}}};
}

constexpr StartProgramRow TwoResolution(AfeTable packed_at0) {
  using cmos_b::kCcdAfePackedRules;
  using cmos_b::kCcdAfePlainRules;
  return {.form = StartForm::kTwoResolution,
          .packed = {{{packed_at0, kCcdAfePackedRules},
                      {AfeTable::kCcdA41Index1Packed, kCcdAfePackedRules}}},
          .legacy = {{{AfeTable::kCcdA41Index0Legacy, kCcdAfePlainRules},
                      {AfeTable::kCcdA41Index1Legacy, kCcdAfePlainRules}}}};
}

constexpr StartProgramRow ThenFrameRelease(StartProgramRow row) {
  row.frame_release_after = true;
  return row;
}

constexpr StartProgramRow Register8FailureIgnored(StartProgramRow row) {
  row.register8_failure_ignored = true;
  return row;
}

}  // namespace start_row

// Index = row number - 1 (CcdA01 at 0).
inline constexpr std::array<StartProgramRow, 42> kStartPrograms = [] {
  using namespace start_row;
  return std::array<StartProgramRow, 42>{
      /* CcdA01 */ Fpga(AfeTable::kCcdA01, kFpgaT505),
      /* CcdA02 */ ThenFrameRelease(Fpga(AfeTable::kCcdA02, kFpgaT505)),
      /* CcdA03 */ TimingProgram(),
      /* CcdA04 */ TimingProgram(),
      /* CcdA05 */ ThenFrameRelease(Fpga(AfeTable::kCcdA05, kFpgaT314B25)),
      /* CcdA06 */ ThenFrameRelease(Fpga(AfeTable::kCcdA05, kFpgaT314B25)),
      /* CcdA07 */ ThenFrameRelease(Fpga(AfeTable::kCcdA07, kFpgaT314B26)),
      /* CcdA08 */ ThenFrameRelease(Fpga(AfeTable::kCcdA07, kFpgaT314B26)),
      /* CcdA09 */ TimingProgram(),
      /* CcdA10 */ TimingProgram(),
      /* CcdA11 */ Legacy(AfeTable::kCcdA11, kLegacyStartRulesSpeed3030),
      /* CcdA12 */ Register8FailureIgnored(Fpga(AfeTable::kCcdA05, kFpgaT314B25)),
      /* CcdA13 */ Fpga(AfeTable::kCcdA05, kFpgaT314B25),
      /* CcdA14 */ Fpga(AfeTable::kCcdA05, kFpgaT314B25),
      /* CcdA15 */ Fpga(AfeTable::kCcdA15, kFpgaT314B26),
      /* CcdA16 */
      Dual(AfeTable::kCcdA16Packed, kPackedStartRules, AfeTable::kCcdA16Legacy, kLegacyStartRules),
      /* CcdA17 */ Fpga(AfeTable::kCcdA17, kFpgaT1054),
      /* CcdA18 */
      Dual(AfeTable::kCcdA16Packed, kPackedStartRules, AfeTable::kCcdA16Legacy, kLegacyStartRules),
      /* CcdA19 */ Fpga(AfeTable::kCcdA17, kFpgaT1054),
      /* CcdA20 */ Legacy(AfeTable::kCcdA16Legacy, kLegacyStartRules36At35Or32),
      /* CcdA21 */
      Dual(AfeTable::kCcdA21Packed, kPackedStartRules37At42Or34, AfeTable::kCcdA21Legacy,
           kLegacyStartRules36At40Or32),
      /* CcdA22 */ Legacy(AfeTable::kCcdA16Legacy, kLegacyStartRules36At35Or32),
      /* CcdA23 */ Legacy(AfeTable::kCcdA23, kLegacyStartRules36At40Or32),
      /* CcdA24 */ TwoResolution(AfeTable::kCcdA24Index0Packed),
      /* CcdA25 */ Legacy(AfeTable::kCcdA25),
      /* CcdA26 */ Legacy(AfeTable::kCcdA21Legacy),
      /* CcdA27 */
      Dual(AfeTable::kCcdA21Packed, kPackedStartRules37At42Or34, AfeTable::kCcdA21Legacy,
           kLegacyStartRules36At40Or32),
      /* CcdA28 */ Fpga(AfeTable::kCcdA28, kFpgaT1054, kPackedStartRules37At42Or34),
      /* CcdA29 */ Legacy(AfeTable::kCcdA21Legacy),
      /* CcdA30 */
      Dual(AfeTable::kCcdA21Packed, kPackedStartRules37At42Or34, AfeTable::kCcdA30Legacy,
           kLegacyStartRules36At40Or32),
      /* CcdA31 */ Fpga(AfeTable::kCcdA28, kFpgaT1054, kPackedStartRules37At42Or34),
      /* CcdA32 */
      Dual(AfeTable::kCcdA32Packed, kPackedStartRules, AfeTable::kCcdA32Legacy, kLegacyStartRules),
      /* CcdA33 */ Fpga(AfeTable::kCcdA33, kFpgaT1228),
      /* CcdA34 */
      Dual(AfeTable::kCcdA34Packed, kPackedStartRules, AfeTable::kCcdA34Legacy,
           kLegacyStartRulesSpeedFF30),
      /* CcdA35 */ Register8FailureIgnored(Fpga(AfeTable::kCcdA35, kFpgaT818)),
      /* CcdA36 */
      Dual(AfeTable::kCcdA36Packed, kPackedStartRules, AfeTable::kCcdA36Legacy,
           kLegacyStartRulesSpeedFF30),
      /* CcdA37 */ Register8FailureIgnored(Fpga(AfeTable::kCcdA37, kFpgaT1040)),
      /* CcdA38 */
      Dual(AfeTable::kCcdA38Packed, kPackedStartRules37At40Or32, AfeTable::kCcdA38Legacy,
           kLegacyStartRulesSpeedFF30),
      /* CcdA39 */
      Register8FailureIgnored(Fpga(AfeTable::kCcdA39, kFpgaT729, kPackedStartRules37At36Or32)),
      /* CcdA40 */
      Register8FailureIgnored(FpgaByIndex(AfeTable::kCcdA40Index0, kFpgaT2060,
                                          AfeTable::kCcdA40Index1, kFpgaT1066,
                                          cmos_b::kCcdAfePackedRules)),
      /* CcdA41 */ TwoResolution(AfeTable::kCcdA41Index0Packed),
      /* CcdA42 */
      Register8FailureIgnored(FpgaByIndex(AfeTable::kCcdA40Index0, kFpgaT2060,
                                          AfeTable::kCcdA40Index1, kFpgaT1066,
                                          cmos_b::kCcdAfePackedRules)),
  };
}();
static_assert(kStartPrograms.size() == 42);

// Every row's columns agree with its form: FPGA rows carry packed tables and timing on
// both indexes, legacy rows only legacy tables, dual and two-resolution rows both sides.
constexpr bool StartProgramRowIsWellFormed(const StartProgramRow& r) {
  for (size_t at = 0; at < 2; ++at) {
    const bool p = r.packed[at].table != AfeTable::kNone &&
                   r.packed[at].rules.form == cmos_b::AfeForm::kPacked;
    const bool l = r.legacy[at].table != AfeTable::kNone &&
                   r.legacy[at].rules.form == cmos_b::AfeForm::kLegacy;
    const bool no_p = r.packed[at].table == AfeTable::kNone;
    const bool no_l = r.legacy[at].table == AfeTable::kNone;
    const bool f = r.fpga[at] != nullptr;
    switch (r.form) {
      case StartForm::kTimingProgram:
        if (!no_p || !no_l || f) return false;
        break;
      case StartForm::kFpga:
        if (!p || !no_l || !f) return false;
        break;
      case StartForm::kLegacy:
        if (!no_p || !l || f) return false;
        break;
      case StartForm::kDual:
      case StartForm::kTwoResolution:
        if (!p || !l || f) return false;
        break;
    }
  }
  return r.form == StartForm::kFpga || !r.register8_failure_ignored;
}
static_assert([] {
  for (const StartProgramRow& r : kStartPrograms) {
    if (!StartProgramRowIsWellFormed(r)) return false;
  }
  return true;
}());

// The whole start-up program of `row` at `speed` and `resolution_index` for a driver
// whose packed flag is `packed_afe`. Empty for the timing-program rows.
CcdWrites StartProgramWrites(const StartProgramRow& row, bool packed_afe, uint16_t speed,
                             uint8_t resolution_index);

// The front-end walks of the two-resolution switch: InitCcdAfe walks the table the flag
// picks for the other indexes; InitCcdAfeExpo the one for index 0, its markers with the
// table's values (no `computed`) or with computed exposure and gain.
CcdWrites InitCcdAfe(const StartProgramRow& row, bool packed_afe, uint16_t speed);
CcdWrites InitCcdAfeExpo(const StartProgramRow& row, bool packed_afe, uint16_t speed,
                         const std::optional<cmos_b::AfeExposure>& computed = std::nullopt);

}  // namespace ostrel::models::ccd
