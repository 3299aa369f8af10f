#include "models/cmos_b/cmosq_speed.h"

#include <algorithm>

#include "models/cmos_b/cmosq_exposure.h"

namespace ostrel::models::cmos_b {

namespace {

// CmosQ02: 0x66, 0x67 by level 0..6; other levels write no pair.
struct PairQ02 {
  uint16_t a;
  uint16_t b;
};
constexpr std::array<PairQ02, 7> kPairsQ02 = {{{0x1201, 0x0508},
                                               {0x1201, 0x0505},
                                               {0x1001, 0x0503},
                                               {0x1702, 0x0502},
                                               {0x1201, 0x0502},
                                               {0x1502, 0x0501},
                                               {0x1802, 0x0501}}};

// CmosQ03, Q04, Q06 by level 0..5: blanking 0x05 at r = 0 / r = 1, clock 0x0A.
struct BlankingClockQ {
  uint16_t h0;
  uint16_t h1;
  uint16_t clock;
};
constexpr std::array<BlankingClockQ, 6> kBlankingClockQ = {{{899, 349, 0x8002},
                                                            {1199, 699, 0x8001},
                                                            {899, 349, 0x8001},
                                                            {1499, 999, 0x8000},
                                                            {1199, 699, 0x8000},
                                                            {899, 349, 0x8000}}};
constexpr uint16_t kShutterDelayR0 = 100;  // 0x06 at r = 0
constexpr uint16_t kShutterDelayR1 = 150;  // 0x06 at r = 1

// CmosQ07-09, Q18: M by r = 0 / 1 / 2 and P by level 0..6.
struct PllRowQ {
  std::array<uint8_t, 3> m;
  uint8_t p;
};
constexpr std::array<PllRowQ, 7> kPllRowsQ = {{{{24, 28, 28}, 24},
                                               {{28, 30, 30}, 24},
                                               {{16, 20, 22}, 12},
                                               {{18, 22, 24}, 12},
                                               {{21, 24, 26}, 12},
                                               {{24, 28, 30}, 12},
                                               {{20, 28, 30}, 8}}};
constexpr CmosQPll kPllPastTableQ{.m = 16, .p = 4};

// CmosQ15's table S15: line length by level 0..5 and r = 0 / 1 / 2.
using LineRowQ15 = std::array<uint16_t, 3>;
constexpr std::array<LineRowQ15, 6> kLinesFlagSetQ15 = {
    {{6000, 4200, 3000}, {5700, 3600, 2700}, {5400, 3300, 2400}, {5100, 3000, 2100}, {4800, 2700, 1800}, {4500, 2400, 1500}}};
constexpr std::array<LineRowQ15, 6> kLinesFlagClearQ15 = {
    {{9300, 5200, 3200}, {9100, 5000, 3000}, {8900, 4800, 2800}, {8700, 4600, 2600}, {8500, 4400, 2400}, {8300, 4200, 2200}}};
constexpr uint32_t kLineDefaultQ15 = 4500;

constexpr uint16_t kModeSelect = 0x0100;
constexpr uint16_t kStandby = 0x0000;
constexpr uint16_t kStreaming = 0x0100;
constexpr uint16_t kPllReg = 0x0306;
constexpr uint16_t kLineReg = 0x300C;

CmosWrites BlankingClockWritesQ(const CmosQSpeedColumn& col, const CmosQState& s, uint16_t level) {
  if (level >= kBlankingClockQ.size()) return {};
  const BlankingClockQ& v = kBlankingClockQ[level];
  CmosWrites out;
  if (s.index == 0) {
    out = {Reg(0x05, v.h0), Reg(0x06, kShutterDelayR0)};
  } else if (s.index == 1 || (s.index == 2 && col.r2_as_r1)) {
    out = {Reg(0x05, v.h1), Reg(0x06, kShutterDelayR1)};
  }
  out.push_back(Reg(0x0A, v.clock));
  return out;
}

CmosWrites PllListWritesQ(const CmosQState& s, uint16_t level) {
  const CmosQPll pll = CmosQPllOf(s.index, level);
  return {Reg(0x10, 0x0051), Reg(0x11, uint16_t(pll.m * 256 + 1)), Reg(0x12, uint16_t(pll.p - 1)), Sleep(30),
          Reg(0x10, 0x0053)};
}

CmosQSpeed LineTableSpeedQ15(const CmosQState& s, uint16_t level) {
  const uint32_t line = CmosQ15SpeedLine(s, level);
  if (s.device_flag) return {{Reg(kLineReg, uint16_t(line)), Sleep(20)}, line};
  return {{Reg(kModeSelect, kStandby), Reg(kLineReg, uint16_t(line)), Sleep(20), Reg(kModeSelect, kStreaming), Sleep(30)},
          line};
}

CmosWrites LineListWritesQ16(const CmosQState& s, uint16_t level) {
  CmosQState skipping = s;
  skipping.skipping = true;  // the skipping column whatever the mode: never doubled
  skipping.speed = level;
  return {Reg(kModeSelect, kStandby), Reg(kPllReg, 0x0020), Reg(kLineReg, uint16_t(CmosQRowDivisor(skipping))), Sleep(20),
          Reg(kModeSelect, kStreaming), Sleep(30)};
}

}  // namespace

bool CmosQDefersSpeed(uint8_t row) {
  return row >= 1 && row <= kCmosQRows && kCmosQSpeedColumns[row - 1].form == CmosQSpeedForm::kDeferred;
}

CmosQPll CmosQPllOf(uint8_t index, uint16_t level) {
  if (level >= kPllRowsQ.size()) return kPllPastTableQ;
  const PllRowQ& row = kPllRowsQ[level];
  return {.m = row.m[index == 1 || index == 2 ? index : 0], .p = row.p};
}

uint16_t CmosQPllMultiplier(const CmosQState& state, uint16_t level) {
  if (state.row < 1 || state.row > kCmosQRows) return 0;
  const CmosQSpeedColumn& col = kCmosQSpeedColumns[state.row - 1];
  return uint16_t((level + col.pll_offset[std::min<size_t>(state.index, 3)]) * 8);
}

uint32_t CmosQ15SpeedLine(const CmosQState& state, uint16_t level) {
  const auto& table = state.device_flag ? kLinesFlagSetQ15 : kLinesFlagClearQ15;
  uint32_t line = level < table.size() && state.index < 3 ? table[level][state.index] : kLineDefaultQ15;
  if (state.device_flag && CmosQBinning(state)) line = uint16_t(line * 2);
  return line;
}

CmosQSpeed CmosQSpeedWrites(const CmosQState& state, uint16_t level) {
  if (state.row < 1 || state.row > kCmosQRows) return {};
  const CmosQSpeedColumn& col = kCmosQSpeedColumns[state.row - 1];
  switch (col.form) {
    case CmosQSpeedForm::kDeferred:
      return {};
    case CmosQSpeedForm::kVendorIndex:
      return {{VendorOut(0x0A, level != 0 ? 3 : 2)}, std::nullopt};
    case CmosQSpeedForm::kPairTable: {
      CmosWrites out{Reg(0xF0, 0)};
      if (level < kPairsQ02.size()) {
        out.push_back(Reg(0x66, kPairsQ02[level].a));
        out.push_back(Reg(0x67, kPairsQ02[level].b));
      }
      out.push_back(Sleep(50));
      return {out, std::nullopt};
    }
    case CmosQSpeedForm::kBlankingClock:
      return {BlankingClockWritesQ(col, state, level), std::nullopt};
    case CmosQSpeedForm::kPllList:
      return {PllListWritesQ(state, level), std::nullopt};
    case CmosQSpeedForm::kPllSingles:
    case CmosQSpeedForm::kPllListed: {
      // As single writes only the stream-on write answers the operation.
      const bool listed = col.form == CmosQSpeedForm::kPllListed;
      return {{Reg(kModeSelect, kStandby, listed), Reg(kPllReg, CmosQPllMultiplier(state, level), listed),
               Reg(kModeSelect, kStreaming)},
              std::nullopt};
    }
    case CmosQSpeedForm::kLineTable:
      return LineTableSpeedQ15(state, level);
    case CmosQSpeedForm::kLineList:
      return {LineListWritesQ16(state, level), std::nullopt};
  }
  return {};
}

HRESULT SendCmosQSpeed(CCmos& cam, const CmosQSpeed& speed, CmosQState& state) {
  const HRESULT hr = SendCmosWrites(cam, speed.writes);
  if (SUCCEEDED(hr) && speed.line) state.line = *speed.line;
  return hr;
}

}  // namespace ostrel::models::cmos_b
