/*
 * Turns an exposure time or a gain percentage into an ordered list of register writes for one row,
 * without touching the camera. ExposureWrites settles the register map, clamps the time and passes
 * that map's constants to one helper per form, each ending in a line count that ShutterValue
 * packs. GainWrites makes the same map choice for a single gain code. Nothing is remembered
 * between calls, so the caller holds the packed flag.
 */
#include "models/ccd/exposure_gain.h"

#include <algorithm>
#include <cmath>

#include "models/frame/gain_codes.h"

namespace ostrel::models::ccd {

namespace {

bool CcdMapIsPacked(CcdAfeMap map, bool packed_afe) {
  switch (map) {
    case CcdAfeMap::kLegacy:
      return false;
    case CcdAfeMap::kPacked:
      return true;
    case CcdAfeMap::kDual:
      return packed_afe;
  }
  return false;
}

const AfeMapRegisters& CcdMapRegisters(bool packed) {
  return packed ? kPackedMap : kLegacyMap;
}

// A front-end write to the map's register: the packed map in the packed form always,
// the legacy map in the form the packed flag selects (clear whenever it runs).
CcdWrite CcdMapWrite(bool packed, uint16_t reg, uint32_t value, bool checked) {
  return packed ? AfePacked(reg, value, checked) : Afe(reg, value, checked);
}

// The frame count, superseded by the shutter line that follows it.
CcdWrite CcdFrameCountWrite(bool packed, uint32_t frames) {
  const AfeMapRegisters& m = CcdMapRegisters(packed);
  // Two frames go out as 2 to register 98 on the legacy map, but as 4098 to register 99 on the
  // packed one.
  return CcdMapWrite(packed, m.frame_count, frames + m.frame_count_bias, false);
}

CcdWrite CcdShutterWrite(bool packed, uint32_t value, bool checked = true) {
  return CcdMapWrite(packed, CcdMapRegisters(packed).shutter, value, checked);
}

// Shutter line and frame length from the FPGA: the shutter goes unchecked, the FPGA
// list answers.
CcdWrites CcdFrameLengthWrites(const FrameLines& v) {
  // The packed map is fixed here, so the frame-length forms fit only a row's packed side; the row
  // table keeps to that.
  CcdWrites out{CcdShutterWrite(true, ShutterValue(v.frame, v.lines), false)};
  const CcdWrites fpga = FpgaFrameLength(v.frame);
  out.insert(out.end(), fpga.begin(), fpga.end());
  return out;
}

// CcdA03 and CcdA04: the count starts 520 pixel clocks into the line and the gap to the
// line's end goes to register 104 (gap in bits 13 and up, gap - 18 below). An exposure
// shorter than those 520 clocks, which their range never gives, counts as 0.
CcdWrites CcdFromClockWrites(const ExposureInputs& in) {
  constexpr double kStartClocks = 520;
  constexpr uint32_t kShortestGap = 125;
  constexpr uint32_t kShortGap = 107;
  const uint32_t length = in.line_length;
  const double x = std::max(double(in.time_us) * kPixelClockMHz - kStartClocks, 0.0);
  FrameLines v;
  uint32_t rest = 0;
  if (length != 0) {
    v.lines = std::min(TruncCount(x / length), std::numeric_limits<uint32_t>::max() - 1);
    // Rounding or a capped line count can leave more than one line over; the cap keeps length -
    // rest from wrapping.
    rest = std::min(TruncCount(x - double(length) * v.lines), length);
  }
  v.frame = v.lines < in.frame_length ? in.frame_length : v.lines + 1;
  uint32_t gap = length - rest;
  if (gap < kShortestGap) gap = kShortGap;
  CcdWrites out = CcdFrameLengthWrites(v);
  // It goes between the shutter line and the FPGA list, whose writes stay last and give the
  // result. Multiplying by 8193 puts the gap in both fields at once: 107 gives 107 x 8192 + 89 =
  // 876633.
  out.insert(out.begin() + 1, AfePacked(104, gap * 8193 - 18, false));
  return out;
}

CcdWrites CcdFrameSplitWrites(const FrameSplitConstants& c, bool packed, const ExposureInputs& in) {
  const FrameRemainder fr = SplitFrames(in.time_us, c.period.At(in.speed_level));
  uint32_t clocks = TruncCount(double(fr.remainder) * c.clock.At(in.speed_level));
  clocks = std::max<uint32_t>(clocks, c.offset + 1u) - (c.offset_subtracted ? c.offset : 0u);
  const auto line = uint16_t(clocks / c.divisor);
  return {CcdFrameCountWrite(packed, fr.frames),
          CcdShutterWrite(packed, ShutterValue(c.top, line))};
}

CcdWrites CcdSingleFrameWrites(const SingleFrameConstants& c, bool packed,
                               const ExposureInputs& in) {
  const uint32_t lines =
      TruncCount(double(in.time_us) * kPixelClockMHz / c.line_ticks.At(in.speed_level));
  // The cap comes before the narrowing, as a long exposure's line count would wrap in 16 bits. At
  // the cap the shutter value is 0.
  const auto n = uint16_t(std::min<uint32_t>(lines, c.top));
  return {CcdShutterWrite(packed, ShutterValue(c.top, n))};
}

CcdWrites CcdResolutionWrites(bool packed, const ExposureInputs& in) {
  const ResolutionLines v = CountResolutionLines(packed, in.resolution, in.speed_level, in.time_us);
  // The form's top is a frame height, so its last line is top - 1.
  return {CcdFrameCountWrite(packed, v.split.frames),
          CcdShutterWrite(packed, ShutterValue(v.top - 1, v.line))};
}

}  // namespace

uint16_t CcdGainCode(uint16_t gain_percent, CcdGainConstants c) {
  const auto r = uint16_t((uint32_t(gain_percent) * c.k + 50) / 100);
  // Both ends are inside the law. With K = 495, gains of 100 and 500 give r = 495 and 2475 and are
  // coded; 99 and 501 give 490 and 2480 and answer D0.
  if (r < c.k || r > 5u * c.k) return c.d0;
  // r is at least K (495 and up) here, so the law's floor never applies.
  return GainCodeOf({.scale = 0.01, .a = 20.0, .b = 6.0, .c = 28.5}, r);
}

uint32_t TruncCount(double x) {
  // Written as a negated comparison so that NaN, which compares false, also gives 0.
  if (!(x > 0)) return 0;
  // Converting a double beyond the 32-bit range is undefined in C++, so it saturates first.
  if (x >= 4294967296.0) return std::numeric_limits<uint32_t>::max();
  return uint32_t(x);
}

FrameRemainder SplitFrames(uint32_t time_us, double period) {
  FrameRemainder out;
  out.frames = TruncCount(double(time_us) / period);
  // The product is truncated before subtracting, so the remainder can exceed the exact one by part
  // of a microsecond. For 30000 us and a period of 13619.03 us: 2 frames, 30000 - 27238 = 2762.
  out.remainder = time_us - TruncCount(double(out.frames) * period);
  return out;
}

uint32_t LinesToTop(uint32_t top, uint32_t line) {
  return line < top ? top - line : 0;
}

uint32_t ShutterValue(uint32_t top, uint32_t line) {
  return LinesToTop(top, line) * kShutterLineUnit;
}

ResolutionLines CountResolutionLines(bool packed, uint8_t resolution, uint16_t speed_level,
                                     uint32_t time_us) {
  const ResolutionConstants& c = kResolutionForm;
  ResolutionLines v;
  v.top = resolution != 0 ? c.top_other : c.top_index0;
  if (packed && resolution == 1) v.top = c.top_packed_index1;
  v.period = v.top * (packed ? c.line_time_packed : c.line_time_legacy);
  if (speed_level == 1) v.period /= 2;
  v.split = SplitFrames(time_us, v.period);
  v.ticks = uint32_t((packed ? c.ticks_packed : c.ticks_legacy).At(speed_level));
  v.line = uint16_t(TruncCount(double(v.split.remainder) * kPixelClockMHz / v.ticks));
  return v;
}

FrameLines CountFrameLines(const FrameLengthConstants& c, const ExposureInputs& in) {
  const uint32_t length = c.from_timing ? in.line_length : c.line_length;
  const uint32_t vmin =
      c.from_timing ? in.frame_length : (in.resolution != 0 ? c.vmin_other : c.vmin_index0);
  const double f = c.clock.At(in.speed_level);
  const double t = in.time_us;
  FrameLines v;
  if (length != 0) {
    // The two formulas are equal on paper but round differently in doubles, which can shift the
    // truncated count by one near a whole line.
    const double lines = c.count == LineCount::kOverLineTime ? t / (length / f) : t * f / length;
    // V = n + 1 stays within 32 bits.
    v.lines = std::min(TruncCount(lines), std::numeric_limits<uint32_t>::max() - 1);
  }
  // The frame is always longer than the count, so the shutter gets at least one line. With
  // kLines845 at level 1, 10000 us is 338 lines in the minimum frame of 505, and 20000 us is 677
  // lines in a frame of 678.
  v.frame = v.lines < vmin ? vmin : v.lines + 1;
  return v;
}

CcdWrites FpgaFrameLength(uint32_t frame_lines) {
  // Both halves are written before register 9 is raised for 10 ms and dropped again. A frame of
  // 70000 lines sends 4464 and 1.
  return {Fpga(0, uint16_t(frame_lines & 0xFFFF)), Fpga(1, uint16_t(frame_lines >> 16)), Fpga(9, 1),
          Pause(10), Fpga(9, 0)};
}

bool ExposurePackedAfe(const ExposureRow& row, const ExposureInputs& in) {
  return row.map_from_afe_form ? in.afe_form == 1 : in.packed_afe;
}

bool UsesPackedMap(const ExposureRow& row, const ExposureInputs& in) {
  return CcdMapIsPacked(row.map, ExposurePackedAfe(row, in));
}

CcdWrites ExposureWrites(const ExposureRow& row, const ExposureInputs& in) {
  const bool packed = UsesPackedMap(row, in);
  ExposureInputs clamped = in;
  // Every form sees only the clamped time: a row with a minimum of 127 treats 0 us as 127 us. The
  // default range changes nothing.
  clamped.time_us = std::clamp(in.time_us, row.min_time, row.max_time);
  const MapExposure& m = packed ? row.packed : row.legacy;
  switch (m.form) {
    case ExposureForm::kFrameLength:
      return CcdFrameLengthWrites(CountFrameLines(m.frame_length, clamped));
    case ExposureForm::kFrameLengthFromClock:
      return CcdFromClockWrites(clamped);
    case ExposureForm::kFrameSplit:
      return CcdFrameSplitWrites(m.split, packed, clamped);
    case ExposureForm::kSingleFrame:
      return CcdSingleFrameWrites(m.single, packed, clamped);
    case ExposureForm::kResolutionDependent:
      return CcdResolutionWrites(packed, clamped);
    case ExposureForm::kNone:
      break;
  }
  // An empty list sends nothing and SendCcdWrites answers S_OK for it.
  return {};
}

CcdWrites GainWrites(const ExposureRow& row, uint16_t gain_percent, bool packed_afe) {
  // The AFE form byte is not consulted here, so a row with map_from_afe_form needs the flag
  // already set from ExposurePackedAfe.
  const bool packed = CcdMapIsPacked(row.map, packed_afe);
  return {
      CcdMapWrite(packed, CcdMapRegisters(packed).gain, CcdGainCode(gain_percent, row.gain), true)};
}

}  // namespace ostrel::models::ccd
