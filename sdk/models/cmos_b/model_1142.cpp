/*
 * Drives a USB camera whose image sensor and FPGA are set through register writes, from open to
 * stop. Pure functions at the top turn settings into register values, shared routines carry them
 * over USB, and the driver class adds the state that links them. Opening learns the FPGA version
 * and starting reads the mode bit; both feed the clock, line length and exposure. Setting the
 * window forces the speed again, the speed sets the line length, and the exposure counts in those
 * lines, so the order is window, speed, exposure.
 */
#include "models/cmos_b/model_1142.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/config/implcfg.h"
#include "base/sensor/isp_registers.h"
#include "models/cmos_b/model_c850.h"
#include "models/common/held_register_list.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr Row1142 kRow1142{.label = "CModel1142"};

constexpr uint8_t kReadRequest1142 = 0x0C;
constexpr uint16_t kHold1142 = 0x0104;
constexpr uint16_t kRun1142 = 0x301A;
constexpr uint16_t kCameraId1142 = 0x1820;
constexpr uint16_t kSensorId1142 = 0x0050;
constexpr uint16_t kNewFpgaFirst1142 = 0x0501;
constexpr uint16_t kNewFpgaLast1142 = 0x0FFF;
// Answered for a speed level or index outside the tables; the atomics for the line length start at
// the same value.
constexpr uint32_t kBaseLine1142 = 9000;
// Applied before the doubling for a clear R, so a line on this path can reach 60000 and still fits
// the 16-bit register.
constexpr uint32_t kUsb2Cap1142 = 30000;

// Register and value alternate, so the count must stay even.
constexpr uint16_t kStart1142[] = {0x0100, 0x0000, 0x31BE, 0x000B, 0x31AE, 0x0304, 0x31C6, 0x8002, 0x31C0,
                                   0x06DB, 0x0112, 0x0C0C, 0x3F3C, 0x0001, 0x3ED2, 0x449D, 0x31E0, 0x0741,
                                   0x31E6, 0x1000, 0x3EDE, 0x40E0, 0x30B4, 0x0001, 0x30B4, 0x0011};
static_assert(std::size(kStart1142) == 26);

// Line lengths by level and index: the new FPGA's (and the older one's on USB 3), level
// 3 index 0 at deep samples in its own column; the older FPGA's on USB 2 by {8-bit, deep}.
constexpr uint32_t kLines1142[4][3] = {{19200, 16000, 12800}, {10800, 8000, 8400}, {7200, 5200, 6000}, {5400, 4000, 4800}};
constexpr uint32_t kLevel3DeepIndex0_1142 = 7000;
constexpr uint32_t kOlderUsb2Lines1142[4][3][2] = {{{40000, 65000}, {20000, 40000}, {10000, 20000}},
                                                   {{30000, 60000}, {18000, 36000}, {9000, 18000}},
                                                   {{25000, 50000}, {14000, 28000}, {7000, 14000}},
                                                   {{20000, 40000}, {10000, 20000}, {5000, 10000}}};
// The new FPGA's USB 2 stretch by index, in tenths.
constexpr uint32_t kUsb2Tenths1142[3] = {58, 36, 14};

// Rows are the resolution index, columns {binned, skipped}. The first row repeats its value, so
// the skip setting changes nothing at full resolution.
constexpr uint16_t kReadModes1142[3][2] = {{0x4041, 0x4041}, {0x68C3, 0x60C3}, {0x69C7, 0x61C7}};

// The camera identity at open: every 100 ms for 2 s, each mismatch logged.
constexpr OpenForm kIdentity1142{.legacy_init = false,
                                 .source = ChipSource::kRegister,
                                 .chip_reg = 0xFFFF,
                                 .first_wait_ms = 100,
                                 .interval_ms = 100,
                                 .limit_ms = 2000,
                                 .give_up = GiveUp::kAtLeast,
                                 .private_flag = true,
                                 .mismatch_line = true,
                                 .timeout_line = TimeoutLine::kLong,
                                 .tag = "OpenUSB"};
// The device open alone, before the port reset and the legacy step.
constexpr OpenForm kUsbOpen1142{.legacy_init = false, .source = ChipSource::kNone, .result = OpenResult::kZero};
// The sensor's chip id at start: every 100 ms until more than 1 s passed.
constexpr OpenForm kSensorIdForm1142{.legacy_init = false,
                                 .source = ChipSource::kSensorRead,
                                 .chip_reg = 0x0000,
                                 .read_request = kReadRequest1142,
                                 .first_wait_ms = 100,
                                 .interval_ms = 100,
                                 .limit_ms = 1000,
                                 .give_up = GiveUp::kMoreThan,
                                 .private_flag = false,
                                 .mismatch_line = false,
                                 .timeout_line = TimeoutLine::kShort,
                                 .tag = "InitSensor"};

constexpr TrailerForm kTrailer1142{.length = 52, .decodes = false};
constexpr uint8_t kEndpoint1142 = 1;
constexpr uint32_t kBlocks1142 = 4;

// Sensor pixels per output pixel at each index: 4912 / 2456 is 2 and 4912 / 1228 is 4.
constexpr uint32_t kScale1142[3] = {1, 2, 4};

}  // namespace

const Row1142& RowCModel1142() { return kRow1142; }

// ---- Arithmetic -------------------------------------------------------------------------

bool NewFpga1142(uint16_t version) { return version >= kNewFpgaFirst1142 && version <= kNewFpgaLast1142; }

// The result is scaled so that microseconds times k, divided by the line length, gives lines. With
// R clear on USB 2 and version 0 it is 534 x 0.25 = 133.5. The version test has no upper bound
// here, unlike NewFpga1142.
double ExposureFactor1142(bool r, bool usb3, uint16_t version) {
  double k = r ? 267 : 534;
  if (!usb3) k *= version >= kNewFpgaFirst1142 ? 0.5 : 0.25;
  return k;
}

uint32_t Lines1142(uint32_t time_us, double k, uint32_t line) {
  if (line == 0) return 0;
  // Adding 0.5 before the truncation rounds to the nearest line: 1000 us at k 267 over 9000 is
  // 29.67, which gives 30. The range is checked while the value is still a double, because
  // converting one too large for uint32_t is undefined.
  const double lines = double(time_us) * k / double(line) + 0.5;
  return lines >= 4294967296.0 ? 0 : uint32_t(lines);
}

// This sensor's own law: the gain x 1.1 + 30, halved at index 1, over four bands with a divisor
// and an offset each.
uint16_t GainCode1142(uint16_t percent, uint8_t index) {
  uint32_t g = uint32_t(GainFloor(percent)) * 11 / 10 + 30;
  // Any index but 0 is halved, so index 2 behaves as index 1. At 100 % g is 110 + 30 = 140 at
  // index 0 and 70 at the others.
  if (index != 0) g /= 2;
  const uint32_t c = g * 64;
  uint32_t code;
  if (g >= 400) {
    // The division comes before the multiplication on purpose: the quotient is whole, so the low
    // seven bits stay clear for the band's offset, which is below 128. For g = 140 the last band
    // gives 8960 / 100 = 89, then 89 x 128 + 9 = 0x2C89.
    code = c / 400 * 128 + 0x7A;
  } else if (g >= 300) {
    code = c / 300 * 128 + 0x0E;
  } else if (g >= 200) {
    code = c / 200 * 128 + 0x0A;
  } else {
    code = c / 100 * 128 + 0x09;
  }
  return uint16_t(code);
}

uint32_t LineLength1142(uint16_t level, uint8_t index, const Speed1142& s) {
  if (level > 3 || index > 2) return kBaseLine1142;
  const bool fresh = NewFpga1142(s.version);
  // These entries are final: neither the stretch nor the doubling for R below applies to them.
  if (!fresh && !s.usb3) return kOlderUsb2Lines1142[level][index][s.high_depth ? 1 : 0];
  uint64_t l = level == 3 && index == 0 && s.high_depth ? kLevel3DeepIndex0_1142 : kLines1142[level][index];
  if (fresh) {
    // Level 0 at index 0 gives 19200 x 58 / 10 = 111360, held to 30000; level 3 at index 2 gives
    // 4800 x 14 / 10 = 6720, which stays. The cap must come before the doubling, or a clear R
    // would have no effect on capped lines.
    if (!s.usb3) l = std::min<uint64_t>(l * kUsb2Tenths1142[index] / 10, kUsb2Cap1142);
    if (!s.r) l *= 2;
  } else if (!s.r) {
    l *= 2;  // the older FPGA on USB 3
  }
  return uint32_t(l);
}

// An index past the table reads as index 0.
uint16_t ReadMode1142(uint8_t index, bool skip) { return kReadModes1142[index < 3 ? index : 0][skip ? 1 : 0]; }

std::array<uint16_t, 12> WindowPairs1142(uint8_t index, uint32_t w, uint32_t h, uint32_t x0, uint32_t y0) {
  const uint32_t n = kScale1142[index < 3 ? index : 0];
  // Start and end are in sensor pixels, the last two values in output pixels with a margin of 4
  // columns and 8 rows. At index 0 a width of 4912 from 0 ends at 4912 + 4 - 1 = 4915; at index 1
  // a width of 2456 ends at 2 x 2460 - 3 = 4917.
  return {0x0344, uint16_t(n * x0), 0x0348, uint16_t(n * x0 + n * (w + 4) - (2 * n - 1)),
          0x0346, uint16_t(n * y0), 0x034A, uint16_t(n * y0 + n * (h + 8) - (2 * n - 1)),
          0x034C, uint16_t(w + 4),  0x034E, uint16_t(h + 8)};
}

RoiRect AlignRoi1142(const RoiRect& in, int32_t width, int32_t height) {
  RoiRect r = in;
  // Start edges round down and end edges round up, so for a region with non-negative edges
  // rounding never cuts off requested pixels.
  if (r.top & 1) r.top -= 1;
  if (r.bottom & 1) r.bottom += 1;
  r.left = r.left / 4 * 4;
  if (r.right % 4 != 0) r.right = r.right / 4 * 4 + 4;
  // Tested after the rounding, so a region such as {3, 1, 0, 0} also becomes the whole frame.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return {0, 0, width, height};
  if (r.right - r.left < 360 || (r.left == 0 && r.right == 0)) {
    // The side with more room takes the growth, and a tie moves the left edge. In a frame 4912
    // wide, 8 to 100 becomes 8 to 368, while 4800 to 4912 becomes 4552 to 4912. Since 360 is a
    // multiple of 4, the alignment survives.
    if (width - r.right > r.left) {
      r.right = r.left + 360;
    } else {
      r.left = r.right - 360;
    }
  }
  if (r.bottom - r.top < 320) {
    // Same choice for rows; 320 is even, so both edges stay even: 10 to 200 becomes 10 to 330.
    if (height - r.bottom > r.top) {
      r.bottom = r.top + 320;
    } else {
      r.top = r.bottom - 320;
    }
  }
  return r;
}

int16_t Temperature1142(uint16_t raw) {
  // A raw code of 400 gives 68.08 x 8.156 = 555.3, cut to 555, or 55.5 degrees. The clamp must
  // precede the cast, as 65535 would give over 500000.
  const double t = std::trunc((double(raw) - 331.92) * 8.15594160345812);
  return int16_t(std::clamp<double>(t, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

std::span<const uint16_t> StartTable1142() { return kStart1142; }

// ---- The sensor's routines shared with camera 3018 -------------------------------------

HRESULT OpenAndReset1142(CUsb& usb) {
  OpenOutcome out;
  const HRESULT hr = RunOpen(usb, kUsbOpen1142, 0, out);
  if (FAILED(hr)) return hr;
  // Reached only with the device open. The reset and the legacy step do not affect the answer; a
  // camera that did not come back shows up in the identity poll that OpenDevice runs next.
  usb.ResetPort();
  win::SleepMs(50);
  (void)usb.bLegacyInit(3);
  win::SleepMs(30);
  return S_OK;
}

HRESULT ReadSensor1142(CUsb& usb, uint8_t request, uint16_t reg, uint16_t& value) {
  uint8_t bytes[3] = {};
  const HRESULT hr = usb.VenReq({1, request, 0, reg}, bytes, 3, nullptr, true);
  // The high byte comes first: 0x00, 0x50 reads as 0x0050. On failure `value` keeps what the
  // caller put in it, so callers set a default or check the result.
  if (SUCCEEDED(hr)) value = uint16_t(bytes[0] << 8 | bytes[1]);
  return hr;
}

HRESULT ReadTemperature1142(CCmos& sensor, uint8_t request, int16_t* out) {
  // Written before every reading, and a failure here ends the call before 0x30B2 is read. A null
  // `out` still runs both transfers and reports their result.
  HRESULT hr = sensor.CmosRegWrite(0x30B4, 0x0011);
  if (FAILED(hr)) return hr;
  uint16_t raw = 0;
  hr = ReadSensor1142(sensor, request, 0x30B2, raw);
  if (FAILED(hr)) return hr;
  if (out != nullptr) *out = Temperature1142(raw);
  return S_OK;
}

HRESULT WriteHeld1142(CCmos& sensor, uint16_t reg, uint16_t value) {
  // The order matters: the hold is set first and cleared last, with the new value in between.
  const uint16_t pairs[] = {kHold1142, 0x0100, reg, value, kHold1142, 0};
  return cmos_a::WriteHeldList(sensor, pairs);
}

HRESULT WriteExposureLines1142(CCmos& sensor, uint32_t time_us, double k, uint32_t line,
                               std::atomic<uint32_t>& written) {
  const LinesC850 e = FitLinesC850(Lines1142(time_us, k, line), line);
  // Skips the line-length write while the fit leaves it unchanged, which saves a transfer on most
  // repeated exposures at one speed only when the fitted length matches.
  if (e.line != written.load(std::memory_order_relaxed)) {
    (void)sensor.CmosRegWrite(0x300C, uint16_t(e.line));
    written.store(e.line, std::memory_order_relaxed);
  }
  return sensor.CmosRegWrite(0x3012, uint16_t(e.lines));
}

void StopSensor1142(CCmos& sensor) {
  (void)sensor.CmosRegWrite(0x0100, 0);
  win::SleepMs(20);
  (void)sensor.bLegacyInit(0);
  win::SleepMs(10);
}

// ---- Driver -------------------------------------------------------------------------------

CModel1142::CModel1142(const Row1142& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kEndpoint1142, model, config, path, kBlocks1142, false),
      PlUsb<CModel1142>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

CModel1142::~CModel1142() = default;

// Without a model record the link counts as USB 2.
bool CModel1142::usb3() const { return PlBase::m_model != nullptr && (PlBase::m_model->info.flag & 0x40) != 0; }
bool CModel1142::HighDepth() const { return PlbIsHighDepth(); }

// The USB open, the port reset and the legacy step, then the camera's identity; then the
// feature byte and the FPGA version word. A camera that never shows its identity does
// not open.
HRESULT CModel1142::OpenDevice() {
  HRESULT hr = OpenAndReset1142(*this);
  if (FAILED(hr)) return hr;
  hr = PollIdentity(*this, kIdentity1142, kCameraId1142);
  if (FAILED(hr)) return hr;
  uint8_t feature = 0;
  // Optional: a camera that does not answer this request keeps its feature level and still opens.
  if (SUCCEEDED(VenReq({1, 0x10, 0, 0}, &feature, 1, nullptr, true))) SetFeatureLevel(feature);
  uint16_t version = 0;
  // This result is also the answer of the open, so a failed version read is reported to the
  // caller.
  hr = ReadRegister(this, 0xFEFF, &version);
  // A failed read leaves the older FPGA's behaviour.
  m_version = SUCCEEDED(hr) ? version : 0;
  return hr;
}

FrameReadPlan CModel1142::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  // The plan keeps a pointer, which stays valid because the trailer form has static storage.
  plan.trailer = &kTrailer1142;
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = 2;
  return plan;
}

HRESULT CModel1142::ReadFpgaVersion(uint16_t* version) {
  // Answers the word cached by OpenDevice without any transfer; it is 0 before the open.
  if (version != nullptr) *version = m_version;
  return S_OK;
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CModel1142::WriteDepthRegister() { return WriteRegister(this, 0x0200, HighDepth() ? 1 : 0); }

HRESULT CModel1142::WriteClockTable() {
  const bool fresh = NewFpga1142(m_version);
  (void)CmosRegWrite(0x0100, 0);
  (void)CmosRegWrite(kHold1142, 0x0100);
  uint16_t p = 6;
  if (fresh) {
    (void)CmosRegWrite(0x0304, 6);
    // The link selects a different register on each FPGA generation. On USB 2 the new one keeps
    // 0x0304 at 6 and puts 12 in 0x0300, while the older one puts 24 in 0x0304 and keeps 0x0300 at
    // 6. On USB 3 both registers hold 6.
    p = usb3() ? 6 : 12;
  } else {
    (void)CmosRegWrite(0x0304, usb3() ? 6 : 24);
  }
  (void)CmosRegWrite(0x0300, p);
  // The list also clears the hold set above, after the last clock value. Only its result is
  // answered; the single writes before it go unreported.
  const uint16_t list[] = {0x0306, 100, 0x0302, 1, 0x030A, 1, 0x0308, 12, kHold1142, 0, kSleepMarker, 30};
  return CmosRegWriteList(list, uint32_t(std::size(list)));
}

// Clock, depth, start-up table, mode, the sensor's stream with a 1 ms exposure. The
// start ends at a failure; a restart (`table_ends_it` false) only leaves the table there.
HRESULT CModel1142::RunStartUp(bool table_ends_it) {
  HRESULT first = WriteClockTable();
  if (FAILED(first) && table_ends_it) return first;
  HRESULT hr = WriteDepthRegister();
  if (FAILED(hr) && table_ends_it) return hr;
  // Reached after a failure only on a restart; `first` keeps the earliest error while the later
  // steps still run.
  if (SUCCEEDED(first)) first = hr;
  hr = CmosRegWriteList(kStart1142, uint32_t(std::size(kStart1142)));
  if (FAILED(hr) && table_ends_it) return hr;
  if (SUCCEEDED(first)) first = hr;
  (void)SetResolutionMode();
  // The resolution step comes before this because it stores the window height that the exposure
  // below turns into the frame length. 0x301A holds 0x0010 while the exposure is written and takes
  // 0x001E after it.
  hr = CmosRegWrite(kRun1142, 0x0010);
  if (FAILED(hr) && table_ends_it) return hr;
  if (SUCCEEDED(first)) first = hr;
  (void)SetExpoTimeInternal(1000);
  win::SleepMs(10);
  hr = CmosRegWrite(kRun1142, 0x001E);
  if (SUCCEEDED(first)) first = hr;
  return first;
}

HRESULT CModel1142::InitSensor() {
  // Polled before anything is written, so a sensor that does not answer with its id is left
  // without a set-up.
  const HRESULT id = PollIdentity(*this, kSensorIdForm1142, kSensorId1142);
  if (FAILED(id)) return id;
  uint16_t mode = 0;
  // A failed read leaves R clear: doubled exposure factor and line length.
  m_r.store(SUCCEEDED(ReadSensor1142(*this, kReadRequest1142, 0x3064, mode)) && (mode & 0x2000) != 0, std::memory_order_relaxed);
  // R must be known by now: the exposure factor and the line length used in the start-up depend on
  // it.
  const HRESULT hr = RunStartUp(true);
  if (FAILED(hr)) return hr;
  win::SleepMs(usb3() ? 300 : 800);
  // A missing configuration counts as not raw with an image processor setting of 0.
  const bool raw = Cam::m_config != nullptr && Cam::m_config->raw;
  const int32_t isp = Cam::m_config != nullptr ? Cam::m_config->isp : 0;
  return IspInit(Port(), IspEnableValue(isp, raw), 4, 4);
}

HRESULT CModel1142::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Index() reads the linked copy, so it must be set before InitSensor picks the window, read mode
  // and gain scale.
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CModel1142::StopCamera() {
  StopSensor1142(*this);
  return S_OK;
}

// The sensor is reset and set up again at the new index, without the chip id; every
// step runs and the first failure is answered.
HRESULT CModel1142::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // Both copies change together: AlignRoi looks up the frame size by the first, the register
  // routines by the second.
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  HRESULT first = CmosRegWrite(0x0103, 0x0100);
  win::SleepMs(30);
  // The start-up leaves a 1 ms exposure behind, so the exposure and gain procedures must run after
  // it. R is not read again; the value from InitSensor stays in force.
  const HRESULT hr = RunStartUp(false);
  if (SUCCEEDED(first)) first = hr;
  (void)CallExpoProcTime();
  (void)CallExpoProcGain();
  win::SleepMs(200);
  return first;
}

// ---- Exposure, gain, speed, window ----------------------------------------------------

HRESULT CModel1142::SetExpoTimeInternal(uint32_t time) {
  (void)CmosRegWrite(0x0340, uint16_t(window_height() + 100));
  // The frame length written above is the window height plus 100, so 3784 for a height of 3684.
  // Its result is dropped and the answer is that of the line count.
  return WriteExposureLines1142(*this, time, ExposureFactor1142(mode_bit(), usb3(), m_version), line_length(),
                                m_written);
}

HRESULT CModel1142::SetExpoGainInternal(uint16_t gain) {
  return WriteHeld1142(*this, 0x305E, GainCode1142(gain, Index()));
}

HRESULT CModel1142::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength1142(level, Index(), {.usb3 = usb3(), .version = m_version,
                                                     .high_depth = HighDepth(), .r = mode_bit()});
  // The two fields differ in role: m_line is the base from which each exposure is counted,
  // m_written the length last sent, which a long exposure may raise. Setting both drops any
  // earlier stretch. The cast below loses nothing, since the largest length LineLength1142 gives
  // is 65000.
  m_line.store(l, std::memory_order_relaxed);
  m_written.store(l, std::memory_order_relaxed);
  return WriteHeld1142(*this, 0x0342, uint16_t(l));
}

HRESULT CModel1142::SetResolutionMode() {
  const auto& res = Cam::m_model->info.res;
  // The index is checked before the lookup because the model's table is read for three sizes only.
  const OstrelResolution r = Index() < 3 ? res[Index()] : OstrelResolution{};
  if (Index() < 3) (void)WriteRegister(this, 0x2000, Index());
  (void)SetReadoutWindow(r.width, r.height, 0, 0);
  return CmosRegWrite(0x3040, ReadMode1142(Index(), Skipping()));
}

// The argument is ignored: the choice comes from m_skip, which must hold the new mode before this
// call.
HRESULT CModel1142::SetBinSkipMode(int32_t /*mode*/) {
  if (Index() < 3) (void)WriteRegister(this, 0x2000, Index());
  return CmosRegWrite(0x3040, ReadMode1142(Index(), Skipping()));
}

// The sensor window and the camera's crop under one hold, released on every way out;
// then the forced speed, whose result is answered after a written window.
HRESULT CModel1142::SetReadoutWindow(uint32_t w, uint32_t h, uint32_t x0, uint32_t y0) {
  // Stored before the writes, so an exposure set from here on uses the new height for its frame
  // length.
  m_height.store(uint16_t(h), std::memory_order_relaxed);
  HRESULT hr = CmosRegWrite(kHold1142, 0x0100);
  if (SUCCEEDED(hr)) {
    const auto pairs = WindowPairs1142(Index(), w, h, x0, y0);
    for (size_t i = 0; i < pairs.size() && SUCCEEDED(hr); i += 2) hr = CmosRegWrite(pairs[i], pairs[i + 1]);
  }
  // The crop takes the width in units of 4 columns, 4912 giving 1228, so a width off that grid
  // would be rounded down; AlignRoi keeps to it. The loop is skipped once a window write has
  // failed.
  const uint16_t crop[] = {0xA200, uint16_t(w / 4), 0xA400, uint16_t(h), 0xA600, 0, 0xA800, 2};
  for (size_t i = 0; i < std::size(crop) && SUCCEEDED(hr); i += 2) hr = WriteRegister(this, crop[i], crop[i + 1]);
  const HRESULT released = CmosRegWrite(kHold1142, 0);
  const HRESULT speed = PlBase::SetSpeed(m_speed, true);
  // The earliest fault wins: window or crop first, then the release of the hold, then the speed.
  return FAILED(hr) ? hr : FAILED(released) ? released : speed;
}

RoiRect CModel1142::AlignRoi(const RoiRect& rect) {
  const auto& res = Cam::m_model->info.res;
  // An out-of-range resolution is aligned against the first, largest frame.
  const size_t at = PlBase::m_resolution < 3 ? PlBase::m_resolution : 0;
  return AlignRoi1142(rect, int32_t(res[at].width), int32_t(res[at].height));
}

// The sensor reads the columns mirrored: the offset counts from the right edge. A
// region outside the frame reads the whole frame.
HRESULT CModel1142::ApplyRoi(const RoiRect& rect) {
  const auto& res = Cam::m_model->info.res;
  const OstrelResolution r = res[Index() < 3 ? Index() : 0];
  RoiRect a = rect;
  // The signs and the order of the edges are tested first, so the casts to unsigned that follow
  // only see positive values.
  const bool whole = (a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0) || a.left < 0 || a.top < 0 ||
                     a.right <= a.left || a.bottom <= a.top || uint32_t(a.right) > r.width ||
                     uint32_t(a.bottom) > r.height;
  if (whole) a = {0, 0, int32_t(r.width), int32_t(r.height)};
  // For {8, 10, 368, 330} in a frame 4912 wide the column offset is 4912 - 368 = 4544, with a size
  // of 360 x 320 and a row offset of 10. Rows are not mirrored.
  return SetReadoutWindow(uint32_t(a.right - a.left), uint32_t(a.bottom - a.top), r.width - uint32_t(a.right),
                          uint32_t(a.top));
}

void CModel1142::WriteRoiRegisters(const RoiRect& rect) { (void)ApplyRoi(rect); }

// The depth comes from HighDepth(), not from the argument. The speed is forced afterwards because
// the line length depends on the depth.
void CModel1142::SetPixelFormat(uint8_t /*format*/) {
  (void)WriteDepthRegister();
  (void)PlBase::SetSpeed(m_speed, true);
}

HRESULT CModel1142::SetBlackLevel(int32_t level) {
  const uint16_t v = uint16_t(level);
  HRESULT hr = CmosRegWrite(kRun1142, 0x0010);
  if (FAILED(hr)) return hr;
  // The level is given on the 8-bit scale's register steps of 16: a level of 16 writes 256 at 8
  // bits and 16 at high depth.
  hr = CmosRegWrite(0x301E, HighDepth() ? v : uint16_t(v * 16));
  if (FAILED(hr)) return hr;
  return CmosRegWrite(kRun1142, 0x001E);
}

// A failed request leaves `temperature` untouched.
HRESULT CModel1142::GetTemperature(int16_t* temperature) {
  return ReadTemperature1142(*this, kReadRequest1142, temperature);
}

}  // namespace ostrel::models::cmos_b
