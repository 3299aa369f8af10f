#include "models/uncooled_b/model_115a.h"

#include <array>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/roi_align.h"
#include "models/onboard_isp/cmodel_isp_bodies.h"
#include "models/uncooled_a/chip_230b_i2c.h"
#include "models/uncooled_b/model_10f6.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

// The sensor's start table: the camera's first ten rows, 0x33B9 as the 39th row with the
// 5 ms pause after it and 0x310C = 1 after that, and its last five rows with the closing
// pause; the rows between are placeholder writes of 0 into sensor registers 0x3300-0x331B
// and 0x3340-0x3368, clear of every register the driver writes itself. Replace them with
// the sensor maker's values when a real camera is at hand.
constexpr size_t kStartRows115A = 88;
constexpr uint16_t kStartHeadMore115A[] = {0x30B3, 0x0A, 0x30C4, 0x30};
constexpr uint16_t kStartMiddle115A[] = {0x33B9, 0x00, 0xFFFF, 5, 0x310C, 0x01};
constexpr size_t kFillA115A = 28, kFillB115A = 41;
constexpr auto MakeStartTable115A() {
  std::array<uint16_t, 2 * kStartRows115A> t{};
  size_t n = 0;
  for (const uint16_t w : uncooled_a::kStartHeadUa18) t[n++] = w;
  for (const uint16_t w : kStartHeadMore115A) t[n++] = w;
  for (size_t i = 0; i < kFillA115A; ++i) t[n++] = uint16_t(0x3300 + i), t[n++] = 0;
  for (const uint16_t w : kStartMiddle115A) t[n++] = w;
  for (size_t i = 0; i < kFillB115A; ++i) t[n++] = uint16_t(0x3340 + i), t[n++] = 0;
  for (const uint16_t w : uncooled_a::kStartTailUa18) t[n++] = w;
  return t;
}
constexpr auto kStartTable115A = MakeStartTable115A();
static_assert(kStartTable115A[2 * 38] == 0x33B9 && kStartTable115A[2 * 39] == 0xFFFF &&
              kStartTable115A[2 * 39 + 1] == 5 && kStartTable115A[2 * 40] == 0x310C &&
              kStartTable115A[2 * 86] == 0x33DA && kStartTable115A[2 * 87] == 0xFFFF);

// [level][column]: USB 3 mode 0 at 8 bits, deep, mode 1; USB 2 mode 0, mode 1.
constexpr uint16_t kLines115A[3][5] = {{490, 980, 420, 5012, 1176}, {370, 735, 280, 3500, 770},
                                       {214, 428, 210, 2506, 588}};
constexpr uint32_t kSlowLine115A = 3750;

}  // namespace

const Row115A kCModel115A{.frame = onboard_isp::CModelFrameRow("CModel115A")};
const Row115A kCModel11CA{
    .frame = onboard_isp::CModelFrameRow("CModel11CA"), .frame_margin = 60, .min_height = 40, .thermometer = true};
const Row115A kCModel115C{.frame = onboard_isp::CModelFrameRow("CModel115C"), .answers_first_release = true};
const Row115A kCModel11CC{
    .frame = onboard_isp::CModelFrameRow("CModel11CC"), .frame_margin = 60, .min_height = 40, .thermometer = true};

std::span<const uint16_t> StartTable115A() { return kStartTable115A; }

// ---- Arithmetic ---------------------------------------------------------------------------

uncooled_a::ShutterTiming Exposure115A(uint32_t time_us, uint32_t line_length, uint8_t mode,
                                       uint32_t mode0_height, uint32_t margin) {
  const uint32_t frame = mode == 0 ? mode0_height + margin : kFrameMode1_115A;
  return uncooled_a::ShutterCountBack(time_us, kClock115A, line_length, frame, 8, 7);
}

uint32_t LineLength115A(uint16_t level, bool usb3, uint8_t mode, bool deep) {
  uint32_t l = kSlowLine115A;
  if (level <= 2) {
    const size_t column = usb3 ? (mode != 0 ? 2 : deep ? 1 : 0) : (mode != 0 ? 4 : 3);
    l = kLines115A[level][column];
  }
  return !usb3 && deep ? 2 * l : l;
}

HwList SensorWindow115A(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint32_t left = x + 10, width = w + 32, height = h + 16;
  HwList l;
  l.Sensor(0x31A5, 1).Sensor(0x31A4, 1);
  l.Sensor(0x319C, left & 0xFF).Sensor(0x319D, (left >> 8) & 0xFF).Sensor(0x31A0, y & 0xFF).Sensor(0x31A1, (y >> 8) & 0xFF);
  return l.Sensor(0x319E, width & 0xFF).Sensor(0x319F, (width >> 8) & 0xFF).Sensor(0x31A2, height & 0xFF)
      .Sensor(0x31A3, (height >> 8) & 0xFF);
}

HwList CameraWindow115A(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode) {
  HwList l;
  l.Fpga(0xA200, w / 10).Fpga(0xA400, h);
  if (mode == 0) return l.Fpga(0xA600, 2).Fpga(0xA800, 21);
  return l.Fpga(0xA600, x / 10 + 2).Fpga(0xA800, y + 15);
}

RoiRect AlignRoi115A(const RoiRect& rect, uint8_t mode, int32_t min_height) {
  if (mode != 0) {
    return AlignRegion(rect, {.column_step = 80, .row_step = 2, .snap_only = true}, int32_t(kWidth115A / 2),
                       int32_t(kHeight115A / 2));
  }
  return AlignRegion(rect, {.column_step = 80, .row_step = 2, .min_width = 400, .min_height = min_height},
                     int32_t(kWidth115A), int32_t(kHeight115A));
}

// ---- Driver -------------------------------------------------------------------------------

CModel115A::CModel115A(const Row115A& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : Family230bModel<CModel115A>(row.frame, model, config, path), m_row(row) {}

CModel115A::~CModel115A() = default;

uint32_t CModel115A::Source(uint8_t src) { return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0; }

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CModel115A::InitSensor() {
  HRESULT hr = ResetHW();
  if (FAILED(hr)) return hr;
  win::SleepMs(100);
  if (FAILED(hr = WriteSonyI2C(this, 0x3009, 1))) return hr;
  win::SleepMs(100);
  if (FAILED(hr = WriteSonyI2CList(this, kStartTable115A.data(), uint32_t(kStartTable115A.size())))) return hr;
  const std::span<const uint16_t> setup = SetupRows10F6();
  if (FAILED(hr = WriteSonyI2CList(this, setup.data(), uint32_t(setup.size())))) return hr;
  WriteResolutionTable();
  (void)WriteSonyI2C(this, 0x3007, 0);
  (void)WriteSonyI2C(this, 0x3000, 0);
  win::SleepMs(25);
  if (!Trigger()) {
    hr = TriggerFrames(kFramesContinuous230b);
    if (FAILED(hr) && m_row.answers_first_release) return hr;
  }
  return S_OK;
}

void CModel115A::ShutdownCamera() { (void)StopSensor230bFamily(*this, 0x3009, 100); }

HRESULT CModel115A::StartSensor() { return S_OK; }

void CModel115A::WriteResolutionTable() {
  (void)RunSteps(*this, *this, ResolutionSteps10F6(mode()));
  if (mode() == 0) {
    (void)WriteWindow(kWidth115A, kHeight115A, 0, 0);
  } else {
    (void)WriteWindow(kWidth115A / 2, kHeight115A / 2, 0, 0);
  }
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CModel115A::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  if (mode() == 0) {
    (void)SendSensorPairs(SensorWindow115A(w, h, x, y));
  }
  const HwList words = CameraWindow115A(w, h, x, y, mode());
  for (const HwTriple& t : words.triples()) (void)WriteRegister(this, t.reg, uint16_t(t.value));
  if (mode() == 0) m_mode0_h.store(h, std::memory_order_relaxed);
  return SetSpeed(m_speed, true);
}

// L is kept before the write: the exposure that follows uses it even when the write fails.
HRESULT CModel115A::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength115A(level, Usb3(), mode(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The depth comes from the pixel format: the start-up again inside the legacy stop.
void CModel115A::SetHighBitDepth(bool /*deep*/) { (void)RestartForDepth(DepthReapply230b::kGainThenTime); }

// ---- Exposure, gain, black level, thermometer -----------------------------------------------

// The shutter words inside the hold, then the frame length's high and low word; the low
// word answers.
HRESULT CModel115A::SetExpoTimeInternal(uint32_t time) {
  const uncooled_a::ShutterTiming x = Exposure115A(time, line_length(), mode(), mode0_height(), m_row.frame_margin);
  (void)SendSensorPairs(uncooled_a::ShutterList230bI2c(x.shutter));
  (void)WriteRegister(this, 0x4000, uint16_t(x.frame >> 16));
  return WriteRegister(this, 0x5000, uint16_t(x.frame & 0xFFFF));
}

HRESULT CModel115A::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(uncooled_a::GainList230bI2c(gain)); }

HRESULT CModel115A::SetBlackLevel(int32_t level) {
  return SendSensorPairs(BlackLevelList10F6(level, mode(), PlbIsHighDepth()));
}

HRESULT CModel115A::GetTemperature(int16_t* temperature) {
  if (!m_row.thermometer) return CSonyCmos::GetTemperature(temperature);
  return GetTemperature230bFamily(*this, temperature);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel115A::AlignRoi(const RoiRect& rect) { return AlignRoi115A(rect, mode(), m_row.min_height); }

// All zero, or a region outside the mode's frame: the whole frame.
void CModel115A::WriteRoiRegisters(const RoiRect& rect) {
  const uint32_t w = mode() == 0 ? kWidth115A : kWidth115A / 2, h = mode() == 0 ? kHeight115A : kHeight115A / 2;
  const RoiRect r = RegionOrFrame(rect, w, h);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

}  // namespace ostrel::models::uncooled_b
