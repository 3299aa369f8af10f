#include "models/cmos_b/model_c310.h"

#include "models/cmos_b/model_1186.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/linear_tables.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr RowC310 kRowC310{.label = "CModelC310", .kind = KindC310::kC310};
constexpr RowC310 kRow3310{.label = "CModel3310", .kind = KindC310::kC310};
constexpr RowC310 kRow3312{.label = "CModel3312", .kind = KindC310::k3312};

// The power-up and clock table of C310 and 3310; 3312's is the same without the 0x301E
// row and with 0x10D8 in place of 0x10D0. A register of 0 is a sleep.
constexpr WordC310 kStartC310[] = {
    {0x301A, 0x00D8}, {0, 100},          {0x3021, 0x0100}, {0, 30},           {0x301A, 0x10D8},
    {0x30B0, 0x0000}, {0x3064, 0x1902}, {0x31AC, 0x0C0C}, {0x3082, 0x0009}, {0x30BA, 0x06EC},
    {0x3064, 0x1802}, {0x31AE, 0x0301}, {0x301A, 0x10D0}, {0, 100},          {0x301E, 0x0000},
    {0x302A, 0x0006}, {0x302E, 0x000A}, {0x3030, 0x0093}, {0x302C, 0x0001}, {0, 100},
};
static_assert(std::size(kStartC310) == 20);

HwList StartListC310(KindC310 kind) {
  HwList rows = cmos_a::CmosRows();
  for (const WordC310& w : kStartC310) {
    if (w.reg == 0) {
      rows.Wait(w.value);
    } else if (kind == KindC310::k3312 && w.reg == 0x301E) {
      continue;
    } else if (kind == KindC310::k3312 && w.reg == kRunRegC310 && w.value == 0x10D0) {
      rows.Sensor(w.reg, kBeforeClockC310);
    } else {
      rows.Sensor(w.reg, w.value);
    }
  }
  return rows;
}

// The clock change of a speed level: 0x301A around the multiplier, 100 ms each side.
HwList ClockListC310(uint16_t level) {
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(kRunRegC310, kBeforeClockC310).Wait(100).Sensor(kClockRegC310, ClockMultiplierC310(level));
  return rows.Wait(100).Sensor(kRunRegC310, kAfterClockC310);
}

// Newer firmware sends one byte after each frame.
constexpr TrailerForm kOneMoreByteC310{.length = 0, .decodes = false, .extra_bytes = 1};
// 3312's rows after the picture, where its window reads them.
constexpr TrailerForm kRowsMore3312Form{.length = 0, .decodes = false, .extra_rows = kRowsMore3312};

// Device open only; the port is reset after it.
constexpr OpenForm kOpenC310{.legacy_init = false, .source = ChipSource::kNone};

// Frames come on bulk IN endpoint 1, not the CCmos default of 2.
constexpr UsbConstants kUsbC310 = {.endpoint = 1, .transfer_blocks = 4, .framing = false, .legacy_init = false};

}  // namespace

const RowC310& RowCModelC310() { return kRowC310; }
const RowC310& RowCModel3310() { return kRow3310; }
const RowC310& RowCModel3312() { return kRow3312; }

CModelC310::CModelC310(const RowC310& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsbC310.endpoint, model, config, path, kUsbC310.transfer_blocks, kUsbC310.framing),
      PlUsb<CModelC310>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
  InstallLinearTable3m(*this);
}

CModelC310::~CModelC310() = default;

bool CModelC310::usb3() const { return PlBase::m_model != nullptr && (PlBase::m_model->info.flag & 0x40) != 0; }

HRESULT CModelC310::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, kOpenC310, 0, out);
  if (FAILED(hr)) return hr;
  ResetPort();
  win::SleepMs(50);
  return S_OK;
}

FrameReadPlan CModelC310::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  if (m_row.kind == KindC310::kC310 && newer_firmware()) plan.trailer = &kOneMoreByteC310;
  if (m_row.kind == KindC310::k3312 && ReadsRowsMore3312(BinnedWidth(), usb3())) plan.trailer = &kRowsMore3312Form;
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = 2;
  return plan;
}

// ---- Exposure, gain, speed -------------------------------------------------------------

HRESULT CModelC310::WriteShutterWidth(uint32_t time, uint16_t level) {
  const ShutterC310 s = ShutterOfC310(time, level, line_length());
  const HwList rows = ShutterListC310(s, written_line_length(), true);
  if (s.line != 0 && s.line != written_line_length()) m_written.store(s.line, std::memory_order_relaxed);
  return cmos_a::WriteCmosRows(*this, rows, cmos_a::RowResults::kFirstFailureAllRun);
}

HRESULT CModelC310::SetExpoTimeInternal(uint32_t time) { return WriteShutterWidth(time, m_speed); }

HRESULT CModelC310::SetExpoGainInternal(uint16_t gain) {
  return CmosRegWrite(kGainRegC310, GainCodeC310(gain, false));
}

HRESULT CModelC310::SetSpeedInternal(uint16_t level, bool /*force*/) {
  return cmos_a::WriteCmosRows(*this, ClockListC310(level), cmos_a::RowResults::kFirstFailureAllRun);
}

// The register now holds the base line length, so that is what was last written: an
// exposure stretched before (a still after a long exposure) writes its stretch again
// instead of running on the base line with the halved count.
void CModelC310::SetLineLength() {
  const uint16_t l = LineRegisterC310(m_row.kind, usb3(), uint8_t(m_resolution_link));
  m_line.store(uint32_t(l) * 2, std::memory_order_relaxed);
  m_written.store(uint32_t(l) * 2, std::memory_order_relaxed);
  (void)CmosRegWrite(kLineRegC310, l);
}

void CModelC310::SetResolutionWindow() {
  const size_t index = size_t(m_resolution_link) < std::size(PlBase::m_model->info.res) ? size_t(m_resolution_link) : 0;
  const OstrelResolution& r = PlBase::m_model->info.res[index];
  HwList rows = WindowListC310(m_row.kind, usb3(), uint8_t(index), r.width, r.height);
  (void)cmos_a::WriteCmosRows(*this, rows.Wait(10));
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CModelC310::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  const HRESULT hr = cmos_a::WriteCmosRows(*this, StartListC310(m_row.kind), cmos_a::RowResults::kStopAtFailure);
  if (FAILED(hr)) return hr;
  SetResolutionWindow();
  SetLineLength();
  (void)PlBase::SetSpeed(m_speed, true);
  if (m_row.kind == KindC310::kC310) m_newer.store(GetRevision() >= 3, std::memory_order_relaxed);
  return S_OK;
}

HRESULT CModelC310::StopCamera() {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  (void)CmosRegWrite(kRunRegC310, kStoppedC310);
  win::SleepMs(20);
  return S_OK;
}

HRESULT CModelC310::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  SetLineLength();
  if (still != 0) {
    HwList rows = ClockListC310(0);
    (void)cmos_a::WriteCmosRows(*this, rows.Wait(5));
    // The still exposure at the slowest clock: the 8-bit pipeline's time, then the
    // 16-bit one's on a deeper model, whichever exists.
    ReexposeStillAtLevel0(*this, Cam::m_model->maxbitdepth,
                          [this](uint32_t time, uint16_t level) { return WriteShutterWidth(time, level); });
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
  SetResolutionWindow();
  win::SleepMs(20);
  return S_OK;
}

}  // namespace ostrel::models::cmos_b
