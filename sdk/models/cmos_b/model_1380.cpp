#include "models/cmos_b/model_1380.h"

#include <vector>

#include "base/usb/vendor_request.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/fpga_identity_wait.h"
#include "models/common/frame_flow_request.h"
#include "models/common/frame_row_named.h"
#include "models/common/held_register_list.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_b {

namespace {

using cmos_a::Resolution2630;
namespace fpga = cmos_a::cmos_fpga;

constexpr RoiGrid kRoiGrid1380 = {
    .column_step = 16, .row_step = 16, .min_width = 368, .min_height = 304, .snap_only = false};
constexpr uint16_t kReadMode1380 = 0x0041;  // the set-up table's read mode, before the window's
constexpr size_t kSetupTailPairs1380 = 9;  // 1375's closing rows, which this camera leaves out

// The start's own bodies and the readout-mode source.
namespace body1380 {
constexpr uint16_t kIdentity = 1;
constexpr uint16_t kVersion = 2;
constexpr uint16_t kTables = 3;
constexpr uint16_t kFrameFlow = 4;
constexpr uint16_t kFullWindow = 5;
}  // namespace body1380
constexpr uint8_t kSrcReadout1380 = 1;

constexpr Step Ignored1380(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}

// The start: identity, version, sensor reset, clock and set-up tables (a failure ends the
// start), frame flow, flush, the whole window, the FPGA readout mode, the sensor's stream.
constexpr Step kInit1380[] = {
    step::Body(body1380::kIdentity, OnFail::kReturn),
    Ignored1380(step::Body(body1380::kVersion)),
    Ignored1380(step::Cmos(0x0103, 1)),
    step::Wait(100),
    step::Body(body1380::kTables, OnFail::kReturn),
    Ignored1380(step::Body(body1380::kFrameFlow)),
    Ignored1380(step::DdrFlush()),
    Ignored1380(step::Body(body1380::kFullWindow)),
    {.kind = StepKind::kFpga, .reg = fpga::kReadoutMode, .value = 0, .src = kSrcReadout1380, .fail = OnFail::kIgnore},
    step::Wait(30),
    Ignored1380(step::Cmos(0x301A, 0x0002)),
    step::Wait(10),
    step::Cmos(0x301A, 0x0214),
};

// The stop holds the sensor in reset.
constexpr Step kStop1380[] = {step::Cmos(0x0103, 1), step::Wait(100)};

// The clock table of 1375 and a 10 ms settle.
const std::vector<uint16_t> kClock1380 = [] {
  const std::span<const uint16_t> pll = cmos_a::PllTable0457();
  std::vector<uint16_t> t(pll.begin(), pll.end());
  t.insert(t.end(), {0xFFFF, 10});
  return t;
}();

// 1375's set-up table less its first row (0x301A = 0x0210) and its closing nine rows (the
// control-word sequence), with the read mode written where they were.
const std::vector<uint16_t> kSetup1380 = [] {
  const std::span<const uint16_t> s = cmos_a::SetupTable0457();
  std::vector<uint16_t> t(s.begin() + 2, s.end() - 2 * kSetupTailPairs1380);
  t.insert(t.end(), {0x3040, kReadMode1380});
  return t;
}();

const Row1380 kRow1380{.label = "CModel1380", .sizes = {{{2592, 1944}, {1296, 972}, {648, 486}}}};

}  // namespace

const Row1380& RowCModel1380() { return kRow1380; }
const FrameRow& FrameRowOf(const Row1380& row) { return cmos_a::FrameRowNamed(row.label); }

// ---- Arithmetic ----------------------------------------------------------------------

RoiRect AlignRoi1380(const RoiRect& in, int32_t width, int32_t height) {
  return AlignRegion(in, kRoiGrid1380, width, height);
}

std::array<uint16_t, 8> FrameSizeWords1380(uint16_t width, uint16_t height, uint32_t realtime) {
  const uint32_t groups = uint32_t(height) * (width / 8u);
  return {fpga::kRealTime,   cmos_a::RealTimeValue(realtime),
          fpga::kFrameSize0, uint16_t(groups & 0x1F),
          fpga::kFrameSize1, uint16_t((groups >> 5) & 0xFFFF),
          fpga::kFrameSize2, uint16_t(groups >> 21)};
}

uint16_t ReadoutMode1380(uint8_t index) { return index == 1 ? 0 : index == 2 ? 1 : 2; }

std::span<const uint16_t> SetupTable1380() { return kSetup1380; }
std::span<const uint16_t> ClockTable1380() { return kClock1380; }

// ---- Driver --------------------------------------------------------------------------

CModel1380::CModel1380(const Row1380& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmosFrameModel(FrameRowOf(row), model, config, path), m_row(row) {}

CModel1380::~CModel1380() = default;

Resolution2630 CModel1380::Current() const { return m_row.sizes[m_resolution < 3 ? m_resolution : 0]; }

HRESULT CModel1380::InitSensor() { return RunSteps(*this, *this, kInit1380); }

HRESULT CModel1380::StopCamera() {
  (void)RunSteps(*this, *this, kStop1380);
  return S_OK;
}

// The frame's restart (hold, start-up, gain; the stream let go on every exit), and nothing
// at all for the resolution in use.
HRESULT CModel1380::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  if (resolution == m_resolution) return S_OK;
  m_switch_index = resolution;
  return RunSteps(*this, *this, cmos_a::StillForm(m_frame.still_form));
}

uint32_t CModel1380::Source(uint8_t src) {
  if (src == kSrcReadout1380) return ReadoutMode1380(m_resolution);
  if (src == step_src::kVersion) return m_version;
  return 0;
}

HRESULT CModel1380::Body(const Step& step) {
  switch (step.id) {
    case body1380::kIdentity: return PollIdentity(*this, cmos_a::kFpgaIdentityWait30x30, kFpgaIdentity1380);
    case body1380::kVersion: {
      uint16_t version = 0;
      const HRESULT hr = bReadFPGA(this, fpga::kVersion, &version);
      if (SUCCEEDED(hr)) m_version = version;
      return hr;
    }
    case body1380::kTables: {
      const HRESULT hr = CmosRegWriteList(kClock1380.data(), uint32_t(kClock1380.size()));
      if (FAILED(hr)) return hr;
      return CmosRegWriteList(kSetup1380.data(), uint32_t(kSetup1380.size()));
    }
    case body1380::kFrameFlow: return FrameFlowRequest(*this, kFrameFlowRun, false);
    case body1380::kFullWindow: {
      const Resolution2630 r = Current();
      return SetReadoutWindow(r.width, r.height, 0, 0);
    }
    case step_body::kStartup: return InitSensor();
    case step_body::kExpoGain: return CallExpoProcGain();
    default: return CCmosFrameModel::Body(step);
  }
}

HRESULT CModel1380::SetReadoutWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  const cmos_a::Window0457 v = cmos_a::WindowOf0457(m_resolution, w, h, x, y, false, m_skip.load() != 0);
  m_window_width = w;
  m_window_height = h;
  m_base_line_length.store(v.base_line_length, std::memory_order_relaxed);
  (void)cmos_a::WriteHeldList(*this, cmos_a::WindowRows0457(v));
  HwList window = cmos_a::CmosRows();
  cmos_a::AddWindow(window, cmos_a::kWindowA200, w / 4u, h, 0, 0);
  (void)cmos_a::WriteCmosRows(*this, window);
  // The line length follows the new base, the frame size the new window; the exposure is
  // written again with them.
  (void)PlBase::SetSpeed(m_speed, true);
  return DdrFlush();
}

HRESULT CModel1380::ApplyRoi(const RoiRect& rect) {
  const Resolution2630 r = Current();
  const RoiRect g = RegionOrFrame(rect, r.width, r.height);
  return SetReadoutWindow(uint16_t(g.right - g.left), uint16_t(g.bottom - g.top), uint16_t(g.left), uint16_t(g.top));
}

// ---- Settings ------------------------------------------------------------------------

HRESULT CModel1380::SetExpoTimeInternal(uint32_t time) {
  const cmos_a::Exposure0457 e = cmos_a::ExposureOf0457(time, line_length());
  if (e.line_changed) {
    // The doubled length stays until the next speed change.
    m_line_length.store(e.line_length, std::memory_order_relaxed);
    (void)CmosRegWrite(0x300C, e.line_length);
  }
  return CmosRegWrite(0x3012, uint16_t(e.lines));
}

HRESULT CModel1380::SetExpoGainInternal(uint16_t gain) { return CmosRegWrite(0x305E, cmos_a::GainCode0457(gain)); }

HRESULT CModel1380::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const std::array<uint16_t, 8> words = FrameSizeWords1380(m_window_width, m_window_height, m_realtime_flag);
  (void)bWriteFPGAList(this, words.data(), uint32_t(words.size()));
  const uint16_t length = cmos_a::LineLengthOf0457(base_line_length(), level, false);
  m_line_length.store(length, std::memory_order_relaxed);
  return CmosRegWrite(0x300C, length);
}

RoiRect CModel1380::AlignRoi(const RoiRect& rect) {
  const Resolution2630 r = Current();
  return AlignRoi1380(rect, r.width, r.height);
}

HRESULT CModel1380::SetBinSkipMode(int32_t /*mode*/) {
  m_roi_changed = 1;
  return S_OK;
}

HRESULT CModel1380::DdrFlush() { return cmos_a::CmosDdrFlush(*this); }

HRESULT CModel1380::SetRealtime(uint8_t mode) {
  m_realtime_flag = mode;
  return bWriteFPGA(this, fpga::kRealTime, cmos_a::RealTimeValue(mode));
}

HRESULT CModel1380::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  *version = m_version;
  return S_OK;
}

}  // namespace ostrel::models::cmos_b

// ---- Factory -------------------------------------------------------------------------
