/*
 * Drives a 1600 x 1100 sensor that is reached through FPGA ports, in a mono and a colour variant
 * told apart by a constant row. Free functions turn settings into register lists without touching
 * a device, and the class sends those lists or runs step tables whose variable words and calls
 * come back through its Steps hooks. Window, format and speed feed each other: window height and
 * format set the shortest frame and the ring, format and link set the line length, and exposure
 * and strobe delays are computed from both. A change therefore has to pass down that chain in
 * order.
 */
#include "models/group2/cm2802_driver.h"

#include <algorithm>
#include <cmath>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/sensor/roi.h"
#include "base/sensor/sensor_temperature.h"
#include "base/usb/vendor_request.h"
#include "catalogue/model_record.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/roi_align.h"
#include "models/common/io_family_sensor_controls.h"
#include "models/common/io_family_timing.h"
#include "models/common/cm28_frame_rows.h"
#include "models/common/cm28_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

namespace cm2802 {

constexpr uint16_t kOpen = 0x3401, kClose = 0x3400;  // burst open and close on port 0x1002
constexpr uint32_t kWidth = 1600, kHeight = 1100;
// Rows kept between the exposure's lines and the frame's end. It is also the lowest shutter row
// that the normal exposure path produces.
constexpr uint32_t kRowsAfterShutter = 24;

}  // namespace cm2802

// ---- Exposure ------------------------------------------------------------------------------

Cm2802Exposure Cm2802ExposureOf(const Cm2802Timing& timing, uint32_t time_us) {
  Cm2802Exposure e;
  // Below 5 us the offset would be negative: such times count as 5 us (0 ticks).
  const uint32_t above5 = time_us > 5 ? time_us - 5 : 0;
  // precise counts frames per ten seconds, so 10000000 / precise is one frame's period in
  // microseconds: 300 (30 frames per second) gives 33333. Zero means no rate is set yet and leaves
  // the loop at 0 ticks.
  e.loop_ticks = timing.precise != 0 ? uint32_t(SplitTicks(TicksOf(double(10000000 / timing.precise), kCm2802IoClock)).value) : 0;
  e.exposure_ticks = uint32_t(SplitTicks(TicksOf(double(above5), kCm2802IoClock)).value);
  const double lines =
      timing.line_length != 0 ? double(above5) * kCm2802PixelClock / timing.line_length + 0.5 : 0.0;
  // Converting a double beyond 32 bits to uint32_t is undefined in C++, so such a value becomes 0
  // here and is raised to one line further down.
  e.lines = lines >= 4294967296.0 ? 0 : uint32_t(lines);
  e.shutter = cm2802::kRowsAfterShutter;
  // Exposures of up to 5 us are too short for the row-based path and use fixed code pairs instead.
  // This branch returns before a frame length is computed, so callers must not use e.frame_length
  // when short_path is set.
  if (timing.short_form && time_us <= 5) {
    static constexpr std::array<std::array<uint16_t, 2>, 5> kCodes = {
        {{0x1249, 0x924A}, {0x1239, 0x923A}, {0x1225, 0x9226}, {0x1213, 0x9214}, {0x1200, 0x9201}}};
    // Times 1 to 4 pick rows 0 to 3 and 5 picks row 4, so 3 us sends 0x1225 and 0x9226.
    const auto& codes = kCodes[time_us >= 1 && time_us <= 4 ? time_us - 1 : 4];
    e.short_path = true;
    e.code_a = codes[0];
    e.code_b = codes[1];
    // One microsecond is covered by the offset, so the timer gets time - 1. At 1 us that would be
    // 0 ticks, and 1 is written instead.
    e.exposure_ticks = time_us < 2 ? 1 : uint32_t((time_us - 1) * kCm2802IoClock);
    e.offset_ticks = uint32_t(1 * kCm2802IoClock);
    return e;
  }
  // Set only for the first normal exposure after a short one, so that the short codes are undone
  // once and not on every call.
  e.restore = timing.short_form && timing.short_now;
  const uint32_t computed = FrameLines(
      {.numerator = 740371000, .line_length = timing.line_length, .precise = timing.precise, .min_frame = timing.min_frame});
  e.frame_length = std::max(computed, timing.min_frame);
  // At least one line, which also keeps the shutter row below the frame length in the branch that
  // follows.
  if (e.lines == 0) e.lines = 1;
  // With a frame of 1216, 200 lines put the shutter at row 1016. At 1200 lines fewer than 24 rows
  // would be left, so the frame grows to 1224 and the shutter stays at 24. The inner std::min
  // stops the unsigned subtraction from wrapping when the frame is shorter than 24 rows.
  if (e.lines < e.frame_length - std::min(e.frame_length, cm2802::kRowsAfterShutter)) {
    e.shutter = e.frame_length - e.lines;
  } else {
    // The frame length goes out in three bytes, so it is capped at 24 bits.
    e.frame_length = std::min<uint32_t>(e.lines + cm2802::kRowsAfterShutter, 0xFFFFFF);
  }
  e.offset_ticks = uint32_t(5 * kCm2802IoClock);
  return e;
}

// Each word carries a register number in its high byte and the value in its low byte. With restore
// set both code arguments are ignored, which is why the caller can pass zeros.
HwList Cm2802ShortList(uint16_t code_a, uint16_t code_b, bool restore) {
  HwList l;
  l.Fpga(0x1002, cm2802::kOpen);
  l.Fpga(0x1005, restore ? 0x1200 : code_a).Fpga(0x1005, 0x1300);
  l.Fpga(0x1005, restore ? 0x3200 : 0x32FF).Fpga(0x1005, restore ? 0x3300 : 0x330F);
  l.Fpga(0x1005, restore ? 0x9201 : code_b).Fpga(0x1005, 0x9300);
  l.Fpga(0x1005, restore ? 0xB201 : 0xB2FF).Fpga(0x1005, restore ? 0xB300 : 0xB30F);
  for (const uint16_t w : {0x924A, 0x9300, 0xF24A, 0xF300}) l.Fpga(0x1010, w);
  for (const uint16_t w : {0x6649, 0x6700, 0x8649, 0x8700}) l.Fpga(0x1013, w);
  return l.Fpga(0x1002, cm2802::kClose);
}

// Both values go low byte first inside one burst, so the sensor never runs with a new shutter and
// an old frame length. Shutter 1016 = 0x3F8 becomes 0x40F8, 0x4103, 0x4200; frame 1216 = 0x4C0
// becomes 0xD4C0, 0xD504, 0xD600.
HwList Cm2802ShutterList(uint32_t shutter, uint32_t frame_length) {
  HwList l;
  l.Fpga(0x1002, cm2802::kOpen);
  for (uint32_t i = 0; i < 3; ++i) l.Fpga(0x1004, 0x4000 + (i << 8) + ((shutter >> (8 * i)) & 0xFF));
  for (uint32_t i = 0; i < 3; ++i) l.Fpga(0x1002, 0xD400 + (i << 8) + ((frame_length >> (8 * i)) & 0xFF));
  return l.Fpga(0x1002, cm2802::kClose);
}

HwList Cm2802TimerList(const Cm2802Timing& timing, const Cm2802Exposure& e) {
  // The loop spans the shortest frame plus the 24 rows after the shutter. Line length times rows
  // over the pixel clock is its time in microseconds, and the I/O clock turns that into ticks.
  const uint32_t loop_length = timing.min_frame + cm2802::kRowsAfterShutter;
  const uint64_t loop_period =
      uint64_t(double(timing.line_length) * kCm2802IoClock * loop_length / kCm2802PixelClock);
  HwList l;
  // The FPGA registers are 16 bits wide, so each tick count is split, high half first. 70000
  // ticks, for example, are written as 1 and 4464.
  l.Fpga(0xEC05, e.exposure_ticks >> 16).Fpga(0xEC06, e.exposure_ticks & 0xFFFF).Fpga(0xEC26, e.offset_ticks);
  l.Fpga(0xEC0C, uint32_t(loop_period >> 16) & 0xFFFF).Fpga(0xEC25, uint32_t(loop_period) & 0xFFFF);
  l.Fpga(0xEC35, e.loop_ticks >> 16).Fpga(0xEC36, e.loop_ticks & 0xFFFF);
  return l.Fpga(0xEC30, e.shutter >> 16).Fpga(0xEC31, e.shutter & 0xFFFF);
}

// Uses the same 5 us deduction as the normal exposure path, so a sequencer step and a plain
// exposure of the same time get the same tick count.
uint32_t Cm2802SequencerTicks(uint32_t time_us) {
  return uint32_t(SplitTicks(TicksOf(double(time_us > 5 ? time_us - 5 : 0), kCm2802IoClock)).value);
}

// ---- Gain, bandwidth, frame rate ---------------------------------------------------------

HwList Cm2802GainList(int32_t code) {
  const uint32_t c = uint32_t(code);
  return HwList()
      .Fpga(0x1002, cm2802::kOpen)
      .Fpga(0x1007, 0x1400 + (c & 0xFF))
      .Fpga(0x1007, 0x1500 + ((c >> 8) & 1))
      .Fpga(0x1002, cm2802::kClose);
}

// Format 2 carries two bytes per pixel, so over USB 2 its line is twice as long; over USB 3 it
// goes from 338 to 564. Format 8 sends three bytes per pixel and triples the line only on a row
// that asks for it: 338 * 3 = 1014.
uint32_t Cm2802BaseLine(bool usb3, uint8_t format, bool rgb_tripled) {
  uint32_t base = usb3 ? (format == 2 ? 564 : 338) : (format == 2 ? 2 * 3344 : 3344);
  if (rgb_tripled && format == 8) base *= 3;
  return base;
}

// The full height of 1100 gives 1216 rows, or 2 * 1100 + 128 = 2328 in a wide format. The result
// is the floor for the frame length and so the ceiling for the frame rate.
uint32_t Cm2802MinFrame(uint32_t height, uint8_t format, bool wide_formats) {
  return wide_formats && Cm2802WideFormat(format) ? 2 * height + 128 : height + 116;
}

uint32_t Cm2802LineLength(uint32_t base, uint32_t percent) {
  // Held at 255 before the cast, since 256 would otherwise turn into 0 percent.
  return LineLengthFor(base, uint8_t(std::min<uint32_t>(percent, 255)));
}

uint16_t Cm2802TimingCode(uint32_t l) {
  struct Band {
    uint32_t below;
    uint16_t code;
  };
  // The limits are exclusive and must stay in rising order, because the first match wins: 379
  // gives 0x2B00, 380 gives 0x2B14 and 400 gives 0x2B26. From 480 up the code is 0x2B00 again.
  static constexpr Band kBands[] = {{380, 0x2B00}, {396, 0x2B14}, {416, 0x2B26}, {430, 0x2B2E}, {440, 0x2B08},
                                    {450, 0x2B11}, {460, 0x2B1B}, {470, 0x2B27}, {480, 0x2B30}};
  for (const Band& b : kBands) {
    if (l < b.below) return b.code;
  }
  return 0x2B00;
}

// The line length and the timing code that suits it travel in one burst, so the two never
// disagree. Length 338 = 0x152 is sent as 0xD852 and 0xD901.
HwList Cm2802BandwidthList(uint32_t l) {
  return HwList()
      .Fpga(0x1002, cm2802::kOpen)
      .Fpga(0x1002, 0xD800 + (l & 0xFF))
      .Fpga(0x1002, 0xD900 + ((l >> 8) & 0xFF))
      .Fpga(0x1008, 0x2A00)
      .Fpga(0x1008, Cm2802TimingCode(l))
      .Fpga(0x1002, cm2802::kClose);
}

// The result is in tenths of a frame per second. In the loop case the period is the loop's time
// plus one microsecond. Otherwise it is a division by pixels per frame: 1216 rows of 338 give
// 740371000 / 411008 = 1801, or 180.1 frames per second.
uint32_t Cm2802MaxPrecise(bool loop, uint32_t loop_length, uint32_t line_length, uint32_t min_frame) {
  if (loop) return uint32_t(10000000.0 / (double(loop_length) * line_length / kCm2802PixelClock + 1.0));
  const uint64_t d = uint64_t(min_frame) * line_length;
  return d != 0 ? uint32_t(740371000ull / d) : 0;  // no bound before a line length is known
}

uint32_t Cm2802MinPrecise(bool loop, uint32_t line_length, uint32_t base_line) {
  if (loop) return uint32_t(10000000.0 / (line_length * 885.1643297752073 + 15000000.0));
  // 0xFFFFFE rows is close to the longest frame three bytes can hold. With a base line of 338 the
  // quotient is 0, and the added 1 keeps the lowest rate above zero.
  const uint64_t d = uint64_t(base_line) * 0xFFFFFE;
  return d != 0 ? uint32_t(740371000ull / d + 1) : 1;
}

uint32_t Cm2802Strobe0Ticks(uint32_t us, bool trigger, uint32_t shutter, uint32_t line_length) {
  if (trigger) return uint32_t(SplitTicks(TicksOf(double(us), kCm2802IoClock)).value);
  // In free run the timer counts backwards from a point shutter + 4 lines long, so a longer delay
  // gives fewer ticks. A delay that reaches or passes that point gives the minimum of 1.
  const double j = double(uint64_t(shutter) + 4) * line_length / kCm2802PixelClock;
  if (double(us) >= j) return 1;
  return uint32_t(SplitTicks(TicksOf(j - us, kCm2802IoClock)).value);
}

uint32_t Cm2802Strobe1Ticks(uint32_t us, bool trigger, uint32_t frame_length, uint32_t line_length) {
  if (!trigger) {
    // The frame's length in microseconds: a long frame's product passes 32 bits.
    const uint64_t m = uint64_t(double(uint64_t(frame_length) * line_length) / kCm2802PixelClock);
    // In free run the delay must end inside the frame, so it is held one microsecond below the
    // frame's length. A frame shorter than a microsecond, or an unknown line length, gives 0 and
    // avoids m - 1 wrapping.
    if (us >= m) us = m != 0 ? uint32_t(std::min<uint64_t>(m - 1, UINT32_MAX)) : 0;
  }
  return uint32_t(SplitTicks(TicksOf(double(us), kCm2802IoClock)).value);
}

// ---- Window, ring, windows ------------------------------------------------------------------

namespace cm2802 {

// One window's eight port-0x1003 words from register `r`.
void WindowWords(std::vector<uint16_t>& out, uint32_t r, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  // x and width are cut to 13 bits, y and height to 12, each as low byte then high byte. Width
  // 1608 = 0x648 from register 0x20 becomes 0x2448 and 0x2506.
  const uint32_t values[8] = {x & 0xFF,     (x >> 8) & 0x1F,     y & 0xFF,      (y >> 8) & 0x0F,
                              width & 0xFF, (width >> 8) & 0x1F, height & 0xFF, (height >> 8) & 0x0F};
  for (uint32_t i = 0; i < 8; ++i) out.push_back(uint16_t(((r + i) & 0xFF) << 8 | values[i]));
}

}  // namespace cm2802

HwList Cm2802WindowList(const Cm2802Row& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t format,
                        bool self_trigger_mode) {
  const bool wide = row.wide_formats && Cm2802WideFormat(format);
  // The height is rounded up to 16 rows and then padded as the row says. For 1100 rows the mono
  // row gives 1104 + 16 = 1120, and the colour row rounds 1108 up to 1120.
  const uint32_t height_value = (h + row.window_height_pad + 15) / 16 * 16 + row.window_height_extra + (wide ? 16 : 0);
  // In self-trigger mode the image window moves to registers 0x60 to 0x67, because 0x20 to 0x27
  // then hold the window that Cm2802SelfTriggerList writes.
  const uint32_t r = row.self_trigger && self_trigger_mode ? 0x60 : 0x20;
  std::vector<uint16_t> words;
  cm2802::WindowWords(words, r, x, y, w + row.window_width_add, height_value);
  HwList l;
  l.Fpga(0x1003, 0x0403);  // enable mask: window 0 alone
  for (const uint16_t word : words) l.Fpga(0x1003, word);
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, 1).Fpga(0x0B00, wide ? 20 : 32);
}

RingRegisters Cm2802Ring(const Cm2802Row& row, uint32_t w, uint32_t h, bool deep, uint8_t format, uint8_t realtime) {
  const uint64_t pixels = uint64_t(w) * h;
  // Bytes size the ring slot and units count 16-byte groups for the packing, so doubling the
  // sample size must double both: pixels / 16 becomes pixels / 8.
  if (!row.ring_by_format) return RingRegistersOf(deep ? 2 * pixels : pixels, deep ? pixels / 8 : pixels / 16, realtime, false);
  // The colour model takes 3 x w in 16 bits.
  const uint64_t bytes = format == 8 ? uint64_t(uint16_t(3 * w)) * h : format == 2 ? 2 * pixels : pixels;
  // These divisors must follow the byte count above: a full frame in format 8 has 5,280,000 bytes,
  // which is 330,000 units.
  const uint64_t units = format == 2 ? pixels / 8 : format == 8 ? 3 * pixels / 16 : pixels / 16;
  return RingRegistersOf(bytes, units, realtime, false);
}

HRESULT Cm2802RoiListPairs(std::span<const RoiRect> rects, const RoiRect& bounding, std::vector<uint16_t>& pairs) {
  // The enable mask and the window registers 0x20 + 8i hold eight windows.
  if (rects.empty() || rects.size() > 8) return E_INVALIDARG;
  const uint32_t n = uint32_t(rects.size());
  // Two enable bits per window: three windows give 0x3F, sent as 0x043F and 0x0500. With the limit
  // of eight the shift is at most 16, so it stays inside the 32-bit value.
  const uint32_t mask = ((1u << (2 * n)) - 1) & 0xFFFF;
  std::vector<uint16_t> p = {0x1002, 0x0C01, 0x1002, 0x0001, 0x1002, cm2802::kOpen,
                             0x1003, uint16_t(0x0400 + (mask & 0xFF)), 0x1003, uint16_t(0x0500 + (mask >> 8))};
  for (uint32_t i = 0; i < n; ++i) {
    const RoiRect& r = rects[i];
    const bool last = i + 1 == n;
    std::vector<uint16_t> words;
    // Positions count from the opposite edges of the sensor, so a window whose right edge is 400
    // starts at 1600 - 400 = 1200. Only the last window gets the 16 extra columns and 8 extra
    // rows.
    cm2802::WindowWords(words, 0x20 + 8 * i, uint32_t(int32_t(cm2802::kWidth) - r.right),
                        uint32_t(int32_t(cm2802::kHeight) - r.bottom), uint32_t(r.right - r.left) + (last ? 16 : 0),
                        uint32_t(r.bottom - r.top) + (last ? 8 : 0));
    for (const uint16_t w : words) p.insert(p.end(), {0x1003, w});
    p.insert(p.end(), {0x1002, cm2802::kClose, 0x1002, 0x0000});
  }
  // The FPGA is told the size of the bounding rectangle, not of the single windows, with the width
  // in groups of four pixels.
  p.insert(p.end(), {0x0800, uint16_t((bounding.right - bounding.left) / 4), 0x0900,
                     uint16_t(bounding.bottom - bounding.top), 0x0A00, 1, 0x0B00, 0x20, 0x1002, 0x0C00});
  // Assigned only here, so a refused list leaves the caller's vector as it was.
  pairs = std::move(p);
  return S_OK;
}

HwList Cm2802LowPowerList(bool on) {
  return HwList().Fpga(0x1002, cm2802::kOpen).Fpga(0x1007, on ? 0x983F : 0x9820).Fpga(0x1002, cm2802::kClose);
}

// ---- Self-trigger window -------------------------------------------------------------------

Cm2802SelfTrigger Cm2802SelfTriggerOf(const uint8_t* record) {
  // Reads little-endian fields byte by byte, so the record needs no alignment and the host's byte
  // order does not matter. The last field ends at offset 34, so the caller must pass at least that
  // many bytes.
  auto at = [record](size_t offset, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v |= uint32_t(record[offset + i]) << (8 * i);
    return v;
  };
  Cm2802SelfTrigger s;
  s.left = at(0, 4);
  s.top = at(4, 4);
  s.width = at(8, 4);
  s.height = at(12, 4);
  s.threshold[0] = at(16, 4);
  s.threshold[1] = at(20, 4);
  s.time_us = at(24, 4);
  s.gain = uint16_t(at(28, 2));
  s.count[0] = uint16_t(at(30, 2));
  s.count[1] = uint16_t(at(32, 2));
  return s;
}

HwList Cm2802SelfTriggerList(const Cm2802Timing& timing, const Cm2802SelfTrigger& s) {
  // Always the normal exposure path: the window's frame length and shutter row.
  Cm2802Timing normal = timing;
  // The short path would return without a frame length, which this list writes twice. With the
  // flag off, a time of 3 us becomes one line of a normal frame.
  normal.short_form = false;
  const Cm2802Exposure e = Cm2802ExposureOf(normal, s.time_us);
  // Rounded up to 32 columns and 16 rows in 64 bits, so that adding 31 or 15 to a very large input
  // cannot wrap.
  const uint64_t width = (uint64_t(s.width) + 31) / 32 * 32;
  const uint64_t height = (uint64_t(s.height) + 15) / 16 * 16;
  std::vector<uint16_t> window;
  cm2802::WindowWords(window, 0x20, s.left / 8 * 8, s.top, uint32_t(width), uint32_t(height));
  HwList l;
  l.Fpga(0x1002, cm2802::kOpen);
  for (const uint16_t w : window) l.Fpga(0x1003, w);
  // Splits a value into consecutive registers of one port, low byte first; count is the number of
  // bytes sent.
  auto bytes = [&l](uint16_t port, uint32_t reg, uint32_t value, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) l.Fpga(port, ((reg + i) & 0xFF) << 8 | ((value >> (8 * i)) & 0xFF));
  };
  bytes(0x1006, 0x18, s.count[0], 2);
  bytes(0x1006, 0x1A, s.count[1], 2);
  // Sides past 16 bits are refused before here (the window must fit the sensor); the
  // cap keeps the product of a direct call inside 64 bits.
  const uint64_t area = std::min<uint64_t>(width, 0xFFFF) * std::min<uint64_t>(height, 0xFFFF);
  for (uint32_t i = 0; i < 2; ++i) {
    // Thresholds are in thousandths of the window's area: a 320 x 160 window has 51200 pixels, so
    // 50 means 2560. The result is held to the three bytes it is written in.
    const uint64_t pixels = area * s.threshold[i] / 1000;
    bytes(0x1006, i == 0 ? 0x1C : 0x20, uint32_t(std::min<uint64_t>(pixels, 0xFFFFFF)), 3);
  }
  bytes(0x1004, 0x40, e.shutter, 3);
  bytes(0x1004, 0x44, e.shutter, 3);
  bytes(0x1002, 0xD4, e.frame_length, 3);
  bytes(0x1006, 0x14, e.frame_length, 3);
  const uint32_t code = uint32_t(GainCodeOf(kTenthDbGain, s.gain));
  for (const uint32_t reg : {0x14u, 0x16u}) l.Fpga(0x1007, reg << 8 | (code & 0xFF)).Fpga(0x1007, (reg + 1) << 8 | ((code >> 8) & 1));
  return l.Fpga(0x1002, cm2802::kClose);
}

// ---- Rows and step lists -------------------------------------------------------------------

namespace cm2802 {

// Identifiers that tie the step tables to Steps::Source and Steps::Body. They share a switch with
// the common step_src and step_body values, so a clash would be a duplicate case label and fail to
// compile.
constexpr uint8_t kSrcWide = 1, kSrcFormatSet = 2, kSrcFormat2 = 3, kSrcFormat8 = 4, kSrcOn = 5, kSrcOnTwice = 6,
                  kSrcMixed = 7, kSrcKeep = 8, kSrcCg = 9, kSrcDepthBit = 10, kSrcWideBit = 11;
constexpr uint16_t kBodyWindowFull = 1, kBodyBandwidth = 2, kBodyRoi = 3, kBodyMode3On = 4, kBodyMode3Off = 5,
                   kBodyLineModeSoftware = 6, kBodyBurst1 = 7, kBodyIspInit = 8;

constexpr ListTriple C(uint16_t reg, uint16_t value, uint8_t src = 0) { return {kTargetFpga, reg, value, src}; }

// Start-up tables. Their roles, lengths and the words that carry the driver's settings
// are the camera's; the other words are placeholders (sensor registers 0x40 and up
// behind port 0x1008, clear of the window, shutter, gain and timing registers this
// driver writes). The simulator takes any value; replace them with the sensor
// maker's values when a real camera is at hand.
template <size_t N>
constexpr std::array<ListTriple, N> Placeholders(uint16_t seed) {
  std::array<ListTriple, N> t{};
  t[0] = C(0x1002, kOpen);
  // The loop leaves the first and last entries to the burst open and close. With 164 entries the
  // register byte runs from 0x41 to 0xE2 and so stays within eight bits.
  for (size_t i = 1; i + 1 < N; ++i) t[i] = C(0x1008, uint16_t((0x40 + i) << 8 | ((i * seed + 7) & 0xFF)));
  t[N - 1] = C(0x1002, kClose);
  return t;
}
constexpr auto kMonoStart = Placeholders<164>(29);
constexpr auto kMonoSecond = Placeholders<5>(53);
constexpr auto kColourStart = Placeholders<164>(41);
constexpr auto kColourSecond = Placeholders<5>(67);

// The depth and wide-format words amid placeholders.
constexpr auto kFormatWords = [] {
  // Entries 1 to 3 are replaced after the table is filled; entry 0 and the last one must stay,
  // since they open and close the burst. The source adds 2 to turn 0x24 into 0x26.
  std::array<ListTriple, 19> t = Placeholders<19>(83);
  t[1] = C(0x1004, 0x24, kSrcWide);  // 0x26 for formats 14-18
  t[2] = C(0x0200, 0, kSrcDepthBit);
  t[3] = C(0x0C00, 0, kSrcWideBit);
  return t;
}();
// The colour model's: sample depth by format 2, RGB packing by format 8.
constexpr auto kColourFormatWords = [] {
  std::array<ListTriple, 19> t = Placeholders<19>(97);
  t[1] = C(0x0200, 0, kSrcFormat2);
  t[2] = C(0x1F01, 0, kSrcFormat8);
  return t;
}();
constexpr ListTriple kCgWords[] = {C(0x1002, kOpen), C(0x1007, 0x1000, kSrcCg), C(0x1002, kClose)};
constexpr ListTriple kClosing[] = {C(0x1002, 0x0C01), C(0x1002, 0x0001), C(0x1008, 0xE011), C(0x1008, 0xE100),
                                   C(0x1002, 0x0000)};
// The closing list opens the frame gate: the camera sends frames from here on.
constexpr ListTriple kFinal[] = {step::Pair(0x0100, 0xFFFF), step::Pair(0x1002, 0x0000), step::Pair(0x1002, 0x0C00)};

// The order matters: sensor tables first, then the full window, and the frame gate last, so that
// no frame is sent with a half-programmed sensor. A failure in that last table is returned to the
// caller.
constexpr Step kMonoStartSteps[] = {
    step::Triples(kMonoStart), step::Triples(kMonoSecond), step::Triples(kFormatWords), step::Triples(kCgWords), step::Triples(kClosing),
    step::Body(kBodyWindowFull), step::Table(kFinal, OnFail::kReturn),
};
constexpr Step kColourStartSteps[] = {
    step::Triples(kColourStart), step::Triples(kColourSecond), step::Triples(kColourFormatWords), step::Triples(kCgWords), step::Triples(kClosing),
    step::Body(kBodyWindowFull), step::Table(kFinal, OnFail::kReturn), step::Body(kBodyIspInit, OnFail::kReturn),
};

// Pixel-format switches; the stream is held from the first step and released on every exit.
constexpr ListTriple kNarrowFormat[] = {C(0x1002, kOpen), C(0x1004, 0x24), C(0x1007, 0x04F0), C(0x1007, 0xA000),
                                        C(0x1002, kClose), C(0x0C00, 0)};
constexpr ListTriple kWideFormat[] = {C(0x1002, kOpen), C(0x1004, 0x26), C(0x1007, 0x0478), C(0x1007, 0xA070),
                                      C(0x1002, kClose), C(0x0C00, 1)};
// Picks the narrow or the wide word list by the format. The bandwidth step comes next because line
// length, shortest frame and ring depend on the format, and the region step then rewrites the
// window, whose height padding also changes with wide formats.
constexpr Step kMonoFormat[] = {
    step::Pause(1),
    {.kind = StepKind::kTriples, .src = kSrcWide, .table = kNarrowFormat, .fail = OnFail::kIgnore, .alt = kWideFormat},
    step::Write(0xB200, 1),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = kSrcFormatSet},
    step::Body(kBodyBandwidth),
    step::Body(kBodyRoi),
};
// Resets the stream while it is still held, then clears 0xB200 and releases the stream last.
constexpr Step kMonoFormatClose[] = {step::StreamReset(), step::Wait(30), step::Write(0xB200, 0), step::Pause(0)};
// Unlike the mono list, this one has no region step: a row without wide formats gets the same
// window words in every format. The ring still changes size, and the bandwidth step lays it out
// again.
constexpr Step kColourFormat[] = {
    step::Pause(1),
    step::Write(0xB200, 1),
    step::Wait(1),
    step::StreamReset(),
    step::Wait(1),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = kSrcFormat2},
    {.kind = StepKind::kWrite, .reg = 0x1F01, .src = kSrcFormat8},
    step::Body(kBodyBandwidth),
};
constexpr Step kColourFormatClose[] = {step::Write(0xB200, 0), step::Pause(0)};

// The sensor's trigger input switch (on = source kSrcOn).
constexpr ListTriple kMode3Words[] = {C(0x1002, 0x0001), C(0x1002, 0x0C01), C(0x1002, kOpen), C(0x1006, 0, kSrcOn),
                                      C(0x1004, 0x3061, kSrcOnTwice), C(0x1002, kClose), C(0x1002, 0x0000)};
// The sensor's input is switched before the FPGA's 0xEC00, with 10 ms between, and both take the
// same on value.
constexpr Step kMode3[] = {step::Triples(kMode3Words), step::Wait(10), step::Write(0x1002, 0x0C00, OnFail::kReturn),
                           {.kind = StepKind::kWrite, .reg = 0xEC00, .src = kSrcOn, .fail = OnFail::kReturn}};

// Trigger-mode switches.
constexpr Step kToVideo[] = {step::Pause(1), step::Wait(10), step::DdrFlush(), step::Pause(0), step::Write(0xEC29, 0), step::Write(0xEC50, 0),
                             step::Body(step_body::kExpoBoth), step::Body(kBodyMode3Off)};
// The condition covers the one step after it: the trigger input is switched on only when coming
// from video mode (keep is 0).
constexpr Step kToSoftware[] = {step::Pause(1), step::Wait(10), step::When(kSrcKeep, Cond::kZero, 0, 1), step::Body(kBodyMode3On),
                                step::Body(kBodyLineModeSoftware)};
constexpr Step kToExternal[] = {step::Pause(1), step::Wait(10), step::When(kSrcKeep, Cond::kZero, 0, 1), step::Body(kBodyMode3On),
                                {.kind = StepKind::kWrite, .reg = 0xEC29, .src = kSrcMixed}};
constexpr Step kTriggerClose[] = {step::Body(step_body::kExpoBoth), step::DdrFlush(), step::Wait(10), step::Pause(0)};
// Self-trigger mode: the sensor triggers itself from its second window (0x60-0x67).
constexpr ListTriple kSelfTriggerWords[] = {C(0x1002, 0x0C01), C(0x1002, 0x0001), C(0x1002, kOpen), C(0x1003, 0x0001),
                                            C(0x1003, 0x0403), C(0x1003, 0x0603), C(0x1004, 0x3061), C(0x1006, 0x0002),
                                            C(0x1002, kClose), C(0x1002, 0x0000), C(0x1002, 0x0C00)};
constexpr Step kToSelfTrigger[] = {step::Pause(1), step::Wait(10), step::Triples(kSelfTriggerWords, OnFail::kIgnore)};
constexpr Step kSelfTriggerClose[] = {step::DdrFlush(), step::Wait(10), step::Pause(0)};

// The trigger cancel: the sensor's trigger input cycled with a count of 1.
constexpr Step kCancel[] = {step::Pause(1),
                            step::Wait(10),
                            step::Body(kBodyMode3Off, OnFail::kReturn),
                            step::Body(kBodyBurst1, OnFail::kReturn),
                            step::Wait(1),
                            step::Body(kBodyMode3On, OnFail::kReturn),
                            {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn}};
// Releases the stream even when a cancel step has failed; an error in the release itself is
// ignored.
constexpr Step kCancelClose[] = {{.kind = StepKind::kPause, .fail = OnFail::kIgnore}, step::Wait(10)};

constexpr uint8_t kLineModeSoftware = 5;
constexpr uint8_t kSelfTriggerMode = 4;

}  // namespace cm2802

// Fields not named here keep their defaults, so a feature is off for a model unless its row turns
// it on. format_switch and start must suit the row's flags, because SetPixelFormat picks the
// closing list by ring_by_format.
const Cm2802Row kCM2802 = {.label = "CM2802",
                           .short_exposure = true,
                           .wide_formats = true,
                           .window_width_add = 8,
                           .window_height_pad = 0,
                           .window_height_extra = 16,
                           .roi_list = true,
                           .self_trigger = true,
                           .low_power = true,
                           .format_switch = cm2802::kMonoFormat,
                           .start = cm2802::kMonoStartSteps};
const Cm2802Row kCM2803 = {.label = "CM2803",
                           .rgb_line_tripled = true,
                           .window_width_add = 16,
                           .window_height_pad = 8,
                           .window_height_extra = 0,
                           .ring_by_format = true,
                           .format_switch = cm2802::kColourFormat,
                           .start = cm2802::kColourStartSteps};

// ---- The driver ------------------------------------------------------------------------

class CM2802::Steps final : public StepHooks {
 public:
  // keep is 1 when the driver moves between two trigger modes; the other lists run with 0.
  Steps(CM2802& d, uint8_t keep = 0) : d_(d), keep_(keep) {}
  uint32_t Source(uint8_t src) override {
    const uint8_t f = d_.m_pixel_format;
    switch (src) {
      case step_src::kDepth: case cm2802::kSrcDepthBit: return d_.PlbIsHighDepth() ? 1 : 0;
      // Returns 2, not 1, because it is combined with the register word 0x24 and also serves as
      // the nonzero test that picks the wide list.
      case cm2802::kSrcWide: return d_.m_row.wide_formats && Cm2802WideFormat(f) ? 2 : 0;
      case cm2802::kSrcWideBit: return d_.m_row.wide_formats && Cm2802WideFormat(f) ? 1 : 0;
      case cm2802::kSrcFormatSet: return f != 0 ? 1 : 0;
      case cm2802::kSrcFormat2: return f == 2 ? 1 : 0;
      case cm2802::kSrcFormat8: return f == 8 ? 1 : 0;
      // Reads what ApplyTriggerMode3 stored just before it ran the list.
      case cm2802::kSrcOn: return d_.m_switch_on;
      case cm2802::kSrcOnTwice: return 2u * d_.m_switch_on;
      case cm2802::kSrcMixed: return d_.m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0;
      case cm2802::kSrcKeep: return keep_;
      case cm2802::kSrcCg: return d_.PlbGetCG() != 0 ? 1 : 0;
      default: return 0;
    }
  }
  HRESULT Body(const Step& step) override {
    switch (step.id) {
      case step_body::kExpoBoth: return d_.CallExpoProcBoth();
      case cm2802::kBodyWindowFull: d_.SetSensorWindow(cm2802::kWidth, cm2802::kHeight, 0, 0); return S_OK;
      case cm2802::kBodyBandwidth: return d_.SetBandwidth(d_.m_bandwidth, true);
      case cm2802::kBodyRoi: d_.WriteRoiRegisters(d_.CurrentRoi()); return S_OK;
      case cm2802::kBodyMode3On: return d_.ApplyTriggerMode3(1);
      case cm2802::kBodyMode3Off: return d_.ApplyTriggerMode3(0);
      case cm2802::kBodyLineModeSoftware: return d_.SetTriggerSource(cm2802::kLineModeSoftware);
      case cm2802::kBodyBurst1: return d_.SetBurstCount(1);
      case cm2802::kBodyIspInit: {
        // Without a configuration the image processor is set up as not raw, with a setting of 0.
        const bool raw = d_.Cam::m_config != nullptr && d_.Cam::m_config->raw;
        const int32_t isp = d_.Cam::m_config != nullptr ? d_.Cam::m_config->isp : 0;
        return IspInit(d_.Port(), IspEnableValue(isp, raw), 4, 1);
      }
      default: return E_NOTIMPL;
    }
  }

 private:
  CM2802& d_;
  uint8_t keep_;
};

CM2802::CM2802(const Cm2802Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : SonyUsbDriver<CM2802>(FrameRowOf(row.label), model, config, path, cm2802::kLineModeSoftware),
      PlUsb<CM2802>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

CM2802::~CM2802() = default;

// Copies the timing fields into one value, so that the pure functions work on a single consistent
// set for the whole calculation.
Cm2802Timing CM2802::Snapshot() const {
  return {.line_length = m_line_length,
          .min_frame = m_min_frame,
          .precise = m_precise,
          .short_form = m_row.short_exposure,
          .short_now = m_short};
}

RoiRect CM2802::CurrentRoi() const {
  return {m_roi_left.load(), m_roi_top.load(), m_roi_right.load(), m_roi_bottom.load()};
}

HRESULT CM2802::RunList(const StepList& list) {
  Steps hooks(*this);
  return RunSteps(*this, hooks, list);
}

HRESULT CM2802::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Read after InitPipeLineStep1, which takes the requested index, so the link field follows the
  // resolution in use.
  m_resolution_link = m_resolution;
  return RunList(StepList{.steps = m_row.start});
}

HRESULT CM2802::StopCamera() {
  (void)RunList(StopForm(m_frame.stop_form));
  return S_OK;
}

HRESULT CM2802::StartSensor() {
  HRESULT hr = S_OK;
  if (Trigger()) {
    // In a trigger mode one short exposure of 100 us is fired by software before the stream
    // starts. It needs the input on and the software line mode; the real exposure, gain and
    // trigger source are put back afterwards.
    if (FAILED(hr = ApplyTriggerMode3(1))) return hr;
    // Saved first, so that the caller's source can be restored after the software pulse.
    const uint8_t source = m_trigger_source;
    (void)WriteTriggerSource(cm2802::kLineModeSoftware);
    (void)SetExpoTimeInternal(100);
    (void)Pulse();
    (void)CallExpoProcBoth();
    (void)SetTriggerSource(source);
    win::SleepMs(5);
  }
  // The stream is enabled after the preparatory exposure, and the frame memory is flushed once it
  // is on.
  if (FAILED(hr = WriteRegister(this, 0xEE00, 1))) return hr;
  return DdrFlush();
}

// ---- Exposure and gain -----------------------------------------------------------------------

HRESULT CM2802::SetExpoTimeInternal(uint32_t time) {
  const Cm2802Timing timing = Snapshot();
  const Cm2802Exposure e = Cm2802ExposureOf(timing, time);
  if (e.short_path) {
    // Remembered so that the next normal exposure sends the restore list. The frame length member
    // is left alone, as the short path computes none.
    m_short = true;
    (void)Send(Cm2802ShortList(e.code_a, e.code_b, false));
  } else {
    // The normal codes go back before the shutter rows are sent, because those rows only count on
    // the normal path.
    if (e.restore) {
      m_short = false;
      (void)Send(Cm2802ShortList(0, 0, true));
    }
    OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, loopperiod = %u", "SetExpoTimeInternal",
                 e.frame_length, m_precise, m_line_length, e.loop_ticks);
    m_frame_length = e.frame_length;
    (void)Send(Cm2802ShutterList(e.shutter, e.frame_length));
  }
  // Must be stored before the two strobe calls at the end: they take their delays from m_shutter
  // and m_frame_length, so each exposure change moves the strobe timers too.
  m_shutter = e.shutter;
  (void)Send(Cm2802TimerList(timing, e));
  (void)Strobe0(m_strobe0_us.load(std::memory_order_relaxed));
  (void)Strobe1(m_strobe1_us.load(std::memory_order_relaxed));
  return S_OK;
}

HRESULT CM2802::SetExpoGainInternal(uint16_t gain) { return Send(Cm2802GainList(GainCodeOf(kTenthDbGain, gain))); }

HRESULT CM2802::SetBandwidth(uint8_t percent, bool apply) {
  // Relies on m_window_height and m_pixel_format being current, so callers store those first. The
  // order inside is shortest frame, ring, line length, and then the rate that builds on them.
  m_min_frame = Cm2802MinFrame(m_window_height, m_pixel_format, m_row.wide_formats);
  (void)ConfigDdrFrames(m_window_width, m_window_height);
  m_base_line = Cm2802BaseLine(Usb3(), m_pixel_format, m_row.rgb_line_tripled);
  m_line_length = Cm2802LineLength(m_base_line, percent);
  (void)Send(Cm2802BandwidthList(m_line_length));
  // Sets the same rate again, since the new line length changes what that rate means in rows.
  // Callers that set the rate themselves pass false.
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

uint32_t CM2802::GetMaxFrameRate() {
  // The loop limits apply only in a trigger mode on a camera with capability bit 0x40; otherwise
  // the frame-based limits are used. GetMinFrameRate makes the same test.
  const bool loop = Trigger() && (GetCaps() & 0x40) != 0;
  return Cm2802MaxPrecise(loop, m_min_frame + cm2802::kRowsAfterShutter, m_line_length, m_min_frame);
}

uint32_t CM2802::GetMinFrameRate() {
  const bool loop = Trigger() && (GetCaps() & 0x40) != 0;
  return Cm2802MinPrecise(loop, m_line_length, m_base_line);
}

void CM2802::SetPixelFormat(uint8_t /*previous*/) {
  // The colour switch resets the stream inside its own steps, so its closing list only releases;
  // the mono list leaves the reset to the close. close_from 0 makes the close run from the first
  // step on, even after an early failure.
  const std::span<const Step> close =
      m_row.ring_by_format ? std::span<const Step>(cm2802::kColourFormatClose) : std::span<const Step>(cm2802::kMonoFormatClose);
  (void)RunList(StepList{.steps = m_row.format_switch, .close = close, .close_from = 0});
}

// ---- Trigger -----------------------------------------------------------------------------

HRESULT CM2802::ApplyTriggerMode3(uint8_t on) {
  // Stored before the list runs, because the list reads it through Source. Any nonzero argument
  // counts as 1, which also keeps the doubled source at 2.
  m_switch_on = on != 0 ? 1 : 0;
  return RunList(StepList{.steps = cm2802::kMode3});
}

void CM2802::SetTriggerMode(uint8_t previous) {
  // The new mode is already in the member when this runs; the parameter is the old one. Mode 4 on
  // a row without self-trigger falls through to the external trigger steps.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  // A switch between trigger modes keeps the sensor's trigger input as it is.
  Steps hooks(*this, previous != 0 ? 1 : 0);
  if (mode == 0) {
    (void)RunSteps(*this, hooks, cm2802::kToVideo);
  } else if (mode == cm2802::kSelfTriggerMode && m_row.self_trigger) {
    (void)RunSteps(*this, hooks, StepList{.steps = cm2802::kToSelfTrigger, .close = cm2802::kSelfTriggerClose});
  } else {
    const std::span<const Step> steps =
        mode == 1 ? std::span<const Step>(cm2802::kToSoftware) : std::span<const Step>(cm2802::kToExternal);
    (void)RunSteps(*this, hooks, StepList{.steps = steps, .close = cm2802::kTriggerClose});
  }
}

// The leading 0 guarantees a rising edge whatever the register held, and the closing 0 readies it
// for the next pulse.
HRESULT CM2802::Pulse() { return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0)); }

HRESULT CM2802::PulseWhenSoftware() {
  // A hardware line source fires by itself, so no pulse is sent and the call still succeeds. Mixed
  // trigger is the exception that accepts both.
  if (m_trigger_source != cm2802::kLineModeSoftware && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  return Pulse();
}

HRESULT CM2802::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  // A count of 0 cancels a running trigger and sends no pulse.
  if (count == 0) return RunList(StepList{.steps = cm2802::kCancel, .close = cm2802::kCancelClose});
  if (count == 0xFFFF) {
    // Without capability bit 0x40 there is no endless count to program, so continuous running
    // means switching the sensor's trigger input off. With it, 0xFFFF goes to the counter and one
    // pulse starts it.
    if ((GetCaps() & 0x40) == 0) {
      hr = ApplyTriggerMode3(0);
      return FAILED(hr) ? hr : S_OK;
    }
    if (FAILED(hr = WriteRegister(this, 0xEC03, 0xFFFF))) return hr;
    return PulseWhenSoftware();
  }
  if (FAILED(hr = SetBurstCount(count))) return hr;
  return PulseWhenSoftware();
}

// ---- Strobe delays -------------------------------------------------------------------------

HRESULT CM2802::WriteTicks(uint16_t high_reg, uint32_t ticks) {
  // Writes the high half first and stops if that fails, so the low register is not written alone.
  const HRESULT hr = WriteRegister(this, high_reg, uint16_t(ticks >> 16));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, uint16_t(high_reg + 1), uint16_t(ticks));
}

HRESULT CM2802::Strobe0(uint32_t us) {
  // The delay is kept in microseconds, not ticks, so that SetExpoTimeInternal can convert it again
  // for a new shutter.
  m_strobe0_us.store(us, std::memory_order_relaxed);
  return WriteTicks(0xEC1C, Cm2802Strobe0Ticks(us, Trigger(), m_shutter, m_line_length));
}

HRESULT CM2802::Strobe1(uint32_t us) {
  m_strobe1_us.store(us, std::memory_order_relaxed);
  return WriteTicks(0xEC20, Cm2802Strobe1Ticks(us, Trigger(), m_frame_length, m_line_length));
}

HRESULT CM2802::SetStrobeDelayTime(int32_t microseconds) {
  // Negative delays count as 0 instead of wrapping to a huge unsigned value.
  const uint32_t us = microseconds > 0 ? uint32_t(microseconds) : 0;
  return m_strobe_mode ? Strobe1(us) : Strobe0(us);
}

// ---- Window and ring ---------------------------------------------------------------------

RoiRect CM2802::AlignRoi(const RoiRect& rect) {
  return AlignRegion(rect, RoiGrid{.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32},
                     int32_t(cm2802::kWidth), int32_t(cm2802::kHeight));
}

void CM2802::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  // Four zeros mean the full sensor. Otherwise x counts from the right edge: a region from 0 to
  // 256 starts at 1600 - 256 = 1344.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(cm2802::kWidth), int32_t(cm2802::kHeight)};
  // The sensor reads mirrored horizontally.
  SetSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(int32_t(cm2802::kWidth) - r.right),
                  uint32_t(r.top));
  (void)SetBandwidth(m_bandwidth, true);
}

void CM2802::SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored first because SetBandwidth, which WriteRoiRegisters calls next, derives the shortest
  // frame from the height.
  m_window_width = w;
  m_window_height = h;
  const bool self = m_trigger_mode.load(std::memory_order_relaxed) == cm2802::kSelfTriggerMode;
  (void)Send(Cm2802WindowList(m_row, w, h, x, y, m_pixel_format, self));
  (void)ConfigDdrFrames(w, h);
  (void)DdrFlush();
}

HRESULT CM2802::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const RingRegisters ring = Cm2802Ring(m_row, w, h, PlbIsHighDepth(), m_pixel_format, m_realtime);
  // The full length is kept even when real-time mode writes 0 to the ring register, so
  // SetRealtime(0) can put it back.
  m_ring_length = ring.layout.depth;
  (void)Send(ring.bulk);
  return WriteRegisterList(this, ring.packing.data(), uint32_t(ring.packing.size()));
}

HRESULT CM2802::WriteRoiList(std::span<const RoiRect> rects, const RoiRect& bounding) {
  if (!m_row.roi_list) return E_NOTIMPL;
  std::vector<uint16_t> pairs;
  // The list is checked and built in full before anything is sent, so a refused list leaves the
  // sensor and the stored window unchanged.
  const HRESULT hr = Cm2802RoiListPairs(rects, bounding, pairs);
  if (FAILED(hr)) return hr;
  (void)bWriteRegBulk(this, uint32_t(pairs.size() * 2), pairs.data());
  // From here on the frame is the bounding rectangle: ring, shortest frame and line timing all
  // follow its size.
  m_window_width = uint32_t(bounding.right - bounding.left);
  m_window_height = uint32_t(bounding.bottom - bounding.top);
  (void)ConfigDdrFrames(m_window_width, m_window_height);
  (void)DdrFlush();
  (void)SetBandwidth(m_bandwidth, true);
  return S_OK;
}

void CM2802::WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding) {
  if (!m_row.roi_list) return CUsb::WriteRoiListRegisters(rects, count, bounding);
  (void)WriteRoiList(std::span<const RoiRect>(rects, rects != nullptr ? count : 0), bounding);
}

HRESULT CM2802::CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) {
  if (!m_row.roi_list) return CSonyCmos::CheckRoiList(bounding, rects, count);
  return CheckRoiN(bounding, rects, count, 8, 4, 8, 8);
}

HRESULT CM2802::SetSelfTrigger(const uint8_t* settings) {
  if (!m_row.self_trigger) return CSonyCmos::SetSelfTrigger(settings);
  // A null record is refused before Cm2802SelfTriggerOf reads its 34 bytes.
  if (settings == nullptr) return E_POINTER;
  const HRESULT hr = Send(Cm2802SelfTriggerList(Snapshot(), Cm2802SelfTriggerOf(settings)));
  // Writes the image window again after the self-trigger list, even if sending that list failed;
  // the returned result is still that of the list.
  WriteRoiRegisters(CurrentRoi());
  return hr;
}

HRESULT CM2802::SetRealtime(uint8_t mode) {
  // Kept because ConfigDdrFrames reads it whenever the window or format changes, so the mode
  // survives a new ring layout.
  m_realtime = mode;
  return WriteRegister(this, 0xB600, RealtimeRingWord(mode, m_ring_length));
}

// ---- Sensor controls ---------------------------------------------------------------------

HRESULT CM2802::SetLowPower(int32_t mode) {
  if (!m_row.low_power) return CSonyCmos::SetLowPower(mode);
  return Send(Cm2802LowPowerList(mode != 0));
}

// The same register word that the start tables fill from the stored setting, so the choice holds
// across a restart.
HRESULT CM2802::SetConversionGain(int32_t gain) { return WriteRegister(this, 0x1007, gain != 0 ? 0x1001 : 0x1000); }

HRESULT CM2802::GetTemperature(int16_t* temperature) {
  return ReadSensorTemperature(Port(), temperature, kOnChipTemperature1007);
}

CapabilityList CM2802::GetCapabilityList() {
  CapabilityList list{};
  if (m_row.wide_formats) {
    list.values[0] = 17;  // the two-gain 12-bit format
    list.count = 1;
  }
  return list;
}

HRESULT CM2802::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  // Leaving the sequencer restores the ordinary exposure and gain, which the steps have replaced
  // in the meantime.
  if (SUCCEEDED(hr) && mode == 0) (void)CallExpoProcBoth();
  return hr;
}

HRESULT CM2802::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t ticks = Cm2802SequencerTicks(time);
  // The step number goes to 0xEC52 first because it selects which step the tick halves after it
  // belong to.
  return Send(HwList().Fpga(0xEC52, step).Fpga(0xEC44, ticks >> 16).Fpga(0xEC46, ticks & 0xFFFF));
}

HRESULT CM2802::SetSequencerGain(uint32_t step, uint32_t gain) {
  return Send(HwList().Fpga(0xEC52, step).Fpga(0xEC43, uint32_t(GainCodeOf(kTenthDbGain, gain) + 1)));
}

}  // namespace ostrel::models::group2
