/*
 * Turns a row of the start-up table into an ordered list of writes; nothing here touches the
 * device. StartProgramWrites puts the front-end walk between a register-8 write and the twelve
 * timing entries when the row has FPGA timing, and returns the walk alone otherwise. InitCcdAfe
 * and InitCcdAfeExpo return just the walk. All three choose their table through
 * ChosenStartAfeProgram, so the packed flag works the same in each.
 */
#include "models/ccd/start_programs.h"

namespace ostrel::models::ccd {

namespace {

constexpr uint16_t kStartRunRegister = 8;

// The packed table while the flag is set or when the row has no legacy one; else the
// legacy table; none on the timing-program rows.
const AfeProgram* ChosenStartAfeProgram(const StartProgramRow& row, bool packed_afe, size_t at) {
  const bool has_packed = row.packed[at].table != AfeTable::kNone;
  const bool has_legacy = row.legacy[at].table != AfeTable::kNone;
  // FPGA rows have no legacy table, so they get the packed one even with packed_afe false; a
  // legacy-only row likewise ignores a true flag.
  if (has_packed && (packed_afe || !has_legacy)) return &row.packed[at];
  if (has_legacy) return &row.legacy[at];
  return nullptr;
}

CcdWrites WalkStartAfeProgram(const StartProgramRow& row, bool packed_afe, uint16_t speed,
                              size_t at, const std::optional<cmos_b::AfeExposure>& computed) {
  const AfeProgram* p = ChosenStartAfeProgram(row, packed_afe, at);
  if (p == nullptr) return {};
  return cmos_b::WalkAfeTable(AfeStartTable(p->table), p->rules, speed, computed);
}

}  // namespace

std::array<CcdWrite, 12> FpgaStartWrites(const FpgaStartTiming& t) {
  return {{Fpga(0, t.frame_length), Fpga(1, 0), Fpga(2, t.active_start), Fpga(3, t.line_length),
           Fpga(4, t.lines_before), Fpga(5, t.frame_length), Fpga(6, t.active_start),
           Fpga(7, t.line_length), Fpga(9, 1), Pause(10), Fpga(9, 0),
           Fpga(kStartRunRegister, t.run)}};
}

CcdWrites StartProgramWrites(const StartProgramRow& row, bool packed_afe, uint16_t speed,
                             uint8_t resolution_index) {
  // Two slots serve every index: 0 reads slot 0, while 1, 2 and up read slot 1.
  const size_t at = resolution_index == 0 ? 0 : 1;
  const FpgaStartTiming* timing = row.fpga[at];
  CcdWrites out;
  if (timing != nullptr) out.push_back(Fpga(kStartRunRegister, 0, !row.register8_failure_ignored));
  const CcdWrites walk = WalkStartAfeProgram(row, packed_afe, speed, at, std::nullopt);
  out.insert(out.end(), walk.begin(), walk.end());
  if (timing != nullptr) {
    const std::array<CcdWrite, 12> fpga = FpgaStartWrites(*timing);
    out.insert(out.end(), fpga.begin(), fpga.end());
  }
  return out;
}

CcdWrites InitCcdAfe(const StartProgramRow& row, bool packed_afe, uint16_t speed) {
  return WalkStartAfeProgram(row, packed_afe, speed, 1, std::nullopt);
}

CcdWrites InitCcdAfeExpo(const StartProgramRow& row, bool packed_afe, uint16_t speed,
                         const std::optional<cmos_b::AfeExposure>& computed) {
  return WalkStartAfeProgram(row, packed_afe, speed, 0, computed);
}

}  // namespace ostrel::models::ccd
