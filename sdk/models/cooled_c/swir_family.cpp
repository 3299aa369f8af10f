/*
 * Turns exposure, gain, window, depth and trigger settings into register lists for the short-wave
 * infrared sensors, and holds the driver CCooledC17 that sends them. Most free functions only
 * compute values or build an HwList; the methods pair them with the driver's state and choose the
 * transport. That state is chained: WriteWindow stores the window, SetBandwidth derives line
 * length and minimum frame from it, and the exposure is counted in those lines, so a change has to
 * run in that order. The ring's frame count is carried from one configuration to the next. The
 * SwirBurst functions build the later board's lists, which nothing in CCooledC17 sends.
 */
#include "models/cooled_c/swir_family.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/roi.h"
#include "base/sensor/sensor_cooler.h"
#include "base/sensor/sensor_temperature.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/denoise_map.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/io_family_timing.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

namespace {

// The shutter line is not set below this, so a frame must be at least 15 lines longer than its
// exposure.
constexpr uint32_t kSwirShutterMargin = 15;
constexpr uint32_t kSwirLargestFrame = 0xFFFFFF;  // the frame length's 24 bits
// Each region takes two bits of the enable mask in 0x0304 and 0x0305, so eight regions fill its 16
// bits.
constexpr size_t kSwirMaxRegions = 8;

// Sensor registers are reached through camera registers from 0x1000 on: the address's high byte
// picks the register, its low byte goes above the data. Address 0x0234 with data 1 becomes
// register 0x1002, value 0x3401.
constexpr HwTriple SwirPair(uint16_t address, uint8_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (address >> 8)), uint16_t((address & 0xFF) << 8 | data)};
}

// The start-up tables. The rows the camera documents are placed as it sends them: the
// first and last rows, the initial frame length 0x042C (640 x 512: 0x022C) and line
// length 0x03CC, 1280 x 1024 C17's black row 0x07C0 = 0xF0 and the 640 x 512 sensor's
// three extra rows. The rows between are placeholder writes of 0 to the sensor's
// reserved trim registers 0x1E00 + i, which the driver never writes itself
// (the sensor maker's values replace them when a real camera is at hand).
constexpr size_t kSwirLongest = 285;
// A fixed array keeps the tables usable in constant expressions. Only the first size rows are
// meant to be sent; the rest stay zero.
struct SwirStartRows {
  std::array<HwTriple, kSwirLongest> rows{};
  size_t size = 0;
};
// Builds a table of exactly pairs rows, counting the closing one. The fixed rows come first, the
// trim rows fill up to one place before the end, and 0x19C2 takes the last. For 282 pairs with the
// black row that is 7 fixed rows, 274 trim rows and the closing row. Being evaluated at compile
// time, a count beyond kSwirLongest does not build.
constexpr SwirStartRows MakeSwirStartTable(bool small, bool black_row, size_t pairs) {
  SwirStartRows t;
  size_t n = 0;
  const auto add = [&](uint16_t a, uint8_t d) { t.rows[n++] = SwirPair(a, d); };
  add(0x0206, 0x80);
  add(0x02D4, 0x2C);
  add(0x02D5, small ? 0x02 : 0x04);
  add(0x02D6, 0x00);
  add(0x02D8, 0xCC);
  add(0x02D9, 0x03);
  if (black_row) add(0x07C0, 0xF0);
  if (small) {
    add(0x0721, 0x29);
    add(0x0722, 0x90);
    add(0x0746, 0x0A);
  }
  for (uint16_t trim = 0x1E00; n + 1 < pairs; ++trim, ++n) t.rows[n] = SwirPair(trim, 0);
  add(0x19C2, 0x46);
  t.size = n;
  return t;
}
constexpr SwirStartRows kSwirTable17 = MakeSwirStartTable(false, true, 282);
constexpr SwirStartRows kSwirTable29 = MakeSwirStartTable(false, false, 281);
constexpr SwirStartRows kSwirTable21 = MakeSwirStartTable(true, true, 285);
static_assert(kSwirTable17.size == 282 && kSwirTable29.size == 281 && kSwirTable21.size == 285);

// The conversion depth set: register, wide column, 8-bit column.
constexpr std::array<std::array<uint16_t, 3>, 6> kSwirDepthSet{{{0x0400, 0x25, 0x45},
                                                            {0x0630, 0x01, 0x02},
                                                            {0x126A, 0x40, 0x70},
                                                            {0x126C, 0x82, 0xBA},
                                                            {0x1978, 0x26, 0x3E},
                                                            {0x07C0, 0x90, 0x10}}};

}  // namespace

// The frame row is looked up by name and dereferenced at once, so the name here must exist in the
// shared frame rows.
const SwirRow kC17{.frame = *FrameRowOf("CCooledC17"), .small = false, .low_noise = false, .start_pairs = 282,
                   .table_black_row = true};
const SwirRow kC29{.frame = *FrameRowOf("CCooledC29"), .small = false, .low_noise = true, .start_pairs = 281,
                   .table_black_row = false};
const SwirRow kC21{.frame = *FrameRowOf("CCooledC21"), .small = true, .low_noise = false, .start_pairs = 285,
                   .table_black_row = true};
const SwirRow kC20{.frame = *FrameRowOf("CCooledC20"), .small = true, .low_noise = true, .start_pairs = 285,
                   .table_black_row = true};

// Only resolution 1 is binned, at half the width and height; every other value answers the full
// frame.
SwirSize SwirResolution(const SwirRow& row, uint8_t resolution) {
  const SwirSize full = row.small ? SwirSize{640, 512} : SwirSize{1280, 1024};
  return resolution == 1 ? SwirSize{full.width / 2, full.height / 2} : full;
}

uint16_t SwirModelNumber(const SwirRow& row) { return row.small ? 991 : 990; }

// The number's upper seven bits are the low bits of b, its lower three are bits 5 to 7 of a. With
// b = 0x7B and a = 0xC0 that is 123 x 8 + 6 = 990; a = 0xE0 gives 991.
uint16_t SwirModelNumberOf(uint16_t a, uint16_t b) { return uint16_t(((b & 0x7F) << 3) + ((a >> 5) & 7)); }

HwList& SwirSensor(HwList& l, uint16_t address, uint8_t data) { return l.Add(SwirPair(address, data)); }

HwList SwirSensorRows(std::initializer_list<std::pair<uint16_t, uint8_t>> rows) {
  HwList l;
  for (const auto& [a, d] : rows) SwirSensor(l, a, d);
  return l;
}

// ---- Clock and exposure ---------------------------------------------------------------

double SwirPixelClock(bool overclock, bool burst_board) {
  // In MHz, which is also pixel clocks a microsecond, so times in microseconds multiply with it
  // directly.
  if (!overclock) return 74.25;
  return burst_board ? 123.255 : 115.0875;
}

// The pixel clock in Hz times ten, because frame rates are held in tenths of a frame a second.
// Divided by line length times rate it gives the lines of a frame: 742500000 / (516 x 300) = 4796.
// It must be kept in step with SwirPixelClock.
uint64_t SwirPreciseNumerator(bool overclock, bool burst_board) {
  if (!overclock) return 742500000ull;
  return burst_board ? 1232550000ull : 1150875000ull;
}

// Works out the exposure in sensor lines and the frame length and shutter line that produce it.
// The sensor exposes from the shutter line to the end of the frame, so the exposure is vmax -
// shutter. The tick counts for the camera's own registers are taken from the same time.
SwirExposure SwirExposureOf(uint32_t time_us, const SwirTiming& t) {
  SwirExposure e;
  const double clk = SwirPixelClock(t.overclock, t.burst_board);
  // The frame period in microseconds: a rate of 300 gives 33333. A rate of 0 gives a period of 0
  // instead of a division by zero.
  const uint32_t period = t.precise == 0 ? 0 : 10000000u / t.precise;
  // time_us has to be at least 8. The same 8 us go to the camera as 400 ticks in SwirExposureList.
  const uint32_t u = time_us - 8;  // the camera's unsigned difference
  e.expo_ticks = TicksOf(double(u), kTriggerTicksPerUs);
  e.period_ticks = TicksOf(double(period), kTriggerTicksPerUs);
  if (t.line_length != 0) {
    // Adding 0.5 before truncating rounds to the nearest line: 992 us at 74.25 MHz over 516 clocks
    // are 142.7 lines, taken as 143.
    const double lines = std::trunc(double(u) * clk / t.line_length + 0.5);
    // The range is checked before the cast, since converting a double too large for 32 bits is
    // undefined.
    e.lines = lines > double(0xFFFFFFFFu) ? 0 : uint32_t(lines);
    e.readout_ticks = uint64_t(std::trunc(double(t.line_length) * kTriggerTicksPerUs * t.frame_lines / clk));
  }
  // The frame length that gives the wanted rate, never under the minimum the window needs. This is
  // what limits the rate when a faster one is asked for.
  e.vmax = std::max(FrameLines({.numerator = SwirPreciseNumerator(t.overclock, t.burst_board),
                                .line_length = t.line_length, .precise = t.precise, .min_frame = t.min_frame}),
                    t.min_frame);
  if (e.lines == 0 && t.burst_board) {
    // One line at the least; a frame stretched for it still counts as fitting.
    if (e.vmax > kSwirShutterMargin + 1) {
      // One line before the end leaves an exposure of exactly one line: 4796 gives shutter 4795.
      e.shutter = e.vmax - 1;
    } else {
      // The smallest frame that keeps the margin: 16 lines with the shutter at 15, again one line
      // of exposure.
      e.vmax = 1 + kSwirShutterMargin;
      e.shutter = kSwirShutterMargin;
    }
  } else if (e.lines == 0) {
    e.shutter = kSwirShutterMargin;
  } else if (e.vmax > kSwirShutterMargin && e.lines < e.vmax - kSwirShutterMargin) {
    e.shutter = e.vmax - e.lines;
  } else {
    // The exposure does not fit, so the frame grows until vmax - shutter equals the lines: 14388
    // lines make a frame of 14403. The first comparison is written so that the sum cannot pass the
    // 24 bits the sensor holds; at that limit the exposure is cut to the frame less the margin.
    e.vmax = e.lines >= kSwirLargestFrame - kSwirShutterMargin ? kSwirLargestFrame : e.lines + kSwirShutterMargin;
    e.shutter = kSwirShutterMargin;
    e.fits = false;
  }
  return e;
}

// Shutter and frame length are spread over three byte registers each, so they go together between
// 0x0234 = 1 and 0x0234 = 0. New sensor rows belong inside that pair. The camera's registers
// follow, each 32-bit tick count split into a high and a low word.
HwList SwirExposureList(const SwirExposure& e, bool anti_shutter, const SwirMap& map) {
  HwList l;
  SwirSensor(l, 0x0234, 1);
  for (uint16_t i = 0; i < 3; ++i) SwirSensor(l, uint16_t(0x0440 + i), uint8_t(e.shutter >> (8 * i)));
  for (uint16_t i = 0; i < 3; ++i) SwirSensor(l, uint16_t(0x02D4 + i), uint8_t(e.vmax >> (8 * i)));
  SwirSensor(l, 0x0234, 0);
  const uint32_t expo = uint32_t(e.expo_ticks), readout = uint32_t(e.readout_ticks), period = uint32_t(e.period_ticks);
  // The flag needs both the setting and an exposure that fits; a frame stretched by its exposure
  // turns it off.
  l.Fpga(map.anti_shutter, anti_shutter && e.fits ? 1 : 0);
  l.Fpga(0xEC05, expo >> 16).Fpga(0xEC06, expo & 0xFFFF);
  l.Fpga(0xEC26, uint32_t(kTriggerTicksPerUs * 8));
  l.Fpga(map.readout_high, readout >> 16).Fpga(0xEC25, readout & 0xFFFF);
  return l.Fpga(0xEC35, period >> 16).Fpga(0xEC36, period & 0xFFFF);
}

// Writes one sequencer step. 0xEC52 selects the step and must come first, since the registers
// after it are the same for all steps.
HwList SwirStepExposureList(uint32_t step, uint32_t time_us, const SwirTiming& t, const SwirMap& map) {
  const uint32_t u = time_us - 8;
  const uint32_t ticks = uint32_t(TicksOf(double(u), kTriggerTicksPerUs));
  uint32_t lines = 0;
  if (t.line_length != 0) {
    const double l = std::trunc(double(u) * SwirPixelClock(t.overclock, t.burst_board) / t.line_length + 0.5);
    lines = l > double(0xFFFFFFFFu) ? 0 : uint32_t(l);
  }
  // The step's frame length without the minimum, as the camera's step block counts it.
  const uint64_t d = uint64_t(t.line_length) * t.precise;
  const uint32_t vmax =
      d == 0 ? 0 : uint32_t(std::min<uint64_t>(SwirPreciseNumerator(t.overclock, t.burst_board) / d, 0xFFFFFFFFu));
  return HwList()
      .Fpga(0xEC52, step)
      .Fpga(map.step_expo_high, ticks >> 16)
      .Fpga(map.step_expo_low, ticks & 0xFFFF)
      .Fpga(map.step_flag, lines < vmax - kSwirShutterMargin ? 1 : 0);
}

// The code has nine bits: the low eight in 0x0714, the ninth in 0x0715. Higher bits are dropped,
// so the code must stay below 512.
HwList SwirGainList(uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(kTenthDbGain, gain_percent);
  HwList l;
  SwirSensor(l, 0x0234, 1);
  SwirSensor(l, 0x0714, uint8_t(code & 0xFF));
  SwirSensor(l, 0x0715, uint8_t((code >> 8) & 1));
  return SwirSensor(l, 0x0234, 0);
}

// The step's gain register takes the code plus one, unlike the sensor's own gain registers in
// SwirGainList.
HwList SwirSequencerGainList(uint32_t step, uint32_t gain_percent, const SwirMap& map) {
  return HwList().Fpga(0xEC52, step).Fpga(map.step_gain, GainCodeOf(kTenthDbGain, gain_percent) + 1u);
}

// ---- Bandwidth and frame rate ---------------------------------------------------------

uint32_t SwirBaseLine(const SwirRow& row, bool usb3, bool deep, bool wide_conversion) {
  // Over USB 3 the conversion sets the shortest line, so 8-bit output with wide conversion also
  // needs 970. Over USB 2 the transfer sets it, so only two bytes a pixel double it: 2786 becomes
  // 5572.
  if (usb3) return deep || wide_conversion ? 970 : 516;
  const uint32_t base = row.small ? 1363 : 2786;
  return deep ? base * 2 : base;
}

// The length goes out as two bytes, so only 16 bits reach the sensor: 970 = 0x03CA is written as
// 0xCA and 0x03.
HwList SwirLineLengthList(uint32_t line_length) {
  HwList l;
  SwirSensor(l, 0x0234, 1);
  SwirSensor(l, 0x02D8, uint8_t(line_length & 0xFF));
  SwirSensor(l, 0x02D9, uint8_t((line_length >> 8) & 0xFF));
  return SwirSensor(l, 0x0234, 0);
}

uint32_t SwirFrameLines(const SwirRow& row, uint8_t resolution, uint32_t window_height) {
  // Binned frames have a fixed length whatever the window. In full resolution 46 lines come on top
  // of the window, so 1024 rows need 1070 lines.
  if (resolution == 1) return row.small ? 296 : 558;
  return window_height + 46;
}

// Answers tenths of a frame a second, 0 while no line length is known. Triggered, each frame costs
// its readout plus 1 us: 1070 lines of 516 clocks at 74.25 MHz take 7436 us, which gives 1344, or
// 134.4 frames a second. In video the minimum frame length sets the limit.
uint32_t SwirMaxPrecise(bool trigger, const SwirTiming& t) {
  if (t.line_length == 0) return 0;
  if (trigger) {
    // 64 bits: a long frame's lines x line length passes 32 bits.
    const double readout_us =
        double(uint64_t(t.frame_lines) * t.line_length) / SwirPixelClock(t.overclock, t.burst_board);
    return uint32_t(std::trunc(1e7 / (readout_us + 1.0)));
  }
  return MaxPreciseOf(uint32_t(SwirPreciseNumerator(t.overclock, t.burst_board)), t.min_frame, t.line_length);
}

uint32_t SwirMinPrecise(bool trigger, uint32_t line_length, uint32_t base_line, bool overclock, bool burst_board) {
  const double clk = SwirPixelClock(overclock, burst_board);
  if (trigger) return uint32_t(std::trunc(1e7 / (line_length * (65535.0 / clk) + 6e7)));
  // 16777214 is 0xFFFFFE, one below the longest frame the sensor's 24 bits can hold.
  return MinPreciseOf(uint32_t(SwirPreciseNumerator(overclock, burst_board)), base_line, 16777214);
}

// ---- Frame ring and window -------------------------------------------------------------

SwirRing SwirRingOf(uint32_t w, uint32_t h, bool deep, bool realtime, uint16_t old_count) {
  SwirRing r;
  const uint32_t px = w * h;
  // A frame takes its pixels at one or two bytes plus 4104 bytes more, so size is never 0 in the
  // division below. The count is one less than the number of frames that fit.
  const uint32_t size = (deep ? px * 2 : px) + 4104;
  r.count = uint16_t(kRingBytes / size - 1);
  // The frames held under the previous setting, measured in the new frame size. The caller must
  // therefore pass the count from before this call.
  const uint32_t offset = uint32_t(old_count) * size;
  r.bulk.Fpga(0xB600, realtime ? 0 : r.count).Fpga(0xB800, size & 0xFFF8).Fpga(0xBA00, size >> 16);
  r.bulk.Fpga(0xBC00, offset & 0xFFFF).Fpga(0xBE00, offset >> 16);
  if (deep) {
    // Both depths count the transfer in units of 8 bytes plus 8 units more, the pixel count being
    // halved here for two bytes a pixel. The units are split into 6 bits, 16 bits and the rest:
    // 1280 x 1024 at 8 bits gives 163848 = 2560 x 64 + 8.
    const uint32_t s = px + 32;
    r.transfer.Fpga(0x5A00, (s >> 2) & 0x3F).Fpga(0x5C00, (s >> 8) & 0xFFFF).Fpga(0x5E00, s >> 24);
  } else {
    const uint32_t s = px + 64;
    r.transfer.Fpga(0x5A00, (s >> 3) & 0x3F).Fpga(0x5C00, (s >> 9) & 0xFFFF).Fpga(0x5E00, s >> 25);
  }
  return r;
}

// Sends the ring's registers as one bulk, whose length is in bytes and so twice the number of
// 16-bit words, or as a register list. The transfer registers follow one by one, and the answer is
// that of the ring's write alone.
HRESULT SwirWriteRing(CUsb& usb, const SwirRing& ring, bool one_bulk) {
  const std::vector<uint16_t> pairs = cooled_a::HostPairsOf(ring.bulk);
  const HRESULT hr = one_bulk ? bWriteRegBulk(&usb, uint32_t(pairs.size() * 2), pairs.data())
                              : WriteRegisterList(&usb, pairs.data(), uint32_t(pairs.size()));
  for (const HwTriple& t : ring.transfer.triples()) (void)WriteRegister(&usb, t.reg, t.value);
  return hr;
}

SwirRing SwirBurstRingOf(uint32_t w, uint32_t h, bool deep, bool realtime, uint16_t old_count) {
  SwirRing r;
  const uint32_t px = w * h;
  const uint32_t size = (deep ? px * 2 : px) + 4096;
  r.count = uint16_t(kRingBytes / size - 1);
  const uint32_t offset = uint32_t(old_count) * size;
  r.bulk.Fpga(0xB600, realtime ? 0 : r.count).Fpga(0xB800, size & 0xFFF8).Fpga(0xBA00, size >> 16);
  r.bulk.Fpga(0xBC00, offset & 0xFFFF).Fpga(0xBE00, offset >> 16);
  // Here the transfer is counted in units of 16 bytes plus 4, the same 64 bytes more as in
  // SwirRingOf. It fits two registers, the low six bits going to the high byte of 0x5A00.
  const uint32_t c = (deep ? px >> 3 : px >> 4) + 4;
  r.transfer.Fpga(0x5A00, (c & 0x3F) << 8).Fpga(0x5C00, (c >> 6) & 0xFFFF);
  return r;
}

HwList SwirWindowList(const SwirRow& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned,
                      const SwirMap& map) {
  HwList l;
  const auto camera = [&](uint32_t x_start, uint32_t y_start) -> HwList& {
    return l.Fpga(map.window[0], w >> 2).Fpga(map.window[1], h).Fpga(map.window[2], x_start).Fpga(map.window[3], y_start);
  };
  // Binned, the crop is done by the camera alone: both offsets go into its registers and the
  // sensor's window is left as it was.
  if (binned) return camera((x >> 2) + map.binned_x_offset, y + 18);
  SwirSensor(l, 0x0234, 1);
  // The sensor's own x start stays 0 and its width fixed at 0x0566 or 0x02E6, the full width plus
  // 102, whatever w is; the camera crops the columns. The rows are cropped by the sensor, which
  // reads 8 more than asked: 1024 becomes 0x0408.
  SwirSensor(l, 0x0320, 0);
  SwirSensor(l, 0x0321, 0);
  SwirSensor(l, 0x0322, uint8_t(y & 0xFF));
  SwirSensor(l, 0x0323, uint8_t((y >> 8) & 0x0F));
  SwirSensor(l, 0x0324, row.small ? 0xE6 : 0x66);
  SwirSensor(l, 0x0325, row.small ? 0x02 : 0x05);
  SwirSensor(l, 0x0326, uint8_t((h + 8) & 0xFF));
  SwirSensor(l, 0x0327, uint8_t(((h + 8) >> 8) & 0x0F));
  SwirSensor(l, 0x0234, 0);
  return camera((x >> 2) + map.full_x_offset, map.full_y);
}

RoiRect SwirAlignRoi(const RoiRect& rect, const SwirSize& size, int32_t step, int32_t min_height) {
  // Edges outside the frame are taken at its border, so no rounding overflows.
  const auto clamp = [](int32_t v, uint32_t limit) { return std::clamp<int32_t>(v, 0, int32_t(limit)); };
  RoiRect r{clamp(rect.left, size.width), clamp(rect.top, size.height), clamp(rect.right, size.width),
            clamp(rect.bottom, size.height)};
  // The left edge rounds down and the right one up, so the region never shrinks. The frame widths
  // are multiples of 16, which keeps the rounded right edge inside the frame for steps of 8 and
  // 16.
  r.left = r.left / step * step;
  if (r.right % step != 0) r.right = r.right / step * step + step;
  // An empty rectangle at the origin asks for the whole frame.
  if (r == RoiRect{}) return {0, 0, int32_t(size.width), int32_t(size.height)};
  const int32_t w = int32_t(size.width), h = int32_t(size.height);
  if (r.right - r.left < 128) {
    // Grows towards the side with more room, which keeps an ordered region inside the frame. In a
    // 640-wide frame 600 to 640 becomes 512 to 640, while 0 to 40 becomes 0 to 128. The height
    // below follows the same rule.
    if (w - r.right > r.left) {
      r.right = r.left + 128;
    } else {
      r.left = r.right - 128;
    }
  }
  if (r.bottom - r.top < min_height) {
    if (h - r.bottom > r.top) {
      r.bottom = r.top + min_height;
    } else {
      r.top = r.bottom - min_height;
    }
  }
  return r;
}

HRESULT SwirRoiList(const SwirRow& row, const RoiRect* rects, uint32_t count, const RoiRect& bounding, HwList& out,
                    const SwirMap& map) {
  const SwirSize full = SwirResolution(row, 0);
  // Everything is checked before the list is built, and out is assigned only at the end, so a
  // refused call leaves the caller's list unchanged. A count of 0 passes with a null pointer.
  if (count > kSwirMaxRegions || (count != 0 && rects == nullptr)) return E_INVALIDARG;
  for (uint32_t i = 0; i < count; ++i) {
    const RoiRect& r = rects[i];
    if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top || r.right > int32_t(full.width) ||
        r.bottom > int32_t(full.height)) {
      return E_INVALIDARG;
    }
  }
  if (bounding.right < bounding.left || bounding.bottom < bounding.top) return E_INVALIDARG;
  HwList l;
  // Two enable bits a region: two regions give 0x000F, eight give 0xFFFF. The shift is done in 32
  // bits, so eight regions do not overflow it.
  const uint16_t mask = uint16_t((1u << (2 * count)) - 1);
  SwirSensor(l, 0x020C, 1);
  SwirSensor(l, 0x0200, 1);
  SwirSensor(l, 0x0234, 1);
  SwirSensor(l, 0x0304, uint8_t(mask & 0xFF));
  SwirSensor(l, 0x0305, uint8_t(mask >> 8));
  for (uint32_t i = 0; i < count; ++i) {
    const RoiRect& r = rects[i];
    const uint32_t last = i + 1 == count ? 1 : 0;
    const uint16_t base = uint16_t(0x0320 + 8 * i);
    // In a frame of 1024 rows, a region whose bottom is at 300 starts at 724.
    const uint32_t start = full.height - uint32_t(r.bottom);  // counted from the bottom edge
    // Only the last region is widened by 100 and heightened by 8, so which region comes last in
    // the list matters.
    const uint32_t width = uint32_t(r.right - r.left) + 100 * last;
    const uint32_t height = uint32_t(r.bottom - r.top) + 8 * last;
    SwirSensor(l, base, uint8_t(r.left & 0xFF));
    SwirSensor(l, uint16_t(base + 1), uint8_t((r.left >> 8) & 0x1F));
    SwirSensor(l, uint16_t(base + 2), uint8_t(start & 0xFF));
    SwirSensor(l, uint16_t(base + 3), uint8_t((start >> 8) & 0x0F));
    SwirSensor(l, uint16_t(base + 4), uint8_t(width & 0xFF));
    SwirSensor(l, uint16_t(base + 5), uint8_t((width >> 8) & 0x1F));
    SwirSensor(l, uint16_t(base + 6), uint8_t(height & 0xFF));
    SwirSensor(l, uint16_t(base + 7), uint8_t((height >> 8) & 0x0F));
    SwirSensor(l, 0x0234, 0);
    SwirSensor(l, 0x0200, 0);
  }
  l.Fpga(map.window[0], uint32_t(bounding.right - bounding.left) / 4);
  l.Fpga(map.window[1], uint32_t(bounding.bottom - bounding.top));
  l.Fpga(map.window[2], 24).Fpga(map.window[3], 22);
  SwirSensor(l, 0x020C, 0);
  out = l;
  return S_OK;
}

// ---- Depth, sensor tables, cooling, image processing ------------------------------------

HwList SwirDepthSet(bool wide, bool with_black) {
  HwList l;
  for (const auto& [reg, w, narrow] : kSwirDepthSet) {
    // Cameras with the low-noise mode skip the black level here at start, because InitSensor
    // writes their stored level to the same register later.
    if (reg == 0x07C0 && !with_black) continue;
    SwirSensor(l, reg, uint8_t(wide ? w : narrow));
  }
  return l;
}

std::span<const HwTriple> SwirStartTable(const SwirRow& row) {
  // The 640 x 512 rows share one table whatever their black-row column says. The span points at
  // constants with static lifetime, so the caller may keep it.
  const SwirStartRows& t = row.small ? kSwirTable21 : (row.table_black_row ? kSwirTable17 : kSwirTable29);
  return {t.rows.data(), t.size};
}

// The two registers hold a signed 12-bit count of eighths of a degree: 0x0A0 is 160 / 8 = 20.0, or
// 200 tenths. With bit 11 set the value is negative: 0xFB0 is -80, or -100 tenths, written back as
// 65436.
SwirTemperature SwirTemperatureOf(uint16_t a, uint16_t b) {
  int32_t raw = int32_t(((b & 0x0F) << 8) | (a & 0xFF));
  if ((raw & 0x800) != 0) raw -= 0x1000;
  const double t = raw / 8.0;
  SwirTemperature out;
  out.tenths = int16_t(std::trunc(t * 10));
  // The offset is added before truncating, so a negative value written back rounds down while
  // tenths rounds towards zero: -1.25 tenths is answered as -1 but written as 65534, which is -2.
  const double v = t * 10 + (t < 0 ? 65536.0 : 0.0);
  out.written = uint16_t(uint32_t(std::trunc(v)));
  return out;
}

HwList SwirDenoiseList(uint8_t strength) { return DenoiseCoefficientList(kDenoiseImageBlockMap, strength); }

// The same 28 weights in the same order, one register each, then the answer.
HwList SwirBurstDenoiseList(uint8_t strength) { return DenoiseCoefficientList(kDenoiseBurstMap, strength); }

// ---- The later board's bursts -------------------------------------------------------------

HRESULT SwirTriggerStop(CUsb& usb, bool by_gate) {
  // Stops the stream, resets the trigger, flushes the frame memory and starts the stream again. A
  // failure does not end the sequence, since leaving early would leave the stream stopped; the
  // first one is answered at the end.
  HRESULT hr = usb.bLegacyInit(0);
  win::SleepMs(10);
  if (by_gate) {
    hr = FirstFailure(hr, WriteRegister(&usb, kSwirFirstGate, 0));
  } else {
    hr = FirstFailure(hr, WriteRegister(&usb, kTriggerEngine, 0));
    win::SleepMs(10);
    hr = FirstFailure(hr, WriteRegister(&usb, kTriggerEngine, 1));
  }
  hr = FirstFailure(hr, usb.DdrFlush());
  // The stream is started again whatever went before.
  hr = FirstFailure(hr, usb.bLegacyInit(3));
  win::SleepMs(10);
  return hr;
}

// Mode 1 gives 0x13 in register 0x0430 and mode 0 gives 0x11. The list leaves 0x020C at 1; whoever
// sends it must wait and then write 0, as CCooledC17::SetSyncMode and SwirBurstSyncList do.
HwList SwirSyncList(uint8_t mode) {
  HwList l = SwirSensorRows({{0x020C, 1}, {0x0200, 1}, {0x0600, mode}, {0x0430, uint8_t(0x11 + 2 * mode)}, {0x0200, 0}});
  return l.Fpga(0xEC00, mode);
}

HwList SwirBurstSyncList(uint8_t mode) {
  HwList l = SwirSyncList(mode);
  l.Wait(5);
  return SwirSensor(l, 0x020C, 0);
}

// Runs the settling frames with the shortest line, the minimum frame length and an exposure of 1
// us, then puts the real line length and burst count back. The frame length and exposure are not
// put back here; they stay until the next exposure list is sent.
HwList SwirBurstTriggerList(const SwirTriggerBurst& b) {
  HwList l;
  SwirSensor(l, 0x0234, 1);
  SwirSensor(l, 0x02D8, uint8_t(b.base_line & 0xFF));
  SwirSensor(l, 0x02D9, uint8_t((b.base_line >> 8) & 0xFF));
  for (uint16_t i = 0; i < 3; ++i) SwirSensor(l, uint16_t(0x02D4 + i), uint8_t(b.min_frame >> (8 * i)));
  const uint32_t readout = uint32_t(
      std::trunc(double(b.base_line) * kTriggerTicksPerUs * b.frame_lines / SwirPixelClock(b.overclock, true)));
  l.Fpga(0xEC05, 0).Fpga(0xEC06, uint32_t(kTriggerTicksPerUs));  // one microsecond
  l.Fpga(0xEC0C, readout >> 16).Fpga(0xEC25, readout & 0xFFFF);
  SwirSensor(l, 0x0234, 0);
  // Two settling frames, three when binned, started by one 0-1-0 pulse on 0xEC0A. The real count
  // is written after the pulse, so that it does not change the number of settling frames.
  l.Fpga(0xEC03, b.binned ? 3 : 2).Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0).Fpga(0xEC03, b.count);
  l.Wait(15);
  SwirSensor(l, 0x0234, 1);
  SwirSensor(l, 0x02D8, uint8_t(b.line_length & 0xFF));
  SwirSensor(l, 0x02D9, uint8_t((b.line_length >> 8) & 0xFF));
  return SwirSensor(l, 0x0234, 0);
}

uint32_t SwirBurstCaps(bool shutter_board) { return shutter_board ? 0x32000963u : 0x30000963u; }

// ---- The cooler board ---------------------------------------------------------------------

namespace {

constexpr uint16_t kCoolerSwitch = 0x4000;

}  // namespace

// The cooler off first; switched on only after its start table went through, the
// first failure answered (never success over a failed write).
HRESULT SwirSetTec(CUsb& usb, uint8_t& cooler_mode, bool& cooler_on, bool on, bool first_pause) {
  HRESULT hr = ostrel::SetFpgaReg(usb.Port(), cooler_mode, 0, kCoolerSwitch);
  cooler_on = false;
  if (!on) {
    win::SleepMs(20);
    // Still written when the switch failed, so that turning off goes as far as it can; the first
    // failure is the one answered.
    return FirstFailure(hr, WriteRegister(&usb, 0xF000, 0));
  }
  if (FAILED(hr)) return hr;
  if (first_pause) win::SleepMs(20);
  // Each register is followed by 20 ms before the next one. A failure here leaves the cooler off
  // and cooler_on false.
  for (const auto& [reg, value] : {std::pair<uint16_t, uint16_t>{0xD200, 0}, {0xD000, 0}, {0xA000, 50}}) {
    if (FAILED(hr = WriteRegister(&usb, reg, value))) return hr;
    win::SleepMs(20);
  }
  if (FAILED(hr = ostrel::SetFpgaReg(usb.Port(), cooler_mode, 1, kCoolerSwitch))) return hr;
  cooler_on = true;
  return S_OK;
}

HRESULT SwirSetTecTarget(CUsb& usb, int16_t target) {
  win::SleepMs(20);
  return WriteRegister(&usb, 0x4600, uint16_t(target));
}

// Every speed but 0 does the same thing, a write of 0 to 0xD200. Speed 0 also turns the cooler
// off, and does so first: if that fails, the remaining registers are not touched and cooler_on
// keeps its value.
HRESULT SwirSetFan(CUsb& usb, uint8_t& cooler_mode, bool& cooler_on, int32_t speed) {
  win::SleepMs(20);
  if (speed != 0) return WriteRegister(&usb, 0xD200, 0);
  HRESULT hr = ostrel::SetFpgaReg(usb.Port(), cooler_mode, 0, kCoolerSwitch);
  if (FAILED(hr)) return hr;
  cooler_on = false;
  win::SleepMs(20);
  if (FAILED(hr = WriteRegister(&usb, 0xE000, 0))) return hr;
  win::SleepMs(20);
  return WriteRegister(&usb, 0xF000, 0);
}

// Reading also writes: the converted value goes back to the camera twice in 0x8800. The caller's
// variable is set only after every step went through, so a failure leaves it as it was.
HRESULT SwirReadTemperature(CUsb& usb, int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  uint16_t a = 0, b = 0;
  HRESULT hr = ReadRegister(&usb, 0x1A90, &a);
  if (FAILED(hr) || FAILED(hr = ReadRegister(&usb, 0x1A91, &b))) return hr;
  const SwirTemperature t = SwirTemperatureOf(a, b);
  if (FAILED(hr = WriteRegister(&usb, 0x8800, t.written))) return hr;
  if (FAILED(hr = WriteRegister(&usb, 0x8800, t.written))) return hr;
  *temperature = t.tenths;
  return S_OK;
}

int32_t SwirTecVoltage(CUsb& usb, uint8_t cooler_mode) { return ReadRegisterPrimed(usb.Port(), 0x8200, cooler_mode); }

HRESULT SwirSetSharpen(CUsb& usb, int32_t strength) {
  // One third of the strength, cut to a byte: 30 gives 10 and 767 gives 255, the largest that
  // keeps its whole quotient.
  const uint16_t v = uint16_t((uint32_t(strength & 0xFFFF) / 3) & 0xFF);
  (void)WriteRegister(&usb, 0x7800, v);
  return WriteRegister(&usb, 0x4200, v);
}

// ---- Driver ----------------------------------------------------------------------------

namespace {

// The Windows code for a device that is not functioning, ERROR_GEN_FAILURE as an HRESULT.
constexpr HRESULT kWrongSensor = HRESULT(0x8007001F);
// The lowest device versions, compared with m_version, that have the model number check, the
// overclock and the low-noise mode.
constexpr uint16_t kModelCheckFrom = 0x0304;
constexpr uint16_t kOverclockFrom = 0x0305;
constexpr uint16_t kLowNoiseFrom = 0x0308;

}  // namespace

// The row is kept by reference and must outlive the driver, as the kC constants do. The timing
// given here holds only until the first WriteWindow and SetBandwidth store the real values.
CCooledC17::CCooledC17(const SwirRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : GroupCModel(row.frame, kTriggerTicksPerUs,
                  row.small ? Timing{516, 640, 512, 562, 516} : Timing{656, 1280, 1024, 1024, 516}, model, config,
                  path),
      m_row(row),
      m_frame_lines(row.small ? 562 : 1070) {}

CCooledC17::~CCooledC17() = default;

// Gathers the current state for the arithmetic. m_frame_lines is the one value not read fresh:
// SetExpoTimeInternal updates it first, while GetMaxFrameRate uses what the last exposure left.
SwirTiming CCooledC17::TimingNow() const {
  return {.line_length = line_length(), .precise = m_precise, .min_frame = min_frame(), .frame_lines = m_frame_lines,
          .overclock = Overclocked()};
}

// In low-noise mode the sensor converts at the wide depth even for 8-bit output, which lengthens
// the line and changes the depth set.
bool CCooledC17::WideConversion() const {
  return m_row.low_noise && m_version >= kLowNoiseFrom && PlbIsLowNoise();
}

uint32_t SwirConditionalCaps(const ModelRecord* model, uint32_t feature_level) {
  uint32_t caps = 0;
  if (model != nullptr && (model->info.flag & (uint64_t(1) << 56)) != 0) caps |= 0x10000;
  if (feature_level >= 56) caps |= 0x20000;
  return caps;
}

// Without a pipeline the setting counts as off.
bool SwirAntiShutterOf(const PipelineRef& p) {
  return p != nullptr && PL_ReadSettings(*p, [](const PlSettings& s) { return s.AntiShutterEffect; }) != 0;
}

bool CCooledC17::AntiShutterOn() const { return SwirAntiShutterOf(pipeline()); }

uint32_t CCooledC17::GetCaps() { return CUsb::GetCaps() | kCaps | SwirConditionalCaps(Cam::m_model, feature_level()); }

uint8_t CCooledC17::HasOverClock() { return m_version >= kOverclockFrom ? 1 : 0; }

// ---- Start -------------------------------------------------------------------------------

HRESULT CCooledC17::InitSensor() {
  // Depth, overclock and low-noise switches go first, then the clock rows, the start-up table, the
  // mode, window and depth, and last the closing rows. The closing rows override earlier ones, so
  // the order matters. The clock rows, tables and 0xEE00 end the start when refused; writes marked
  // void do not.
  const bool deep = PlbIsHighDepth();
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SendPairs(SwirSensorRows({{0x0200, 1}}));
  (void)WriteRegister(this, 0x7C00, Overclocked() ? 1 : 0);
  if (m_row.low_noise) (void)WriteRegister(this, 0x7D00, PlbIsLowNoise() ? 1 : 0);
  HRESULT hr = SendBulkPairs(SwirSensorRows({{0x0420, 0x50}, {0x0421, 0x16}, {0x0424, 0x50}, {0x0425, 0x16}}));
  if (FAILED(hr)) return hr;
  // The clock rows get 10 ms before the long start-up table follows.
  win::SleepMs(10);
  if (FAILED(hr = SendBulkPairs(HwList().Append(SwirStartTable(m_row))))) return hr;
  const bool binned = m_resolution == 1;
  HwList mode = SwirSensorRows({{0x0304, uint8_t(binned ? 0x00 : 0x03)}, {0x023C, uint8_t(binned ? 0x11 : 0x00)}});
  (void)SendPairs(mode.Fpga(0x8000, binned ? 1 : 0));
  const SwirSize size = SwirResolution(m_row, m_resolution);
  (void)WriteWindow(size.width, size.height, 0, 0);
  if (FAILED(hr = SendPairs(SwirDepthSet(deep || WideConversion(), !m_row.low_noise)))) return hr;
  HwList closing = SwirSensorRows({{0x02DC, 0x00}, {0x02E2, 0x06}, {0x02E3, 0x04}, {0x0404, 0x02}, {0x0426, 0x93},
                               {0x0430, 0x11}, {0x0431, 0x00}, {0x0600, 0x00}, {0x063C, 0xC0}, {0x0644, 0x02},
                               {0x0645, 0x03}});
  // The upper byte of the black level, left out for low-noise cameras, which get both bytes from
  // the stored level below.
  if (!m_row.low_noise) SwirSensor(closing, 0x07C1, 0x00);
  for (const auto& [a, d] : {std::pair<uint16_t, uint8_t>{0x020C, 0x00}, {0x0788, 0x31}, {0x0200, 0x00}, {0x020C, 0x00}})
    SwirSensor(closing, a, d);
  if (FAILED(hr = SendPairs(closing))) return hr;
  win::SleepMs(80);
  if (FAILED(hr = WriteRegister(this, 0xEE00, 1))) return hr;
  if (m_row.low_noise) {
    // 8-bit output adds 10 to the level, as SetBlackLevel does; the two must stay alike.
    const uint16_t b = uint16_t(m_black_level + (deep ? 0 : 10));
    (void)SendPairs(SwirSensorRows({{0x07C0, uint8_t(b & 0xFF)}, {0x07C1, uint8_t(b >> 8)}}));
  }
  if (m_version < kModelCheckFrom) return S_OK;
  // The sensor's own model number: a camera that cannot tell it is refused like a wrong one.
  uint16_t a = 0, b = 0;
  const HRESULT ra = ReadRegister(this, 0x1816, &a);
  const HRESULT rb = ReadRegister(this, 0x1817, &b);
  const uint16_t model = SwirModelNumberOf(a, b);
  if (FAILED(ra) || FAILED(rb) || model != SwirModelNumber(m_row)) {
    OSTREL_TRACE_ERROR("%s: sensor model %hu, expected %hu", "InitSensor", model, SwirModelNumber(m_row));
    return kWrongSensor;
  }
  return S_OK;
}

// The window comes first because SetBandwidth takes the frame length from the stored height, and
// the exposure last because it counts in the new line length. All three steps run even after a
// failure.
HRESULT CCooledC17::ResolutionRoutine() {
  const SwirSize size = SwirResolution(m_row, m_resolution);
  HRESULT hr = WriteWindow(size.width, size.height, 0, 0);
  hr = FirstFailure(hr, SetBandwidth(m_bandwidth, false));
  return FirstFailure(hr, CallExpoProcBoth());
}

HRESULT CCooledC17::SetSyncMode(uint8_t mode) {
  // The sensor must settle between the list and the write that ends it, so the wait is made on the
  // host and the last row sent apart.
  HRESULT hr = SendBulkPairs(SwirSyncList(mode));
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  return SendPairs(SwirSensorRows({{0x020C, 0}}));
}

// Overwrites the exposure with 50 us, takes two triggered frames and puts the burst count back.
// The caller has to restore the exposure with CallExpoProcBoth afterwards.
HRESULT CCooledC17::SettlingTriggers() {
  (void)SetExpoTimeInternal(50);
  return SendBulkPairs(HwList()
                           .Fpga(0xEC03, 2)
                           .Fpga(0xEC0A, 0)
                           .Fpga(0xEC0A, 1)
                           .Fpga(0xEC0A, 0)
                           .Fpga(0xEC03, m_burst_count));
}

HRESULT CCooledC17::StartSensor() {
  if (Trigger()) {
    // The settling frames need software triggers, so the user's source is set only once they are
    // done. In video mode nothing but the flush is needed.
    HRESULT hr = SetSyncMode(1);
    if (FAILED(hr)) return hr;
    (void)WriteTriggerSource(kSoftwareSource);
    if (FAILED(hr = SettlingTriggers())) return hr;
    (void)CallExpoProcBoth();
    if (FAILED(hr = SetTriggerSource(m_trigger_source))) return hr;
    win::SleepMs(10);
  }
  return DdrFlush();
}

void CCooledC17::SetTriggerMode(uint8_t /*previous*/) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  // The new mode is already stored when this is called, so the argument is not used.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  // Back to video the stream is restarted before the exposure and the free-running sync are
  // written; the trigger modes below restart it last, after the flush.
  if (mode == 0) {
    (void)DdrFlush();
    (void)bLegacyInit(3);
    (void)WriteRegister(this, kMixedTrigger, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)CallExpoProcBoth();
    (void)SetSyncMode(0);
    return;
  }
  if (mode > 2) return;  // the stream stays stopped
  (void)SetSyncMode(1);
  if (mode == 1) {
    (void)SetTriggerSource(kSoftwareSource);
  } else {
    (void)WriteRegister(this, kMixedTrigger, m_mixed_trigger.load() != 0 ? 1 : 0);
    (void)WriteTriggerSource(kSoftwareSource);
  }
  (void)SettlingTriggers();
  (void)CallExpoProcBoth();
  // Mode 1 stays on the software source set above; only mode 2 goes back to the source the user
  // chose.
  if (mode == 2) (void)SetTriggerSource(m_trigger_source);
  (void)DdrFlush();
  win::SleepMs(10);
  (void)bLegacyInit(3);
}

// A count of 0 is the stop. 0xFFFF is written straight to the register instead of going through
// SetBurstCount. Other counts are stored and written by it.
HRESULT CCooledC17::SoftwareTrigger(uint16_t count) {
  if (count == 0) return SwirTriggerStop(*this, false);
  const HRESULT hr = count == 0xFFFF ? WriteRegister(this, 0xEC03, 0xFFFF) : SetBurstCount(count);
  if (FAILED(hr)) return hr;
  // With another source and no mixed trigger the frames are started by that source, so only the
  // count is set and no pulse is sent.
  if (m_trigger_source != kSoftwareSource && m_mixed_trigger.load() == 0) return S_OK;
  return SendBulkPairs(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
}

// ---- Window, ring, bandwidth, depth -----------------------------------------------------

HRESULT CCooledC17::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored first, because SetBandwidth and the frame length read the window from here and not from
  // the arguments. The flush follows since the ring has just been laid out anew.
  StoreWindow(w, h);
  (void)SendBulkPairs(SwirWindowList(m_row, w, h, x, y, m_resolution == 1));
  (void)ConfigDdrFrames(w, h);
  return DdrFlush();
}

HRESULT CCooledC17::ConfigDdrFrames(uint32_t w, uint32_t h) {
  // The old count must be read for the offset before the next line replaces it.
  const SwirRing r = SwirRingOf(w, h, PlbIsHighDepth(), m_realtime != 0, m_ring_frames);
  m_ring_frames = r.count;
  return SwirWriteRing(*this, r, true);
}

HRESULT CCooledC17::SetBandwidth(uint8_t percent, bool apply) {
  // Line length depends on depth, connection and percentage, frame length on the window, so this
  // is run again after each of them changes. The new timing is stored before the sensor is
  // written. With apply false the exposure is left to the caller, as ResolutionRoutine does.
  const uint32_t min_frame = FrameLinesNow();
  (void)ConfigDdrFrames(window_width(), window_height());
  const uint32_t base = SwirBaseLine(m_row, Usb3(), PlbIsHighDepth(), WideConversion());
  const uint32_t line = LineLengthFor(base, percent);
  StoreTiming(line, min_frame, base);
  const HRESULT hr = SendBulkPairs(SwirLineLengthList(line));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

uint32_t CCooledC17::GetMaxFrameRate() { return SwirMaxPrecise(Trigger(), TimingNow()); }

uint32_t CCooledC17::GetMinFrameRate() { return SwirMinPrecise(Trigger(), line_length(), min_line(), Overclocked()); }

void CCooledC17::SetHighBitDepth(bool wide) {
  // 0xB200 stays 1 while the depth, ring and line length change, and goes back to 0 last.
  // SetBandwidth takes the depth from PlbIsHighDepth() and not from wide, so the pipeline must
  // already hold the new depth.
  HwList l = HwList().Fpga(0xB200, 1);
  SwirSensor(l, 0x0200, 1);
  const HwList set = SwirDepthSet(wide || WideConversion(), true);
  l.Append(set.triples());
  l.Fpga(0x0200, wide ? 1 : 0);
  SwirSensor(l, 0x0200, 0);
  (void)SendBulkPairs(l);
  (void)SetBandwidth(m_bandwidth, true);
  win::SleepMs(1);
  (void)WriteRegister(this, 0xB200, 0);
}

// The argument is not used; the state comes from the pipeline, which must be set first. Devices
// older than 0x0308 answer success without a write.
HRESULT CCooledC17::SetLowNoiseInternal(int32_t /*on*/) {
  if (!m_row.low_noise) return E_NOTIMPL;
  if (m_version < kLowNoiseFrom) return S_OK;
  const bool on = PlbIsLowNoise();
  // At high depth the conversion is wide already, so only the switch changes and the timing stays.
  if (PlbIsHighDepth()) return WriteRegister(this, 0x7D00, on ? 1 : 0);
  HwList l = HwList().Fpga(0xB200, 1);
  SwirSensor(l, 0x0200, 1);
  const HwList set = SwirDepthSet(on, true);
  l.Append(set.triples());
  l.Fpga(0x7D00, on ? 1 : 0);
  SwirSensor(l, 0x0200, 0);
  HRESULT hr = SendBulkPairs(l);
  hr = FirstFailure(hr, SetBandwidth(m_bandwidth, true));
  win::SleepMs(1);
  return FirstFailure(hr, WriteRegister(this, 0xB200, 0));
}

// The same exposure takes a different number of lines at the other clock, so the timing is worked
// out again with apply set. m_overclock must hold the new value before this call.
HRESULT CCooledC17::SetOverclock(int32_t value) {
  const HRESULT hr = WriteRegister(this, 0x7C00, value != 0 ? 1 : 0);
  if (FAILED(hr)) return hr;
  return SetBandwidth(m_bandwidth, true);
}

// ---- Exposure and gain ------------------------------------------------------------------------

HRESULT CCooledC17::SetExpoTimeInternal(uint32_t time) {
  // Refreshed before TimingNow so that the readout ticks belong to the current window and
  // resolution.
  m_frame_lines = FrameLinesNow();
  return SendBulkPairs(SwirExposureList(SwirExposureOf(time, TimingNow()), AntiShutterOn()));
}

HRESULT CCooledC17::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(SwirGainList(gain)); }

HRESULT CCooledC17::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendBulkPairs(SwirStepExposureList(step, time, TimingNow()));
}

HRESULT CCooledC17::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendBulkPairs(SwirSequencerGainList(step, gain));
}

// The setting lives in the pipeline and is read by AntiShutterOn, so writing the exposure again is
// enough to make it take effect.
HRESULT CCooledC17::SetAntiShutter(int32_t /*mode*/) {
  (void)CallExpoProcBoth();
  return S_OK;
}

// ---- Regions ------------------------------------------------------------------------------

RoiRect CCooledC17::AlignRoi(const RoiRect& rect) { return SwirAlignRoi(rect, SwirResolution(m_row, m_resolution)); }

void CCooledC17::WriteRoiRegisters(const RoiRect& rect) {
  const SwirSize size = SwirResolution(m_row, m_resolution);
  ApplyRegion(rect, size.width, size.height);
}

HRESULT CCooledC17::CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) {
  return CheckRoiN(bounding, rects, count, 8, 8, 8, 8);
}

HRESULT CCooledC17::bWriteRoiList(const RoiRect* rects, uint32_t count, const RoiRect& bounding) {
  // An empty list goes back to the whole frame of the current resolution.
  if (count == 0) {
    const SwirSize size = SwirResolution(m_row, m_resolution);
    (void)WriteWindow(size.width, size.height, 0, 0);
    return SetBandwidth(m_bandwidth, true);
  }
  HwList burst;
  const HRESULT hr = SwirRoiList(m_row, rects, count, bounding, burst);
  if (FAILED(hr)) return hr;  // nothing written
  (void)SendBulkPairs(burst);
  // The sensor was set by the region list itself, so WriteWindow is not used here; the bounding
  // size is stored by hand for the ring and for the frame length in SetBandwidth.
  StoreWindow(uint32_t(bounding.right - bounding.left), uint32_t(bounding.bottom - bounding.top));
  (void)ConfigDdrFrames(window_width(), window_height());
  (void)DdrFlush();
  return SetBandwidth(m_bandwidth, true);
}

// ---- Cooling --------------------------------------------------------------------------------

HRESULT CCooledC17::SetTecEnable(int32_t on) {
  // Only the 1280 x 1024 cameras pause between the switch-off and the start table.
  return SwirSetTec(*this, m_cooler_mode, m_cooler_on, on != 0, !m_row.small);
}

HRESULT CCooledC17::SetTECTarget(int16_t target) { return SwirSetTecTarget(*this, target); }

HRESULT CCooledC17::SetFanSpeed(int32_t speed) { return SwirSetFan(*this, m_cooler_mode, m_cooler_on, speed); }

// This board has no heater.
HRESULT CCooledC17::SetHeat(int32_t /*level*/) { return E_NOTIMPL; }

HRESULT CCooledC17::GetTemperature(int16_t* temperature) { return SwirReadTemperature(*this, temperature); }

int32_t CCooledC17::GetTecVoltage() { return SwirTecVoltage(*this, m_cooler_mode); }

// ---- Image processing ------------------------------------------------------------------------

HRESULT CCooledC17::SetBlackLevel(int32_t level) {
  // The two writes are the sensor pairs 0x07C0 and 0x07C1 written out by hand. A level of 300 at 8
  // bits becomes 310 = 0x0136, sent as 0xC036 and 0xC101.
  const uint16_t b = uint16_t(level + (PlbIsHighDepth() ? 0 : 10));
  (void)WriteRegister(this, 0x1007, uint16_t(0xC000 | (b & 0xFF)));
  return WriteRegister(this, 0x1007, uint16_t(0xC100 | (b >> 8)));
}

HRESULT CCooledC17::SetSharpen(int32_t strength) { return SwirSetSharpen(*this, strength); }

HRESULT CCooledC17::SetDenoise(uint8_t strength) { return SendBulkPairs(SwirDenoiseList(strength)); }

}  // namespace ostrel::models::cooled_c
