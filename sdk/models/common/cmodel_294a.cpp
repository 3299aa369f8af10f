#include "models/common/cmodel_294a.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "base/plbase/plbase.h"
#include "base/sensor/capability.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/vendor_request.h"
#include "models/frame/roi_align.h"
#include "models/common/chip_294a_isp.h"
#include "win/clock.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::Timing294a;
using uncooled_a::WindowRow294a;

namespace {

constexpr uint16_t kWaitRow = 0xFFFF;  // a pause row of the single-write lists: (0xFFFF, ms)

// ---- Sensor tables --------------------------------------------------------------------
// Tables the camera sends in full are verbatim. Of the long ones (the start-up table, T0,
// T2, T4) the rows the driver depends on are verbatim and the rest are placeholder writes
// of 0 from 0x3300 (start-up) or 0x3400 (modes) on, clear of every register the driver
// writes itself (see uncooled_a::SensorList); replace them with the sensor maker's values
// when a real camera is at hand.

// `head`, placeholders up to `kPairs` pairs, then `tail`.
template <size_t kPairs, size_t kHead, size_t kTail>
constexpr std::array<uint16_t, 2 * kPairs> PairTable(const std::array<uint16_t, kHead>& head,
                                                const std::array<uint16_t, kTail>& tail, uint16_t fill) {
  static_assert(kTail % 2 == 0);
  const auto body = uncooled_a::SensorList<kPairs - kTail / 2>(head, fill);
  std::array<uint16_t, 2 * kPairs> t{};
  size_t n = 0;
  for (uint16_t w : body) t[n++] = w;
  for (uint16_t w : tail) t[n++] = w;
  return t;
}

// `table` with the values of the registers in `changes` replaced.
template <size_t kWords>
constexpr std::array<uint16_t, kWords> WithValues(std::array<uint16_t, kWords> table,
                                            std::initializer_list<std::pair<uint16_t, uint16_t>> changes) {
  for (const auto& [reg, value] : changes)
    for (size_t i = 0; i < kWords; i += 2)
      if (table[i] == reg) table[i + 1] = value;
  return table;
}

constexpr auto kSetUpCModel = PairTable<205>(
    std::array<uint16_t, 22>{0x3047, 0x01, 0x304E, 0x0B, 0x304F, 0x2A, 0x3062, 0x25, 0x3064, 0x78, 0x3065,
                             0x33, 0x3067, 0x71, 0x3088, 0x75, 0x308A, 0x09, 0x308B, 0x01, 0x308C, 0x61},
    std::array<uint16_t, 8>{0x3EF6, 0x00, 0x3EF8, 0x10, 0x3EFA, 0x00, 0x3EFC, 0x10}, 0x3300);
static_assert(kSetUpCModel.size() * sizeof(uint16_t) == 820);

constexpr auto kT0 = PairTable<56>(
    std::array<uint16_t, 34>{0x3004, 0x1C, 0x3005, 0x06, 0x3006, 0x00, 0x3007, 0xA7, 0x3047, 0x02, 0x304E, 0x0B,
                             0x3052, 0xEE, 0x3062, 0x25, 0x3064, 0x78, 0x3065, 0x33, 0x3066, 0x64, 0x3067, 0x71,
                             0x3081, 0x00, 0x3084, 0x00, 0x3085, 0x00, 0x3086, 0x00, 0x3087, 0x00},
    std::array<uint16_t, 4>{0x3ED0, 0xF0, 0x3ED1, 0x20}, 0x3400);
constexpr auto kT2 = WithValues(kT0, {{0x3006, 0x02}, {0x3ED0, 0x00}, {0x3ED1, 0x1E}});
constexpr auto kT4 = PairTable<71>(
    std::array<uint16_t, 18>{0x3004, 0x1C, 0x3005, 0x06, 0x3006, 0x00, 0x3007, 0xA7, 0x312F, 0x20, 0x3130, 0x1C,
                             0x3131, 0x11, 0x3132, 0xFC, 0x3133, 0x10},
    std::array<uint16_t, 4>{0x3ED0, 0xF0, 0x3ED1, 0x20}, 0x3400);
constexpr std::array<uint16_t, 48> kT1 = {
    0x3004, 0x00, 0x3005, 0x06, 0x3006, 0x00, 0x3007, 0xA0, 0x3030, 0x77, 0x3068, 0x1A, 0x3069, 0x00, 0x3080, 0x01,
    0x3081, 0x01, 0x30A8, 0x02, 0x357F, 0x0C, 0x3580, 0x0A, 0x3581, 0x08, 0x3583, 0x72, 0x3600, 0x7D, 0x3601, 0x00,
    0x3846, 0x00, 0x3847, 0x00, 0x384A, 0x00, 0x384B, 0x00, 0x3E7E, 0x00, 0x3E7F, 0x08, 0x3ED0, 0x60, 0x3ED1, 0x10};
constexpr std::array<uint16_t, 70> kT3 = {
    0x3004, 0x00, 0x3005, 0x06, 0x3006, 0x02, 0x3007, 0xA0, 0x3030, 0x77, 0x3066, 0x00, 0x3068, 0x1A, 0x3069, 0x00,
    0x3080, 0x00, 0x3081, 0x01, 0x30A8, 0x02, 0x31F5, 0x00, 0x357F, 0x0C, 0x3580, 0x0A, 0x3581, 0x08, 0x3583, 0x72,
    0x3600, 0x90, 0x3601, 0x00, 0x3836, 0x30, 0x3846, 0x00, 0x3847, 0x00, 0x384A, 0x00, 0x384B, 0x00, 0x3A54, 0x00,
    0x3A55, 0x1E, 0x3E84, 0x04, 0x3E85, 0x01, 0x3E86, 0x10, 0x3E87, 0x16, 0x3E9A, 0x09, 0x3E9B, 0x01, 0x3E9C, 0x10,
    0x3E9D, 0x16, 0x3ED0, 0x00, 0x3ED1, 0x1E};
constexpr auto kT5 = WithValues(kT3, {{0x3004, 0x01}, {0x3006, 0x00}, {0x3080, 0x01}, {0x3600, 0x7D}});
// T6 and T7 carry the sensor's fixed window; the processor crops them.
constexpr std::array<uint16_t, 66> kT6 = {
    0x3004, 0x0A, 0x3005, 0x26, 0x3006, 0x00, 0x3007, 0xA1, 0x3030, 0x33, 0x3034, 0x00, 0x3035, 0x01, 0x3036, 0x30,
    0x3037, 0x00, 0x3038, 0x80, 0x3039, 0x10, 0x30E2, 0x03, 0x312F, 0x04, 0x3130, 0x4C, 0x3131, 0x04, 0x3132, 0x48,
    0x3133, 0x04, 0x3068, 0x1A, 0x3069, 0x00, 0x3080, 0x00, 0x3081, 0x00, 0x30A8, 0x02, 0x30DD, 0x00, 0x357F, 0x0C,
    0x3580, 0x0A, 0x3581, 0x08, 0x3583, 0x72, 0x3600, 0x90, 0x3601, 0x00, 0x3846, 0x00, 0x3847, 0x00, 0x384A, 0x00,
    0x384B, 0x00};
constexpr std::array<uint16_t, 66> kT7 = {
    0x3004, 0x4F, 0x3005, 0x35, 0x3006, 0x00, 0x3007, 0xA0, 0x3030, 0x77, 0x3034, 0x00, 0x3035, 0x01, 0x3036, 0x30,
    0x3037, 0x00, 0x3038, 0x80, 0x3039, 0x10, 0x30E2, 0x05, 0x30DD, 0x00, 0x312F, 0x04, 0x3130, 0xE4, 0x3131, 0x02,
    0x3132, 0xE0, 0x3133, 0x02, 0x3068, 0x44, 0x3069, 0x00, 0x3080, 0x00, 0x3081, 0x01, 0x30A8, 0x02, 0x357F, 0x0C,
    0x3580, 0x0A, 0x3581, 0x0A, 0x3583, 0x75, 0x3600, 0x90, 0x3601, 0x00, 0x3846, 0x00, 0x3847, 0x00, 0x384A, 0x00,
    0x384B, 0x00};
static_assert(kT0.size() == 2 * 56 && kT2.size() == 2 * 56 && kT4.size() == 2 * 71);
static_assert(kT3.size() == 2 * 35 && kT5.size() == 2 * 35 && kT6.size() == 2 * 33);

constexpr std::span<const uint16_t> kEightModeTables[] = {kT0, kT1, kT2, kT3, kT4, kT5, kT6, kT7};
constexpr std::span<const uint16_t> kThreeModeTables[] = {kT0, kT1, kT1};

// The sensor's standby before the start-up, each write checked; CModel138E clears the
// black level in a seventh row.
constexpr uint16_t kStandbyCModel[] = {kWaitRow, 50,     0x3000, 0x13, 0x3008, 0x00, 0x3019,
                                       0x00,     0x3033, 0x30,   0x303C, 0x01, 0x3042, 0x00};
constexpr uint32_t kStandbyWordsCModel = 12;

// ---- Member rows ----------------------------------------------------------------------

// The square readouts: the full crop, 2 x 2, and 2 x 2 at twice the window (the processor
// keeps the size asked for).
constexpr std::array<WindowRow294a, kMaxModesCModel294a> SquareWindows(int32_t h0, int32_t h1, int32_t frame,
                                                                       uint16_t p0, uint16_t q0, uint16_t q1,
                                                                       uint16_t q2) {
  return {{
      {.sensor = true, .h_add = h0, .e_add = h0 + 88, .y_div = 8, .z_base = frame, .z_div = 8, .p = 0x20,
       .a_add = 48, .c_add = 16, .a600 = p0, .a800 = q0},
      {.sensor = true, .h_add = h1, .e_add = h1 + 88, .y_div = 4, .y_add = 1, .z_base = frame / 2, .z_div = 4,
       .p = 0x08, .a_add = 54, .c_add = 46, .a600 = 5, .a800 = q1},
      {.sensor = true, .h_add = h1, .e_add = h1 + 88, .y_div = 2, .y_add = 1, .z_base = frame / 4, .z_div = 4,
       .p = 0x08, .a_add = 54, .c_add = 46, .a600 = 1, .a800 = q2, .x_mul = 2, .w_mul = 2, .h_mul = 2},
  }};
}

// The eight modes with CModel1300's own processor offsets (its sensor window is the
// others').
constexpr std::array<WindowRow294a, kMaxModesCModel294a> Windows1300() {
  constexpr std::pair<uint16_t, uint16_t> kOffsets[kMaxModesCModel294a] = {{19, 3},  {7, 8},  {19, 3}, {7, 4},
                                                                           {14, 3}, {9, 10}, {3, 8},  {2, 8}};
  std::array<WindowRow294a, kMaxModesCModel294a> w = uncooled_a::kWindows294a;
  for (size_t i = 0; i < w.size(); ++i) w[i].a600 = kOffsets[i].first, w[i].a800 = kOffsets[i].second;
  return w;
}

constexpr std::array<uint16_t, kMaxModesCModel294a> GridOf(uint16_t g) { return {g, g, g, g, g, g, g, g}; }
// 24 in the sensor-windowed modes, 8 where the processor alone crops.
constexpr std::array<uint16_t, kMaxModesCModel294a> kGrid1300 = {24, 24, 24, 24, 24, 24, 8, 8};
// 96 in the 2 x 2 and cropped full modes, 16 in the others.
constexpr std::array<uint16_t, kMaxModesCModel294a> kGrid1322 = {16, 96, 96, 96, 16, 96, 16, 16};

}  // namespace

const RowCModel294a kCModel1312{.frame = CModelFrameRow("CModel1312"),
                                .modes = 3,
                                .wake_checked = false,
                                .codes = {4, 1},
                                .windows = SquareWindows(1384, 692, 5600, 15, 3, 8, 4),
                                .column_grid = GridOf(24),
                                .min_width = 120,
                                .window_w = 5600,
                                .window_h = 5600};
const RowCModel294a kCModel1324{.frame = CModelFrameRow("CModel1324"),
                                .modes = 3,
                                .second_generation = true,
                                .wake_checked = false,
                                .codes = {2, 8},
                                .caps_bits = 0x28,
                                .caps_from_version = 0x0600,
                                .windows = SquareWindows(1304, 648, 5568, 10, 31, 16, 8),
                                .column_grid = GridOf(96),
                                .min_width = 160,
                                .window_w = 5568,
                                .window_h = 5568};
const RowCModel294a kCModel1300{.frame = CModelFrameRow("CModel1300"),
                                .codes = {4, 1},
                                .windows = Windows1300(),
                                .column_grid = kGrid1300,
                                .min_width = 120,
                                .window_w = 8176,
                                .window_h = 5616};
const RowCModel294a kCModel1322{.frame = CModelFrameRow("CModel1322"),
                                .second_generation = true,
                                .line_to_camera = true,
                                .codes = {2, 8},
                                .caps_bits = 0x28,
                                .caps_from_version = 0x0600,
                                .windows = uncooled_a::kWindows294a,
                                .column_grid = kGrid1322,
                                .window_w = 8176,
                                .window_h = 5616};
const RowCModel294a kCModel138E{.frame = CModelFrameRow("CModel138E"),
                                .second_generation = true,
                                .line_to_camera = true,
                                .own_processor = true,
                                .fixed_margin = true,
                                .codes = {2, 1},
                                .caps_bits = kCapReload | kCapSharpen | kCapDenoise,
                                .windows = uncooled_a::kWindows294a,
                                .column_grid = kGrid1322,
                                .window_w = 8176,
                                .window_h = 5616};

// ---- Arithmetic ---------------------------------------------------------------------------

bool FullReadoutCModel294a(const RowCModel294a& row, uint8_t index) {
  if (row.modes <= 3) return index == 0;
  return uncooled_a::GroupOf294a(index) == uncooled_a::Group294a::kFull;
}

Timing294a ExposureCModel294a(const RowCModel294a& row, uint32_t time_us, uint32_t line_length, uint8_t index,
                              uint32_t window_h) {
  const bool full = FullReadoutCModel294a(row, index);
  const uint32_t margin = full || row.fixed_margin ? 12 : 8;
  uint32_t base = 0;
  if (row.modes <= 3) {
    base = index == 1 ? window_h / 2 + 100 : window_h + 100;
  } else {
    const uncooled_a::Group294a g = uncooled_a::GroupOf294a(index);
    base = g == uncooled_a::Group294a::kFull ? window_h + 100 : g == uncooled_a::Group294a::kHalf ? window_h / 2 + 100
                                                                                                : 1200;
  }
  // (54 t + L / 2) / L in integers is trunc(54 t / L + 0.5); a zero L divides nothing.
  const uint32_t lines = std::max<uint32_t>(uncooled_a::RoundedLines(time_us, kLineClockCModel294a, line_length), 4);
  return uncooled_a::FrameTiming294a(lines, base, margin);
}

GainCModel294a BandedGainCModel294a(const RowCModel294a& row, uint32_t gain_percent, uint8_t index, bool usb3,
                                    uint16_t level, bool deep) {
  const bool fine = FullReadoutCModel294a(row, index);
  const GainOc12 g = GainCodeOc12(gain_percent, fine ? 0.01 : 0.01115);
  GainCModel294a out{.code = g.code, .band = g.step, .fine = uint8_t(fine ? 1 : 0)};
  if (fine && usb3 && level == 2 && !deep) {
    // The gain below 100 % counts as 100 %, as in the code: no negative offset.
    const int32_t over = int32_t(std::max<uint32_t>(gain_percent, 100)) - 100;
    out.offset = uint8_t((4 * (24 * over / 4000)) & 0xFF);
  }
  return out;
}

HwList GainListCModel294a(const RowCModel294a& row, uint32_t gain_percent, uint8_t index, bool usb3,
                          uint16_t level, bool deep) {
  if (row.own_processor) return uncooled_a::GainList294a(gain_percent);
  const GainCModel294a g = BandedGainCModel294a(row, gain_percent, index, usb3, level, deep);
  HwList l;
  l.Fpga(0x302B, 1).Fpga(0x300A, g.code & 0xFF).Fpga(0x300B, g.code >> 8).Fpga(0x3012, g.band);
  return l.Fpga(0x3042, g.offset).Fpga(0x3092, g.fine).Fpga(0x302B, 0);
}

uint32_t LineLengthCModel294a(const RowCModel294a& row, uint16_t level, bool usb3, uint8_t index, bool deep) {
  // The three-mode members' third readout runs the 2 x 2 one at its 8-bit line.
  if (row.modes <= 3 && index >= 2) return uncooled_a::LineLength294a(level, usb3, 1, false);
  return uncooled_a::LineLength294a(level, usb3, index, deep);
}

TransferBlock TransferBlockOf(const RowCModel294a& row) {
  return row.second_generation ? TransferBlock::k1024 : TransferBlock::k512;
}

std::span<const uint16_t> ModeTableCModel294a(const RowCModel294a& row, uint8_t index) {
  if (index >= row.modes) return {};
  return row.modes <= 3 ? kThreeModeTables[index] : kEightModeTables[index];
}

std::span<const uint16_t> SetUpListCModel294a() { return kSetUpCModel; }

HwList SensorWindowCModel294a(const RowCModel294a& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x,
                              uint32_t y) {
  return index < row.modes ? uncooled_a::SensorWindowOf(row.windows[index], w, h, x, y) : HwList{};
}

HwList CameraWindowCModel294a(const RowCModel294a& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x,
                              uint32_t y) {
  return index < row.modes ? uncooled_a::CameraWindowOf(row.windows[index], w, h, x, y) : HwList{};
}

RoiRect AlignRoiCModel294a(const RowCModel294a& row, const RoiRect& rect, uint8_t index, int32_t width,
                           int32_t height) {
  const uint16_t grid = row.column_grid[std::min<uint8_t>(index, kMaxModesCModel294a - 1)];
  return AlignRegion(rect, {.column_step = grid, .row_step = 4, .min_width = row.min_width, .min_height = 64}, width,
                     height);
}

IspStateList IspStateCModel138E(uint16_t version) {
  IspStateList state{};
  if (uint16_t(version - 0x0103) <= 0x0EFC) state.count = 2;  // offsets (0, 0)
  return state;
}

bool IspStateInUse(const IspStateList& state) { return (state.count & 0x7FFF) != 0; }

uint16_t IspEnableCModel138E(const RowCModel294a& row, uint8_t index, uint16_t rule) {
  return FullReadoutCModel294a(row, index) && rule != 0 ? 1 : 0;
}

// ---- Driver -------------------------------------------------------------------------------

CModel294a::CModel294a(const RowCModel294a& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel294a>(row.frame, model, config, path),
      m_row(row),
      m_window_w(row.window_w),
      m_window_h(row.window_h) {}

CModel294a::~CModel294a() = default;

const OstrelResolution& CModel294a::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::size(res) ? index() : 0];
}

void CModel294a::SetIndex(uint8_t resolution) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
}

uint32_t CModel294a::GetCaps() {
  const bool from_version = m_row.caps_from_version == 0 || m_version >= m_row.caps_from_version;
  return CUsb::GetCaps() | (from_version ? m_row.caps_bits : 0u);
}

IspStateList CModel294a::GetIspState() {
  if (m_row.own_processor) return IspStateCModel138E(m_version);
  return CSonyCmos::GetIspState();
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CModel294a::StartSensor() { return S_OK; }

void CModel294a::ShutdownCamera() { (void)WriteSonyI2C(this, 0x3033, 0x30); }

HRESULT CModel294a::InitSensor() {
  const uint16_t camera[] = {kWaitRow, 50, 0x2000, index(), kWaitRow, 10, 0x0200, uint16_t(PlbIsHighDepth() ? 1 : 0)};
  HRESULT hr = S_OK;
  if (FAILED(hr = WriteRegisterList(this, camera, uint32_t(std::size(camera))))) return hr;
  const uint32_t standby = m_row.own_processor ? uint32_t(std::size(kStandbyCModel)) : kStandbyWordsCModel;
  if (FAILED(hr = WriteSonyI2CList(this, kStandbyCModel, standby))) return hr;
  if (FAILED(hr = uncooled_a::SendSonyBulk294a(*this, uncooled_a::kPrologue294a))) return hr;
  win::SleepMs(10);
  const auto& wake = uncooled_a::kWake294a;
  for (size_t i = 0; i + 1 < wake.size(); i += 2) {
    hr = WriteSonyI2C(this, wake[i], wake[i + 1]);
    if (FAILED(hr) && m_row.wake_checked) return hr;
  }
  if (FAILED(hr = uncooled_a::SendSonyBulk294a(*this, kSetUpCModel))) return hr;
  WriteResolutionTable();
  const auto& stream = uncooled_a::kStream294a;
  if (FAILED(hr = WriteSonyI2CList(this, stream.data(), uint32_t(stream.size())))) return hr;
  if (FAILED(hr = SetUpProcessor())) return hr;
  if (m_row.second_generation && FAILED(hr = WriteRegister(this, 0xBE00, 14))) return hr;
  return WriteRegister(this, kIspDoneRegister, 1);
}

HRESULT CModel294a::SetUpProcessor() {
  if (!m_row.own_processor) return IspInitByRule(Port(), Cam::m_config, m_row.codes);
  // CModel138E: off outside the full readouts; demosaic 2 with an ISP state, else 1.
  // The written form leaves 0xEE00 to the start's end (after 0xBE00).
  const uint16_t enable = IspEnableCModel138E(m_row, index(), IspEnableDecision(Cam::m_config));
  const IspCodes codes{m_row.codes.bayer, uint16_t(IspStateInUse(GetIspState()) ? 2 : m_row.codes.demosaic)};
  return IspSetupWritten(Port(), enable, codes, false);
}

void CModel294a::WriteResolutionTable() {
  if (m_row.own_processor) (void)WriteSonyI2C(this, 0x3092, FullReadoutCModel294a(m_row, index()) ? 1 : 0);
  (void)uncooled_a::SendSonyBulk294a(*this, ModeTableCModel294a(m_row, index()));
  const OstrelResolution& r = IndexSize();
  (void)SetWindow(r.width, r.height, 0, 0);
}

// CModel138E keeps the processor out of raw stills where it has an ISP state: only a
// changed readout runs the start again, then the full readouts switch the processor off
// for the still (on again when leaving it) and flush the frame memory. Every other switch
// is a stop and a whole start in the new readout, whose result answers.
HRESULT CModel294a::SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw) {
  if (!m_row.own_processor || raw == 0 || uint16_t(GetIspState().count * 2) < 2) {
    SetIndex(resolution);
    (void)WriteSonyI2C(this, 0x3033, 0x30);
    return InitSensor();
  }
  if (resolution != index()) {
    SetIndex(resolution);
    (void)WriteSonyI2C(this, 0x3033, 0x30);
    (void)InitSensor();
  }
  if (FullReadoutCModel294a(m_row, index())) {
    (void)ostrel::IspEn(Port(), (still ^ 1) != 0);
    (void)DdrFlush();
  }
  return S_OK;
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CModel294a::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  if (index() < m_row.modes) {
    (void)uncooled_a::SendSonyBulk294a(*this, SensorWindowCModel294a(m_row, index(), w, h, x, y));
    (void)SendPairs(CameraWindowCModel294a(m_row, index(), w, h, x, y));
  }
  return SetSpeed(m_speed, true);
}

// L is stored before the writes: the exposure that follows uses it even when they fail.
HRESULT CModel294a::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  WriteTransferBlocks(Port(), TransferBlockOf(m_row), window_width(), window_height(), deep);
  const uint32_t l = LineLengthCModel294a(m_row, level, Usb3(), index(), deep);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = uncooled_a::SendSonyBulk294a(*this, uncooled_a::LineLengthList294a(l));
  if (FAILED(hr)) return hr;
  if (m_row.line_to_camera) (void)WriteRegister(this, 0x8000, uint16_t(l));
  (void)WriteRegister(this, 0x1E00, m_row.second_generation ? 9000 : 6000);
  return CallExpoProcGain();
}

// The deep flag is not looked at: the pipeline has switched the format already.
void CModel294a::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, processor settings ------------------------------------------------------

HRESULT CModel294a::SetExpoTimeInternal(uint32_t time) {
  const Timing294a t = ExposureCModel294a(m_row, time, line_length(), index(), window_height());
  return uncooled_a::SendSonyBulk294a(*this, uncooled_a::ExposureList294a(t));
}

HRESULT CModel294a::SetExpoGainInternal(uint16_t gain) {
  return uncooled_a::SendSonyBulk294a(
      *this, GainListCModel294a(m_row, gain, index(), Usb3(), uint16_t(m_speed), PlbIsHighDepth()));
}

HRESULT CModel294a::GetTemperature(int16_t* temperature) { return GetTemperatureCModel(*this, temperature); }

HRESULT CModel294a::SetRealtime(uint8_t mode) { return uncooled_a::SetDdrRealtimeB600(Port(), mode); }

HRESULT CModel294a::DdrFlush() { return DdrFlushCModel(*this); }

// The first generation has no sharpening or denoise in the camera: the base's answers.
HRESULT CModel294a::SetSharpen(int32_t strength) {
  if (!m_row.second_generation) return CSonyCmos::SetSharpen(strength);
  const uint16_t v = uncooled_a::UsmThreshold294a(uint16_t(strength));
  (void)WriteRegister(this, 0xBC00, v);
  return WriteRegister(this, 0xBD00, v);
}

HRESULT CModel294a::SetDenoise(uint8_t strength) {
  if (!m_row.second_generation) return CSonyCmos::SetDenoise(strength);
  return SendBulkPairs(uncooled_a::DenoiseList294a(strength));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel294a::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = IndexSize();
  return AlignRoiCModel294a(m_row, rect, index(), int32_t(r.width), int32_t(r.height));
}

// All zero, or a region outside the frame: the whole frame of the index. The sensor
// counts columns from the right edge.
void CModel294a::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  (void)SetWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), full.width - uint32_t(g.right),
                  uint32_t(g.top));
}

}  // namespace ostrel::models::onboard_isp
