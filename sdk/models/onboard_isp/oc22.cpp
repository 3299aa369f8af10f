#include "models/onboard_isp/oc22.h"

#include <algorithm>
#include <iterator>

#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::onboard_isp {

namespace {

// The grouped-parameter hold: the rows between 1 and 0 take effect at one frame.
constexpr uint16_t kHoldRegister = 0x0104;

// A 16-bit value over two 8-bit registers, high byte first.
HwList& Word16(HwList& list, uint16_t reg, uint32_t value) {
  return list.Sensor(reg, (value >> 8) & 0xFF).Sensor(uint16_t(reg + 1), value & 0xFF);
}

// The readouts by index: sensor pixels per output pixel, and how far the start moves
// back in sensor pixels (never before the first column).
struct Readout577b {
  uint32_t factor;
  uint32_t back;
};
constexpr Readout577b kReadouts577b[] = {{1, 0}, {2, 8}, {4, 32}};

}  // namespace

// ---- Arithmetic ---------------------------------------------------------------------------

Timing577b Exposure577b(uint32_t time_us, uint32_t line_length, uint32_t window_height) {
  constexpr int64_t kMinLines = 8;
  const int64_t quotient = line_length == 0 ? 0 : (int64_t(time_us) * 480 - 1936) / int64_t(line_length);
  uint64_t lines = uint64_t(std::max(quotient, kMinLines));
  uint64_t frame = lines < uint64_t(window_height) + 68 ? uint64_t(window_height) + 90 : lines + 22;
  uint32_t shift = 0;
  while (frame > 65000) {
    frame >>= 1;
    lines >>= 1;
    ++shift;
  }
  return {uint32_t(lines), uint32_t(frame), shift};
}

HwList ExposureList577b(const Timing577b& timing) {
  HwList l;
  l.Sensor(kHoldRegister, 1);
  Word16(l, 0x0202, timing.lines);
  Word16(l, 0x0340, timing.frame);
  return l.Sensor(0x3100, timing.shift).Sensor(0x3210, timing.shift).Sensor(kHoldRegister, 0);
}

HwList GainList577b(uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(kInverseFraction10Bit, gain_percent);
  HwList l;
  l.Sensor(kHoldRegister, 1).Sensor(0x0204, (code >> 8) & 0x03).Sensor(0x0205, code & 0xFF);
  return l.Sensor(kHoldRegister, 0);
}

uint32_t LineLength577b(std::span<const Level577b> table, uint16_t level, bool usb3, uint8_t index, bool deep,
                        uint32_t width) {
  uint32_t value = 880;
  if (level < table.size()) {
    const Level577b& s = table[level];
    const uint32_t add8 = index == 0 ? s.full[0] : index == 1 ? s.binned : s.reduced;
    value = usb3 ? width + (index == 0 && deep ? s.full[1] : add8) : 10 * (width + add8);
  }
  if (!usb3 && deep) value *= 2;
  const uint32_t minimum = index == 0 && deep ? 11856 : 5944;
  return std::min<uint32_t>(std::max(value, minimum), 0xFFFF);
}

HwList LineLengthList577b(uint32_t hmax) {
  HwList l;
  l.Sensor(kHoldRegister, 1);
  return Word16(l, 0x0342, hmax).Sensor(kHoldRegister, 0);
}

HwList SensorWindowList577b(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint32_t w8 = w + 8, h8 = h + 8;
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (index < std::size(kReadouts577b)) {
    const Readout577b& r = kReadouts577b[index];
    x0 = r.factor * x > r.back ? r.factor * x - r.back : 0;
    y0 = r.factor * y;
    x1 = r.factor * w8 + x0 - 1;
    y1 = r.factor * (h + y) + 8 * r.factor - 1;
  }
  HwList l;
  Word16(l, 0x0344, x0);
  Word16(l, 0x0346, y0);
  Word16(l, 0x0348, x1);
  Word16(l, 0x034A, y1);
  Word16(l, 0x034C, w8);
  Word16(l, 0x034E, h8);
  l.Sensor(0x0401, 0).Sensor(0x0404, 0).Sensor(0x0405, 0x10);
  l.Sensor(0x0408, 0).Sensor(0x0409, 0).Sensor(0x040A, 0).Sensor(0x040B, 0);
  Word16(l, 0x040C, w8);
  return Word16(l, 0x040E, h8);
}

HwList CameraWindowList577b(uint32_t w, uint32_t h) {
  HwList l;
  return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, 0).Fpga(0xA800, 2);
}

// ---- Tables -------------------------------------------------------------------------------

namespace {

// A start table of `N` pairs whose leading rows are the camera's. The rows after them
// are placeholder trim writes on consecutive addresses from `first` (0x3D00 and up,
// 0x9840 and up), clear of every register the driver uses (run control, reset, hold,
// timing, gain, window, scaler, shift and the mode tables' registers); the simulator
// takes any value. Replace them with the sensor maker's settings when a real camera is
// at hand.
template <size_t N>
constexpr std::array<uint16_t, 2 * N> LeadAndTrims(std::span<const uint16_t> lead, uint16_t first) {
  std::array<uint16_t, 2 * N> t{};
  size_t w = 0;
  for (uint16_t v : lead) t[w++] = v;
  for (uint16_t i = 0; w < t.size(); ++i) {
    t[w++] = uint16_t(first + i);
    t[w++] = uint16_t((i * 37 + 11) & 0xFF);
  }
  return t;
}

// T1: the clocks, given in full.
constexpr uint16_t kClocksOc22[] = {0x0136, 0x18, 0x0137, 0x00, 0x0301, 0x05, 0x0303, 0x02, 0x0305, 0x03,
                                    0x0306, 0x00, 0x0307, 0x96, 0x0309, 0x0C, 0x030B, 0x01, 0x030D, 0x03,
                                    0x030E, 0x00, 0x030F, 0x96, 0x0310, 0x00, 0x0820, 0x12, 0x0821, 0xC0,
                                    0x0822, 0x00, 0x0823, 0x00};
constexpr uint16_t kStartLeadOc22[] = {0x3C7E, 0x01, 0x3C7F, 0x02, 0x38A8, 0x1F, 0x38A9, 0xFF, 0x38AA, 0x1F};
constexpr auto kStartOc22 = LeadAndTrims<164>(kStartLeadOc22, 0x3D00);
constexpr uint16_t kTuningLeadOc22[] = {0x9827, 0x20, 0x9830, 0x0A, 0x9833, 0x0A, 0x9834, 0x32, 0x9837, 0x22};
constexpr auto kTuningOc22 = LeadAndTrims<64>(kTuningLeadOc22, 0x9840);

// Mode tables: binning off / 2 x 2 / the four-fold reduction, given in full.
constexpr uint16_t kModeFullOc22[] = {0x0900, 0x00, 0x0901, 0x11, 0x0902, 0x00, 0x3250, 0x00, 0x3F42, 0x00,
                                      0x3F43, 0x00, 0x0381, 0x01, 0x0383, 0x01, 0x0385, 0x01, 0x0387, 0x01};
constexpr uint16_t kModeBinnedOc22[] = {0x0900, 0x01, 0x0901, 0x22, 0x0902, 0x00, 0x3250, 0x00, 0x3F42, 0x00,
                                        0x3F43, 0x00, 0x0381, 0x01, 0x0383, 0x01, 0x0385, 0x01, 0x0387, 0x01};
constexpr uint16_t kModeReducedOc22[] = {0x0900, 0x01, 0x0901, 0x42, 0x0902, 0x00, 0x3250, 0x00, 0x3F42, 0x00,
                                         0x3F43, 0x00, 0x0381, 0x01, 0x0383, 0x01, 0x0385, 0x01, 0x0387, 0x03};
static_assert(std::size(kClocksOc22) == 2 * 17);
static_assert(std::size(kModeFullOc22) == 20 && std::size(kModeBinnedOc22) == 20 &&
              std::size(kModeReducedOc22) == 20);

// Additions to the window width by level: USB 3 full (8 bits / deep), binned, reduced.
constexpr Level577b kSpeedsOc22[] = {
    {{7808, 19664}, 9864, 10852}, {{4044, 13736}, 5900, 6920}, {{1880, 7808}, 3920, 4920}};

constexpr uint16_t kBodyClocks = pair_body::kOwn;
constexpr uint16_t kBodyTuning = pair_body::kOwn + 1;
constexpr uint16_t kBodyReadout = pair_body::kOwn + 2;

// The power-up: software reset, the depth, T1 and T2 (each failure ends the start), T3
// and the readout mode (results not looked at), streaming on, then the processor.
constexpr Step kPowerUpOc22[] = {SensorStep(0x0103, 1, OnFail::kIgnore),
                                 step::Wait(10),
                                 kDepthStep,
                                 step::Body(kBodyClocks, OnFail::kReturn),
                                 step::Body(pair_body::kStartTable, OnFail::kReturn),
                                 step::Body(kBodyTuning, OnFail::kIgnore),
                                 step::Body(kBodyReadout, OnFail::kIgnore),
                                 SensorStep(0x0100, 1, OnFail::kIgnore),
                                 step::Body(pair_body::kIspSetup, OnFail::kReturn)};

// The stop: the frame count 0 twice, 10 ms apart, then the sensor window's 0x0000 = 3.
constexpr Step kStopOc22[] = {step::Write(0x0A00, 0, OnFail::kIgnore), step::Wait(10),
                              step::Write(0x0A00, 0, OnFail::kIgnore), step::Sensor8(0x0000, 3)};

// The still switch after the index is stored: streaming off, the new readout mode,
// streaming on, whose result is answered.
constexpr Step kStillOc22[] = {SensorStep(0x0100, 0, OnFail::kIgnore), step::Wait(20),
                               step::Body(kBodyReadout, OnFail::kIgnore), step::Wait(25),
                               SensorStep(0x0100, 1, OnFail::kKeep)};

constexpr ProcessorRow kIspOc22{.ranged = false, .codes = {4, 4}, .trailer_length = 60, .clock_mhz = 100.0};
constexpr IspTrailerRows kTrailersOc22 = IspTrailers(kIspOc22);

}  // namespace

const RowOc22 kOc22{.frame = IspFrameRow("Oc22", 0x132B, 0x132C, kChipId577b, kTrailersOc22),
                    .sensor = {.isp = kIspOc22,
                               .writer = PairWriter::kBulk,
                               .sensor_width = 4048,
                               .initial_height = 3040,
                               .sensor_controls = false,
                               .grid_full = {4, 4, 256, 1840},
                               .grid_half = {4, 4, 256, 376},
                               .start_table = kStartOc22,
                               .power_up = kPowerUpOc22},
                    .speeds = kSpeedsOc22,
                    .clocks = kClocksOc22,
                    .tuning = kTuningOc22,
                    .modes = {kModeFullOc22, kModeBinnedOc22, kModeReducedOc22}};

// ---- Driver -------------------------------------------------------------------------------

COc22::COc22(const RowOc22& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : PairSensorModel<COc22>(row.frame, row.sensor, model, config, path), m_oc_row(row) {
  StoreLineLength(530);
}

COc22::~COc22() = default;

HRESULT COc22::SetExpoTimeInternal(uint32_t time) {
  return SendSensor(ExposureList577b(Exposure577b(time, line_length(), window_height())));
}

HRESULT COc22::SetExpoGainInternal(uint16_t gain) { return SendSensor(GainList577b(gain)); }

HRESULT COc22::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t hmax = LineLength577b(m_oc_row.speeds, level, Usb3(), index(), PlbIsHighDepth(), window_width());
  StoreLineLength(hmax);
  return SendSensor(LineLengthList577b(hmax));
}

// All zero (or a region off the index's frame): the whole frame.
void COc22::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

HRESULT COc22::SetConversionGain(int32_t gain) { return CSonyCmos::SetConversionGain(gain); }

HRESULT COc22::GetTemperature(int16_t* temperature) { return uncooled_a::ReadBoardTenths(*this, temperature); }

void COc22::ShutdownCamera() { (void)RunSteps(*this, *this, kStopOc22); }

// The processor's codes stay as the start set them.
HRESULT COc22::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, kStillOc22);
}

HRESULT COc22::WriteReadoutMode() {
  const uint8_t i = std::min<uint8_t>(index(), uint8_t(m_oc_row.modes.size() - 1));
  (void)WriteRegister(this, 0x2000, i);
  (void)SendSensorWords(m_oc_row.modes[i]);
  const OstrelResolution& r = IndexSize();
  (void)WriteWindow(r.width, r.height, 0, 0);
  return S_OK;
}

HRESULT COc22::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  KeepWindow(w, h);
  (void)SendSensor(SensorWindowList577b(index(), w, h, x, y));
  (void)SendCamera(CameraWindowList577b(w, h));
  return SetSpeed(m_speed, true);
}

HRESULT COc22::OwnBody(const Step& step) {
  switch (step.id) {
    case kBodyClocks: return SendSensorWords(m_oc_row.clocks);
    case kBodyTuning: return SendSensorWords(m_oc_row.tuning);
    case kBodyReadout: return WriteReadoutMode();
    default: return E_NOTIMPL;
  }
}

}  // namespace ostrel::models::onboard_isp
