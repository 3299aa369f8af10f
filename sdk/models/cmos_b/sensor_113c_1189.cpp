/*
 * Holds the register tables of a sensor and the arithmetic for its exposure and gain, and sends
 * rows over USB. An exposure time becomes a line count, the line count becomes a frame length and
 * a shutter value, and those become register rows. Apart from the row writer, the functions only
 * compute or return tables and keep no state.
 */
#include "models/cmos_b/sensor_113c_1189.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr HwTriple Sensor113C(uint16_t reg, uint16_t value) { return {kTargetSensor34, reg, value}; }
// A wait travels in the same row type as a register write, with the milliseconds in the value; the
// writer tells it apart by the target.
constexpr HwTriple Wait113C(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }

constexpr std::array<HwTriple, 6> kFirstTable113C = {
    Sensor113C(0x0008, 0x4299), Sensor113C(0x000F, 0x7FFF), Sensor113C(0x0001, 0x0030),
    Sensor113C(0x0002, 0x0003), Sensor113C(0x0003, 0x07E9), Sensor113C(0x0000, 0x0003)};

constexpr std::array<HwTriple, 2> kModeFull113C = {Sensor113C(0x0004, 0x0087), Sensor113C(0x0006, 0x1104)};
constexpr std::array<HwTriple, 2> kModeBinned113C = {Sensor113C(0x0004, 0x0083), Sensor113C(0x0006, 0x11DC)};

constexpr std::array<HwTriple, 14> kSecondTable113C = {
    Sensor113C(0x0009, 0x02C0), Sensor113C(0x0005, 0x0001), Sensor113C(0x0007, 0x7FFF),
    Sensor113C(0x000A, 0x0000), Sensor113C(0x000B, 0x0100), Sensor113C(0x000C, 0x0000),
    Sensor113C(0x000D, 0x2090), Sensor113C(0x000E, 0x0103), Sensor113C(0x0010, 0x0000),
    Sensor113C(0x0011, 0x0000), Wait113C(5),                Sensor113C(0x0000, 0x0053),
    Sensor113C(0x0008, 0x0298), Wait113C(5)};

// Frame length by index (past 2: index 0's) and binning factor (past 1: 9).
constexpr std::array<uint32_t, 3> kFrame113C = {3620, 2275, 1226};
constexpr std::array<uint32_t, 2> kFactor113C = {1, 2};

constexpr uint16_t kGainLow113C = 128;
constexpr uint16_t kGainHigh113C = 511;

}  // namespace

// Without stop_at_failure every row is sent and the result is that of the last register row. Waits
// do not touch the result, and an empty list answers S_OK.
HRESULT WritePairRows113C(CUsb& usb, std::span<const HwTriple> rows, bool stop_at_failure) {
  HRESULT hr = S_OK;
  for (const HwTriple& t : rows) {
    if (t.target == kTargetWait) {
      win::SleepMs(t.value);
      continue;
    }
    hr = t.target == kTargetFpga ? WriteRegister(&usb, t.reg, t.value) : WriteSensorRegPair(&usb, t.reg, t.value);
    if (stop_at_failure && FAILED(hr)) return hr;
  }
  return hr;
}

std::span<const HwTriple> FirstTable113C() { return kFirstTable113C; }
// Indexes 1 and 2 share the binned rows; a higher index gets an empty span, for which the writer
// sends nothing.
std::span<const HwTriple> ModeRows113C(uint8_t index) {
  if (index == 0) return kModeFull113C;
  if (index <= 2) return kModeBinned113C;
  return {};
}
std::span<const HwTriple> SecondTable113C() { return kSecondTable113C; }

uint32_t IntegerLines113C(uint32_t time_us, uint32_t line) {
  if (line == 0) return 0;
  const uint64_t n = (uint64_t(time_us) * 54 + line / 2) / line;
  return n > std::numeric_limits<uint32_t>::max() ? 0 : uint32_t(n);
}

// The shutter value is the part of the frame that is not exposed, and it never goes below 10. With
// frame 3620, 1000 lines give shutter 2620, while 4000 lines stretch the frame to 4010 with
// shutter 10. Both frame and frame_limit must be at least 10, because the subtractions are
// unsigned.
Exposure113C FrameAndShutter113C(uint32_t lines, uint32_t frame, uint32_t frame_limit) {
  Exposure113C e;
  e.lines = lines == 0 ? 1 : lines;
  e.frame = frame;
  if (e.lines < e.frame - 10) {
    e.shutter = e.frame - e.lines;
  } else {
    // Compares before adding, so that lines + 10 cannot wrap for very large counts; the frame then
    // stays at the limit.
    e.frame = e.lines >= frame_limit - 10 ? frame_limit : e.lines + 10;
    e.shutter = 10;
  }
  return e;
}

HwList ShutterList113C(const Exposure113C& e, uint16_t first) {
  HwList rows;
  // The shutter register takes 13 bits; the longest table frame, 3620, leaves at most 3619 and
  // fits.
  rows.Sensor(first, 0).Sensor(uint16_t(first + 1), e.shutter & 0x1FFF);
  // The frame length is wider than one register, so its upper and lower 16 bits go out separately.
  return rows.Fpga(0x4000, e.frame >> 16).Fpga(0x5000, e.frame & 0xFFFF);
}

Exposure113C ExposureOf113C(uint8_t index, uint32_t lines, uint32_t frame_limit) {
  return FrameAndShutter113C(lines, index < kFrame113C.size() ? kFrame113C[index] : kFrame113C[0], frame_limit);
}

HwList ExposureList113C(const Exposure113C& e) { return ShutterList113C(e, 0x0063); }

// Not a DecibelStepGain: unity reads 1.2 dB (g x 0.0115) and the code is kept to 128..511.
uint16_t GainCode113C(uint16_t percent) {
  constexpr DecibelGain kLaw{.scale = 0.0115, .a = kSteps009375dB, .b = -256.0, .c = 1.0};
  return std::clamp(GainCodeOf(kLaw, percent), kGainLow113C, kGainHigh113C);
}

HwList GainList113C(uint16_t percent) {
  HwList rows;
  // The clamped code needs 9 bits at most, so the word runs from 0x6080 to 0x61FF and the code
  // never reaches the 0x6000 bits.
  return rows.Sensor(0x0061, 0x6000u | (GainCode113C(percent) & 0x3FFu));
}

uint32_t BinningFactor113C(uint8_t index) { return index < kFactor113C.size() ? kFactor113C[index] : 9; }

// Scales the time by the ratio of the binning factors: 10,000 us becomes 5000 from index 0 to 1
// and 20,000 the other way. It multiplies in 64 bits before dividing, and caps the result at the
// 32-bit maximum.
uint32_t StillExposure113C(uint32_t time_us, uint8_t from, uint8_t to) {
  const uint64_t t = uint64_t(time_us) * BinningFactor113C(from) / BinningFactor113C(to);
  return uint32_t(std::min<uint64_t>(t, std::numeric_limits<uint32_t>::max()));
}

}  // namespace ostrel::models::cmos_b
