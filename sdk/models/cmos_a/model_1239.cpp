#include "models/cmos_a/model_1239.h"

#include <algorithm>
#include <cmath>

#include "models/frame/frame_math.h"
#include "base/usb/vendor_request.h"

namespace ostrel::models::cmos_a {

namespace {

constexpr SensorOutput kOutputs1239[] = {{2304, 1536}, {1152, 768}};

constexpr uint16_t kHold1239 = 0x3812;
constexpr uint16_t kHoldOn1239 = 0x00;
constexpr uint16_t kHoldOff1239 = 0x30;
// The exposure value's 12 bits (0x3E01 bits 11-4, 0x3E02 bits 3-0 in its high nibble).
constexpr uint32_t kMaxValue1239 = 4095;
// Past this value the frame must grow with the exposure.
constexpr uint32_t kLongValue1239 = 3194;

// The set-up table keeps the rows the sensor's documentation gives (reset, standby, the
// clock and pad set-up at its head, the default gain in the middle, the last trims at
// its end); the rows between are placeholder analogue trims into sensor registers 0x3300
// and up, clear of every register this driver writes itself or reads (hold, window,
// line and frame length, exposure, gain, binning, streaming, identity). The simulator
// takes any value; replace them with the sensor maker's values when a camera is at hand.
constexpr size_t kTrims1239 = 58;
constexpr auto kSetup1239 = [] {
  std::array<uint16_t, 2 * kSetupPairs1239> t{};
  size_t n = 0;
  const auto row = [&](uint16_t reg, uint16_t value) {
    t[n++] = reg;
    t[n++] = value;
  };
  const auto trims = [&](uint16_t first) {
    for (uint16_t i = 0; i < kTrims1239; ++i) row(uint16_t(first + i), uint16_t((i * 37 + 0x15) & 0xFF));
  };
  row(0x0103, 0x01), row(kSleepMarker, 30), row(0x0100, 0x00), row(0x3018, 0x1F), row(0x3019, 0xFF),
      row(0x301C, 0xB4);
  trims(0x3300);
  row(0x3E06, 0x00), row(0x3E08, 0x03), row(0x3E09, 0x10);
  trims(0x3300 + kTrims1239);
  row(0x5788, 0x02), row(0x5789, 0x20), row(0x578A, 0x30);
  if (n != t.size()) throw "set-up table miscounted";
  return t;
}();
static_assert(kSetup1239[2] == 0xFFFF && kSetup1239[3] == 30, "30 ms after the reset");
static_assert(kSetup1239[2 * (kSetupPairs1239 - 1)] == 0x578A, "ends with the last trim");

constexpr uint16_t kBinning1239[2 * kBinningPairs1239] = {0x3220, 0x14, 0x3215, 0x31, 0x3213, 0x04,
                                                          0x3239, 0x03, 0x5000, 0x46, 0x5901, 0x04,
                                                          0x5900, 0xF2, 0x3211, 0x04, 0x303F, 0x82};

// The exposure value of `time_us` at line length `line` in double precision, truncated;
// a line length of 0 or a result of 2^32 and more answers 0.
uint32_t Value1239(uint32_t time_us, uint16_t line) {
  if (line == 0) return 0;
  const double v = std::trunc(double(time_us) * 240.0 / line + 0.5);
  return v >= 4294967296.0 ? 0 : uint32_t(v);
}

}  // namespace

const OlderBridgeRow& Row1239() {
  static constexpr OlderBridgeRow kRow = {
      .label = "CModel1239", .outputs = kOutputs1239, .identity = {.reg = 0x3622, .byte = 0xE2, .first_wait_ms = 50}};
  return kRow;
}

// ---- Arithmetic ----------------------------------------------------------------------

Exposure1239 Exposure1239Of(uint16_t line_length, uint32_t time_us) {
  Exposure1239 e;
  uint16_t line = line_length;
  uint32_t value = Value1239(time_us, line);
  while (value > kMaxValue1239) {
    // Doubling in 16 bits reaches 0 after a few wraps, which would expose one line:
    // the doubling stops at the last line length and the value holds at its longest.
    const uint16_t doubled = uint16_t(line * 2);
    if (doubled == 0) {
      value = kMaxValue1239;
      break;
    }
    line = doubled;
    value = Value1239(time_us, line);
  }
  value = std::max<uint32_t>(value, 1);
  e.line_length = line;
  e.value = value;
  e.frame_length = value > kLongValue1239 ? uint16_t((value >> 1) + 6) : kFrameLength1239;
  const uint16_t f = e.frame_length;
  e.rows = {kHold1239, kHoldOn1239,
            0x320C,    uint16_t(line >> 8),
            0x320D,    uint16_t(line & 0xFF),
            0x3E01,    uint16_t((value >> 4) & 0xFF),
            0x3E02,    uint16_t((value & 0x0F) << 4),
            0x320E,    uint16_t(f >> 8),
            0x320F,    uint16_t(f & 0xFF),
            kHold1239, kHoldOff1239};
  return e;
}

Gain1239 Gain1239Of(uint16_t percent) {
  const int32_t g = int32_t(GainFloor(percent));
  struct Range {
    int32_t below;  // c = g / 100 below this
    uint8_t coarse;
    int32_t base;
    int32_t step;  // fine = (g - base) x 100 / step
  };
  static constexpr Range kRanges1239[] = {{2, 0x03, 100, 625}, {4, 0x07, 200, 1250}, {8, 0x0F, 400, 2500},
                                          {16, 0x1F, 800, 5000}};
  const int32_t c = g / 100;
  for (const Range& r : kRanges1239) {
    if (c < r.below) return {r.coarse, uint8_t(0x10 + (g - r.base) * 100 / r.step)};
  }
  return {0x1F, 0x10 + 15};
}

uint16_t LineLength1239(uint16_t level, bool usb3, uint8_t index) {
  const uint16_t line = level == 0 ? 7500 : level == 1 ? 3750 : usb3 ? 2500 : 2600;
  return !usb3 && index == 0 ? uint16_t(uint32_t(line) * 34 / 10) : line;
}

Window1239 Window1239Of(uint8_t index, uint16_t w, uint16_t h, uint16_t line_length, uint16_t frame_length) {
  const bool binned = index == 1;
  const uint16_t ow = uint16_t(w + (binned ? 4 : 8)), oh = uint16_t(h + 4);
  Window1239 win;
  win.rows = {kHold1239, kHoldOn1239,          0x3208, uint16_t(ow >> 8), 0x3209,    uint16_t(ow & 0xFF),
              0x320A,    uint16_t(oh >> 8), 0x320B, uint16_t(oh & 0xFF), kHold1239, kHoldOff1239};
  win.timing = {.width = w,
                .h_crop = uint16_t(binned ? 2 : 4),
                .height = h,
                .v_crop = 2,
                .line_length = line_length,
                .h_blank = uint16_t(line_length - ow),
                .frame_length = frame_length,
                .v_blank = uint16_t(frame_length - oh)};
  constexpr uint16_t kBinnedT[5] = {3, 20, 30, 5000, 5020};
  constexpr uint16_t kFullT[5] = {3, 50, 60, 10000, 10020};
  std::copy_n(binned ? kBinnedT : kFullT, 5, win.timing.t);
  return win;
}

std::span<const uint16_t> SetupTable1239() { return kSetup1239; }
std::span<const uint16_t> BinningTable1239() { return kBinning1239; }

// ---- Driver --------------------------------------------------------------------------

CModel1239::CModel1239(const OlderBridgeRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : OlderBridgeCamera<CModel1239>(row, model, config, path) {}

CModel1239::~CModel1239() = default;

HRESULT CModel1239::SetExpoTimeInternal(uint32_t time) {
  const Exposure1239 e = Exposure1239Of(line_length(), time);
  m_frame_length.store(e.frame_length, std::memory_order_relaxed);
  return WriteHeld(e.rows);
}

HRESULT CModel1239::SetExpoGainInternal(uint16_t gain) {
  const Gain1239 g = Gain1239Of(gain);
  const uint16_t rows[] = {0x3E08, g.coarse, 0x3E09, g.fine};
  return WriteRows(rows);
}

HRESULT CModel1239::SetSpeedInternal(uint16_t level, bool /*force*/) {
  m_line_length.store(LineLength1239(level, Usb3(), index()), std::memory_order_relaxed);
  return S_OK;
}

void CModel1239::WriteWindowRows(uint16_t w, uint16_t h) {
  const Window1239 win = Window1239Of(index(), w, h, line_length(), frame_length());
  (void)WriteHeld(win.rows);
  WriteTiming(win.timing);
}

void CModel1239::WriteWindow(uint16_t w, uint16_t h) {
  // Line length, exposure and frame length first: the timing takes them.
  (void)PlBase::SetSpeed(m_speed, true);
  WriteWindowRows(w, h);
}

void CModel1239::WriteBinningTable() { (void)WriteRows(kBinning1239); }

HRESULT CModel1239::InitSensor() {
  const SensorOutput o = Output();
  HRESULT hr = StartBridge(o);
  if (FAILED(hr)) return hr;
  hr = AwaitIdentity(TimeoutLine::kShort);
  if (FAILED(hr)) return hr;
  hr = WriteRows(kSetup1239);
  if (FAILED(hr)) return hr;
  if (index() == 1) WriteBinningTable();
  WriteWindow(o.width, o.height);
  hr = CmosRegWrite(0x3221, 6);
  if (FAILED(hr)) return hr;
  return CmosRegWrite(0x0100, 1);
}

void CModel1239::StillExposure(bool on) {
  const uint32_t t = PlBase::PlbGetExpoTime();
  if (index() == 1) {
    WriteBinningTable();
    if (on) {
      (void)SetSpeedInternal(m_speed, false);
      (void)SetExpoTimeInternal(t / 2);
    } else {
      (void)PlBase::SetSpeed(m_speed, true);
    }
    return;
  }
  (void)SetSpeedInternal(m_speed, false);
  if (on) {
    (void)SetSpeedInternal(m_speed, false);
    (void)SetExpoTimeInternal(uint32_t(std::min<uint64_t>(2ull * t, 0xFFFFFFFFu)));
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
}

HRESULT CModel1239::InitStillSensor(uint8_t resolution, bool on, uint8_t /*raw*/) {
  SetIndex(resolution);
  const SensorOutput o = Output();
  RestartBridge(o);
  if (FAILED(AwaitIdentity(TimeoutLine::kNone))) {
    // Nothing is programmed; the stream the restart held goes on.
    (void)bLegacyInit(3);
    return kSensorIdTimeout;
  }
  (void)WriteRows(kSetup1239);
  StillExposure(on);
  WriteWindowRows(o.width, o.height);
  (void)CmosRegWrite(0x3221, 6);
  (void)CmosRegWrite(0x0100, 1);
  (void)PlBase::CallExpoProcGain();
  return bLegacyInit(3);
}

}  // namespace ostrel::models::cmos_a
