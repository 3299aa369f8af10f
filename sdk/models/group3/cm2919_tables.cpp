// The tables, model rows and arithmetic of the overclocked short-wave infrared three
// (the driver is cm2919_driver.cpp).
#include <algorithm>
#include <array>
#include <cmath>

#include "catalogue/model_pixel_format.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/group3/cm2919_driver.h"

namespace ostrel::models::group3 {

namespace {

constexpr HwTriple T2919Tables(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

// Start table B of CM2919: 87 rows from 0x1002 to 0x101C. Its first eight and last five
// rows and the rows CM2918 leaves out are the sensor's; the rows between (pages 0x08 to
// 0x0A and 0x19, registers 0x60 and up) are placeholder trims, clear of every sensor
// register the driver writes itself (standby, trigger, shutter, frame and line length,
// window, gain, black level, conversion gain, thermometer). The simulator takes any
// value; replace them with the sensor maker's values when a real camera is at hand.
struct PlaceholderRun {
  uint16_t reg;
  uint8_t rows;
};
constexpr HwTriple kStartBHead[] = {T2919Tables(0x1002, 0xF780), T2919Tables(0x1004, 0x4426), T2919Tables(0x1004, 0x4826), T2919Tables(0x1004, 0x4C26),
                                    T2919Tables(0x1004, 0x62A5), T2919Tables(0x1004, 0x6300), T2919Tables(0x1004, 0xD0FF), T2919Tables(0x1004, 0xD10F),
                                    T2919Tables(0x1005, 0x80FF), T2919Tables(0x1005, 0x810F), T2919Tables(0x1006, 0x8020), T2919Tables(0x1007, 0x4205),
                                    T2919Tables(0x1007, 0x4BB8), T2919Tables(0x1007, 0x9800)};
constexpr PlaceholderRun kStartBMiddle[] = {{0x1008, 20}, {0x1009, 10}, {0x100A, 10}};
constexpr HwTriple kStartBPages[] = {T2919Tables(0x100C, 0x6AA5), T2919Tables(0x100C, 0x6B00), T2919Tables(0x100C, 0xE8FF), T2919Tables(0x100C, 0xE90F),
                                     T2919Tables(0x100D, 0x8CFF), T2919Tables(0x100D, 0x8D0F), T2919Tables(0x1011, 0x14D7), T2919Tables(0x1011, 0x84D7),
                                     T2919Tables(0x1013, 0xD011), T2919Tables(0x1013, 0xD511)};
constexpr PlaceholderRun kStartBLate[] = {{0x1019, 18}};
constexpr HwTriple kStartBTail[] = {T2919Tables(0x101C, 0x8EDE), T2919Tables(0x101C, 0x8F00), T2919Tables(0x101C, 0x92DE), T2919Tables(0x101C, 0x9300),
                                    T2919Tables(0x101C, 0xD1CC)};

template <size_t N>
constexpr void AddRuns(std::array<HwTriple, 87>& out, size_t& n, const PlaceholderRun (&runs)[N]) {
  for (const PlaceholderRun& r : runs) {
    for (uint8_t i = 0; i < r.rows; ++i) out[n++] = T2919Tables(r.reg, uint16_t((0x60 + i) << 8));
  }
}
template <size_t N>
constexpr void AddRows(std::array<HwTriple, 87>& out, size_t& n, const HwTriple (&rows)[N]) {
  for (const HwTriple& t : rows) out[n++] = t;
}

constexpr std::array<HwTriple, 87> kStartB2919 = [] {
  std::array<HwTriple, 87> out{};
  size_t n = 0;
  AddRows(out, n, kStartBHead);
  AddRuns(out, n, kStartBMiddle);
  AddRows(out, n, kStartBPages);
  AddRuns(out, n, kStartBLate);
  AddRows(out, n, kStartBTail);
  return n == out.size() ? out : std::array<HwTriple, 87>{};
}();
static_assert(kStartB2919[0].reg == 0x1002 && kStartB2919[86].value == 0xD1CC);

constexpr bool Same(const HwTriple& a, const HwTriple& b) {
  return a.target == b.target && a.reg == b.reg && a.value == b.value;
}

// CM2918: without the rows below, and with two rows before {0x1007, 0x4205}.
constexpr HwTriple kCm2918Without[] = {T2919Tables(0x1004, 0x62A5), T2919Tables(0x1004, 0x6300), T2919Tables(0x1004, 0xD0FF), T2919Tables(0x1004, 0xD10F),
                                       T2919Tables(0x1005, 0x80FF), T2919Tables(0x1005, 0x810F), T2919Tables(0x1006, 0x8020), T2919Tables(0x1007, 0x4BB8),
                                       T2919Tables(0x1007, 0x9800), T2919Tables(0x100C, 0x6AA5), T2919Tables(0x100C, 0x6B00), T2919Tables(0x100C, 0xE8FF),
                                       T2919Tables(0x100C, 0xE90F), T2919Tables(0x100D, 0x8CFF), T2919Tables(0x100D, 0x8D0F), T2919Tables(0x1011, 0x14D7),
                                       T2919Tables(0x1011, 0x84D7), T2919Tables(0x1013, 0xD011), T2919Tables(0x1013, 0xD511)};
constexpr std::array<HwTriple, 70> kStartB2918 = [] {
  std::array<HwTriple, 70> out{};
  size_t n = 0;
  for (const HwTriple& t : kStartB2919) {
    bool drop = false;
    for (const HwTriple& w : kCm2918Without) drop = drop || Same(t, w);
    if (drop) continue;
    if (Same(t, T2919Tables(0x1007, 0x4205)) && n + 2 < out.size()) {
      out[n++] = T2919Tables(0x1007, 0x205F);
      out[n++] = T2919Tables(0x1007, 0x4000);
    }
    if (n < out.size()) out[n++] = t;
  }
  return n == out.size() ? out : std::array<HwTriple, 70>{};
}();
static_assert(kStartB2918[69].value == 0xD1CC);

// CM2914: CM2913's table, {0x1018, 0x6F2F} before the first 0x1019 row and {0x101B,
// 0x0702} before the first 0x101C row.
constexpr std::array<HwTriple, 89> kStartB2914 = [] {
  std::array<HwTriple, 89> out{};
  size_t n = 0;
  bool page19 = false, page1c = false;
  for (const HwTriple& t : kStartB2919) {
    if (t.reg == 0x1019 && !page19) {
      page19 = true;
      out[n++] = T2919Tables(0x1018, 0x6F2F);
    }
    if (t.reg == 0x101C && !page1c) {
      page1c = true;
      out[n++] = T2919Tables(0x101B, 0x0702);
    }
    out[n++] = t;
  }
  return n == out.size() ? out : std::array<HwTriple, 89>{};
}();
static_assert(kStartB2914[88].value == 0xD1CC);

// ---- Rows ------------------------------------------------------------------------------

constexpr OpenTailStep kCm2919OpenTail[] = {{.op = OpenTailOp::kRevisionByte}, {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kCm2919Open{.chip_reg = 0xFF00, .limit_ms = 1999, .give_up = GiveUp::kMoreThan,
                               .tail = kCm2919OpenTail};
constexpr VersionedTrailer kFooter110[] = {{0, {.length = 68, .divisor = 110.0}}};
constexpr VersionedTrailer kFooter120[] = {{0, {.length = 68, .divisor = 120.0}}};
constexpr UsbConstants kCm2919Usb = UsbConstantsOf(SensorBase::kSonyCmos);

constexpr FrameRow Frame2919Tables(std::string_view label, std::array<uint16_t, 4> pids, std::span<const VersionedTrailer> footer,
                         uint32_t caps) {
  return {.label = label,
          .subsystem = 29,
          .pids = pids,
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = 50.0,
          .usb = kCm2919Usb,
          .chip_id = 0x992B,
          .open = &kCm2919Open,
          .trailer = footer,
          .packed12 = Packed12::kUp16,
          .caps = caps,
          .ring_bytes = 0};
}

constexpr uint32_t kCapsDenoise = 0x30000863;  // reload, mixed and loop trigger, denoise,
                                               // precise sequencer exposure, sequencer, serial
constexpr uint32_t kCapsPlain = 0x30000843;    // as above without denoise

}  // namespace

const Cm2919Row kCM2919 = {.frame = Frame2919Tables("CM2919", {0x1535, 0x1536, 0, 0}, kFooter110, kCapsDenoise),
                           .model = {.start_b = kStartB2919}};
const Cm2919Row kCM2918 = {.frame = Frame2919Tables("CM2918", {0x1548, 0x1549, 0, 0}, kFooter120, kCapsDenoise),
                           .model = {.overclock_w = 0,
                                     .depth = Cm2919DepthSwitch::kHighBitDepthNoClock,
                                     .usb3 = {.plain = 560},
                                     .column_offset = 2,
                                     .binned_column_offset = 2,
                                     .start_b = kStartB2918,
                                     .denoise_off_at_start = false,
                                     .cooler = true,
                                     .priming_wait = false,
                                     .source_before_expo = false,
                                     .cancel_flushes_first = false,
                                     .stop_second_wait = 10}};
const Cm2919Row kCM2914 = {.frame = Frame2919Tables("CM2914", {0x1562, 0x1563, 0, 0}, kFooter110, kCapsPlain),
                           .model = {.start_line = 489,
                                     .start_width = 2048,
                                     .start_height = 1536,
                                     .start_timer_frame = 1528,
                                     .start_min_frame = 1528,
                                     .overclock_w = 957825000,
                                     .binned_frame = 860,
                                     .depth = Cm2919DepthSwitch::kPixelFormat,
                                     .usb3 = {.binned = 489, .packed = 598, .deep = 800, .plain = 489},
                                     .packed_memory = true,
                                     .sensor_id = 0x3E1,
                                     .start_b = kStartB2914,
                                     .denoise_off_at_start = false,
                                     .denoise = false}};

std::span<const HwTriple> Cm2919StartB(const Cm2919Row& row) {
  return row.model.start_b;
}

// ---- Arithmetic ----------------------------------------------------------------------

Cm2919Clock Cm2919ClockOf(const Cm2919Model& model, bool overclocked) {
  if (!overclocked || model.overclock_w == 0) return {};
  return {.p = double(model.overclock_w) / 10000000.0, .w = model.overclock_w};
}

Cm2919Exposure Cm2919ExposureOf(const Cm2919ExposureInputs& in) {
  Cm2919Exposure out;
  // Below 8 us the difference would wrap to an exposure of about 86 s: none instead.
  const double e = in.time_us < 8 ? 0.0 : double(in.time_us - 8);
  const uint64_t x = uint64_t(std::trunc(50.0 * e));
  const uint64_t y = in.precise == 0 ? 0 : uint64_t(std::trunc(double(10000000u / in.precise) * 50.0));
  const double p = in.clock.p;
  const double lines = in.line_length == 0 ? 0.0 : std::trunc(e * p / in.line_length + 0.5);
  uint32_t v = lines >= 4294967296.0 ? 0 : uint32_t(lines);
  // A zero frame-rate value or line length has no frame period: the shortest frame.
  const uint64_t period = uint64_t(in.precise) * in.line_length;
  uint32_t b = period == 0 ? 0 : uint32_t(std::min<uint64_t>(in.clock.w / period, 0xFFFFFFFFu));
  b = std::max(b, in.min_frame);
  b += b & 1;
  const uint32_t c = in.resolution == 1 ? in.binned_frame : in.window_height + 92;
  uint32_t d = 52;
  if (v >= 1) {
    if (v < b - 52) {
      d = b - v;
    } else {
      b = v < 0xFFFFCB ? v + 52 : 0xFFFFFF;
    }
  }
  d += d & 1;
  const uint64_t r = uint64_t(std::trunc(double(in.line_length) * 50.0 * c / p));
  out.list.Fpga(0x1002, 0x3409)
      .Fpga(0x1004, 0x4000 | (d & 0xFF))
      .Fpga(0x1004, 0x4100 | ((d >> 8) & 0xFF))
      .Fpga(0x1004, 0x4200 | ((d >> 16) & 0xFF))
      .Fpga(0x1002, 0xD400 | (b & 0xFF))
      .Fpga(0x1002, 0xD500 | ((b >> 8) & 0xFF))
      .Fpga(0x1002, 0xD600 | ((b >> 16) & 0xFF))
      .Fpga(0x1002, 0x3408)
      .Fpga(0xEC05, uint32_t(x >> 16) & 0xFFFF)
      .Fpga(0xEC06, uint32_t(x & 0xFFFF))
      .Fpga(0xEC26, 400)
      .Fpga(0xEC0C, uint32_t(r >> 16) & 0xFFFF)
      .Fpga(0xEC25, uint32_t(r & 0xFFFF))
      .Fpga(0xEC35, uint32_t(y >> 16) & 0xFFFF)
      .Fpga(0xEC36, uint32_t(y & 0xFFFF));
  out.timer_frame = c;
  out.frame_length = b;
  out.shutter = d;
  out.lines = v;
  return out;
}

HwList Cm2919GainList(uint32_t gain) {
  const uint16_t code = GainCodeOf(kTenthDbGain, gain);
  HwList l;
  return l.Fpga(0x1002, 0x3409)
      .Fpga(0x1007, 0x1400 | (code & 0xFF))
      .Fpga(0x1007, 0x1500 | ((code >> 8) & 1))
      .Fpga(0x1002, 0x3408);
}

uint32_t Cm2919LineLength(uint32_t base, uint32_t percent) {
  uint32_t l = uint32_t(std::min<uint64_t>(uint64_t(base) * 100 / std::max<uint32_t>(percent, 1), 0xFFFE));
  if (l == 0) l = 1;
  return l + (l & 1);
}

uint32_t Cm2919BaseLine(const Cm2919Model& model, const Cm2919LineInputs& in) {
  if (!in.usb3) {
    if (in.resolution == 1) return 2762;
    return in.deep ? 5774 * 2 : 5774;
  }
  if (in.resolution == 1) return model.usb3.binned;
  if (in.format == RAW12PACK && model.usb3.packed != 0) return model.usb3.packed;
  return in.deep ? model.usb3.deep : model.usb3.plain;
}

HwList Cm2919LineList(uint32_t line_length) {
  HwList l;
  return l.Fpga(0x1002, 0x3409)
      .Fpga(0x1002, 0xD800 | (line_length & 0xFF))
      .Fpga(0x1002, 0xD900 | ((line_length >> 8) & 0xFF))
      .Fpga(0x1002, 0x3408);
}

uint32_t Cm2919MaxPrecise(const Cm2919RateInputs& in) {
  if (in.trigger) {
    return uint32_t(std::trunc(10000000.0 / (double(in.timer_frame) * in.line_length / in.clock.p + 1.0)));
  }
  const uint64_t frame = uint64_t(in.min_frame) * in.line_length;
  return frame == 0 ? 0 : uint32_t(in.clock.w / frame);
}

uint32_t Cm2919MinPrecise(const Cm2919RateInputs& in) {
  if (in.trigger) {
    return uint32_t(std::trunc(10000000.0 / (double(in.line_length) * (65535.0 / in.clock.p) + 60000000.0)));
  }
  const uint64_t longest = uint64_t(in.base_line) * 0xFFFFFE;
  return uint32_t(longest == 0 ? 0 : in.clock.w / longest) + 1;
}

HwList Cm2919WindowList(const Cm2919Model& model, uint8_t resolution, uint16_t w, uint16_t h, uint16_t x,
                        uint16_t y) {
  HwList l;
  if (resolution == 1) {
    return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, x / 4 + model.binned_column_offset).Fpga(0x0B00, y + 24);
  }
  const uint32_t rows = uint32_t(h) + 8;
  return l.Fpga(0x1002, 0x3409)
      .Fpga(0x1003, 0x2000)
      .Fpga(0x1003, 0x2100)
      .Fpga(0x1003, 0x2200 | (y & 0xFF))
      .Fpga(0x1003, 0x2300 | ((y >> 8) & 0xF))
      .Fpga(0x1003, 0x24A0)
      .Fpga(0x1003, 0x250A)
      .Fpga(0x1003, 0x2600 | (rows & 0xFF))
      .Fpga(0x1003, 0x2700 | ((rows >> 8) & 0xF))
      .Fpga(0x1002, 0x3408)
      .Fpga(0x0800, w / 4)
      .Fpga(0x0900, h)
      .Fpga(0x0A00, x / 4 + model.column_offset)
      .Fpga(0x0B00, 24);
}

Cm2919Ring Cm2919DdrRing(const Cm2919Model& model, uint32_t width, uint32_t height, uint8_t format, bool deep,
                         bool realtime) {
  const uint32_t n = width * height;
  uint32_t s = 0;
  if (model.packed_memory) {
    s = (format == RAW8 ? n : format == RAW12PACK ? n * 3 / 2 : n * 2) + 4096;
  } else {
    s = (deep ? 2 * n : n) + 4096;
  }
  Cm2919Ring r;
  r.count = uint16_t(512000000 / s - 1);
  const uint32_t ring = uint32_t(r.count) * s;
  if (model.packed_memory) r.list.Fpga(0xEF00, format == RAW12PACK ? 1 : 3);
  r.list.Fpga(0xB600, realtime ? 0 : r.count)
      .Fpga(0xB800, s & 0xFFF8)
      .Fpga(0xBA00, s >> 16)
      .Fpga(0xBC00, ring & 0xFFFF)
      .Fpga(0xBE00, ring >> 16);
  if (model.packed_memory && format == RAW12PACK) {
    const uint32_t bits = 12 * n;
    const uint32_t q = (((bits >> 7) + 4) & 0x3F) + (bits % 128 != 0 ? 1 : 0);
    return r.list.Fpga(0x5A00, q << 8).Fpga(0x5C00, ((bits + 512) >> 13) & 0xFFFF).Fpga(0x5E00, (bits + 512) >> 29),
           r;
  }
  const bool wide = model.packed_memory ? format != RAW8 : deep;
  const uint32_t k = (wide ? n >> 3 : n >> 4) + 4;
  r.list.Fpga(0x5A00, (k & 0x3F) << 8).Fpga(0x5C00, (k >> 6) & 0xFFFF);
  if (model.packed_memory) r.list.Fpga(0x5E00, k >> 22);
  return r;
}

RoiRect Cm2919AlignRoi(const RoiRect& rect, int32_t width, int32_t height) {
  RoiRect r = rect;
  r.left = r.left / 16 * 16;
  if (r.right % 16 != 0) r.right = (r.right / 16 + (r.right > 0 ? 1 : 0)) * 16;
  if (r.left == 0 && r.right == 0 && r.top == 0 && r.bottom == 0) return {0, 0, width, height};
  if (r.right - r.left < 128) {
    if (width - r.right > r.left) {
      r.right = r.left + 128;
    } else {
      r.left = r.right - 128;
    }
  }
  if (r.bottom - r.top < 8) {
    if (height - r.bottom > r.top) {
      r.bottom = r.top + 8;
    } else {
      r.top = r.bottom - 8;
    }
  }
  return r;
}

HwList Cm2919RoiListPairs(const RoiRect* rects, uint32_t count, const RoiRect& bounding) {
  HwList l;
  const uint32_t mask = (1u << (2 * count)) - 1;
  l.Fpga(0x1002, 0x0C01).Fpga(0x1002, 0x0001).Fpga(0x1002, 0x3409);
  l.Fpga(0x1003, 0x0400 | (mask & 0xFF)).Fpga(0x1003, 0x0500 | ((mask >> 8) & 0xFF));
  for (uint32_t i = 0; i < count; ++i) {
    const RoiRect& q = rects[i];
    const uint32_t o = i * 0x800;
    const uint32_t e = i + 1 == count ? 8 : 0;
    const uint32_t col = uint32_t(q.left + 96);
    const uint32_t row = uint32_t(2048 - q.bottom);
    const uint32_t w = uint32_t(q.right - q.left);
    const uint32_t h = uint32_t(q.bottom - q.top) + e;
    l.Fpga(uint16_t(0x1003), 0x2000 + o + (col & 0xFF))
        .Fpga(0x1003, 0x2100 + o + ((col >> 8) & 0x1F))
        .Fpga(0x1003, 0x2200 + o + (row & 0xFF))
        .Fpga(0x1003, 0x2300 + o + ((row >> 8) & 0xF))
        .Fpga(0x1003, 0x2400 + o + (w & 0xFF))
        .Fpga(0x1003, 0x2500 + o + ((w >> 8) & 0x1F))
        .Fpga(0x1003, 0x2600 + o + (h & 0xFF))
        .Fpga(0x1003, 0x2700 + o + ((h >> 8) & 0xF));
  }
  return l.Fpga(0x1002, 0x3408)
      .Fpga(0x1002, 0x0000)
      .Fpga(0x0800, uint32_t(bounding.right - bounding.left) / 4)
      .Fpga(0x0900, uint32_t(bounding.bottom - bounding.top))
      .Fpga(0x0A00, 0)
      .Fpga(0x0B00, 24)
      .Fpga(0x1002, 0x0C00);
}

HwList Cm2919SensorTriggerList(uint8_t mode) {
  HwList l;
  return l.Fpga(0x1002, 0x0C01)
      .Fpga(0x1002, 0x0001)
      .Fpga(0x1006, mode)
      .Fpga(0x1004, 0x3029 + 2u * mode)
      .Fpga(0x1002, 0x0000)
      .Fpga(0xEC00, mode)
      .Wait(5)
      .Fpga(0x1002, 0x0C00);
}

HwList Cm2919PrimingList(uint16_t burst_count, bool wait) {
  HwList l;
  l.Fpga(0xEC03, 2).Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0);
  if (wait) l.Wait(30);
  return l.Fpga(0xEC03, burst_count);
}

int16_t Cm2919Temperature(uint8_t lo, uint8_t hi) {
  const int32_t whole = int32_t((hi & 0x7) << 5 | (lo >> 3)) - ((hi & 0x8) != 0 ? 256 : 0);
  const double value = whole + 0.5 * ((lo >> 2) & 1) + 0.25 * ((lo >> 1) & 1) + 0.125 * (lo & 1);
  return int16_t(std::trunc(value * 10.0));
}

}  // namespace ostrel::models::group3
