/*
 * Drives three camera rows with one class, whose row flags choose the board setup, the start
 * sequence and the meaning of a speed level. A start waits for the sensor's id, writes set-up,
 * clock and window, then forces the speed; 3BB4 takes its own path through the same steps.
 * Exposures are counted in lines of m_line, set by the speed step or, on 3BB4, by the resolution,
 * so the line length must be current before an exposure is written. m_written remembers the line
 * length last sent, which lets an exposure skip that register when nothing changed.
 */
#include "models/cmos_b/model_c014.h"

#include <algorithm>
#include <cmath>

#include "base/usb/vendor_request.h"
#include "models/cmos_b/gain_to_code2.h"
#include "models/cmos_b/model_1186.h"
#include "models/cmos_b/sensor_2exx_id_wait.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/linear_tables.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr RowC014 kRowC014{.label = "CModelC014",
                           .second_board_pids = {0xCB14, 0xDB14},
                           .fpga_version = false,
                           .legacy_start = true,
                           .line_before_write = false,
                           .clock_speed = false};
constexpr RowC014 kRow3014{.label = "CModel3014",
                           .second_board_pids = {0x3B14, 0x4B14},
                           .fpga_version = true,
                           .legacy_start = false,
                           .line_before_write = true,
                           .clock_speed = false};
// With clock_speed set, a speed level changes the sensor clock and the line length follows the
// resolution. On the other two rows the level picks the line length and the clock stays as
// started.
constexpr RowC014 kRow3BB4{.label = "CModel3BB4",
                           .second_board_pids = {},
                           .fpga_version = true,
                           .legacy_start = false,
                           .line_before_write = false,
                           .clock_speed = true};

constexpr uint16_t kStreamRegC014 = 0x0100;
constexpr uint16_t kStreamOnC014 = 0x0100;
constexpr uint16_t kHoldRegC014 = 0x0104;
constexpr uint16_t kRunRegC014 = 0x301A;
constexpr uint16_t kLineRegC014 = 0x300C;
constexpr uint16_t kExposureRegC014 = 0x3012;
constexpr uint16_t kFpgaColumnsC014 = 0x0000;
constexpr uint16_t kFpgaReadoutC014 = 0x2000;
constexpr uint16_t kFpgaVersionIndexC014 = 0xFEFF;
constexpr double kClocksFirstC014 = 95.83;
constexpr double kClocksSecondC014 = 99.0;
// These clocks are taken off before dividing by the line length, so on the first board a time of
// up to 13 us (1245 clocks) counts as zero lines.
constexpr double kExposureOffsetC014 = 1340;
constexpr uint16_t kExtraColumnsC014 = 4;

// {register, value}; a register of 0xFFFF is a sleep of value ms.
struct PairC014 {
  uint16_t reg;
  uint16_t value;
};
// PairRowsC014 turns this register into a wait, so no table can use it as a real address.
constexpr uint16_t kSleepC014 = 0xFFFF;

constexpr PairC014 kSetupFirstC014[] = {{0x0112, 0x0C0C}, {0x301A, 0x0010}, {0x3064, 0x0805}, {0x31AE, 0x0301}};
constexpr PairC014 kSetupSecondC014[] = {{0x0100, 0x0000}, {0x31C6, 0x8006}, {0x0112, 0x0C0C}, {0x31C0, 0x06DB},
                                         {0x3140, 0x2214}, {0x304A, 0x0010}, {kSleepC014, 30}};
// The clock of 0x0300, 0x0302, 0x0308, 0x030A, 0x0304, 0x0306.
constexpr uint16_t kClockRegsC014[] = {0x0300, 0x0302, 0x0308, 0x030A, 0x0304, 0x0306};
// The values stand in the order of kClockRegsC014, and ClockListC014 loops over that array's
// length. Each of the three sets must therefore keep six entries.
constexpr uint16_t kClockFirstUsb3C014[] = {4, 1, 8, 1, 6, 115};
constexpr uint16_t kClockFirstUsb2C014[] = {8, 2, 8, 4, 4, 128};
constexpr uint16_t kClockSecondC014[] = {4, 1, 12, 1, 8, 66};

// Line lengths by record (USB 3, USB 2), level 0-3 and column: index 0, index 1,
// index 2 binned, index 2 skipped.
constexpr uint32_t kLineC014[2][4][4] = {
    {{5700, 3600, 3300, 2400}, {5100, 3000, 3000, 2100}, {4800, 2700, 2400, 1950}, {4500, 2400, 2400, 1800}},
    {{15000, 8700, 8700, 7200}, {13200, 7800, 7800, 6300}, {12300, 6900, 6900, 5400}, {11400, 6000, 6000, 4500}},
};
// The second board on a USB 3 record at index 2: levels 2 and 3 {binned, skipped}.
constexpr uint32_t kLineSecondUsb3C014[2][2] = {{2700, 1800}, {2400, 1500}};

// 3BB4: the start-up table (15 pairs), the exposure clocks and sensor clocks by level.
constexpr PairC014 kStartup3BB4[] = {{0x0100, 0x0000}, {0x31C6, 0x0002}, {0x0112, 0x0C0C}, {0x31C0, 0x06DB},
                                     {0x0100, 0x0100}, {0x0100, 0x0000}, {0x0104, 0x0100}, {0x0300, 4},
                                     {0x0302, 1},      {0x0308, 12},     {0x030A, 1},      {0x0304, 8},
                                     {0x0306, 42},     {kSleepC014, 30}, {0x0104, 0x0000}};
static_assert(std::size(kStartup3BB4) == 15);
// Each value is 1.5 times the sensor clock of the same level (63 for 42, 150 for 100). The two
// arrays have to change together, or exposure times drift from the level's real clock.
constexpr uint32_t kExposureClocks3BB4[] = {63, 90, 120, 150};
constexpr uint16_t kSensorClocks3BB4[] = {42, 60, 80, 100};
constexpr uint16_t kClockReg3BB4 = 0x0306;
constexpr uint16_t kRunWord3BB4 = 0x001C;
// Line lengths by index {USB 3 binned, USB 3 skipped, USB 2 binned, USB 2 skipped}.
constexpr uint32_t kLine3BB4[3][4] = {{4500, 4500, 11500, 11500}, {3000, 2500, 6000, 6000}, {3600, 1800, 3600, 2500}};
// The FPGA's column count of each index, the board's extra columns included.
constexpr uint16_t kFpgaWidth3BB4[] = {4100, 2052, 1028};

struct WindowRowC014 {
  uint16_t x_end, y_end, width, height, k, frame_length;
};
constexpr uint16_t kXStartC014 = 288;
constexpr uint16_t kYStartC014 = 32;
// With k as the address step, the size is (end - start + k) / ((k + 1) / 2). Index 1 gives (4381 -
// 288 + 3) / 2 = 2048 columns, and index 2 gives (4377 - 288 + 7) / 4 = 1024. A changed end
// therefore needs a matching width or height.
constexpr WindowRowC014 kWindowsC014[] = {
    {4383, 3317, 4096, 3286, 1, 3432},
    {4381, 3317, 2048, 1644, 3, 1844},
    {4377, 3313, 1024, 822, 7, 1000},
};

// Frames of the FPGA window end with the FPGA's 52-byte trailer.
constexpr TrailerForm kFpgaTrailerC014{.length = 0, .decodes = false, .extra_bytes = 52};

// Device open only; the port is reset after it.
constexpr OpenForm kOpenC014{.legacy_init = false, .source = ChipSource::kNone};

// Waits keep their place between the writes around them, so a pause in a table really falls after
// the register before it.
HwList PairRowsC014(std::span<const PairC014> pairs) {
  HwList rows = cmos_a::CmosRows();
  for (const PairC014& p : pairs) {
    if (p.reg == kSleepC014) {
      rows.Wait(p.value);
    } else {
      rows.Sensor(p.reg, p.value);
    }
  }
  return rows;
}

}  // namespace

const RowC014& RowCModelC014() { return kRowC014; }
const RowC014& RowCModel3014() { return kRow3014; }
const RowC014& RowCModel3BB4() { return kRow3BB4; }

// ---- Arithmetic ----------------------------------------------------------------------

namespace {
// A count past 16 bits halves while the line length doubles: the same time in fewer,
// longer lines.
ExposureC014 FitSixteenBitsC014(ExposureC014 e) {
  // For example 80,000 lines of 5700 become 40,000 lines of 11,400. An odd count loses one line at
  // each halving. A 32-bit count needs at most 16 rounds, so a line length below 65,536 cannot
  // overflow while doubling.
  while (e.lines > 0xFFFF) {
    e.lines >>= 1;
    e.line <<= 1;
  }
  return e;
}
}  // namespace

// 10 ms on the first board at line length 5700 is 958,300 - 1340 = 956,960 clocks, which makes 167
// lines. The second board's 99 clocks a microsecond make it 173.
ExposureC014 ExposureOfC014(uint32_t time_us, bool second_board, uint32_t line) {
  if (line == 0) return {.lines = 0, .line = 0};
  const double k = second_board ? kClocksSecondC014 : kClocksFirstC014;
  const double n = std::trunc((double(time_us) * k - kExposureOffsetC014) / double(line));
  // A time shorter than the offset gives a negative count and becomes 0. The upper clamp comes
  // before the cast, since converting a double beyond the integer's range is undefined.
  return FitSixteenBitsC014({.lines = n <= 0 ? 0u : uint32_t(std::min(n, 4294967295.0)), .line = line});
}

ExposureC014 ExposureOf3BB4(uint32_t time_us, uint16_t level, uint32_t line) {
  // The product is taken in 64 bits because a long time at 150 clocks passes 32 bits. Levels above
  // 3 count with level 3's clock.
  const uint64_t clocks = uint64_t(time_us) * kExposureClocks3BB4[std::min<uint16_t>(level, 3)];
  if (line == 0) return {.lines = 0, .line = 0};
  // The subtraction below is unsigned, so anything at or under the offset has to leave here or it
  // would wrap to a huge count. Past it, 10 ms at level 0 and line length 4500 gives (630,000 -
  // 1340) / 4500 = 139 lines.
  if (clocks <= uint64_t(kExposureOffsetC014)) return {.lines = 0, .line = line};
  ExposureC014 e{.lines = uint32_t(std::min<uint64_t>((clocks - uint64_t(kExposureOffsetC014)) / line, 0xFFFFFFFFu)),
                 .line = line};
  return FitSixteenBitsC014(e);
}

uint32_t LineLength3BB4(bool usb3, uint8_t index, bool skip) {
  // 0 tells SetLineLength3BB4 to keep the line length it has.
  if (index >= std::size(kLine3BB4)) return 0;
  return kLine3BB4[index][(usb3 ? 0 : 2) + (skip ? 1 : 0)];
}

uint16_t SensorClock3BB4(uint16_t level) { return level < std::size(kSensorClocks3BB4) ? kSensorClocks3BB4[level] : 0; }

// Each stage ends at twice the last one's end and halves the value once more.
constexpr SegmentGain kGainStagesC014{.floor = 100,
                                      .scale = 92,
                                      .segments = {{{.first = 0, .last = 63, .base = 0x1000, .shift = 0},
                                                    {.first = 64, .last = 126, .base = 0x1080, .shift = 1},
                                                    {.first = 127, .last = 252, .base = 0x1100, .shift = 2},
                                                    {.first = 253, .last = 504, .base = 0x1180, .shift = 3},
                                                    {.first = 505, .last = 1008, .base = 0x1200, .shift = 4}}},
                                      .count = 5,
                                      .beyond = 0x105C};

// Has the signature of GainListC014's `code` parameter, so 3BB4 shares that list and swaps only
// the gain law.
uint16_t GainToCode3(uint16_t gain_percent) { return GainCodeOf(kGainStagesC014, gain_percent); }

HwList ExposureListC014(const ExposureC014& e, uint32_t written) {
  HwList rows = cmos_a::CmosRows();
  // The line length goes out only when it differs from the last one sent. That covers both a
  // stretched line and the return to the normal one after it.
  if (e.line != written) rows.Sensor(kLineRegC014, e.line);
  return rows.Sensor(kExposureRegC014, e.lines);
}

// The second board departs from the common table only on USB 3 at index 2 and levels 2 and 3.
// There a skipped readout at level 2 takes 1800 instead of 2400. An index or level outside the
// tables gets the start line length.
uint32_t LineLengthC014(bool usb3, uint16_t level, uint8_t index, bool skip, bool second_board) {
  if (level > 3 || index > 2) return kStartLineC014;
  if (usb3 && second_board && index == 2 && level >= 2) return kLineSecondUsb3C014[level - 2][skip ? 1 : 0];
  const size_t column = index < 2 ? index : (skip ? 3 : 2);
  return kLineC014[usb3 ? 0 : 1][level][column];
}

WindowC014 WindowOfC014(uint8_t index, bool skip, bool second_board, uint16_t width, uint16_t height) {
  WindowC014 w;
  // For these indexes the caller's width and height are ignored. The read mode packs k twice,
  // since k x 65 is k x 64 + k: index 1 skipped gives 0x02C3, and binning adds 0x0400 for 0x06C3.
  if (index < std::size(kWindowsC014)) {
    const WindowRowC014& r = kWindowsC014[index];
    w = {.x_start = kXStartC014,
         .x_end = r.x_end,
         .y_start = kYStartC014,
         .y_end = r.y_end,
         .width = r.width,
         .height = r.height,
         .read_mode = uint16_t(r.k * 65 + 0x200 + (index != 0 && !skip ? 0x400 : 0)),
         .frame_length = r.frame_length};
  } else {
    // An unknown index reads the caller's size unskipped, with the read mode k = 1 would give (65
    // + 0x200 = 0x0241).
    w = {.x_start = 0,
         .x_end = width,
         .y_start = 0,
         .y_end = height,
         .width = width,
         .height = height,
         .read_mode = 0x0241,
         .frame_length = uint16_t(height + 160)};
  }
  // The second board reads four columns more, starting two earlier. Index 0 then runs from 286 to
  // 4385, which is 4100 columns.
  if (second_board) {
    w.x_start = uint16_t(w.x_start - 2);
    w.x_end = uint16_t(w.x_end - 2 + kExtraColumnsC014);
    w.width = uint16_t(w.width + kExtraColumnsC014);
  }
  return w;
}

// The hold is set before the first window register and released after the last, so the sensor does
// not run on a half-written window. 3BB4 passes stream_off as false, and its stream register is
// then left alone.
HwList WindowListC014(const WindowC014& w, bool stream_off) {
  HwList rows = cmos_a::CmosRows();
  if (stream_off) rows.Sensor(kStreamRegC014, 0);
  rows.Sensor(kHoldRegC014, 0x0100);
  rows.Sensor(0x0344, w.x_start).Sensor(0x0348, w.x_end).Sensor(0x0346, w.y_start).Sensor(0x034A, w.y_end);
  rows.Sensor(0x0400, 0).Sensor(0x0404, 0x0010).Sensor(0x034C, w.width).Sensor(0x034E, w.height);
  return rows.Sensor(0x3040, w.read_mode).Sensor(0x300A, w.frame_length).Sensor(kHoldRegC014, 0);
}

// Blue and red get fixed boosts of 1.15 and 1.58 before coding, so 200 % codes 200, 230 and 316.
// Both green registers share one code. A null `code` means GainToCode2.
HwList GainListC014(uint16_t gain_percent, uint16_t (*code)(uint16_t)) {
  if (code == nullptr) code = GainToCode2;
  const uint16_t green = code(gain_percent);
  const uint16_t blue = code(uint16_t(uint32_t(gain_percent) * 115 / 100));
  const uint16_t red = code(uint16_t(uint32_t(gain_percent) * 158 / 100));
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(kHoldRegC014, 0x0100).Sensor(0x3056, green).Sensor(0x3058, blue).Sensor(0x305A, red);
  return rows.Sensor(0x305C, green).Sensor(kHoldRegC014, 0);
}

// The second board has one clock for both USB speeds. The list leaves streaming off, so the caller
// has to switch it on again later.
HwList ClockListC014(bool usb3, bool second_board) {
  const uint16_t* values = second_board ? kClockSecondC014 : usb3 ? kClockFirstUsb3C014 : kClockFirstUsb2C014;
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(kStreamRegC014, 0).Sensor(kHoldRegC014, 0x0100);
  for (size_t i = 0; i < std::size(kClockRegsC014); ++i) rows.Sensor(kClockRegsC014[i], values[i]);
  return rows.Wait(5).Sensor(kHoldRegC014, 0).Wait(20);
}

bool FpgaWindowC014(uint16_t version) { return version >= 0x0500 && version <= 0x0FFF; }

// ---- Driver --------------------------------------------------------------------------

CModelC014::CModelC014(const RowC014& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, 1, model, config, path, 4, false), PlUsb<CModelC014>(model, config), m_row(row) {
  PlBase::m_sensor = this;
  InstallLinearTable14m(*this);
}

CModelC014::~CModelC014() = default;

// This reads the model record's flag and not the speed of the actual link. The clock and
// line-length tables are chosen by it.
bool CModelC014::usb3() const { return PlBase::m_model != nullptr && (PlBase::m_model->info.flag & 0x40) != 0; }

bool CModelC014::second_board() const {
  const uint16_t pid = product_id();
  return pid == m_row.second_board_pids[0] || pid == m_row.second_board_pids[1];
}

HRESULT CModelC014::OpenDevice() {
  OpenOutcome out;
  HRESULT hr = RunOpen(*this, kOpenC014, 0, out);
  if (FAILED(hr)) return hr;
  // The port needs its pause after the reset before any request follows.
  ResetPort();
  win::SleepMs(50);
  // Only rows with an FPGA version on the second geometry go on to read one, so for the others the
  // open ends here.
  if (!m_row.fpga_version || !Geometry2()) return S_OK;
  (void)bLegacyInit(3);
  win::SleepMs(30);
  // Two reads of the version; the second answers.
  uint8_t b[2] = {};
  hr = VenReq({1, 0x0C, 0, kFpgaVersionIndexC014}, b, 2, nullptr, true);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  hr = VenReq({1, 0x0C, 0, kFpgaVersionIndexC014}, b, 2, nullptr, true);
  if (FAILED(hr)) return hr;
  // The high byte comes first: bytes 05 and 00 make 0x0500, the lowest version FpgaWindowC014
  // accepts.
  m_version = uint16_t(b[0] << 8 | b[1]);
  return S_OK;
}

FrameReadPlan CModelC014::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  // The plan keeps only a pointer, which is valid because the trailer form is a constant at
  // namespace scope.
  if (fpga_window()) plan.trailer = &kFpgaTrailerC014;
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = 2;
  return plan;
}

HRESULT CModelC014::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  // A version outside the FPGA window range is reported as not implemented, even when one was read
  // at the open.
  if (!FpgaWindowC014(m_version)) return E_NOTIMPL;
  *version = m_version;
  return S_OK;
}

// ---- Exposure, gain, speed -------------------------------------------------------------

HRESULT CModelC014::WriteExposure(uint32_t time, uint16_t level) {
  const ExposureC014 e = m_row.clock_speed ? ExposureOf3BB4(time, level, line_length())
                                           : ExposureOfC014(time, second_board(), line_length());
  // The list compares against the previous m_written, so it must be built before the store below.
  // The other way round the two would be equal and a changed line length would not be sent.
  const HwList rows = ExposureListC014(e, written_line_length());
  m_written.store(e.line, std::memory_order_relaxed);
  return cmos_a::WriteCmosRows(*this, rows, cmos_a::RowResults::kFirstFailureAllRun);
}

HRESULT CModelC014::SetExpoTimeInternal(uint32_t time) { return WriteExposure(time, m_speed); }

HRESULT CModelC014::SetExpoGainInternal(uint16_t gain) {
  const HwList rows = GainListC014(gain, m_row.clock_speed ? GainToCode3 : GainToCode2);
  return cmos_a::WriteCmosRows(*this, rows, cmos_a::RowResults::kStopAtFailure);
}

// 3BB4: streaming off, the level's clock (none above 3), streaming on; the line length stays.
HRESULT CModelC014::SetSensorClock3BB4(uint16_t level) {
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(kStreamRegC014, 0).Wait(30);
  // Above level 3 the stream is still stopped and restarted, but the clock register keeps its
  // value.
  if (const uint16_t clock = SensorClock3BB4(level); clock != 0) rows.Sensor(kClockReg3BB4, clock);
  (void)cmos_a::WriteCmosRows(*this, rows.Wait(20));
  const HRESULT hr = CmosRegWrite(kStreamRegC014, kStreamOnC014);
  if (FAILED(hr)) return hr;
  win::SleepMs(30);
  return S_OK;
}

// 3BB4: the line length of the resolution (the last written one kept), the FPGA's columns.
void CModelC014::SetLineLength3BB4() {
  const uint8_t index = uint8_t(m_resolution_link);
  if (const uint32_t line = LineLength3BB4(usb3(), index, m_skip.load() != 0); line != 0) {
    m_line.store(line, std::memory_order_relaxed);
  }
  (void)CmosRegWrite(kLineRegC014, uint16_t(line_length()));
  // The FPGA takes the width in units of four columns, less 3: 4100 / 4 - 3 = 1022. An index past
  // the table uses the full width.
  const uint16_t width = index < std::size(kFpgaWidth3BB4) ? kFpgaWidth3BB4[index] : kFpgaWidth3BB4[0];
  (void)bWriteFPGA(this, kFpgaColumnsC014, uint16_t(width / 4 - 3));
  win::SleepMs(30);
}

HRESULT CModelC014::SetSpeedInternal(uint16_t level, bool /*force*/) {
  if (m_row.clock_speed) return SetSensorClock3BB4(level);
  const uint32_t line = LineLengthC014(usb3(), level, uint8_t(m_resolution_link), m_skip.load() != 0, second_board());
  // The row decides when the fields change. 3014 stores before the write, so they hold the new
  // line even if the write fails, while C014 stores only once the sensor has taken it.
  const auto store = [this, line] {
    m_line.store(line, std::memory_order_relaxed);
    m_written.store(line, std::memory_order_relaxed);
  };
  if (m_row.line_before_write) store();
  const HRESULT hr = CmosRegWrite(kLineRegC014, uint16_t(line));
  if (FAILED(hr)) return hr;
  if (!m_row.line_before_write) store();
  win::SleepMs(20);
  return S_OK;
}

HRESULT CModelC014::SetReadoutWindow() {
  const size_t index = size_t(m_resolution_link);
  // An index past the record's resolutions borrows the size of entry 0.
  const OstrelResolution& r = PlBase::m_model->info.res[index < std::size(PlBase::m_model->info.res) ? index : 0];
  const WindowC014 w =
      WindowOfC014(uint8_t(index), m_skip.load() != 0, Geometry2(), uint16_t(r.width), uint16_t(r.height));
  if (fpga_window() && index <= 2 && !m_row.clock_speed) (void)bWriteFPGA(this, kFpgaReadoutC014, uint16_t(index));
  if (Geometry2()) {
    if (fpga_window()) {
      // The crop of the width before the board's extra columns.
      HwList crop = cmos_a::CmosRows();
      // The crop drops the extra columns again and counts in fours: (4100 - 4) / 4 = 1024.
      crop.Fpga(0xA200, uint32_t(w.width - kExtraColumnsC014) / 4u).Fpga(0xA400, w.height).Fpga(0xA600, 1);
      (void)cmos_a::WriteCmosRows(*this, crop.Fpga(0xA800, 0));
    }
    // 3BB4's line-length step writes the columns.
    if (!m_row.clock_speed) {
      (void)bWriteFPGA(this, kFpgaColumnsC014, uint16_t(w.width / 4 - 3));
      win::SleepMs(30);
    }
  }
  return cmos_a::WriteCmosRows(*this, WindowListC014(w, !m_row.clock_speed), cmos_a::RowResults::kStopAtFailure);
}

// `mode` is not read here. The window and line-length steps take the choice from m_skip, which has
// to be set before this call.
HRESULT CModelC014::SetBinSkipMode(int32_t /*mode*/) {
  if (m_row.clock_speed) {
    (void)CmosRegWrite(kStreamRegC014, 0);
    (void)CmosRegWrite(kHoldRegC014, 0x0100);
    (void)SetReadoutWindow();
    SetLineLength3BB4();
    (void)CmosRegWrite(kHoldRegC014, 0);
    (void)CmosRegWrite(kStreamRegC014, kStreamOnC014);
    // Binned and skipped readouts can have different line lengths, so the exposure is worked out
    // again or its time would change with the mode.
    return CallExpoProcTime();
  }
  (void)CmosRegWrite(kStreamRegC014, 0);
  (void)SetReadoutWindow();
  const bool fpga = fpga_window();
  // The FPGA's readout goes to 0 while the speed changes. It gets its index back only after the
  // stream is on, and only for indexes 1 and 2.
  if (fpga) (void)bWriteFPGA(this, kFpgaReadoutC014, 0);
  (void)PlBase::SetSpeed(m_speed, true);
  (void)CmosRegWrite(kStreamRegC014, kStreamOnC014);
  if (fpga && (m_resolution_link == 1 || m_resolution_link == 2)) {
    (void)bWriteFPGA(this, kFpgaReadoutC014, uint16_t(m_resolution_link));
  }
  return CallExpoProcTime();
}

// ---- Start, stop, still ------------------------------------------------------------------

// The still's exposure at level 0: the 8-bit pipeline's, then the 16-bit one's where the
// model goes past 8 bits.
void CModelC014::WriteStillExposures() {
  // Only 3BB4's arithmetic uses the level handed in. The other rows divide by the stored line
  // length, which is why SwitchStill runs the level-0 speed step before it comes here.
  ReexposeStillAtLevel0(*this, Cam::m_model->maxbitdepth,
                        [this](uint32_t time, uint16_t level) { return WriteExposure(time, level); });
}

HRESULT CModelC014::InitSensor() {
  // The id is checked before anything is written, so a camera with another sensor is left
  // untouched by the start.
  HRESULT hr = PollIdentity(*this, SensorIdWait2Exx(GetReadRequest()), kChipIdC014);
  if (FAILED(hr)) return hr;
  (void)CmosRegWrite(0x0103, 0x0100);
  win::SleepMs(30);
  // The first board and C014's second board end the start at the first failing row.
  if (!second_board()) {
    hr = cmos_a::WriteCmosRows(*this, PairRowsC014(kSetupFirstC014), cmos_a::RowResults::kStopAtFailure);
    if (FAILED(hr)) return hr;
  } else if (!m_row.line_before_write) {
    hr = cmos_a::WriteCmosRows(*this, PairRowsC014(kSetupSecondC014), cmos_a::RowResults::kStopAtFailure);
    if (FAILED(hr)) return hr;
  } else {
    // 3014 writes the second board's rows one by one, whatever they answer.
    (void)cmos_a::WriteCmosRows(*this, PairRowsC014(kSetupSecondC014).Wait(30));
  }
  // The clock comes before the window. The window goes out with the stream still off, and the run
  // word follows once both are in place.
  hr = cmos_a::WriteCmosRows(*this, ClockListC014(usb3(), second_board()), cmos_a::RowResults::kStopAtFailure);
  if (FAILED(hr)) return hr;
  (void)SetReadoutWindow();
  (void)CmosRegWrite(kRunRegC014, RunWord());
  win::SleepMs(30);
  return S_OK;
}

// The id wait, the reset, the start-up table, window and line length, the run word (its
// failure and the table's end the start), then the forced speed.
HRESULT CModelC014::Start3BB4(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  OpenForm form = SensorIdWait2Exx(GetReadRequest());
  // The whole 16-bit id has to match here, whatever mask the shared wait carries.
  form.id_mask = 0xFFFF;
  HRESULT hr = PollIdentity(*this, form, kChipId3BB4);
  if (FAILED(hr)) return hr;
  (void)CmosRegWrite(0x0103, 0x0100);
  win::SleepMs(30);
  hr = cmos_a::WriteCmosRows(*this, PairRowsC014(kStartup3BB4), cmos_a::RowResults::kStopAtFailure);
  if (FAILED(hr)) return hr;
  (void)SetReadoutWindow();
  // Sets the line length after the window, for the resolution linked above, so that it is ready
  // when the forced speed brings an exposure.
  SetLineLength3BB4();
  hr = CmosRegWrite(kRunRegC014, kRunWord3BB4);
  if (FAILED(hr)) return hr;
  // The start-up table leaves streaming off. It is the clock step of the forced speed that turns
  // it on.
  win::SleepMs(30);
  (void)PlBase::SetSpeed(m_speed, true);
  return S_OK;
}

// The still at the level-0 clock and exposure; the window; the run word's result.
HRESULT CModelC014::SwitchStill3BB4(uint8_t still) {
  // The still may use another resolution, and its exposures are divided by this line length, so
  // this has to come first.
  SetLineLength3BB4();
  if (still != 0) {
    (void)CmosRegWrite(kStreamRegC014, 0);
    win::SleepMs(30);
    (void)CmosRegWrite(kClockReg3BB4, kSensorClocks3BB4[0]);
    win::SleepMs(20);
    // The pause lets the stream settle and is skipped when the write that starts it fails.
    if (SUCCEEDED(CmosRegWrite(kStreamRegC014, kStreamOnC014))) win::SleepMs(30);
    WriteStillExposures();
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
  (void)SetReadoutWindow();
  return CmosRegWrite(kRunRegC014, kRunWord3BB4);
}

HRESULT CModelC014::StartCamera(uint8_t resolution) {
  if (m_row.clock_speed) return Start3BB4(resolution);
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  // On C014 the second board's legacy step belongs to each start, whereas rows with an FPGA
  // version run it once, in OpenDevice.
  if (m_row.legacy_start && second_board()) {
    (void)bLegacyInit(3);
    win::SleepMs(30);
  }
  const HRESULT hr = InitSensor();
  if (FAILED(hr)) return hr;
  (void)PlBase::SetSpeed(m_speed, true);
  HwList rows = cmos_a::CmosRows();
  // InitSensor left streaming off. The explicit off, pause and on give a fresh stream after the
  // speed step has set its line length.
  rows.Sensor(kStreamRegC014, 0).Wait(10).Sensor(kStreamRegC014, kStreamOnC014).Wait(10);
  const HRESULT stream = cmos_a::WriteCmosRows(*this, rows, cmos_a::RowResults::kStopAtFailure);
  // C014 answers a stream that does not start; 3014 lets it go.
  return m_row.legacy_start && FAILED(stream) ? stream : S_OK;
}

HRESULT CModelC014::StopCamera() {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  (void)CmosRegWrite(kStreamRegC014, 0);
  win::SleepMs(20);
  return S_OK;
}

HRESULT CModelC014::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  // Window, line length and FPGA readout all read the link, so both fields change before any step
  // below, on the way into a still and on the way back.
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  if (m_row.clock_speed) return SwitchStill3BB4(still);
  // A still runs at level 0 whatever the live speed is. Going back to live forces m_speed, which
  // still holds the live level because SetSpeedInternal does not store its argument there.
  if (still != 0) {
    (void)SetSpeedInternal(0, false);
    WriteStillExposures();
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
  (void)SetReadoutWindow();
  win::SleepMs(100);
  (void)CmosRegWrite(kRunRegC014, RunWord());
  win::SleepMs(100);
  return S_OK;
}

}  // namespace ostrel::models::cmos_b
