#include "models/common/chip_294a_isp.h"

#include <algorithm>
#include <iterator>

#include "base/sensor/capability.h"
#include "base/usb/vendor_request.h"
#include "models/common/open_forms.h"
#include "models/common/sensor_2992.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::Timing294a;
using uncooled_a::WindowRow294a;

namespace {

constexpr uint16_t kPause = 0xFFFF;  // a pause row of the single-write lists: (0xFFFF, ms)

// No version range: the 68-byte trailer and 0xEE00 at every version word; Bayer and
// demosaic code 1.
constexpr ProcessorRow kProcessorOc12{.ranged = false, .codes = {1, 1}, .trailer_length = 68, .clock_mhz = 100.0};
constexpr IspTrailerRows kTrailersOc12 = IspTrailers(kProcessorOc12);

// The window rows of the three readouts: the binned ones count the offset twice or four
// times and index 2 the width and rows twice.
constexpr std::array<WindowRow294a, kModesOc12> kWindowsOc12 = {{
    {.sensor = true, .h_add = 460, .e_add = 548, .y_div = 4, .z_base = 2800, .z_div = 4, .p = 0x08, .a_add = 54,
     .c_add = 46, .a600 = 5, .a800 = 8},
    {.sensor = true, .h_add = 420, .e_add = 1908, .y_div = 4, .z_base = 1376, .z_div = 4, .p = 0x04, .a_add = 50,
     .c_add = 46, .a600 = 6, .a800 = 6, .x_mul = 2, .e2 = 4},
    {.sensor = true, .h_add = 420, .e_add = 1908, .y_div = 2, .z_base = 688, .z_div = 4, .p = 0x04, .a_add = 50,
     .c_add = 46, .a600 = 1, .a800 = 2, .x_mul = 4, .w_mul = 2, .h_mul = 2, .e2 = 4},
}};

// The set-up list: the pairs the camera sends first, then placeholders into 0x3300 on
// (clear of every register the driver writes itself; see uncooled_a::SensorList).
constexpr auto kSetUpOc12 = uncooled_a::SensorList<145>(
    std::array<uint16_t, 24>{0x3047, 0x01, 0x304E, 0x0B, 0x304F, 0x24, 0x3062, 0x25, 0x3064, 0x78, 0x3065, 0x33,
                             0x3067, 0x71, 0x3088, 0x75, 0x308A, 0x09, 0x308B, 0x01, 0x308C, 0x61, 0x3146, 0x00},
    0x3300);
static_assert(kSetUpOc12.size() * sizeof(uint16_t) == 580);

// The readout lists: index 0 at 8 bits (A) and deep (B), the binned indices (C).
using ModeList = std::array<uint16_t, 40>;
constexpr ModeList kModeA = {0x3004, 0x00, 0x3005, 0x06, 0x3006, 0x02, 0x3007, 0xA0, 0x3030, 0x77, 0x3068, 0x1A,
                             0x3069, 0x00, 0x3080, 0x01, 0x3081, 0x01, 0x30A8, 0x02, 0x357F, 0x0C, 0x3580, 0x0A,
                             0x3581, 0x08, 0x3583, 0x72, 0x3600, 0x7D, 0x3601, 0x00, 0x3846, 0x00, 0x3847, 0x00,
                             0x384A, 0x00, 0x384B, 0x00};
constexpr ModeList kModeB = {0x3004, 0x00, 0x3005, 0x0B, 0x3006, 0x02, 0x3007, 0xA0, 0x3030, 0x77, 0x3068, 0x44,
                             0x3069, 0x00, 0x3080, 0x00, 0x3081, 0x01, 0x30A8, 0x03, 0x357F, 0x0A, 0x3580, 0x09,
                             0x3581, 0x07, 0x3583, 0x51, 0x3600, 0x90, 0x3601, 0x00, 0x3846, 0x00, 0x3847, 0x00,
                             0x384A, 0x00, 0x384B, 0x00};
constexpr ModeList kModeC = {0x3004, 0x0C, 0x3005, 0x41, 0x3006, 0x02, 0x3007, 0xA0, 0x3030, 0x77, 0x3068, 0x44,
                             0x3069, 0x00, 0x3080, 0x00, 0x3081, 0x01, 0x30A8, 0x02, 0x357F, 0x0C, 0x3580, 0x0A,
                             0x3581, 0x0A, 0x3583, 0x75, 0x3600, 0x90, 0x3601, 0x00, 0x3846, 0x00, 0x3847, 0x00,
                             0x384A, 0x00, 0x384B, 0x00};

// The sensor's standby: Ua28's with the black level cleared.
constexpr uint16_t kStandbyOc12[] = {kPause, 50,     0x3000, 0x13, 0x3008, 0x00, 0x3019,
                                     0x00,   0x3042, 0x00,   0x3033, 0x30, 0x303C, 0x01};

// Line lengths [level][USB 3, other][index] as {8 bits, deep}.
struct LinePair {
  uint16_t normal, deep;
};
constexpr LinePair kLinesOc12[3][2][kModesOc12] = {
    {{{2400, 3520}, {1040, 2080}, {1040, 1040}}, {{24000, 35200}, {10400, 20800}, {10400, 10400}}},
    {{{1560, 2340}, {692, 1384}, {692, 692}}, {{15600, 23400}, {6920, 13840}, {6920, 6920}}},
    {{{1200, 1760}, {520, 1040}, {520, 520}}, {{12000, 17600}, {5200, 10400}, {5200, 5200}}}};
constexpr uint32_t kFastLineOc12 = 736;

// The camera's word after a line-length change.
constexpr uint16_t kLineDoneOc12 = 6000;

}  // namespace

const RowOc12 kOc12{.frame = IspFrameRow("Oc12", 0x1314, 0x1315, uncooled_a::kChipId294a, kTrailersOc12,
                                         &uncooled_b::kOpenUsb485A),
                    .processor = kProcessorOc12,
                    .windows = kWindowsOc12};

// ---- Arithmetic ---------------------------------------------------------------------------

Timing294a ExposureOc12(uint32_t time_us, uint32_t line_length, uint8_t index, uint32_t window_h) {
  // (54 t + L / 2) / L in integers is trunc(54 t / L + 0.5): L / 2 only rounds when L is odd.
  const uint32_t lines = std::max<uint32_t>(uncooled_a::RoundedLines(time_us, kLineClockOc12, line_length), 4);
  const uint32_t base = index == 2 ? window_h : window_h / 2;
  return uncooled_a::FrameTiming294a(lines, base + 52, 8);
}

GainOc12 GainCodeOc12(uint32_t gain_percent, double factor) {
  const StagedInverseCode c = GainCodeOf(StagedInverseGain{.cap = 0, .stages = 3}, GainFloor(double(gain_percent)) * factor);
  return {.step = c.stage, .code = c.code};
}

HwList GainListOc12(uint32_t gain_percent) {
  const GainOc12 g = GainCodeOc12(gain_percent);
  HwList l;
  l.Fpga(0x302B, 1).Fpga(0x300A, g.code & 0xFF).Fpga(0x300B, g.code >> 8).Fpga(0x3012, g.step);
  return l.Fpga(0x302B, 0);
}

uint32_t LineLengthOc12(uint16_t level, bool usb3, uint8_t index, bool deep) {
  if (level > 2) return kFastLineOc12;
  const LinePair& p = kLinesOc12[level][usb3 ? 0 : 1][std::min<uint8_t>(index, kModesOc12 - 1)];
  return deep ? p.deep : p.normal;
}

HwList LinePackingOc12(uint16_t version, uint32_t w, uint32_t h, bool deep) {
  if (version < kWidePackingOc12) return uncooled_a::LinePackingList294a(w, h, deep, 3, 0xFF);
  return uncooled_a::LinePackingList294a(w, h, deep);
}

std::span<const uint16_t> ModeListOc12(uint8_t index, bool deep) {
  if (index != 0) return kModeC;
  return deep ? kModeB : kModeA;
}

HwList SensorWindowOc12(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return index < kModesOc12 ? uncooled_a::SensorWindowOf(kWindowsOc12[index], w, h, x, y) : HwList{};
}

HwList CameraWindowOc12(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return index < kModesOc12 ? uncooled_a::CameraWindowOf(kWindowsOc12[index], w, h, x, y) : HwList{};
}

RoiRect AlignRoiOc12(const RoiRect& rect, int32_t width, int32_t height) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 160, .min_height = 64}, width, height);
}

std::span<const uint16_t> SetUpListOc12() { return kSetUpOc12; }

// ---- Driver -------------------------------------------------------------------------------

COc12::COc12(const RowOc12& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<COc12>(row.frame, model, config, path), m_row(row) {}

COc12::~COc12() = default;

const OstrelResolution& COc12::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::size(res) ? index() : 0];
}

uint32_t COc12::GetCaps() { return CUsb::GetCaps() | kCapReload; }

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT COc12::InitSensor() { return PowerUpSensor(); }

HRESULT COc12::StartSensor() { return S_OK; }

void COc12::ShutdownCamera() { (void)WriteSonyI2C(this, 0x3033, 0x30); }

HRESULT COc12::PowerUpSensor() {
  const uint16_t camera[] = {kPause, 50, 0x2000, index(), kPause, 10, 0x0200, uint16_t(PlbIsHighDepth() ? 1 : 0)};
  HRESULT hr = S_OK;
  if (FAILED(hr = WriteRegisterList(this, camera, uint32_t(std::size(camera))))) return hr;
  if (FAILED(hr = WriteSonyI2CList(this, kStandbyOc12, uint32_t(std::size(kStandbyOc12))))) return hr;
  if (FAILED(hr = uncooled_a::SendSonyBulk294a(*this, uncooled_a::kPrologue294a))) return hr;
  win::SleepMs(10);
  // Out of standby: each write tried, none answered.
  for (size_t i = 0; i + 1 < uncooled_a::kWake294a.size(); i += 2)
    (void)WriteSonyI2C(this, uncooled_a::kWake294a[i], uncooled_a::kWake294a[i + 1]);
  if (FAILED(hr = uncooled_a::SendSonyBulk294a(*this, kSetUpOc12))) return hr;
  WriteReadoutMode();
  const auto& stream = uncooled_a::kStream294a;
  if (FAILED(hr = WriteSonyI2CList(this, stream.data(), uint32_t(stream.size())))) return hr;
  return IspSetupStandard(Port(), IspEnableDecision(Cam::m_config), m_row.processor.codes, true);
}

void COc12::WriteReadoutMode() {
  (void)uncooled_a::SendSonyBulk294a(*this, ModeListOc12(index(), PlbIsHighDepth()));
  const OstrelResolution& r = IndexSize();
  WriteWindow(r.width, r.height, 0, 0);
}

// The exposure is not carried into the new readout; the conversion gain's write answers.
HRESULT COc12::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteSonyI2C(this, 0x3033, 0x30);
  (void)PowerUpSensor();
  return WriteSonyI2C(this, 0x3092, PlbGetCG() != 0 ? 1 : 0);
}

// ---- Window, speed, depth -----------------------------------------------------------------

void COc12::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  if (index() < kModesOc12) {
    m_window_w.store(w, std::memory_order_relaxed);
    m_window_h.store(h, std::memory_order_relaxed);
    (void)uncooled_a::SendSonyBulk294a(*this, SensorWindowOc12(index(), w, h, x, y));
    (void)SendPairs(CameraWindowOc12(index(), w, h, x, y));
  }
  (void)SetSpeed(m_speed, true);
}

void COc12::WriteLinePacking() {
  const HwList packing = LinePackingOc12(m_version, window_width(), window_height(), PlbIsHighDepth());
  for (const HwTriple& t : packing.triples()) (void)WriteRegister(this, t.reg, uint16_t(t.value));
}

// L is stored before the writes: the exposure that follows uses it even when they fail.
// The line length lives in the sensor alone; no gain re-push follows.
HRESULT COc12::SetSpeedInternal(uint16_t level, bool /*force*/) {
  WriteLinePacking();
  const uint32_t l = LineLengthOc12(level, Usb3(), index(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = uncooled_a::SendSonyBulk294a(*this, uncooled_a::LineLengthList294a(l));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0x1E00, kLineDoneOc12);
}

// The deep flag is not looked at: the pipeline has switched the format already. Only the
// full readout has a mode list of each depth.
void COc12::SetHighBitDepth(bool /*deep*/) {
  if (index() == 0) WriteReadoutMode();
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, sensor settings --------------------------------------------------------

HRESULT COc12::SetExpoTimeInternal(uint32_t time) {
  return uncooled_a::SendSonyBulk294a(
      *this, uncooled_a::ExposureList294a(ExposureOc12(time, line_length(), index(), window_height())));
}

HRESULT COc12::SetExpoGainInternal(uint16_t gain) { return uncooled_a::SendSonyBulk294a(*this, GainListOc12(gain)); }

HRESULT COc12::SetConversionGain(int32_t gain) { return WriteSonyI2C(this, 0x3092, (gain & 0xFF) != 0 ? 1 : 0); }

HRESULT COc12::GetTemperature(int16_t* temperature) { return uncooled_a::ReadBoardTenths(*this, temperature); }

HRESULT COc12::IspSetGamma(const uint16_t* curve, uint8_t bit_depth) {
  return cooled_c::UploadGamma2992(Port(), curve, bit_depth);
}

HRESULT COc12::SetRealtime(uint8_t mode) { return uncooled_a::SetDdrRealtimeB600(Port(), mode); }

// ---- Region -------------------------------------------------------------------------------

RoiRect COc12::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = IndexSize();
  return AlignRoiOc12(rect, int32_t(r.width), int32_t(r.height));
}

// All zero, or a region outside the frame: the whole frame of the index. The sensor
// counts columns from the right edge.
void COc12::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), full.width - uint32_t(g.right), uint32_t(g.top));
}

}  // namespace ostrel::models::onboard_isp
