#include "models/cmos_b/cmosq_gain.h"

#include <algorithm>

#include "models/cmos_b/gain_to_code2.h"
#include "models/cmos_b/model_1002_arithmetic.h"
#include "models/frame/frame_math.h"

namespace ostrel::models::cmos_b {

namespace {

// Scaled gains first..last take base + (v >> shift).
struct CmosQGainSegment {
  uint16_t first = 0;
  uint16_t last = 0;
  uint16_t base = 0;
  uint8_t shift = 0;
};

struct CmosQGainMapper {
  uint16_t scale = 100;  // v = p x scale / 100
  std::array<CmosQGainSegment, 4> segments{};
  uint8_t count = 0;
  uint16_t unity = 0;  // the answer outside every segment
};

// The three doubling stages shared by the 44, 40 and 68 mappers' sensors.
constexpr std::array<CmosQGainSegment, 4> CmosQThreeStages(uint16_t base0, uint16_t base1, uint16_t base2) {
  return {{{1, 127, base0, 0}, {128, 255, base1, 1}, {256, 511, base2, 2}, {}}};
}

constexpr CmosQGainMapper kMapper44{.scale = 44, .segments = CmosQThreeStages(0, 128, 384), .count = 3, .unity = 44};
constexpr CmosQGainMapper kMapper40{.scale = 40, .segments = CmosQThreeStages(0, 128, 384), .count = 3, .unity = 40};
constexpr CmosQGainMapper kMapper68{
    .scale = 68, .segments = CmosQThreeStages(0x400, 0x480, 0x580), .count = 3, .unity = 0x444};
constexpr CmosQGainMapper kMapper48{
    .scale = 48,
    .segments = {{{1, 127, 0x2000, 0}, {128, 255, 0x2080, 1}, {256, 511, 0x2180, 2}, {512, 1023, 0x2380, 3}}},
    .count = 4,
    .unity = 0x2030};
constexpr CmosQGainMapper kMapper15{
    .scale = 15, .segments = {{{1, 63, 0, 0}, {64, 127, 64, 1}, {}, {}}}, .count = 2, .unity = 15};
constexpr CmosQGainMapper kMapper12{
    .scale = 12, .segments = {{{8, 63, 0, 0}, {64, 119, 64, 1}, {}, {}}}, .count = 2, .unity = 12};

uint16_t WalkCmosQGainSegments(const CmosQGainMapper& m, uint16_t percent) {
  const uint32_t v = uint32_t(percent) * m.scale / 100;
  for (uint8_t i = 0; i < m.count; ++i) {
    const CmosQGainSegment& s = m.segments[i];
    if (v >= s.first && v <= s.last) return uint16_t(s.base + (v >> s.shift));
  }
  return m.unity;
}

// A colour product past 16 bits lies beyond every mapper's segments: saturating keeps it
// there instead of wrapping it back into range.
uint16_t CmosQColourGain(uint16_t percent, uint16_t permille) {
  return uint16_t(std::min<uint32_t>(uint32_t(percent) * permille / 1000, 0xFFFF));
}

constexpr std::array<uint16_t, 4> kCmosQGainRegs8 = {0x2B, 0x2C, 0x2D, 0x2E};          // G1, B, R, G2
constexpr std::array<uint16_t, 4> kCmosQGainRegs16 = {0x3056, 0x3058, 0x305A, 0x305C};  // G1, B, R, G2
constexpr uint16_t kCmosQPageReg = 0xF0;
constexpr uint16_t kCmosQHoldReg = 0x0104;
constexpr uint16_t kCmosQHold = 0x0100;
constexpr uint16_t kCmosQRelease = 0x0000;

}  // namespace

uint16_t GainCode44(uint16_t percent) { return WalkCmosQGainSegments(kMapper44, percent); }
uint16_t GainCode40(uint16_t percent) { return WalkCmosQGainSegments(kMapper40, percent); }
uint16_t GainCode15(uint16_t percent) { return WalkCmosQGainSegments(kMapper15, percent); }
uint16_t GainCode12(uint16_t percent) { return WalkCmosQGainSegments(kMapper12, percent); }
uint16_t GainCode68(uint16_t percent) { return WalkCmosQGainSegments(kMapper68, percent); }
uint16_t GainCode48(uint16_t percent) { return WalkCmosQGainSegments(kMapper48, percent); }
uint16_t GainToMultiplierCode(uint16_t percent) { return GainToCode2(percent); }
uint8_t GainToStep7(uint16_t percent) { return GainToCoarseCode(percent); }

CmosWrites CmosQGainWrites(const CmosQState& state, uint16_t percent) {
  if (state.row < 1 || state.row > kCmosQRows) return {};
  const CmosQGainColumn& col = kCmosQGainColumns[state.row - 1];
  if (col.mapper == nullptr) return {};
  const auto p = uint16_t(GainFloor(percent));
  const auto code = [&](uint16_t gain) { return uint16_t(col.code_base + col.mapper(gain)); };
  const uint16_t green = code(p);
  const std::array<uint16_t, 4> values = {green, code(CmosQColourGain(p, col.blue_permille)),
                                          code(CmosQColourGain(p, col.red_permille)), green};
  const std::array<uint16_t, 4>& regs = col.wide_map ? kCmosQGainRegs16 : kCmosQGainRegs8;
  CmosWrites out;
  if (col.page_select) out.push_back(Reg(kCmosQPageReg, 0));
  if (col.wide_map) out.push_back(Reg(kCmosQHoldReg, kCmosQHold));
  for (size_t i = 0; i < regs.size(); ++i) out.push_back(Reg(regs[i], values[i]));
  if (col.wide_map) out.push_back(Reg(kCmosQHoldReg, kCmosQRelease));
  return out;
}

CmosWrites CmosQ17GainWrites(uint16_t percent, uint16_t reg30b0, uint16_t reg3ee4) {
  const uint8_t g = GainToStep7(uint16_t(GainFloor(percent)));
  return {Reg(0x30B0, CoarseWord30B0(reg30b0, g)), Reg(0x3EE4, CoarseWord3EE4(reg3ee4, g))};
}

}  // namespace ostrel::models::cmos_b
