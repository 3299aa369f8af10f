/*
 * Converts an exposure time into a line count, first moving the sensor between its normal and long
 * line timing when the time crosses the threshold. CmosLongExposureLines does the register work
 * through the fields object; CmosLongLinesOf is pure arithmetic. The switch must come before the
 * count, because it can change the line length that the count divides by.
 */
#include "models/uncooled_b/cmos_long_lines.h"

#include <algorithm>

#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kSensorRun = 0x301A;
constexpr uint16_t kSensorStopped = 0x10D8;
constexpr uint16_t kSensorStreaming = 0x10DE;

uint16_t HeldLongLines(uint64_t count) { return uint16_t(std::min<uint64_t>(count, 0xFFFF)); }

}  // namespace

CmosLineCount CmosLongLinesOf(uint32_t time_us, uint32_t line_length, bool deep, bool long_exposure) {
  const uint64_t l = line_length;
  if (l == 0) return {0, 0};
  if (long_exposure) return {HeldLongLines((16 * uint64_t(time_us) + (3 * l) / 2) / (3 * l)), line_length};
  const uint64_t a = uint64_t(time_us) * (deep ? 21 : 42);
  const uint64_t q = a / l;
  if (q <= 0xFFFF) return {uint16_t(q), line_length};
  // Deep, 50 s at line length 10000 would be 105000 lines, so it becomes 16022 stretched lines.
  return {HeldLongLines(a / kStretchedLine), kStretchedLine};
}

HRESULT CmosLongExposureLines(CmosLongLineFields& fields, uint32_t time_us, uint16_t speed, uint16_t* lines) {
  HRESULT hr = S_OK;
  // Keeps the first failure while the later steps still run.
  const auto keep = [&hr](HRESULT r) {
    if (SUCCEEDED(hr)) hr = r;
  };
  const bool long_exposure = time_us > kSensorLongExposureUs;
  if (long_exposure != fields.long_exposure()) {
    keep(fields.WriteCmosRegister(kSensorRun, kSensorStopped));
    win::SleepMs(15);
    const HRESULT timing = fields.WriteLineTiming(speed, long_exposure);
    keep(timing);
    // A refused line timing leaves the old state, so the next exposure switches again.
    if (SUCCEEDED(timing)) fields.set_long_exposure(long_exposure);
    win::SleepMs(20);
    if (!fields.trigger_mode()) keep(fields.WriteCmosRegister(kSensorRun, kSensorStreaming));
  }
  // State and line length are read afresh here, so after a refused switch the count still follows
  // the old state.
  const CmosLineCount c =
      CmosLongLinesOf(time_us, fields.line_length(), fields.high_depth(), fields.long_exposure());
  if (lines != nullptr) *lines = c.count;
  if (!fields.long_exposure()) keep(RewriteCmosLineLength(fields, c.line));
  return hr;
}

}  // namespace ostrel::models::uncooled_b
