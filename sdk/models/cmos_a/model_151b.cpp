#include "models/cmos_a/model_151b.h"

#include <cmath>

#include "base/usb/c2630_protocol.h"
#include "models/common/bridge.h"
#include "models/common/frame_row_named.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "models/common/cm2922_driver.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

constexpr double kPixelClock151B = 3.7125e7;  // sensor clock periods per second
constexpr double kLineLimit151B = 6.4406e10;  // the unstretched limit per line-length unit, x clock
constexpr uint32_t kStretchStep151B = 1734;   // microseconds of exposure per added period
constexpr uint32_t kMaxLineLength151B = 0x1FFFF;
constexpr uint16_t kMinFrame151B = 1125, kMaxFrame151B = 0xFFFB;
constexpr uint32_t kResetWait151B = 30;

// The interface chip's later programme; the USB 2 bridge takes 3 at 0x275A.
const BridgeProgramme kBridge151B = BridgeProgrammeOf(BridgeLater(3));

// The sensor's id from its two 8-bit registers, each answering in the first byte of a
// three-byte read (a failed read keeps the byte before), every 100 ms for 2 s; the
// private flag 0x80000 accepts any answer.
constexpr OpenForm kChipIdWait151B = {.source = ChipSource::kSensorBytes,
                                      .chip_reg = 0x3107,
                                      .first_wait_ms = 100,
                                      .interval_ms = 100,
                                      .limit_ms = 2000,
                                      .chip_reg_low = 0x3108,
                                      .tag = "InitSensor"};

// The set-up table: the rows the cameras are known to send (reset, streaming off, the
// clock switches at 0x36E9/0x36F9, 0x301C, the 1920 x 1080 window, 1125 lines, unity
// gain) and placeholder trim rows of the group-1 kind at 0x3300 and up, clear of every
// register the driver writes itself. The simulator takes any value; replace them with
// the sensor maker's values when a real camera is at hand.
constexpr uint16_t kSensorHead151B[] = {0x0103, 0x01, 0x0100, 0x00, 0x36E9, 0x80, 0x36F9, 0x80, 0x301C, 0x78,
                                        0x3208, 0x07, 0x3209, 0x80, 0x320A, 0x04, 0x320B, 0x38, 0x320E, 0x04,
                                        0x320F, 0x65, 0x3E08, 0x03, 0x3E09, 0x20};
constexpr uint16_t kSensorTail151B[] = {0x36E9, 0x59, 0x36F9, 0x21};
constexpr size_t kSensorPairs151B = 68;
constexpr auto kSensor151B = [] {
  std::array<uint16_t, 2 * kSensorPairs151B> t{};
  size_t n = 0;
  for (uint16_t w : kSensorHead151B) t[n++] = w;
  constexpr size_t kFill = kSensorPairs151B - std::size(kSensorHead151B) / 2 - std::size(kSensorTail151B) / 2;
  for (size_t i = 0; i < kFill; ++i) t[n++] = uint16_t(0x3300 + i), t[n++] = uint16_t((0x25 * (i + 1)) & 0xFF);
  for (uint16_t w : kSensorTail151B) t[n++] = w;
  return t;
}();
static_assert(kSensor151B[2 * 13] == 0x3300 && kSensor151B[2 * 66] == 0x36E9);

// The interface chip's crop start by resolution index (x low, x high, y low, y high);
// index 1 and 2 centre 1280 x 960 and 1280 x 720 in the 1920 x 1080 frame.
constexpr uint8_t kCrop151B[3][4] = {{0x00, 0x00, 0x02, 0x00}, {0x40, 0x01, 0x3C, 0x00}, {0x40, 0x01, 0xB4, 0x00}};

}  // namespace

// ---- Arithmetic ----------------------------------------------------------------------

Exposure151B ExposureOf151B(uint32_t t, uint16_t line_length) {
  Exposure151B e;
  e.limit_us = uint32_t(std::trunc(double(line_length) * kLineLimit151B / kPixelClock151B));
  uint32_t length = line_length;
  if (t > e.limit_us) length += (t - e.limit_us) / kStretchStep151B + 1;
  if (length % 2 != 0) length += 1;
  e.line_length = std::min(length, kMaxLineLength151B);
  // A line length of 0 exposes no line.
  e.lines = e.line_length == 0
                ? 0
                : uint32_t(int32_t(int64_t(std::trunc(double(t) / (double(e.line_length) * 1e6 / kPixelClock151B)))));
  e.frame_base = std::clamp(uint16_t(e.lines & 0xFFFF), kMinFrame151B, kMaxFrame151B);
  const uint16_t el = uint16_t(e.line_length), h = e.frame_base, f = uint16_t(h + 4);
  const uint16_t x = uint16_t(2 * e.lines);  // half lines
  e.rows = {0x320C, uint16_t((el >> 8) & 0xFF), 0x320D, uint16_t(el & 0xFF), 0x322E, uint16_t(h >> 8),
            0x322F, uint16_t(h & 0xFF),          0x3230, 0,                    0x3231, 4,
            0x320E, uint16_t((f >> 8) & 0xFF),   0x320F, uint16_t(f & 0xFF),   0x3E00, uint16_t(x >> 12),
            0x3E01, uint16_t((x >> 4) & 0xFF),   0x3E02, uint16_t((x & 0x0F) << 4)};
  return e;
}

uint16_t LineLengthOf151B(uint16_t level) { return level == 0 ? 5000 : level == 1 ? 3000 : 2200; }

std::array<uint16_t, 18> BridgeWindow151B(uint8_t index, uint16_t w, uint16_t h) {
  const uint8_t* c = kCrop151B[index <= 2 ? index : 0];
  return {0x2710, 0x73,  0x2720, c[0], 0x2721, c[1], 0x2722, c[2], 0x2723, c[3], 0x2724, uint16_t(w & 0xFF),
          0x2725, uint16_t(w >> 8), 0x2726, uint16_t(h & 0xFF), 0x2727, uint16_t(h >> 8)};
}

std::span<const uint16_t> SensorTable151B() { return kSensor151B; }
std::span<const uint16_t> BridgeTable151B() { return kBridge151B; }

// ---- Row -----------------------------------------------------------------------------

const C2630Row& RowCModel151B() {
  static const C2630Row row{FrameRowNamed("CModel151B"), {{{1920, 1080}, {1280, 960}, {1280, 720}}}, false,
                            {.grid = 8, .min_width = 128, .min_height = 128}};
  return row;
}

// ---- Driver --------------------------------------------------------------------------

CModel151B::~CModel151B() = default;

HRESULT CModel151B::InitSensor() {
  HRESULT hr = BeginStartup(kBridge151B, kChipIdWait151B, kChipId151B);
  if (FAILED(hr)) return hr;
  (void)CmosRegWrite(0x0103, 1);
  win::SleepMs(kResetWait151B);
  hr = WriteSensor(kSensor151B);
  if (FAILED(hr)) return hr;
  const Resolution2630 r = Current();
  SetReadoutWindow(r.width, r.height);
  (void)CmosRegWrite(0x3908, 0);
  return CmosRegWrite(0x0100, 1);
}

void CModel151B::SetReadoutWindow(uint16_t w, uint16_t h) {
  // The full frame is the sensor's window; the crops are the interface chip's.
  if (m_resolution == 0 || m_resolution > 2) (void)WriteSensor(group3::Cm2922SensorWindow(w, h));
  (void)WriteBridge(*this, BridgeWindow151B(m_resolution, w, h));
  // The line length and the exposure follow.
  (void)PlBase::SetSpeed(m_speed, true);
}

// ---- Settings ------------------------------------------------------------------------

HRESULT CModel151B::SetExpoTimeInternal(uint32_t time) { return WriteSensor(ExposureOf151B(time, line_length()).rows); }

// Both codes are written; the first failure is the answer.
HRESULT CModel151B::SetExpoGainInternal(uint16_t gain) {
  const group3::Cm2922Gain g = group3::Cm2922GainOf(uint16_t(GainFloor(gain)));
  const HRESULT coarse = CmosRegWrite(0x3E08, g.coarse);
  const HRESULT fine = CmosRegWrite(0x3E09, g.fine);
  return FAILED(coarse) ? coarse : fine;
}

// Nothing is written: the next exposure carries the line length.
HRESULT CModel151B::SetSpeedInternal(uint16_t level, bool /*force*/) {
  m_line_length.store(LineLengthOf151B(level), std::memory_order_relaxed);
  return S_OK;
}

}  // namespace ostrel::models::cmos_a
