/*
 * Drives three camera rows through one class: it waits for the sensor's id, loads set-up and clock
 * tables, then writes readout window, line length and exposure. The arithmetic functions turn
 * level, index, mode and board into register values; the driver methods write those values to the
 * sensor in a fixed order. Two choices steer the driver: whether the row has crops, and, for rows
 * without them, the board flag stored at open. SetSpeedInternal keeps the line length it sets in
 * m_line, and WriteExposure divides by it, so an exposure has to follow the line length it counts
 * in. Window writes leave the stream stopped, and the caller restarts it.
 */
#include "models/cmos_b/model_a014.h"

#include <algorithm>
#include <cmath>

#include "base/usb/usb_requests.h"
#include "models/cmos_b/gain_to_code2.h"
#include "models/cmos_b/model_1186.h"
#include "models/cmos_b/sensor_2exx_id_wait.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/linear_tables.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

// The second board's interface set-up, then the first board's.
constexpr uint16_t kSecondSetUpA014[] = {0x0100, 0x0000, 0x31C6, 0x8006, 0x0112, 0x0C0C, 0x31C0,       0x0000,
                                         0x3140, 0x2214, 0x304A, 0x0010, kSleepMarker, 30};
constexpr uint16_t kFirstSetUpA014[] = {0x30E8, 0x8000, 0x0112, 0x0C0C, 0x301A, 0x0010, 0x3064,
                                        0x0805, 0x301E, 0x00A8, 0x31AE, 0x0301, 0x3176, 0x4000};
// Register and value alternate. 0x0306 stays at 48 on this board, because its speed change writes
// only the line length.
constexpr uint16_t kSecondClockA014[] = {0x0300, 4, 0x0302, 2, 0x0308, 12, 0x030A, 2, 0x0304, 8, 0x0306, 48};
constexpr uint16_t kFirstClockA014[] = {0x0300, 8, 0x0302, 1, 0x0308, 8, 0x030A, 2, 0x0304, 4, 0x0306, 128};
// FC15's start-up: the second board's set-up, then its clock under the group hold.
constexpr uint16_t kStartFC15[] = {0x0100, 0x0000, 0x31C6, 0x8006, 0x0112, 0x0C0C, 0x31C0, 0x0000, 0x3140,
                                   0x2214, 0x304A, 0x0010, kSleepMarker, 30, 0x0100, 0x0000, 0x0104, 0x0100,
                                   kSleepMarker, 10, 0x0300, 4, 0x0302, 2, 0x0308, 12, 0x030A, 2,
                                   0x0304, 8, 0x0306, 64, 0x0104, 0x0000, kSleepMarker, 20};
// Keeps the table at 18 whole pairs, sleeps included: a lost word would put each later register in
// a value's place.
static_assert(std::size(kStartFC15) == 2 * 18);
// Stops the stream and starts it again, with 10 ms around each step. The start writes it last,
// once window and line length are in.
constexpr uint16_t kStreamRestartA014[] = {kSleepMarker, 10, 0x0100, 0x0000, kSleepMarker, 10,
                                           0x0100, 0x0100, kSleepMarker, 10};

constexpr uint16_t kResetRegA014 = 0x0103;
constexpr uint16_t kStreamRegA014 = 0x0100;
constexpr uint16_t kHoldRegA014 = 0x0104;
constexpr uint16_t kLineRegA014 = 0x300C;
constexpr uint16_t kLinesRegA014 = 0x3012;
constexpr uint16_t kRunRegA014 = 0x301A;

// Indexed by level, then resolution index. These are the unbinned lengths; LineLengthA014 doubles
// indexes 1 and 2 when binning.
constexpr uint16_t kLevelLinesSecondA014[6][3] = {{6600, 4200, 3000}, {5700, 3600, 2700}, {5400, 3300, 2400},
                                                  {5100, 3000, 2100}, {4800, 2700, 1800}, {4500, 2400, 1500}};
// Levels 0, 1 and 3 share their line lengths and differ in speed by the multiplier below: 13000
// clocks take about 217 us at factor 60 but 135 us at 96.
constexpr uint16_t kLevelLinesFirstA014[6][3] = {{13000, 6000, 3500}, {13000, 6000, 3500}, {11000, 5500, 3000},
                                                 {13000, 6000, 3500}, {11000, 5500, 3000}, {10500, 5300, 2800}};
constexpr uint16_t kMultiplierA014[6] = {80, 112, 112, 128, 128, 128};
// Exposure clocks per microsecond, three quarters of the multiplier at the same level: 80 gives
// 60, 112 gives 84, 128 gives 96. Changing one table without the other makes exposures come out
// wrong.
constexpr uint8_t kFirstFactorA014[6] = {60, 84, 84, 96, 96, 96};
constexpr uint32_t kOtherLineA014 = 4500;

// Ends are inclusive. k is the address step written for both axes: 1 reads everything, 3 halves
// and 7 quarters each direction.
struct ReductionWindowA014 {
  uint16_t x_end, y_end, frame_length;
  uint8_t k;
};
// From column 288, index 0 spans 4383 - 288 + 1 = 4096 columns. Index 1 gives (4381 - 288 + 3) / 2
// = 2048 and index 2 gives (4377 - 288 + 7) / 4 = 1024. Each end therefore lies k - 1 short of the
// full one.
constexpr ReductionWindowA014 kReductionA014[3] = {{4383, 3319, 3434, 1}, {4381, 3317, 1800, 3}, {4377, 3313, 980, 7}};
constexpr uint16_t kXStartA014 = 288, kYStartA014 = 32;

// One crop for each resolution index. The output size is (end - start + k) / ((k + 1) / 2): the
// second entry gives (3581 - 1024 + 3) / 2 = 1280 by (2361 - 924 + 3) / 2 = 720. Start, end and k
// must change together to keep it.
constexpr CropA014 kCropsFC15[8] = {
    {.x_start = 1664, .x_end = 2943, .y_start = 1284, .y_end = 2003, .k = 1, .frame_length = 750, .mode = 0},
    {.x_start = 1024, .x_end = 3581, .y_start = 924, .y_end = 2361, .k = 3, .frame_length = 750, .mode = 0},
    {.x_start = 1754, .x_end = 2853, .y_start = 1244, .y_end = 2043, .k = 1, .frame_length = 820, .mode = 1},
    {.x_start = 1204, .x_end = 3401, .y_start = 844, .y_end = 2441, .k = 3, .frame_length = 820, .mode = 1},
    {.x_start = 104, .x_end = 4497, .y_start = 44, .y_end = 3237, .k = 7, .frame_length = 820, .mode = 1},
    {.x_start = 1792, .x_end = 2815, .y_start = 1260, .y_end = 2027, .k = 1, .frame_length = 800, .mode = 2},
    {.x_start = 1280, .x_end = 3325, .y_start = 876, .y_end = 2409, .k = 3, .frame_length = 800, .mode = 2},
    {.x_start = 256, .x_end = 4345, .y_start = 108, .y_end = 3173, .k = 7, .frame_length = 800, .mode = 2},
};
constexpr uint16_t kLineLengthsFC15[2] = {1800, 1650};

constexpr RowA014 kRowA014{.label = "CModelA014",
                           .rounding = RoundingA014::kNearest,
                           .reads_board = true,
                           .second_clock_failure_goes_on = false,
                           .crops = {},
                           .clock_factor = 0,
                           .line_lengths = {}};
// Differs from A014 in two ways: line counts are truncated, and a failed clock table on the second
// board does not end the start.
constexpr RowA014 kRowF014{.label = "CModelF014",
                           .rounding = RoundingA014::kTruncated,
                           .reads_board = true,
                           .second_clock_failure_goes_on = true,
                           .crops = {},
                           .clock_factor = 0,
                           .line_lengths = {}};
// The non-empty crops select the separate path throughout the driver, and the non-zero
// clock_factor replaces the factor by board and level. 48 is three quarters of the 64 that
// kStartFC15 writes to 0x0306.
constexpr RowA014 kRowFC15{.label = "CModelFC15",
                           .rounding = RoundingA014::kNearest,
                           .reads_board = false,
                           .second_clock_failure_goes_on = false,
                           .crops = kCropsFC15,
                           .clock_factor = 48,
                           .line_lengths = kLineLengthsFC15};

// A014 and F014 select the interface at open; FC15 opens with the legacy start alone.
constexpr OpenForm kOpenBoardA014{
    .legacy_init = true, .select_alternate = true, .source = ChipSource::kNone, .result = OpenResult::kZero};
constexpr OpenForm kOpenFC15{.legacy_init = true, .source = ChipSource::kNone, .result = OpenResult::kZero};
constexpr UsbConstants kUsbA014 = UsbConstantsOf(SensorBase::kCmos);

constexpr uint16_t kChipIdA014 = 0x2E00;  // only the high byte counts

// The length passed counts 16-bit words, registers and values alike, not pairs.
HRESULT WriteTableA014(CCmos& cmos, std::span<const uint16_t> table) {
  return cmos.CmosRegWriteList(table.data(), uint32_t(table.size()));
}

}  // namespace

const RowA014& RowCModelA014() { return kRowA014; }
const RowA014& RowCModelF014() { return kRowF014; }
const RowA014& RowCModelFC15() { return kRowFC15; }

// ---- Arithmetic -------------------------------------------------------------------------

uint32_t ClockFactorA014(bool second_board, uint16_t level) {
  // Level plays no part here, as this board's multiplier stays at 48, and three quarters of that
  // is 36.
  if (second_board) return 36;
  // Levels above 5 use the last entry, in step with ClockMultiplierA014, which answers 128 for
  // them.
  return kFirstFactorA014[std::min<size_t>(level, 5)];
}

// Converts a time to sensor lines. 10000 us at factor 84 over a line of 13000 is 64.6 lines:
// kNearest answers 65, kTruncated 64. A zero line length answers 0 instead of dividing.
uint32_t LinesA014(uint32_t time_us, uint32_t factor, uint32_t line, RoundingA014 rounding) {
  if (line == 0) return 0;
  if (rounding == RoundingA014::kTruncated) {
    const double q = std::trunc(double(time_us) * factor / line);
    // The range test comes before the cast, because converting a double too large for uint32_t is
    // undefined.
    return q > 4294967295.0 ? 0 : uint32_t(q);
  }
  // The product needs 64 bits: at factor 96 it passes 32 bits from about 44.7 s. Adding half a
  // line before dividing rounds to the nearest count.
  const uint64_t q = (uint64_t(time_us) * factor + line / 2) / line;
  return q > 0xFFFFFFFFu ? 0 : uint32_t(q);
}

// Holds long exposures at the 16-bit limit: 70000 lines become 65535, where a plain cast would
// leave 4464.
uint16_t ExposureRegisterA014(uint32_t lines) { return uint16_t(std::min<uint32_t>(lines, 0xFFFF)); }

// Only the second board lengthens its line for binning: level 2 at index 1 is 3300 skipping and
// 6600 binning. A level or index outside the tables gets 4500 on either board, never doubled.
uint32_t LineLengthA014(bool second_board, uint16_t level, uint8_t index, bool binning) {
  if (level > 5 || index > 2) return kOtherLineA014;
  if (!second_board) return kLevelLinesFirstA014[level][index];
  const uint32_t l = kLevelLinesSecondA014[level][index];
  return binning && index != 0 ? 2 * l : l;
}

uint16_t ClockMultiplierA014(uint16_t level) { return level > 5 ? 128 : kMultiplierA014[level]; }

// FC15 has entries for levels 0 and 1 only, 1800 and 1650; from level 2 on the length is 4500.
uint32_t CropLineLengthA014(const RowA014& row, uint16_t level) {
  return level < row.line_lengths.size() ? row.line_lengths[level] : kOtherLineA014;
}

WindowA014 WindowOfA014(bool second_board, uint8_t index, bool binning, uint16_t width, uint16_t height) {
  // Without a table entry the window starts at 0, reads every row and column, and allows 160 lines
  // beyond the height.
  if (index > 2) {
    return {.x_start = 0, .x_end = uint16_t(width - 1), .y_start = 0, .y_end = uint16_t(height - 1),
            .width = width, .height = height, .frame_length = uint16_t(height + 160),
            .read_mode = uint16_t(second_board ? 65 + 0x200 : 65), .subsampling = 0x0111};
  }
  const ReductionWindowA014& r = kReductionA014[index];
  // Index 0 reads every pixel, so the binning flag changes nothing there.
  const bool binned = binning && index != 0;
  WindowA014 w{.x_start = kXStartA014, .x_end = r.x_end, .y_start = kYStartA014, .y_end = r.y_end,
               .width = width, .height = height, .frame_length = r.frame_length,
               .read_mode = uint16_t(r.k * 65), .subsampling = uint16_t(binned ? 0x0212 : 0x0111)};
  if (second_board) {
    // Two columns earlier and four more: index 0 reads 286-4385 and sends 4100.
    w.x_start = uint16_t(w.x_start - 2);
    w.x_end = uint16_t(w.x_end - 2 + 4);
    w.width = uint16_t(w.width + 4);
    // k * 65 puts the step into both axis fields, and the boards flag binning with different bits.
    // Index 1 binned is 0xC3 + 0x600 = 0x6C3 here and 0xC3 + 0x800 = 0x8C3 on the first board.
    w.read_mode = uint16_t(w.read_mode + 0x200 + (binned ? 0x400 : 0));
  } else if (binned) {
    w.read_mode = uint16_t(w.read_mode + 0x800);
  }
  return w;
}

HwList GainListA014(uint16_t gain_percent) {
  // The floor is applied before the colour factors, so all four rows scale from the same
  // percentage. At 200 % they are coded from 200, 303, 312 and 200.
  const uint32_t g = uint32_t(GainFloor(double(gain_percent)));
  const uint16_t green = GainToCode2(uint16_t(g));
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(kHoldRegA014, 0x0100).Sensor(0x3056, green).Sensor(0x3058, GainToCode2(uint16_t(g * 1515 / 1000)));
  return rows.Sensor(0x305A, GainToCode2(uint16_t(g * 156 / 100))).Sensor(0x305C, green).Sensor(kHoldRegA014, 0);
}

// Stops the stream first and does not start it again; StartCamera's restart table does that.
HwList CropListA014(const CropA014& crop, uint16_t width, uint16_t height) {
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(kStreamRegA014, 0).Sensor(kHoldRegA014, 0x0100).Sensor(0x0344, crop.x_start);
  // Four extra columns are read and the width sent grows to match: the first crop reads 1664 to
  // 2947, which is 1284 columns for a 1280-wide picture.
  rows.Sensor(0x0348, crop.x_end + 4).Sensor(0x0346, crop.y_start).Sensor(0x034A, crop.y_end);
  rows.Sensor(0x3040, crop.k * 65 + 0x200).Sensor(0x0400, 0).Sensor(0x0404, 0x0010);
  rows.Sensor(0x034C, width + 4).Sensor(0x034E, height).Sensor(0x300A, crop.frame_length);
  return rows.Sensor(kHoldRegA014, 0);
}

// ---- Driver -------------------------------------------------------------------------------

CModelA014::CModelA014(const RowA014& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsbA014.endpoint, model, config, path, kUsbA014.transfer_blocks, kUsbA014.framing),
      PlUsb<CModelA014>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
  InstallLinearTable14m(*this);
}

CModelA014::~CModelA014() = default;

// A failed flag request counts as the first board.
HRESULT CModelA014::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, m_row.reads_board ? kOpenBoardA014 : kOpenFC15, 0, out);
  if (FAILED(hr)) return hr;
  // Set-up, clock, line length and window all depend on this flag, so it is stored before any
  // start. FC15 does not ask for it.
  if (m_row.reads_board) m_board.store(QueryDeviceFlag(*this), std::memory_order_relaxed);
  return S_OK;
}

// The second board's still reads two frames into one buffer and keeps the second.
FrameReadPlan CModelA014::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = m_row.reads_board && second_board() ? 2 : 1;
  return plan;
}

// ---- Start, stop, still -------------------------------------------------------------

HRESULT CModelA014::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Set before InitSensor, because the window and line length are looked up by resolution.
  m_resolution_link = m_resolution;
  HRESULT hr = InitSensor();
  if (FAILED(hr)) return hr;
  (void)PlBase::SetSpeed(m_speed, true);
  // Must stay last: the window write stopped the stream, and the speed change on the second board
  // and FC15 does not start it.
  hr = WriteTableA014(*this, kStreamRestartA014);
  return FAILED(hr) ? hr : S_OK;
}

// Nothing is written before the sensor's id comes: a sensor that never answers ends the
// start with 0x8007001F and the time-out line with the last id (0xFFFF: the read failed).
HRESULT CModelA014::InitSensor() {
  HRESULT hr = PollIdentity(*this, SensorIdWait2Exx(GetReadRequest()), kChipIdA014);
  if (FAILED(hr)) return hr;
  (void)CmosRegWrite(kResetRegA014, 0x0100);
  // The set-up tables have to wait until the reset is over, since a reset discards what was
  // written before it.
  win::SleepMs(100);
  const bool second = second_board();
  if (!m_row.crops.empty()) {
    hr = WriteTableA014(*this, kStartFC15);
    if (FAILED(hr)) return hr;
  } else {
    hr = WriteTableA014(*this, second ? std::span<const uint16_t>(kSecondSetUpA014) : kFirstSetUpA014);
    if (FAILED(hr)) return hr;
    // The stream is stopped and the hold set before the clock registers change; the hold is
    // released once they are all written.
    hr = CmosRegWrite(kStreamRegA014, 0);
    if (FAILED(hr)) return hr;
    (void)CmosRegWrite(kHoldRegA014, 0x0100);
    win::SleepMs(10);
    hr = WriteTableA014(*this, second ? std::span<const uint16_t>(kSecondClockA014) : kFirstClockA014);
    // Only F014's second board goes on after a failed clock table; otherwise the failure ends the
    // start.
    if (FAILED(hr) && !(second && m_row.second_clock_failure_goes_on)) return hr;
    (void)CmosRegWrite(kHoldRegA014, 0);
    win::SleepMs(20);
  }
  (void)SetReadoutWindow();
  (void)CmosRegWrite(kRunRegA014, second ? 0x001E : 0x10DE);
  win::SleepMs(30);
  return S_OK;
}

HRESULT CModelA014::StopCamera() {
  (void)CmosRegWrite(kResetRegA014, 0x0100);
  win::SleepMs(100);
  return S_OK;
}

// FC15 has no still resolutions: nothing to switch. The others answer the first failure
// of the window and the stream's restart, both of which always run.
HRESULT CModelA014::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  if (!m_row.crops.empty()) return S_OK;
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  if (still != 0) {
    (void)SetSpeedInternal(0, true);
    // Comes after the level 0 line length, which WriteExposure divides by. The level is passed in
    // because m_speed still holds the live level, needed on the way back to video.
    ReexposeStillAtLevel0(*this, Cam::m_model->maxbitdepth,
                          [this](uint32_t time, uint16_t level) { return WriteExposure(time, level); });
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
  // Writing the window stops the stream, even where the speed change has just started it, so the
  // stream write below has to follow.
  const HRESULT window = SetReadoutWindow();
  win::SleepMs(100);
  const HRESULT stream = CmosRegWrite(kStreamRegA014, 0x0100);
  win::SleepMs(100);
  return FAILED(window) ? window : stream;
}

// ---- Exposure, gain, speed, window ----------------------------------------------------

HRESULT CModelA014::WriteExposure(uint32_t time, uint16_t level) {
  // For FC15 at level 0, 10000 us gives (10000 * 48 + 900) / 1800 = 267 lines.
  const uint32_t factor = m_row.clock_factor != 0 ? m_row.clock_factor : ClockFactorA014(second_board(), level);
  const uint32_t lines = LinesA014(time, factor, line_length(), m_row.rounding);
  return CmosRegWrite(kLinesRegA014, ExposureRegisterA014(lines));
}

HRESULT CModelA014::SetExpoTimeInternal(uint32_t time) { return WriteExposure(time, m_speed); }

HRESULT CModelA014::SetExpoGainInternal(uint16_t gain) {
  return cmos_a::WriteCmosRows(*this, GainListA014(gain), cmos_a::RowResults::kStopAtFailure);
}

// The second board ignores the write's result; FC15 and the first board answer it, the
// first board keeping its line length when the list fails.
HRESULT CModelA014::SetSpeedInternal(uint16_t level, bool /*force*/) {
  if (!m_row.crops.empty() || second_board()) {
    const uint32_t l = !m_row.crops.empty() ? CropLineLengthA014(m_row, level)
                                            : LineLengthA014(true, level, index(), Binning());
    const HRESULT hr = CmosRegWrite(kLineRegA014, uint16_t(l));
    if (FAILED(hr) && !m_row.crops.empty()) return hr;
    win::SleepMs(20);
    m_line.store(l, std::memory_order_relaxed);
    return S_OK;
  }
  const uint32_t l = LineLengthA014(false, level, index(), Binning());
  // The first board changes its clock multiplier as well as the line length, so the stream is
  // stopped around both and given 30 ms before it runs again. This list leaves the stream running.
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(kStreamRegA014, 0).Sensor(0x0306, ClockMultiplierA014(level)).Sensor(kLineRegA014, l);
  rows.Wait(30).Sensor(kStreamRegA014, 0x0100);
  const HRESULT hr = cmos_a::WriteCmosRows(*this, rows, cmos_a::RowResults::kStopAtFailure);
  if (FAILED(hr)) return hr;
  // Stored only after the list succeeded, so exposures keep counting in the line length last
  // written in full.
  m_line.store(l, std::memory_order_relaxed);
  return S_OK;
}

HRESULT CModelA014::SetBinSkipMode(int32_t mode) {
  if (!m_row.crops.empty()) return Cam::SetBinSkipMode(mode);
  (void)CmosRegWrite(kStreamRegA014, 0);
  win::SleepMs(10);
  (void)SetReadoutWindow();
  (void)PlBase::SetSpeed(m_speed, true);
  (void)CmosRegWrite(kStreamRegA014, 0x0100);
  win::SleepMs(10);
  // The line length may have changed with the mode, so the exposure is worked out again. On the
  // second board at level 0, index 1, 10000 us is 86 lines over 4200 but 43 over the binned 8400.
  return CallExpoProcTime();
}

HRESULT CModelA014::SetReadoutWindow() {
  const auto& res = Cam::m_model->info.res;
  // An index beyond the model's resolutions falls back to the first entry, which keeps both this
  // lookup and the crop lookup in range.
  const uint8_t at = index() < std::size(res) ? index() : 0;
  const OstrelResolution& r = res[at];
  if (!m_row.crops.empty()) {
    const CropA014& crop = m_row.crops[at < m_row.crops.size() ? at : 0];
    (void)SendModeRequest(*this, uint8_t(r.height), crop.mode);
    return cmos_a::WriteCmosRows(*this, CropListA014(crop, uint16_t(r.width), uint16_t(r.height)),
                                 cmos_a::RowResults::kStopAtFailure);
  }
  const bool second = second_board();
  if (second) (void)SendModeRequest(*this, 0, at);
  const WindowA014 w = WindowOfA014(second, at, Binning(), uint16_t(r.width), uint16_t(r.height));
  HwList area = cmos_a::CmosRows();
  // The hold set here is released only by the last row of the second list, so the area, read mode,
  // size and frame length belong to one group. Keep new window registers between the two.
  area.Sensor(kStreamRegA014, 0).Sensor(kHoldRegA014, 0x0100).Sensor(0x0344, w.x_start).Sensor(0x0348, w.x_end);
  area.Sensor(0x0346, w.y_start).Sensor(0x034A, w.y_end);
  (void)cmos_a::WriteCmosRows(*this, area, cmos_a::RowResults::kStopAtFailure);
  (void)CmosRegWrite(0x3040, w.read_mode);
  if (!second) (void)CmosRegWrite(0x3016, w.subsampling);
  HwList size = cmos_a::CmosRows();
  size.Sensor(0x0400, 0).Sensor(0x0404, 0x0010).Sensor(0x034C, w.width).Sensor(0x034E, w.height);
  size.Sensor(0x300A, w.frame_length).Sensor(kHoldRegA014, 0);
  // The answer covers this second list only; the results of the area, 0x3040 and 0x3016 writes are
  // dropped.
  return cmos_a::WriteCmosRows(*this, size, cmos_a::RowResults::kStopAtFailure);
}

}  // namespace ostrel::models::cmos_b
