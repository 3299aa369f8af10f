#include "models/onboard_isp/cmodel_1256.h"

#include <algorithm>
#include <array>

#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::ShutterTiming;

namespace {

constexpr uint16_t kConversionGainRegister1256 = 0x0600;
constexpr uint16_t kGammaRegister1256 = 0xFA00;

// Line lengths [level][column]: modes 0 and 1, mode 2, mode 3, mode 4 and above.
constexpr uint16_t kUsb3Lines1256[4][4] = {
    {1060, 690, 792, 792}, {752, 510, 666, 636}, {600, 396, 534, 508}, {530, 320, 396, 396}};
constexpr uint16_t kUsb2Lines1256[4][4] = {
    {16000, 7000, 4000, 1168}, {11288, 5974, 3336, 956}, {9030, 3584, 2212, 716}, {5644, 2800, 1844, 584}};
constexpr uint8_t LineColumn1256(uint8_t index) {
  constexpr uint8_t kColumn[kModes1256] = {0, 0, 1, 2, 3};
  return index < kModes1256 ? kColumn[index] : 3;
}

// The window forms by mode: rows h + 2 (h + 4 for the centre square) from row t x bin +
// 51; the column offset and 0xA800 of the processor's window.
constexpr WindowRow1254 kWindow1256[kModes1256] = {
    {2, 1, 68, 23}, {4, 1, 732, 23}, {2, 2, 28, 17}, {2, 3, 16, 9}, {2, 9, 0, 9}};

// The readouts: the full frame and the centre square read out the whole sensor (table
// A0); 2 x 2 (A2), 3 x 3 (A3) and 9 x 9 (A4, A3 with readout byte 0x0F).
constexpr std::array<ListTriple, 51> kReadout9x9_1256 =
    sensor1254::WithRows1254(sensor1254::kReadout2_1254, {sensor1254::S8(0x0201, 0x0F)});
constexpr uint16_t kModeWord1256[kModes1256] = {0, 0, 2, 3, 4};

}  // namespace

const Row1256 kCModel1256{.frame = CModelFrameRow("CModel1256")};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength1256(uint16_t level, bool usb3, uint8_t index, bool deep) {
  const auto& rows = usb3 ? kUsb3Lines1256 : kUsb2Lines1256;
  const uint32_t l = rows[std::min<uint16_t>(level, 3)][LineColumn1256(index)];
  return deep ? 2 * l : l;
}

// The 0x1254 sensor's count-back with a floor of two lines.
ShutterTiming Exposure1256(uint32_t time_us, uint32_t line_length, uint32_t window_height) {
  const ShutterTiming t = Exposure1254(time_us, line_length, window_height);
  if (t.lines >= 2) return t;
  return uncooled_a::CountBackLines(2, window_height + 32, 2);
}

HwList WindowList1256(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t t) {
  return WindowList1254(kWindow1256[Mode1256(index)], w, h, x, t);
}

uint16_t ModeWord1256(uint8_t index) { return kModeWord1256[Mode1256(index)]; }

std::span<const ListTriple> ReadoutTable1256(uint8_t index) {
  switch (Mode1256(index)) {
    case 2: return sensor1254::kReadout1_1254;
    case 3: return sensor1254::kReadout2_1254;
    case 4: return kReadout9x9_1256;
    default: return sensor1254::kReadout0_1254;
  }
}

// ---- Driver -------------------------------------------------------------------------------

CModel1256::CModel1256(const Row1256& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel1256>(row.frame, model, config, path), m_row(row) {}

CModel1256::~CModel1256() = default;

const OstrelResolution& CModel1256::Size(uint8_t index) const { return Cam::m_model->info.res[Mode1256(index)]; }

uint32_t CModel1256::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case step_src::kConversionGain: return PlbGetCG() != 0 ? 1 : 0;
    default: return 0;
  }
}

HRESULT CModel1256::Body(const Step& step) {
  switch (step.id) {
    case kBodyReadoutMode1254: return WriteResolutionTable();
    case kBodyConversionGain1254: return WriteConversionGainTable(PlbGetCG() != 0);
    case kBodyIspSetup12xx: return IspSetup();
    default: return E_NOTIMPL;
  }
}

// IspInit's first refusal ends the start; the gamma goes off again unchecked (the host
// applies the tone curve); 0xEE00 answers.
HRESULT CModel1256::IspSetup() {
  const HRESULT hr = IspInitByRule(Port(), Cam::m_config, kCodes1256);
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, kGammaRegister1256, 0);
  return WriteRegister(this, kIspDoneRegister, 1);
}

uint32_t CModel1256::GetCaps() { return CUsb::GetCaps() | kCapHostToneCurve; }

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CModel1256::InitSensor() { return RunSteps(*this, *this, StartSteps1254()); }

void CModel1256::ShutdownCamera() { (void)RunSteps(*this, *this, StopSteps1254()); }

HRESULT CModel1256::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, StillSteps1254());
}

HRESULT CModel1256::WriteResolutionTable() {
  const uint8_t i = index();
  (void)WriteRegister(this, 0x2000, ModeWord1256(i));
  (void)SendHostPairs(*this, *this, ReadoutTable1256(i));
  const OstrelResolution& size = Size(i);
  return WriteWindow(size.width, size.height, 0, 0);
}

// No write checked; the speed (with the exposure on the new height) is answered.
HRESULT CModel1256::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t t) {
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  (void)SendEachRow(*this, WindowList1256(index(), w, h, x, t));
  return SetSpeed(m_speed, true);
}

HRESULT CModel1256::WriteConversionGainTable(bool high) {
  if (Mode1256(index()) > 1) return S_OK;
  return SendHostPairs(*this, *this, ConversionGainTable1254(high));
}

// The register and, in modes 0 and 1, the table both go out; the first refusal is
// answered so the caller knows the camera kept its old gain (the setting stays for the
// next start).
HRESULT CModel1256::SetConversionGain(int32_t level) {
  const HRESULT reg = WriteRegister(this, kConversionGainRegister1256, uint16_t(level & 0xFF));
  const HRESULT table = WriteConversionGainTable(level != 0);
  return FAILED(reg) ? reg : table;
}

// ---- Speed, depth -------------------------------------------------------------------------

// L is stored before the write: the exposure that follows uses it even when the write fails.
HRESULT CModel1256::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength1256(level, Usb3(), index(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

void CModel1256::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, region -----------------------------------------------------------------

// Every write goes out; only the frame length's low word is answered.
HRESULT CModel1256::SetExpoTimeInternal(uint32_t time) {
  return SendEachRow(*this, ExposureList1254(Exposure1256(time, line_length(), window_height())));
}

HRESULT CModel1256::SetExpoGainInternal(uint16_t gain) { return SendPairs(GainList1254(gain)); }

RoiRect CModel1256::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& full = Size(index());
  return AlignRoi1254(rect, full.width, full.height);
}

// All zero: the readout's whole frame. The column is counted from the frame's right edge.
void CModel1256::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = Size(index());
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), full.width - uint32_t(r.right),
                    uint32_t(r.top));
}

}  // namespace ostrel::models::onboard_isp
