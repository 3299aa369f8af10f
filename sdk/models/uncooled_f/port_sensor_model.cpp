#include "models/uncooled_f/port_sensor_model.h"

#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/sensor/sensor_temperature.h"
#include "models/common/family_3200_io.h"
#include "models/common/io_family_sensor_controls.h"
#include "models/common/io_family_timing.h"
#include "models/common/onboard_isp.h"
#include "models/frame/frame_math.h"
#include "models/common/model_13c6.h"
#include "models/uncooled_f/group_f_shared_1286.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {

namespace {

constexpr double kTicksPort = 50.0;

// The first `n` rows of `list`.
HwList Head(const HwList& list, size_t n) {
  return HwList().Append(std::span(list.triples()).first(std::min(n, list.triples().size())));
}

}  // namespace

CPortSensorModel::CPortSensorModel(const PortSensorRow& row, const ModelRecord* model, Implcfg* config,
                                   const std::string& path)
    : Base(row.frame, model, config, path),
      m_row(row),
      m_window_w(row.readouts[0].width),
      m_window_h(row.readouts[0].height),
      m_min_frame(row.initial_min_frame) {
  m_device = &Port();
  m_clock_factor = kTicksPort;
  m_trigger_source = row.io.software_source;
}

CPortSensorModel::~CPortSensorModel() = default;

uint32_t CPortSensorModel::GetCaps() { return CUsb::GetCaps() | CapsOfVersion(m_row.caps, m_version); }

HRESULT CPortSensorModel::SendList(const HwList& list) {
  switch (m_row.fpga) {
    case PortFpga::kPairs: return SendBulkPairs(list);
    case PortFpga::kTriples: return Send(list);
    case PortFpga::kSingles: break;
  }
  for (const HwTriple& t : list.triples()) {
    if (t.target == kTargetWait || t.reg == 0xFFFF) {
      win::SleepMs(t.value);
      continue;
    }
    if (const HRESULT hr = WriteRegister(this, t.reg, t.value); FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CPortSensorModel::SendBurst(const HwList& list) {
  return m_row.fpga == PortFpga::kTriples ? Send(list) : SendBulkPairs(list);
}

// The row's I/O block with the continuous count the capability bits give: the count
// register with the loop trigger, else the sensor's trigger mode left.
uncooled_a::IoLineRow CPortSensorModel::IoRow() {
  uncooled_a::IoLineRow io = m_row.io;
  io.continuous = (GetCaps() & kCapLoopTrigger) != 0 ? uncooled_a::ContinuousRule::kCountRegister
                                                     : uncooled_a::ContinuousRule::kLeaveTriggerMode;
  return io;
}

// ---- Step hooks ---------------------------------------------------------------------------------

uint32_t CPortSensorModel::Source(uint8_t src) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case port_step::kSrcMode: return mode;
    case port_step::kSrcEnter: return (mode == 1 || mode == 2) && m_previous_mode == 0 ? 1 : 0;
    default: return 0;
  }
}

HRESULT CPortSensorModel::Body(const Step& step) {
  switch (step.id) {
    case port_step::kBodyWindow: return WriteSensorWindow(Readout().width, Readout().height, 0, 0);
    case port_step::kBodyLines: return WriteLineLengthTable();
    case port_step::kBodyTriggerOn: return SetSensorTrigger(true);
    case port_step::kBodyTriggerOff: return SetSensorTrigger(false);
    case port_step::kBodySoftware: return CIoUsb::SetTriggerSource(m_row.io.software_source);
    case port_step::kBodyMixed: return WriteRegister(this, m_row.io.mixed, IoLineMixed() ? 1 : 0);
    case port_step::kBodyKeptSource: return CIoUsb::SetTriggerSource(m_trigger_source);
    case port_step::kBodyOneFrame: return SetBurstCount(1);
    case port_step::kBodyBandwidth: return SetBandwidth(m_bandwidth, true);
    case port_step::kBodyIspByVersion:
      return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 1, m_version < 0x0400 ? 8 : 1);
    case port_step::kBodyIsp: return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 4, 2);
    case port_step::kBodyExposure100: return SetExpoTimeInternal(100);
    case step_body::kExpoBoth: return CallExpoProcBoth();
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop, still ------------------------------------------------------------------------

HRESULT CPortSensorModel::InitSensor() { return RunSteps(*this, *this, m_row.start); }

// Standby, 10 ms; not looked at.
void CPortSensorModel::ShutdownCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
}

// 1489 takes its stills with the processor off and flushes; the others change nothing.
HRESULT CPortSensorModel::SwitchStill(uint8_t /*resolution*/, uint8_t still, uint8_t /*flag*/) {
  if (m_row.processor != PortProcessor::kStillAndState) return S_OK;
  (void)IspEn(still == 0);
  return DdrFlush();
}

IspStateList CPortSensorModel::GetIspState() {
  return m_row.processor == PortProcessor::kStillAndState ? cooled_b::IspStateFFFE0000() : Base::GetIspState();
}

// The line length of the current readout under the hold (its failure ends the list), then
// the binning flag where the FPGA has it (in the same request on the later FPGA).
HRESULT CPortSensorModel::WriteLineLengthTable() {
  HwList l;
  for (const ListTriple& t : LineLengthTable1286(Binned())) l.Fpga(t.reg, t.value);
  const bool flag = m_version >= m_row.binning_from;
  if (m_row.fpga == PortFpga::kTriples) return SendList(flag ? l.Fpga(m_row.map.binning, Binned() ? 1 : 0) : l);
  (void)SendList(l);
  if (flag) (void)WriteRegister(this, m_row.map.binning, Binned() ? 1 : 0);
  return S_OK;
}

// In a trigger mode the sensor is primed: 128A with three short software-triggered frames,
// then the kept count; the 3200 x 2200 cameras with one short frame. Exposure, gain and
// the kept source come back, the stream enable follows as the row says, and every camera
// answers the flush.
HRESULT CPortSensorModel::StartSensor() {
  switch (m_row.prime) {
    case TriggerPrime::kNone: return CSonyCmos::StartSensor();
    case TriggerPrime::kThreeFrames:
      if (Trigger()) {
        (void)SetSensorTrigger(true);
        (void)CIoUsb::WriteTriggerSource(m_row.io.software_source);
        (void)SetExpoTimeInternal(50);
        HwList prime;
        prime.Fpga(m_row.io.frames, 3);
        prime.Append(uncooled_a::SoftwarePulseList(m_row.io).triples());
        const HRESULT hr = SendBulkPairs(prime);
        if (FAILED(hr)) return hr;
        win::SleepMs(Usb3() ? 20 : 100);
        (void)WriteRegister(this, m_row.io.frames, m_burst_count);
        (void)CallExpoProcBoth();
        const HRESULT source = CIoUsb::SetTriggerSource(m_trigger_source);
        if (FAILED(source)) return source;
      }
      break;
    case TriggerPrime::kOnePulse:
      if (Trigger()) {
        HRESULT hr = SetSensorTrigger(true);
        if (FAILED(hr)) return hr;
        (void)CIoUsb::WriteTriggerSource(m_row.io.software_source);
        (void)SetExpoTimeInternal(100);
        hr = uncooled_a::SendSoftwarePulse(Port(), m_row.io, m_row.io.count_pulse);
        if (FAILED(hr)) return hr;
        (void)CallExpoProcBoth();
        hr = CIoUsb::SetTriggerSource(m_trigger_source);
        if (m_row.source_checked && FAILED(hr)) return hr;
        win::SleepMs(5);
      }
      break;
  }
  if (m_row.stream_enable != StreamEnable1286::kNone) {
    const HRESULT hr = WriteRegister(this, 0xEE00, 1);
    if (m_row.stream_enable == StreamEnable1286::kChecked && FAILED(hr)) return hr;
  }
  return DdrFlush();
}

// ---- Window, frame memory, bandwidth, depth, region ----------------------------------------------

HRESULT CPortSensorModel::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const bool answers = m_row.fpga == PortFpga::kPairs;
  HRESULT hr = SendList(m_row.window(m_row, Binned(), w, h, x, y));
  if (answers && FAILED(hr)) return hr;
  hr = WriteFrameGeometry(w, h);
  if (answers && FAILED(hr)) return hr;
  if (FrameSlots()) {
    hr = DdrFlush();
    if (answers && FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CPortSensorModel::WriteFrameGeometry(uint32_t w, uint32_t h) {
  const bool deep = PlbIsHighDepth();
  if (FrameSlots()) {
    const FrameSlots128A s = FrameSlotsOf1286(w, h, deep, m_version < m_row.bytes_from);
    m_slots.store(s.slots, std::memory_order_relaxed);
    const HRESULT hr = SendList(FrameSlotList128A(s, m_realtime != 0));
    if (m_row.fpga == PortFpga::kPairs && FAILED(hr)) return hr;
  }
  const LinePackingValues p = LinePacking(w, h, deep);
  if (m_row.fpga == PortFpga::kTriples)
    return SendList(HwList().Fpga(m_row.map.packing_word, p.word).Fpga(m_row.map.packing_rows, p.rows));
  (void)WriteRegister(this, m_row.map.packing_word, p.word);
  const HRESULT rows = WriteRegister(this, m_row.map.packing_rows, p.rows);
  return m_row.fpga == PortFpga::kPairs ? S_OK : rows;
}

// The shortest frame follows the window, the line length the record, readout, depth and
// level. The first failed write is answered, and the frame rate is then left as it was.
HRESULT CPortSensorModel::SetBandwidth(uint8_t percent, bool apply) {
  m_min_frame.store(m_row.min_frame(Binned(), window_height()), std::memory_order_relaxed);
  HRESULT hr = WriteFrameGeometry(window_width(), window_height());
  const bool deep = PlbIsHighDepth();
  const uint32_t base = m_row.line_base(Usb3(), Binned(), deep);
  m_base.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HwList all = BandwidthList128A(l, m_row.readout_wait(Usb3(), deep));
  // The later FPGA has no readout wait at 0xEC28.
  const HRESULT lines = SendList(m_row.fpga == PortFpga::kTriples ? Head(all, 4) : all);
  if (SUCCEEDED(hr)) hr = lines;
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

void CPortSensorModel::ChangeDepth() {
  if (m_row.depth.empty()) {
    (void)HoldAndSetDepth(PlbIsHighDepth());
  } else {
    (void)RunSteps(*this, *this, m_row.depth);
  }
}
void CPortSensorModel::SetHighBitDepth(bool /*deep*/) { ChangeDepth(); }
void CPortSensorModel::SetPixelFormat(uint8_t /*previous*/) { ChangeDepth(); }

// Without frame slots realtime is 0xB000; else 0xB600 holds 0 or the slot count.
HRESULT CPortSensorModel::SetRealtime(uint8_t mode) {
  m_realtime = mode;
  if (!FrameSlots()) return CUsb::SetRealtime(mode);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, frame_slots());
}

RoiRect CPortSensorModel::AlignRoi(const RoiRect& rect) { return AlignRoiF(rect, Readout().width, Readout().height); }

// All zero (or off the readout): the whole readout, its offsets counted as the row says.
// The line length and frame rate follow; nothing is answered.
void CPortSensorModel::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& r = Readout();
  const RoiRect g = RegionOrFrame(rect, r.width, r.height);
  uint32_t x = uint32_t(g.left), y = uint32_t(g.top);
  if (m_row.origin == RoiOrigin::kRightEdge) x = r.width - uint32_t(g.right);
  if (m_row.origin == RoiOrigin::kBottomOfFull && !Binned()) y = r.height - uint32_t(g.bottom);
  (void)WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), x, y);
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CPortSensorModel::GetTemperature(int16_t* temperature) {
  if (m_row.thermometer_3e8a) return uncooled_e::ReadTemp3E8A(Port(), temperature);
  return ReadSensorTemperature(Port(), temperature, kOnChipTemperature1007);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

PortTimingInputs CPortSensorModel::Inputs(uint32_t time) const {
  return {.time_us = time,
          .line_length = line_length(),
          .precise = m_precise,
          .min_frame = min_frame(),
          .window_height = window_height(),
          .base = m_base.load(std::memory_order_relaxed),
          .binned = Binned(),
          .trigger = Trigger(),
          .loop_trigger = false};
}

StrobeTimingF CPortSensorModel::StrobeTiming() const {
  return {.trigger = m_trigger_mode.load(std::memory_order_relaxed) != 0,
          .shutter = shutter_line(),
          .frame = frame_length(),
          .line_length = line_length(),
          .pixel_mhz = m_row.pixel_mhz,
          .ticks_per_us = kTicksPort};
}

// The burst: on 1286's FPGA its 13 pairs; else all 21, the strobe counted against the
// frame they set.
HRESULT CPortSensorModel::SetExpoTimeInternal(uint32_t time) {
  const PortTimingInputs in = Inputs(time);
  const Exposure128A e = m_row.exposure(m_row, in);
  const uint32_t vmax = FrameLength1286(
      {.line_length = in.line_length, .precise = in.precise, .min_frame = in.min_frame, .numerator = m_row.numerator});
  if (m_row.fpga == PortFpga::kSingles) {
    OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", vmax, in.precise,
                 in.line_length);
    return SendBurst(ExposureList1286(e, false, 0, 0));
  }
  if (m_row.fpga == PortFpga::kPairs) {
    OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, waittimeclk2fpga = %u, loopperiod = %u",
                 "SetExpoTimeInternal", vmax, in.precise, in.line_length, e.wait, e.loop);
  } else {
    OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, timeclk2fpga = %u, loopperiod = %u",
                 "SetExpoTimeInternal", vmax, in.precise, in.line_length, e.exposure, e.loop);
  }
  m_frame_length.store(e.frame, std::memory_order_relaxed);
  m_shutter.store(e.shutter, std::memory_order_relaxed);
  StrobeTimingF t = StrobeTiming();
  t.shutter = e.shutter, t.frame = e.frame, t.line_length = in.line_length;
  return SendBurst(ExposureList1286(e, true, StrobePreDelayTicksF(m_pre_delay.load(std::memory_order_relaxed), t),
                                    StrobeDelayTicksF(m_delay.load(std::memory_order_relaxed), t)));
}

HRESULT CPortSensorModel::SetExpoGainInternal(uint16_t gain) { return SendBurst(GainList128A(gain)); }

uint32_t CPortSensorModel::GetMaxFrameRate() {
  PortTimingInputs in = Inputs(0);
  in.loop_trigger = (GetCaps() & kCapLoopTrigger) != 0;
  return m_row.precise_max(m_row, in);
}

uint32_t CPortSensorModel::GetMinFrameRate() {
  PortTimingInputs in = Inputs(0);
  in.loop_trigger = (GetCaps() & kCapLoopTrigger) != 0;
  return m_row.precise_min(m_row, in);
}

// ---- Strobe -------------------------------------------------------------------------------------------

// 1286's FPGA keeps the I/O part's strobe (the times as they stand). The others' exposure
// burst carries both strobe counts, so their slots keep the request, split by strobe mode
// and counted against the frame timing, and every exposure repeats it.
HRESULT CPortSensorModel::SetStrobeDelayTime(int32_t microseconds) {
  if (m_row.fpga == PortFpga::kSingles) return CIoUsb::SetStrobeDelayTime(microseconds);
  return SplitStrobeTimeF(
      m_strobe_mode, microseconds, [this](uint32_t us) { return SetStrobePreDelay(us); },
      [this](uint32_t us) { return SetStrobeDelay(us); });
}

HRESULT CPortSensorModel::SetStrobePreDelay(uint32_t microseconds) {
  m_pre_delay.store(microseconds, std::memory_order_relaxed);
  HwList l;
  return SendList(AppendPairF(l, 0xEC1C, 0xEC1D, StrobePreDelayTicksF(microseconds, StrobeTiming())));
}

HRESULT CPortSensorModel::SetStrobeDelay(uint32_t microseconds) {
  m_delay.store(microseconds, std::memory_order_relaxed);
  HwList l;
  return SendList(AppendPairF(l, 0xEC20, 0xEC21, StrobeDelayTicksF(microseconds, StrobeTiming())));
}

// ---- Trigger, sequencer, processor ---------------------------------------------------------------------

// 128A's FPGA: the burst, 10 ms, master start; 128A answers the start, 1288 then writes
// 0xEC00 = on. The others send the burst with its waits, master start and 0xEC00 as one list.
HRESULT CPortSensorModel::SetSensorTrigger(bool on) {
  if (m_row.fpga != PortFpga::kPairs) return SendList(SensorTriggerList1286(on, m_row.fpga == PortFpga::kTriples));
  HRESULT hr = SendBulkPairs(SensorTriggerList128A(on, m_row.ec00_in_trigger_burst));
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  hr = WriteRegister(this, 0x1002, 0x0C00);
  if (m_row.ec00_in_trigger_burst || FAILED(hr)) return hr;
  return WriteRegister(this, m_row.io.trigger_mode, on ? 1 : 0);
}

void CPortSensorModel::SetTriggerMode(uint8_t previous) {
  m_previous_mode = previous;
  if (m_trigger_mode.load(std::memory_order_relaxed) == 0) {
    (void)RunSteps(*this, *this, m_row.video);
  } else {
    (void)RunSteps(*this, *this, m_row.trigger);
  }
}

HRESULT CPortSensorModel::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, IoRow(), count); }

HRESULT CPortSensorModel::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CPortSensorModel::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendList(SequencerExposureListF(m_row.io, step, time));
}

HRESULT CPortSensorModel::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendList(uncooled_a::SequencerGainList(m_row.io, step, gain));
}

// 1288's processor: strength / 3 to both sharpen registers; radius and threshold stay.
HRESULT CPortSensorModel::SetSharpen(int32_t strength) {
  if (m_row.processor != PortProcessor::kSharpenDenoise) return CSonyCmos::SetSharpen(strength);
  const uint16_t v = uint8_t(strength / 3);
  return SendBulkPairs(HwList().Fpga(0x4A00, v).Fpga(0x4C00, v));
}

// 1288's denoise block: the 22 range and 6 spatial weights, then the level.
HRESULT CPortSensorModel::SetDenoise(uint8_t strength) {
  if (m_row.processor != PortProcessor::kSharpenDenoise) return CSonyCmos::SetDenoise(strength);
  return SendBulkPairs(DenoiseCoefficientList(*m_row.denoise, strength));
}

}  // namespace ostrel::models::uncooled_f
