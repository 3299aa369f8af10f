#include "models/cmos_b/cmosq_gain.h"

#include <algorithm>

#include "models/cmos_b/gain_to_code2.h"
#include "models/cmos_b/model_1002_arithmetic.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cmos_b {

namespace {

// The three doubling stages shared by the 44, 40 and 68 mappers' sensors; outside them the
// unity code.
constexpr SegmentGain CmosQThreeStages(uint32_t scale, uint16_t base0, uint16_t base1, uint16_t base2, uint16_t unity) {
  return {.floor = 0,
          .scale = scale,
          .segments = {{{.first = 1, .last = 127, .base = base0, .shift = 0},
                        {.first = 128, .last = 255, .base = base1, .shift = 1},
                        {.first = 256, .last = 511, .base = base2, .shift = 2},
                        {},
                        {}}},
          .count = 3,
          .beyond = unity};
}

constexpr SegmentGain kMapper44 = CmosQThreeStages(44, 0, 128, 384, 44);
constexpr SegmentGain kMapper40 = CmosQThreeStages(40, 0, 128, 384, 40);
constexpr SegmentGain kMapper68 = CmosQThreeStages(68, 0x400, 0x480, 0x580, 0x444);
constexpr SegmentGain kMapper48{.floor = 0,
                                .scale = 48,
                                .segments = {{{.first = 1, .last = 127, .base = 0x2000, .shift = 0},
                                              {.first = 128, .last = 255, .base = 0x2080, .shift = 1},
                                              {.first = 256, .last = 511, .base = 0x2180, .shift = 2},
                                              {.first = 512, .last = 1023, .base = 0x2380, .shift = 3},
                                              {}}},
                                .count = 4,
                                .beyond = 0x2030};
constexpr SegmentGain kMapper15 = HalvedAbove63(0, 15, 1, 127, 15);
constexpr SegmentGain kMapper12 = HalvedAbove63(0, 12, 8, 119, 12);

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

uint16_t GainCode44(uint16_t percent) { return GainCodeOf(kMapper44, percent); }
uint16_t GainCode40(uint16_t percent) { return GainCodeOf(kMapper40, percent); }
uint16_t GainCode15(uint16_t percent) { return GainCodeOf(kMapper15, percent); }
uint16_t GainCode12(uint16_t percent) { return GainCodeOf(kMapper12, percent); }
uint16_t GainCode68(uint16_t percent) { return GainCodeOf(kMapper68, percent); }
uint16_t GainCode48(uint16_t percent) { return GainCodeOf(kMapper48, percent); }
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
