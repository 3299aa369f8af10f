#include "models/common/model_1375.h"

#include <cmath>

#include "base/usb/c2630_protocol.h"
#include "models/common/bridge.h"
#include "models/common/c2630_sensor_window.h"
#include "models/common/frame_row_named.h"
#include "models/common/held_register_list.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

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
  SensorWindowRule sensor;
  uint16_t line_usb3, line_usb2;  // base line length; 0: the output width + 3288
  uint8_t crop;                   // the interface chip's crop start
};
constexpr WindowColumn0457 kWindow0457[] = {
    {{8, 1, 4, 4, 1, 140, 0x4041, 0}, 0, 0, 4},
    {{4, 2, 2, 2, 3, 70, 0x40C3, 0x800}, 3700, 3000, 2},
    {{4, 4, 1, 1, 7, 40, 0x41C7, 0x800}, 3700, 1636, 2},
};

// The chip-id wait: 0x0000 every 100 ms, the first after 100 ms.
constexpr OpenForm ChipIdWait0457(bool logged) { return SensorIdWait2630(0x0000, 100, 100, logged); }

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

// This sensor's own law, in single precision: 32 steps a unity above 200 %, 16.67 below.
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
  Window0457 v{SensorWindowOf(c.sensor, w, h, x, y, bin_skip), 0, 0};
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
  static const Row0457 row{{FrameRowNamed("CModel1375"), {{{2592, 1944}, {1296, 972}, {648, 486}}}, true, kRoiRule0457}};
  return row;
}

const Row0457& RowCModel1396() {
  static const Row0457 row{{FrameRowNamed("CModel1396"), {{{2592, 1944}, {1296, 972}, {648, 486}}}, false, kRoiRule0457}};
  return row;
}

// ---- Driver --------------------------------------------------------------------------

CModel1375::CModel1375(const Row0457& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : C2630SensorDriver(row.c2630, model, config, path), m_region_timeout_logged(row.region_timeout_logged) {}

CModel1375::~CModel1375() = default;

HRESULT CModel1375::InitSensor() {
  HRESULT hr = BeginStartup(kBridge0457, ChipIdWait0457(true), kChipId0457);
  if (FAILED(hr)) return hr;
  const Resolution2630 r = Current();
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

HRESULT CModel1375::ApplyRoi(const RoiRect& rect) {
  const C2630Region g = RegionOf(rect);
  OpenForm wait = ChipIdWait0457(m_region_timeout_logged);
  wait.tag = "ApplyRoi";
  const HRESULT id = BeginRegion(g, kBridge0457, wait, kChipId0457);
  if (FAILED(id)) {
    (void)bLegacyInit(3);  // nothing programmed; the stream the head held goes on
    return id;
  }
  (void)CmosRegWrite(0x0103, 1);
  win::SleepMs(kResetWait0457Ms);
  (void)WriteSensor(kPll0457);
  (void)WriteSensor(kSetup0457);
  (void)WriteWindow(g.width, g.height, g.x, g.y);
  (void)CmosRegWrite(0x301A, 0x021C);
  (void)CallExpoProcGain();
  return bLegacyInit(3);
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

}  // namespace ostrel::models::cmos_a
