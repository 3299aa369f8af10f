#include "models/cmos_b/cmosq_exposure.h"

#include <algorithm>

#include "models/cmos_b/cmosq_speed.h"
#include "models/frame/frame_math.h"

namespace ostrel::models::cmos_b {

namespace {

const CmosQExposureColumn* ExposureColumnOfQ(const CmosQState& s) {
  if (s.row < 1 || s.row > kCmosQRows) return nullptr;
  return &kCmosQExposureColumns[s.row - 1];
}

uint16_t TableDivisorQ(const CmosQDivisorTable& t, const CmosQState& s) {
  const size_t level = std::min<size_t>(s.speed, t.r0.size() - 1);
  const bool alt = (t.alt == CmosQDivisorAlt::kBinning && CmosQBinning(s)) || (t.alt == CmosQDivisorAlt::kCrop && s.crop_on);
  switch (s.index) {
    case 0:
      return t.r0[level];
    case 1:
      return (alt ? t.r1_alt : t.r1)[level];
    case 2:
      return (alt && t.alt == CmosQDivisorAlt::kBinning ? t.r2_alt : t.r2)[level];
    default:
      return t.other;
  }
}

// rows = (t x c + D / 2) / D in 64 bits; 0 for D = 0.
uint64_t RoundedRowsQ(uint32_t time_us, uint32_t clock, uint64_t divisor) {
  if (divisor == 0) return 0;
  return (uint64_t(time_us) * clock + divisor / 2) / divisor;
}

constexpr uint16_t kCmosQ05Coarse = 0x09;
constexpr uint32_t kCmosQ05Clock = 48;
constexpr uint16_t kCmosQ17LineReg = 0x300C;
constexpr uint16_t kCmosQ17RowsReg = 0x3012;

}  // namespace

uint32_t CmosQClockFactor(const CmosQState& state) {
  const CmosQExposureColumn* col = ExposureColumnOfQ(state);
  if (col == nullptr || col->form != CmosQExposureForm::kCommon) return 0;
  switch (col->clock) {
    case CmosQClockForm::kByIndex:
      return col->clock_base[std::min<size_t>(state.index, 3)] + uint32_t(col->clock_step) * state.speed;
    case CmosQClockForm::kPllRatio: {
      const CmosQPll pll = CmosQPllOf(state.index, state.speed);
      return 12u * pll.m / pll.p;
    }
    case CmosQClockForm::kPllQuarter:
      return CmosQPllMultiplier(state, state.speed) * 3u / 4u;
  }
  return 0;
}

uint64_t CmosQRowDivisor(const CmosQState& state) {
  const CmosQExposureColumn* col = ExposureColumnOfQ(state);
  if (col == nullptr || col->form != CmosQExposureForm::kCommon) return 0;
  const auto line = uint16_t(state.line);
  switch (col->divisor) {
    case CmosQDivisorForm::kTable:
      return col->table != nullptr ? TableDivisorQ(*col->table, state) : 0;
    case CmosQDivisorForm::kLine:
      return line;
    case CmosQDivisorForm::kLineBinDoubled:
      return CmosQBinning(state) ? uint16_t(line * 2) : line;
    case CmosQDivisorForm::kWidthPlusBlanking:
      return uint64_t(state.width) + 2 * uint64_t(state.blanking);
  }
  return 0;
}

CmosWrites CmosQExposureWrites(const CmosQState& state, uint32_t time_us) {
  const CmosQExposureColumn* col = ExposureColumnOfQ(state);
  if (col == nullptr) return {};
  switch (col->form) {
    case CmosQExposureForm::kByBlanking:
      return SetExpoTimeByBlanking(state, time_us);
    case CmosQExposureForm::kDoubleLine: {
      // No rounding term and no overflow rule: the low 16 bits of the truncated quotient.
      // A line length of 0 (never programmed) gives 0 rows rather than a division by it.
      const double f = state.device_flag ? 36.0 : 48.0;
      const auto rows = state.line == 0 ? 0 : uint64_t(double(time_us) * f / double(state.line));
      return {Reg(col->coarse_reg, uint16_t(rows))};
    }
    case CmosQExposureForm::kClockSwitched:
      return {};
    case CmosQExposureForm::kCommon:
      break;
  }
  // CmosQ07's full resolution needs no exemption from the 32-bit rule: its fixed divisor
  // keeps every quotient far below it.
  uint64_t rows = RoundedRowsQ(time_us, CmosQClockFactor(state), CmosQRowDivisor(state));
  if (rows > 0xFFFFFFFFull) rows = 0;
  CmosWrites out;
  if (col->extra_reg != 0) out.push_back(Reg(col->extra_reg, 0, col->extra_in_list));
  out.push_back(Reg(col->coarse_reg, uint16_t(rows)));
  return out;
}

uint32_t CmosQExposedTime(const CmosQState& state, uint32_t time_us) {
  const CmosQExposureColumn* col = ExposureColumnOfQ(state);
  if (col == nullptr || col->form != CmosQExposureForm::kCommon) return time_us;
  const uint32_t clock = CmosQClockFactor(state);
  const uint64_t divisor = CmosQRowDivisor(state);
  if (clock == 0 || divisor == 0) return time_us;
  uint64_t rows = RoundedRowsQ(time_us, clock, divisor);
  if (rows > 0xFFFFFFFFull) rows = 0;
  return MicrosecondsOfTicks(uint64_t(uint16_t(rows)) * divisor, clock);
}

CmosWrites SetExpoTimeByBlanking(const CmosQState& state, uint32_t time_us) {
  struct BlankingRowQ05 {
    uint32_t extra;
    uint32_t least;
  };
  constexpr BlankingRowQ05 kRows[] = {{369, 647}, {695, 1305}, {1013, 1947}};
  const BlankingRowQ05& r = kRows[std::min<size_t>(state.index, 2)];
  uint32_t row = std::max(r.least, uint32_t(uint16_t(state.blanking)) + r.extra + uint16_t(state.width));
  if (state.speed == 0) {
    row *= 4;
  } else if (state.speed <= 2) {
    row *= 2;
  }
  const uint64_t rows = RoundedRowsQ(time_us, kCmosQ05Clock, row);
  return {Reg(kCmosQ05Coarse, uint16_t(rows > 0xFFFFFFFFull ? 0 : rows))};
}

CmosQ17Exposure CmosQ17ExposureOf(const CmosQState& state, uint32_t time_us) {
  CmosQ17Exposure out{.long_exposure = time_us > kCmosQ17LongAbove, .line = state.line_written};
  if (out.long_exposure) {
    // The long set's clock is 16/3 pixel clocks per microsecond.
    const uint64_t three_lines = 3 * uint64_t(state.line);
    const uint64_t q = three_lines == 0 ? 0 : (16 * uint64_t(time_us) + three_lines / 2) / three_lines;
    out.rows = uint32_t(std::min<uint64_t>(q > 0xFFFFFFFFull ? 0 : q, 0xFFFF));
    return out;
  }
  constexpr std::array<std::array<uint8_t, 5>, 2> kClock = {{{30, 30, 30, 40, 40}, {30, 30, 30, 48, 48}}};
  const uint32_t c = state.high_depth ? 15 : kClock[state.index == 1 ? 1 : 0][std::min<size_t>(state.speed, 4)];
  // t <= 89,000,000 keeps c x t within 32 bits.
  const uint32_t ct = c * time_us;
  if (state.line == 0) return out;  // no line length programmed: no division by it
  const uint32_t rows = ct / state.line;
  if (rows > 0xFFFF) {
    out.line = kCmosQ17StretchedLine;
    out.rows = std::min<uint32_t>(ct / kCmosQ17StretchedLine, 0xFFFF);
  } else {
    out.line = state.line;
    out.rows = rows;
  }
  out.write_line = out.line != state.line_written;
  return out;
}

CmosWrites CmosQ17ExposureWrites(const CmosQ17Exposure& e) {
  CmosWrites out;
  if (e.write_line) out.push_back(Reg(kCmosQ17LineReg, uint16_t(e.line)));
  out.push_back(Reg(kCmosQ17RowsReg, uint16_t(e.rows)));
  return out;
}

}  // namespace ostrel::models::cmos_b
