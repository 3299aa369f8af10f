#include "models/uncooled_b/model_1330.h"

#include <algorithm>
#include <iterator>

#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/roi_align.h"
#include "models/common/chip_294a_isp.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

using uncooled_a::Timing294a;
using uncooled_a::WindowRow294a;

namespace {

constexpr uint16_t kPause1330 = 0xFFFF;  // a pause row of the single-write lists: (0xFFFF, ms)
constexpr uint32_t kLineClock1330 = 54;
constexpr uint32_t kMaxGain1330 = 16000;  // 160 times
constexpr uint16_t kStream13C1 = 0x0A00;  // 13C1's frame count: 0xFFFF runs, 0 holds

// The sensor's standby (T1), sent in one request.
constexpr uint16_t kStandby1330[] = {0x3000, 0x13,   0x3008, 0x00,   0x3019, 0x00,   0x3042,
                                     0x00,   0x3092, 0x00,   0x3033, 0x30,   0x303C, 0x01};

// The register set: the rows the camera names (its head, the two 0x3C00 rows, its
// tail), between them placeholder writes of 0 into 0x3300 on, clear of every register
// the driver writes itself (see uncooled_a::SensorList). Replace them with the sensor
// maker's values when a real camera is at hand.
constexpr std::array<uint16_t, 2 * 145> MakeRegisterSet1330() {
  constexpr uint16_t kHead[] = {0x3047, 0x01,   0x304E, 0x0B,   0x304F, 0x24,   0x3062,
                                0x25,   0x3064, 0x78,   0x3065, 0x33,   0x3067, 0x71,
                                0x3088, 0x75,   0x3C00, 0x01,   0x3C01, 0x01};
  constexpr uint16_t kTail[] = {0x3140, 0x77, 0x3141, 0x00, 0x3142, 0x5F, 0x3143, 0x00};
  std::array<uint16_t, 2 * 145> t{};
  size_t n = 0;
  for (const uint16_t w : kHead) t[n++] = w;
  for (uint16_t reg = 0x3300; n < t.size() - std::size(kTail); ++reg) t[n++] = reg, t[n++] = 0;
  for (const uint16_t w : kTail) t[n++] = w;
  return t;
}
constexpr auto kRegisterSet1330 = MakeRegisterSet1330();
static_assert(kRegisterSet1330[2 * 131 + 20] == 0x3140 && kRegisterSet1330[2 * 130 + 20] == 0x3382);

// Resolution tables B (mode 1), C (mode 3) and D (mode 4); table A (modes 0, 2 and 5)
// is the processor-board camera's 8-bit mode list on the same sensor.
constexpr uint16_t kTable1330B[] = {0x3004, 0x01, 0x3005, 0x06, 0x3006, 0x00, 0x3007, 0xA0,
                                    0x3030, 0x77, 0x3068, 0x1A, 0x3069, 0x00, 0x3080, 0x01,
                                    0x3081, 0x01, 0x30A8, 0x02, 0x357F, 0x0C, 0x3580, 0x0A,
                                    0x3581, 0x08, 0x3583, 0x72, 0x3600, 0x7D, 0x3601, 0x00,
                                    0x3846, 0x00, 0x3847, 0x00, 0x384A, 0x00, 0x384B, 0x00};
constexpr uint16_t kTable1330C[] = {
    0x3004, 0x0A,   0x3005, 0x26,   0x3006, 0x00,   0x3007, 0xA1,   0x3030, 0x33,   0x3034,
    0x00,   0x3035, 0x01,   0x3036, 0x30,   0x3037, 0x00,   0x3038, 0x80,   0x3039, 0x10,
    0x30E2, 0x03,   0x312F, 0x04,   0x3130, 0x4C,   0x3131, 0x04,   0x3132, 0x48,   0x3133,
    0x04,   0x3068, 0x1A,   0x3069, 0x00,   0x3080, 0x00,   0x3081, 0x00,   0x30A8, 0x02,
    0x357F, 0x0C,   0x3580, 0x0A,   0x3581, 0x08,   0x3583, 0x72,   0x3600, 0x90,   0x3601,
    0x00,   0x3846, 0x00,   0x3847, 0x00,   0x384A, 0x00,   0x384B, 0x00};
constexpr uint16_t kTable1330D[] = {
    0x3004, 0x4F,   0x3005, 0x35,   0x3006, 0x00,   0x3007, 0xA0,   0x3030, 0x77,   0x3034,
    0x00,   0x3035, 0x01,   0x3036, 0x30,   0x3037, 0x00,   0x3038, 0x80,   0x3039, 0x10,
    0x30E2, 0x05,   0x312F, 0x04,   0x3130, 0xE4,   0x3131, 0x02,   0x3132, 0xE0,   0x3133,
    0x02,   0x3068, 0x44,   0x3069, 0x00,   0x3080, 0x00,   0x3081, 0x01,   0x30A8, 0x02,
    0x357F, 0x0C,   0x3580, 0x0A,   0x3581, 0x0A,   0x3583, 0x75,   0x3600, 0x90,   0x3601,
    0x00,   0x3846, 0x00,   0x3847, 0x00,   0x384A, 0x00,   0x384B, 0x00};
static_assert(std::size(kTable1330B) == 40 &&
              std::size(kTable1330C) == 64 && std::size(kTable1330D) == 64);

// 13C1 switches the sensor's window off in the binned modes.
constexpr uint16_t kBinnedWindowOff13C1[] = {0x3035, 0x00,   0x30DD, 0x00,   0x312F,
                                             0x04,   0x30E0, 0x00,   0x30E1, 0x00};

// Line lengths [level][USB 3, USB 2][column] as {8 bits, deep}; columns: modes 0, 2, 5;
// mode 1; mode 3; mode 4.
struct LinePair1330 {
  uint16_t normal, deep;
};
constexpr LinePair1330 kLines1330[3][2][4] = {
    {{{3900, 7800}, {2480, 4960}, {2400, 2400}, {1620, 1620}},
     {{39600, 63000}, {25500, 42000}, {12000, 18000}, {3200, 6400}}},
    {{{1950, 3900}, {1650, 3300}, {1200, 1200}, {810, 810}},
     {{19800, 39600}, {16800, 33600}, {6000, 12000}, {1920, 3840}}},
    {{{1200, 2400}, {1320, 2640}, {720, 720}, {520, 520}},
     {{12000, 24000}, {12900, 25800}, {3300, 6600}, {1500, 3000}}}};
constexpr uint8_t LineColumn1330(uint8_t mode) {
  constexpr uint8_t kColumn[kModes1330] = {0, 1, 0, 2, 3, 0};
  return mode < kModes1330 ? kColumn[mode] : 0;
}

// The window rows: modes 0 and 2 (2 offsets the window by 480 columns and 352 rows),
// mode 1, the binned modes' crop, and mode 5, which counts columns and rows twice.
constexpr WindowRow294a FullWindow1330(int32_t h_add, int32_t e_add, int32_t y_add, int32_t z_base,
                                       uint16_t a600, uint16_t a800) {
  return {.sensor = true,
          .h_add = h_add,
          .e_add = e_add,
          .y_div = 4,
          .y_add = y_add,
          .z_base = z_base,
          .z_div = 4,
          .p = 0x10,
          .a_add = 62,
          .c_add = 46,
          .a600 = a600,
          .a800 = a800};
}
constexpr WindowRow294a CentreWindow1330(uint16_t a600, uint16_t a800) {
  return {.sensor = true,
          .h_add = 48,
          .e_add = 128,
          .y_div = 4,
          .z_base = 2160,
          .z_div = 4,
          .p = 0x08,
          .a_add = 24,
          .c_add = 16,
          .a600 = a600,
          .a800 = a800};
}
constexpr WindowRow294a BinnedWindow1330(uint16_t a600, uint16_t a800) {
  return {.sensor = false, .a600 = a600, .a800 = a800};
}
constexpr WindowRow294a HalfWindow1330(uint16_t a600, uint16_t a800) {
  return {.sensor = true,
          .h_add = 48,
          .e_add = 136,
          .y_div = 2,
          .z_base = 1404,
          .z_div = 4,
          .p = 0x10,
          .a_add = 62,
          .c_add = 46,
          .a600 = a600,
          .a800 = a800,
          .x_mul = 2,
          .w_mul = 2,
          .h_mul = 2};
}
constexpr std::array<WindowRow294a, kModes1330> Windows1330(uint32_t full_height, uint16_t a600,
                                                            uint16_t a800, uint16_t binned_a600,
                                                            uint16_t binned_a800,
                                                            uint16_t half_a600,
                                                            uint16_t half_a800) {
  const int32_t z = int32_t(full_height);
  return {FullWindow1330(48, 136, 0, z, a600, a800),   CentreWindow1330(a600, a800),
          FullWindow1330(528, 616, 88, z, a600, a800), BinnedWindow1330(binned_a600, binned_a800),
          BinnedWindow1330(binned_a600, binned_a800),  HalfWindow1330(half_a600, half_a800)};
}

constexpr uint8_t kModes01And5_1330 = 0b100011;

// Versions from 0x0300 (below 0x1000) take the 60- or 68-byte trailer and the 0xEE00
// word; 11E4's crop codes change from 0x0500.
constexpr bool VersionInRange1330(uint16_t version, uint16_t from) {
  return version >= from && version <= 0x0FFF;
}

}  // namespace

const Row1330 kCModel1330{.frame = onboard_isp::CModelFrameRow("CModel1330"),
                          .modes = 6,
                          .initial_height = 2808,
                          .windows = Windows1330(2808, 6, 9, 6, 9, 3, 3),
                          .wide_modes = kModes01And5_1330,
                          .isp = {2, 4}};
const Row1330 kCModel13C1{.frame = onboard_isp::CModelFrameRow("CModel13C1"),
                          .modes = 6,
                          .initial_height = 2808,
                          .windows = Windows1330(2808, 6, 14, 4, 12, 4, 6),
                          .wide_modes = 0,
                          .wide_step = 16,
                          .narrow_step = 16,
                          .min_width = 128,
                          .fpga_frame = true,
                          .isp = {4, 4},
                          .stream_3033 = 0x10,
                          .stream_3017 = 0xAB};
const Row1330 kCModel11E4{.frame = onboard_isp::CModelFrameRow("CModel11E4"),
                          .modes = 5,
                          .initial_height = 2778,
                          .windows = Windows1330(2778, 6, 9, 6, 9, 3, 3),
                          .wide_modes = 0b000011,
                          .late_crop = true,
                          .isp = {2, 4}};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t Lines1330(uint32_t time_us, uint32_t line_length) {
  if (line_length == 0) return 1;
  const uint64_t e = (uint64_t(time_us) * kLineClock1330 + line_length / 2) / line_length;
  return e == 0 || e > 0xFFFFFFFFu ? 1 : uint32_t(e);
}

uint32_t BaseFrame1330(uint8_t mode, uint32_t window_height) {
  if (mode <= 2) return window_height / 2 + 100;
  if (mode == 5) return window_height + 100;
  return 1200;
}

Timing294a Exposure1330(const Row1330& row, uint32_t time_us, uint32_t line_length, uint8_t mode,
                        uint32_t window_height) {
  const uint32_t lines = Lines1330(time_us, line_length);
  const uint32_t base = BaseFrame1330(mode, window_height);
  if (!row.fpga_frame) return uncooled_a::FrameTiming294a(lines, base, 8);
  const uncooled_a::ShutterTiming c = uncooled_a::CountBackLines(lines, base, 8);
  return {.lines = lines, .frame = c.frame, .shutter = c.shutter};
}

// x = min(g x 0.01, 160) is the law over min(g, 16000).
HwList GainList1330(uint32_t gain_percent) {
  return onboard_isp::GainListOc12(std::min(gain_percent, kMaxGain1330));
}

uint32_t LineLength1330(uint16_t level, bool usb3, uint8_t mode, bool deep) {
  const LinePair1330& p =
      kLines1330[std::min<uint16_t>(level, 2)][usb3 ? 0 : 1][LineColumn1330(mode)];
  return deep ? p.deep : p.normal;
}

HwList TransferBlocks13C1(uint32_t width, uint32_t height, bool deep) {
  const uint32_t shift = deep ? 9 : 10;  // pixels per 1024-byte block
  uint32_t n = width >> shift;
  const uint32_t r = width & ((1u << shift) - 1);
  const uint32_t word = ((deep ? r >> 3 : r >> 4) << 8) + n;
  if (r >= (deep ? 4u : 8u)) ++n;
  const uint32_t blocks = height * n;
  HwList l;
  return l.Fpga(0x5A00, word & 0xFFFF).Fpga(0x5C00, blocks & 0xFFFF).Fpga(0x5E00, blocks >> 16);
}

uint32_t SettleMs1330(bool usb3, uint8_t mode, uint16_t level, bool deep) {
  if (usb3) return 300;
  // [mode 0, 1][speed] as {8 bits, deep}.
  constexpr LinePair1330 kSettle[2][3] = {{{1300, 1800}, {600, 1300}, {500, 900}},
                                          {{600, 1000}, {600, 900}, {300, 600}}};
  if (mode <= 1 && level <= 2)
    return deep ? kSettle[mode][level].deep : kSettle[mode][level].normal;
  if (mode == 3 && level == 0) return deep ? 700 : 300;
  return 300;
}

std::span<const uint16_t> ResolutionTable1330(uint8_t mode) {
  switch (mode) {
    case 0:
    case 2:
    case 5:
      return onboard_isp::ModeListOc12(0, false);
    case 1:
      return kTable1330B;
    case 3:
      return kTable1330C;
    case 4:
      return kTable1330D;
    default:
      return {};
  }
}

std::span<const uint16_t> RegisterSet1330() {
  return kRegisterSet1330;
}

HwList SensorWindow1330(const Row1330& row, uint8_t mode, uint32_t w, uint32_t h, uint32_t x,
                        uint32_t y) {
  if (mode >= row.modes) return HwList{};
  const WindowRow294a& r = row.windows[mode];
  if (r.sensor) return uncooled_a::SensorWindowOf(r, w, h, x, y);
  HwList l;
  if (row.fpga_frame)
    for (size_t i = 0; i < std::size(kBinnedWindowOff13C1); i += 2)
      l.Fpga(kBinnedWindowOff13C1[i], kBinnedWindowOff13C1[i + 1]);
  return l;
}

HwList CameraWindow1330(const Row1330& row, uint16_t version, uint8_t mode, uint32_t w, uint32_t h,
                        uint32_t x, uint32_t y) {
  if (mode >= row.modes) return HwList{};
  WindowRow294a r = row.windows[mode];
  const bool late = row.late_crop && VersionInRange1330(version, 0x0500);
  if (!late) return uncooled_a::CameraWindowOf(r, w, h, x, y);
  if (r.sensor) {
    if (mode != 1) r.a800 = 15;
    return uncooled_a::CameraWindowOf(r, w, h, x, y);
  }
  // The binned crop: the row word before the column word.
  HwList l;
  l.Fpga(0xA200, (w / 4) & 0xFFFF).Fpga(0xA400, h & 0xFFFF).Fpga(0xA800, (y + r.a800) & 0xFFFF);
  return l.Fpga(0xA600, (x / 4 + 3) & 0xFFFF);
}

RoiRect AlignRoi1330(const Row1330& row, const RoiRect& rect, uint8_t mode, int32_t width,
                     int32_t height) {
  const bool wide = mode < 8 && (row.wide_modes >> mode & 1) != 0;
  const bool sized = mode <= 2 || mode == 5;
  const RoiGrid grid{.column_step = wide ? row.wide_step : row.narrow_step,
                     .row_step = 4,
                     .min_width = row.min_width,
                     .min_height = mode == 1 ? 1080 : 1392,
                     .snap_only = !sized};
  return AlignRegion(rect, grid, width, height);
}

// ---- Driver -------------------------------------------------------------------------------

CModel1330::CModel1330(const Row1330& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : uncooled_a::UncooledModel<CModel1330>(row.frame, model, config, path),
      m_row(row),
      m_window_h(row.initial_height) {}

CModel1330::~CModel1330() = default;

const OstrelResolution& CModel1330::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::min<size_t>(std::size(res), m_row.modes) ? index() : 0];
}

HRESULT CModel1330::WriteEach(const HwList& list) {
  HRESULT hr = S_OK;
  for (const HwTriple& t : list.triples()) hr = WriteRegister(this, t.reg, uint16_t(t.value));
  return hr;
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CModel1330::InitSensor() {
  const bool deep = PlbIsHighDepth();
  const uint16_t rows[] = {kPause1330, 50, 0x2000, index(),
                           kPause1330, 10, 0x0200, uint16_t(deep ? 1 : 0),
                           kPause1330, 50};
  HRESULT hr = S_OK;
  if (FAILED(hr = WriteRegisterList(this, rows, uint32_t(std::size(rows))))) return hr;
  if (FAILED(hr = SendSonyBulk(kStandby1330))) return hr;
  if (FAILED(hr = SendSonyBulk(uncooled_a::kPrologue294a))) return hr;
  win::SleepMs(10);
  for (size_t i = 0; i < uncooled_a::kWake294a.size(); i += 2)
    (void)WriteSonyI2C(this, uncooled_a::kWake294a[i], uncooled_a::kWake294a[i + 1]);
  if (FAILED(hr = SendSonyBulk(kRegisterSet1330))) return hr;
  WriteResolutionTable();
  (void)SetExpoTimeInternal(100);
  (void)CallExpoProcGain();
  std::array<uint16_t, 16> stream = uncooled_a::kStream294a;
  stream[13] = m_row.stream_3033;
  stream[15] = m_row.stream_3017;
  if (FAILED(hr = WriteSonyI2CList(this, stream.data(), uint32_t(stream.size())))) return hr;
  if (FAILED(hr = onboard_isp::IspInitByRule(Port(), Cam::m_config, m_row.isp))) return hr;
  win::SleepMs(100);
  (void)CallExpoProcTime();
  win::SleepMs(SettleMs1330(Usb3(), index(), m_speed, deep));
  if (m_row.fpga_frame && FAILED(hr = StartStream())) return hr;
  if (VersionInRange1330(m_version, 0x0300)) (void)WriteRegister(this, 0xEE00, 1);
  return S_OK;
}

HRESULT CModel1330::StartStream() {
  HRESULT hr = S_OK;
  if (!Trigger()) return WriteRegister(this, kStream13C1, 0xFFFF);
  if (FAILED(hr = bLegacyInit(0))) return hr;
  if (FAILED(hr = WriteRegister(this, kStream13C1, 0xFFFF))) return hr;
  win::SleepMs(200);
  (void)TriggerFrames(0);
  win::SleepMs(20);
  (void)Port().StreamReset();
  (void)DdrFlush();
  win::SleepMs(30);
  return bLegacyInit(3);
}

HRESULT CModel1330::StartSensor() {
  return S_OK;
}

void CModel1330::ShutdownCamera() {
  (void)WriteSonyI2C(this, 0x3033, 0x30);
}

// 1330 and 11E4 restart the sensor in the new mode; 13C1 holds the stream, flushes and
// switches the mode's table inside the sensor's standby.
HRESULT CModel1330::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  if (!m_row.fpga_frame) {
    (void)WriteSonyI2C(this, 0x3033, 0x30);
    return InitSensor();
  }
  (void)WriteRegister(this, kStream13C1, 0);
  (void)DdrFlush();
  (void)WriteSonyI2C(this, 0x3000, 0x01);
  WriteResolutionTable();
  (void)CallExpoProcGain();
  (void)WriteSonyI2C(this, 0x3000, 0x00);
  win::SleepMs(50);
  return WriteRegister(this, kStream13C1, 0xFFFF);
}

void CModel1330::WriteResolutionTable() {
  const uint8_t mode = index();
  if (m_row.fpga_frame) {
    const uint16_t b = mode == 5 ? 2 : 0;
    (void)WriteRegister(this, 0xAA00, b);
    (void)WriteRegister(this, 0xAC00, b);
    (void)WriteRegister(this, 0x2000, mode);
  }
  (void)SendSonyBulk(ResolutionTable1330(mode < m_row.modes ? mode : 0xFF));
  if (!m_row.fpga_frame && mode == 5) {
    (void)WriteRegister(this, 0xAA00, 2);
    (void)WriteRegister(this, 0xAC00, 2);
  }
  const OstrelResolution& r = IndexSize();
  (void)WriteWindow(r.width, r.height, 0, 0);
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CModel1330::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_h.store(h, std::memory_order_relaxed);
  if (m_row.fpga_frame) m_window_w.store(w, std::memory_order_relaxed);
  (void)SendSonyBulk(SensorWindow1330(m_row, index(), w, h, x, y));
  (void)WriteEach(CameraWindow1330(m_row, m_version, index(), w, h, x, y));
  return SetSpeed(m_speed, true);
}

// L is stored before the writes: the exposure that follows uses it even when they fail.
HRESULT CModel1330::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  const uint8_t mode = index();
  if (m_row.fpga_frame) (void)WriteEach(TransferBlocks13C1(window_width(), window_height(), deep));
  const uint32_t l = LineLength1330(level, Usb3(), mode, deep);
  m_line_length.store(l, std::memory_order_relaxed);
  if (!m_row.fpga_frame) return SendSonyBulk(uncooled_a::LineLengthList294a(l));
  (void)WriteRegister(this, 0x8000, uint16_t(l));
  // The sensor runs its fastest line; the FPGA paces the frame.
  return SendSonyBulk(uncooled_a::LineLengthList294a(LineLength1330(2, true, mode, deep)));
}

void CModel1330::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, temperature ------------------------------------------------------------

HRESULT CModel1330::SetExpoTimeInternal(uint32_t time) {
  const Timing294a t = Exposure1330(m_row, time, line_length(), index(), window_height());
  if (!m_row.fpga_frame) return SendSonyBulk(uncooled_a::ExposureList294a(t));
  (void)WriteRegister(this, 0x4000, uint16_t(t.frame >> 16));
  (void)WriteRegister(this, 0x5000, uint16_t(t.frame));
  return SendSonyBulk(Shutter13C1(t.shutter));
}

HRESULT CModel1330::SetExpoGainInternal(uint16_t gain) {
  return SendSonyBulk(GainList1330(gain));
}

HRESULT CModel1330::GetTemperature(int16_t* temperature) {
  return uncooled_a::ReadBoardTenths(*this, temperature);
}

// ---- Trigger (13C1) ---------------------------------------------------------------------------

HRESULT CModel1330::TriggerFrames(uint16_t n) {
  HRESULT hr = S_OK;
  if (n == 0xFFFF) return WriteRegister(this, kStream13C1, 0xFFFF);
  if (n != 0) {
    if (FAILED(hr = WriteRegister(this, kStream13C1, 0))) return hr;
    return WriteRegister(this, kStream13C1, n);
  }
  if (FAILED(hr = bLegacyInit(0))) return hr;
  win::SleepMs(10);
  if (FAILED(hr = WriteRegister(this, kStream13C1, 0))) return hr;
  if (FAILED(hr = bLegacyInit(3))) return hr;
  win::SleepMs(10);
  return S_OK;
}

// The cameras without a trigger input keep the base's answers.
HRESULT CModel1330::SoftwareTrigger(uint16_t count) {
  if (!m_row.fpga_frame) return cooled_a::CooledModel<CModel1330>::SoftwareTrigger(count);
  return TriggerFrames(count);
}

void CModel1330::SetTriggerMode(uint8_t mode) {
  cooled_a::CooledModel<CModel1330>::SetTriggerMode(mode);
  if (!m_row.fpga_frame) return;
  (void)TriggerFrames(Trigger() ? 0 : 0xFFFF);
  win::SleepMs(20);
  (void)Port().StreamReset();
  (void)DdrFlush();
  win::SleepMs(30);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel1330::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = IndexSize();
  return AlignRoi1330(m_row, rect, index(), int32_t(r.width), int32_t(r.height));
}

// All zero, or a region outside the frame: the whole frame of the mode.
void CModel1330::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  (void)WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left),
                    uint32_t(g.top));
}

}  // namespace ostrel::models::uncooled_b
