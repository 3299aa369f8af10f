/*
 * Turns exposure times, gains and window sizes into sensor numbers and register lists, and carries
 * out a few direct device requests. An exposure goes from microseconds to lines, in integer or
 * double arithmetic, and both ways end in the four-argument CountBackLines, which picks frame
 * length and shutter. ShutterList8D then splits that result into register words. The list builders
 * send nothing themselves; the exposure and gain lists are bracketed by the sensor's hold. The
 * request functions work at once through the port or USB object they are given and answer an
 * HRESULT.
 */
#include "models/common/uncooled_model.h"

#include "base/log/trace_log.h"
#include "base/sensor/sensor_temperature.h"
#include "base/usb/cusb.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::uncooled_a {

ShutterTiming ShutterCountBack(uint32_t time_us, uint32_t k, uint32_t line_length, uint32_t min_frame,
                               uint32_t margin) {
  return ShutterCountBack(time_us, k, line_length, min_frame, margin, margin);
}

ShutterTiming ShutterCountBack(uint32_t time_us, uint32_t k, uint32_t line_length, uint32_t min_frame,
                               uint32_t margin, uint32_t short_margin) {
  uint64_t lines = 0;
  // Adding half a line length rounds to the nearest line: 2 us with k 74 and L 246 gives (148 +
  // 123) / 246 = 1. The product of two 32-bit numbers plus this half still fits in 64 bits, so the
  // sum cannot wrap.
  if (line_length != 0) lines = (uint64_t(time_us) * k + line_length / 2) / line_length;
  return CountBackLines(lines > 0xFFFFFFFFull ? 0 : uint32_t(lines), min_frame, margin, short_margin);
}

uint32_t RoundedLines(uint32_t time_us, double k, uint32_t line_length) {
  if (line_length == 0) return 0;
  const double q = double(time_us) * k / double(line_length) + 0.5;
  // The range is tested before the cast, since converting a double too large for uint32_t is
  // undefined in C++.
  return q >= 4294967296.0 ? 0 : uint32_t(q);
}

ShutterTiming ShutterCountBackRounded(uint32_t time_us, double k, uint32_t line_length, uint32_t min_frame,
                                      uint32_t margin) {
  return CountBackLines(RoundedLines(time_us, k, line_length), min_frame, margin);
}

ShutterTiming CountBackLines(uint32_t lines, uint32_t min_frame, uint32_t margin) {
  return CountBackLines(lines, min_frame, margin, margin);
}

// In both branches frame - shutter equals the lines, unless the frame saturates. With min_frame
// 2519, margin 12 and short_margin 9, 2509 lines give frame 2519 and shutter 10, while 2510 lines
// give 2522 and 12. Testing min_frame > short_margin first keeps the unsigned subtraction from
// wrapping.
ShutterTiming CountBackLines(uint32_t lines, uint32_t min_frame, uint32_t margin, uint32_t short_margin) {
  ShutterTiming out;
  out.lines = lines == 0 ? 1 : lines;
  // V0 below the margin leaves no count-back range: every exposure is a long one.
  if (min_frame > short_margin && out.lines < min_frame - short_margin) {
    out.frame = min_frame;
    out.shutter = min_frame - out.lines;
  } else {
    const uint64_t v = uint64_t(out.lines) + margin;
    out.frame = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v);
    out.shutter = margin;
  }
  return out;
}

HRESULT ReadBoardTenths(CUsb& usb, int16_t* out) {
  if (out == nullptr) return E_POINTER;
  const float t = usb.ReadBoardTemperature();
  if (t <= -2730.0f) {
    OSTREL_TRACE_ERROR("%s: board thermometer unreadable", "GetTemperature");
    return E_FAIL;
  }
  *out = int16_t(t * 10.0f);
  return S_OK;
}

HRESULT SetDdrRealtimeB600(RegisterPort& port, uint8_t mode) { return port.WriteRegister(0xB600, mode); }

HwList& SensorWindowBytes(HwList& l, uint8_t page, uint8_t first, uint32_t w, uint32_t h, uint32_t x,
                          uint32_t y) {
  // Each row is a value and the mask for its high byte, which drops bits beyond the field's 13 or
  // 12. On page 5 from 0x10, a width of 1920 becomes 1936 = 0x0790, sent as 0x90 at 0x14 and 0x07
  // at 0x15.
  const uint32_t words[4][2] = {{x, 0x1F}, {y, 0x0F}, {w + 16, 0x1F}, {h + 8, 0x0F}};
  for (uint8_t i = 0; i < 4; ++i) {
    Page(l, page, uint8_t(first + 2 * i), words[i][0] & 0xFF);
    Page(l, page, uint8_t(first + 2 * i + 1), (words[i][0] >> 8) & words[i][1]);
  }
  return l;
}

HwList& SensorWindow5(HwList& l, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return SensorWindowBytes(l, 5, 0x10, w, h, x, y);
}

HwList ShutterList8D(const ShutterTiming& timing) {
  const uint32_t s = timing.shutter, v = timing.frame;
  HwList l;
  Hold(l, true);
  Page(l, 2, 0x8D, s & 0xFF);
  Page(l, 2, 0x8E, (s >> 8) & 0xFF);
  Page(l, 2, 0x8F, (s >> 16) & 0x0F);
  l.Fpga(0x4000, v >> 16).Fpga(0x5000, v & 0xFFFF);
  return Hold(l, false);
}

uint16_t GainTenthsDb(uint32_t gain_percent) { return GainSteps(double(gain_percent), kSteps01dB); }

// A gain of 5000 % is 33.9 dB, code 339 = 0x153, so 0x53 goes to address 0x04 and 1 to 0x05. The
// hold must be released at the address that set it, hence `hold` in both calls.
HwList GainList0404(uint32_t gain_percent, uint8_t hold) {
  const uint16_t code = GainTenthsDb(gain_percent);
  HwList l;
  Hold(l, true, hold);
  Page(l, 4, 0x04, code & 0xFF);
  Page(l, 4, 0x05, (code >> 8) & 0x01);
  return Hold(l, false, hold);
}

HRESULT GetTemperature321E(RegisterPort& port, int16_t* out) {
  if (out == nullptr) return E_POINTER;
  return ReadSensorTemperature(port, out, {0x1002, PageWord(0x1D, 1), 0x1002, PageWord(0x1D, 0), 0x321E, 0x321F});
}

namespace {

// Request 0x27 and its status check; `strict` refuses a read whose status is not 8.
HRESULT ReadSonyI2CStatus(CUsb* usb, uint16_t reg, uint8_t* value, bool strict) {
  uint8_t answer[2] = {};
  uint32_t got = 0;
  HRESULT hr = usb->VenReq({1, 0x27, 0, reg}, answer, 2, &got, true);
  if (FAILED(hr)) return hr;
  // Fewer than two bytes carry no status: nothing is taken from them.
  if (got < 2) return E_FAIL;
  if (answer[1] != 8) {
    OSTREL_TRACE_ERROR("%s: err, 0x%02hhx", "bReadSonyI2C", answer[0]);
    if (strict) return E_FAIL;
  }
  *value = answer[0];
  // Reached only after the checks above, so a refused read leaves the caller's value untouched.
  return S_OK;
}

}  // namespace

HRESULT bReadSonyI2C(CUsb* usb, uint16_t reg, uint8_t* value) { return ReadSonyI2CStatus(usb, reg, value, false); }

HRESULT bReadSonyI2CChecked(CUsb* usb, uint16_t reg, uint8_t* value) { return ReadSonyI2CStatus(usb, reg, value, true); }

}  // namespace ostrel::models::uncooled_a
