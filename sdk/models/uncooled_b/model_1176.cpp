#include "models/uncooled_b/model_1176.h"

#include <iterator>

#include "base/sensor/sensor_temperature.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/roi_align.h"
#include "models/onboard_isp/cmodel_isp_bodies.h"
#include "models/uncooled_a/chip_287a.h"
#include "models/uncooled_b/model_1162.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kHold1176 = 0x3008;
constexpr uint16_t kStandby1176 = 0x3000;

// The sensor's clocks; then, after the set-up list, its output and clamp rows.
constexpr uint16_t kClocks1176[] = {0x3089, 0x80, 0x308A, 0x0F, 0x308B, 0x80, 0x308C, 0x0C};
constexpr uint16_t kOutput1176[] = {0x301B, 0x00, 0x301C, 0x30, 0x3254, 0x00, 0x3255, 0x00,
                                    0x3022, 0xF0, 0x3212, 0x09, 0x3036, 0xF0, 0x3300, 0x03};

uint16_t Word300C1176(bool deep) { return deep ? 1 : 2; }
uint16_t Word3182_1176(bool deep) { return deep ? 4 : 1; }

}  // namespace

const Row1176 kCModel1176{.frame = onboard_isp::CModelFrameRow("CModel1176"), .window_a800 = 11};
const Row1176 kCModel1178{.frame = onboard_isp::CModelFrameRow("CModel1178"), .window_a800 = 12};

// ---- Arithmetic ---------------------------------------------------------------------------

uncooled_a::ShutterTiming Exposure1176(uint32_t time_us, uint32_t line_length, uint32_t height) {
  return uncooled_a::ShutterCountBack(time_us, kClock1176, line_length, height + 46, 15);
}

HwList ExposureList1176(const uncooled_a::ShutterTiming& timing) {
  return HeldExposureList(kHold1176, 0x308D, 0x0F, timing);
}

HwList GainList1176(uint32_t gain_percent) {
  HwList l;
  return l.Sensor(kHold1176, 1).SensorSplit(0x3204, uncooled_a::GainTenthsDb(gain_percent), 1).Sensor(kHold1176, 0);
}

HwList BlackLevelList1176(int32_t level) {
  HwList l;
  return l.Sensor(kHold1176, 1).SensorSplit(0x3254, uint32_t(level), 0x0F).Sensor(kHold1176, 0);
}

uint32_t LineLength1176(uint16_t level, bool usb3, bool deep) {
  if (level > 2) return 234;
  // USB 3 8-bit, USB 3 deep, USB 2 8-bit, USB 2 deep.
  constexpr uint16_t kLines[3][4] = {{936, 1536, 2944, 5888}, {468, 768, 1936, 3872}, {234, 384, 1472, 2944}};
  return kLines[level][(usb3 ? 0 : 2) + (deep ? 1 : 0)];
}

HwList WindowList1176(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint16_t a800) {
  HwList l;
  l.SensorSplit(0x3310, x, 0x1F).SensorSplit(0x3312, y, 0x0F).SensorSplit(0x3314, w + 16, 0x1F);
  l.SensorSplit(0x3316, h + 8, 0x0F);
  return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, a800);
}

HwList StartList1176(bool deep) {
  HwList l;
  l.Sensor(0x300C, Word300C1176(deep)).Sensor(0x300D, 0x28).Sensor(0x3010, 0x4A).Sensor(0x3011, 0x02);
  return l.Sensor(0x3016, Word300C1176(deep)).Sensor(0x30AF, 0x0D).Sensor(0x3182, Word3182_1176(deep)).Sensor(0x321A, 0);
}

HwList DepthList1176(bool deep) {
  HwList l;
  l.Sensor(kHold1176, 1).Fpga(0x0200, deep ? 1 : 0).Sensor(0x3182, Word3182_1176(deep));
  return l.Sensor(0x300C, Word300C1176(deep)).Sensor(0x3016, Word300C1176(deep)).Sensor(kHold1176, 0);
}

int16_t SensorTenths1176(uint16_t raw) { return SensorTemperatureFromRaw(raw); }

// ---- Driver -------------------------------------------------------------------------------

CModel1176::CModel1176(const Row1176& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : Family230bModel<CModel1176>(row.frame, model, config, path), m_row(row) {}

CModel1176::~CModel1176() = default;

// ---- Start, stop --------------------------------------------------------------------------

// The path word, the clocks and the output rows end the start on a refusal; the set-up
// list and the single rows between answer nothing. The sensor's rows are those of the
// path in force; a depth change later rewrites them without a start.
HRESULT CModel1176::InitSensor() {
  const bool deep = PlbIsHighDepth();
  win::SleepMs(100);
  HRESULT hr = WriteRegister(this, 0x0200, deep ? 1 : 0);
  if (SUCCEEDED(hr)) hr = WriteSonyI2CList(this, kClocks1176, uint32_t(std::size(kClocks1176)));
  if (FAILED(hr)) return hr;
  (void)SendSensorPairs(StartList1176(deep));
  (void)WriteSonyI2C(this, 0x3005, 0x21);
  (void)WriteSonyI2C(this, 0x300C, Word300C1176(deep));
  (void)WriteSonyI2C(this, 0x3016, Word300C1176(deep));
  if (FAILED(hr = WriteSonyI2CList(this, kOutput1176, uint32_t(std::size(kOutput1176))))) return hr;
  (void)WriteWindow(kWidth1176, kHeight1176, 0, 0);
  (void)WriteSonyI2C(this, kStandby1176, 0);
  win::SleepMs(25);
  if (!Trigger()) (void)TriggerFrames(kFramesContinuous230b);
  return S_OK;
}

void CModel1176::ShutdownCamera() { (void)StopSensor230bFamily(*this, kStandby1176, 0); }

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CModel1176::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_h.store(h, std::memory_order_relaxed);
  const HwList rows = WindowList1176(w, h, x, y, m_row.window_a800);
  HwList sensor, fpga;
  for (const HwTriple& t : rows.triples()) (t.target == kTargetFpga ? fpga : sensor).Add(t);
  (void)SendSensorPairs(sensor);
  for (const HwTriple& t : fpga.triples()) (void)WriteRegister(this, t.reg, t.value);
  return SetSpeed(m_speed, true);
}

// L is kept before the write: the exposure that follows uses it even when the write fails.
HRESULT CModel1176::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength1176(level, Usb3(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// Only the depth rows and the line length change: the sensor is not started again.
void CModel1176::SetHighBitDepth(bool /*deep*/) {
  (void)bLegacyInit(0);
  const HwList rows = DepthList1176(PlbIsHighDepth());
  for (const HwTriple& t : rows.triples())
    (void)(t.target == kTargetFpga ? WriteRegister(this, t.reg, t.value) : WriteSonyI2C(this, t.reg, t.value));
  (void)SetSpeed(m_speed, true);
  (void)ostrel::StreamReset(*this);
  (void)bLegacyInit(3);
}

// ---- Exposure, gain, black level, thermometer ----------------------------------------------

HRESULT CModel1176::SetExpoTimeInternal(uint32_t time) {
  return WriteHeldExposure(*this, ExposureList1176(Exposure1176(time, line_length(), window_height())));
}

HRESULT CModel1176::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(GainList1176(gain)); }

HRESULT CModel1176::SetBlackLevel(int32_t level) { return SendSensorPairs(BlackLevelList1176(level)); }

// The sensor's reading is latched by a pulse on 0x301D, then read a byte at a time; a
// refused write, a failed read or a read not done (status other than 8) answers, and
// `temperature` keeps its value.
HRESULT CModel1176::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  HRESULT hr = WriteSonyI2C(this, 0x301D, 1);
  if (SUCCEEDED(hr)) hr = WriteSonyI2C(this, 0x301D, 0);
  uint8_t low = 0, high = 0;
  if (SUCCEEDED(hr)) hr = uncooled_a::bReadSonyI2CChecked(this, 0x301E, &low);
  if (SUCCEEDED(hr)) hr = uncooled_a::bReadSonyI2CChecked(this, 0x301F, &high);
  if (FAILED(hr)) return hr;
  *temperature = SensorTenths1176(uint16_t(high << 8 | low));
  return S_OK;
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel1176::AlignRoi(const RoiRect& rect) {
  return uncooled_a::AlignRoi287a(rect, int32_t(kWidth1176), int32_t(kHeight1176));
}

// All zero, or a region outside the frame: the whole frame.
void CModel1176::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = RegionOrFrame(rect, kWidth1176, kHeight1176);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

}  // namespace ostrel::models::uncooled_b
