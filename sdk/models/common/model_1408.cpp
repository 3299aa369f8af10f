/*
 * Works out register values for a USB camera with a Sony CMOS sensor behind an FPGA, and sends
 * them. The functions ahead of the class turn line length, window, depth and FPGA revision into
 * numbers or register lists; the driver methods send those. Row1408 carries what can differ
 * between cameras sharing the class, including the start-up steps that InitSensor runs through
 * Source and Body. Depth, window and realtime flag are kept state, so they must be stored before
 * the frame memory, line length or exposure is worked out from them. Several registers and
 * formulas change at revision 1792.
 */
#include "models/common/model_1408.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "models/common/io_family_timing.h"
#include "models/common/onboard_isp.h"
#include "models/frame/gain_codes.h"
#include "models/common/model_1457.h"
#include "models/common/ddr_frames.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

namespace {

// The trailer's tick count runs at 103.846 MHz below revision 1792, at 100 MHz from it.
constexpr VersionedTrailer kTrailer1408[] = {{0, TrailerFromEnd(68, 103.846)},
                                             {kRevision1792, TrailerFromEnd(68, 100.0)}};

// Both product ids share this row. The chip id and the opening form are taken from OpenUSB178B, so
// a change there changes how this camera opens too.
constexpr FrameRow kFrame1408{.label = "CPid1408",
                              .subsystem = 39,
                              .pids = {0x1408, 0x1409},
                              .base = SensorBase::kSonyCmos,
                              .io = IoMixin::kIoUsb,
                              .io_clock = kClock178b,
                              .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                              .chip_id = OpenUSB178B.chip_id,
                              .open = &OpenUSB178B.form,
                              .trailer = kTrailer1408,
                              .start_form = kOwnForm,
                              .stop_form = kOwnForm,
                              .caps = 0x800,  // the revision adds the rest (GetCapsRev1792)
                              .ring_bytes = kFrameMemoryBytes,
                              .ring_margin = kRingMargin};

constexpr uint32_t kPeriodLines1408 = 4528;  // from revision 1792: L x (V + this) - ticks

constexpr HwTriple S1408(uint16_t reg, uint16_t value) { return {kTargetSensor34, reg, value}; }
// The last two rows are the black level, low byte then high byte, here 0x0010 or 16. They must
// stay last: SensorTableCOf1408 cuts them off by position for cameras that write a level of their
// own.
constexpr HwTriple kTableC1408[] = {S1408(0x3007, 0x01), S1408(0x3004, 0x00), S1408(0x3059, 0x02),
                                    S1408(0x3066, 0x06), S1408(0x301B, 0x1E), S1408(0x3015, 0x10),
                                    S1408(0x3016, 0x00)};
// Guards the count of 5 in SensorTableCOf1408: a row added or removed here would make that cut
// fall in the wrong place.
static_assert(std::size(kTableC1408) == 7);

// The depth word, tables A, B and C, the readout mode with the whole readout's window
// (not answered), then the sensor operating and the frames on.
constexpr Step kStart1408[] = {{.kind = StepKind::kWrite,
                                .reg = 0x0200,
                                .src = step_src::kDepth,
                                .fail = OnFail::kReturn},
                               step::Body(body1408::kTableA, OnFail::kReturn),
                               step::Body(body1408::kTableB, OnFail::kReturn),
                               step::Body(body1408::kTableC, OnFail::kReturn),
                               {.kind = StepKind::kBody, .fail = OnFail::kIgnore, .id = body1408::kReadoutGated},
                               step::Body(body1408::kStartTail, OnFail::kReturn)};

}  // namespace

constexpr Row1408 kRow1408{.frame = kFrame1408, .start = kStart1408};

// ---- Shared with models of other groups ---------------------------------------------------

HRESULT DdrRealtimeRev1792(RegisterPort& port, uint16_t revision, uint8_t on, uint16_t frame_count) {
  // The older revisions have a plain on/off register and do not need the frame count; the newer
  // path is given the count along with the switch.
  if (revision < kRevision1792) return port.WriteRegister(0xB000, on);
  return uncooled_a::SetDdrRealtimeIoLine(port, on, frame_count);
}

// Sends a list that mixes FPGA and sensor rows strictly in its order, one request per row. A
// refused row does not stop the ones after it, so a shutter hold is still followed by its release.
// The answer is that of the last row, and S_OK for an empty list.
HRESULT SendRowsOneByOne178b(CUsb& usb, const HwList& list) {
  HRESULT hr = S_OK;
  for (const HwTriple& t : list.triples()) {
    hr = t.target == kTargetFpga ? WriteRegister(&usb, t.reg, t.value) : WriteSonyI2C(&usb, t.reg, t.value);
  }
  return hr;
}

HRESULT FrameMemory1792(RegisterPort& port, uint32_t w, uint32_t h, bool deep, bool realtime, uint16_t revision,
                        uint16_t& frame_count) {
  // Width and height are cut to 16 bits here. The frame count is passed by reference so that the
  // ring set-up can leave its count with the caller, which needs it again when realtime is
  // switched.
  return uncooled_d::ConfigDdrFrames4(port,
                                      {.width = uint16_t(w),
                                       .height = uint16_t(h),
                                       .deep = deep,
                                       .realtime = realtime,
                                       .fpga_version = revision,
                                       .ring_from = kRevision1792,
                                       .ring_row_by_row = true},
                                      frame_count);
}

// ---- Camera 1408: arithmetic -----------------------------------------------------------------

uint32_t BaseLine1408(bool usb3, uint8_t resolution, bool deep) {
  // Over USB 3 the binned line is 205 at either depth, while the full frame doubles from 212 to
  // 424. Over USB 2 depth doubles both: 2400 to 4800 at the full frame, 580 to 1160 binned.
  if (usb3) return resolution != 0 ? 205 : deep ? 424 : 212;
  const uint32_t base = resolution != 0 ? 580 : 2400;
  return deep ? base * 2 : base;
}

uint32_t RowBaseLine1408(const Row1408& row, bool usb3, uint8_t resolution, bool deep) {
  // Only the USB 3 full-frame line comes from the row; the binned and USB 2 lines are common to
  // the cameras of this class.
  if (usb3 && resolution == 0) return deep ? row.full_line * 2 : row.full_line;
  return BaseLine1408(usb3, resolution, deep);
}

uint16_t TransferWord1408(bool usb3, bool deep) {
  if (usb3) return deep ? 1000 : 2;
  return deep ? 21000 : 9000;
}

Exposure178b ExposureOf1408(const ExposureInputs1408& in) {
  // The line count depends on readout mode and depth, while the count-back fits those lines into a
  // frame no shorter than min_frame. The period below needs the frame and ticks this leaves in e,
  // so it has to come after.
  Exposure178b e = CountBack178b(
      in.time_us, uncooled_c::ExposureLines1(in.time_us, in.line_length, in.resolution, in.deep), in.line_length,
      in.precise, in.min_frame);
  if (in.revision < kRevision1792) {
    e.period = BurstTime178b(in.line_length, e.frame, in.burst_count);
  } else {
    // Widened to 64 bits before multiplying. With a line of 212, a frame of 1000 and 500000 ticks
    // this is 212 x 5528 = 1171936, and the period is 671936. An exposure of 1200000 ticks would
    // exceed the product, so the period becomes 0 instead of wrapping round; the upper end is held
    // at kMaxTicks48.
    const uint64_t clocks = uint64_t(in.line_length) * (uint64_t(e.frame) + kPeriodLines1408);
    e.period = std::min(clocks > e.ticks ? clocks - e.ticks : 0, kMaxTicks48);
  }
  return e;
}

HwList ExposureList1408(const Exposure178b& e, uint16_t revision) {
  // Kept in a named variable because the reference and the span below look into its storage. The
  // code relies on exactly five rows: first(4) takes the hold and the bytes, back() the release.
  const HwList hold = ShutterList178b(e.shutter);  // hold, three bytes, release
  const std::vector<HwTriple>& shutter = hold.triples();
  // Three 16-bit words, sent to 0xEC24, 0xEC29 and 0xEC25 from top to low. A period of 0x123456789
  // splits into 1, 0x2345 and 0x6789.
  const TickWords period = SplitTicks(e.period, TickWidth::k48);
  HwList l;
  l.Append(std::span<const HwTriple>(shutter).first(4));
  // The frame length is written while the sensor still holds the new shutter. Releasing the hold
  // before this would let the new shutter take effect against the old frame length.
  l.Fpga(0x4000, e.frame >> 16).Fpga(0x5000, e.frame & 0xFFFF);
  l.Add(shutter.back());
  l.Fpga(0xEC05, e.ticks >> 16).Fpga(0xEC06, e.ticks & 0xFFFF);
  // Newer revisions take the shutter in two words; the older ones get its low 16 bits only, in
  // another register.
  if (revision >= kRevision1792) {
    l.Fpga(0xEC2B, e.shutter & 0xFFFF).Fpga(0xEC2A, e.shutter >> 16);
  } else {
    l.Fpga(0xEC42, e.shutter & 0xFFFF);
  }
  return l.Fpga(0xEC24, period.top).Fpga(0xEC29, period.high).Fpga(0xEC25, period.low);
}

// Builds one sequencer step out of FPGA registers only. The step number goes first because it
// selects the step that the later rows fill. The shutter is carried in 17 bits: 70000 is sent as
// 4464 in 0xEC43 and 1 in 0xEC46. The start is line length times shutter, so 212 x 1000 = 212000
// goes out as 3 and 15392.
HwList SequencerExposureList1408(uint32_t step, const Exposure178b& e, uint32_t line_length) {
  const TickWords start = SplitTicks(uint64_t(line_length) * e.shutter);
  HwList l;
  return l.Fpga(0xEC52, step)
      .Fpga(0xEC41, e.ticks >> 16)
      .Fpga(0xEC42, e.ticks & 0xFFFF)
      .Fpga(0xEC43, e.shutter & 0xFFFF)
      .Fpga(0xEC46, (e.shutter >> 16) & 1)
      .Fpga(0xEC45, e.frame >> 16)
      .Fpga(0xEC44, e.frame & 0xFFFF)
      .Fpga(0xEC38, start.high)
      .Fpga(0xEC39, start.low);
}

HwList SensorTableA1408(const Row1408& row) {
  HwList l;
  // The wait has to stand ahead of the first register row, so it is added before the table is
  // appended.
  if (row.table_a_wait) l.Wait(5);
  return l.Append(SensorRowsOfBridge(uncooled_c::StartTableA1457(), true).triples());
}

HwList SensorTableB1408() { return SensorRowsOfBridge(uncooled_c::StartTableB1457(), true); }

HwList SensorTableC1408() { return HwList().Append(kTableC1408); }

HwList SensorTableCOf1408(const Row1408& row) {
  // A camera with its own black level gets the table without the two level rows; Body writes the
  // kept level straight afterwards.
  if (!row.black_level) return SensorTableC1408();
  return HwList().Append(std::span<const HwTriple>(kTableC1408).first(5));
}

HwList ReadoutRows1408(uint8_t resolution, bool deep) {
  // The mode list's first row is the FPGA's select; the rest are sensor rows.
  return SensorRowsOfBridge(uncooled_c::ReadoutModeList1457(resolution, deep, 0x2000).triples(), false);
}

// The FPGA counts width and first column in units of four, so a width of 1536 is sent as 384. At
// the full frame its offsets are fixed and x and y are not used, since the sensor's own crop list
// already receives them. Binned, the row's crop offsets are added to x and y.
HwList OutputList1408(const Crop1408& crop, uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const bool full = resolution == 0;
  HwList l;
  return l.Fpga(0xA200, w / 4)
      .Fpga(0xA400, h)
      .Fpga(0xA600, full ? 1 : (x + crop.binned_column) / 4)
      .Fpga(0xA800, full ? crop.full_row : y + crop.binned_row);
}

// ---- Camera 1408: driver ----------------------------------------------------------------------

CPid1408::CPid1408(const Row1408& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid1408>(FrameRowOf(row), model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kIoLine1408.ticks_per_us;
  // The source that the kKeptSource step sends when a row's start-up includes it; until another
  // source is chosen it is the software one.
  m_trigger_source = kIoLine1408.software_source;
}

CPid1408::~CPid1408() = default;

uint32_t CPid1408::GetCaps() {
  // The answer depends on the FPGA revision in m_version. Without a model record the flags count
  // as 0.
  return GetCapsRev1792(m_version, Cam::m_model != nullptr ? Cam::m_model->info.flag : 0, Port().FeatureLevel());
}

// Gathers the current state for one exposure time. The direct exposure and the sequencer steps
// both go through here, so the same time gives the same numbers in both.
ExposureInputs1408 CPid1408::Inputs(uint32_t time) const {
  return {.time_us = time,
          .line_length = line_length(),
          .precise = m_precise,
          .min_frame = min_frame(),
          .resolution = index(),
          .deep = PlbIsHighDepth(),
          .revision = m_version,
          .burst_count = m_burst_count};
}

// ---- Step hooks -------------------------------------------------------------------------------

uint32_t CPid1408::Source(uint8_t src) {
  // Supplies the value of a step that writes a register from state instead of a constant. A source
  // not listed gives 0, so a new one needs its case here.
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case step_src::kVersion: return m_version;
    default: return 0;
  }
}

HRESULT CPid1408::Body(const Step& step) {
  // Carries out the steps that are more than one register write. The readout steps answer S_OK
  // whatever their writes answered, while an id without a case answers E_NOTIMPL and the step's
  // own failure rule decides what follows.
  switch (step.id) {
    case body1408::kTableA: return SendSensorPairs(SensorTableA1408(m_row));
    case body1408::kTableB: return SendSensorPairs(SensorTableB1408());
    case body1408::kTableC: {
      const HRESULT hr = SendSensorPairs(SensorTableCOf1408(m_row));
      // Cameras without their own level are done, as their table C already set it. For the others
      // a level of 300, 0x012C, goes out as 0x2C to 0x3015 and 0x01 to 0x3016; a refusal of either
      // does not end the start.
      if (FAILED(hr) || !m_row.black_level) return hr;
      (void)WriteSonyI2C(this, 0x3015, m_black_level & 0xFF);
      (void)WriteSonyI2C(this, 0x3016, (m_black_level >> 8) & 0xFF);
      return S_OK;
    }
    case body1408::kReadoutRowsApart: WriteReadoutRowsApart(); return S_OK;
    case body1408::kReadoutGated: WriteReadoutGated(); return S_OK;
    case body1408::kIsp: return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 4, 2);
    case body1408::kTriggerOn: return TriggerSwitch178b(*this, true);
    case body1408::kKeptSource: return CIoUsb::SetTriggerSource(m_trigger_source);
    case body1408::kStartTail: return StartTail178b(*this, Trigger());
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop --------------------------------------------------------------------------------

HRESULT CPid1408::InitSensor() { return RunSteps(*this, *this, m_row.start); }

// At the full frame the select 0 and the depth's two rows are not looked at, and the first
// refused row of the mode's table ends it; binned the select 1 and the table.
void CPid1408::WriteReadoutRowsApart() {
  const uint8_t i = index();
  const HwList rows = ReadoutRows1408(i, PlbIsHighDepth());
  (void)WriteRegister(this, 0x2000, i != 0 ? 1 : 0);
  // The span looks into rows, which therefore has to stay alive until the table has been sent.
  std::span<const HwTriple> table(rows.triples());
  if (i == 0) {
    for (const HwTriple& t : table.first(2)) (void)WriteSonyI2C(this, t.reg, t.value);
    table = table.subspan(2);
  }
  (void)SendSensorPairs(HwList().Append(table));
  (void)WriteWindow(i != 0 ? kWidth1408 / 2 : kWidth1408, i != 0 ? kHeight1408 / 2 : kHeight1408, 0, 0);
}

// The FPGA's switch 0x2000, then the mode rows on the sensor's own addresses once it went
// through; the first failure ends them, not the start.
void CPid1408::WriteReadoutGated() {
  const uint8_t i = index();
  const HwList mode = uncooled_c::ReadoutModeList1457(i, PlbIsHighDepth(), 0x2000);
  const HwTriple& select = mode.triples().front();
  // If the FPGA refuses the switch, the sensor keeps its old mode rows, so the two are not set for
  // different modes by this step. The window below is written in either case.
  if (SUCCEEDED(WriteRegister(this, select.reg, select.value))) {
    (void)SendSensorPairs(SensorRowsOfBridge(mode.triples(), false));
  }
  (void)WriteWindow(i != 0 ? kWidth1408 / 2 : kWidth1408, i != 0 ? kHeight1408 / 2 : kHeight1408, 0, 0);
}

void CPid1408::ShutdownCamera() { Standby178b(*this); }

// ---- Window, frame memory, bandwidth, depth -----------------------------------------------

HRESULT CPid1408::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The registers are 16 bits wide, so the stored window is cut the same way and agrees with what
  // is sent: 0x10010 becomes 16.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // Stored ahead of the writes, whose refusals are ignored, so later calculations use the window
  // that was asked for.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const uint8_t i = index();
  (void)SendSensorPairs(SensorCropList178b(w, h, x, y, i != 0));
  const HwList output = OutputList1408(m_row.crop, i, w, h, x, y);
  for (const HwTriple& t : output.triples()) (void)WriteRegister(this, t.reg, t.value);
  // The only result that reaches the caller; it must follow the window because the ring is sized
  // by width and height.
  return WriteFrameMemory(w, h);
}

HRESULT CPid1408::WriteFrameMemory(uint32_t w, uint32_t h) {
  // Uses the kept realtime flag, so resizing the window or changing depth does not switch realtime
  // off. m_frame_count is refreshed here for SetRealtime.
  return FrameMemory1792(Port(), w, h, PlbIsHighDepth(), m_realtime != 0, m_version, m_frame_count);
}

// Every write goes out (the line length is stored, so the next exposure counts with the
// line the camera was asked for); the first failure is answered instead of the frame rate.
HRESULT CPid1408::SetBandwidth(uint8_t percent, bool apply) {
  const bool deep = PlbIsHighDepth();
  // The frame memory is an argument, so it is set up before Bandwidth3072 begins, and its result
  // is passed in to be answered with the others.
  return Bandwidth3072(*this, WriteFrameMemory(window_width(), window_height()),
                       RowBaseLine1408(m_row, Usb3(), index(), deep),
                       TransferWord1408(Usb3(), deep), percent, apply);
}

// At the full frame a depth change runs the whole start-up again; binned only the depth
// word. Then the bandwidth (line length, ring, frame rate) of the new depth.
void CPid1408::SetHighBitDepth(bool /*deep*/) {
  // The parameter is not read. Depth comes from PlbIsHighDepth(), so the state behind it must
  // already hold the new depth when this is called.
  if (index() == 0) {
    (void)InitSensor();
  } else {
    (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  }
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CPid1408::SetRealtime(uint8_t mode) {
  // Stored before the write, because the next frame memory set-up reads it too.
  m_realtime = mode;
  return DdrRealtimeRev1792(Port(), m_version, mode, m_frame_count);
}

HRESULT CPid1408::SetBlackLevel(int32_t level) {
  // Cameras whose black level is part of table C leave this to the base class.
  if (!m_row.black_level) return CSonyCmos::SetBlackLevel(level);
  (void)WriteSonyI2C(this, 0x3015, uint16_t(level & 0xFF));
  return WriteSonyI2C(this, 0x3016, uint16_t((level >> 8) & 0xFF));
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CPid1408::SetExpoTimeInternal(uint32_t time) {
  const ExposureInputs1408 in = Inputs(time);
  const Exposure178b e = ExposureOf1408(in);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, in.precise,
               in.line_length);
  // Sent row by row because FPGA and sensor rows alternate here and their order matters.
  return SendRowsOneByOne178b(*this, ExposureList1408(e, m_version));
}

HRESULT CPid1408::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(GainList178b(gain)); }

// The highest rate follows the current line length and the shortest frame, so it moves with
// bandwidth and window; the lowest is counted from the base line.
uint32_t CPid1408::GetMaxFrameRate() { return uncooled_d::MaxFrameRate270M(min_frame(), line_length()); }

uint32_t CPid1408::GetMinFrameRate() { return uncooled_d::MinFrameRate270M(base_line()); }

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CPid1408::SetBurstCount(uint16_t count) {
  const HRESULT hr = KeepBurstCount178b(*this, kIoLine1408.frames, count);
  if (FAILED(hr)) return hr;
  // Below revision 1792 the period sent with the exposure is worked out from the burst count, so
  // the exposure must be sent again. Later revisions do not use the count in it.
  if (m_version < kRevision1792) (void)CallExpoProcTime();
  return S_OK;
}

// Under the legacy stop, lifted whatever a step answered.
void CPid1408::SetTriggerMode(uint8_t /*previous*/) {
  // The mode is read from the member, not from the parameter, so the caller stores the new one
  // first. A value other than 0, 1 or 2 changes no trigger setting but still goes through the
  // stop, flush and restart.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  const bool later = m_version >= kRevision1792;
  (void)bLegacyInit(0);
  win::SleepMs(10);
  if (mode == 1) {
    (void)TriggerSwitch178b(*this, true);
    (void)CIoUsb::SetTriggerSource(kIoLine1408.software_source);
  } else if (mode == 2) {
    (void)TriggerSwitch178b(*this, true);
    // Mode 2 leaves the trigger source as it was, unlike mode 1, which selects the software
    // source.
    if (later) (void)WriteRegister(this, kIoLine1408.mixed, m_mixed_trigger.load(std::memory_order_relaxed) != 0);
  } else if (mode == 0) {
    (void)TriggerSwitch178b(*this, false);
    if (later) {
      (void)WriteRegister(this, kIoLine1408.mixed, 0);
      // Exposure is applied again only once the sequencer is off, as its steps carried their own
      // values.
      if (SUCCEEDED(WriteRegister(this, kIoLine1408.sequencer_on, 0))) (void)CallExpoProcBoth();
    }
  }
  (void)DdrFlush();
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

HRESULT CPid1408::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, kIoLine1408, count); }

HRESULT CPid1408::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, kIoLine1408.sequencer_on, mode);
  if (FAILED(hr)) return hr;
  if (mode == 0) (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT CPid1408::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const ExposureInputs1408 in = Inputs(time);
  // This list has FPGA rows only, so it can go out as pairs, unlike the direct exposure.
  return SendPairs(SequencerExposureList1408(step, ExposureOf1408(in), in.line_length));
}

HRESULT CPid1408::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, kIoLine1408.sequencer_step, uint16_t(step));
  // Without this return the gain would be written into whichever step was selected before.
  if (FAILED(hr)) return hr;
  return WriteRegister(this, kIoLine1408.step_gain, GainCodeOf(kTenthDb0142Gain, gain));
}

// ---- Region -------------------------------------------------------------------------------------

RoiRect CPid1408::AlignRoi(const RoiRect& rect) {
  // Binning halves the frame the region must fit in, but the grid and the smallest size stay the
  // same. Columns 50 to 100 become 48 to 304: the left edge goes down to a multiple of 16 and the
  // width up to 256.
  const bool binned = index() != 0;
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32},
                     int32_t(binned ? kWidth1408 / 2 : kWidth1408), int32_t(binned ? kHeight1408 / 2 : kHeight1408));
}

// All zero: the whole readout. At the full frame the first column counts from the right
// edge; the line length and frame rate follow the new window.
void CPid1408::WriteRoiRegisters(const RoiRect& rect) {
  // The window must be written before the bandwidth, which sizes the frame memory from the stored
  // window and would otherwise use the old one.
  const uncooled_c::Window1457 w = uncooled_c::RoiWindow1457(rect, index());
  (void)WriteWindow(w.w, w.h, w.x, w.y);
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_e
