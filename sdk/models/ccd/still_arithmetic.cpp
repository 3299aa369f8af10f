#include "models/ccd/still_arithmetic.h"

#include <algorithm>
#include <limits>

namespace ostrel::models::ccd {

IndexZeroStill IndexZeroStillValues(uint32_t time_us, uint16_t gain_percent, uint16_t speed_level,
                                    bool packed_afe) {
  const ResolutionLines v = CountResolutionLines(packed_afe, 0, speed_level, time_us);
  IndexZeroStill out;
  out.period = v.period;
  out.frames = v.split.frames;
  out.remainder = v.split.remainder;
  out.ticks = v.ticks;
  out.shutter_line = uint16_t(LinesToTop(v.top - 1, v.line));
  out.gain_code = CcdGainCode(gain_percent, exposure_rows::kGain1050);
  return out;
}

GainFoldStill GainFoldStillValues(uint32_t time_us, uint16_t gain_percent, uint16_t speed_level,
                                  uint8_t index) {
  constexpr uint64_t kLimit = uint64_t(kLongestStillUs) * kUnityGain;
  GainFoldStill out;
  out.product = uint64_t(time_us) * gain_percent;
  if (out.product > kLimit) {
    out.exposure = kLongestStillUs;
    // At most 65535 %: a larger rest, beyond any gain the pipeline holds, stays the
    // largest rather than wrapping to a small one.
    out.gain = uint16_t(
        std::min<uint64_t>(out.product / kLongestStillUs, std::numeric_limits<uint16_t>::max()));
  } else {
    out.exposure = uint32_t(out.product / kUnityGain);
    out.gain = kUnityGain;
  }
  out.lines =
      CountFrameLines(exposure_rows::kLines3260,
                      {.time_us = out.exposure, .speed_level = speed_level, .resolution = index});
  out.gain_code = CcdGainCode(out.gain, exposure_rows::kGain1050);
  out.steps = {
      CcdWrites{AfePacked(kPackedMap.shutter, ShutterValue(out.lines.frame, out.lines.lines))},
      FpgaFrameLength(out.lines.frame), CcdWrites{AfePacked(kPackedMap.gain, out.gain_code)}};
  return out;
}

uint32_t StillGrabWaitMs(uint16_t speed_level) {
  return speed_level != 0 ? 250 : 450;
}

}  // namespace ostrel::models::ccd
