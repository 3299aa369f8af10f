#include "models/cmos_a/model_1375.h"

#include <cmath>

#include "base/usb/c2630_protocol.h"
#include "catalogue/family_factories.h"
#include "device/camera/camera_models.h"
#include "device/camera/impl_usb.h"
#include "models/cmos_a/bridge.h"
#include "models/cmos_a/c2630_align_roi.h"
#include "models/cmos_a/frame_row_named.h"
#include "models/cmos_a/held_register_list.h"
#include "models/cmos_a/stop_still_forms.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

constexpr uint64_t kFlagUsb3Record = 0x40;
constexpr double kLineClock0457 = 191.325;  // lines per microsecond x line length
constexpr uint32_t kMaxLines0457 = 0xFFFF;
constexpr uint32_t kResetWait0457Ms = 100;
constexpr C2630RoiRule kRoiRule0457 = {.grid = 8, .min_width = 320, .min_height = 32};

// The interface chip's later programme; this sensor takes 3 at 0x275A.
const BridgeProgramme kBridge0457 = BridgeProgrammeOf(BridgeLater(3));

constexpr uint16_t kPll0457[] = {0x0300, 0x0005, 0x0302, 0x0001, 0x0304, 0x0303,
                                 0x0306, 0x785D, 0x0308, 0x000A, 0x030A, 0x0001};

// The set-up table: the rows the cameras are known to send open and close it and fill
// the analogue block 0x3D00-0x3EDE (registers consecutive, values placeholders); the
// rows between are placeholders of the group-1 kind on 0x3F80 and up, clear of every
// register the driver writes itself (clock, hold, exposure, line and frame length,
// window, read mode, control word, gain). The simulator takes any value; replace them
// with the sensor maker's values when a real camera is at hand.
constexpr size_t kSetupPairs0457 = 292;
constexpr uint16_t kSetupHead0457[] = {0x301A, 0x0210, 0x3042, 0x0000, 0x3044, 0x4580, 0x30EE, 0x1136, 0x3120, 0x0001};
constexpr uint16_t kSetupTail0457[] = {0x301A, 0x0210, 0x301E, 0x00A8, 0x301A, 0x0218, 0x30EE, 0x1136, 0x3F2C,
                                       0x442E, 0x301A, 0x0210, 0x301E, 0x001A, 0x301A, 0x0218, 0x3120, 0x0005};
constexpr uint16_t kBlockFirst0457 = 0x3D00, kBlockLast0457 = 0x3EDE;
constexpr size_t kBlockPairs0457 = (kBlockLast0457 - kBlockFirst0457) / 2 + 1;
constexpr auto kSetup0457 = [] {
  std::array<uint16_t, 2 * kSetupPairs0457> t{};
  size_t n = 0;
  for (uint16_t w : kSetupHead0457) t[n++] = w;
  constexpr size_t kFill = kSetupPairs0457 - std::size(kSetupHead0457) / 2 - kBlockPairs0457 -
                           std::size(kSetupTail0457) / 2;
  for (size_t i = 0; i < kFill; ++i) t[n++] = uint16_t(0x3F80 + 2 * i), t[n++] = uint16_t(0x0100 + i);
  for (size_t i = 0; i < kBlockPairs0457; ++i) {
    t[n++] = uint16_t(kBlockFirst0457 + 2 * i);
    t[n++] = uint16_t((i * 0x0911 + 0x0034) & 0xFFFF);
  }
  for (uint16_t w : kSetupTail0457) t[n++] = w;
  if (n != t.size()) throw "set-up table miscounted";
  return t;
}();
static_assert(kSetup0457[2 * 5] == 0x3F80 && kSetup0457[2 * 43] == kBlockFirst0457 &&
              kSetup0457[2 * 282] == kBlockLast0457 && kSetup0457[2 * 283] == 0x301A);

// The window by resolution index (index 0 for any other).
struct WindowColumn0457 {
  uint16_t size_add;      // X and Y size beyond the output
  uint16_t scale;         // X and Y start: scale x (offset + start_add)
  uint16_t start_add;
  uint16_t end_sub;       // end = start + scale x size - end_sub
  uint16_t frame_add;     // frame length beyond Y size
  uint16_t read_mode;
  bool bin_flag;          // 0x800 more while the bin/skip mode is 0
  uint16_t line_usb3, line_usb2;  // base line length; 0: the output width + 3288
  uint8_t crop;
};
constexpr WindowColumn0457 kWindow0457[] = {
    {8, 1, 4, 1, 140, 0x4041, false, 0, 0, 4},
    {4, 2, 2, 3, 70, 0x40C3, true, 3700, 3000, 2},
    {4, 4, 1, 7, 40, 0x41C7, true, 3700, 1636, 2},
};

constexpr UsbConstants kUsb0457 = UsbConstantsOf(SensorBase::kC2630);

// The chip-id wait: 100 ms before every read of 0x0000, given up after more than 2 s;
// a failed read counts as id 0. The start logs the time-out, the region write does not.
constexpr OpenForm ChipIdWait0457(bool logged) {
  return {.source = ChipSource::kSensorRead,
          .chip_reg = 0x0000,
          .first_wait_ms = 100,
          .interval_ms = 100,
          .limit_ms = 2000,
          .give_up = GiveUp::kMoreThan,
          .private_flag = false,
          .mismatch_line = false,
          .timeout_line = logged ? TimeoutLine::kShort : TimeoutLine::kNone,
          .tag = "InitSensor"};
}

// The still form's bodies.
class StillHooks0457 final : public StepHooks {
 public:
  StillHooks0457(CModel1375& d, uint8_t resolution) : d_(d), resolution_(resolution) {}
  HRESULT Body(const Step& step) override {
    switch (step.id) {
      case step_body::kSetResolution: d_.m_resolution = resolution_; return S_OK;
      case step_body::kStartup: return d_.InitSensor();
      case step_body::kExpoGain: return d_.CallExpoProcGain();
      default: return E_NOTIMPL;
    }
  }

 private:
  CModel1375& d_;
  uint8_t resolution_;
};

}  // namespace

// ---- Arithmetic ----------------------------------------------------------------------

Exposure0457 ExposureOf0457(uint32_t time_us, uint16_t line_length) {
  Exposure0457 e{.line_length = line_length};
  if (line_length == 0) return e;
  e.lines = uint32_t(uint64_t(std::trunc(double(time_us) * kLineClock0457 / double(line_length))));
  uint32_t length = line_length;
  while (e.lines > kMaxLines0457) {
    e.lines >>= 1;
    length <<= 1;
  }
  e.line_changed = length != line_length;
  e.line_length = uint16_t(length);
  return e;
}

uint16_t GainCode0457(uint16_t gain_percent) {
  const uint16_t g = uint16_t(GainFloor(gain_percent));
  const float x = float(g) * 0.01f;
  if (g > 200) return uint16_t(int32_t(std::trunc(x * 32.0f)) * 128 + 16);
  if (g == 200) return 0x2010;
  return uint16_t(0x2000 + int32_t(std::trunc((x - 1.0f) * 16.666666f)));
}

uint16_t LineLengthOf0457(uint16_t base_line_length, uint16_t level, bool usb3) {
  struct Factor {
    uint16_t usb3, usb2;
  };
  constexpr Factor kFactors[] = {{20, 44}, {13, 28}, {10, 22}};
  const Factor& f = kFactors[level < 2 ? level : 2];
  return uint16_t(uint32_t(base_line_length) * (usb3 ? f.usb3 : f.usb2) / 10);
}

Window0457 WindowOf0457(uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool usb3, bool bin_skip) {
  const WindowColumn0457& c = kWindow0457[index == 1 || index == 2 ? index : 0];
  Window0457 v{};
  v.x_size = uint16_t(w + c.size_add);
  v.y_size = uint16_t(h + c.size_add);
  v.x_start = uint16_t(c.scale * (x + c.start_add));
  v.y_start = uint16_t(c.scale * (y + c.start_add));
  v.x_end = uint16_t(v.x_start + c.scale * v.x_size - c.end_sub);
  v.y_end = uint16_t(v.y_start + c.scale * v.y_size - c.end_sub);
  v.frame_length = uint16_t(v.y_size + c.frame_add);
  v.read_mode = uint16_t(c.read_mode + (c.bin_flag && !bin_skip ? 0x800 : 0));
  v.base_line_length = c.line_usb3 == 0 ? uint16_t(w + 3288) : (usb3 ? c.line_usb3 : c.line_usb2);
  v.crop = c.crop;
  return v;
}

std::array<uint16_t, 20> WindowRows0457(const Window0457& w) {
  return {0x0104, 0x0100,  0x0344, w.x_start, 0x0348, w.x_end,     0x0346, w.y_start,       0x034A, w.y_end,
          0x034C, w.x_size, 0x034E, w.y_size, 0x3040, w.read_mode, 0x300A, w.frame_length, 0x0104, 0x0000};
}

std::array<uint16_t, 18> BridgeWindowRows0457(uint16_t w, uint16_t h, uint8_t crop) {
  return {0x2710, 0x73,          0x2720, crop,        0x2721, 0,
          0x2722, crop,          0x2723, 0,           0x2724, uint16_t(w & 0xFF),
          0x2725, uint16_t(w >> 8), 0x2726, uint16_t(h & 0xFF), 0x2727, uint16_t(h >> 8)};
}

std::span<const uint16_t> PllTable0457() { return kPll0457; }
std::span<const uint16_t> SetupTable0457() { return kSetup0457; }
std::span<const uint16_t> BridgeTable0457() { return kBridge0457; }

// ---- Rows ----------------------------------------------------------------------------

const Row0457& RowCModel1375() {
  static const Row0457 row{FrameRowNamed("CModel1375"), {{{2592, 1944}, {1296, 972}, {648, 486}}}, true};
  return row;
}

const Row0457& RowCModel1396() {
  static const Row0457 row{FrameRowNamed("CModel1396"), {{{2592, 1944}, {1296, 972}, {648, 486}}}, false};
  return row;
}

// ---- Driver --------------------------------------------------------------------------

CModel1375::CModel1375(const Row0457& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : C2630(&m_resolution_link, row.frame.usb.endpoint, model, config, path, row.frame.usb.transfer_blocks,
            row.frame.usb.framing),
      PlUsb<CModel1375>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

CModel1375::~CModel1375() = default;

bool CModel1375::usb3() const { return m_row.usb3_aware && (ModelFlags() & kFlagUsb3Record) != 0; }

Resolution2630 CModel1375::Current() const { return m_row.resolutions[m_resolution < 3 ? m_resolution : 0]; }

HRESULT CModel1375::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, *m_row.frame.open, 0, out);
}

// Pixel bytes only: no footer, so neither time stamp nor sequence number.
FrameReadPlan CModel1375::FrameRead() {
  FrameReadPlan plan = FrameReadPlanOf(m_row.frame, 0);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

HRESULT CModel1375::WriteSensor(std::span<const uint16_t> rows) {
  return CmosRegWriteList(rows.data(), uint32_t(rows.size()));
}

HRESULT CModel1375::AwaitChipId(bool logged) {
  OpenForm form = ChipIdWait0457(logged);
  form.read_request = GetReadRequest();
  return PollIdentity(*this, form, kChipId0457);
}

// ---- Start, stop, still --------------------------------------------------------------

HRESULT CModel1375::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CModel1375::StopCamera() { return S_OK; }

HRESULT CModel1375::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  StillHooks0457 hooks(*this, resolution);
  const HRESULT hr = RunSteps(*this, hooks, StillForm(m_row.frame.still_form));
  m_resolution_link = m_resolution;
  return hr;
}

HRESULT CModel1375::InitSensor() {
  m_resolution_link = m_resolution;
  const Resolution2630 r = Current();
  HRESULT hr = Set2630Format(*this, r.width, r.height);
  if (FAILED(hr)) return hr;
  hr = bLegacyInit(2);
  if (FAILED(hr)) return hr;
  hr = WriteBridge(*this, kBridge0457);
  if (FAILED(hr)) return hr;
  hr = AwaitChipId(true);
  if (FAILED(hr)) return hr;
  hr = CmosRegWrite(0x0103, 1);
  if (FAILED(hr)) return hr;
  win::SleepMs(kResetWait0457Ms);
  hr = WriteSensor(kPll0457);
  if (SUCCEEDED(hr)) hr = WriteSensor(kSetup0457);
  if (FAILED(hr)) return hr;
  (void)WriteWindow(r.width, r.height, 0, 0);
  return CmosRegWrite(0x301A, 0x021C);
}

HRESULT CModel1375::WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  const Window0457 v = WindowOf0457(m_resolution, w, h, x, y, usb3(), m_skip.load() != 0);
  m_base_line_length.store(v.base_line_length, std::memory_order_relaxed);
  (void)WriteHeldList(*this, WindowRows0457(v));
  (void)WriteBridge(*this, BridgeWindowRows0457(w, h, v.crop));
  // The line length follows the new base, and the exposure is written again with it.
  return PlBase::SetSpeed(m_speed, true);
}

// ---- Settings ------------------------------------------------------------------------

HRESULT CModel1375::SetExpoTimeInternal(uint32_t time) {
  const Exposure0457 e = ExposureOf0457(time, line_length());
  if (e.line_changed) {
    // The doubled length stays until the next speed change.
    m_line_length.store(e.line_length, std::memory_order_relaxed);
    (void)CmosRegWrite(0x300C, e.line_length);
  }
  return CmosRegWrite(0x3012, uint16_t(e.lines));
}

HRESULT CModel1375::SetExpoGainInternal(uint16_t gain) { return CmosRegWrite(0x305E, GainCode0457(gain)); }

HRESULT CModel1375::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint16_t length = LineLengthOf0457(base_line_length(), level, usb3());
  m_line_length.store(length, std::memory_order_relaxed);
  return CmosRegWrite(0x300C, length);
}

// The read mode follows at the region write the start step runs after the stream started.
HRESULT CModel1375::SetBinSkipMode(int32_t /*mode*/) {
  m_roi_changed = 1;
  return S_OK;
}

RoiRect CModel1375::AlignRoi(const RoiRect& rect) {
  const Resolution2630 r = Current();
  return AlignRoiC2630(rect, kRoiRule0457, r.width, r.height);
}

void CModel1375::WriteRoiRegisters(const RoiRect& rect) { (void)ApplyRoi(rect); }

HRESULT CModel1375::ApplyRoi(const RoiRect& rect) {
  const Resolution2630 r = Current();
  RoiRect a = rect;
  if (a == RoiRect{}) a.right = r.width, a.bottom = r.height;
  const uint16_t w = uint16_t(a.right - a.left), h = uint16_t(a.bottom - a.top);
  const uint16_t x = uint16_t(r.width - a.right), y = uint16_t(a.top);
  (void)bLegacyInit(4);
  (void)Set2630Format(*this, w, h);
  (void)bLegacyInit(2);
  (void)WriteBridge(*this, kBridge0457);
  const HRESULT id = AwaitChipId(false);
  if (FAILED(id)) return id;
  (void)CmosRegWrite(0x0103, 1);
  win::SleepMs(kResetWait0457Ms);
  (void)WriteSensor(kPll0457);
  (void)WriteSensor(kSetup0457);
  (void)WriteWindow(w, h, x, y);
  (void)CmosRegWrite(0x301A, 0x021C);
  (void)CallExpoProcGain();
  return bLegacyInit(3);
}

}  // namespace ostrel::models::cmos_a

// ---- Factories -----------------------------------------------------------------------

namespace ostrel::factory {

ICam* M1375(const char* id, Implcfg* c, const ::ModelInfo* m) {
  return new ImplUsb<models::cmos_a::CModel1375>(m, c, models::cmos_a::RowCModel1375(), FindCameraRecord(m), c,
                                                 std::string(id));
}

ICam* M1396(const char* id, Implcfg* c, const ::ModelInfo* m) {
  return new ImplUsb<models::cmos_a::CModel1396>(m, c, models::cmos_a::RowCModel1396(), FindCameraRecord(m), c,
                                                 std::string(id));
}

}  // namespace ostrel::factory
