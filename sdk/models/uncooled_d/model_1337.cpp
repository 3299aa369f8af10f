/*
 * Drives the CPid1337 camera: start-up, window, line length, exposure, gain, trigger and
 * sequencer. Free functions build register lists from plain numbers, and the class fills them from
 * its current state and sends them. Most settings depend on each other in one direction: the
 * window fixes the readout lines, speed and depth fix the line length, and exposure is computed
 * from both, so a change upstream is followed by the steps after it. Window size, readout lines,
 * line length and realtime mode are kept in relaxed atomics that the later steps read back.
 */
#include "models/uncooled_d/model_1337.h"

#include <algorithm>
#include <iterator>

#include "models/frame/roi_align.h"
#include "models/common/io_family_rows.h"
#include "models/common/io_family_sequencer.h"
#include "models/common/step_chain.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_d {

namespace {

// Register lists written pair by pair (0xFFFF: a host pause of the value's milliseconds).
constexpr uint16_t kClockUp1337[] = {0x11D5, 0x1F, 0xFFFF, 150, 0x11D7, 0x20, 0xFFFF, 150,
                                     0x11D5, 0x9F, 0xFFFF, 150, 0x11C2, 0x0F, 0xFFFF, 150};
// The pauses add up to 43 ms. The list leaves 0x0100 at 0xFFFF, the value TriggerSyncList1337 uses
// for trigger off, so InitSensor has to switch to trigger mode after it, not before.
constexpr uint16_t kRun1337[] = {0x11CC, 1,    0x11CD, 4,      0x11CE, 6,    0x11CF, 0x1E, 0x11D0, 0x0E,
                                 0x11D1, 0,    0x11D2, 7,      0x11D3, 3,    0x11D4, 0x39, 0xFFFF, 3,
                                 0x1000, 0x10, 0xFFFF, 10,     0x1F04, 1,    0x0100, 0xFFFF, 0xEE00, 1,
                                 0xFFFF, 30,   0x1C00, 0,      0x1B00, 1};

}  // namespace

// The result holds only for the line length and readout lines passed in; when either changes, the
// exposure has to be computed and sent again.
ExposureResult Exposure1337(uint32_t time_us, uint32_t line_length, uint32_t readout_lines) {
  ExposureInputs in;
  in.time_us = time_us;
  in.line_length = line_length;
  in.min_frame = kMinFrame1337;
  in.window_frame = readout_lines;
  in.tick_factor = 50.0;
  return ComputeExposure(kExposure1337, in);
}

// Gain is capped before the cast to 16 bits, because a bare cast would wrap: 70000 becomes 65535
// here, not 4464.
HwList GainList1337(uint32_t gain_percent, uint8_t conversion_gain, bool low_noise) {
  return GainList(GainForm::kD2, {.gain = uint16_t(std::min<uint32_t>(gain_percent, 0xFFFF)),
                                  .conversion_gain = conversion_gain,
                                  .low_noise = low_noise});
}

// The step number goes into the list ahead of the gain code that belongs to it.
HwList SequencerGainList1337(uint32_t step, uint32_t gain_percent, bool hdr) {
  const uint16_t code = SequencerGainCode(SeqGainForm::kD2, uint16_t(std::min<uint32_t>(gain_percent, 0xFFFF)),
                                          hdr ? 2 : 0, hdr);
  return HwList().Fpga(0xEC52, step).Fpga(0xEC43, code);
}

// On gives 0x0100 = 0, then 0xEC00 = 1; off gives 0x0100 = 0xFFFF, then 0xEC00 = 0.
HwList TriggerSyncList1337(bool on) { return HwList().Fpga(0x0100, on ? 0 : 0xFFFF).Fpga(0xEC00, on ? 1 : 0); }

// Built once, on the first call, from the family's row with this camera's own caps put in; the
// reference stays valid until the program ends.
const Row1337& RowCPid1337() {
  static const Row1337 row{.frame = [] {
    FrameRow f = uncooled_c::RequireFrameRow("CPid1337");
    f.caps = kCaps1337;
    return f;
  }()};
  return row;
}

// ---- Driver --------------------------------------------------------------------------------

CPid1337::CPid1337(const Row1337& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid1337>(row.frame, model, config, path) {
  m_device = &Port();
  m_clock_factor = row.frame.io_clock;
  // A start in trigger mode before a source has been chosen thus uses the software source.
  m_trigger_source = kIoLine1337.software_source;
}

CPid1337::~CPid1337() = default;

uint32_t CPid1337::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

// An index past the table falls back to the first resolution, so callers can use the reference
// without a check.
const OstrelResolution& CPid1337::ResolutionRow() const {
  const auto& res = Cam::m_model->info.res;
  return res[m_resolution < std::size(res) ? m_resolution : 0];
}

HRESULT CPid1337::OpenDevice() {
  const HRESULT hr = uncooled_a::UncooledModel<CPid1337>::OpenDevice();
  if (FAILED(hr)) return hr;
  // Read only after the base open has succeeded. A record that is not there leaves the present
  // default in place and does not fail the open.
  const D2Records records = ReadD2Records(*this);
  if (records.hdr) SetDefHdr(records.hdr_gain, records.hdr_offset, records.hdr_threshold);
  if (records.temperature) m_temperature_offset = records.temperature_offset;
  return hr;
}

// ---- Start, stop, window, frame memory ----------------------------------------------------------

HRESULT CPid1337::InitSensor() {
  const uint8_t index = uint8_t(m_resolution);
  HRESULT hr = WriteRegister(this, 0x0400, index);
  if (FAILED(hr)) return hr;
  HwList table;
  // The table depends on low noise, which is why SetLowNoiseInternal runs the whole start-up
  // again.
  for (const ListTriple& t : D2StartupTable(PlbIsLowNoise())) table.Add({t.target, t.reg, t.value});
  if (FAILED(hr = Send(table))) return hr;
  // Four pauses of 150 ms make this step take at least 600 ms. The count is in 16-bit words,
  // unlike the bulk write below, which takes bytes.
  if (FAILED(hr = WriteRegisterList(this, kClockUp1337, uint32_t(std::size(kClockUp1337))))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  const OstrelResolution& r = ResolutionRow();
  // Writes the full frame, so a caller that wants to keep a region must write it again after
  // InitSensor.
  WriteSensorWindow(r.width, r.height, 0, 0);
  const uint16_t modes[] = {0x0D00, index, 0x0E00, 0};
  if (FAILED(hr = bWriteRegBulk(this, sizeof(modes), modes))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0C00, PlbGetCG()))) return hr;
  win::SleepMs(5);
  if (FAILED(hr = WriteRegister(this, 0x0F00, PlbIsLowNoise() ? 1 : 0))) return hr;
  if (FAILED(hr = WriteRegisterList(this, kRun1337, uint32_t(std::size(kRun1337))))) return hr;
  // The run list has just set free running, so trigger sync, then the source, are applied on top,
  // with the flush after the 5 ms pause.
  if (Trigger()) {
    if (FAILED(hr = SetTriggerSync(true))) return hr;
    if (FAILED(hr = CIoUsb::SetTriggerSource(m_trigger_source))) return hr;
    win::SleepMs(5);
    if (FAILED(hr = DdrFlush())) return hr;
  }
  return S_OK;
}

void CPid1337::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, uncooled_c::StopForm(m_frame.stop_form));
}

// The size is kept even when a write fails: the next exposure and speed use it.
void CPid1337::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Keeps the low 16 bits of each value, so 65552 would become 16.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const D2Window rows = D2WindowRows(w, h, x, y, m_resolution == 1, false);
  // Stored before the speed is applied again, because the exposure that follows a speed change
  // reads the readout lines.
  m_readout_lines.store(rows.readout_lines, std::memory_order_relaxed);
  (void)Send(rows.list);
  (void)SetSpeed(m_speed, true);
  (void)DdrFlush();
  (void)WriteRegister(this, 0x1000, 0x12);
  (void)WriteRegister(this, 0x1000, 0x10);
}

HRESULT CPid1337::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const Ring ring = ComputeRing(RingForm::kD, {w, h, PlbIsHighDepth(), m_pixel_format,
                                               m_realtime_on.load(std::memory_order_relaxed) != 0});
  // Kept for SetRealtime, which sends the count of the latest ring and does not compute one
  // itself.
  m_ring_count = ring.count;
  HRESULT hr = Send(ring.bulk);
  for (const auto& pair : ring.packing) {
    if (pair) hr = WriteRegister(this, (*pair)[0], (*pair)[1]);
  }
  return hr;
}

HRESULT CPid1337::SetRealtime(uint8_t mode) {
  // Stored first, so that the next ConfigDdrFrames computes its ring for the new mode.
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, m_ring_count);
}

// ---- Speed, depth, low noise, conversion gain ------------------------------------------------

HRESULT CPid1337::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)ConfigDdrFrames(window_width(), window_height());
  const uint32_t line = D2LineLength(level, Usb3(), m_resolution != 0, PlbIsHighDepth(), PlbIsLowNoise(), false);
  // Must be stored before the exposure is applied below, as Exposure1337 works from line_length();
  // with the old value the exposure time would be off.
  m_line_length.store(line, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x0700, uint16_t(line));
  (void)CallExpoProcBoth();
  // The results above are not looked at, so a refused write does not show here.
  return S_OK;
}

// The deep flag is not looked at: the pipeline has switched the format already.
void CPid1337::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// The argument is not used: the new state is read through PlbIsLowNoise, so it has to be set
// before this call.
HRESULT CPid1337::SetLowNoiseInternal(int32_t /*on*/) {
  (void)WriteRegister(this, 0x0100, 0);
  win::SleepMs(10);
  // Only this result is returned; the depth, region, ring and speed are still written after a
  // failure.
  const HRESULT hr = InitSensor();
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  const OstrelResolution& full = ResolutionRow();
  // Brings back the region that InitSensor replaced with the full frame; with no region set, the
  // frame itself is used.
  const RoiRect r = RegionOrFrame({m_roi_left.load(), m_roi_top.load(), m_roi_right.load(), m_roi_bottom.load()},
                                  full.width, full.height);
  WriteSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  (void)ConfigDdrFrames(window_width(), window_height());
  (void)SetSpeed(m_speed, true);
  return hr;
}

HRESULT CPid1337::SetConversionGain(int32_t gain) {
  // Only the low byte is sent, so 258 would write 2. The gain is applied again afterwards because
  // its list depends on the conversion gain.
  const HRESULT hr = WriteRegister(this, 0x0C00, uint16_t(gain & 0xFF));
  if (FAILED(hr)) return hr;
  return CallExpoProcGain();
}

// A failed read is answered and the caller's value left as it was: a dead board must not
// show a plausible temperature.
HRESULT CPid1337::GetTemperature(int16_t* temperature) {
  return ReadD2BoardTemperature(Port(), m_temperature_offset, temperature);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CPid1337::SetExpoTimeInternal(uint32_t time) {
  return Send(Exposure1337(time, line_length(), readout_lines()).list);
}

HRESULT CPid1337::SetExpoGainInternal(uint16_t gain) {
  return Send(GainList1337(gain, PlbGetCG(), PlbIsLowNoise()));
}

// Follows the current line length, so it moves with speed and depth, while the minimum below comes
// from constants alone.
uint32_t CPid1337::GetMaxFrameRate() { return MaxPreciseOf(kPreciseNumerator1337, kMinFrame1337, line_length()); }

uint32_t CPid1337::GetMinFrameRate() {
  return MinPreciseOf(kPreciseNumerator1337, kBaseLine1337, kLongestFrame1337);
}

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CPid1337::SetTriggerSync(bool on) {
  const HwList list = TriggerSyncList1337(on);
  // Goes out one register at a time and ends at the first refusal, so 0xEC00 stays as it was if
  // 0x0100 fails.
  for (const HwTriple& t : list.triples()) {
    const HRESULT hr = WriteRegister(this, t.reg, t.value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Runs a change between bLegacyInit(0) and bLegacyInit(3). The second call is outside the chain,
// so the stream is released even when the body fails. An error from the chain is returned ahead of
// one from the release.
template <class Body>
HRESULT CPid1337::WithStreamStopped(const Body& body) {
  StepChain c;
  c.Then([&] { return bLegacyInit(0); }).Wait(10).Then(body).Then([&] { return DdrFlush(); });
  const HRESULT stopped = c.result();
  const HRESULT released = bLegacyInit(3);
  win::SleepMs(10);
  if (FAILED(stopped)) return stopped;
  return FAILED(released) ? released : S_OK;
}

void CPid1337::SetTriggerMode(uint8_t /*previous*/) {
  // The new mode is taken from the member, so it must be stored before the call; the previous mode
  // plays no part.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)WithStreamStopped([&]() -> HRESULT {
    HRESULT hr = S_OK;
    // Video mode also clears the mixed and sequencer registers, which a trigger mode may have left
    // on, then applies exposure and gain again.
    if (mode == 0) {
      if (FAILED(hr = SetTriggerSync(false))) return hr;
      if (FAILED(hr = WriteRegister(this, kIoLine1337.mixed, 0))) return hr;
      if (FAILED(hr = WriteRegister(this, kIoLine1337.sequencer_on, 0))) return hr;
      return CallExpoProcBoth();
    }
    if (mode == 1) {
      if (FAILED(hr = SetTriggerSync(true))) return hr;
      return CIoUsb::SetTriggerSource(kIoLine1337.software_source);
    }
    // Mode 2 writes no trigger source here, only whether the input is mixed.
    if (mode == 2) {
      if (FAILED(hr = SetTriggerSync(true))) return hr;
      return WriteRegister(this, kIoLine1337.mixed, IoLineMixed() ? 1 : 0);
    }
    // Any other mode writes no trigger register, but the stream is still stopped, flushed and
    // released.
    return S_OK;
  });
}

// Count 0: free running, then triggered again, the stream stopped around it.
HRESULT CPid1337::IoLineRearm() {
  return WithStreamStopped([&]() -> HRESULT {
    // If switching off fails, trigger is not switched on again, but WithStreamStopped still
    // releases the stream.
    HRESULT hr = SetTriggerSync(false);
    if (FAILED(hr)) return hr;
    win::SleepMs(1);
    if (FAILED(hr = SetTriggerSync(true))) return hr;
    win::SleepMs(1);
    return S_OK;
  });
}

HRESULT CPid1337::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, kIoLine1337, count); }

HRESULT CPid1337::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, kIoLine1337, mode); }

HRESULT CPid1337::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // Uses the same tick factor and shortest frame as Exposure1337; keep the two in step. Line
  // length and readout lines are those at the time of the call.
  const SequencerTimeInputs in{.entry = step,
                               .time_us = time,
                               .tick_factor = 50.0,
                               .line_length = line_length(),
                               .precise = m_precise,
                               .min_frame = kMinFrame1337,
                               .window_frame = readout_lines(),
                               .resolution = uint8_t(m_resolution),
                               .trigger = Trigger()};
  return Send(SequencerTimeList(SequencerFormsOf(2), in));
}

HRESULT CPid1337::SetSequencerGain(uint32_t step, uint32_t gain) {
  // Conversion gain 2 counts as HDR; 0 and 1 both give the plain code.
  return Send(SequencerGainList1337(step, gain, PlbGetCG() == 2));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CPid1337::AlignRoi(const RoiRect& rect) {
  // The limits are those of the selected resolution, so the same rectangle can be aligned
  // differently after a resolution change.
  const OstrelResolution& r = ResolutionRow();
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 128, .min_height = 32}, int32_t(r.width),
                     int32_t(r.height));
}

// All zero: the whole frame of the resolution.
void CPid1337::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& r = ResolutionRow();
  const RoiRect g = RegionOrFrame(rect, r.width, r.height);
  // Turns edges into size and origin: {16, 0, 272, 32} becomes 256 x 32 at column 16, row 0.
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), uint32_t(g.top));
}

}  // namespace ostrel::models::uncooled_d
