#include "models/uncooled_b/model_12de.h"

#include <algorithm>
#include <array>
#include <span>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/uncooled_b/model_14c2.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

// Line lengths [level][deep]; levels past 2 take the last row; a USB 2 record nine times
// each.
constexpr uint16_t kLines12DE[3][2] = {{560, 1152}, {400, 800}, {280, 576}};
constexpr uint16_t kUsb2Factor12DE = 9;

// Sensor rows written one by one; 0xFFFF waits the value in ms.
// The analogue timing rows that follow the master stop (0x3003).
constexpr uint16_t kTiming12DE[] = {0x305C, 0x18, 0x305D, 0x00, 0x305E, 0x20, 0x305F, 0x01, 0x315E, 0x1A,
                                    0x3164, 0x1A, 0x3444, 0x20, 0x3445, 0x25, 0x3480, 0x49, 0xFFFF, 10};
// Black level, the sensor's clamp, the readout's timing words and the gain's base.
constexpr uint16_t kSetup12DE[] = {0x300A, 0x00, 0x300B, 0x00, 0x300C, 0x00, 0x300D, 0x00,
                                   0x300E, 0xF0, 0x3007, 0x40, 0x301C, 0x4C, 0x301D, 0x04,
                                   0x3012, 0x64, 0x3013, 0x00, 0x304B, 0x00};

// 115E's start-up table with this sensor's further rows: 0x3011 after 0x3010, 0x3013
// after 0x3012, 0x309C = 0x21, and eight rows after 0x317E.
constexpr uint16_t kAfter317E[] = {0x3257, 0x03, 0x3264, 0x1A, 0x3265, 0xB0, 0x3266, 0x02,
                                   0x326B, 0x10, 0x3274, 0x1B, 0x3275, 0xA0, 0x3276, 0x02};
constexpr auto BuildStartTable12DE() {
  std::array<uint16_t, 2 * 51> t{};
  size_t n = 0;
  const auto put = [&](uint16_t reg, uint16_t value) {
    t[n++] = reg;
    t[n++] = value;
  };
  for (size_t i = 0; i < std::size(kStartTable115E); i += 2) {
    const uint16_t reg = kStartTable115E[i];
    put(reg, reg == 0x309C ? 0x21 : kStartTable115E[i + 1]);
    if (reg == 0x3010) put(0x3011, 0x02);
    if (reg == 0x3012) put(0x3013, 0x00);
    if (reg == 0x317E)
      for (size_t j = 0; j < std::size(kAfter317E); j += 2) put(kAfter317E[j], kAfter317E[j + 1]);
  }
  return t;
}
constexpr auto kStartTable12DE = BuildStartTable12DE();
static_assert(kStartTable12DE[2 * 50] == 0x33B3, "51 rows, the last one 115E's");

}  // namespace

const Row12DE kCModel12DE{.frame = onboard_isp::CModelFrameRow("CModel12DE")};

// ---- Arithmetic ---------------------------------------------------------------------------

uncooled_a::ShutterTiming Exposure12DE(uint32_t time_us, uint32_t line_length, uint32_t height) {
  const uint32_t v0 = height + 40;
  uncooled_a::ShutterTiming x = uncooled_a::ShutterCountBack(time_us, kLineClock12DE, line_length, v0, 7);
  if (x.lines < v0 - 7) {
    x.shutter -= 1;
  } else if (x.lines >= 0xFFFFFFF7u) {
    x.frame = 0xFFFFFFFFu;
  }
  return x;
}

HwList ExposureList12DE(const uncooled_a::ShutterTiming& timing) {
  const uint32_t s = timing.shutter;
  HwList l;
  l.Sensor(0x3001, 1).Sensor(0x3020, s & 0xFF).Sensor(0x3021, (s >> 8) & 0xFF).Sensor(0x3022, (s >> 16) & 0x0F);
  return l.Sensor(0x3001, 0).Fpga(0x4000, timing.frame >> 16).Fpga(0x5000, timing.frame & 0xFFFF);
}

uint32_t LineLength12DE(uint16_t level, bool deep, bool usb3) {
  const uint32_t l = kLines12DE[std::min<uint16_t>(level, 2)][deep ? 1 : 0];
  return usb3 ? l : l * kUsb2Factor12DE;
}

HwList WindowList12DE(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool deep) {
  HwList l;
  l.Sensor(0x303A, 0x0A).SensorSplit(0x303C, y, 7).SensorSplit(0x303E, h + 16, 7);
  l.SensorSplit(0x3040, x, 7).SensorSplit(0x3042, w + 20, 7);
  l.Fpga(0xA200, w >> 3).Fpga(0xA400, h).Fpga(0xA600, 1).Fpga(0xA800, 11);
  return l.Sensor(0x3005, deep ? 1 : 0);
}

std::span<const uint16_t> StartTable12DE() { return kStartTable12DE; }

// ---- Driver -------------------------------------------------------------------------------

CModel12DE::CModel12DE(const Row12DE& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : FullHdModel<CModel12DE>(row.frame, model, config, path) {}

CModel12DE::~CModel12DE() = default;

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CModel12DE::InitSensor() {
  const bool deep = PlbIsHighDepth();
  win::SleepMs(100);
  HRESULT hr = WriteRegister(this, kFrameRelease230b, 0);
  if (FAILED(hr)) return hr;
  (void)WriteSonyI2C(this, 0x3003, 1);  // the sensor's master stop
  win::SleepMs(10);
  if (FAILED(hr = SonyRows(this, kTiming12DE))) return hr;
  if (FAILED(hr = WriteSonyI2CList(this, kStartTable12DE.data(), uint32_t(kStartTable12DE.size())))) return hr;
  (void)SetWindow(kWidth115E, kHeight115E, 0, 0);
  if (FAILED(hr = SonyRows(this, kSetup12DE))) return hr;
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  // The conversion gain and depth rows, then out of standby.
  const uint16_t readout[] = {0x3009, uint16_t(PlbGetCG() != 0 ? 0x10 : 0x00),
                              0x3046, uint16_t(deep ? 0xF1 : 0xF0),
                              0x3129, uint16_t(deep ? 0x00 : 0x1D),
                              0x317C, uint16_t(deep ? 0x00 : 0x12),
                              0x31EC, uint16_t(deep ? 0x0E : 0x37),
                              0x3000, 0x00,
                              0xFFFF, 30};
  if (FAILED(hr = SonyRows(this, readout))) return hr;
  if (Trigger()) return S_OK;
  if (FAILED(hr = TriggerFrames(kFramesContinuous230b))) return hr;
  return S_OK;
}

void CModel12DE::ShutdownCamera() { (void)StopSensor230bFamily(*this, 0, 0); }

// ---- Exposure, gain, conversion gain ---------------------------------------------------------

// The held list, the frame length halves, then the release once more as a single write,
// whose result is the result.
HRESULT CModel12DE::SetExpoTimeInternal(uint32_t time) {
  (void)SendRowsInOrder(*this, ExposureList12DE(Exposure12DE(time, line_length(), window_height())));
  return WriteSonyI2C(this, 0x3001, 0);
}

// The code capped at 238 as the 0x462C camera writes it.
HRESULT CModel12DE::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(GainList14C2(gain)); }

// 0x3009 = 0x10 or 0 at any depth.
HRESULT CModel12DE::SetConversionGain(int32_t gain) {
  return SendSensorPairs(ConversionGainList14C2(gain, 0, PlbIsHighDepth()));
}

}  // namespace ostrel::models::uncooled_b
