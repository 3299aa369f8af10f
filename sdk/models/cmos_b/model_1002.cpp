#include "models/cmos_b/model_1002.h"

#include <array>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/cmos_b/deferred_speed.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/frame_flow_request.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr uint16_t kSleep1002 = 0xFFFF;

// The long start-up table: the sequencer programme, analogue settings and two run-state
// cycles. The analogue values are placeholders of 0 (registers no other write of this
// driver touches); the rows around them are the sensor's own.
constexpr size_t kLongPairs1002 = 311;
constexpr uint16_t kAnalogue1002[] = {0x3ED6, 0x3EDA, 0x3EDC, 0x3EDE, 0x3EE0, 0x3EE2, 0x3EE6, 0x30E0,
                                      0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30C0, 0x30C2, 0x30C4};
constexpr uint16_t kLongMiddle1002[] = {0x309E, 0x018A, 0x301A, 0x10D8, 0x3082, 0x0029, 0x301E, 0x00C8};
constexpr uint16_t kLongTail1002[] = {0x3044, 0x0404, kSleep1002, 20,     0x3082, 0x0029, 0x30B0, 0x1300,
                                      0x30D4, 0xE007, 0x30BA,     0x0008, 0x301A, 0x10DC, kSleep1002, 100,
                                      0x301A, 0x10D8, kSleep1002, 100,    0x3044, 0x0400, 0x3EDA, 0x0F03,
                                      0x3ED8, 0x01EF, 0x30B0,     0x1300, 0x3064, 0x1802};

constexpr std::array<uint16_t, 2 * kLongPairs1002> kLongTable1002 = [] {
  std::array<uint16_t, 2 * kLongPairs1002> t{};
  size_t at = 0;
  const auto put = [&](uint16_t reg, uint16_t value) {
    t[at++] = reg;
    t[at++] = value;
  };
  put(0x3088, 0x8000);
  for (uint16_t word : SequencerProgramme1002()) put(0x3086, word);
  for (size_t i = 0; i < std::size(kLongMiddle1002); i += 2) put(kLongMiddle1002[i], kLongMiddle1002[i + 1]);
  for (uint16_t reg : kAnalogue1002) put(reg, 0);
  for (size_t i = 0; i < std::size(kLongTail1002); i += 2) put(kLongTail1002[i], kLongTail1002[i + 1]);
  if (at != t.size()) throw "the long start-up table has 311 pairs";
  return t;
}();

constexpr uint16_t kShortTable1002[] = {0x3082, 0x0029, 0x301E, 0x0000, 0x3044, 0x0000, 0x3064, 0x1802,
                                        0x301A, 0x10D8, 0x30D4, 0xC007, 0x30BA, 0x0008, 0x301A, 0x10DE,
                                        kSleep1002, 300, 0x301A, 0x10D8};
constexpr std::array<uint16_t, 24> kTableB122 = [] {
  std::array<uint16_t, 24> t{};
  for (size_t i = 0; i < std::size(kShortTable1002); ++i) t[i] = kShortTable1002[i];
  t[20] = kSleep1002;
  t[21] = 20;
  t[22] = kRunReg1002;
  t[23] = kStreaming1002;
  return t;
}();
static_assert(std::size(kShortTable1002) == 20 && kTableB122.size() == 24);

// Resets and stops of the rows.
constexpr uint16_t kResetSequence1002[] = {kRunReg1002, kReset1002, kRunReg1002, kStopped1002, kSleep1002, 100};
constexpr uint16_t kReset20_1002[] = {kRunReg1002, kReset1002, kSleep1002, 20};
constexpr uint16_t kReset100_1002[] = {kRunReg1002, kReset1002, kSleep1002, 100};

// Region endings: with trigger; B121, B124, B122; B123.
constexpr uint16_t kEndTrigger1002[] = {kSleep1002, 20, kRunReg1002, kStreaming1002};
constexpr uint16_t kEndSleepStreamSleep1002[] = {kSleep1002, 10, kRunReg1002, kStreaming1002, kSleep1002, 20};

constexpr Row1002 kTriggerRow1002{.reset = kReset20_1002,
                                  .table = kShortTable1002,
                                  .stop = kReset20_1002,
                                  .region_end = kEndTrigger1002};

constexpr Row1002 First1002(std::string_view label, Row1002 r) {
  r.label = label;
  return r;
}
constexpr Row1002 Second1002(std::string_view label, Row1002 r) {
  r.label = label;
  r.clocking = Clocking1002::kTableB;
  r.long_threshold_us = 89000000;
  return r;
}
// The members without trigger: the flow request carries 0, the sensor restarts after a
// long-exposure switch whatever the trigger mode says.
constexpr Row1002 Untriggered1002(Row1002 r) {
  r.trigger = false;
  r.region_end = kEndSleepStreamSleep1002;
  r.reset = kReset100_1002;
  r.stop = kReset100_1002;
  return r;
}

constexpr Row1002 kRow1002 = First1002("CModel1002", {.reset = kResetSequence1002,
                                                      .table = kLongTable1002,
                                                      .stop = kResetSequence1002,
                                                      .region_end = kEndTrigger1002});
constexpr Row1002 kRow1004 = First1002("CModel1004", kTriggerRow1002);
constexpr Row1002 kRow1003 = [] {
  Row1002 r = First1002("CModel1003", kTriggerRow1002);
  r.shifted = true;
  return r;
}();
constexpr Row1002 kRowB133 = Second1002("CModelB133", kTriggerRow1002);
constexpr Row1002 kRowB134 = Second1002("CModelB134", kTriggerRow1002);
constexpr Row1002 kRowB135 = [] {
  Row1002 r = Second1002("CModelB135", kRow1002);
  r.fine_gain = false;
  r.poll_wait_ms = 30;
  return r;
}();
constexpr Row1002 kRowB121 = [] {
  Row1002 r = Untriggered1002(Second1002("CModelB121", kRow1002));
  r.fine_gain = false;
  r.reset = kResetSequence1002;
  r.stop = kResetSequence1002;
  return r;
}();
constexpr Row1002 kRowB124 = Untriggered1002(Second1002("CModelB124", kTriggerRow1002));
constexpr Row1002 kRowB123 = [] {
  Row1002 r = Untriggered1002(Second1002("CModelB123", kTriggerRow1002));
  r.region_end = kEndTrigger1002;
  r.first_push = FirstPush1002::kStreamThenFlow;
  return r;
}();
constexpr Row1002 kRowB122 = [] {
  Row1002 r = Untriggered1002(Second1002("CModelB122", kTriggerRow1002));
  r.clocking = Clocking1002::kTableB8Bit;
  r.rotate = false;
  r.table = kTableB122;
  r.first_push = FirstPush1002::kNothing;
  return r;
}();

// {register, value} words (register 0xFFFF a sleep) as sensor rows.
void AppendWords1002(HwList& rows, std::span<const uint16_t> words) {
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    if (words[i] == kSleep1002) {
      rows.Wait(words[i + 1]);
    } else {
      rows.Sensor(words[i], words[i + 1]);
    }
  }
}

// Device open only: the chip id is checked at the start.
constexpr OpenForm kOpen1002{.legacy_init = false, .source = ChipSource::kNone};

}  // namespace

const Row1002& RowCModel1002() { return kRow1002; }
const Row1002& RowCModel1004() { return kRow1004; }
const Row1002& RowCModel1003() { return kRow1003; }
const Row1002& RowCModelB133() { return kRowB133; }
const Row1002& RowCModelB134() { return kRowB134; }
const Row1002& RowCModelB135() { return kRowB135; }
const Row1002& RowCModelB121() { return kRowB121; }
const Row1002& RowCModelB124() { return kRowB124; }
const Row1002& RowCModelB123() { return kRowB123; }
const Row1002& RowCModelB122() { return kRowB122; }

std::span<const uint16_t> LongTable1002() { return kLongTable1002; }
std::span<const uint16_t> ShortTable1002() { return kShortTable1002; }
std::span<const uint16_t> TableB122() { return kTableB122; }

// ---- Shared by the sensor's drivers -------------------------------------------------------

uint16_t ReadSensorWord1002(CCmos& cmos, uint16_t reg) {
  uint8_t b[3] = {};
  uint32_t got = 0;
  if (FAILED(cmos.VenReq({1, cmos.GetReadRequest(), 0, reg}, b, 3, &got, true)) || got < 2) return 0;
  return uint16_t(b[0] << 8 | b[1]);
}

HRESULT WriteCoarseGain1002(CCmos& cmos, uint8_t code) {
  const uint16_t b0 = ReadSensorWord1002(cmos, 0x30B0);
  const uint16_t e4 = ReadSensorWord1002(cmos, 0x3EE4);
  (void)cmos.CmosRegWrite(0x30B0, CoarseWord30B0(b0, code));
  return cmos.CmosRegWrite(0x3EE4, CoarseWord3EE4(e4, code));
}

FrameReadPlan PixelBytesFramePlan(bool trigger_mode, uint32_t expo_max_us, uint32_t framesize) {
  FrameReadPlan plan = TrailerPlan({}, 0);
  plan.wait_ms = FrameWaitLimitMs(trigger_mode, expo_max_us);
  plan.capacity = framesize;
  return plan;
}

// ---- Driver ---------------------------------------------------------------------------

namespace {
constexpr UsbConstants kUsb1002 = UsbConstantsOf(SensorBase::kCmos);
}  // namespace

CModel1002::CModel1002(const Row1002& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsb1002.endpoint, model, config, path, kUsb1002.transfer_blocks, kUsb1002.framing),
      PlUsb<CModel1002>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

CModel1002::~CModel1002() = default;

HRESULT CModel1002::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, kOpen1002, 0, out);
}

FrameReadPlan CModel1002::FrameRead() {
  FrameReadPlan plan =
      PixelBytesFramePlan(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max, Cam::m_model->framesize);
  plan.rotate12 = m_row.rotate;
  return plan;
}

// A triggered frame holds the flow again once it is in.
int32_t CModel1002::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  const int32_t r = PlUsb<CModel1002>::ReadFrame(frame, width, height, stop);
  const bool triggered = m_row.trigger && m_trigger_mode.load(std::memory_order_relaxed) != 0;
  if (r == 1 && triggered) (void)Flow(kFrameFlowHold);
  return r;
}

// The new clocking takes effect when the region is applied again.
HRESULT CModel1002::SetSpeed(uint16_t speed, bool force) {
  return DeferSpeedToRegion(m_speed, m_roi_changed, speed, force);
}

Timing1002 CModel1002::TimingNow(uint16_t speed) {
  return {.clocking = m_row.clocking,
          .index = uint8_t(m_resolution_link),
          .speed = speed,
          .width = window_width(),
          .deep = PlbIsHighDepth()};
}

uint32_t CModel1002::WantedExposure() { return PlBase::PlbGetExpoTime(); }


uint16_t CModel1002::FlowValue() {
  if (!m_row.trigger) return kFrameFlowHold;
  return m_trigger_mode.load(std::memory_order_relaxed) != 0 ? kFrameFlowHold : kFrameFlowRun;
}

HRESULT CModel1002::Flow(uint16_t value) {
  return FrameFlowRequest(*this, value, PlbIsHighDepth());
}

// ---- Start, stop ----------------------------------------------------------------------

HRESULT CModel1002::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  m_long.store(WantedExposure() > m_row.long_threshold_us, std::memory_order_relaxed);
  const HRESULT hr = InitSensor();
  if (FAILED(hr)) return hr;
  (void)UpdateRoiSize(*this, 0, 0);
  return S_OK;
}

HRESULT CModel1002::InitSensor() {
  // Five reads with the row's wait between; a camera answering another id is refused.
  const OpenForm form = {.legacy_init = false,
                         .source = ChipSource::kSensorRead,
                         .chip_reg = kChipReg1002,
                         .read_request = GetReadRequest(),
                         .first_wait_ms = 0,
                         .interval_ms = m_row.poll_wait_ms,
                         .limit_ms = 0,
                         .max_tries = 5,
                         .timeout_line = TimeoutLine::kLong,
                         .tag = "InitSensor"};
  HRESULT hr = PollIdentity(*this, form, kChipId1002);
  if (FAILED(hr)) return hr;
  (void)CmosRegWriteList(m_row.reset.data(), uint32_t(m_row.reset.size()));
  hr = CmosRegWriteList(m_row.table.data(), uint32_t(m_row.table.size()));
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CModel1002::StopCamera() {
  (void)CmosRegWriteList(m_row.stop.data(), uint32_t(m_row.stop.size()));
  return S_OK;
}

HRESULT CModel1002::StartSensor() {
  if (m_row.first_push == FirstPush1002::kNothing) return CCmos::StartSensor();
  if (m_row.first_push == FirstPush1002::kStreamThenFlow) {
    const HRESULT hr = CmosRegWrite(kRunReg1002, kStreaming1002);
    if (FAILED(hr)) return hr;
  }
  win::SleepMs(300);
  const HRESULT hr = Flow(FlowValue());
  return FAILED(hr) ? hr : S_OK;
}

// ---- Exposure and gain ------------------------------------------------------------------

HRESULT CModel1002::ClockAndLineLength(uint16_t speed, bool long_mode) {
  const Clock1002 c = ClockFor1002(TimingNow(speed), long_mode, WantedExposure());
  m_line.store(c.line, std::memory_order_relaxed);
  m_applied.store(c.line, std::memory_order_relaxed);
  return cmos_a::WriteCmosRows(*this, ClockList1002(c));
}

uint16_t CModel1002::ExpoToLines(uint32_t time, uint16_t speed) {
  const bool long_mode = time > m_row.long_threshold_us;
  if (long_mode != m_long.load(std::memory_order_relaxed)) {
    (void)CmosRegWrite(kRunReg1002, kStopped1002);
    win::SleepMs(15);
    (void)ClockAndLineLength(speed, long_mode);
    win::SleepMs(20);
    const bool held = m_row.trigger && m_trigger_mode.load(std::memory_order_relaxed) != 0;
    if (!held) (void)CmosRegWrite(kRunReg1002, kStreaming1002);
    m_long.store(long_mode, std::memory_order_relaxed);
  }
  const Lines1002 l = LinesOf1002(TimingNow(speed), long_mode, time, line_length());
  if (l.line_to_apply != applied_line_length()) {
    (void)CmosRegWrite(0x300C, uint16_t(l.line_to_apply));
    m_applied.store(l.line_to_apply, std::memory_order_relaxed);
  }
  return l.lines;
}

HRESULT CModel1002::SetExpoTimeInternal(uint32_t time) {
  const uint16_t lines = ExpoToLines(time, m_speed);
  return CmosRegWrite(0x3012, lines);
}

HRESULT CModel1002::SetExpoGainInternal(uint16_t gain) {
  const uint8_t code = GainToCoarseCode(gain);
  const HRESULT hr = WriteCoarseGain1002(*this, code);
  if (!m_row.fine_gain) return hr;
  return CmosRegWrite(0x305E, FineGain305E(gain, code));
}

HRESULT CModel1002::SetBlackLevel(int32_t level) {
  return CmosRegWrite(0x301E, BlackLevel1002(uint32_t(level), PlbIsHighDepth()));
}

// ---- Region, depth, trigger -----------------------------------------------------------------

void CModel1002::WriteRoiRegisters(const RoiRect& rect) {
  const auto edge = [](int32_t v) { return uint32_t(v < 0 ? 0 : v); };
  const Window1002 w = WindowOf1002(edge(rect.left), edge(rect.top), edge(rect.right), edge(rect.bottom),
                                    uint8_t(m_resolution_link), m_row.shifted);
  m_width.store(w.width, std::memory_order_relaxed);
  (void)CmosRegWrite(kRunReg1002, kStopped1002);
  (void)ClockAndLineLength(m_speed, long_exposure());
  HwList rows = WindowList1002(w);
  AppendWords1002(rows, m_row.region_end);
  (void)cmos_a::WriteCmosRows(*this, rows);
  (void)CallExpoProcTime();
}

void CModel1002::SetHighBitDepth(bool deep) {
  if (m_row.first_push == FirstPush1002::kNothing) {
    CCmos::SetHighBitDepth(deep);
    return;
  }
  const HRESULT hr = FrameFlowRequest(*this, FlowValue(), deep);
  if (FAILED(hr)) return;
  m_roi_changed.store(1);
  (void)CallExpoProcTime();
}

HRESULT CModel1002::SoftwareTrigger(uint16_t count) {
  if (!m_row.trigger) return CCmos::SoftwareTrigger(count);
  if (m_row.clocking == Clocking1002::kTableA) {
    (void)Flow(kFrameFlowHold);
    if (count == 0) return S_OK;
  } else if (count == 0) {
    (void)Flow(kFrameFlowHold);
    return S_OK;
  }
  m_long.store(WantedExposure() > m_row.long_threshold_us, std::memory_order_relaxed);
  HRESULT hr = InitSensor();
  if (FAILED(hr)) return hr;
  (void)UpdateRoiSize(*this, 0, 0);
  (void)CallExpoProcGain();
  hr = CmosRegWrite(kRunReg1002, kStreaming1002);
  if (FAILED(hr)) return hr;
  win::SleepMs(count == 0xFFFF ? 10 : 300);
  (void)Flow(kFrameFlowRun);
  return S_OK;
}

void CModel1002::SetTriggerMode(uint8_t mode) {
  if (!m_row.trigger) {
    CCmos::SetTriggerMode(mode);
    return;
  }
  (void)SoftwareTrigger(m_trigger_mode.load(std::memory_order_relaxed) != 0 ? 0 : 0xFFFF);
  win::SleepMs(20);
  (void)StreamReset(*this);
}

}  // namespace ostrel::models::cmos_b
