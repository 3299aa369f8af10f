#include "models/uncooled_f/model_1223.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "models/common/io_family_timing.h"
#include "models/common/onboard_isp.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/gain_codes.h"
#include "models/common/model_1457.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {

namespace {

using uncooled_e::kIoLine1408;

// Bodies of the step lists.
constexpr uint16_t kBodyTableA1223 = 1;
constexpr uint16_t kBodyTableB1223 = 2;
constexpr uint16_t kBodyTableC1223 = 3;
constexpr uint16_t kBodyReadoutMode1223 = 4;
constexpr uint16_t kBodyIsp1223 = 5;          // Bayer code 4, demosaic code 2
constexpr uint16_t kBodyTriggerOn1223 = 6;
constexpr uint16_t kBodyTriggerOff1223 = 7;   // flush, output free running, 0xEC00 = 0; the first failure ends it
constexpr uint16_t kBodyKeptSource1223 = 8;   // the trigger source the I/O part keeps
constexpr uint16_t kBodySoftware1223 = 9;     // the software source (5), kept
constexpr uint16_t kBodyMixed1223 = 10;       // 0xEC30 = the mixed flag
constexpr uint8_t kSrcMode1223 = 1;           // the trigger mode
static_assert(kMapChange1223 == uncooled_e::kRevision1792, "the 0x178B cameras change their map alike");

constexpr Step Ign1223(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
constexpr Step Ret1223(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}

template <size_t... N>
constexpr auto Join1223(const std::array<Step, N>&... parts) {
  std::array<Step, (N + ...)> all{};
  size_t i = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + i), i += N), ...);
  return all;
}

// ---- Start lists -------------------------------------------------------------------------

constexpr std::array<Step, 1> kDepthWord1223{{{.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                           .fail = OnFail::kReturn}}};
// 1223 only: the sensor's clocks and the readout select 3 before the tables.
constexpr std::array<Step, 3> kClockSetUp1223{{Ret1223(step::I2c(0x3000, 0x07)), Ret1223(step::I2c(0x3004, 0x0F)),
                                           step::Write(0x2000, 3, OnFail::kReturn)}};
// Tables A, B and C, the readout mode (not answered) and table D: the hold released, the
// sensor in standby for 5 ms, then operating for 25 ms; then the output free running.
constexpr std::array<Step, 10> kTables1223{{step::Body(kBodyTableA1223, OnFail::kReturn),
                                        step::Body(kBodyTableB1223, OnFail::kReturn),
                                        step::Body(kBodyTableC1223, OnFail::kReturn),
                                        Ign1223(step::Body(kBodyReadoutMode1223)),
                                        Ret1223(step::I2c(0x3007, 0)), Ret1223(step::I2c(0x3000, 0x06)), step::Wait(5),
                                        Ret1223(step::I2c(0x3000, 0x00)), step::Wait(25),
                                        step::Write(0x0A00, 0xFFFF, OnFail::kReturn)}};
// 1221: the camera's Bayer processing.
constexpr std::array<Step, 1> kIsp1223{{step::Body(kBodyIsp1223, OnFail::kReturn)}};
// Frames on; in a trigger mode the trigger armed with the kept source and the flush, not
// looked at.
constexpr std::array<Step, 7> kStreamOn1223{{step::Write(0xEE00, 1, OnFail::kReturn),
                                         step::When(step_src::kTrigger, Cond::kNonZero, 0, 4),
                                         Ign1223(step::Body(kBodyTriggerOn1223)),
                                         Ign1223(step::Body(kBodyKeptSource1223)),
                                         step::Wait(5), Ign1223(step::DdrFlush()), step::Result0()}};

constexpr auto kStart1223 = Join1223(kDepthWord1223, kClockSetUp1223, kTables1223, kStreamOn1223);
constexpr auto kStart1221 = Join1223(kDepthWord1223, kTables1223, kIsp1223, kStreamOn1223);

// ---- Trigger mode --------------------------------------------------------------------------

// Under the legacy stop: video mode leaves the trigger and, from 0x0700, clears the mixed
// flag and the sequencer (in place) with exposure and gain again once that went through;
// software trigger arms with the software source; external trigger arms with, from 0x0700,
// the mixed flag. Any other mode changes nothing. Nothing is looked at; the flush and the
// legacy start close the list on every exit.
constexpr Step kTriggerModeSteps1223[] = {
    Ign1223(step::LegacyInit(0)),
    step::Wait(10),
    step::When(kSrcMode1223, Cond::kEqual, 0, 5),
    Ign1223(step::Body(kBodyTriggerOff1223)),
    step::When(step_src::kVersion, Cond::kAtLeast, kMapChange1223, 3),
    step::Write(0xEC30, 0, OnFail::kIgnore),
    step::Guarded(0xEC50, 0, OnFail::kEnd),
    Ign1223(step::Body(step_body::kExpoBoth)),
    step::When(kSrcMode1223, Cond::kEqual, 1, 2),
    Ign1223(step::Body(kBodyTriggerOn1223)),
    Ign1223(step::Body(kBodySoftware1223)),
    step::When(kSrcMode1223, Cond::kEqual, 2, 3),
    Ign1223(step::Body(kBodyTriggerOn1223)),
    step::When(step_src::kVersion, Cond::kAtLeast, kMapChange1223, 1),
    Ign1223(step::Body(kBodyMixed1223)),
};
constexpr Step kTriggerModeClose1223[] = {Ign1223(step::DdrFlush()), Ign1223(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kTriggerMode1223{.steps = kTriggerModeSteps1223, .close = kTriggerModeClose1223, .close_from = 0};

// ---- Rows -----------------------------------------------------------------------------------

// The 68-byte trailer; its tick count runs at 103.846 MHz below FPGA 0x0700, 100 MHz from it.
constexpr VersionedTrailer kTrailer1223[] = {{0, TrailerFromEnd(68, 103.846)},
                                             {kMapChange1223, TrailerFromEnd(68, 100.0)}};

// The sensor's standby (0x3009 = 1, 10 ms) is the frame's stop form 5; no still form.
constexpr uint8_t kStopStandby1223 = 5;

constexpr FrameRow FrameRow1223(std::string_view label, uint16_t pid) {
  return {.label = label,
          .subsystem = 40,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = uncooled_e::kClock178b,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = uncooled_e::OpenUSB178B.chip_id,
          .open = &uncooled_e::OpenUSB178B.form,
          .trailer = kTrailer1223,
          .start_form = kOwnForm,
          .stop_form = kStopStandby1223,
          .ring_bytes = kFrameMemoryBytes,
          .ring_margin = kRingMargin};
}

constexpr Row1223 kRow1223{.frame = FrameRow1223("CPid1223", 0x1223), .start = kStart1223};
constexpr Row1223 kRow1221{.frame = FrameRow1223("CPid1221", 0x1221),
                           .start = kStart1221,
                           .clock_setup = false,
                           .black_level = true,
                           .crop = {.full_row = 19, .binned_column = 8, .binned_row = 9},
                           .full_line = 215};

// Sensor rows of the 0x178B cameras' tables, kept as camera 1457's bridge rows.
HwList SensorRows1223(std::span<const HwTriple> bridge) { return uncooled_e::SensorRowsOfBridge(bridge, true); }

}  // namespace

const Row1223& RowCPid1223() { return kRow1223; }
const Row1223& RowCPid1221() { return kRow1221; }

// ---- Start tables ------------------------------------------------------------------------

HwList TableA1223(const Row1223& row) {
  HwList l;
  if (row.clock_setup) l.Wait(5);
  return l.Append(SensorRows1223(uncooled_c::StartTableA1457()).triples());
}

HwList TableB1223() { return SensorRows1223(uncooled_c::StartTableB1457()); }

HwList TableC1223(const Row1223& row) {
  const HwList c = uncooled_e::SensorTableC1408();
  if (!row.black_level) return c;
  return HwList().Append(std::span<const HwTriple>(c.triples()).first(5));
}

HwList ReadoutRows1223(uint8_t resolution, bool deep) {
  // The mode list's first row is the FPGA's select; the rest are sensor rows.
  return uncooled_e::SensorRowsOfBridge(uncooled_c::ReadoutModeList1457(resolution, deep, 0x2000).triples(), false);
}

// ---- Line length, window ----------------------------------------------------------------

uint32_t BaseLine1223(const Row1223& row, bool usb3, uint8_t resolution, bool deep) {
  if (usb3 && resolution == 0) return deep ? row.full_line * 2 : row.full_line;
  return uncooled_e::BaseLine1408(usb3, resolution, deep);
}

HwList OutputList1223(const Crop1223& crop, uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const bool full = resolution == 0;
  HwList l;
  return l.Fpga(0xA200, w / 4)
      .Fpga(0xA400, h)
      .Fpga(0xA600, full ? 1 : (x + crop.binned_column) / 4)
      .Fpga(0xA800, full ? crop.full_row : y + crop.binned_row);
}

// ---- Driver ----------------------------------------------------------------------------------

CPid1223::CPid1223(const Row1223& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid1223>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kIoLine1408.ticks_per_us;
  m_trigger_source = kIoLine1408.software_source;
}

CPid1223::~CPid1223() = default;

uint32_t CPid1223::GetCaps() {
  return uncooled_e::GetCapsRev1792(m_version, Cam::m_model != nullptr ? Cam::m_model->info.flag : 0,
                                    Port().FeatureLevel());
}

uncooled_e::ExposureInputs1408 CPid1223::Inputs(uint32_t time) const {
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

uint32_t CPid1223::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case step_src::kVersion: return m_version;
    case kSrcMode1223: return m_trigger_mode.load(std::memory_order_relaxed);
    default: return 0;
  }
}

HRESULT CPid1223::Body(const Step& step) {
  switch (step.id) {
    case kBodyTableA1223: return SendSensorPairs(TableA1223(m_row));
    case kBodyTableB1223: return SendSensorPairs(TableB1223());
    case kBodyTableC1223: {
      const HRESULT hr = SendSensorPairs(TableC1223(m_row));
      if (FAILED(hr) || !m_row.black_level) return hr;
      (void)WriteSonyI2C(this, 0x3015, m_black_level & 0xFF);
      (void)WriteSonyI2C(this, 0x3016, (m_black_level >> 8) & 0xFF);
      return S_OK;
    }
    case kBodyReadoutMode1223: WriteReadoutMode(); return S_OK;
    case kBodyIsp1223: return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 4, 2);
    case kBodyTriggerOn1223: return uncooled_e::TriggerSwitch178b(*this, true);
    case kBodyTriggerOff1223: return uncooled_e::TriggerSwitch178b(*this, false);
    case kBodyKeptSource1223: return CIoUsb::SetTriggerSource(m_trigger_source);
    case kBodySoftware1223: return CIoUsb::SetTriggerSource(kIoLine1408.software_source);
    case kBodyMixed1223:
      return WriteRegister(this, kIoLine1408.mixed, m_mixed_trigger.load(std::memory_order_relaxed) != 0);
    case step_body::kExpoBoth: return CallExpoProcBoth();
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop --------------------------------------------------------------------------------

HRESULT CPid1223::InitSensor() { return RunSteps(*this, *this, m_row.start); }

void CPid1223::ShutdownCamera() {
  NoStepHooks none;
  (void)RunSteps(*this, none, cmos_a::StopForm(m_frame.stop_form));
}

// At the full frame the select 0 and the depth's two rows are not looked at, and the first
// refused row of the mode's table ends it; binned the select 1 and the table.
void CPid1223::WriteReadoutMode() {
  const uint8_t i = index();
  const HwList rows = ReadoutRows1223(i, PlbIsHighDepth());
  (void)WriteRegister(this, 0x2000, i != 0 ? 1 : 0);
  std::span<const HwTriple> table(rows.triples());
  if (i == 0) {
    for (const HwTriple& t : table.first(2)) (void)WriteSonyI2C(this, t.reg, t.value);
    table = table.subspan(2);
  }
  (void)SendSensorPairs(HwList().Append(table));
  (void)WriteSensorWindow(i != 0 ? kWidth1223 / 2 : kWidth1223, i != 0 ? kHeight1223 / 2 : kHeight1223, 0, 0);
}

// ---- Window, frame memory, bandwidth, depth -----------------------------------------------

HRESULT CPid1223::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const uint8_t i = index();
  (void)SendSensorPairs(uncooled_e::SensorCropList178b(w, h, x, y, i != 0));
  const HwList output = OutputList1223(m_row.crop, i, w, h, x, y);
  for (const HwTriple& t : output.triples()) (void)WriteRegister(this, t.reg, t.value);
  return WriteFrameGeometry(w, h);
}

HRESULT CPid1223::WriteFrameGeometry(uint32_t w, uint32_t h) {
  return uncooled_e::FrameMemory1792(Port(), w, h, PlbIsHighDepth(), m_realtime != 0, m_version, m_slots);
}

HRESULT CPid1223::SetBandwidth(uint8_t percent, bool apply) {
  const bool deep = PlbIsHighDepth();
  const HRESULT frame = WriteFrameGeometry(window_width(), window_height());
  return uncooled_e::Bandwidth3072(*this, frame, BaseLine1223(m_row, Usb3(), index(), deep),
                                   uncooled_e::TransferWord1408(Usb3(), deep), percent, apply);
}

// At the full frame a depth change runs the whole start-up again; binned only the depth
// word. Then the bandwidth (line length, frame slots, frame rate) of the new depth.
void CPid1223::SetHighBitDepth(bool /*deep*/) {
  if (index() == 0) {
    (void)InitSensor();
  } else {
    (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  }
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CPid1223::SetRealtime(uint8_t mode) {
  m_realtime = mode;
  return uncooled_e::DdrRealtimeRev1792(Port(), m_version, mode, m_slots);
}

RoiRect CPid1223::AlignRoi(const RoiRect& rect) {
  const bool binned = index() != 0;
  return AlignRoiF(rect, binned ? kWidth1223 / 2 : kWidth1223, binned ? kHeight1223 / 2 : kHeight1223);
}

// All zero: the whole readout. At the full frame the first column counts from the right
// edge; the line length and frame rate follow the new window.
void CPid1223::WriteRoiRegisters(const RoiRect& rect) {
  const uncooled_c::Window1457 w = uncooled_c::RoiWindow1457(rect, index());
  (void)WriteSensorWindow(w.w, w.h, w.x, w.y);
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CPid1223::SetBlackLevel(int32_t level) {
  if (!m_row.black_level) return CSonyCmos::SetBlackLevel(level);
  (void)WriteSonyI2C(this, 0x3015, uint16_t(level & 0xFF));
  return WriteSonyI2C(this, 0x3016, uint16_t((level >> 8) & 0xFF));
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CPid1223::SetExpoTimeInternal(uint32_t time) {
  const uncooled_e::ExposureInputs1408 in = Inputs(time);
  const uncooled_e::Exposure178b e = uncooled_e::ExposureOf1408(in);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, in.precise,
               in.line_length);
  return uncooled_e::SendRowsOneByOne178b(*this, uncooled_e::ExposureList1408(e, m_version));
}

HRESULT CPid1223::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(uncooled_e::GainList178b(gain)); }

uint32_t CPid1223::GetMaxFrameRate() { return uncooled_d::MaxFrameRate270M(min_frame(), line_length()); }

uint32_t CPid1223::GetMinFrameRate() { return uncooled_d::MinFrameRate270M(base_line()); }

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CPid1223::SetBurstCount(uint16_t count) {
  const HRESULT hr = uncooled_e::KeepBurstCount178b(*this, kIoLine1408.frames, count);
  if (FAILED(hr)) return hr;
  if (!Later()) (void)CallExpoProcTime();
  return S_OK;
}

void CPid1223::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode1223); }

HRESULT CPid1223::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, kIoLine1408, count); }

HRESULT CPid1223::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, kIoLine1408, mode); }

HRESULT CPid1223::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uncooled_e::ExposureInputs1408 in = Inputs(time);
  return SendPairs(uncooled_e::SequencerExposureList1408(step, uncooled_e::ExposureOf1408(in), in.line_length));
}

HRESULT CPid1223::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, kIoLine1408.sequencer_step, uint16_t(step));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, kIoLine1408.step_gain, GainCodeOf(kTenthDb0142Gain, gain));
}

}  // namespace ostrel::models::uncooled_f
