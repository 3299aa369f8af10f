#include "models/cooled_b/family_720_io.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_cooler.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/group_b_frame_rows.h"
#include "models/common/group_c_bodies.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

using W = SensorWrite720Io;

// ---- Start-up tables -----------------------------------------------------------------
//
// Their pages, counts, order and waits are the cameras'; the sensor trims they carry are
// not known here. Rows whose register the cameras show keep it (TB01's clock rows 2:89 to
// 2:8C with the values the 0x287A sensor takes on the board without the I/O lines,
// TB02's page-4 rows 0x20, 0x21, 0x24, 0x25 and its held 2:3C, 2:E2, 2:E3); every other
// row is a placeholder trim at a page address no operation of the driver writes (static
// checks below), to be replaced with the sensor maker's settings when a camera is at
// hand. The simulator takes any value.

struct PageCount {
  uint8_t page;
  uint8_t writes;
};

// `writes` placeholder rows per page at addresses first + stride x k.
template <size_t N, size_t P>
constexpr std::array<W, N> Placeholders(const std::array<PageCount, P>& pages, uint8_t first, uint8_t stride) {
  std::array<W, N> t{};
  size_t n = 0;
  for (const PageCount& p : pages) {
    for (uint8_t k = 0; k < p.writes; ++k) {
      t[n++] = {uint16_t(p.page << 8 | uint8_t(first + stride * k)), uint8_t((p.page * 16 + k * 7 + 0x0B) & 0xFF)};
    }
  }
  return t;
}
template <size_t P>
constexpr size_t CountOf(const std::array<PageCount, P>& pages) {
  size_t n = 0;
  for (const PageCount& p : pages) n += p.writes;
  return n;
}

// TB01: A 28 rows on pages 0x02, 0x03, 0x04, 0x09, 0x0A, 0x0C, 0x0F, 0x12; B the four
// clock rows; C 11 rows on pages 0x02 and 0x04.
constexpr std::array<PageCount, 8> kPages01A{{{0x02, 6}, {0x03, 3}, {0x04, 4}, {0x09, 3},
                                              {0x0A, 3}, {0x0C, 3}, {0x0F, 3}, {0x12, 3}}};
constexpr std::array<PageCount, 2> kPages01C{{{0x02, 6}, {0x04, 5}}};
constexpr auto kTable01A = Placeholders<CountOf(kPages01A)>(kPages01A, 0xC0, 4);
constexpr W kTable01B[] = {{0x0289, 0xB0}, {0x028A, 0x0F}, {0x028B, 0xB0}, {0x028C, 0x0C}};
constexpr auto kTable01C = Placeholders<CountOf(kPages01C)>(kPages01C, 0xE0, 2);
static_assert(kTable01A.size() == 28 && std::size(kTable01B) == 4 && kTable01C.size() == 11);
static_assert(kTable01A.size() + std::size(kTable01B) + kTable01C.size() == 43);

// TB02: A 110 rows on pages 0x02 to 0x19 (five on the first 14 pages, four on the
// rest); B page 4 rows 0x20, 0x21, 0x24, 0x25; C 14 rows on pages 0x02, 0x04, 0x06,
// 0x07; D the three held rows.
constexpr std::array<PageCount, 24> PagesOf02A() {
  std::array<PageCount, 24> p{};
  for (uint8_t i = 0; i < 24; ++i) p[i] = {uint8_t(0x02 + i), uint8_t(i < 14 ? 5 : 4)};
  return p;
}
constexpr auto kPages02A = PagesOf02A();
constexpr std::array<PageCount, 4> kPages02C{{{0x02, 4}, {0x04, 4}, {0x06, 3}, {0x07, 3}}};
constexpr auto kTable02A = Placeholders<CountOf(kPages02A)>(kPages02A, 0xA1, 4);
constexpr W kTable02B[] = {{0x0420, 0x48}, {0x0421, 0x12}, {0x0424, 0x48}, {0x0425, 0x12}};
constexpr auto kTable02C = Placeholders<CountOf(kPages02C)>(kPages02C, 0xC1, 2);
constexpr W kTable02D[] = {{0x0234, 0x01}, {0x023C, 0x00}, {0x02E2, 0x0A}, {0x02E3, 0x0A}, {0x0234, 0x00}};
static_assert(kTable02A.size() == 110 && std::size(kTable02B) == 4 && kTable02C.size() == 14 &&
              std::size(kTable02D) == 5);
static_assert(kTable02A.size() + std::size(kTable02B) + kTable02C.size() + std::size(kTable02D) == 133);

// The registers each sensor's operations write, which its placeholder rows leave alone.
constexpr bool Reserved01(uint16_t pa) {
  const uint8_t page = uint8_t(pa >> 8), a = uint8_t(pa);
  if (page == 0x02) {
    return a <= 0x16 || (a >= 0x89 && a <= 0x8F) || a == 0xAE;
  }
  if (page == 0x04) return a == 0x04 || a == 0x05 || a == 0x54 || a == 0x55;
  return page == 0x05;
}
constexpr bool Reserved02(uint16_t pa) {
  const uint8_t page = uint8_t(pa >> 8), a = uint8_t(pa);
  if (page == 0x02) return a == 0x00 || a == 0x0C || a == 0x34 || a == 0x3C || (a >= 0xD4 && a <= 0xD9) || a == 0xE2 || a == 0xE3;
  if (page == 0x03) return a == 0x04 || (a >= 0x20 && a <= 0x27);
  if (page == 0x04) return a == 0x20 || a == 0x21 || a == 0x24 || a == 0x25 || a == 0x30 || (a >= 0x40 && a <= 0x42);
  if (page == 0x06) return a == 0x00;
  if (page == 0x07) return a == 0x14 || a == 0x15;
  return false;
}
template <class T, class F>
constexpr bool NoneReserved(const T& table, F reserved) {
  return std::none_of(std::begin(table), std::end(table), [&](const W& w) { return reserved(w.page_address); });
}
static_assert(NoneReserved(kTable01A, Reserved01) && NoneReserved(kTable01C, Reserved01));
static_assert(NoneReserved(kTable02A, Reserved02) && NoneReserved(kTable02C, Reserved02));

constexpr StartTable720Io kStart01[] = {{kTable01A, 5}, {kTable01B, 10}, {kTable01C, 0}};
constexpr StartTable720Io kStart02[] = {{kTable02A, 5}, {kTable02B, 10}, {kTable02C, 0}, {kTable02D, 0}};

constexpr uint16_t kStandby = 0x0200;  // sensor 2:00: 1 standby, 0 operating

HwList& Hold720Io(HwList& l, const Sensor720IoRow& row, bool on) { return Sensor720Io(l, row.hold, on ? 1 : 0); }

// A three-byte sensor value, low byte first; the top byte keeps the row's bits.
HwList& ThreeBytes(HwList& l, const Sensor720IoRow& row, uint16_t first, uint32_t v) {
  Sensor720Io(l, first, uint8_t(v));
  Sensor720Io(l, uint16_t(first + 1), uint8_t(v >> 8));
  return Sensor720Io(l, uint16_t(first + 2), uint8_t((v >> 16) & row.top_mask));
}

Sensor720IoRow Row01() {
  return {.frame = *FrameRowOf("TB01"),
          .board = BoardControlRowOf("TB01"),
          .width = 720,
          .height = 540,
          .offset_us = 15,
          .margin = 15,
          .frame_limit = 0xFFFFF,
          .frame_min_extra = 90,
          .line_usb3 = 1472,
          .line_usb2 = 5880,
          .line_initial = 1470,
          .frame_min_initial = 630,
          .hold = 0x0208,
          .shutter = 0x028D,
          .frame_length = 0x0210,
          .top_mask = 0x0F,
          .line_length = 0x0214,
          .gain = 0x0404,
          .release = 0x020A,
          .window_mode = 0x0500,
          .window_base = 0x0510,
          .window_width_extra = 20,
          .window_height_add = 12,
          .window_height_mask = 0xFFFFFFFF,
          .window_height_extra = 0,
          .window_a600 = 0,
          .window_a800 = 10,
          .x_from_right = false,
          .trigger_held = false,
          .trigger_rows = {{0x020B, 0, 1}, {0x02AE, 0, 1}},
          .standby_first = true,
          .depth_after_tables = 0,
          .start = kStart01};
}

Sensor720IoRow Row02() {
  return {.frame = *FrameRowOf("TB02"),
          .board = BoardControlRowOf("TB02"),
          .width = 800,
          .height = 620,
          .offset_us = 5,
          .margin = 16,
          .frame_limit = 0xFFFFFF,
          .frame_min_extra = 94,
          .line_usb3 = 1300,
          .line_usb2 = 5194,
          .line_initial = 1280,
          .frame_min_initial = 714,
          .hold = 0x0234,
          .shutter = 0x0440,
          .frame_length = 0x02D4,
          .top_mask = 0xFF,
          .line_length = 0x02D8,
          .gain = 0x0714,
          .release = 0x020C,
          .window_mode = 0x0304,
          .window_base = 0x0320,
          .window_width_extra = 12,
          .window_height_add = 20,
          .window_height_mask = 0xFFF0,
          .window_height_extra = 16,
          .window_a600 = 2,
          .window_a800 = 30,
          .x_from_right = true,
          .trigger_held = true,
          .trigger_rows = {{0x0600, 0, 1}, {0x0430, 0x61, 2}},
          .standby_first = false,
          .depth_after_tables = 2,
          .start = kStart02};
}

}  // namespace

const Sensor720IoRow kTB01 = Row01();
const Sensor720IoRow kTB02 = Row02();

// ---- Arithmetic ---------------------------------------------------------------------------

HwList& Sensor720Io(HwList& list, uint16_t page_address, uint8_t data) {
  return cooled_a::SensorByte(list, page_address, data);
}

HwList StartList720Io(const StartTable720Io& table) {
  HwList l;
  for (const W& w : table.writes) Sensor720Io(l, w.page_address, w.data);
  return l;
}

uint32_t LineLength720Io(const Sensor720IoRow& row, uint8_t percent, bool usb3) {
  const uint32_t base = usb3 ? row.line_usb3 : row.line_usb2;
  uint32_t l = base * 100 / std::max<uint32_t>(percent, 1);
  if (l > 0xFFFE) l = 0xFFFE;
  if (l == 0) l = 2;
  if (l % 2 != 0) ++l;
  return l;
}

HwList LineLengthList720Io(const Sensor720IoRow& row, uint32_t line_length) {
  HwList l;
  Hold720Io(l, row, true);
  Sensor720Io(l, row.line_length, uint8_t(line_length));
  Sensor720Io(l, uint16_t(row.line_length + 1), uint8_t(line_length >> 8));
  return Hold720Io(l, row, false);
}

uint32_t PreciseMax720Io(const Timing720Io& t) {
  const uint64_t divisor = uint64_t(t.frame_min) * t.line_length;
  return divisor == 0 ? 0 : uint32_t(kFrameClock720Io / divisor);
}

uint32_t PreciseMin720Io(const Timing720Io& t) {
  const uint64_t divisor = uint64_t(t.line_length_base) * 0xFFFFFE;
  return divisor == 0 ? 1 : uint32_t(kFrameClock720Io / divisor + 1);
}

Exposure720Io ExposureOf720Io(const Sensor720IoRow& row, uint32_t time_us, const Timing720Io& t) {
  Exposure720Io x;
  // Below the offset the exposure counts as none: the unsigned difference would make
  // a few microseconds a frame of minutes.
  const uint32_t e = time_us > row.offset_us ? time_us - row.offset_us : 0;
  if (t.line_length == 0) {
    x.lines = 1;
  } else {
    const double lines = std::trunc(e * kClock720Io / t.line_length + 0.5);
    x.lines = std::max<uint32_t>(lines >= 4294967296.0 ? 0 : uint32_t(lines), 1);
  }
  uint32_t f = std::max(FrameLines({.numerator = kFrameClock720Io, .line_length = t.line_length,
                                    .precise = t.precise, .min_frame = t.frame_min}),
                        t.frame_min);
  f = std::min(f, row.frame_limit);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", f, t.precise, t.line_length);
  if (f > row.margin && x.lines < f - row.margin) {
    x.shutter = f - x.lines;
  } else {
    f = uint32_t(std::min<uint64_t>(uint64_t(x.lines) + row.margin, row.frame_limit));
    x.shutter = row.margin;
  }
  x.frame = f;
  x.ticks = uint32_t(SplitTicks(TicksOf(e, kIoClock720Io)).value);
  x.readout = uint32_t(SplitTicks(TicksOf(double(t.line_length) * kIoClock720Io * (double(t.window_height) + 60) /
                                              kClock720Io,
                                          1.0))
                           .value);
  HwList& l = x.list;
  Hold720Io(l, row, true);
  ThreeBytes(l, row, row.shutter, x.shutter);
  ThreeBytes(l, row, row.frame_length, x.frame);
  Hold720Io(l, row, false);
  l.Fpga(0xEC05, x.ticks >> 16)
      .Fpga(0xEC06, x.ticks & 0xFFFF)
      .Fpga(0xEC26, uint32_t(row.offset_us * kIoClock720Io))
      .Fpga(0xEC24, x.readout >> 16)
      .Fpga(0xEC25, x.readout & 0xFFFF);
  return x;
}

uint16_t GainCode720Io(uint32_t gain_percent) { return GainSteps(double(gain_percent), kSteps01dB); }

HwList GainList720Io(const Sensor720IoRow& row, uint32_t gain_percent) {
  const uint16_t code = GainCode720Io(gain_percent);
  HwList l;
  Hold720Io(l, row, true);
  Sensor720Io(l, row.gain, uint8_t(code));
  Sensor720Io(l, uint16_t(row.gain + 1), uint8_t((code >> 8) & 1));
  return Hold720Io(l, row, false);
}

Ring720Io RingOf720Io(uint32_t w, uint32_t h, bool deep, bool realtime) {
  w &= 0xFFFF, h &= 0xFFFF;
  // The frame memory is the later boards' (one slot per frame plus 4096 bytes); the line
  // packing is this board's.
  cooled_c::DdrFrames3200 memory = cooled_c::DdrFrames3200Of(w, h, deep, realtime);
  Ring720Io out;
  out.frames = memory.frames;
  out.ring = std::move(memory.ring);
  const uint32_t f = deep ? (w >> 3) & 0x3F : (w >> 4) & 0x3F;
  const uint32_t g = deep ? (w >> 9) & 0x7F : (w >> 10) & 0x3F;
  out.packing_word = uint16_t(f << 8 | g);
  out.packing_rows = uint16_t(h * (f != 0 ? g + 1 : g));
  return out;
}

HwList WindowList720Io(const Sensor720IoRow& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint32_t crop_w = w + row.window_width_extra;
  const uint32_t crop_h = ((h + row.window_height_add) & row.window_height_mask) + row.window_height_extra;
  const uint16_t b = row.window_base;
  HwList l;
  Sensor720Io(l, row.window_mode, 0x03);
  Sensor720Io(l, b, uint8_t(x));
  Sensor720Io(l, uint16_t(b + 1), uint8_t((x >> 8) & 0x1F));
  Sensor720Io(l, uint16_t(b + 2), uint8_t(y));
  Sensor720Io(l, uint16_t(b + 3), uint8_t((y >> 8) & 0x0F));
  Sensor720Io(l, uint16_t(b + 4), uint8_t(crop_w));
  Sensor720Io(l, uint16_t(b + 5), uint8_t((crop_w >> 8) & 0x1F));
  Sensor720Io(l, uint16_t(b + 6), uint8_t(crop_h));
  Sensor720Io(l, uint16_t(b + 7), uint8_t((crop_h >> 8) & 0x0F));
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, row.window_a600).Fpga(0xA800, row.window_a800);
}

RoiRect AlignRoi720Io(const Sensor720IoRow& row, const RoiRect& rect) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32},
                     int32_t(row.width), int32_t(row.height));
}

HwList SensorTriggerList720Io(const Sensor720IoRow& row, uint8_t on) {
  on = on != 0 ? 1 : 0;
  HwList l;
  Sensor720Io(l, kStandby, 0x01);
  Sensor720Io(l, row.release, 0x01);
  if (row.trigger_held) Hold720Io(l, row, true);
  for (const TriggerRow720Io& r : row.trigger_rows) Sensor720Io(l, r.page_address, uint8_t(r.base + r.step * on));
  if (row.trigger_held) Hold720Io(l, row, false);
  return Sensor720Io(l, kStandby, 0x00);
}

// ---- Driver -------------------------------------------------------------------------------

CTb720Io::CTb720Io(const Sensor720IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, kIoClock720Io, model, config, path),
      m_row(row),
      m_line_length(row.line_initial),
      m_line_length_base(row.line_initial),
      m_frame_min(row.frame_min_initial),
      m_window_w(row.width),
      m_window_h(row.height) {
  m_device = &Port();
  m_clock_factor = kIoClock720Io;
  m_trigger_source = 5;  // the software trigger
}

CTb720Io::~CTb720Io() = default;

Timing720Io CTb720Io::Timing() const {
  return {.line_length = m_line_length.load(std::memory_order_relaxed),
          .line_length_base = m_line_length_base.load(std::memory_order_relaxed),
          .frame_min = m_frame_min.load(std::memory_order_relaxed),
          .window_height = m_window_h.load(std::memory_order_relaxed),
          .precise = m_precise};
}

// ---- Start, stop --------------------------------------------------------------------------

// The row's tables in order, the depth register after `depth_after_tables` of them, the
// whole window, the sensor running. The first failure ends the start-up.
HRESULT CTb720Io::InitSensor() {
  HRESULT hr = S_OK;
  if (m_row.standby_first && FAILED(hr = WriteRegister(this, 0x1002, 0x0001))) return hr;
  const uint16_t depth = PlbIsHighDepth() ? 1 : 0;
  for (size_t i = 0; i <= m_row.start.size(); ++i) {
    if (i == m_row.depth_after_tables && FAILED(hr = WriteRegister(this, 0x0200, depth))) return hr;
    if (i == m_row.start.size()) break;
    if (FAILED(hr = SendBulkPairs(StartList720Io(m_row.start[i])))) return hr;
    if (m_row.start[i].wait_ms != 0) win::SleepMs(m_row.start[i].wait_ms);
  }
  (void)SetWindow(m_row.width, m_row.height, 0, 0);
  // Operating, 25 ms, the release cleared: a sensor left in standby streams nothing, so
  // either write's failure is answered.
  const HRESULT run = WriteRegister(this, 0x1002, 0x0000);
  win::SleepMs(25);
  hr = WriteRegister(this, uint16_t(0x1000 + (m_row.release >> 8)), uint16_t((m_row.release & 0xFF) << 8));
  return FAILED(run) ? run : hr;
}

// Standby, then the cooler and the fan off with the board's settling waits; nothing is
// reported, a refused write ends it.
void CTb720Io::ShutdownCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(20);
  if (FAILED(SetFpgaReg(Port(), m_cooler_mode, 0, board().set.s))) return;
  win::SleepMs(20);
  if (FAILED(WriteRegister(this, board().set.f, 0))) return;
  win::SleepMs(20);
  if (FAILED(WriteRegister(this, board().set.o, 0))) return;
  win::SleepMs(10);
}

// ---- Window, ring, bandwidth, depth -------------------------------------------------------

HRESULT CTb720Io::ConfigDdrFrames720(uint32_t w, uint32_t h) {
  const Ring720Io ring = RingOf720Io(w, h, PlbIsHighDepth(), m_realtime != 0);
  m_ring_frames = ring.frames;
  HRESULT hr = SendBulkPairs(ring.ring);
  const HRESULT word = WriteRegister(this, 0x5C00, ring.packing_word);
  const HRESULT rows = WriteRegister(this, 0x5E00, ring.packing_rows);
  if (SUCCEEDED(hr)) hr = FAILED(word) ? word : rows;
  return hr;
}

HRESULT CTb720Io::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  HRESULT hr = SendBulkPairs(WindowList720Io(m_row, w, h, x, y));
  const HRESULT ring = ConfigDdrFrames720(window_width(), window_height());
  const HRESULT flushed = DdrFlush();
  if (SUCCEEDED(hr)) hr = FAILED(ring) ? ring : flushed;
  return hr;
}

// The first failed request is answered; the pipeline keeps the percentage either way.
HRESULT CTb720Io::SetBandwidth(uint8_t percent, bool apply) {
  m_frame_min.store(window_height() + m_row.frame_min_extra, std::memory_order_relaxed);
  HRESULT hr = ConfigDdrFrames720(window_width(), window_height());
  m_line_length_base.store(Usb3() ? m_row.line_usb3 : m_row.line_usb2, std::memory_order_relaxed);
  const uint32_t l = LineLength720Io(m_row, percent, Usb3());
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT sent = SendBulkPairs(LineLengthList720Io(m_row, l));
  if (SUCCEEDED(hr)) hr = sent;
  if (apply) (void)SetPrecise(m_precise);
  return FAILED(hr) ? hr : S_OK;
}

uint32_t CTb720Io::GetMaxFrameRate() { return PreciseMax720Io(Timing()); }
uint32_t CTb720Io::GetMinFrameRate() { return PreciseMin720Io(Timing()); }

void CTb720Io::SetHighBitDepth(bool deep) { (void)HoldAndSetDepth(deep); }

// ---- Exposure, gain -------------------------------------------------------------------------

HRESULT CTb720Io::SetExpoTimeInternal(uint32_t time) { return SendBulkPairs(ExposureOf720Io(m_row, time, Timing()).list); }

HRESULT CTb720Io::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList720Io(m_row, gain)); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb720Io::AlignRoi(const RoiRect& rect) { return AlignRoi720Io(m_row, rect); }

// All zero, or a region outside the frame: the whole frame. TB01's crop counts y from
// the bottom, TB02's x from the right edge. Then the bandwidth again for the new window.
void CTb720Io::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = RegionOrFrame(rect, m_row.width, m_row.height);
  const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
  if (m_row.x_from_right) {
    (void)SetWindow(w, h, m_row.width - uint32_t(r.right), uint32_t(r.top));
  } else {
    (void)SetWindow(w, h, uint32_t(r.left), m_row.height - uint32_t(r.bottom));
  }
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Streaming and trigger -------------------------------------------------------------

// The sensor's setting, 10 ms, the release cleared, then the I/O block's trigger
// enable; the first failure is answered.
HRESULT CTb720Io::ApplySensorTriggerMode720(uint8_t on) {
  on = on != 0 ? 1 : 0;
  HRESULT hr = SendBulkPairs(SensorTriggerList720Io(m_row, on));
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  hr = WriteRegister(this, uint16_t(0x1000 + (m_row.release >> 8)), uint16_t((m_row.release & 0xFF) << 8));
  const HRESULT enable = WriteRegister(this, 0xEC00, on);
  return FAILED(hr) ? hr : enable;
}

// In a trigger mode one software trigger at 100 us goes first (with the software
// source), then the real exposure, gain and source return; the stream enable and the
// flush discard that frame. A refused enable or flush is answered.
HRESULT CTb720Io::StartSensor() {
  HRESULT hr = S_OK;
  if (Trigger()) {
    if (FAILED(hr = ApplySensorTriggerMode720(1))) return hr;
    (void)CIoUsb::WriteTriggerSource(5);
    (void)SetExpoTimeInternal(100);
    for (const uint16_t v : {0, 1, 0}) {
      if (FAILED(hr = WriteRegister(this, 0xEC0A, v))) return hr;
    }
    (void)CallExpoProcBoth();
    (void)CIoUsb::SetTriggerSource(m_trigger_source);
    win::SleepMs(5);
  }
  const HRESULT enable = WriteRegister(this, 0xEE00, 1);
  const HRESULT flushed = DdrFlush();
  return FAILED(enable) ? enable : flushed;
}

void CTb720Io::SetTriggerMode(uint8_t /*previous*/) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)bLegacyInit(0);
  win::SleepMs(10);
  if (mode == 0) {
    (void)ApplySensorTriggerMode720(0);
    (void)WriteRegister(this, 0xEC29, 0);
    (void)WriteRegister(this, 0xEC50, 0);  // the sequencer off
    (void)CallExpoProcBoth();
  } else if (mode == 1) {
    (void)ApplySensorTriggerMode720(1);
    (void)CIoUsb::SetTriggerSource(5);
  } else {
    (void)ApplySensorTriggerMode720(1);
    (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
  }
  (void)DdrFlush();
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

// 0xFFFF runs freely; 0 stops and re-arms (free run, then trigger, the memory flushed);
// a count goes to the I/O block, with one software pulse when the source is the software
// trigger or the trigger is mixed. The first failure is answered.
HRESULT CTb720Io::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0xFFFF) return ApplySensorTriggerMode720(0);
  if (count == 0) {
    if (FAILED(hr = bLegacyInit(0))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = ApplySensorTriggerMode720(0))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = ApplySensorTriggerMode720(1))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = bLegacyInit(3))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  if (FAILED(hr = CIoUsb::SetBurstCount(count))) return hr;
  if (m_trigger_source != 5 && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  HwList pulse;
  return SendBulkPairs(pulse.Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
}

}  // namespace ostrel::models::cooled_b
