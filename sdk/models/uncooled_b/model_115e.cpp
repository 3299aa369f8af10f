#include "models/uncooled_b/model_115e.h"

#include <algorithm>
#include <vector>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/gain_codes.h"
#include "models/onboard_isp/cmodel_isp_bodies.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

// Line lengths [level][deep]; levels past 2 take 1080 at either depth; a USB 2 record
// eight times each.
constexpr uint16_t kLines115E[3][2] = {{520, 1080}, {360, 730}, {260, 540}};
constexpr uint16_t kFastLine115E = 1080;
constexpr uint16_t kUsb2Factor115E = 8;

// Sensor rows written one by one; 0xFFFF waits the value in ms.
// The analogue timing rows that follow the master stop (0x3003).
constexpr uint16_t kTiming115E[] = {0x305C, 0x18, 0x305D, 0x00, 0x305E, 0x20, 0x305F, 0x01,
                                    0x315E, 0x1A, 0x3164, 0x1A, 0x3480, 0x49, 0xFFFF, 10};
constexpr uint16_t kTiming117A[] = {0x305D, 0x00, 0x305E, 0x20, 0x305F, 0x00, 0xFFFF, 10,
                                    0x310B, 0x07, 0x3110, 0x12, 0x31ED, 0x38};
// Black level, the sensor's clamp and out of standby.
constexpr uint16_t kRelease115E[] = {0x300A, 0x00, 0x300B, 0x00, 0x300E, 0xF0, 0x3000, 0x00, 0xFFFF, 30};

// The readout rows by depth: {register, high depth, 8 bits}.
struct DepthRow115E {
  uint16_t reg, deep, shallow;
};
constexpr DepthRow115E kReadout115E[] = {
    {0x3005, 0x01, 0x00}, {0x3129, 0x00, 0x1D}, {0x317C, 0x00, 0x12}, {0x31EC, 0x0E, 0x37}, {0x3046, 0xF1, 0xF0}};

}  // namespace

const Row115E kCModel115E{.frame = onboard_isp::CModelFrameRow("CModel115E")};
const Row115E kCModel1160{.frame = onboard_isp::CModelFrameRow("CModel1160")};
const Row115E kCModel117A{.frame = onboard_isp::CModelFrameRow("CModel117A"),
                          .window_first = 0x3038,
                          .window_a800 = 17,
                          .grid = {.column_step = 8, .row_step = 2, .min_width = 400, .min_height = 304},
                          .held_gain = true,
                          .own_start = true};

// ---- Arithmetic ---------------------------------------------------------------------------

uncooled_a::ShutterTiming Exposure115E(uint32_t time_us, uint32_t line_length, uint32_t height) {
  const uint32_t lines = uncooled_a::RoundedLines(time_us, kLineClock115E, line_length);
  return uncooled_a::CountBackLines(lines, height + 40, 8, 7);
}

HwList ExposureList115E(const uncooled_a::ShutterTiming& timing) {
  const uint32_t s = timing.shutter;
  HwList l;
  l.Sensor(0x3001, 1).Sensor(0x3020, s & 0xFF).Sensor(0x3021, (s >> 8) & 0xFF).Sensor(0x3022, (s >> 16) & 3);
  l.Fpga(0x4000, timing.frame >> 16).Fpga(0x5000, timing.frame & 0xFFFF);
  return l.Sensor(0x3001, 0);
}

HwList GainList115E(const Row115E& row, uint32_t gain_percent) {
  const uint16_t code = GainSteps(gain_percent, kSteps03dB);
  HwList l;
  if (!row.held_gain) return l.Sensor(0x3014, code);
  return l.Sensor(0x3001, 1).Sensor(0x3014, code & 0xFF).Sensor(0x3015, (code >> 8) & 3).Sensor(0x3001, 0);
}

uint32_t LineLength115E(uint16_t level, bool deep, bool usb3) {
  const uint32_t l = level < 3 ? kLines115E[level][deep ? 1 : 0] : kFastLine115E;
  return usb3 ? l : l * kUsb2Factor115E;
}

HwList WindowList115E(const Row115E& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint16_t r = row.window_first;
  HwList l;
  l.SensorSplit(r, y + 8, 7).SensorSplit(uint16_t(r + 2), h + 8, 7);
  l.SensorSplit(uint16_t(r + 4), x, 7).SensorSplit(uint16_t(r + 6), w + 32, 7);
  return l.Fpga(0xA200, w >> 3).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, row.window_a800);
}

uint16_t ConversionGainWord115E(int32_t cg, bool deep) {
  return uint16_t((cg != 0 ? 0x10 : 0x00) | (deep ? 0x01 : 0x00));
}

RoiRect AlignRoi115E(const RoiGrid& grid, const RoiRect& rect) {
  return AlignRegion(rect, grid, int32_t(kWidth115E), int32_t(kHeight115E));
}

HRESULT SendRowsInOrder(CUsb& usb, const HwList& rows) {
  HRESULT hr = S_OK;
  std::vector<uint16_t> run;
  const auto flush = [&] {
    if (run.empty()) return;
    const HRESULT r = WriteSonyI2CList(&usb, run.data(), uint32_t(run.size()));
    if (SUCCEEDED(hr)) hr = r;
    run.clear();
  };
  for (const HwTriple& t : rows.triples()) {
    if (t.target != kTargetFpga) {
      run.insert(run.end(), {t.reg, t.value});
      continue;
    }
    flush();
    const HRESULT r = WriteRegister(&usb, t.reg, t.value);
    if (SUCCEEDED(hr)) hr = r;
  }
  flush();
  return hr;
}

// ---- Driver -------------------------------------------------------------------------------

CModel115E::CModel115E(const Row115E& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : FullHdModel<CModel115E>(row.frame, model, config, path), m_row(row) {}

CModel115E::~CModel115E() = default;

// ---- Start, stop --------------------------------------------------------------------------

// The readout rows end at their first refusal; no result of this step is looked at.
void CModel115E::WriteResolutionTable() {
  const bool deep = PlbIsHighDepth();
  (void)WriteSonyI2C(this, 0x3007, 0x40);
  std::vector<uint16_t> rows;
  for (const DepthRow115E& r : kReadout115E) rows.insert(rows.end(), {r.reg, deep ? r.deep : r.shallow});
  (void)WriteSonyI2CList(this, rows.data(), uint32_t(rows.size()));
  (void)WriteSonyI2C(this, 0x3009, ConversionGainWord115E(PlbGetCG(), deep));
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetWindow(kWidth115E, kHeight115E, 0, 0);
}

HRESULT CModel115E::StartTables() {
  HRESULT hr = SonyRows(this, kTiming115E);
  if (SUCCEEDED(hr)) hr = SonyRows(this, kStartTable115E);
  if (FAILED(hr)) return hr;
  WriteResolutionTable();
  return S_OK;
}

// 117A: the first timing row by depth, the rest; then the depth rows and the window,
// none of whose results is looked at.
HRESULT CModel115E::StartTables117A() {
  const bool deep = PlbIsHighDepth();
  HRESULT hr = WriteSonyI2C(this, 0x305C, deep ? 0x18 : 0x28);
  if (SUCCEEDED(hr)) hr = SonyRows(this, kTiming117A);
  if (FAILED(hr)) return hr;
  (void)WriteSonyI2C(this, 0x3007, 0x40);
  (void)WriteSonyI2C(this, 0x3005, deep ? 0x01 : 0x00);
  (void)WriteSonyI2C(this, 0x3044, deep ? 0xF1 : 0xF0);
  (void)WriteSonyI2C(this, 0x3009, ConversionGainWord115E(PlbGetCG(), deep));
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetWindow(kWidth115E, kHeight115E, 0, 0);
  return S_OK;
}

// Out of standby, then frames running outside a trigger mode.
HRESULT CModel115E::Release() {
  HRESULT hr = SonyRows(this, kRelease115E);
  if (FAILED(hr)) return hr;
  if (Trigger()) return S_OK;
  if (FAILED(hr = TriggerFrames(kFramesContinuous230b))) return hr;
  return S_OK;
}

HRESULT CModel115E::InitSensor() {
  win::SleepMs(100);
  (void)WriteSonyI2C(this, 0x3003, 1);  // the sensor's master stop
  win::SleepMs(10);
  const HRESULT hr = m_row.own_start ? StartTables117A() : StartTables();
  if (FAILED(hr)) return hr;
  return Release();
}

void CModel115E::ShutdownCamera() { (void)StopSensor230bFamily(*this, 0x3003, 10); }

// ---- Exposure, gain, conversion gain ---------------------------------------------------------

// Single writes in order; the last one's (the release's) result is the result.
HRESULT CModel115E::SetExpoTimeInternal(uint32_t time) {
  const HwList l = ExposureList115E(Exposure115E(time, line_length(), window_height()));
  HRESULT hr = S_OK;
  for (const HwTriple& t : l.triples())
    hr = t.target == kTargetFpga ? WriteRegister(this, t.reg, uint16_t(t.value)) : WriteSonyI2C(this, t.reg, t.value);
  return hr;
}

HRESULT CModel115E::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(GainList115E(m_row, gain)); }

HRESULT CModel115E::SetConversionGain(int32_t gain) {
  return WriteSonyI2C(this, 0x3009, ConversionGainWord115E(gain, PlbIsHighDepth()));
}

}  // namespace ostrel::models::uncooled_b
