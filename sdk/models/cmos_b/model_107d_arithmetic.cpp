/*
 * Computes register values from exposure time, gain, speed level and resolution index, and wraps
 * them in lists for the caller to send. The line length from SpeedLine107D is an input of
 * ExposureOf107D, so a new speed calls for a new exposure.
 */
#include "models/cmos_b/model_107d_arithmetic.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cmos_b {

namespace {

// Frame length by resolution index (indexes past 2 take index 0's).
constexpr std::array<uint32_t, 3> kFrame107D = {3710, 2051, 1540};

// Line length by link (USB 2, USB 3), level 0-2 and index 0-2.
constexpr uint32_t kLine107D[2][3][3] = {
    {{25950, 7150, 4720}, {12960, 4720, 3120}, {7760, 3520, 2350}},
    {{7800, 2830, 1930}, {3900, 2280, 1500}, {2600, 1900, 1280}},
};

constexpr uint16_t kGainLow107D = 160;
constexpr uint16_t kGainHigh107D = 576;

}  // namespace

Exposure107D ExposureOf107D(uint8_t index, uint32_t time_us, uint32_t line) {
  const uint32_t tenfold = line * 10u;  // a 32-bit product, as the camera's firmware forms it
  const double raw = std::trunc(double(time_us) * 596.585077 / double(tenfold) + 0.5);
  // A line of 0 gives infinity, or NaN when the time is 0 too; both become 0 here, since
  // converting them to an integer is undefined.
  const uint32_t lines = (raw >= 4294967296.0 || !(raw >= 0)) ? 0 : uint32_t(raw);
  return FrameAndShutter113C(lines, index < kFrame107D.size() ? kFrame107D[index] : kFrame107D[0], 0xFFFFFFFFu);
}

HwList ExposureList107D(const Exposure107D& e) { return ShutterList113C(e, 0x0056); }

uint16_t GainCode107D(uint16_t percent) {
  // Example: 200 % is 6.02 dB, or 64.2 steps, floored to 64, so the code is 256 + 64 = 320.
  return GainCodeOf(DecibelStepGain{.offset_db = 0.0, .step_db = 0.09375, .origin = 256.0, .low = kGainLow107D,
                                    .high = kGainHigh107D, .floors = true},
                    percent);
}

HwList GainList107D(uint16_t percent) {
  HwList rows;
  return rows.Sensor(0x0052, GainCode107D(percent) & 0x3FF);
}

uint32_t SpeedLine107D(bool usb3, uint16_t level, uint8_t index, bool deep) {
  uint32_t line = kPresetLine107D;
  // An index past 2 takes the last column here, whereas the frame length falls back to index 0.
  if (level <= 2) line = kLine107D[usb3 ? 1 : 0][level][std::min<uint8_t>(index, 2)];
  return deep && !usb3 ? line * 2 : line;
}

HwList ReadoutModeList107D(uint8_t index) {
  HwList rows;
  if (index <= 2) rows.Fpga(0x2000, index).Fpga(0x1200, index + 1u);
  return rows.Wait(50);
}

}  // namespace ostrel::models::cmos_b
