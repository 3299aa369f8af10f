/*
 * Builds the register lists of camera 14F9 and sends them in the order the camera needs. Free
 * functions turn time, gain, depth and window into lists, and the driver feeds them from its
 * stored state. Changes run downhill: a readout mode sets a window, the window sets the frame
 * memory and the line length, and the line length sets the precise rate and with it the exposure.
 * Window size, line length and shortest frame are therefore stored before the steps that read
 * them. Many writes on this path drop their result, while start-up and trigger switching stop at
 * the first failed step.
 */
#include "models/uncooled_d/model_14f9.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/sensor/isp_registers.h"
#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/frame/gain_codes.h"
#include "models/common/step_chain.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_d {

namespace {

constexpr HwTriple S14f9(uint16_t reg, uint16_t value) { return {kTargetSensor34, reg, value}; }
// A pause row inside a list: target and register both carry the wait mark, and the value is the
// time in milliseconds.
constexpr HwTriple kWait14f9(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }

constexpr HwTriple kTableA14f9[] = {S14f9(0x3014, 2), S14f9(0x3015, 3), kWait14f9(10)};

// Table B: the rows the camera is known to receive first and last, and between them
// placeholder trim writes into the sensor's analogue-setting range 0x3100-0x31F8 (every
// second address), which no operation of this driver writes; their values are the sensor
// maker's and not part of this description, and the simulator takes any value.
constexpr std::array<HwTriple, 5> kHeadB14f9 = {S14f9(0x3028, 0x64), S14f9(0x3029, 0x0F), S14f9(0x302A, 0x00),
                                                S14f9(0x302C, 0x74), S14f9(0x302D, 0x02)};
constexpr std::array<HwTriple, 3> kTailB14f9 = {S14f9(0x479C, 0x04), S14f9(0x47A0, 0x22), S14f9(0x4E3C, 0x07)};
// The filler takes whatever the head and tail leave: 133 - 5 - 3 = 125 rows, the last at 0x3100 +
// 2 * 124 = 0x31F8. A longer head or tail shrinks the filler, and the total stays 133.
constexpr std::array<HwTriple, 133> TableB14f9() {
  std::array<HwTriple, 133> t{};
  for (size_t i = 0; i < kHeadB14f9.size(); ++i) t[i] = kHeadB14f9[i];
  constexpr size_t kFill = 133 - kHeadB14f9.size() - kTailB14f9.size();
  for (size_t i = 0; i < kFill; ++i) t[kHeadB14f9.size() + i] = S14f9(uint16_t(0x3100 + 2 * i), 0);
  for (size_t i = 0; i < kTailB14f9.size(); ++i) t[133 - kTailB14f9.size() + i] = kTailB14f9[i];
  return t;
}
constexpr auto kTableB14f9 = TableB14f9();

// The sensor is put in standby (0x3000 = 1) for the rows between and released by the last write,
// with 20 ms to settle. The 0x3030 row is the register SetConversionGain writes, so each start
// returns it to 0.
constexpr HwTriple kTableC14f9[] = {S14f9(0x3000, 1), S14f9(0x3020, 1), S14f9(0x30DC, 3),   S14f9(0x30DD, 0x40),
                                    S14f9(0x3030, 0), S14f9(0x3000, 0), kWait14f9(20)};

struct ModeRow14f9 {
  uint16_t reg, value;
};
// Row 0 is full frame, row 1 binned. Only 0x3018, 0x301B, 0x3022 and 0x355A differ in value;
// 0x3040 comes first in one row and fifth in the other.
constexpr ModeRow14f9 kMode14f9[2][8] = {
    {{0x3040, 3}, {0x3018, 4}, {0x301B, 0}, {0x3022, 1}, {0x3023, 1}, {0x30A4, 0xAA}, {0x30A6, 0x0F}, {0x355A, 0x10}},
    {{0x3018, 0}, {0x301B, 1}, {0x3022, 0}, {0x3023, 1}, {0x3040, 3}, {0x30A4, 0xAA}, {0x30A6, 0x0F}, {0x355A, 0}}};

// Opened before and closed after a value that spans several registers, so that the sensor does not
// take up half of it.
HwList& Hold14f9(HwList& l, bool on) { return l.Sensor(0x3001, on ? 1 : 0); }

}  // namespace

Exposure14f9 ExposureOf14f9(const ExposureInputs14f9& in, uint32_t long_shutter) {
  Exposure14f9 e;
  const uint64_t l = in.line_length;
  // Rounded to the nearest line in 64 bits, as time times 72 can pass 32 bits. 10000 us at line
  // length 1000 gives (720000 + 500) / 1000 = 720 lines.
  uint64_t lines = l == 0 ? 0 : (uint64_t(in.time_us) * 72 + l / 2) / l;
  if (lines > 0xFFFFFFFFu) lines = 0;
  e.lines = std::max<uint32_t>(uint32_t(lines), 1);
  e.ticks = TicksOf(in.time_us, kClock14f9);
  const uint32_t rate = std::max(FrameLines({.numerator = kNumerator14f9,
                                             .line_length = in.line_length,
                                             .precise = in.precise,
                                             .min_frame = in.vmax_min}),
                                 in.vmax_min);
  // The comparison is strict and in 64 bits, so the sum cannot wrap. With a frame of 7200, 7193
  // lines still fit and give shutter 7; 7194 lines reach the margin and take the other branch.
  if (uint64_t(e.lines) + 6 < rate) {
    e.frame = rate;
    e.shutter = rate - e.lines;
  } else {
    // 0xFFFFFFF9 + 6 is exactly 0xFFFFFFFF, so from there on the frame is pinned instead of
    // wrapping to a tiny value.
    e.frame = e.lines >= 0xFFFFFFF9u ? 0xFFFFFFFFu : e.lines + 6;
    e.shutter = long_shutter;
  }
  return e;
}

HwList ExposureList14f9(const Exposure14f9& e, uint32_t line_length, uint32_t vmax_min) {
  HwList l;
  Hold14f9(l, true);
  // The shutter goes low byte first, with 4 bits in the third register, 20 bits in all: 0x0A0B0C
  // is sent as 0x0C, 0x0B, 0x0A.
  l.Sensor(0x3050, e.shutter & 0xFF)
      .Sensor(0x3051, (e.shutter >> 8) & 0xFF)
      .Sensor(0x3052, (e.shutter >> 16) & 0x0F);
  Hold14f9(l, false);
  const uint32_t ticks = uint32_t(std::min<uint64_t>(e.ticks, 0xFFFFFFFFu));
  const uint32_t ls = line_length * e.shutter;  // the camera's 32-bit product
  // Widened before multiplying because three registers take this product, high word first, at
  // addresses that do not run in order. 1000 * 3940 = 3940000 is sent as 0, 0x3C, 0x1EA0.
  const uint64_t f = uint64_t(line_length) * vmax_min;
  return l.Fpga(0x0500, e.frame >> 16)
      .Fpga(0x0600, e.frame & 0xFFFF)
      .Fpga(0xEC06, ticks >> 16)
      .Fpga(0xEC10, ticks & 0xFFFF)
      .Fpga(0xEC30, ls >> 16)
      .Fpga(0xEC31, ls & 0xFFFF)
      .Fpga(0xEC24, uint32_t(f >> 32))
      .Fpga(0xEC0C, uint32_t(f >> 16) & 0xFFFF)
      .Fpga(0xEC25, uint32_t(f & 0xFFFF));
}

HwList SequencerExposureList14f9(uint32_t step, const Exposure14f9& e, uint32_t line_length) {
  // Ticks are capped at 32 bits to fit two words: 10000 us is 720000 ticks, sent as 0xA and
  // 0xFC80. The step number leads the list, ahead of the values that belong to it.
  const uint32_t ticks = uint32_t(std::min<uint64_t>(e.ticks, 0xFFFFFFFFu));
  const uint32_t ls = line_length * e.shutter;
  return HwList()
      .Fpga(0xEC52, step)
      .Fpga(0xEC44, ticks >> 16)
      .Fpga(0xEC46, ticks & 0xFFFF)
      .Fpga(0xEC48, e.shutter)
      .Fpga(0xEC49, e.frame >> 16)
      .Fpga(0xEC4A, e.frame & 0xFFFF)
      .Fpga(0xEC40, ls >> 16)
      .Fpga(0xEC41, ls & 0xFFFF);
}

HwList GainList14f9(uint32_t gain_percent) {
  // Codes count 0.3 dB steps: 200 % is about 6 dB, so code 20. Eight bits go to 0x3070 and three
  // more to 0x3071.
  const uint16_t code = GainCodeOf(kThirdDbGain, gain_percent);
  HwList l;
  Hold14f9(l, true);
  l.Sensor(0x3070, code & 0xFF).Sensor(0x3071, (code >> 8) & 0x07);
  return Hold14f9(l, false);
}

// At full frame a smaller region shortens the frame and allows a higher rate: 500 rows give 904.
// Binned, the height has no effect.
uint32_t MinFrame14f9(uint8_t resolution, uint32_t window_h) { return resolution == 0 ? window_h + 404 : 3940; }

// A longer line means less data per second. USB 2 takes ten times the 8-bit USB 3 value and
// doubles it for deep samples; on USB 3 the binned deep value is 350, not twice 286, so it cannot
// be derived by doubling.
uint32_t LineLengthBase14f9(bool usb3, uint8_t resolution, bool deep) {
  if (usb3) return resolution == 0 ? (deep ? 1360 : 680) : (deep ? 350 : 286);
  const uint32_t base = resolution == 0 ? 6800 : 2860;
  return deep ? 2 * base : base;
}

HwList ReadoutMode14f9(uint8_t resolution) {
  HwList l;
  for (const ModeRow14f9& r : kMode14f9[resolution == 0 ? 0 : 1]) l.Sensor(r.reg, r.value);
  return l;
}

HwList Window14f9(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  // Binned, the sensor window is left alone and the FPGA crops, counting columns in fours. 320 x
  // 372 at (100, 50) gives width 80, height 372, start 26 and 62.
  if (resolution != 0) return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, (x + 4) >> 2).Fpga(0x0B00, y + 12);
  // At full frame the sensor reads 48 columns and rows more than asked, and the FPGA start is
  // fixed because the sensor window already carries the position. A width of 3536 is sent as 3584,
  // bytes 0x00 and 0x0E.
  l.SensorSplit(0x303C, x, 0x1F).SensorSplit(0x303E, w + 48, 0x1F);
  l.SensorSplit(0x3044, y, 0x1F).SensorSplit(0x3046, h + 48, 0x1F);
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, 4).Fpga(0x0B00, 0x18);
}

uint32_t RegionX14f9(uint8_t resolution, const RoiRect& region) {
  // A region from 100 to 1000 gives 3536 - 1000 = 2536. The right edge must not exceed 3536, or
  // the unsigned result wraps.
  return resolution == 0 ? uint32_t(3536 - region.right) : uint32_t(region.left);
}

std::span<const HwTriple> StartTableA14f9() { return kTableA14f9; }
std::span<const HwTriple> StartTableB14f9() { return kTableB14f9; }
std::span<const HwTriple> StartTableC14f9() { return kTableC14f9; }

// ---- Driver --------------------------------------------------------------------------------

const Row14f9& RowCPid14F9() {
  // Built once, on the first call, and shared by later ones. The looked-up row's capability bits
  // are replaced by this camera's.
  static const Row14f9 row{.frame = [] {
    FrameRow f = uncooled_c::RequireFrameRow("CPid14F9");
    f.caps = kCaps14f9;
    return f;
  }()};
  return row;
}

CPid14F9::CPid14F9(const Row14f9& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid14F9>(row.frame, model, config, path) {
  // Base members can only be assigned in the body, not in the initialiser list. The clock factor
  // turns microseconds into ticks, so a 100 us strobe delay becomes 7200.
  m_device = &Port();
  m_clock_factor = kClock14f9;
  m_trigger_source = kIoLine14f9.software_source;
}

CPid14F9::~CPid14F9() = default;

uint32_t CPid14F9::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

const OstrelResolution& CPid14F9::ResolutionRow() const {
  const auto& res = Cam::m_model->info.res;
  // An index past the table falls back to row 0, so the reference is always valid.
  return res[Resolution() < std::size(res) ? Resolution() : 0];
}

// ---- Start, stop, still ---------------------------------------------------------------------

// The clock rows, the set-up table, the depth word, the readout mode with its window,
// standby off, the processor (Bayer 4, demosaic 2), the engine's go. The first failure ends
// the start.
HRESULT CPid14F9::InitSensor() {
  StepChain c;
  c.Wait(10)
      .Then([&] { return Send(HwList().Append(kTableA14f9)); })
      .Then([&] { return Send(HwList().Append(kTableB14f9)); })
      .Then([&] { return WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0); })
      .Then([&] {
        // WriteReadoutMode returns nothing, so this step answers S_OK and the chain goes on. It
        // runs before table C, whose last write takes the sensor out of standby.
        WriteReadoutMode();
        return S_OK;
      })
      .Then([&] { return Send(HwList().Append(kTableC14f9)); })
      .Then([&] { return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 4, 2); })
      .Then([&] { return WriteRegister(this, 0xEE00, 1); });
  return c.result();
}

// In a trigger mode the sensor triggered with the stored source, else free running; then
// the engine's go. The first failure is answered.
HRESULT CPid14F9::StartSensor() {
  StepChain c;
  if (Trigger()) {
    // The trigger writer has stopped the frame source and flushed before the source is selected.
    c.Then([&] { return IoLineTriggerWriter(true); }).Then([&] { return CIoUsb::SetTriggerSource(m_trigger_source); });
  } else {
    c.Then([&] { return IoLineTriggerWriter(false); });
  }
  c.Then([&] { return WriteRegister(this, 0xEE00, 1); });
  return c.result();
}

// Only the sensor goes to standby; the frame source word 0x0100 is not written here.
void CPid14F9::ShutdownCamera() {
  (void)SendSensorPairs(HwList().Sensor(0x3000, 1).Wait(20));
}

// Standby, the new readout mode, window, ring and line length (which applies the precise
// value and so the exposure again), operating again; exposure and gain stay.
HRESULT CPid14F9::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // Set before WriteReadoutMode, because the mode rows, window, shortest frame and line length all
  // look up the resolution through m_resolution.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)SendSensorPairs(HwList().Sensor(0x3000, 1).Wait(20));
  WriteReadoutMode();
  // Only this last list decides the answer; failures in the steps before it are not reported.
  return SendSensorPairs(HwList().Wait(25).Sensor(0x3000, 0).Wait(20));
}

// ---- Readout mode, window, frame memory, bandwidth -------------------------------------------

void CPid14F9::WriteReadoutMode() {
  (void)WriteRegister(this, 0x0400, Resolution());
  (void)Send(ReadoutMode14f9(Resolution()));
  // The window goes back to the whole frame at (0, 0), so a region set earlier does not survive a
  // mode change.
  const OstrelResolution& r = ResolutionRow();
  WriteSensorWindow(r.width, r.height, 0, 0);
}

void CPid14F9::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // Stored before anything is sent, since SetBandwidth reads the height for the shortest frame and
  // both sizes for the ring.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)Send(Window14f9(Resolution(), w, h, x, y));
  (void)ConfigDdrFrames(w, h);
  (void)SetBandwidth(m_bandwidth, true);
}

// The ring rows in one list, then the line-packing word and rows one by one; the last
// write answers.
HRESULT CPid14F9::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const Ring ring = ComputeRing(RingForm::kD, {.width = w,
                                               .height = h,
                                               .deep = PlbIsHighDepth(),
                                               .realtime = m_realtime_on.load(std::memory_order_relaxed) != 0});
  // Kept for SetRealtime, which needs the count without computing the ring again; it is 0 until
  // the first window is written.
  m_ring_count = ring.count;
  (void)Send(ring.bulk);
  HRESULT hr = S_OK;
  // Empty entries are skipped; if none is filled, the answer is S_OK.
  for (const auto& pair : ring.packing) {
    if (pair) hr = WriteRegister(this, (*pair)[0], (*pair)[1]);
  }
  return hr;
}

// A refused line length is answered and the precise value left alone: the frame rate
// would otherwise be computed for a line length the camera does not have.
HRESULT CPid14F9::SetBandwidth(uint8_t percent, bool apply) {
  // The shortest frame and the ring depend on depth as well as size, so they are renewed here too:
  // SetPixelFormat calls this without writing a window.
  m_vmax_min.store(MinFrame14f9(Resolution(), window_height()), std::memory_order_relaxed);
  (void)ConfigDdrFrames(window_width(), window_height());
  const uint32_t base = LineLengthBase14f9(Usb3(), Resolution(), PlbIsHighDepth());
  m_line_length_base.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = WriteRegister(this, 0x0700, l);
  if (FAILED(hr)) return hr;
  // With apply false the caller sets the precise rate itself; until then the exposure registers
  // still match the old line length.
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The stream paused and the frame source stopped while the depth changes.
void CPid14F9::SetPixelFormat(uint8_t /*previous*/) {
  (void)Pause(1);
  (void)WriteRegister(this, 0x0100, 0);
  (void)WriteRegister(this, 0xB200, 1);
  // 0xB200 stays at 1 across the stream reset, the depth word and the new bandwidth, and goes back
  // to 0 only when they are done. The stream resumes 5 ms after that.
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0100, 0xFFFF);
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
  win::SleepMs(5);
  (void)Pause(0);
}

HRESULT CPid14F9::SetRealtime(uint8_t mode) {
  // Remembered so that the next ring computation, for a new window or depth, keeps the mode.
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, m_ring_count);
}

HRESULT CPid14F9::SetConversionGain(int32_t mode) { return WriteSonyI2C(this, 0x3030, mode != 0 ? 1 : 0); }

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

Exposure14f9 CPid14F9::ExposureFor(uint32_t time, uint32_t long_shutter) const {
  return ExposureOf14f9({.time_us = time, .line_length = line_length(), .precise = m_precise, .vmax_min = vmax_min()},
                        long_shutter);
}

HRESULT CPid14F9::SetExpoTimeInternal(uint32_t time) {
  return Send(ExposureList14f9(ExposureFor(time, 8), line_length(), vmax_min()));
}

HRESULT CPid14F9::SetExpoGainInternal(uint16_t gain) { return Send(GainList14f9(gain)); }

// Uses the current line length and shortest frame, so bandwidth, depth, resolution and region
// height all move this bound.
uint32_t CPid14F9::GetMaxFrameRate() { return MaxPreciseOf(kNumerator14f9, vmax_min(), line_length()); }

// Uses the line length at 100 % and the longest frame, so the bandwidth percentage does not move
// this bound.
uint32_t CPid14F9::GetMinFrameRate() { return MinPreciseOf(kNumerator14f9, line_length_base(), 0xFFFFFFFEu); }

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CPid14F9::IoLineTriggerWriter(bool on) {
  StepChain c;
  if (on) {
    // Going on, the source stops before the flush so that no new frame lands in the emptied
    // memory. Going off, the flush comes before the source restarts, so old frames do not lead the
    // stream.
    c.Then([&] { return WriteRegister(this, 0x0100, 0); }).Then([&] { return DdrFlush(); });
  } else {
    c.Then([&] { return DdrFlush(); }).Then([&] { return WriteRegister(this, 0x0100, 0xFFFF); });
  }
  c.Then([&] { return WriteRegister(this, kIoLine14f9.trigger_mode, on ? 1 : 0); });
  return c.result();
}

HRESULT CPid14F9::IoLineRearm() { return uncooled_a::RearmIoLine(*this, *this, 50); }

void CPid14F9::SetTriggerMode(uint8_t /*previous*/) {
  // The new mode must already be in m_trigger_mode; the argument is the old one and is ignored.
  // Values other than 0, 1 and 2 only pause, flush and resume.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    (void)IoLineTriggerWriter(false);
    // The exposure is written again only when the writes that leave trigger mode succeeded.
    if (SUCCEEDED(uncooled_a::LeaveTriggerWritesIoLine(*this, kIoLine14f9))) (void)CallExpoProcBoth();
  } else if (mode == 1 || mode == 2) {
    uncooled_a::EnterTriggerModeIoLine(*this, kIoLine14f9, mode);
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(10);
}

HRESULT CPid14F9::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, kIoLine14f9, count); }

HRESULT CPid14F9::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, kIoLine14f9, mode); }

HRESULT CPid14F9::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // Sent as single writes, not as one bulk list like the normal exposure.
  return SendPairs(SequencerExposureList14f9(step, ExposureFor(time, 6), line_length()));
}

HRESULT CPid14F9::SetSequencerGain(uint32_t step, uint32_t gain) {
  (void)WriteRegister(this, kIoLine14f9.sequencer_step, step);
  // The step is selected first, since the gain register applies to the selected step. The code
  // goes whole into one register, without the hold and byte split of GainList14f9.
  return WriteRegister(this, kIoLine14f9.step_gain, GainCodeOf(kThirdDbGain, gain));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CPid14F9::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = ResolutionRow();
  // Bounded by the current resolution, so the same request can align differently when binned. At
  // full frame {100, 0, 1000, 500} becomes columns 96 to 1008, 912 wide.
  return AlignRegion(rect, kRoiGrid14f9, int32_t(r.width), int32_t(r.height));
}

// All zero: the whole frame of the resolution; x from the right edge at full frame.
void CPid14F9::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& r = ResolutionRow();
  const RoiRect g = RegionOrFrame(rect, r.width, r.height);
  // Those aligned columns give x = 3536 - 1008 = 2528. This call also renews ring, line length and
  // exposure, so a region change needs no further step.
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), RegionX14f9(Resolution(), g),
                    uint32_t(g.top));
}

}  // namespace ostrel::models::uncooled_d
