#include "models/uncooled_c/model_1511.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/roi.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

using uncooled_a::Hold;
using uncooled_a::Page;

namespace {

constexpr HwTriple Fpga1511(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// The first rows the camera is known to receive and the last one; no pause row.
constexpr auto kStartTable1511 = BridgeSetUpTable<164>(
    std::array{BridgeTriple(2, 0x10, 0x81), BridgeTriple(2, 0x11, 0x0E), BridgeTriple(2, 0x12, 0x20)},
    std::array{BridgeTriple(0x19, 0x3C, 0x5F)}, 0x02, 0x19);

constexpr HwTriple kStartTail1511[] = {BridgeTriple(2, kHold150F, 1), BridgeTriple(2, 0x3C, 0x08), BridgeTriple(2, 0xE2, 0x18),
                                   BridgeTriple(2, 0xE3, 0x18), BridgeTriple(2, kHold150F, 0)};

constexpr HwTriple kSelfTriggerSwitch1511[] = {Fpga1511(0x1002, 0x0C01), Fpga1511(0x1002, 0x0001), Fpga1511(0x1002, 0x3401), Fpga1511(0x1003, 0x0001),
                                           Fpga1511(0x1003, 0x0403), Fpga1511(0x1003, 0x0603), Fpga1511(0x1004, 0x3061), Fpga1511(0x1006, 0x0002),
                                           Fpga1511(0x1002, 0x3400), Fpga1511(0x1002, 0x0000), Fpga1511(0x1002, 0x0C00)};

// (a, b) of the short exposures by t = 0 ... 5 us.
constexpr std::array<std::array<uint8_t, 2>, 6> kShortWords1511 = {
    {{0x00, 0x01}, {0x49, 0x4A}, {0x39, 0x3A}, {0x25, 0x26}, {0x13, 0x14}, {0x00, 0x01}}};

constexpr uint32_t RoundUp1511(uint32_t v, uint32_t step) { return uint32_t((uint64_t(v) + step - 1) / step * step); }

}  // namespace

// ---- Exposure ---------------------------------------------------------------------------

std::array<uint8_t, 2> ShortExposureWords1511(uint32_t time_us) { return kShortWords1511[std::min<uint32_t>(time_us, 5)]; }

HwList ShortExposureList1511(uint32_t time_us, bool restore) {
  const std::array<uint8_t, 2> ab = ShortExposureWords1511(time_us);
  // The short set opens the page 5 gates (0x0FFF); the normal set closes them.
  const std::array<uint8_t, 6> p5 = restore ? std::array<uint8_t, 6>{0x00, 0x00, 0x00, 0x01, 0x01, 0x00}
                                            : std::array<uint8_t, 6>{ab[0], 0xFF, 0x0F, ab[1], 0xFF, 0x0F};
  HwList l;
  Hold(l, true, kHold150F);
  Page(l, 5, 0x12, p5[0]);
  Page(l, 5, 0x13, 0x00);
  Page(l, 5, 0x32, p5[1]);
  Page(l, 5, 0x33, p5[2]);
  Page(l, 5, 0x92, p5[3]);
  Page(l, 5, 0x93, 0x00);
  Page(l, 5, 0xB2, p5[4]);
  Page(l, 5, 0xB3, p5[5]);
  for (const uint8_t a : {uint8_t(0x92), uint8_t(0xF2)}) Page(l, 0x10, a, 0x4A), Page(l, 0x10, uint8_t(a + 1), 0x00);
  for (const uint8_t a : {uint8_t(0x66), uint8_t(0x86)}) Page(l, 0x13, a, 0x49), Page(l, 0x13, uint8_t(a + 1), 0x00);
  return Hold(l, false, kHold150F);
}

uint64_t ShortExposureTicks1511(uint32_t time_us, double io_clock) {
  return time_us <= 1 ? 1 : TicksOf(time_us - 1, io_clock);
}

// ---- Frame, line length, window --------------------------------------------------------

uint32_t VmaxMin1511(uint32_t height, bool hdr) { return hdr ? 2 * height + 128 : height + 116; }

uint32_t BaseLine1511(bool usb3, uint8_t format) {
  const bool raw12 = format == 2;
  if (usb3) return raw12 ? 564 : 338;
  return raw12 ? 6688 : 3344;
}

uint8_t LineTuning1511(uint32_t l) {
  constexpr struct {
    uint32_t below;
    uint8_t value;
  } kBands[] = {{380, 0x00}, {396, 0x14}, {416, 0x26}, {430, 0x2E}, {440, 0x08},
                {450, 0x11}, {460, 0x1B}, {470, 0x27}, {480, 0x30}};
  for (const auto& b : kBands) {
    if (l < b.below) return b.value;
  }
  return 0x00;
}

HwList LineLengthList1511(uint32_t l) {
  HwList list;
  Hold(list, true, kHold150F);
  Page(list, 2, 0xD8, l & 0xFF);
  Page(list, 2, 0xD9, (l >> 8) & 0xFF);
  Page(list, 8, 0x2A, 0x00);
  Page(list, 8, 0x2B, LineTuning1511(l));
  return Hold(list, false, kHold150F);
}

HwList SensorWindowList1511(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool hdr, bool self_trigger) {
  const uint32_t hr = RoundUp1511(h, 16) + (hdr ? 16 : 0);
  const uint8_t base = self_trigger ? 0x60 : 0x20;
  HwList l;
  Page(l, 3, 0x04, 0x03);
  BridgeSplit(l, 3, base, x, 0x1F);
  BridgeSplit(l, 3, uint8_t(base + 2), y, 0x0F);
  BridgeSplit(l, 3, uint8_t(base + 4), w + 8, 0x1F);
  BridgeSplit(l, 3, uint8_t(base + 6), hr, 0x0F);
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, 1).Fpga(0x0B00, hdr ? 0x0014 : 0x0020);
}

// ---- Multi-window ----------------------------------------------------------------------

HwList MultiWindowPairs1511(std::span<const RoiRect> rects, const RoiRect& combined) {
  const uint32_t n = uint32_t(std::min<size_t>(rects.size(), kMaxWindows1511));
  const uint32_t mask = (1u << (2 * n)) - 1;
  HwList l;
  l.Fpga(0x1002, 0x0C01).Fpga(0x1002, 0x0001).Fpga(0x1002, 0x3401);
  l.Fpga(0x1003, 0x0400 | (mask & 0xFF)).Fpga(0x1003, 0x0500 | ((mask >> 8) & 0xFF));
  for (uint32_t i = 0; i < n; ++i) {
    const RoiRect& r = rects[i];
    const uint8_t k = uint8_t(8 * i);
    const bool last = i + 1 == n;
    BridgeSplit(l, 3, uint8_t(0x20 + k), uint32_t(kWidth150F - r.right), 0x1F);
    BridgeSplit(l, 3, uint8_t(0x22 + k), uint32_t(kHeight150F - r.bottom), 0x0F);
    BridgeSplit(l, 3, uint8_t(0x24 + k), uint32_t(r.right - r.left) + (last ? 16 : 0), 0x1F);
    BridgeSplit(l, 3, uint8_t(0x26 + k), uint32_t(r.bottom - r.top) + (last ? 8 : 0), 0x0F);
  }
  l.Fpga(0x1002, 0x3400).Fpga(0x1002, 0x0000);
  l.Fpga(0x0800, uint32_t(combined.right - combined.left) / 4).Fpga(0x0900, uint32_t(combined.bottom - combined.top));
  return l.Fpga(0x0A00, 1).Fpga(0x0B00, 0x0020).Fpga(0x1002, 0x0C00);
}

// ---- Self-trigger ----------------------------------------------------------------------

SelfTrigger1511 SelfTriggerOf(const uint8_t* settings) {
  uint32_t v[7];
  std::memcpy(v, settings, sizeof v);
  SelfTrigger1511 s{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
  std::memcpy(&s.gain, settings + 28, 2);
  std::memcpy(&s.count_a, settings + 30, 2);
  std::memcpy(&s.count_b, settings + 32, 2);
  return s;
}

std::optional<HwList> SelfTriggerList1511(const SelfTrigger1511& s, uint32_t line_length, uint32_t precise,
                                          uint32_t vmax_min) {
  // The caller's window must lie on the sensor; the rounded one the sensor takes may
  // pass the last row by the rounding.
  if (uint64_t(s.x) + s.width > kWidth150F || uint64_t(s.y) + s.height > kHeight150F) return std::nullopt;
  const uint32_t x = s.x & ~7u, y = s.y & ~15u;
  const uint32_t w = RoundUp1511(s.width, 32), h = RoundUp1511(s.height, 16);
  if (s.level_a > 0xFFF || s.level_b > 0xFFF) return std::nullopt;
  const Exposure150F e = ExposureOf150F({.time_us = s.time_us,
                                         .line_length = line_length,
                                         .precise = precise,
                                         .vmax_min = vmax_min,
                                         .margin = kMargin1511});
  const uint32_t c = uncooled_a::GainTenthsDb(s.gain);
  const auto count = [w, h](uint16_t n) {
    return uint32_t(std::min<uint64_t>(uint64_t(n) * h * w / 1000, kMaxFrameLines150F));
  };
  HwList l;
  Hold(l, true, kHold150F);
  BridgeSplit(l, 3, 0x20, x, 0x1F);
  BridgeSplit(l, 3, 0x22, y, 0x0F);
  BridgeSplit(l, 3, 0x24, w, 0x1F);
  BridgeSplit(l, 3, 0x26, h, 0x0F);
  BridgeSplit(l, 6, 0x18, s.level_a, 0x0F);
  BridgeSplit(l, 6, 0x1A, s.level_b, 0x0F);
  BridgeBytes3(l, 6, 0x1C, count(s.count_a));
  BridgeBytes3(l, 6, 0x20, count(s.count_b));
  BridgeBytes3(l, 4, 0x40, e.shs);
  BridgeBytes3(l, 4, 0x44, e.shs);
  BridgeBytes3(l, 2, 0xD4, e.vmax);
  BridgeBytes3(l, 6, 0x14, e.vmax);
  BridgeSplit(l, 7, 0x14, c, 0x01);
  BridgeSplit(l, 7, 0x16, c, 0x01);
  return Hold(l, false, kHold150F);
}

// ---- Start-up --------------------------------------------------------------------------

std::span<const HwTriple> StartTable1511() { return kStartTable1511; }
std::span<const HwTriple> StartTail1511() { return kStartTail1511; }
std::span<const HwTriple> SelfTriggerSwitch1511() { return kSelfTriggerSwitch1511; }

HwList StartFixedList1511(bool deep, bool hdr) {
  HwList l;
  l.Fpga(0x0200, deep ? 1 : 0);
  Page(l, 4, 0x00, hdr ? 0x26 : 0x24);
  Page(l, 7, 0x04, hdr ? 0x78 : 0xF0);
  Page(l, 7, 0xA0, hdr ? 0x70 : 0x00);
  l.Fpga(0x0C00, hdr ? 1 : 0);
  Page(l, 2, 0xDC, 0x00);
  Page(l, 4, 0x04, 0x02);
  Page(l, 4, 0x26, 0x93);
  Page(l, 4, 0x30, 0x61);
  Page(l, 4, 0x31, 0x00);
  Page(l, 6, 0x30, 0x01);
  Page(l, 6, 0x3C, 0xC0);
  Page(l, 6, 0x44, 0x01);
  Page(l, 6, 0x45, 0x01);
  Page(l, 7, 0x02, 0x08);
  Page(l, 7, 0x10, 0x01);
  Page(l, 7, 0xC0, 0x10);
  Page(l, 7, 0xC1, 0x00);
  return l.Fpga(0xEC32, 1);
}

HwList LowPowerList1511(bool on) {
  HwList l;
  Hold(l, true, kHold150F);
  Page(l, 7, 0x98, on ? 0x3F : 0x20);
  return Hold(l, false, kHold150F);
}

// ---- Driver ----------------------------------------------------------------------------

const Row150F kCModel1511{.frame = [] {
  FrameRow f = RequireFrameRow("CModel1511");
  f.caps = kCaps1511;
  return f;
}()};

CModel1511::CModel1511(const Row150F& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CModel150F(row, model, config, path) {
  m_trigger_frame_lines.store(1220, std::memory_order_relaxed);
  m_readout_word = 0x61;
}

HRESULT CModel1511::InitSensor() {
  HRESULT hr = Send(HwList().Append(kStartTable1511));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Send(HwList().Append(StartClocks150F())))) return hr;
  (void)Send(StartFixedList1511(PlbIsHighDepth(), Hdr()));
  (void)Send(LowPowerList1511(m_low_power != 0));
  (void)Send(HwList().Append(kStartTail1511));
  WriteSensorWindow(kWidth150F, kHeight150F, 0, 0);
  if (FAILED(hr = WriteRegister(this, 0x1002, 0x0000))) return hr;
  win::SleepMs(25);
  return WriteRegister(this, 0x1002, 0x0C00);
}

void CModel1511::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)Send(SensorWindowList1511(w, h, x, y, Hdr(), SelfTriggerMode()));
  ConfigDdrFrames(w, h);
  (void)DdrFlush();
}

// Every transfer's failure is answered: an exposure that never reached the camera is no
// success. Up to 5 us the sensor's short-exposure set holds the exposure and the frame
// length stays; in self-trigger mode the self-trigger record owns shutter and frame.
HRESULT CModel1511::SetExpoTimeInternal(uint32_t time) {
  const uint32_t l = line_length();
  const uint32_t tfl = vmax_min() + kMargin1511;
  m_trigger_frame_lines.store(tfl, std::memory_order_relaxed);
  const bool short_path = time <= 5;
  Exposure150F e = ExposureOf150F({.time_us = time,
                                   .line_length = l,
                                   .precise = m_precise,
                                   .vmax_min = vmax_min(),
                                   .trigger_frame_lines = tfl,
                                   .margin = kMargin1511,
                                   .offset_us = short_path ? 1u : 5u,
                                   .io_clock = m_clock_factor});
  HRESULT hr = S_OK;
  if (short_path) {
    m_short_exposure = true;
    e.expo_ticks = ShortExposureTicks1511(time, m_clock_factor);
    e.shs = kMargin1511;
    m_shs.store(kMargin1511, std::memory_order_relaxed);
    hr = Send(ShortExposureList1511(time, false));
  } else {
    if (m_short_exposure) {
      m_short_exposure = false;
      hr = Send(ShortExposureList1511(time, true));
    }
    OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, loopperiod = %u", "SetExpoTimeInternal",
                 e.rate_frame, m_precise, l, uint32_t(std::min<uint64_t>(e.period_ticks, 0xFFFFFFFFu)));
    m_vmax.store(e.vmax, std::memory_order_relaxed);
    m_shs.store(e.shs, std::memory_order_relaxed);
    if (SUCCEEDED(hr) && !SelfTriggerMode()) hr = Send(ShutterList150F(e.shs, e.vmax));
  }
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Send(EngineList150F(e)))) return hr;
  return WriteStrobe();
}

HRESULT CModel1511::SetBandwidth(uint8_t percent, bool apply) {
  m_vmax_min.store(VmaxMin1511(window_height(), Hdr()), std::memory_order_relaxed);
  ConfigDdrFrames(window_width(), window_height());
  const uint32_t l = LineLengthFor(BaseLine1511(Usb3(), m_pixel_format), percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = Send(LineLengthList1511(l));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The depth follows the pixel format (SetPixelFormat).
void CModel1511::SetHighBitDepth(bool /*deep*/) {}

// The sensor's HDR words, the depth word, line length and window again inside the stream
// hold; results are not looked at.
void CModel1511::SetPixelFormat(uint8_t format) {
  const bool hdr = IsHdrFormat(format);
  (void)Pause(1);
  HwList l;
  Hold(l, true, kHold150F);
  Page(l, 4, 0x00, hdr ? 0x26 : 0x24);
  Page(l, 7, 0x04, hdr ? 0x78 : 0xF0);
  Page(l, 7, 0xA0, hdr ? 0x70 : 0x00);
  Hold(l, false, kHold150F);
  (void)Send(l.Fpga(0x0C00, hdr ? 1 : 0));
  (void)WriteRegister(this, 0xB200, 1);
  (void)WriteRegister(this, 0x0200, format == 0 ? 0 : 1);
  (void)SetBandwidth(m_bandwidth, true);
  WriteRoiRegisters({m_roi_left.load(), m_roi_top.load(), m_roi_right.load(), m_roi_bottom.load()});
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
  (void)WriteRegister(this, 0xB200, 0);
  (void)Pause(0);
}

// Mode 4 switches the sensor into its self-trigger configuration without the exposure
// and gain again; the other modes are camera 150F's. Leaving mode 4 the sensor's trigger
// set-up is written again as when leaving video mode: the self-trigger switch replaced it.
void CModel1511::SetTriggerMode(uint8_t previous) {
  if (!SelfTriggerMode()) return CModel150F::SetTriggerMode(previous >= 4 ? 0 : previous);
  (void)Pause(1);
  win::SleepMs(10);
  (void)Send(HwList().Append(kSelfTriggerSwitch1511));
  (void)DdrFlush();
  win::SleepMs(10);
  (void)Pause(0);
}

// At most eight windows, each on the sensor, tiling one column or one row on the 8 / 4
// grid with sizes in steps of 8.
HRESULT CModel1511::CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) {
  if (bounding == nullptr || rects == nullptr || count == 0 || count > kMaxWindows1511) return E_INVALIDARG;
  for (uint32_t i = 0; i < count; ++i) {
    const RoiRect& r = rects[i];
    if (r.left < 0 || r.top < 0 || r.right > kWidth150F || r.bottom > kHeight150F || r.left >= r.right ||
        r.top >= r.bottom)
      return E_INVALIDARG;
  }
  return CheckRoiN(bounding, rects, count, 8, 4, 8, 8);
}

void CModel1511::WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding) {
  if (rects == nullptr || count == 0) return WriteRoiRegisters({});
  if (count > kMaxWindows1511) return;  // refused by CheckRoiList: nothing written
  const HwList list = MultiWindowPairs1511({rects, count}, bounding);
  std::vector<uint16_t> pairs;
  pairs.reserve(list.triples().size() * 2);
  for (const HwTriple& t : list.triples()) pairs.insert(pairs.end(), {t.reg, t.value});
  (void)bWriteRegBulk(this, uint32_t(pairs.size() * 2), pairs.data());
  const uint32_t w = uint32_t(bounding.right - bounding.left) & 0xFFFF;
  const uint32_t h = uint32_t(bounding.bottom - bounding.top) & 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  ConfigDdrFrames(w, h);
  (void)DdrFlush();
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CModel1511::SetSelfTrigger(const uint8_t* settings) {
  if (settings == nullptr) return E_POINTER;
  const std::optional<HwList> list = SelfTriggerList1511(SelfTriggerOf(settings), line_length(), m_precise, vmax_min());
  if (!list) return E_INVALIDARG;
  const HRESULT hr = Send(*list);
  if (FAILED(hr)) return hr;
  WriteRoiRegisters({m_roi_left.load(), m_roi_top.load(), m_roi_right.load(), m_roi_bottom.load()});
  return S_OK;
}

HRESULT CModel1511::SetLowPower(int32_t mode) { return Send(LowPowerList1511(mode != 0)); }

CapabilityList CModel1511::GetCapabilityList() {
  CapabilityList list;
  list.values[0] = kHdrFormat1511;
  list.count = 1;
  return list;
}

}  // namespace ostrel::models::uncooled_c
