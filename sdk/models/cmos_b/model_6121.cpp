#include "models/cmos_b/model_6121.h"

#include <array>

#include "models/cmos_b/model_1002.h"
#include "models/cmos_b/model_a131.h"
#include "models/cmos_b/model_f132_arithmetic.h"
#include "models/common/cmos_fpga_map.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr uint16_t kSleep6121 = 0xFFFF;

// Around the sequencer programme: the run-state words before it, then the analogue and
// timing words, the clock dividers, the window (0x3004-0x3008, 0x3002-0x3006), frame
// and line length, streaming on.
constexpr uint16_t kHead6121[] = {0x301A, 0x0059, kSleep6121, 100, 0x301A, 0x10D8, kSleep6121, 10, 0x3088, 0x8000};
constexpr uint16_t kTail6121[] = {
    0x309E, 0x018A, 0x3082, 0x0029, 0x301E, 0x0000, 0x3EDA, 0x0F03, 0x3EDE, 0xC005, 0x3ED8, 0x01EF,
    0x3EE2, 0xA46B, 0x3EE0, 0x047D, 0x3EDC, 0x0070, 0x3044, 0x0404, 0x3EE6, 0x4303, 0x3EE4, 0xD308,
    0x3ED6, 0x00BD, 0x3EE6, 0x8303, 0x30E4, 0x6372, 0x30E2, 0x7253, 0x30E0, 0x5470, 0x30E6, 0xC4CC,
    0x30E8, 0x8050, 0x30B0, 0x1300, 0x30D4, 0xE007, 0x30BA, 0x0008, 0x3012, 0x02A0,
    0x301A, 0x10D8, kSleep6121, 100,
    0x302A, 0x0008, 0x302C, 0x0001, 0x302E, 0x0004, 0x3030, 0x0040, kSleep6121, 20,
    0x31D0, 0x0001,
    0x3004, 0x0004, 0x3008, 0x0503, 0x3002, 0x0006, 0x3006, 0x03C5, 0x3032, 0x0000,
    0x300A, 0x044C, 0x300C, 0x0708, 0x3032, 0x0000, 0x3064, 0x1800, 0x3070, 0x0000,
    kSleep6121, 100, 0x301A, 0x10DC};

constexpr size_t kStartEntries6121 = 324;
constexpr std::array<uint16_t, 2 * kStartEntries6121> kStart6121 = [] {
  std::array<uint16_t, 2 * kStartEntries6121> t{};
  size_t at = 0;
  for (uint16_t w : kHead6121) t[at++] = w;
  for (uint16_t word : SequencerProgramme1002()) {
    t[at++] = 0x3086;
    t[at++] = word;
  }
  for (uint16_t w : kTail6121) t[at++] = w;
  if (at != t.size()) throw "the start table has 324 entries";
  return t;
}();

constexpr Row6121 kRow6121{.label = "CModel6121", .start = kStart6121};

constexpr uint32_t kFastClock6121 = 48, kSlowClock6121 = 24;
constexpr uint32_t kSpeedWait6121Ms = 50;
constexpr uint8_t kStartStep6121 = 3;

// The device open with the legacy-start step and without the interface selection; the
// sensor's id is not read.
constexpr OpenForm kOpen6121{.legacy_init = true, .select_alternate = false, .source = ChipSource::kNone};
constexpr UsbConstants kUsb6121 = UsbConstantsOf(SensorBase::kCmos);

}  // namespace

const Row6121& RowCModel6121() { return kRow6121; }
std::span<const uint16_t> StartTable6121() { return kStart6121; }

uint32_t ClocksPerUs6121(uint16_t level) { return level != 0 ? kFastClock6121 : kSlowClock6121; }

uint16_t ExposureLines6121(uint32_t time_us, uint16_t level) {
  return LinesOfF132(time_us, ClocksPerUs6121(level), kLineClocks6121);
}

CModel6121::CModel6121(const Row6121& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsb6121.endpoint, model, config, path, kUsb6121.transfer_blocks, kUsb6121.framing),
      PlUsb<CModel6121>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

CModel6121::~CModel6121() = default;

HRESULT CModel6121::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, kOpen6121, 0, out);
}

FrameReadPlan CModel6121::FrameRead() {
  return PixelBytesFramePlan(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max,
                             Cam::m_model->framesize);
}

// ---- Start, stop ----------------------------------------------------------------------

HRESULT CModel6121::StartCamera(uint8_t /*resolution*/) {
  (void)InitPipeLineStep1(0);
  m_resolution_link = m_resolution;
  const HRESULT hr = CmosRegWriteList(m_row.start.data(), uint32_t(m_row.start.size()));
  if (FAILED(hr)) return hr;
  (void)PlBase::SetSpeed(m_speed, true);
  win::SleepMs(kSpeedWait6121Ms);
  return bLegacyInit(kStartStep6121);
}

// The camera has no stop routine: the base's, which sends nothing.
HRESULT CModel6121::StopCamera() { return S_OK; }

// ---- Speed, exposure, gain ------------------------------------------------------------

HRESULT CModel6121::SetSpeedInternal(uint16_t level, bool /*force*/) {
  return VenReq({0, kClockRequest6121, 0, uint16_t(level != 0 ? 1 : 0)}, nullptr, 0, nullptr, true);
}

HRESULT CModel6121::SetExpoTimeInternal(uint32_t time) {
  return CmosRegWrite(0x3012, ExposureLines6121(time, m_speed));
}

// A131's global gain at 0x35, written by this camera's own request.
HRESULT CModel6121::SetExpoGainInternal(uint16_t gain) {
  return cmos_a::WriteCmosRows(*this, GainListA131(RowCModelA131(), gain));
}

}  // namespace ostrel::models::cmos_b
