#include "models/cooled_c/swir_family.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/sensor/isp_denoise.h"
#include "models/cooled_c/frame_rows.h"
#include "models/frame/frame_math.h"
#include "models/group1/io_family_timing.h"

namespace ostrel::models::cooled_c {

namespace {

constexpr uint32_t kSwirShutterMargin = 15;
constexpr uint32_t kSwirLargestFrame = 0xFFFFFF;  // the frame length's 24 bits
constexpr size_t kSwirMaxRegions = 8;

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
struct SwirStartRows {
  std::array<HwTriple, kSwirLongest> rows{};
  size_t size = 0;
};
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

const SwirRow kC17{.frame = *FrameRowOf("CCooledC17"), .small = false, .low_noise = false, .start_pairs = 282,
                   .table_black_row = true};
const SwirRow kC29{.frame = *FrameRowOf("CCooledC29"), .small = false, .low_noise = true, .start_pairs = 281,
                   .table_black_row = false};
const SwirRow kC21{.frame = *FrameRowOf("CCooledC21"), .small = true, .low_noise = false, .start_pairs = 285,
                   .table_black_row = true};
const SwirRow kC20{.frame = *FrameRowOf("CCooledC20"), .small = true, .low_noise = true, .start_pairs = 285,
                   .table_black_row = true};

SwirSize SwirResolution(const SwirRow& row, uint8_t resolution) {
  const SwirSize full = row.small ? SwirSize{640, 512} : SwirSize{1280, 1024};
  return resolution == 1 ? SwirSize{full.width / 2, full.height / 2} : full;
}

uint16_t SwirModelNumber(const SwirRow& row) { return row.small ? 991 : 990; }

uint16_t SwirModelNumberOf(uint16_t a, uint16_t b) { return uint16_t(((b & 0x7F) << 3) + ((a >> 5) & 7)); }

HwList& SwirSensor(HwList& l, uint16_t address, uint8_t data) { return l.Add(SwirPair(address, data)); }

// ---- Clock and exposure ---------------------------------------------------------------

double SwirPixelClock(bool overclock) { return overclock ? 115.0875 : 74.25; }

uint64_t SwirPreciseNumerator(bool overclock) { return overclock ? 1150875000ull : 742500000ull; }

SwirExposure SwirExposureOf(uint32_t time_us, const SwirTiming& t) {
  SwirExposure e;
  const double clk = SwirPixelClock(t.overclock);
  const uint32_t period = t.precise == 0 ? 0 : 10000000u / t.precise;
  const uint32_t u = time_us - 8;  // the camera's unsigned difference
  e.expo_ticks = TicksOf(double(u), kTriggerTicksPerUs);
  e.period_ticks = TicksOf(double(period), kTriggerTicksPerUs);
  if (t.line_length != 0) {
    const double lines = std::trunc(double(u) * clk / t.line_length + 0.5);
    e.lines = lines > double(0xFFFFFFFFu) ? 0 : uint32_t(lines);
    e.readout_ticks = uint64_t(std::trunc(double(t.line_length) * kTriggerTicksPerUs * t.frame_lines / clk));
  }
  e.vmax = std::max(FrameLines({.numerator = SwirPreciseNumerator(t.overclock), .line_length = t.line_length,
                                .precise = t.precise, .min_frame = t.min_frame}),
                    t.min_frame);
  if (e.lines == 0) {
    e.shutter = kSwirShutterMargin;
  } else if (e.vmax > kSwirShutterMargin && e.lines < e.vmax - kSwirShutterMargin) {
    e.shutter = e.vmax - e.lines;
  } else {
    e.vmax = e.lines >= kSwirLargestFrame - kSwirShutterMargin ? kSwirLargestFrame : e.lines + kSwirShutterMargin;
    e.shutter = kSwirShutterMargin;
    e.fits = false;
  }
  return e;
}

HwList SwirExposureList(const SwirExposure& e, bool anti_shutter) {
  HwList l;
  SwirSensor(l, 0x0234, 1);
  for (uint16_t i = 0; i < 3; ++i) SwirSensor(l, uint16_t(0x0440 + i), uint8_t(e.shutter >> (8 * i)));
  for (uint16_t i = 0; i < 3; ++i) SwirSensor(l, uint16_t(0x02D4 + i), uint8_t(e.vmax >> (8 * i)));
  SwirSensor(l, 0x0234, 0);
  const uint32_t expo = uint32_t(e.expo_ticks), readout = uint32_t(e.readout_ticks), period = uint32_t(e.period_ticks);
  l.Fpga(0x7E00, anti_shutter && e.fits ? 1 : 0);
  l.Fpga(0xEC05, expo >> 16).Fpga(0xEC06, expo & 0xFFFF);
  l.Fpga(0xEC26, uint32_t(kTriggerTicksPerUs * 8));
  l.Fpga(0xEC24, readout >> 16).Fpga(0xEC25, readout & 0xFFFF);
  return l.Fpga(0xEC35, period >> 16).Fpga(0xEC36, period & 0xFFFF);
}

HwList SwirStepExposureList(uint32_t step, uint32_t time_us, const SwirTiming& t) {
  const uint32_t u = time_us - 8;
  const uint32_t ticks = uint32_t(TicksOf(double(u), kTriggerTicksPerUs));
  uint32_t lines = 0;
  if (t.line_length != 0) {
    const double l = std::trunc(double(u) * SwirPixelClock(t.overclock) / t.line_length + 0.5);
    lines = l > double(0xFFFFFFFFu) ? 0 : uint32_t(l);
  }
  // The step's frame length without the minimum, as the camera's step block counts it.
  const uint64_t d = uint64_t(t.line_length) * t.precise;
  const uint32_t vmax = d == 0 ? 0 : uint32_t(std::min<uint64_t>(SwirPreciseNumerator(t.overclock) / d, 0xFFFFFFFFu));
  return HwList()
      .Fpga(0xEC52, step)
      .Fpga(0xEC41, ticks >> 16)
      .Fpga(0xEC42, ticks & 0xFFFF)
      .Fpga(0xEC43, lines < vmax - kSwirShutterMargin ? 1 : 0);
}

uint16_t SwirGainCode(uint32_t gain_percent) {
  return uint16_t(std::trunc(200.0 * GainLawValue(GainLaw::kLog10Ratio, gain_percent)));
}

HwList SwirGainList(uint32_t gain_percent) {
  const uint16_t code = SwirGainCode(gain_percent);
  HwList l;
  SwirSensor(l, 0x0234, 1);
  SwirSensor(l, 0x0714, uint8_t(code & 0xFF));
  SwirSensor(l, 0x0715, uint8_t((code >> 8) & 1));
  return SwirSensor(l, 0x0234, 0);
}

HwList SwirSequencerGainList(uint32_t step, uint32_t gain_percent) {
  return HwList().Fpga(0xEC52, step).Fpga(0xEC40, SwirGainCode(gain_percent) + 1u);
}

// ---- Bandwidth and frame rate ---------------------------------------------------------

uint32_t SwirBaseLine(const SwirRow& row, bool usb3, bool deep, bool wide_conversion) {
  if (usb3) return deep || wide_conversion ? 970 : 516;
  const uint32_t base = row.small ? 1363 : 2786;
  return deep ? base * 2 : base;
}

HwList SwirLineLengthList(uint32_t line_length) {
  HwList l;
  SwirSensor(l, 0x0234, 1);
  SwirSensor(l, 0x02D8, uint8_t(line_length & 0xFF));
  SwirSensor(l, 0x02D9, uint8_t((line_length >> 8) & 0xFF));
  return SwirSensor(l, 0x0234, 0);
}

uint32_t SwirFrameLines(const SwirRow& row, uint8_t resolution, uint32_t window_height) {
  if (resolution == 1) return row.small ? 296 : 558;
  return window_height + 46;
}

uint32_t SwirMaxPrecise(bool trigger, const SwirTiming& t) {
  if (t.line_length == 0) return 0;
  if (trigger) {
    // 64 bits: a long frame's lines x line length passes 32 bits.
    const double readout_us = double(uint64_t(t.frame_lines) * t.line_length) / SwirPixelClock(t.overclock);
    return uint32_t(std::trunc(1e7 / (readout_us + 1.0)));
  }
  return MaxPreciseOf(uint32_t(SwirPreciseNumerator(t.overclock)), t.min_frame, t.line_length);
}

uint32_t SwirMinPrecise(bool trigger, uint32_t line_length, uint32_t base_line, bool overclock) {
  if (trigger) return uint32_t(std::trunc(1e7 / (line_length * (65535.0 / SwirPixelClock(overclock)) + 6e7)));
  return MinPreciseOf(uint32_t(SwirPreciseNumerator(overclock)), base_line, 16777214);
}

// ---- Frame ring and window -------------------------------------------------------------

SwirRing SwirRingOf(uint32_t w, uint32_t h, bool deep, bool realtime, uint16_t old_count) {
  SwirRing r;
  const uint32_t px = w * h;
  const uint32_t size = (deep ? px * 2 : px) + 4104;
  r.count = uint16_t(kRingBytes / size - 1);
  const uint32_t offset = uint32_t(old_count) * size;
  r.bulk.Fpga(0xB600, realtime ? 0 : r.count).Fpga(0xB800, size & 0xFFF8).Fpga(0xBA00, size >> 16);
  r.bulk.Fpga(0xBC00, offset & 0xFFFF).Fpga(0xBE00, offset >> 16);
  if (deep) {
    const uint32_t s = px + 32;
    r.transfer.Fpga(0x5A00, (s >> 2) & 0x3F).Fpga(0x5C00, (s >> 8) & 0xFFFF).Fpga(0x5E00, s >> 24);
  } else {
    const uint32_t s = px + 64;
    r.transfer.Fpga(0x5A00, (s >> 3) & 0x3F).Fpga(0x5C00, (s >> 9) & 0xFFFF).Fpga(0x5E00, s >> 25);
  }
  return r;
}

HwList SwirWindowList(const SwirRow& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned) {
  HwList l;
  if (binned) return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x >> 2) + 14).Fpga(0xA800, y + 18);
  SwirSensor(l, 0x0234, 1);
  SwirSensor(l, 0x0320, 0);
  SwirSensor(l, 0x0321, 0);
  SwirSensor(l, 0x0322, uint8_t(y & 0xFF));
  SwirSensor(l, 0x0323, uint8_t((y >> 8) & 0x0F));
  SwirSensor(l, 0x0324, row.small ? 0xE6 : 0x66);
  SwirSensor(l, 0x0325, row.small ? 0x02 : 0x05);
  SwirSensor(l, 0x0326, uint8_t((h + 8) & 0xFF));
  SwirSensor(l, 0x0327, uint8_t(((h + 8) >> 8) & 0x0F));
  SwirSensor(l, 0x0234, 0);
  return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x >> 2) + 24).Fpga(0xA800, 22);
}

RoiRect SwirAlignRoi(const RoiRect& rect, const SwirSize& size) {
  // Edges outside the frame are taken at its border, so no rounding overflows.
  const auto clamp = [](int32_t v, uint32_t limit) { return std::clamp<int32_t>(v, 0, int32_t(limit)); };
  RoiRect r{clamp(rect.left, size.width), clamp(rect.top, size.height), clamp(rect.right, size.width),
            clamp(rect.bottom, size.height)};
  r.left = r.left / 8 * 8;
  if (r.right % 8 != 0) r.right = r.right / 8 * 8 + 8;
  if (r == RoiRect{}) return {0, 0, int32_t(size.width), int32_t(size.height)};
  const int32_t w = int32_t(size.width), h = int32_t(size.height);
  if (r.right - r.left < 128) {
    if (w - r.right > r.left) {
      r.right = r.left + 128;
    } else {
      r.left = r.right - 128;
    }
  }
  if (r.bottom - r.top < 8) {
    if (h - r.bottom > r.top) {
      r.bottom = r.top + 8;
    } else {
      r.top = r.bottom - 8;
    }
  }
  return r;
}

HRESULT SwirRoiList(const SwirRow& row, const RoiRect* rects, uint32_t count, const RoiRect& bounding, HwList& out) {
  const SwirSize full = SwirResolution(row, 0);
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
    const uint32_t start = full.height - uint32_t(r.bottom);  // counted from the bottom edge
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
  l.Fpga(0xA200, uint32_t(bounding.right - bounding.left) / 4).Fpga(0xA400, uint32_t(bounding.bottom - bounding.top));
  l.Fpga(0xA600, 24).Fpga(0xA800, 22);
  SwirSensor(l, 0x020C, 0);
  out = l;
  return S_OK;
}

// ---- Depth, sensor tables, cooling, image processing ------------------------------------

HwList SwirDepthSet(bool wide, bool with_black) {
  HwList l;
  for (const auto& [reg, w, narrow] : kSwirDepthSet) {
    if (reg == 0x07C0 && !with_black) continue;
    SwirSensor(l, reg, uint8_t(wide ? w : narrow));
  }
  return l;
}

std::span<const HwTriple> SwirStartTable(const SwirRow& row) {
  const SwirStartRows& t = row.small ? kSwirTable21 : (row.table_black_row ? kSwirTable17 : kSwirTable29);
  return {t.rows.data(), t.size};
}

SwirTemperature SwirTemperatureOf(uint16_t a, uint16_t b) {
  int32_t raw = int32_t(((b & 0x0F) << 8) | (a & 0xFF));
  if ((raw & 0x800) != 0) raw -= 0x1000;
  const double t = raw / 8.0;
  SwirTemperature out;
  out.tenths = int16_t(std::trunc(t * 10));
  const double v = t * 10 + (t < 0 ? 65536.0 : 0.0);
  out.written = uint16_t(uint32_t(std::trunc(v)));
  return out;
}

HwList SwirDenoiseList(uint8_t strength) {
  DenoiseRangeTable r{};
  DenoiseSpatialTable s{};
  const HRESULT code = CalcDenoiseCoef(strength, r, s);
  constexpr std::array<std::pair<uint16_t, uint8_t>, 22> kRange{{{0x6000, 0},  {0x6200, 1},  {0x6400, 2},
                                                                 {0x6600, 3},  {0x6800, 4},  {0x6A00, 5},
                                                                 {0x6C00, 6},  {0x6E00, 7},  {0x7000, 8},
                                                                 {0xC200, 9},  {0xC400, 10}, {0xC600, 13},
                                                                 {0xC800, 16}, {0xCA00, 19}, {0xCC00, 22},
                                                                 {0xCE00, 25}, {0x7200, 28}, {0x7400, 31},
                                                                 {0xD400, 36}, {0xD600, 41}, {0xD800, 46},
                                                                 {0xDA00, 51}}};
  HwList l;
  for (const auto& [reg, i] : kRange) l.Fpga(reg, uint16_t(r[i]));
  l.Fpga(0xDC00, uint16_t(s[0])).Fpga(0xDE00, uint16_t(s[1])).Fpga(0x7600, uint16_t(s[6]));
  l.Fpga(0xF200, uint16_t(s[10])).Fpga(0xF400, uint16_t(s[11])).Fpga(0xF600, uint16_t(s[12]));
  return l.Fpga(0xF800, uint32_t(code));
}

}  // namespace ostrel::models::cooled_c
