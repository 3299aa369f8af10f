#include "models/common/cm2922_driver.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/usb/c2630_protocol.h"
#include "base/usb/vendor_request.h"
#include "models/common/bridge.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

constexpr Cm2922Geometry kOutputs[] = {{1920, 1080}, {960, 540}};

// The sensor's pixel clock, and the lines of a frame by resolution.
constexpr double kPixelClockMHz = 37.125;
constexpr uint32_t kLineUnit[] = {64406, 64931};
constexpr uint32_t kMinFrame2922[] = {1125, 600};
constexpr uint32_t kMaxFrame = 0xFFFB;
constexpr uint32_t kMaxLineLength = 0x1FFFF;
// The exposure register (0x3E00-0x3E02) holds 20 bits.
constexpr uint32_t kMaxExposureValue = 0xFFFFF;

constexpr uint16_t kSensorIdHigh = 0x3107;
constexpr uint16_t kSensorIdLow = 0x3108;
constexpr uint32_t kIdPollMs = 100;
constexpr uint32_t kIdLimitMs = 2000;

// ---- Tables ------------------------------------------------------------------------------

// The interface chip's later programme; its USB 2 bridge takes 3 at 0x275A.
const cmos_a::BridgeProgramme kBridge = cmos_a::BridgeProgrammeOf(cmos_a::BridgeLater(3));

// The sensor tables keep the rows that set the output, the frame length and the
// streaming state as given; the rows between are placeholder analogue trim writes into
// sensor registers 0x3300 and up, clear of every register this driver writes itself
// (line and frame length, exposure, gain, window, streaming). The simulator takes any
// value; replace them with the sensor maker's values when a real camera is at hand.
template <size_t kRows>
struct SensorTable {
  std::array<uint16_t, 2 * kRows> words{};
  size_t n = 0;
  constexpr void Row(uint16_t reg, uint16_t value) {
    words[n++] = reg;
    words[n++] = value;
  }
  constexpr void Trim(size_t rows, uint16_t seed) {
    for (size_t i = 0; i < rows; ++i) Row(uint16_t(0x3300 + i), uint16_t((seed * (i + 1) + 0x11) & 0xFF));
  }
};

constexpr size_t kTrimRows0 = 51;
constexpr auto kSensor0 = [] {
  SensorTable<68> t;
  t.Row(0x0103, 0x01), t.Row(0x0100, 0x00), t.Row(0x36E9, 0x80), t.Row(0x36F9, 0x80), t.Row(0x301C, 0x78);
  t.Row(0x3208, 0x07), t.Row(0x3209, 0x80), t.Row(0x320A, 0x04), t.Row(0x320B, 0x38);
  t.Row(0x320E, 0x04), t.Row(0x320F, 0x65);
  t.Trim(kTrimRows0, 29);
  t.Row(0x578A, 0x30), t.Row(0x578B, 0x30), t.Row(0x5793, 0x18), t.Row(0x5794, 0x10);
  t.Row(0x36E9, 0x59), t.Row(0x36F9, 0x21);
  if (t.n != t.words.size()) throw "sensor table of resolution 0 miscounted";
  return t.words;
}();

constexpr size_t kTrimRows1 = 66;
constexpr auto kSensor1 = [] {
  SensorTable<99> t;
  t.Row(0x0103, 0x01), t.Row(0x0100, 0x00), t.Row(0x36E9, 0x80), t.Row(0x36F9, 0x80), t.Row(0x301C, 0x78);
  // The window 0x3200-0x3213: the whole array read, 976 x 542 out (0x3208-0x320B), line
  // length 4000 (0x320C/0x320D), frame length 600 (0x320E/0x320F), start column and row 2.
  constexpr uint16_t kWindow[20] = {0x00, 0x00, 0x00, 0x00, 0x07, 0x8F, 0x04, 0x47, 0x03, 0xD0,
                                    0x02, 0x1E, 0x0F, 0xA0, 0x02, 0x58, 0x00, 0x02, 0x00, 0x02};
  for (uint16_t i = 0; i < 20; ++i) t.Row(uint16_t(0x3200 + i), kWindow[i]);
  t.Row(0x3214, 0x11), t.Row(0x3215, 0x31), t.Row(0x3220, 0x17);
  t.Trim(kTrimRows1, 43);
  t.Row(0x5900, 0xF1), t.Row(0x5901, 0x04), t.Row(0x36E9, 0x23), t.Row(0x36F9, 0x34), t.Row(0x0100, 0x01);
  if (t.n != t.words.size()) throw "sensor table of resolution 1 miscounted";
  return t.words;
}();
static_assert(kSensor0.size() == 2 * 68 && kSensor1.size() == 2 * 99);

constexpr uint16_t Word(const auto& table, size_t row, size_t column) { return table[2 * row + column]; }
// The rows the text gives: resolution 0's output 1920 x 1080 and frame length 1125,
// resolution 1's 976 x 542 and 600, and resolution 1 ending with streaming on.
static_assert((Word(kSensor0, 5, 1) << 8 | Word(kSensor0, 6, 1)) == 1920 &&
              (Word(kSensor0, 9, 1) << 8 | Word(kSensor0, 10, 1)) == 1125);
static_assert((Word(kSensor1, 13, 1) << 8 | Word(kSensor1, 14, 1)) == 976 &&
              (Word(kSensor1, 15, 1) << 8 | Word(kSensor1, 16, 1)) == 542 &&
              (Word(kSensor1, 19, 1) << 8 | Word(kSensor1, 20, 1)) == 600);
static_assert(Word(kSensor1, 98, 0) == 0x0100 && Word(kSensor1, 98, 1) == 1);

constexpr UsbConstants kUsb2922 = UsbConstantsOf(SensorBase::kC2630);

}  // namespace

const OpenForm kOpenUsbOnly{.legacy_init = false, .select_alternate = false, .source = ChipSource::kNone};

const Cm2922Row kCM2922 = {.frame = {.label = "CM2922",
                                     .subsystem = 29,
                                     .pids = {0x1564},
                                     .base = SensorBase::kC2630,
                                     .io = IoMixin::kNone,
                                     .usb = kUsb2922,
                                     .open = &kOpenUsbOnly,
                                     .stop_form = kOwnForm}};

// ---- Arithmetic ----------------------------------------------------------------------

Cm2922Geometry Cm2922GeometryOf(uint8_t index) { return kOutputs[index == 1 ? 1 : 0]; }

std::span<const uint16_t> Cm2922BridgeTable() { return kBridge; }

std::span<const uint16_t> Cm2922SensorTable(uint8_t resolution) {
  if (resolution == 1) return kSensor1;
  return kSensor0;
}

Cm2922Exposure Cm2922ExposureOf(uint32_t line_length, uint8_t resolution, uint32_t time_us) {
  const uint8_t r = resolution == 1 ? 1 : 0;
  const double unit = kLineUnit[r];
  Cm2922Exposure e;
  e.step_us = uint32_t(unit / kPixelClockMHz);
  e.longest_us = uint32_t(double(line_length) * unit / kPixelClockMHz);
  uint64_t h = line_length;
  if (time_us > e.longest_us) h += (time_us - e.longest_us) / e.step_us + 1;
  h += h & 1;
  e.line_length = uint32_t(std::min<uint64_t>(h, kMaxLineLength));
  // A line length of 0 (time 0 at line length 0) exposes no line.
  if (e.line_length != 0) {
    const double lines = std::trunc(double(time_us) / (double(e.line_length) / kPixelClockMHz));
    // Past 0xFFFF the 16-bit count would wrap to a short exposure: hold it.
    e.lines = uint32_t(std::min(lines, 65535.0));
  }
  e.frame = std::clamp(e.lines, kMinFrame2922[r], kMaxFrame);
  e.value = std::min<uint32_t>(e.lines * (r == 0 ? 2 : 4), kMaxExposureValue);
  const uint32_t h_out = e.line_length, f = e.frame, v = e.value;
  e.rows = {0x320C, uint16_t((h_out >> 8) & 0xFF), 0x320D, uint16_t(h_out & 0xFF),
            0x322E, uint16_t(f >> 8),              0x322F, uint16_t(f & 0xFF),
            0x3230, 0,                             0x3231, 4,
            0x320E, uint16_t((f + 4) >> 8),        0x320F, uint16_t((f + 4) & 0xFF),
            0x3E00, uint16_t(v >> 12),             0x3E01, uint16_t((v >> 4) & 0xFF),
            0x3E02, uint16_t((v & 0xF) << 4)};
  return e;
}

Cm2922Gain Cm2922GainOf(uint16_t percent) {
  struct Range {
    uint16_t below;
    uint8_t coarse;
    uint16_t base;
    double step;
  };
  static constexpr Range kRanges[] = {{200, 3, 100, 3.1}, {400, 7, 200, 6.3}, {800, 15, 400, 13.0},
                                      {0xFFFF, 31, 800, 25.0}};
  const Range* range = &kRanges[3];
  for (const Range& r : kRanges) {
    if (percent < r.below) {
      range = &r;
      break;
    }
  }
  const double fine = (double(percent) - range->base) / range->step + 32.0;
  return {range->coarse, uint8_t(int32_t(std::trunc(fine)) & 0xFF)};
}

uint16_t Cm2922LineLength(uint16_t speed, uint8_t resolution) {
  if (speed == 0) return 5000;
  const bool binned = resolution == 1;
  if (speed == 1) return binned ? 4000 : 3000;
  return binned ? 3000 : 2200;
}

std::array<uint16_t, 16> Cm2922SensorWindow(uint32_t width, uint32_t height) {
  const uint32_t w = width + 4, h = height + 4;
  return {0x3213, 2, 0x3212, 0, 0x3209, uint16_t(w & 0xFF), 0x3208, uint16_t((w >> 8) & 0xFF),
          0x3211, 2, 0x3210, 0, 0x320B, uint16_t(h & 0xFF), 0x320A, uint16_t((h >> 8) & 0xFF)};
}

std::array<uint16_t, 18> Cm2922BridgeWindow(uint32_t width, uint32_t height) {
  return {0x2710, 0x73,
          0x2720, 0,
          0x2721, 0,
          0x2722, 2,
          0x2723, 0,
          0x2724, uint16_t(width & 0xFF),
          0x2725, uint16_t((width >> 8) & 0xFF),
          0x2726, uint16_t(height & 0xFF),
          0x2727, uint16_t((height >> 8) & 0xFF)};
}

// ---- Driver --------------------------------------------------------------------------

Cm2922Driver::Cm2922Driver(const Cm2922Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : C2630(&m_resolution_link, row.frame.usb.endpoint, model, config, path, row.frame.usb.transfer_blocks,
            row.frame.usb.framing),
      PlUsb<Cm2922Driver>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

Cm2922Driver::~Cm2922Driver() = default;

HRESULT Cm2922Driver::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, *m_row.frame.open, 0, out);
}

// Pixel bytes only: no footer, so neither time stamp nor sequence number.
FrameReadPlan Cm2922Driver::FrameRead() {
  FrameReadPlan plan = FrameReadPlanOf(m_row.frame, 0);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

HRESULT Cm2922Driver::WriteBridge(std::span<const uint16_t> rows) { return cmos_a::WriteBridge(*this, rows); }

HRESULT Cm2922Driver::WriteSensor(std::span<const uint16_t> rows) {
  return CmosRegWriteList(rows.data(), uint32_t(rows.size()));
}

// ---- Start, stop ---------------------------------------------------------------------

HRESULT Cm2922Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT Cm2922Driver::StopCamera() { return S_OK; }

// A still at the other resolution restarts the sensor between two legacy steps.
HRESULT Cm2922Driver::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)bLegacyInit(4);
  (void)InitSensor();
  return bLegacyInit(3);
}

HRESULT Cm2922Driver::InitSensor() {
  const Cm2922Geometry g = Cm2922GeometryOf(m_resolution);
  // The format request; legacy firmware then wants 20 ms before the legacy step.
  HRESULT hr = Set2630Format(*this, uint16_t(g.width), uint16_t(g.height));
  if (FAILED(hr)) return hr;
  hr = bLegacyInit(2);
  if (FAILED(hr)) return hr;
  hr = WriteBridge(kBridge);
  if (FAILED(hr)) return hr;
  hr = AwaitSensorId();
  if (FAILED(hr)) return hr;
  (void)CmosRegWrite(0x0103, 1);
  win::SleepMs(30);
  hr = WriteSensor(Cm2922SensorTable(m_resolution));
  if (FAILED(hr)) return hr;
  SetWindow(g.width, g.height);
  (void)CmosRegWrite(0x3908, 0);
  return CmosRegWrite(0x0100, 1);
}

// The sensor's id from its two 8-bit registers, each answering in the first byte of a
// three-byte read; a failed read keeps the byte read before.
HRESULT Cm2922Driver::AwaitSensorId() {
  const OpenForm form = {.source = ChipSource::kSensorBytes,
                         .chip_reg = kSensorIdHigh,
                         .read_request = GetReadRequest(),
                         .first_wait_ms = kIdPollMs,
                         .interval_ms = kIdPollMs,
                         .limit_ms = kIdLimitMs,
                         .chip_reg_low = kSensorIdLow,
                         .tag = "InitSensor"};
  return PollIdentity(*this, form, kCm2922SensorId);
}

void Cm2922Driver::SetWindow(uint32_t width, uint32_t height) {
  if (m_resolution == 0) (void)WriteSensor(Cm2922SensorWindow(width, height));
  (void)WriteBridge(Cm2922BridgeWindow(width, height));
  // Re-runs the speed and the exposure with them.
  (void)PlBase::SetSpeed(m_speed, true);
}

// ---- Settings ------------------------------------------------------------------------

HRESULT Cm2922Driver::SetExpoTimeInternal(uint32_t time) {
  const Cm2922Exposure e = Cm2922ExposureOf(line_length(), m_resolution, time);
  return WriteSensor(e.rows);
}

HRESULT Cm2922Driver::SetExpoGainInternal(uint16_t gain) {
  const Cm2922Gain g = Cm2922GainOf(gain);
  (void)CmosRegWrite(0x3E08, g.coarse);
  (void)CmosRegWrite(0x3E09, g.fine);
  return S_OK;
}

// Nothing is written: the next exposure carries the line length.
HRESULT Cm2922Driver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  m_line_length.store(Cm2922LineLength(level, m_resolution), std::memory_order_relaxed);
  return S_OK;
}

}  // namespace ostrel::models::group3
