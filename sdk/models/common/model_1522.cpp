/*
 * Turns camera settings into ordered register lists and sends them to the sensor and FPGA. The
 * free functions compute lists and numbers from their arguments without touching hardware; the
 * CModel1522 methods feed them the stored state and send the result. Resolution, window, pixel
 * format and bandwidth feed SetFrameTiming4, which stores the shortest frame and the line length
 * in atomics. SetExpoTimeInternal reads those values back, so frame timing has to be current
 * before an exposure is computed. For the same reason a new resolution is stored before its
 * readout mode and window are written.
 */
#include "models/common/model_1522.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "base/sensor/sensor_temperature.h"
#include "models/frame/roi_align.h"
#include "models/common/io_family_sensor_controls.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/model_150f.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

using uncooled_a::Hold;
using uncooled_a::Page;

namespace {

// Keeps the tables below short. B(2, 0x89, 0x16) stands for register 0x1002 with the value 0x8916,
// the same form as the raw 0x1002 writes in InitSensor and SwitchStill.
constexpr HwTriple B(uint8_t page, uint8_t address, uint8_t data) { return BridgeTriple(page, address, data); }

constexpr HwTriple kClocks1522[] = {B(2, 0x89, 0x16), B(2, 0x8A, 0x00), B(2, 0x8B, 0x16), B(2, 0x8C, 0x00)};

// Sent before the readout mode and the first exposure, so later writes win where they share an
// address: page 2 0x10 here is also the low byte of the frame length in ExposureList1522.
constexpr HwTriple kSetup1522[] = {
    B(2, 0x01, 0xD0),    B(2, 0x02, 0xAA),    B(2, 0x0C, 0x01),    B(2, 0x10, 0xE2),    B(2, 0x16, 0x01),
    B(2, 0x18, 0x01),    B(2, 0x79, 0x08),    B(2, 0x90, 0x0A),    B(2, 0x94, 0x0A),    B(2, 0x98, 0x0A),
    B(2, 0x9E, 0x08),    B(2, 0xA0, 0x06),    B(2, 0xAF, 0x0C),    B(3, 0x65, 0x40),    B(3, 0x66, 0x00),
    B(4, 0x26, 0x03),    B(7, 0x18, 0x78),    B(7, 0x19, 0x0C),    B(0x0F, 0x70, 0x1E), B(0x0F, 0x71, 0x00),
    B(0x0F, 0x72, 0x67), B(0x0F, 0x73, 0x01), B(0x0F, 0x74, 0x1E), B(0x0F, 0x75, 0x00), B(0x0F, 0x76, 0x67),
    B(0x0F, 0x77, 0x01), B(0x12, 0x02, 0x20), B(0x12, 0x03, 0x55), B(0x12, 0x17, 0x03), B(0x12, 0x1E, 0x03),
    B(0x12, 0x3D, 0x24), B(0x12, 0x40, 0x09), B(0x12, 0x41, 0x6A), B(0x12, 0x4A, 0xC0), B(0x12, 0x56, 0x18),
    B(0x12, 0x94, 0x06)};
static_assert(std::size(kSetup1522) == 36);

constexpr HwTriple kTiming1522[] = {B(2, 0x05, 0x10), B(2, 0x0E, 0x00), B(2, 0x1C, 0x10), B(4, 0x54, 0x10),
                                     B(4, 0x55, 0x00), B(4, 0x12, 0x09), B(2, 0x36, 0xF0)};

// The second entry is a pause of 10 ms and not a register write, so the rows must keep this order.
constexpr HwTriple kRun1522[] = {B(2, 0x00, 0x00), {kTargetWait, kTargetWait, 10}, B(2, 0x0A, 0x00),
                                 {kTargetFpga, 0xEE00, 1}};

// The readout mode words of each resolution: page 2 0x0D, page 5 0x00, 0x0400, 0x0D00.
struct ReadoutRow1522 {
  // The two binned rows hold the same sensor bytes and differ in the FPGA words alone, so going
  // from 2 x 2 to 4 x 4 changes nothing in the sensor's mode. The row index is the resolution
  // number.
  uint8_t sensor_mode, window_mode;
  uint16_t binning, mode_word;
};
constexpr ReadoutRow1522 kReadout1522[] = {{0x00, 0x03, 0, 0}, {0x11, 0x00, 1, 0}, {0x11, 0x00, 2, 1}};

HwList& Page2Bytes3(HwList& l, uint8_t first, uint32_t v) {
  // Low byte first at rising addresses: 3042 (0x000BE2) at 0x10 becomes E2, 0B, 00. Bits above the
  // 24th are dropped.
  for (uint8_t i = 0; i < 3; ++i) Page(l, 2, uint8_t(first + i), (v >> (8 * i)) & 0xFF);
  return l;
}

bool Binned1522(uint8_t resolution) { return resolution != 0; }

}  // namespace

Packing1522 PackingOf1522(uint8_t pixel_format) {
  if (pixel_format == kFormatRaw12Pack) return Packing1522::kPacked12;
  return pixel_format == 0 ? Packing1522::kOneByte : Packing1522::kTwoBytes;
}

// ---- Exposure ---------------------------------------------------------------------------

Exposure1522 ExposureOf1522(const ExposureInputs1522& in) {
  Exposure1522 e;
  const uint32_t t = in.time_us;
  // The zero test keeps the unsigned t - 1 from wrapping. For example, 10 us gives an offset of 9
  // and 1 us of exposure, and 10000 us gives 14 and 9986.
  e.offset_us = t >= 14 ? 14 : (t == 0 ? 0 : t - 1);
  const uint32_t d = t >= 14 ? t - 14 : 1;
  // With a line length of 1041, 9986 us is 9986 x 74.25 / 1041 = 712 lines. 1 us rounds to 0 lines
  // and is raised to 1.
  e.lines = std::max<uint32_t>(uncooled_a::RoundedLines(d, kLineClock1522, in.line_length), 1);
  e.exposure_ticks = TicksOf(d, in.io_clock);
  e.offset_ticks = TicksOf(e.offset_us, in.io_clock);
  const uint32_t rate_frame = std::max(FrameLines({.numerator = kFrameNumerator1522,
                                                   .line_length = in.line_length,
                                                   .precise = in.precise,
                                                   .min_frame = in.vmax_min}),
                                       in.vmax_min);
  // The sum is widened to 64 bits so that a huge line count cannot wrap and pass as short. With a
  // frame of 3042 lines, 712 lines fit and the shutter goes to 3042 - 712 = 2330.
  if (uint64_t(e.lines) + 8 < rate_frame) {
    e.frame_lines = rate_frame;
    e.shutter_line = rate_frame - e.lines;
  } else {
    // The exposure now sets the frame length: 5000 lines give a frame of 5008 with the shutter at
    // 8, so frame less shutter is still the exposure. At the 24-bit cap that equality ends and the
    // exposure is cut short.
    e.frame_lines = uint32_t(std::min<uint64_t>(uint64_t(e.lines) + 8, kMaxFrameLines1522));
    e.shutter_line = 8;
  }
  // FPGA ticks per sensor line clock, 50 / 74.25 or about 0.673. It converts line counts to the
  // FPGA's time base.
  const double k_per_p = in.io_clock / kLineClock1522;
  const double readout = double(TicksOf(double(in.line_length) * in.trigger_frame_lines * k_per_p, 1.0));
  const double min_wait = double(TicksOf(double(in.line_length) * 11 * k_per_p, 1.0));
  const double exposure = double(t) * in.io_clock;
  // The test makes the subtraction positive before it is taken. With 1041 clocks a line and 3042
  // lines the readout is about 2,132,000 ticks; an exposure of 10000 us takes 500,000 of them,
  // leaving a wait of about 1,632,000. A long exposure falls back to 11 lines, about 7,700 ticks.
  e.wait_ticks = readout > min_wait + exposure ? TicksOf(readout - exposure, 1.0) : uint64_t(min_wait);
  return e;
}

HwList ExposureList1522(const Exposure1522& e) {
  HwList l;
  // Shutter line and frame length take six byte writes. The hold around them keeps the sensor from
  // running on a mix of old and new bytes.
  Hold(l, true);
  Page2Bytes3(l, 0x8D, e.shutter_line);
  Page2Bytes3(l, 0x10, e.frame_lines);
  Hold(l, false);
  return uncooled_a::AppendEngineTiming(
      l, kIoLine1522,
      {.exposure_ticks = e.exposure_ticks, .offset_ticks = e.offset_ticks, .readout_ticks = e.wait_ticks});
}

uint64_t SequencerTicks1522(uint32_t time_us, double io_clock) {
  // Comparing before subtracting avoids unsigned wrap: 100 us gives 97 us or 4850 ticks at 50 a
  // microsecond, while 0 to 3 us give 1 us or 50 ticks.
  return TicksOf(time_us > 3 ? time_us - 3 : 1, io_clock);
}

// ---- Window, frame memory, frame timing --------------------------------------------------

HwList SensorWindow3List(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  // At full frame the sensor itself moves the window, so x and y go to it and the FPGA crop start
  // stays fixed. Binned, the sensor window is left alone and the FPGA does the cropping.
  if (!Binned1522(resolution)) {
    uncooled_a::SensorWindow5(l, w, h, x, y);
    return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, 2).Fpga(0x0B00, 10);
  }
  // Widths and column starts go to the FPGA in units of four pixels. For x = 16, y = 4 the crop
  // start is (5, 14) in 2 x 2 and (4, 8) in 4 x 4.
  l.Fpga(0x0800, w / 4).Fpga(0x0900, h);
  if (resolution == 1) return l.Fpga(0x0A00, x / 4 + 1).Fpga(0x0B00, y + 10);
  return l.Fpga(0x0A00, x / 4).Fpga(0x0B00, y + 4);
}

HwList ReadoutModeList1522(uint8_t resolution) {
  // A resolution number past the table takes the last row, so the index stays in range.
  const ReadoutRow1522& r = kReadout1522[std::min<size_t>(resolution, std::size(kReadout1522) - 1)];
  HwList l;
  Page(l, 2, 0x0D, r.sensor_mode);
  Page(l, 5, 0x00, r.window_mode);
  return l.Fpga(0x0400, r.binning).Fpga(0x0D00, r.mode_word).Fpga(0x0E00, 0);
}

DdrFrames1522 DdrFramesOf1522(uint32_t w, uint32_t h, Packing1522 packing, bool realtime) {
  DdrFrames1522 f;
  // The pixel count is widened first, so the byte and bit products below cannot overflow 32 bits.
  const uint64_t n = uint64_t(w) * h;
  const uint64_t bytes = packing == Packing1522::kPacked12 ? 3 * n / 2 : packing == Packing1522::kOneByte ? n : 2 * n;
  f.ring = FrameRing(bytes);
  // Realtime mode writes a ring count of 0, but f.ring.depth keeps the computed depth, which
  // ConfigDdrFrames stores for SetRealtime.
  f.ring_list.Fpga(0xEF00, packing == Packing1522::kPacked12 ? 1 : 3)
      .Fpga(0xB600, realtime ? 0 : f.ring.depth)
      .Fpga(0xB800, f.ring.slot_bytes & 0xFFF8)
      .Fpga(0xBA00, f.ring.slot_bytes >> 16)
      .Fpga(0xBC00, f.ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, f.ring.ring_bytes >> 16);
  // The frame is counted in units of 16 bytes, plus 4, then split into groups of 64 units (high)
  // and the rest (c). The 512 bits added in the packed branch are those same 4 units.
  uint64_t high = 0, c = 0;
  if (packing == Packing1522::kPacked12) {
    const uint64_t bits = 12 * n;
    high = (bits + 512) / 8192;
    c = (bits / 128 + 4) % 64 + (bits % 128 != 0 ? 1 : 0);
  } else {
    const uint64_t m = (packing == Packing1522::kOneByte ? n / 16 : n / 8) + 4;
    high = m / 64;
    c = m % 64;
  }
  // The remainder goes in the upper byte of the first word and the group count is split over the
  // other two. A packed 4096 x 3000 frame has 147,456,000 bits, so high = 18000 and c = 4, giving
  // 0x0400, 18000, 0.
  f.blocks = {uint16_t(c << 8), uint16_t(high & 0xFFFF), uint16_t(high >> 16)};
  return f;
}

// A smaller region shortens the frame at full resolution alone: 3000 rows give 3042 lines and 1000
// rows give 1042, while a binned frame keeps its length whatever the region.
uint32_t MinFrame1522(uint8_t resolution, uint32_t window_h) { return Binned1522(resolution) ? 1538 : window_h + 42; }

uint32_t TriggerFrameLines1522(uint8_t resolution, uint32_t window_h) {
  return Binned1522(resolution) ? 1558 : window_h + 42;
}

// On USB 3 the packing decides and the depth flag is ignored; on USB 2 it is the reverse. With
// 1041 clocks and 3042 lines, 74.25 MHz amounts to about 23.4 frames a second.
uint32_t LineLengthBase1522(bool usb3, uint8_t resolution, Packing1522 packing, bool deep) {
  if (usb3) {
    if (Binned1522(resolution) || packing == Packing1522::kOneByte) return 1041;
    return packing == Packing1522::kPacked12 ? 1250 : 1595;
  }
  const uint32_t base = Binned1522(resolution) ? 4404 : 9132;
  return deep ? 2 * base : base;
}

HwList LineLengthList1522(uint32_t line_length) {
  HwList l;
  Hold(l, true);
  Page(l, 2, 0x14, line_length & 0xFF);
  Page(l, 2, 0x15, (line_length >> 8) & 0xFF);
  return Hold(l, false);
}

HwList TriggerSyncList1522(bool on) {
  HwList l;
  // The trigger operation bit changes while the sensor is in standby and stopped. The call
  // therefore interrupts a running sensor and leaves it running again.
  Page(l, 2, 0x00, 1);
  Page(l, 2, 0x0A, 1);
  Page(l, 2, 0x0B, on ? 1 : 0);
  Page(l, 2, 0x00, 0);
  l.Wait(5);
  Page(l, 2, 0x0A, 0);
  return l.Fpga(kIoLine1522.trigger_mode, on ? 1 : 0);
}

// ---- Start-up ------------------------------------------------------------------------------

std::span<const HwTriple> StartClocks1522() { return kClocks1522; }
std::span<const HwTriple> StartSetup1522() { return kSetup1522; }
std::span<const HwTriple> StartTiming1522() { return kTiming1522; }
std::span<const HwTriple> StartRun1522() { return kRun1522; }

// ---- Driver --------------------------------------------------------------------------------

const Row1522 kCModel1522{.frame = [] {
  // A copy of the frame row, so the caps set here do not reach the shared one. The timing and run
  // spans stay empty, which makes InitSensor use this camera's own groups.
  FrameRow f = RequireFrameRow("CModel1522");
  f.caps = kCaps1522;
  return f;
}()};

// The base takes row.frame because m_row is not bound until the bases are built. m_row is a
// reference, so the row must outlive the camera.
CModel1522::CModel1522(const Row1522& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel1522>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_row.frame.io_clock;
  // The default source, which InitSensor sends when the camera starts in a trigger mode.
  m_trigger_source = kIoLine1522.software_source;
}

CModel1522::~CModel1522() = default;

uint32_t CModel1522::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

// ---- Start, stop, still ---------------------------------------------------------------------

// The sensor in standby, the depth word, the set-up groups, the readout mode with its
// window, run; in a trigger mode the sensor triggered with the stored source. A failed
// standby, depth word or group ends the start with its code.
HRESULT CModel1522::InitSensor() {
  win::SleepMs(10);
  HRESULT hr = WriteRegister(this, 0x1002, 0x0001);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  // Timing and run can be replaced by the row; the clock and set-up groups are common to cameras
  // on this design.
  const std::span<const HwTriple> timing = m_row.timing.empty() ? StartTiming1522() : m_row.timing;
  for (const std::span<const HwTriple> group : {StartClocks1522(), StartSetup1522(), timing}) {
    if (FAILED(hr = Send(HwList().Append(group)))) return hr;
  }
  // Comes before the run group so that window, ring and line length are in place when the sensor
  // starts.
  WriteReadoutMode();
  if (FAILED(hr = Send(HwList().Append(m_row.run.empty() ? StartRun1522() : m_row.run)))) return hr;
  if (FAILED(hr = AfterRun())) return hr;
  if (Trigger()) {
    // SetTriggerSync takes the sensor through standby and runs it again, so it follows the normal
    // run, and the mixed flag and source are written after it.
    win::SleepMs(20);
    (void)SetTriggerSync(true);
    if (FAILED(hr = WriteRegister(this, kIoLine1522.mixed, IoLineMixed() ? 1 : 0))) return hr;
    if (FAILED(hr = CIoUsb::SetTriggerSource(m_trigger_source))) return hr;
  }
  return DdrFlush();
}

void CModel1522::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, StopForm(m_frame.stop_form));
}

HRESULT CModel1522::SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag) {
  // Stored first, because the mode, window, line length and shortest frame below are all derived
  // from the current resolution.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
  WriteReadoutMode();
  (void)SetFrameTiming4(m_bandwidth, false);
  (void)CallExpoProcBoth();
  (void)WriteRegister(this, 0x1002, 0x0000);
  // The same 10 ms between leaving standby and running as in the run group.
  win::SleepMs(10);
  (void)WriteRegister(this, 0x1002, 0x0A00);
  StillEnd(still, flag);
  return DdrFlush();
}

const OstrelResolution& CModel1522::ResolutionRow() const {
  // An out-of-range resolution falls back to the first row, so the reference returned is to a real
  // table entry.
  const auto& res = Cam::m_model->info.res;
  return res[Resolution() < std::size(res) ? Resolution() : 0];
}

HRESULT CModel1522::SetTriggerSync(bool on) { return Send(TriggerSyncList1522(on)); }

// ---- Readout mode, window, frame memory, frame timing ------------------------------------------

HwList CModel1522::ReadoutModeList() const { return ReadoutModeList1522(Resolution()); }

HwList CModel1522::WindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y) const {
  return SensorWindow3List(Resolution(), w, h, x, y);
}

uint32_t CModel1522::LineLengthBase() const {
  return LineLengthBase1522(Usb3(), Resolution(), Packing(), PlbIsHighDepth());
}

void CModel1522::WriteReadoutMode() {
  (void)Send(ReadoutModeList());
  const OstrelResolution& r = ResolutionRow();
  // Opens the window to the whole frame of the resolution; a region set earlier is replaced.
  SetSensorWindow3(r.width, r.height, 0, 0);
}

void CModel1522::SetSensorWindow3(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // The size is stored before the calls below because SetFrameTiming4 reads it back for the
  // shortest frame and the frame memory.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)Send(WindowList(w, h, x, y));
  (void)ConfigDdrFrames(w, h);
  (void)SetFrameTiming4(m_bandwidth, false);
  (void)DdrFlush();
}

HRESULT CModel1522::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const DdrFrames1522 f = DdrFramesOf1522(w, h, Packing(), Realtime());
  m_ring_count = f.ring.depth;
  (void)Send(f.ring_list);
  HRESULT hr = S_OK;
  const uint16_t regs[] = {0x5A00, 0x5C00, 0x5E00};
  for (size_t i = 0; i < std::size(regs); ++i) hr = WriteRegister(this, regs[i], f.blocks[i]);
  return hr;
}

HRESULT CModel1522::SetFrameTiming4(uint8_t percent, bool reapply) {
  // Computed from the stored window and resolution, and kept for the next exposure and for
  // GetMaxFrameRate.
  m_vmax_min.store(MinFrame1522(Resolution(), window_height()), std::memory_order_relaxed);
  (void)ConfigDdrFrames(window_width(), window_height());
  const uint32_t base = LineLengthBase();
  // The unscaled length is kept beside the scaled one: the lower frame-rate bound uses this one,
  // the exposure and the upper bound the length for the bandwidth.
  m_line_length_base.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = Send(LineLengthList1522(l));
  if (FAILED(hr)) return hr;
  // A new line length or shortest frame changes what the same frame rate means in lines. Callers
  // that pass false, such as SwitchStill, apply the exposure themselves.
  if (reapply) (void)SetPrecise(m_precise);
  return S_OK;
}

HRESULT CModel1522::SetBandwidth(uint8_t percent, bool apply) { return SetFrameTiming4(percent, apply); }

// The stream held (no pause) while the depth word and the frame timing change.
void CModel1522::SetPixelFormat(uint8_t /*previous*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }

HRESULT CModel1522::SetRealtime(uint8_t mode) {
  // Remembered so that a later ConfigDdrFrames keeps the ring count at 0 while realtime is on.
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, m_ring_count);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CModel1522::SetExpoTimeInternal(uint32_t time) {
  const uint32_t tfl = TriggerFrameLines1522(Resolution(), window_height());
  // Calculated at each exposure from the current window and resolution, so the readout wait
  // follows a region change once the exposure is set again.
  m_trigger_frame_lines.store(tfl, std::memory_order_relaxed);
  const Exposure1522 e = ExposureOf1522({.time_us = time,
                                         .line_length = line_length(),
                                         .precise = m_precise,
                                         .vmax_min = vmax_min(),
                                         .trigger_frame_lines = tfl,
                                         .io_clock = m_clock_factor});
  return SendExposure(e);
}

HRESULT CModel1522::SendExposure(const Exposure1522& e) { return Send(ExposureList1522(e)); }

HRESULT CModel1522::SetExpoGainInternal(uint16_t gain) { return Send(uncooled_a::GainList0404(gain, kGainHold1522)); }

HRESULT CModel1522::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  return ReadSensorTemperature(Port(), temperature, kOnChipTemperature1002);
}

// Uses the line length in force, so the upper bound falls when a lower bandwidth lengthens the
// line.
uint32_t CModel1522::GetMaxFrameRate() { return MaxPreciseOf(kFrameNumerator1522, vmax_min(), line_length()); }

uint32_t CModel1522::GetMinFrameRate() { return MinPreciseOf(kFrameNumerator1522, line_length_base(), 16777214); }

// ---- Trigger, sequencer ------------------------------------------------------------------------

// Trigger mode left and entered again with a count of 1 after 50 ms.
HRESULT CModel1522::IoLineRearm() { return uncooled_a::RearmIoLine(*this, *this, 50); }

void CModel1522::SetTriggerMode(uint8_t /*previous*/) {
  // The new mode is already stored when this is called, so the previous one is not needed. The
  // stream is paused around the change; a mode above 2 gets the pause and nothing else.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    (void)DdrFlush();
    (void)uncooled_a::LeaveTriggerWritesIoLine(*this, kIoLine1522);
    (void)CallExpoProcBoth();
    (void)SetTriggerSync(false);
  } else if (mode == 1 || mode == 2) {
    uncooled_a::EnterTriggerModeIoLine(*this, kIoLine1522, mode);
    (void)CallExpoProcBoth();
    (void)DdrFlush();
    win::SleepMs(10);
  }
  (void)Pause(0);
}

HRESULT CModel1522::SoftwareTrigger(uint16_t count) {
  return uncooled_a::TriggerFramesIoLine(*this, kIoLine1522, count);
}

HRESULT CModel1522::SetSequencerNumber(uint32_t count) {
  return uncooled_a::SetSequencerIoLine(*this, kIoLine1522, uint8_t(count & 0xFF));
}

HRESULT CModel1522::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return Send(uncooled_a::SequencerExposureList(kIoLine1522, step, SequencerTicks1522(time, m_clock_factor)));
}

HRESULT CModel1522::SetSequencerGain(uint32_t step, uint32_t gain) {
  // Saturates instead of wrapping: 70000 is sent as 65535.
  return Send(uncooled_a::SequencerGainList(kIoLine1522, step, std::min<uint32_t>(gain, 0xFFFF)));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel1522::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = ResolutionRow();
  // Limits come from the current resolution, so they are in output pixels. Widths in steps of 16
  // divide evenly by the 4 in SensorWindow3List.
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, int32_t(r.width),
                     int32_t(r.height));
}

// All zero: the whole frame of the resolution.
void CModel1522::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& r = ResolutionRow();
  const RoiRect g = RegionOrFrame(rect, r.width, r.height);
  // SetSensorWindow3 already sets the frame timing, but without the frame rate. The call after it
  // repeats the timing and applies the rate against the new shortest frame.
  SetSensorWindow3(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), uint32_t(g.top));
  (void)SetFrameTiming4(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_c
