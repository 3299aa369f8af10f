/*
 * Drives the CModel11C6 and CModel121E cameras, whose differences sit in a row of constants that
 * the shared code consults. Pure functions turn mode, depth, link and region into register lists,
 * and the driver methods send them. A start writes the camera's mode and depth, wakes the sensor,
 * loads its tables, opens the window, sets the line length and then streams. SetWindow stores the
 * window height and SetSpeedInternal the line length; the exposure is computed from both, so they
 * have to run before it. Depth changes and software triggers are carried out by running the start
 * again through Restart.
 */
#include "models/uncooled_b/model_11c6.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/common/chip_183a.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kPause = 0xFFFF;  // a pause row of the single-write lists: (0xFFFF, ms)

// ---- Readout-mode tables (register, value) ----
constexpr size_t kMode0Pairs = 20;
using Mode0Table = std::array<uint16_t, 2 * kMode0Pairs>;

constexpr Mode0Table kMode0Eight = {0x3004, 0x00, 0x3005, 0x06, 0x3006, 0x02, 0x3007, 0xA0, 0x3030, 0x77,
                                    0x3068, 0x1A, 0x3069, 0x00, 0x3080, 0x01, 0x3081, 0x01, 0x30A8, 0x02,
                                    0x357F, 0x0C, 0x3580, 0x0A, 0x3581, 0x08, 0x3583, 0x72, 0x3600, 0x7D,
                                    0x3601, 0x00, 0x3846, 0x00, 0x3847, 0x00, 0x384A, 0x00, 0x384B, 0x00};

// Returns a copy of a (register, value) table with some values replaced, worked out at compile
// time for the tables below. The changes must come in whole pairs, and a register that the table
// does not hold is ignored without an error, so this cannot add rows. For example {0x3005, 0x0B}
// turns the row 0x3005 = 0x06 into 0x0B and leaves its position alone.
template <size_t N>
constexpr std::array<uint16_t, N> With(std::array<uint16_t, N> t, std::initializer_list<uint16_t> changes) {
  for (auto c = changes.begin(); c != changes.end(); c += 2)
    for (size_t i = 0; i < N; i += 2)
      if (t[i] == *c) t[i + 1] = *(c + 1);
  return t;
}

// Nine of the twenty rows change with the depth; the other eleven are shared with the 8-bit table.
constexpr Mode0Table kMode0Deep = With(kMode0Eight, {0x3005, 0x0B, 0x3068, 0x44, 0x3080, 0x00, 0x30A8, 0x03,
                                                     0x357F, 0x0A, 0x3580, 0x09, 0x3581, 0x07, 0x3583, 0x51,
                                                     0x3600, 0x90});
// Mode 1 has a single table for both depths.
constexpr Mode0Table kMode1 = With(kMode0Eight, {0x3004, 0x01, 0x3006, 0x00});

// Unlike the tables of modes 0 and 1, this one holds the window registers 0x3034 to 0x3039 and
// 0x312F to 0x3133 itself. SensorWindow11C6 therefore sends nothing in modes 2 and 3. The column
// end, for example, is 0x1080 = 4224 = 4096 + 128.
constexpr std::array<uint16_t, 64> kMode2 = {
    0x3004, 0x0A, 0x3005, 0x26, 0x3006, 0x00, 0x3007, 0xA1, 0x3030, 0x33, 0x3034, 0x00, 0x3035, 0x01, 0x3036, 0x30,
    0x3037, 0x00, 0x3038, 0x80, 0x3039, 0x10, 0x30E2, 0x03, 0x312F, 0x04, 0x3130, 0x4C, 0x3131, 0x04, 0x3132, 0x48,
    0x3133, 0x04, 0x3068, 0x1A, 0x3069, 0x00, 0x3080, 0x00, 0x3081, 0x00, 0x30A8, 0x02, 0x357F, 0x0C, 0x3580, 0x0A,
    0x3581, 0x08, 0x3583, 0x72, 0x3600, 0x90, 0x3601, 0x00, 0x3846, 0x00, 0x3847, 0x00, 0x384A, 0x00, 0x384B, 0x00};
// Inherits the fixed window columns of mode 2 and replaces the row-related values.
constexpr auto kMode3 = With(kMode2, {0x3004, 0x4F, 0x3005, 0x35, 0x3007, 0xA0, 0x3030, 0x77, 0x30E2, 0x05,
                                      0x3130, 0xE4, 0x3131, 0x02, 0x3132, 0xE0, 0x3133, 0x02, 0x3068, 0x44,
                                      0x3081, 0x01, 0x3581, 0x0A, 0x3583, 0x75});

// CModel121E's mode 0 and 1 tables: 0x3006 = 0, then four more rows.
constexpr std::array<uint16_t, 2 * 24> Extended(const Mode0Table& t) {
  std::array<uint16_t, 2 * 24> out{};
  // Changes only the mode 0 tables, where the row is 0x02; in mode 1 it is 0 already.
  const Mode0Table z = With(t, {0x3006, 0x00});
  size_t n = 0;
  for (uint16_t w : z) out[n++] = w;
  for (uint16_t w : {0x3E7E, 0x00, 0x3E7F, 0x08, 0x3ED0, 0x60, 0x3ED1, 0x10}) out[n++] = w;
  return out;
}
constexpr auto kMode0Eight121E = Extended(kMode0Eight);
constexpr auto kMode0Deep121E = Extended(kMode0Deep);
constexpr auto kMode1121E = Extended(kMode1);

// The analogue set-up table: the camera's first and last rows with placeholder writes of 0
// between them into 0x3300-, clear of every register the driver writes (see
// uncooled_a::SensorList). Replace them with the sensor maker's values when a real camera
// is at hand.
constexpr size_t kSetUpPairs = 145;
constexpr std::array<uint16_t, 2 * kSetUpPairs> SetUpTable() {
  std::array<uint16_t, 2 * kSetUpPairs> t = uncooled_a::SensorList<kSetUpPairs>(
      std::array<uint16_t, 10>{0x3047, 0x01, 0x304E, 0x0B, 0x304F, 0x24, 0x3062, 0x25, 0x3064, 0x78}, 0x3300);
  // Overwrites the last two pairs, words 286 to 289 of 290, which the list helper filled with
  // placeholders.
  t[t.size() - 4] = 0x3142, t[t.size() - 3] = 0x5F, t[t.size() - 2] = 0x3143, t[t.size() - 1] = 0x00;
  return t;
}
constexpr auto kSetUp11C6 = SetUpTable();
static_assert(kSetUp11C6.size() == 290);

// Line lengths [level][mode] as {USB 3 8-bit, USB 3 deep, USB 2 8-bit, USB 2 deep}.
constexpr uint16_t kLines11C6[3][kModes11C6][4] = {
    {{3900, 7800, 39600, 63000}, {2480, 4960, 25500, 42000}, {2400, 2400, 12000, 18000}, {1620, 1620, 3200, 6400}},
    {{1950, 3900, 19800, 39600}, {1650, 3300, 16800, 33600}, {1200, 1200, 6000, 12000}, {810, 810, 1920, 3840}},
    {{1200, 2400, 12000, 24000}, {1320, 2640, 12900, 25800}, {720, 720, 3300, 6600}, {520, 520, 1500, 3000}}};

// USB 2 settle waits [mode][level] as {8-bit, deep}.
constexpr uint16_t kSettleUsb2[kModes11C6][3][2] = {{{1300, 1800}, {600, 1300}, {500, 900}},
                                                    {{600, 1000}, {600, 900}, {300, 600}},
                                                    {{300, 700}, {300, 300}, {300, 300}},
                                                    {{300, 300}, {300, 300}, {300, 300}}};

// The sensor's wake-up before the analogue set-up (single writes).
constexpr uint16_t kWake11C6[] = {kPause, 50, 0x3000, 0x13, 0x3008, 0x00, 0x3019, 0x00};

// Maps an index outside the table to mode 0, so that the lookups by mode below stay in bounds.
uint8_t ModeOf(uint8_t index) { return index < kModes11C6 ? index : 0; }

// Appends the opening (1) or closing (0) write of 0x302B around a group of writes. It works on the
// caller's list and returns it for chaining.
HwList& Held(HwList& l, bool on) { return l.Fpga(0x302B, on ? 1 : 0); }

}  // namespace

const Row11C6 kCModel11C6{.frame = onboard_isp::CModelFrameRow("CModel11C6"),
                          .windows = {{{136, 0x10, 62, 46, 4, 10}, {128, 0x08, 24, 16, 4, 10}}}};
// own_camera_start selects the separate camera sequence in InitSensor, extra_mode_rows the
// extended tables for modes 0 and 1, and cg_answers_gain = false makes SetConversionGain report
// success whatever the gain write returned.
const Row11C6 kCModel121E{.frame = onboard_isp::CModelFrameRow("CModel121E"),
                          .full_w = 4128,
                          .full_h = 2808,
                          .own_camera_start = true,
                          .extra_mode_rows = true,
                          .windows = {{{88, 0x10, 32, 16, 2, 2}, {128, 0x10, 32, 16, 4, 10}}},
                          .usb3_settle_ms = 400,
                          .cg_answers_gain = false};

// ---- Arithmetic ---------------------------------------------------------------------------

uncooled_a::Timing294a Exposure11C6(uint32_t time_us, uint32_t line_length, uint8_t index, uint32_t window_h) {
  // Stays 0 when the line length is 0, which avoids the division and ends as one line below.
  uint64_t q = 0;
  // The product is formed in 64 bits, and half a line is added so that the division rounds to the
  // nearest: a product of 1060 at line length 300 gives (1060 + 150) / 300 = 4 lines.
  if (line_length != 0) q = (uint64_t(time_us) * kLineClock11C6 + line_length / 2) / line_length;
  // Zero lines and counts that do not fit in 32 bits both become one line.
  const uint32_t lines = q > 0xFFFFFFFFull || q == 0 ? 1 : uint32_t(q);
  // In modes 0 and 1 the base follows the window height, so a smaller region allows a shorter
  // frame: 2808 rows give 1504. Modes 2 and 3 have a fixed base.
  const uint32_t base = ModeOf(index) < 2 ? window_h / 2 + 100 : 1200;
  return uncooled_a::FrameTiming294a(lines, base, 8);
}

// Percent becomes a factor, held at the floor first. In high conversion gain the factor is doubled
// before the lookup, so a change of conversion gain needs a new code even when the requested gain
// stays the same.
Gain11C6 GainOf11C6(uint32_t gain_percent, bool high_cg) {
  double g = GainFloor(double(gain_percent)) * 0.01;
  if (high_cg) g *= 2;
  const StagedInverseCode c = GainCodeOf(kThreeDoublingStages, g);
  return {.code = c.code, .step = uint16_t(c.stage * 0x800)};
}

HwList GainList11C6(const Gain11C6& gain) {
  HwList l;
  Held(l, true).Fpga(0x300A, gain.code & 0xFF).Fpga(0x300B, (gain.code >> 8) & 0xFF);
  // Each stage adds 0x800, so shifting by 11 recovers the stage number as long as the code itself
  // is below 0x800: code 1000 in stage 2 gives (1000 + 4096) >> 11 = 2.
  l.Fpga(0x3012, (uint32_t(gain.code) + gain.step) >> 11);
  return Held(l, false);
}

// Levels above 2 use the row of level 2. The column is 0 or 2 for the link plus 1 for deep
// samples: level 1, mode 2, USB 2, deep reads column 3 and gives 12000.
uint32_t LineLength11C6(uint16_t level, uint8_t index, bool usb3, bool deep) {
  const uint16_t* row = kLines11C6[std::min<uint16_t>(level, 2)][ModeOf(index)];
  return row[(usb3 ? 0 : 2) + (deep ? 1 : 0)];
}

// Splits a line into whole blocks of 512 bytes and a rest in units of 8 bytes; deep samples take
// two bytes, hence the smaller shifts. A started block counts as a full one in the total. For 4128
// x 2808 at 8 bits there are 8 whole blocks and a rest of 4, so 0x5C00 gets 4 * 256 + 8 = 1032 and
// 0x5E00 gets 2808 * 9 = 25272.
HwList TransferBlocks11C6(uint32_t w, uint32_t h, bool deep) {
  const uint32_t rest = deep ? (w >> 2) & 0x3F : (w >> 3) & 0x3F;
  const uint32_t whole = deep ? w >> 8 : w >> 9;
  HwList l;
  l.Fpga(0x5C00, (rest * 256 + whole) & 0xFFFF);
  return l.Fpga(0x5E00, (h * (rest != 0 ? whole + 1 : whole)) & 0xFFFF);
}

uint32_t FullWidth11C6(const Row11C6& row, uint8_t index) {
  // The first entry is only a filler, since mode 0 takes its width from the row.
  constexpr uint16_t kWidths[kModes11C6] = {0, 4096, 2048, 1360};
  const uint8_t m = ModeOf(index);
  return m == 0 ? row.full_w : kWidths[m];
}

uint32_t FullHeight11C6(const Row11C6& row, uint8_t index) {
  constexpr uint16_t kHeights[kModes11C6] = {0, 2160, 1080, 720};
  const uint8_t m = ModeOf(index);
  return m == 0 ? row.full_h : kHeights[m];
}

HwList SensorWindow11C6(const Row11C6& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  const uint8_t m = ModeOf(index);
  // In modes 2 and 3 the mode table has already fixed the sensor's window, and the region is cut
  // out by CameraWindow11C6 instead.
  if (m >= 2) return l;
  const Window11C6& c = row.windows[m];
  const uint32_t h0 = x + 48, h1 = x + w + c.h1_add;
  // Unused rows in units of 4, in unsigned arithmetic: a window taller than the mode would wrap to
  // a huge number. In mode 1 a 1080-row window gives (2160 - 1080) / 4 = 270, sent as 0x0E and
  // 0x01.
  const uint32_t z = (FullHeight11C6(row, m) - h) / 4;  // h never exceeds the mode's height
  l.Fpga(0x3034, 0x00).Fpga(0x3035, 0x01);
  l.Fpga(0x3036, h0 & 0xFF).Fpga(0x3037, (h0 >> 8) & 0x3F);
  l.Fpga(0x3038, h1 & 0xFF).Fpga(0x3039, (h1 >> 8) & 0x3F);
  l.Fpga(0x30DD, 0x01).Fpga(0x30E0, (y / 4) & 0xFF).Fpga(0x30E1, (y / 4 >> 8) & 0xFF);
  l.Fpga(0x30DE, z & 0xFF).Fpga(0x30DF, (z >> 8) & 0x3F).Fpga(0x30E2, 0x00).Fpga(0x312F, c.p);
  l.Fpga(0x3130, (h + c.a) & 0xFF).Fpga(0x3131, ((h + c.a) >> 8) & 0x1F);
  return l.Fpga(0x3132, (h + c.b) & 0xFF).Fpga(0x3133, ((h + c.b) >> 8) & 0x1F);
}

HwList CameraWindow11C6(const Row11C6& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint8_t m = ModeOf(index);
  HwList l;
  l.Fpga(0xA200, (w >> 3) & 0xFFFF).Fpga(0xA400, h & 0xFFFF);
  // The sensor has applied x and y already in these modes, so the camera's origin is constant and
  // the offsets must not be counted again.
  if (m < 2) return l.Fpga(0xA600, row.windows[m].x0).Fpga(0xA800, row.windows[m].y0);
  // Here the camera does the cropping: x = 16 and y = 20 give 16 / 8 + 4 = 6 and 20 + 10 = 30.
  return l.Fpga(0xA600, ((x >> 3) + 4) & 0xFFFF).Fpga(0xA800, (y + 10) & 0xFFFF);
}

RoiRect AlignRoi11C6(const Row11C6& row, const RoiRect& rect, uint8_t index, bool trigger) {
  // No region is offered in trigger mode; the answer is an empty rectangle.
  if (trigger) return {};
  const uint8_t m = ModeOf(index);
  const bool full = m < 2;
  // The steps match the units of the window registers: columns are a multiple of 8 for the
  // camera's width word, rows a multiple of 4 for the sensor's row offset. Modes 0 and 1 also have
  // a minimum size, while modes 2 and 3 only snap to the grid.
  RoiGrid grid{.column_step = full ? 24 : 8, .row_step = 4, .snap_only = !full};
  if (full) grid.min_width = 120, grid.min_height = m == 0 ? 1392 : 1080;
  return AlignRegion(rect, grid, int32_t(FullWidth11C6(row, m)), int32_t(FullHeight11C6(row, m)));
}

uint32_t SettleMs11C6(const Row11C6& row, bool usb3, uint8_t index, uint16_t level, bool deep) {
  if (usb3) return row.usb3_settle_ms;
  // This table is indexed by mode first and level second, the reverse of kLines11C6. Mode 0 at
  // level 0 with deep samples waits 1800 ms.
  return kSettleUsb2[ModeOf(index)][std::min<uint16_t>(level, 2)][deep ? 1 : 0];
}

// Returns a view of one of the constant tables, so the result stays valid after the call. Only
// mode 0 depends on the depth, and modes 2 and 3 are the same for both cameras.
std::span<const uint16_t> ModeTable11C6(const Row11C6& row, uint8_t index, bool deep) {
  switch (ModeOf(index)) {
    case 0:
      if (row.extra_mode_rows) return deep ? std::span<const uint16_t>(kMode0Deep121E) : kMode0Eight121E;
      return deep ? kMode0Deep : kMode0Eight;
    case 1:
      if (row.extra_mode_rows) return kMode1121E;
      return kMode1;
    case 2:
      return kMode2;
    default:
      return kMode3;
  }
}

std::span<const uint16_t> SetUpList11C6() { return kSetUp11C6; }

// ---- Driver -------------------------------------------------------------------------------

CModel11C6::CModel11C6(const Row11C6& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel11C6>(row.frame, model, config, path), m_row(row), m_window_h(row.full_h) {}

CModel11C6::~CModel11C6() = default;

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CModel11C6::InitSensor() {
  // In software trigger mode the sensor starts only inside the trigger.
  if (m_trigger_mode.load(std::memory_order_relaxed) == 1 && !m_trigger_frames) return S_OK;
  const bool deep = PlbIsHighDepth();
  HRESULT hr = S_OK;
  if (m_row.own_camera_start) {
    // This sequence ends with its own 50 ms pause, which is why the wake-up loop after it skips
    // the first pair of kWake11C6.
    const uint16_t camera[] = {kPause, 50, 0xB400, 7, 0x2000, index(), kPause, 10, 0x0200, uint16_t(deep ? 1 : 0),
                               kPause, 50};
    if (FAILED(hr = WriteRegisterList(this, camera, uint32_t(std::size(camera))))) return hr;
    // Each wake-up register is written separately, so one refused write does not keep the
    // following ones from being sent. The other branch sends them as one list, which stops there.
    for (size_t i = 2; i + 1 < std::size(kWake11C6); i += 2) (void)WriteSonyI2C(this, kWake11C6[i], kWake11C6[i + 1]);
  } else {
    // No trailing pause is needed here, because the wake-up list sent next begins with one.
    const uint16_t camera[] = {kPause, 50, 0x2000, index(), kPause, 10, 0x0200, uint16_t(deep ? 1 : 0)};
    if (FAILED(hr = WriteRegisterList(this, camera, uint32_t(std::size(camera))))) return hr;
    // A refused wake-up write ends the wake-up, not the start.
    (void)WriteSonyI2CList(this, kWake11C6, uint32_t(std::size(kWake11C6)));
  }
  (void)PlbApplyBlackLevel();
  (void)WriteSonyI2C(this, 0x3092, PlbGetCG() != 0 ? 1 : 0);
  (void)WriteSonyI2C(this, 0x3033, 0x30);
  (void)WriteSonyI2C(this, 0x303C, 0x01);
  // From here on a refused table ends the start, unlike the single writes before it, whose results
  // are dropped.
  if (FAILED(hr = uncooled_a::SendSonyBulk294a(*this, uncooled_a::kPrologue294a))) return hr;
  win::SleepMs(10);
  for (size_t i = 0; i + 1 < uncooled_a::kWake294a.size(); i += 2)
    (void)WriteSonyI2C(this, uncooled_a::kWake294a[i], uncooled_a::kWake294a[i + 1]);
  if (FAILED(hr = uncooled_a::SendSonyBulk294a(*this, kSetUp11C6))) return hr;
  // Has to come before the exposure below: it stores the window height and the line length that
  // the exposure is computed from. It also leaves the sensor on the mode's full frame.
  WriteResolutionTable();
  (void)SetExpoTimeInternal(100);
  (void)CallExpoProcGain();
  // The stream starts with the short exposure of 100 set just above; the user's exposure is
  // applied only once the sensor has been streaming for 100 ms.
  const auto& stream = uncooled_a::kStream294a;
  if (FAILED(hr = WriteSonyI2CList(this, stream.data(), uint32_t(stream.size())))) return hr;
  win::SleepMs(100);
  (void)CallExpoProcTime();
  // The wait depends on link, mode, speed level and depth, and it blocks the caller, for up to
  // 1800 ms on USB 2.
  win::SleepMs(SettleMs11C6(m_row, Usb3(), index(), uint16_t(m_speed), deep));
  // The fan word comes last and its result is the result of the whole start.
  return WriteRegister(this, 0x0C00, this->m_fan_speed != 0 ? 2 : 0);
}

// Writes 0x3033 with the same value that InitSensor sends before the stream list. Failures are
// dropped, as there is no result to report them in.
void CModel11C6::ShutdownCamera() {
  (void)WriteRegister(this, 0x0C00, 0);
  (void)WriteSonyI2C(this, 0x3033, 0x30);
}

// The start-up streams; the legacy start of the restarts belongs to them.
HRESULT CModel11C6::StartSensor() { return S_OK; }

// Repeats the whole start on an open camera. The region update has to follow InitSensor, which has
// just programmed the full frame. In software trigger mode InitSensor returns at once unless
// m_trigger_frames is set, so only SoftwareTrigger gets the sensor going there. Errors are dropped
// at each step.
void CModel11C6::Restart() {
  (void)InitSensor();
  (void)UpdateRoiSize(*this, 0, 0);
  win::SleepMs(10);
  (void)DdrFlush();
  (void)bLegacyInit(3);
}

// The mode table goes first and the full-frame window after it. Neither result is passed on, so a
// refused table here does not end the start.
void CModel11C6::WriteResolutionTable() {
  (void)uncooled_a::SendSonyBulk294a(*this, ModeTable11C6(m_row, index(), PlbIsHighDepth()));
  (void)SetWindow(FullWidth11C6(m_row, index()), FullHeight11C6(m_row, index()), 0, 0);
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CModel11C6::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint8_t m = ModeOf(index());
  // Stored ahead of the writes because SetExpoTimeInternal reads it for the frame base.
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendSensorPairs(SensorWindow11C6(m_row, m, w, h, x, y));
  (void)SendPairs(CameraWindow11C6(m_row, m, w, h, x, y));
  // Modes 2 and 3 count two window rows as one transfer line, with the same number of pixels in
  // all: 2048 x 1080 at 8 bits is counted as 4096 x 540, giving 8 whole blocks per line and 540 *
  // 8 = 4320 in total.
  const bool deep = PlbIsHighDepth();
  (void)SendPairs(m < 2 ? TransferBlocks11C6(w, h, deep) : TransferBlocks11C6(2 * w, h / 2, deep));
  // Sets the line length again after every window change; of all the writes here only this result
  // reaches the caller.
  return SetSpeed(m_speed, true);
}

// L is stored before the write: the exposure that follows uses it even when it fails.
HRESULT CModel11C6::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength11C6(level, index(), Usb3(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return SendSensorPairs(uncooled_a::LineLengthList294a(l));
}

// The argument is not looked at: the pipeline has switched the format already. In a
// trigger mode the next software trigger starts the sensor with the new depth.
void CModel11C6::SetHighBitDepth(bool /*deep*/) {
  if (Trigger()) return;
  (void)bLegacyInit(0);
  // A full restart is needed because the depth changes the camera's depth word, the mode 0 table,
  // the line length and the transfer blocks together.
  Restart();
}

// ---- Exposure, gain, controls --------------------------------------------------------------

HRESULT CModel11C6::SetExpoTimeInternal(uint32_t time) {
  // Uses the line length and window height last stored, so a speed or window change makes an
  // exposure already sent out of date until this runs again.
  return SendSensorPairs(uncooled_a::ExposureList294a(Exposure11C6(time, line_length(), index(), window_height())));
}

HRESULT CModel11C6::SetExpoGainInternal(uint16_t gain) {
  return SendSensorPairs(GainList11C6(GainOf11C6(gain, PlbGetCG() != 0)));
}

HRESULT CModel11C6::SetConversionGain(int32_t gain) {
  (void)WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
  // The gain is sent again because GainOf11C6 doubles the factor in high conversion gain.
  const HRESULT hr = CallExpoProcGain();
  return m_row.cg_answers_gain ? hr : S_OK;
}

HRESULT CModel11C6::SetBlackLevel(int32_t level) {
  return WriteSonyI2C(this, 0x3042, uncooled_a::BlackLevel294a(uint16_t(level), PlbIsHighDepth()));
}

// Any speed other than 0 writes 2, the same on and off words as at the end of InitSensor.
HRESULT CModel11C6::SetFanSpeed(int32_t speed) { return WriteRegister(this, 0x0C00, speed != 0 ? 2 : 0); }

HRESULT CModel11C6::GetTemperature(int16_t* temperature) {
  return uncooled_a::ReadBoardTenths(*this, temperature);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel11C6::AlignRoi(const RoiRect& rect) { return AlignRoi11C6(m_row, rect, index(), Trigger()); }

void CModel11C6::WriteRoiRegisters(const RoiRect& rect) {
  // The edges must be in order, since the differences below are converted to unsigned values.
  const RoiRect r = RegionOrFrame(rect, FullWidth11C6(m_row, index()), FullHeight11C6(m_row, index()));
  (void)SetWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger ------------------------------------------------------------------------------

void CModel11C6::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerByRestart(true); }

// Delivers the frame first. After a successful read in a trigger mode it also halts the transfer
// and resets the stream, so that one trigger yields one frame. The caller gets the result of the
// read itself; failures of the clean-up do not change it.
int32_t CModel11C6::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  const int32_t r = PlUsb<CModel11C6>::ReadFrame(frame, width, height, stop);
  if (r != 1 || !Trigger()) return r;
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 0 : 1);  // the start-up's value inverted
  (void)bLegacyInit(0);
  (void)ostrel::StreamReset(*this);
  return r;
}

// The count is not looked at: one restart gives the frame.
HRESULT CModel11C6::SoftwareTrigger(uint16_t /*count*/) {
  // Lets InitSensor past its early return in software trigger mode. It has to be set before
  // Restart and cleared after it, otherwise a later restart would start the sensor without a
  // trigger.
  m_trigger_frames = true;
  (void)bLegacyInit(0);
  (void)DdrFlush();
  Restart();
  m_trigger_frames = false;
  return S_OK;
}

}  // namespace ostrel::models::uncooled_b
