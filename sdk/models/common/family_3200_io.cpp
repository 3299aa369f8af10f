#include "models/common/family_3200_io.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/sensor/sensor_cooler.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_1600_first.h"
#include "models/common/group_b_frame_rows.h"
#include "models/common/group_c_bodies.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

// ---- The start-up table ------------------------------------------------------------------

constexpr uint8_t PageOf3200(const Write3200& w) { return uint8_t(w.page_address >> 8); }
constexpr uint8_t AddressOf3200(const Write3200& w) { return uint8_t(w.page_address); }

// The registers the operations set, which the start-up table leaves alone.
constexpr bool Reserved3200(uint8_t page, uint8_t a) {
  switch (page) {
    case 0x02:
      return a == 0x00 || a == 0x0C || a == 0x34 || a == 0x3C || (a >= 0xD4 && a <= 0xD9) || a == 0xDC ||
             a == 0xE2 || a == 0xE3;
    case 0x03:
      return true;
    case 0x04:
      return a == 0x04 || a == 0x20 || a == 0x21 || a == 0x24 || a == 0x25 || a == 0x26 || a == 0x30 ||
             (a >= 0x40 && a <= 0x42);
    case 0x06:
      return a == 0x00 || a == 0x3C || a == 0x44 || a == 0x45;
    case 0x07:
      return a == 0x02 || a == 0x10 || a == 0x14 || a == 0x15 || a == 0x20 || a == 0x40 || a == 0x98 || a == 0xC0 ||
             a == 0xC1;
    default:
      return false;
  }
}

// The camera's own first rows, as the camera needs them; the other rows of each page are
// placeholder trims at addresses 0x11 + 8 k that no operation writes, to be replaced with
// the sensor maker's settings when a camera is at hand. The simulator takes any value.
constexpr Write3200 kTelling3200[] = {{0x0400, 0x05}, {0x1703, 0x0F}, {0x0205, 0x55}};
struct PageCount3200 {
  uint8_t page;
  uint8_t writes;
};
constexpr PageCount3200 kPages3200[] = {{0x02, 10}, {0x04, 4},  {0x05, 8},  {0x06, 6},  {0x07, 8},  {0x08, 12}, {0x09, 6},
                                    {0x0A, 6},  {0x0B, 6},  {0x0C, 6},  {0x10, 12}, {0x11, 10}, {0x12, 8},  {0x13, 8},
                                    {0x14, 8},  {0x16, 12}, {0x17, 6},  {0x18, 8},  {0x19, 8}};
constexpr size_t kStartupWrites3200 = 152;

constexpr std::array<Write3200, kStartupWrites3200> BuildStartup3200() {
  std::array<Write3200, kStartupWrites3200> t{};
  size_t n = 0;
  for (const Write3200& w : kTelling3200) t[n++] = w;
  for (const PageCount3200& p : kPages3200) {
    size_t own = 0;
    for (const Write3200& w : kTelling3200) own += PageOf3200(w) == p.page;
    for (uint32_t k = 0, placed = 0; own + placed < p.writes; ++k) {
      const uint8_t address = uint8_t(0x11 + 8 * k);
      if (Reserved3200(p.page, address)) continue;
      t[n++] = {uint16_t(p.page << 8 | address), uint8_t((p.page * 16 + k * 7) & 0xFF)};
      ++placed;
    }
  }
  return t;
}
constexpr auto kStartup3200 = BuildStartup3200();
static_assert(kStartup3200[0].page_address == 0x0400 && kStartup3200[2].page_address == 0x0205);
static_assert(kStartup3200[kStartupWrites3200 - 1].page_address >> 8 == 0x19);
static_assert(std::none_of(kStartup3200.begin(), kStartup3200.end(),
                           [](const Write3200& w) { return Reserved3200(PageOf3200(w), AddressOf3200(w)); }));

// Sensor 02:34, the hold that makes a group of writes take effect together.
HwList& Hold3200(HwList& l, bool on) { return Sensor3200(l, 0x0234, on ? 0x01 : 0x00); }

// The output window of the first board (mode 0 y offset 20, binned x / 4 + 2, y + 16).
constexpr cooled_c::Window3200Board kWindow3200First{.crop_y = 20, .bin_x = 2, .bin_y = 16};

}  // namespace

// ---- Rows ------------------------------------------------------------------------------

const Sensor3200Row kTB05{.frame = *FrameRowOf("TB05"),
                          .board = BoardControlRowOf("TB05"),
                          .ending = Ending3200::kTable,
                          .own_conversion_gain = true,
                          .stop_cools_down = true};
const Sensor3200Row kTB06{.frame = *FrameRowOf("TB06"),
                          .board = BoardControlRowOf("TB06"),
                          .ending = Ending3200::kPlainIsp,
                          .still = Still3200::kIsp,
                          .mode_register = false,
                          .own_conversion_gain = true,
                          .isp_state = true,
                          .isp_init = true};
const Sensor3200Row kTB13{.frame = *FrameRowOf("TB13"),
                          .board = BoardControlRowOf("TB13"),
                          .later = true,
                          .bin_width = 1600,
                          .ending = Ending3200::kLaterPauseInTable,
                          .still = Still3200::kMode,
                          .isp_init = true,
                          .trigger_table_strict = false};
const Sensor3200Row kTB32{.frame = *FrameRowOf("TB32"),
                          .board = BoardControlRowOf("TB32"),
                          .later = true,
                          .bin_width = 1600,
                          .ending = Ending3200::kLaterTwoTables,
                          .still = Still3200::kMode,
                          .bandwidth_table_strict = true};

// ---- Arithmetic ---------------------------------------------------------------------------

HwList& Sensor3200(HwList& list, uint16_t page_address, uint8_t data) {
  return cooled_a::SensorByte(list, page_address, data);
}

std::span<const Write3200> StartupWrites3200() { return kStartup3200; }

HwList StartupTable3200(bool later_board) {
  HwList l;
  if (later_board) l.Wait(10);
  for (const Write3200& w : kStartup3200) Sensor3200(l, w.page_address, w.data);
  return l.Wait(5);
}

uint32_t LineLengthBase3200(uint8_t mode, bool usb3, bool deep) {
  if (usb3) return mode == 0 ? (deep ? 1280 : 640) : (deep ? 632 : 480);
  return (mode == 0 ? 6580u : 3568u) * (deep ? 2 : 1);
}

uint32_t LineLength3200(uint32_t base, uint8_t percent, bool first_board) {
  uint32_t l = uint32_t(std::min<uint64_t>(uint64_t(base) * 100 / std::max<uint32_t>(percent, 1), 0xFFFE));
  if (l % 2 != 0) ++l;
  if (first_board && l == 0) l = 2;
  return l;
}

uint32_t PreciseMax3200(const Timing3200& t) {
  if (t.line_length == 0) return 0;
  if (t.loop_trigger) {
    const double frame_us = double(t.window_height + 100) * t.line_length / kClock3200 + 1;
    return uint32_t(10000000.0 / frame_us);
  }
  const uint64_t divisor = uint64_t(t.frame_min) * t.line_length;
  return divisor == 0 ? 0 : uint32_t(std::min<uint64_t>(742500000ull / divisor, UINT32_MAX));
}

uint32_t PreciseMin3200(const Timing3200& t) {
  if (t.loop_trigger) return uint32_t(10000000.0 / (t.line_length * 65535.0 / kClock3200 + 15000000.0));
  const uint64_t divisor = uint64_t(t.line_length_base) * 0xFFFFFE;
  return divisor == 0 ? 1 : uint32_t(742500000ull / divisor) + 1;
}

Exposure3200 ExposureOf3200(uint32_t time_us, const Timing3200& t) {
  Exposure3200 x;
  const TickWidth width = t.later ? TickWidth::k48 : TickWidth::k32;
  const uint32_t e = time_us > 5 ? time_us - 5 : 0;
  x.line = t.later && time_us > kLongExposure3200 ? kLongLine3200 : t.line_length;
  x.ticks = SplitTicks(TicksOf(e, kIoClock3200), width).value;
  if (x.line == 0) {
    x.lines = 1;
  } else {
    const double lines = std::trunc(e * kClock3200 / x.line + 0.5);
    x.lines = std::max<uint32_t>(lines >= 4294967295.0 ? UINT32_MAX : uint32_t(lines), 1);
  }
  uint32_t v = std::max(
      FrameLines({.numerator = 742500000, .line_length = x.line, .precise = t.precise, .min_frame = t.frame_min}),
      t.frame_min);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", v, t.precise, x.line);
  uint32_t shs = 16;
  if (v >= 16 && x.lines < v - 16) {
    shs = v - x.lines;
  } else {
    v = x.lines >= 0xFFFFEF ? 0xFFFFFF : x.lines + 16;
  }
  x.shutter = shs;
  x.frame = v;
  x.readout = SplitTicks(TicksOf(double(x.line) * kIoClock3200 * (t.window_height + 60) / kClock3200, 1.0), width).value;
  if (t.later && t.precise != 0) x.period = uint32_t(SplitTicks(TicksOf(double(10000000 / t.precise), kIoClock3200)).value);
  HwList& l = x.list;
  Hold3200(l, true);
  Sensor3200(l, 0x0440, uint8_t(shs));
  Sensor3200(l, 0x0441, uint8_t(shs >> 8));
  Sensor3200(l, 0x0442, uint8_t(shs >> 16));
  Sensor3200(l, 0x02D4, uint8_t(v));
  Sensor3200(l, 0x02D5, uint8_t(v >> 8));
  Sensor3200(l, 0x02D6, uint8_t(v >> 16));
  Hold3200(l, false);
  if (t.later) l.Fpga(0xEC05, uint32_t(x.ticks >> 32) & 0xFFFF);
  l.Fpga(0xEC06, uint32_t(x.ticks >> 16) & 0xFFFF).Fpga(0xEC10, uint32_t(x.ticks) & 0xFFFF);
  l.Fpga(0xEC26, uint32_t(5 * kIoClock3200));
  if (t.later) l.Fpga(0xEC24, uint32_t(x.readout >> 32) & 0xFFFF);
  l.Fpga(0xEC0C, uint32_t(x.readout >> 16) & 0xFFFF).Fpga(0xEC25, uint32_t(x.readout) & 0xFFFF);
  if (t.later) l.Fpga(0xEC35, x.period >> 16).Fpga(0xEC36, x.period & 0xFFFF);
  return x;
}

HwList ModeList3200(uint8_t mode, bool mode_register) {
  const bool binned = mode != 0;
  HwList l;
  Hold3200(l, true);
  Sensor3200(l, 0x023C, binned ? 0x11 : 0x00);
  Sensor3200(l, 0x02E2, binned ? 0x0E : 0x0C);
  Sensor3200(l, 0x02E3, binned ? 0x0A : 0x08);
  Hold3200(l, false);
  if (mode_register) l.Fpga(0x0400, binned ? 1 : 0);
  return l;
}

HwList SensorTriggerList3200(uint8_t on, bool later_board) {
  HwList l;
  Sensor3200(l, 0x0200, 0x01);
  Sensor3200(l, 0x020C, 0x01);
  Hold3200(l, true);
  Sensor3200(l, 0x0600, on);
  Sensor3200(l, 0x0430, uint8_t((later_board ? 0x39 : 0x31) + 2 * on));
  Hold3200(l, false);
  Sensor3200(l, 0x0200, 0x00);
  if (later_board) l.Wait(10);
  return l;
}

RoiRect AlignRoi3200(const RoiRect& rect, uint32_t mode_width, uint32_t mode_height) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, int32_t(mode_width),
                     int32_t(mode_height));
}

// ---- Driver -------------------------------------------------------------------------------

CTb3200Io::CTb3200Io(const Sensor3200Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, kIoClock3200, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kIoClock3200;
  m_trigger_source = 5;  // the software trigger
}

CTb3200Io::~CTb3200Io() = default;

Timing3200 CTb3200Io::Timing() const {
  return {.line_length = m_line_length.load(std::memory_order_relaxed),
          .line_length_base = m_line_length_base.load(std::memory_order_relaxed),
          .frame_min = m_frame_min.load(std::memory_order_relaxed),
          .window_height = m_window_h.load(std::memory_order_relaxed),
          .precise = m_precise,
          .later = m_row.later};
}

HRESULT CTb3200Io::InitSensor() {
  const uint8_t mode = uint8_t(m_resolution);
  m_mode.store(mode, std::memory_order_relaxed);
  HRESULT hr = Send(StartupTable3200(m_row.later));
  if (FAILED(hr)) return hr;
  HwList second;
  Sensor3200(second, 0x0420, 0x50);
  Sensor3200(second, 0x0421, 0x16);
  Sensor3200(second, 0x0424, 0x50);
  Sensor3200(second, 0x0425, 0x16);
  if (FAILED(hr = Send(second.Wait(10)))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  HwList fourth;
  Sensor3200(fourth, 0x02DC, 0x00);
  Sensor3200(fourth, 0x0702, m_row.later ? 0x09 : 0x08);
  Sensor3200(fourth, 0x063C, m_row.later ? 0xF0 : 0xC0);
  Sensor3200(fourth, 0x0404, m_row.later ? 0x00 : 0x01);
  Sensor3200(fourth, 0x0644, 0x01);
  Sensor3200(fourth, 0x0645, 0x01);
  if (m_row.later) Sensor3200(fourth, 0x0600, 0x00);
  Sensor3200(fourth, 0x0426, 0x93);
  Sensor3200(fourth, 0x07C0, m_row.later ? 0x10 : 0x00);
  Sensor3200(fourth, 0x07C1, 0x00);
  Sensor3200(fourth, 0x0710, 0x01);
  if (!m_row.later) Sensor3200(fourth, 0x020C, 0x00);
  if (FAILED(hr = Send(fourth))) return hr;
  WriteModeTable3200(mode);
  return EndStartup();
}

HRESULT CTb3200Io::EndStartup() {
  HRESULT hr = S_OK;
  const uint16_t mode = m_mode.load(std::memory_order_relaxed);
  switch (m_row.ending) {
    case Ending3200::kTable: {
      HwList run;
      Sensor3200(run, 0x0200, 0x00).Wait(25);
      Sensor3200(run, 0x020C, 0x00).Fpga(0xEC32, 1).Fpga(0xEE00, 1);
      return Send(run);
    }
    case Ending3200::kPlainIsp:
      (void)WriteRegister(this, 0x1002, 0x0000);  // sensor 02:00 = 0
      win::SleepMs(25);
      (void)WriteRegister(this, 0x1002, 0x0C00);  // sensor 02:0C = 0
      if (FAILED(hr = InitIsp(2))) return hr;
      (void)WriteRegister(this, 0xEC32, 1);
      return WriteRegister(this, 0xEE00, 1);
    case Ending3200::kLaterPauseInTable:
    case Ending3200::kLaterTwoTables:
      break;
  }
  HwList run;
  Sensor3200(run, 0x0720, 0x1F);
  Sensor3200(run, 0x0740, 0x00);
  Sensor3200(run, 0x0798, 0x3F);
  Sensor3200(run, 0x0200, 0x00);
  if (m_row.ending == Ending3200::kLaterTwoTables) {
    if (FAILED(hr = Send(run))) return hr;
    HwList second;
    second.Wait(25);
    Sensor3200(second, 0x020C, 0x00).Fpga(0x0400, mode).Fpga(0xEE00, 1);
    return Send(second);
  }
  if (FAILED(hr = Send(run.Wait(25)))) return hr;
  (void)WriteRegister(this, 0x1002, 0x0C00);  // sensor 02:0C = 0
  (void)WriteRegister(this, 0x0400, mode);
  if (m_row.isp_init && FAILED(hr = InitIsp(2))) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

void CTb3200Io::ShutdownCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);  // sensor 02:00 = 1, standby
  if (!m_row.stop_cools_down) {
    win::SleepMs(10);
    return;
  }
  win::SleepMs(20);
  (void)ostrel::SetFpgaReg(Port(), m_cooler_mode, 0, 0x4200);
  win::SleepMs(20);
  (void)WriteRegister(this, 0x4A00, 0);  // fan off
  win::SleepMs(20);
  (void)WriteRegister(this, 0x4500, 0);  // cooler off
  win::SleepMs(10);
}

void CTb3200Io::WriteModeTable3200(uint8_t mode) {
  (void)Send(ModeList3200(mode, m_row.mode_register));
  SetWindow3200(ModeWidth(mode), ModeHeight(mode), 0, 0);
}

void CTb3200Io::SetWindow3200(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const uint8_t mode = m_mode.load(std::memory_order_relaxed);
  (void)Send(cooled_c::Window3200List(mode, w, h, x, y, m_row.later ? cooled_c::kWindow3200Later : kWindow3200First));
  (void)ConfigDdrFrames3200(w, h);
  (void)DdrFlush();
}

HRESULT CTb3200Io::ConfigDdrFrames3200(uint32_t w, uint32_t h) {
  const cooled_c::DdrFrames3200 memory = cooled_c::DdrFrames3200Of(w, h, PlbIsHighDepth(), m_realtime != 0);
  m_ring_frames = memory.frames;
  return SendRingAndPacking(memory.ring, memory.transfer);
}

HRESULT CTb3200Io::SetBandwidth(uint8_t percent, bool apply) {
  const uint8_t mode = m_mode.load(std::memory_order_relaxed);
  const bool deep = PlbIsHighDepth();
  m_frame_min.store(mode == 0 ? m_window_h.load(std::memory_order_relaxed) + 56 : 1156, std::memory_order_relaxed);
  // The first failed request is answered; the pipeline keeps the percentage either way.
  HRESULT hr = ConfigDdrFrames3200(m_window_w.load(std::memory_order_relaxed), m_window_h.load(std::memory_order_relaxed));
  const uint32_t base = LineLengthBase3200(mode, Usb3(), deep);
  m_line_length_base.store(base, std::memory_order_relaxed);
  const bool long_line = m_row.later && PlbGetExpoTime() > kLongExposure3200;
  const uint32_t l = LineLength3200(long_line ? kLongLine3200 : base, percent, !m_row.later);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT sent = Send(LineLengthList1600(l));
  if (FAILED(sent) && m_row.bandwidth_table_strict) return sent;
  if (SUCCEEDED(hr)) hr = sent;
  if (apply) (void)SetPrecise(m_precise);
  return FAILED(hr) ? hr : S_OK;
}

void CTb3200Io::SetHighBitDepth(bool deep) { (void)HoldAndSetDepth(deep); }

uint32_t CTb3200Io::GetMaxFrameRate() {
  Timing3200 t = Timing();
  t.loop_trigger = Trigger() && LoopTrigger();
  return PreciseMax3200(t);
}

uint32_t CTb3200Io::GetMinFrameRate() {
  Timing3200 t = Timing();
  t.loop_trigger = Trigger() && LoopTrigger();
  return PreciseMin3200(t);
}

HRESULT CTb3200Io::SetExpoTimeInternal(uint32_t time) {
  const Exposure3200 x = ExposureOf3200(time, Timing());
  m_shutter.store(x.shutter, std::memory_order_relaxed);
  m_frame_length.store(x.frame, std::memory_order_relaxed);
  return Send(x.list);
}

HRESULT CTb3200Io::SetExpoGainInternal(uint16_t gain) { return Send(GainList1600(gain)); }

HRESULT CTb3200Io::SetSensorTrigger(uint8_t on) {
  const HRESULT table = Send(SensorTriggerList3200(on, m_row.later));
  if (FAILED(table) && m_row.trigger_table_strict) return table;
  if (!m_row.later) win::SleepMs(10);
  (void)WriteRegister(this, 0x1002, 0x0C00);  // sensor 02:0C = 0
  return WriteRegister(this, 0xEC00, on);
}

HRESULT CTb3200Io::Pulse() {
  HwList pulse;
  pulse.Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0);
  return m_row.later ? Send(pulse) : SendBulkPairs(pulse);
}

HRESULT CTb3200Io::PulseIfSoftware() {
  if (m_trigger_source != 5 && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  return Pulse();
}

HRESULT CTb3200Io::StartSensor() {
  HRESULT hr = S_OK;
  if (Trigger()) {
    if (FAILED(hr = SetSensorTrigger(1))) return hr;
    (void)CIoUsb::WriteTriggerSource(5);
    (void)SetExpoTimeInternal(100);
    if (FAILED(hr = Pulse())) return hr;
    (void)CallExpoProcBoth();
    if (m_row.later) {
      (void)CIoUsb::SetTriggerSource(5);
    } else {
      (void)CIoUsb::WriteTriggerSource(m_trigger_source);
    }
    win::SleepMs(5);
  }
  if (FAILED(hr = WriteRegister(this, 0xEE00, 1))) return hr;
  return DdrFlush();
}

void CTb3200Io::SetTriggerMode(uint8_t /*mode*/) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    (void)SetSensorTrigger(0);
    (void)WriteRegister(this, 0xEC29, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)CallExpoProcBoth();
  } else {
    (void)SetSensorTrigger(1);
    if (mode == 1) {
      (void)CIoUsb::SetTriggerSource(5);
    } else {
      (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
    }
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(10);
}

HRESULT CTb3200Io::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0xFFFF) {
    if (!LoopTrigger()) return SetSensorTrigger(0);
    if (FAILED(hr = WriteRegister(this, 0xEC03, 0xFFFF))) return hr;
    return PulseIfSoftware();
  }
  if (count == 0) {
    if (FAILED(hr = Pause(1))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = SetSensorTrigger(0))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = SetSensorTrigger(1))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = Pause(0))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  if (FAILED(hr = CIoUsb::SetBurstCount(count))) return hr;
  return PulseIfSoftware();
}

RoiRect CTb3200Io::AlignRoi(const RoiRect& rect) {
  const uint8_t mode = m_mode.load(std::memory_order_relaxed);
  return AlignRoi3200(rect, ModeWidth(mode), ModeHeight(mode));
}

void CTb3200Io::WriteRoiRegisters(const RoiRect& rect) {
  const uint8_t mode = m_mode.load(std::memory_order_relaxed);
  RoiRect r = rect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(ModeWidth(mode)), int32_t(ModeHeight(mode))};
  // Mode 0 counts rows from the bottom of the sensor.
  const int32_t y = mode == 0 ? int32_t(kHeight3200) - r.bottom : r.top;
  SetWindow3200(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(y));
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CTb3200Io::SetConversionGain(int32_t gain) {
  if (!m_row.own_conversion_gain) return CooledBModel::SetConversionGain(gain);
  return WriteRegister(this, 0x1007, uint16_t(0x1000 | (gain != 0 ? 1 : 0)));  // sensor 07:10
}

IspStateList IspStateFFFE0000() {
  IspStateList list{};
  list.values[0] = 0x0000;
  list.values[1] = 0xFFFE;
  list.count = 2;
  return list;
}

IspStateList CTb3200Io::GetIspState() { return m_row.isp_state ? IspStateFFFE0000() : IspStateList{}; }

HRESULT CTb3200Io::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  switch (m_row.still) {
    case Still3200::kNone:
      return S_OK;
    case Still3200::kIsp:
      (void)IspEn(still == 0);
      return DdrFlush();
    case Still3200::kMode:
      break;
  }
  m_mode.store(resolution, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x1002, 0x0001);  // sensor 02:00 = 1
  win::SleepMs(10);
  WriteModeTable3200(resolution);
  (void)SetBandwidth(m_bandwidth, false);
  (void)CallExpoProcBoth();
  (void)WriteRegister(this, 0x0400, resolution);
  (void)WriteRegister(this, 0x1002, 0x0000);  // sensor 02:00 = 0
  win::SleepMs(10);
  return DdrFlush();
}

}  // namespace ostrel::models::cooled_b
