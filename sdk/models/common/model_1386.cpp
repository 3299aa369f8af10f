#include "models/common/model_1386.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_service.h"
#include "models/common/io_family_timing.h"
#include "models/frame/gain_codes.h"
#include "models/common/model_1457.h"
#include "models/common/ddr_frames.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

namespace {

constexpr VersionedTrailer kTrailer1386[] = {{0, TrailerFromEnd(68, 100.0)}};

constexpr FrameRow kFrame1386{.label = kRow1386.label,
                              .subsystem = 39,
                              .pids = {0x1386, 0x1387},
                              .base = SensorBase::kSonyCmos,
                              .io = IoMixin::kIoUsb,
                              .io_clock = kClock178b,
                              .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                              .chip_id = OpenUSB178B.chip_id,
                              .open = &OpenUSB178B.form,
                              .trailer = kTrailer1386,
                              .start_form = kOwnForm,
                              .stop_form = kOwnForm,
                              .caps = 0x00000001,  // reload
                              .ring_bytes = kFrameMemoryBytes,
                              .ring_margin = kRingMargin};

// The sensor's first bridge page (0x1002) is its register page 0x30.
constexpr uint16_t kFirstBridgePage1386 = 0x1002;
constexpr uint16_t kLastBridgePage1386 = 0x1005;

// Table C: the hold on, clocks and black level. Table D: the readout mode of the 4 x 4
// blocks.
constexpr HwTriple S1386(uint16_t reg, uint16_t value) { return {kTargetSensor34, reg, value}; }
constexpr HwTriple kTableC1386[] = {S1386(0x3007, 0x01), S1386(0x3004, 0x00), S1386(0x3059, 0x02),
                                    S1386(0x3066, 0x06), S1386(0x301B, 0x1E), S1386(0x3015, 0x00),
                                    S1386(0x3016, 0x00), S1386(0x3018, 0x00)};
constexpr HwTriple kTableD1386[] = {S1386(0x300D, 0x05), S1386(0x3059, 0x11), S1386(0x300E, 0x00),
                                    S1386(0x300F, 0x02), S1386(0x3010, 0x00), S1386(0x3101, 0x30)};
static_assert(std::size(kTableC1386) == 8 && std::size(kTableD1386) == 6);

}  // namespace

// ---- What the 0x178B cameras share ----------------------------------------------------------

HwList SensorRowsOfBridge(std::span<const HwTriple> bridge, bool waits) {
  HwList l;
  for (const HwTriple& t : bridge) {
    if (t.target == kTargetWait) {
      if (waits) l.Wait(t.value);
    } else if (t.reg >= kFirstBridgePage1386 && t.reg <= kLastBridgePage1386) {
      const uint16_t page = uint16_t(0x30 + (t.reg - kFirstBridgePage1386));
      l.Sensor(uint16_t(page << 8 | t.value >> 8), t.value & 0xFF);
    }
  }
  return l;
}

HwList ShutterList178b(uint32_t shutter) {
  HwList l;
  return l.Sensor(0x3007, 1)
      .Sensor(0x3034, shutter & 0xFF)
      .Sensor(0x3035, (shutter >> 8) & 0xFF)
      .Sensor(0x3036, (shutter >> 16) & 1)
      .Sensor(0x3007, 0);
}

HwList SensorCropList178b(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool full_area) {
  HwList bridge;
  uncooled_c::SensorCropRows1457(bridge, full_area ? 1 : 0, w, h, x, y);
  return SensorRowsOfBridge(bridge.triples(), false);
}

Exposure178b CountBack178b(uint32_t time_us, uint32_t lines, uint32_t line_length, uint32_t precise,
                           uint32_t min_frame) {
  Exposure178b e;
  e.ticks = uint32_t(SplitTicks(TicksOf(double(time_us), kClock178b)).value);
  e.rate_frame = uncooled_a::PreciseFrameLines(kClock178b, line_length, precise, min_frame);
  const uncooled_a::ShutterTiming s =
      uncooled_a::CountBackLines(std::max(lines, 1u), e.rate_frame, kShutterMargin178b, kCountBackMargin178b);
  e.lines = s.lines;
  e.frame = s.frame;
  e.shutter = s.shutter;
  return e;
}

uint64_t BurstTime178b(uint32_t line_length, uint32_t frame, uint16_t burst_count) {
  const unsigned __int128 lines = static_cast<unsigned __int128>(burst_count) * frame + kBurstLines178b;
  const unsigned __int128 clocks = lines * line_length;
  return clocks > kMaxTicks48 ? kMaxTicks48 : uint64_t(clocks);
}

// ---- Camera 1386: arithmetic -----------------------------------------------------------------

const FrameRow& FrameRowOf(const Row1386& /*row*/) { return kFrame1386; }

HwList SensorTableA1386() { return SensorRowsOfBridge(uncooled_c::StartTableA1457(), false); }
HwList SensorTableB1386() { return SensorRowsOfBridge(uncooled_c::StartTableB1457(), false); }
HwList SensorTableC1386() { return HwList().Append(kTableC1386); }
HwList SensorTableD1386() { return HwList().Append(kTableD1386); }

uint32_t ExposureLines1386(uint32_t time_us, uint32_t line_length) {
  if (line_length == 0) return 1;
  const double offset = double(uint32_t(double(line_length) / 112.5));
  const double lines = (double(time_us) * kClock178b - offset) / double(line_length);
  if (!(lines >= 1.0)) return 1;
  return lines >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(lines);
}

Exposure178b ExposureOf1386(const ExposureInputs1386& in) {
  Exposure178b e = CountBack178b(in.time_us, ExposureLines1386(in.time_us, in.line_length), in.line_length,
                                 in.precise, in.min_frame);
  e.period = BurstTime178b(in.line_length, e.frame, in.burst_count);
  return e;
}

HwList TimingList1386(const Exposure178b& e) {
  const TickWords period = SplitTicks(e.period, TickWidth::k48);
  HwList l;
  return l.Fpga(0x4000, e.frame >> 16)
      .Fpga(0x5000, e.frame & 0xFFFF)
      .Fpga(0xEC05, e.ticks >> 16)
      .Fpga(0xEC06, e.ticks & 0xFFFF)
      .Fpga(0xEC42, e.shutter & 0xFFFF)
      .Fpga(0xEC24, period.top)
      .Fpga(0xEC29, period.high)
      .Fpga(0xEC25, period.low);
}

HwList GainList178b(uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(kTenthDb0142Gain, gain_percent);
  HwList l;
  return l.Sensor(0x3007, 1).Sensor(0x301F, code & 0xFF).Sensor(0x3020, code >> 8).Sensor(0x3007, 0);
}

uint32_t BaseLine1386(bool usb3) { return usb3 ? 420 : 632; }

HwList SensorWindowList1386(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return SensorCropList178b(4 * w, 4 * h, 4 * x, 4 * y, false);
}

HwList OutputList1386(uint32_t w, uint32_t h) {
  HwList l;
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, 0).Fpga(0xA800, 2);
}

Window1386 RoiWindow1386(const RoiRect& rect) {
  const RoiRect g = RegionOrFrame(rect, kWidth1386, kHeight1386);
  return {uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), kWidth1386 - uint32_t(g.right), uint32_t(g.top)};
}

// ---- Camera 1386: driver ----------------------------------------------------------------------

CPid1386::CPid1386(const Row1386& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid1386>(FrameRowOf(row), model, config, path) {
  m_device = &Port();
  m_clock_factor = kIoLine1386.ticks_per_us;
  m_trigger_source = kIoLine1386.software_source;
}

CPid1386::~CPid1386() = default;

uint32_t CPid1386::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

HRESULT CPid1386::SendSensorBulk(const HwList& list) {
  const std::vector<uint16_t> pairs = cooled_a::HostPairsOf(list);
  if (pairs.empty()) return S_OK;
  return bWriteSonyI2CBulk(Port(), uint32_t(pairs.size() * 2), pairs.data());
}

// ---- Start, stop --------------------------------------------------------------------------------

HRESULT CPid1386::InitSensor() {
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr) || FAILED(hr = SendSensorBulk(SensorTableA1386()))) return hr;
  win::SleepMs(5);
  if (FAILED(hr = SendSensorBulk(SensorTableB1386()))) return hr;
  win::SleepMs(5);
  if (FAILED(hr = SendSensorBulk(SensorTableC1386()))) return hr;
  (void)WriteRegister(this, 0x2000, 0);
  (void)SendSensorBulk(SensorTableD1386());
  WriteWindow(kWidth1386, kHeight1386, 0, 0);
  return StartTail178b(*this, Trigger());
}

void CPid1386::ShutdownCamera() { Standby178b(*this); }

// ---- Window, frame memory, bandwidth, depth -----------------------------------------------

void CPid1386::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendSensorBulk(SensorWindowList1386(w, h, x, y));
  (void)SendBulkPairs(OutputList1386(w, h));
  (void)WriteFrameMemory(w, h);
}

HRESULT CPid1386::WriteFrameMemory(uint32_t w, uint32_t h) {
  return uncooled_d::ConfigDdrFrames4(Port(),
                                      {.width = uint16_t(w),
                                       .height = uint16_t(h),
                                       .deep = PlbIsHighDepth(),
                                       .realtime = m_realtime != 0,
                                       .fpga_version = m_version,
                                       .ring_from = 0},
                                      m_ring_period);
}

// The line-length write is not answered (the camera keeps the line it has, and the
// driver counts with the new one only once the frame rate is applied again).
HRESULT CPid1386::SetBandwidth(uint8_t percent, bool apply) {
  const uint32_t h = window_height();
  m_min_frame.store(4 * h + kBlanking1386, std::memory_order_relaxed);
  (void)WriteFrameMemory(window_width(), h);
  const uint32_t base = BaseLine1386(Usb3());
  m_reference_line.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x8000, uint16_t(l));
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

void CPid1386::SetHighBitDepth(bool /*deep*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }

HRESULT CPid1386::SetRealtime(uint8_t mode) { return uncooled_d::DdrRealtimeByPeriod(Port(), mode, m_ring_period); }

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CPid1386::SetExpoTimeInternal(uint32_t time) {
  const Exposure178b e = ExposureOf1386({.time_us = time,
                                         .line_length = line_length(),
                                         .precise = m_precise,
                                         .min_frame = min_frame(),
                                         .burst_count = m_burst_count});
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, m_precise,
               line_length());
  const HRESULT hr = SendSensorBulk(ShutterList178b(e.shutter));
  if (FAILED(hr)) return hr;
  return SendBulkPairs(TimingList1386(e));
}

HRESULT CPid1386::SetExpoGainInternal(uint16_t gain) { return SendSensorBulk(GainList178b(gain)); }

uint32_t CPid1386::GetMaxFrameRate() { return uncooled_d::MaxFrameRate270M(min_frame(), line_length()); }

uint32_t CPid1386::GetMinFrameRate() { return uncooled_d::MinFrameRate270M(reference_line_length()); }

// ---- Trigger -------------------------------------------------------------------------------------

HRESULT CPid1386::SetBurstCount(uint16_t count) {
  const HRESULT hr = KeepBurstCount178b(*this, kIoLine1386.frames, count);
  return FAILED(hr) ? hr : CallExpoProcTime();
}

// Under the legacy stop, lifted whatever a step answered.
void CPid1386::SetTriggerMode(uint8_t /*previous*/) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)bLegacyInit(0);
  win::SleepMs(10);
  if (mode == 0) {
    (void)TriggerSwitch178b(*this, false);
  } else if (mode == 1) {
    (void)TriggerSwitch178b(*this, true);
    (void)CIoUsb::SetTriggerSource(kIoLine1386.software_source);
  } else if (mode == 2) {
    (void)TriggerSwitch178b(*this, true);
  }
  (void)DdrFlush();
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

HRESULT CPid1386::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, kIoLine1386, count); }

// ---- Region -------------------------------------------------------------------------------------

RoiRect CPid1386::AlignRoi(const RoiRect& rect) {
  return AlignRegion(rect, kRoiGrid1386, int32_t(kWidth1386), int32_t(kHeight1386));
}

// The horizontal offset counts from the right edge; the line length and frame rate follow
// the new window.
void CPid1386::WriteRoiRegisters(const RoiRect& rect) {
  const Window1386 w = RoiWindow1386(rect);
  WriteWindow(w.w, w.h, w.x, w.y);
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_e
