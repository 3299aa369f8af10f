#include "models/uncooled_d/model_12a3.h"

#include <iterator>

#include "base/log/trace_log.h"
#include "models/cooled_a/cooled_factory.h"
#include "models/frame/frame_math.h"
#include "models/frame/step_list.h"
#include "models/group1/io_family_timing.h"
#include "models/uncooled_c/frame_rows.h"
#include "models/uncooled_c/model_14e5.h"
#include "models/uncooled_c/model_1598.h"
#include "models/uncooled_c/stop_still_forms.h"
#include "models/uncooled_d/cud17_bodies.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_d {

using uncooled_a::Page;
using uncooled_a::PageWord;

namespace {

// ---- Start-up and start as step lists ---------------------------------------------------------

constexpr uint16_t kBodySetUp12A3 = 1;         // the 37-pair set-up for the sample depth
constexpr uint16_t kBodyWindow12A3 = 2;        // the full window and its frame memory
constexpr uint16_t kBodySyncOn12A3 = 3;
constexpr uint16_t kBodyWriteSource12A3 = 4;   // 0xEC01 = 5, nothing remembered
constexpr uint16_t kBodyShortExposure12A3 = 5; // the 100 us exposure
constexpr uint16_t kBodyStoredSource12A3 = 6;  // the remembered source again

// The sensor's clocks, then 10 ms on the host.
constexpr ListTriple kClocks12A3[] = {step::Pair(0x1002, PageWord(0x92, 0x10)), step::Pair(0x1002, PageWord(0x93, 0x02)),
                                      step::Pair(0x1002, PageWord(0x94, 0x10)), step::Pair(0x1002, PageWord(0x95, 0x02)),
                                      step::Sleep(10)};
// The sensor's full-speed readout rows in one group.
constexpr ListTriple kReadout12A3[] = {step::Pair(0x2000, 0), step::Pair(0x1002, PageWord(0x15, 0x00)),
                                       step::Pair(0x1002, PageWord(0x1F, 0x00)), step::Pair(0x1002, PageWord(0xA0, 0xA4)),
                                       step::Pair(0x1002, PageWord(0xA5, 0x08))};
constexpr ListTriple RunRow12A3(bool deep, size_t i) {
  const ListTriple rows[] = {step::Pair(0x1004, PageWord(0x58, deep ? 0x10 : 0x04)), step::Pair(0x1004, PageWord(0x59, 0x00)),
                             step::Pair(0x1002, PageWord(0x00, 0x00)), step::Sleep(10), step::Pair(0x0A00, 0xFFFF)};
  return rows[i];
}
constexpr ListTriple kRun8Bit12A3[] = {RunRow12A3(false, 0), RunRow12A3(false, 1), RunRow12A3(false, 2),
                                       RunRow12A3(false, 3), RunRow12A3(false, 4)};
constexpr ListTriple kRunDeep12A3[] = {RunRow12A3(true, 0), RunRow12A3(true, 1), RunRow12A3(true, 2),
                                       RunRow12A3(true, 3), RunRow12A3(true, 4)};
constexpr ListTriple kPulse12A3[] = {step::Pair(0xEC0A, 0), step::Pair(0xEC0A, 1), step::Pair(0xEC0A, 0)};

constexpr Step With12A3(Step s, OnFail fail) {
  s.fail = fail;
  return s;
}

// Standby, the clocks, the depth word and the set-up end the start-up at a refusal; the
// readout rows and the window are not looked at; the run list's result is the start-up's.
constexpr Step kStartUp12A3[] = {
    step::Write(0x1002, PageWord(0x00, 0x01), OnFail::kReturn),
    step::Table(kClocks12A3, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::Body(kBodySetUp12A3, OnFail::kReturn),
    step::BulkPairs(kReadout12A3, OnFail::kIgnore),
    step::Body(kBodyWindow12A3, OnFail::kIgnore),
    step::Result0(),
    step::When(step_src::kDepth, Cond::kZero, 0, 1),
    step::Table(kRun8Bit12A3, OnFail::kReturn),
    step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
    step::Table(kRunDeep12A3, OnFail::kReturn),
};

// In a trigger mode the sensor into trigger operation and one 100 us frame fired before
// the caller's exposure, gain and source return; the flush discards it. Then, in every
// mode, 0xEE00 = 1, whose result is the start's.
constexpr Step kStartGrab12A3[] = {
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 8),
    step::Body(kBodySyncOn12A3, OnFail::kReturn),
    step::Body(kBodyWriteSource12A3, OnFail::kIgnore),
    step::Body(kBodyShortExposure12A3, OnFail::kIgnore),
    step::Table(kPulse12A3, OnFail::kReturn),
    step::Body(step_body::kExpoBoth, OnFail::kIgnore),
    step::Body(kBodyStoredSource12A3, OnFail::kReturn),
    step::Wait(5),
    With12A3(step::DdrFlush(), OnFail::kReturn),
    step::Result0(),
    step::Write(0xEE00, 1, OnFail::kReturn),
};

}  // namespace

HwList SensorWindowList12A3(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return uncooled_c::SensorWindowList14E5(w, h, x, y, uncooled_c::Readout14E5{}, 2);
}

HwList RunList12A3(bool deep) {
  HwList l;
  for (const ListTriple& t : deep ? kRunDeep12A3 : kRun8Bit12A3) l.Fpga(t.reg, t.value);
  return l;
}

// ---- Driver ----------------------------------------------------------------------------------

const Row12A3& RowCPid12A3() {
  static const Row12A3 row = [] {
    Row12A3 r;
    r.frame = uncooled_c::RequireFrameRow("CPid12A3");
    r.frame.caps = kCaps12A3;
    r.io = uncooled_c::IoLine14E5(50.0, uncooled_a::PulseForm::kRegisterByRegister);
    return r;
  }();
  return row;
}

// What the start-up and start lists ask of the driver.
class CPid12A3::Steps final : public StepHooks {
 public:
  explicit Steps(CPid12A3& d) : d_(d) {}
  uint32_t Source(uint8_t src) override { return src == step_src::kDepth && d_.PlbIsHighDepth() ? 1 : 0; }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kBodySetUp12A3: return d_.SendBulkPairs(uncooled_c::StartList14E5(d_.PlbIsHighDepth()));
      case kBodyWindow12A3: d_.WriteSensorWindow(kWidth12A3, kHeight12A3, 0, 0); return S_OK;
      case kBodySyncOn12A3: return d_.SetTriggerSync(true);
      case kBodyWriteSource12A3: return d_.WriteTriggerSource(d_.m_row.io.software_source);
      case kBodyShortExposure12A3: return d_.SetExpoTimeInternal(100);
      case kBodyStoredSource12A3: return d_.CIoUsb::SetTriggerSource(d_.m_trigger_source);
      case step_body::kExpoBoth: return d_.CallExpoProcBoth();
      default: return E_NOTIMPL;
    }
  }

 private:
  CPid12A3& d_;
};

CPid12A3::CPid12A3(const Row12A3& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid12A3>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_frame.io_clock;
  m_trigger_source = m_row.io.software_source;
}

CPid12A3::~CPid12A3() = default;

uint32_t CPid12A3::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

HRESULT CPid12A3::ReadFpgaVersion(uint16_t* version) { return CooledModel::ReadFpgaVersion(version); }

// ---- Start, stop ----------------------------------------------------------------------------

HRESULT CPid12A3::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, kStartUp12A3);
}

void CPid12A3::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, uncooled_c::StopForm(m_frame.stop_form));
}

HRESULT CPid12A3::StartSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, kStartGrab12A3);
}

HRESULT CPid12A3::SetTriggerSync(bool on) {
  return uncooled_c::SendTriggerSync14E5(*this, uncooled_c::TriggerSyncList14E5(on), m_row.io, on);
}

// ---- Window, frame memory, bandwidth, depth ---------------------------------------------------

// Results not looked at; no flush here.
void CPid12A3::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendBulkPairs(SensorWindowList12A3(w, h, x, y));
  (void)ConfigDdrFrames(w, h);
}

HRESULT CPid12A3::ConfigDdrFrames(uint32_t w, uint32_t h) {
  uint16_t count = 0;
  const HRESULT hr = uncooled_d::ConfigDdrFrames(Port(), uint16_t(w), uint16_t(h), PlbIsHighDepth(),
                                                 m_realtime_on.load(std::memory_order_relaxed) != 0, count);
  m_ring_count.store(count, std::memory_order_relaxed);
  return hr;
}

// A refused line-length write is answered and the frame rate not re-applied: the
// exposure would otherwise be computed for a line length the FPGA never took.
HRESULT CPid12A3::SetBandwidth(uint8_t percent, bool apply) {
  const Bandwidth17 b = BandwidthOf17(window_height(), Usb3(), PlbIsHighDepth(), percent);
  m_vmax_min.store(b.vmax_min, std::memory_order_relaxed);
  (void)ConfigDdrFrames(window_width(), window_height());
  m_line_length_base.store(b.base, std::memory_order_relaxed);
  m_line_length.store(b.line_length, std::memory_order_relaxed);
  const HRESULT hr = WriteRegister(this, 0x8000, uint16_t(b.line_length));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The depth rows again in standby while the stream is held; nothing reported.
void CPid12A3::SetHighBitDepth(bool deep) {
  SwitchDepth17(Port(), deep, [&] { (void)SetBandwidth(m_bandwidth, true); });
}

HRESULT CPid12A3::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, ring_count());
}

// ---- Exposure, gain, black level, frame-rate bounds ----------------------------------------

HRESULT CPid12A3::SetExpoTimeInternal(uint32_t time) {
  const uint32_t l = line_length();
  const uncooled_c::Exposure14E5 e = ExposureOf17(
      {.time_us = time, .line_length = l, .precise = m_precise, .vmax_min = vmax_min(), .io_clock = m_clock_factor});
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame,
               uint32_t(m_precise), l);
  return SendBulkPairs(ExposureList17(e, m_clock_factor));
}

HRESULT CPid12A3::SetExpoGainInternal(uint16_t gain) {
  return SendBulkPairs(uncooled_a::GainList0404(gain, uncooled_c::kHold14E5));
}

HRESULT CPid12A3::SetBlackLevel(int32_t level) {
  return SendPairs(uncooled_c::BlackLevelList14E5(uint32_t(level), PlbIsHighDepth()));
}

uint32_t CPid12A3::GetMaxFrameRate() {
  return uncooled_c::MaxPrecise14E5(kFrameNumerator12A3, vmax_min(), line_length());
}

uint32_t CPid12A3::GetMinFrameRate() { return uncooled_c::MinPrecise14E5(kFrameNumerator12A3, line_length_base()); }

// ---- Trigger, sequencer ------------------------------------------------------------------------

// A cancelled count leaves trigger operation and enters it again with the stream held;
// the first failure is answered and the stream released whichever step fails.
HRESULT CPid12A3::IoLineRearm() { return uncooled_c::RearmTrigger14E5(*this, false); }

// Every trigger mode re-syncs the sensor, whichever mode it comes from.
void CPid12A3::SetTriggerMode(uint8_t previous) {
  uncooled_c::SwitchTriggerMode14E5(*this, m_row.io, previous, false);
}

HRESULT CPid12A3::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }

HRESULT CPid12A3::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

// The step's ticks from t - 14 us; at or below the offset 0, not wrapped.
HRESULT CPid12A3::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t t = time > uncooled_c::kOffset14E5 ? time - uncooled_c::kOffset14E5 : 0;
  return uncooled_a::SendIoList(Port(), m_row.io,
                                uncooled_a::SequencerExposureList(m_row.io, step, ::ostrel::TicksOf(t, m_clock_factor)));
}

HRESULT CPid12A3::SetSequencerGain(uint32_t step, uint32_t gain) {
  return uncooled_a::SendIoList(Port(), m_row.io, uncooled_a::SequencerGainList(m_row.io, step, gain));
}

// ---- Region ----------------------------------------------------------------------------------------

RoiRect CPid12A3::AlignRoi(const RoiRect& rect) { return uncooled_c::AlignRoi1598(rect); }

// All zero: the whole frame. The horizontal start counts from the right edge.
void CPid12A3::WriteRoiRegisters(const RoiRect& rect) {
  const auto [w, h, x, y] = uncooled_c::WindowOfRegion1598(rect);
  WriteSensorWindow(w, h, x, y);
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_d

ostrel::ICam* ostrel::factory::M12A3(const char* id, ostrel::Implcfg* config, const ::ModelInfo* model) {
  return ostrel::models::cooled_a::NewCooledCamera<ostrel::models::uncooled_d::CPid12A3>(
      ostrel::models::uncooled_d::RowCPid12A3(), id, config, model);
}
