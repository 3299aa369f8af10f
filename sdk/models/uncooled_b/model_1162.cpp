#include "models/uncooled_b/model_1162.h"

#include <iterator>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/sensor_3054.h"
#include "models/frame/roi_align.h"
#include "models/onboard_isp/cmodel_isp_bodies.h"
#include "models/uncooled_b/model_1007.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kHold1162 = 0x3001;

// The start table's first rows; the 36 after them are the head of the 0x3054 sensor's
// start table (camera 1007's), which this sensor takes as they are.
constexpr uint16_t kStartHead1162[] = {0x305C, 0x2C, 0x305D, 0x00, 0x305E, 0x2C, 0x305F, 0x00, 0xFFFF, 10};
constexpr size_t kSharedRows1162 = 36;
// The rows after the readout mode: the clamp, black level 0, standby off, 30 ms.
constexpr uint16_t kSetup1162[] = {0x3054, 0x67, 0x300A, 0x00, 0x300B, 0x00, 0x300E, 0xF0, 0x3000, 0x00, 0xFFFF, 30};

std::span<const uint16_t> SharedRows1162() { return kStartTable3054.pairs().first(2 * kSharedRows1162); }

}  // namespace

const Row1162 kCModel1162{.frame = onboard_isp::CModelFrameRow("CModel1162")};

std::span<const uint16_t> StartHead1162() { return kStartHead1162; }

// ---- Arithmetic ---------------------------------------------------------------------------

uncooled_a::ShutterTiming Exposure1162(uint32_t time_us, uint32_t line_length, uint8_t mode,
                                       uint32_t mode0_height) {
  const uint32_t base = mode != 0 ? 550 : mode0_height + 40;
  return uncooled_a::ShutterCountBack(time_us, kClock1162, line_length, base, 8, 7);
}

HwList HeldExposureList(uint16_t hold, uint16_t shutter_reg, uint32_t top_mask,
                        const uncooled_a::ShutterTiming& timing) {
  const uint32_t s = timing.shutter;
  HwList l;
  l.Sensor(hold, 1).Sensor(shutter_reg, s & 0xFF).Sensor(uint16_t(shutter_reg + 1), (s >> 8) & 0xFF);
  l.Sensor(uint16_t(shutter_reg + 2), (s >> 16) & top_mask);
  return l.Fpga(0x4000, timing.frame >> 16).Fpga(0x5000, timing.frame & 0xFFFF).Sensor(hold, 0);
}

HRESULT WriteHeldExposure(CUsb& usb, const HwList& rows) {
  const std::vector<HwTriple>& t = rows.triples();
  if (t.size() != 7) return E_INVALIDARG;
  const uint16_t pairs[] = {t[0].reg, t[0].value, t[1].reg, t[1].value, t[2].reg, t[2].value, t[3].reg, t[3].value};
  (void)WriteSonyI2CList(&usb, pairs, uint32_t(std::size(pairs)));
  (void)WriteRegister(&usb, t[4].reg, t[4].value);
  (void)WriteRegister(&usb, t[5].reg, t[5].value);
  return WriteSonyI2C(&usb, t[6].reg, t[6].value);
}

HwList ExposureList1162(const uncooled_a::ShutterTiming& timing) { return HeldExposureList(kHold1162, 0x3020, 1, timing); }

uint32_t LineLength1162(uint16_t level, bool usb3, uint8_t mode, bool deep, bool skip) {
  if (level > 2) return 220;
  // [level] {8 bits, deep}; the USB 3 half mode {bin, skip}.
  constexpr uint16_t kUsb3Full[3][2] = {{360, 860}, {240, 560}, {180, 430}};
  constexpr uint16_t kUsb3Half[3][2] = {{800, 400}, {540, 270}, {400, 200}};
  constexpr uint16_t kUsb2Full[3][2] = {{1960, 3920}, {1200, 2400}, {980, 1960}};
  constexpr uint16_t kUsb2Half[3][2] = {{1000, 2000}, {650, 1300}, {500, 1000}};
  if (usb3) return mode == 0 ? kUsb3Full[level][deep ? 1 : 0] : kUsb3Half[level][skip ? 1 : 0];
  return (mode == 0 ? kUsb2Full : kUsb2Half)[level][deep ? 1 : 0];
}

// The half modes carry no conversion bit, binned or skipping, as 1007's skipping mode.
uint16_t ConversionGainWord1162(int32_t gain, uint8_t mode, bool deep) {
  return ConversionGainWord1007(gain, mode, deep, true);
}

HwList ModeRows1162(uint8_t mode, bool deep, bool skip, int32_t gain) {
  const uint16_t cg = ConversionGainWord1162(gain, mode, deep), d = deep ? 1 : 0;
  HwList l;
  if (mode == 0) {
    l.Sensor(0x3006, 0x00).Sensor(0x3007, 0x40).Fpga(0x0200, d).Sensor(0x3005, d);
    return l.Sensor(0x3044, 0xE0u + d).Sensor(0x3009, cg);
  }
  l.Sensor(0x3005, 0x00).Sensor(0x3006, skip ? 0x33 : 0x22).Sensor(0x3007, 0x00).Sensor(0x3009, cg);
  return l.Sensor(0x3044, skip ? 0xE0 : 0xE1).Fpga(0x0200, d + (skip ? 4u : 2u));
}

HwList SensorWindow1162(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  l.Sensor(0x3036, 0x10).SensorSplit(0x3038, y + 8, 3).SensorSplit(0x303A, h + 8, 3);
  return l.SensorSplit(0x303C, x, 7).SensorSplit(0x303E, w + 32, 7);
}

HwList CameraWindow1162(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode) {
  HwList l;
  l.Fpga(0xA200, w >> 2).Fpga(0xA400, h);
  if (mode == 0) return l.Fpga(0xA600, 2).Fpga(0xA800, 17);
  return l.Fpga(0xA600, (x >> 2) + 2).Fpga(0xA800, y + 13);
}

// ---- Driver -------------------------------------------------------------------------------

CModel1162::CModel1162(const Row1162& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : Family230bModel<CModel1162>(row.frame, model, config, path), m_row(row) {}

CModel1162::~CModel1162() = default;

// ---- Start, stop --------------------------------------------------------------------------

// The table and the rows after the readout mode end the start on a refusal; the first
// exposure and the settling run answer nothing.
HRESULT CModel1162::InitSensor() {
  win::SleepMs(50);
  (void)WriteSonyI2C(this, 0x3003, 1);
  win::SleepMs(10);
  HRESULT hr = WriteSonyI2CList(this, kStartHead1162, uint32_t(std::size(kStartHead1162)));
  if (SUCCEEDED(hr)) hr = WriteSonyI2CList(this, SharedRows1162().data(), uint32_t(SharedRows1162().size()));
  if (FAILED(hr)) return hr;
  WriteResolutionTable();
  if (FAILED(hr = WriteSonyI2CList(this, kSetup1162, uint32_t(std::size(kSetup1162))))) return hr;
  (void)SetExpoTimeInternal(1000);
  (void)TriggerFrames(kFramesContinuous230b);
  win::SleepMs(100);
  (void)TriggerFrames(0);
  if (!Trigger()) (void)TriggerFrames(kFramesContinuous230b);
  return S_OK;
}

void CModel1162::ShutdownCamera() { (void)StopSensor230bFamily(*this, 0x3003, 10); }

// Mode 0 writes row by row, every row sent; mode 1 sends its sensor rows as one list
// (a refusal ends the list) before the path word.
void CModel1162::WriteModeRows() {
  const HwList rows = ModeRows1162(mode(), PlbIsHighDepth(), skip(), PlbGetCG());
  if (mode() == 0) {
    for (const HwTriple& t : rows.triples())
      (void)(t.target == kTargetFpga ? WriteRegister(this, t.reg, t.value) : WriteSonyI2C(this, t.reg, t.value));
    return;
  }
  HwList sensor, fpga;
  for (const HwTriple& t : rows.triples()) (t.target == kTargetFpga ? fpga : sensor).Add(t);
  (void)SendSensorPairs(sensor);
  for (const HwTriple& t : fpga.triples()) (void)WriteRegister(this, t.reg, t.value);
}

void CModel1162::WriteResolutionTable() {
  WriteModeRows();
  if (mode() == 0) {
    (void)WriteWindow(kWidth1162, kHeight1162, 0, 0);
  } else {
    (void)WriteWindow(kWidth1162 / 2, kHeight1162 / 2, 0, 0);
  }
}

// The sensor in standby while the half mode's rows change; then line length and
// exposure for the new setting. The legacy start answers.
HRESULT CModel1162::SetBinSkipMode(int32_t /*mode*/) {
  (void)bLegacyInit(0);
  (void)WriteSonyI2C(this, 0x3000, 1);
  if (mode() != 0) WriteModeRows();
  (void)WriteSonyI2C(this, 0x3000, 0);
  win::SleepMs(50);
  (void)SetSpeed(m_speed, true);
  return bLegacyInit(3);
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CModel1162::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  if (mode() == 0) {
    (void)SendSensorPairs(SensorWindow1162(w, h, x, y));
  }
  const HwList words = CameraWindow1162(w, h, x, y, mode());
  for (const HwTriple& t : words.triples()) (void)WriteRegister(this, t.reg, t.value);
  if (mode() == 0) m_mode0_h.store(h, std::memory_order_relaxed);
  return SetSpeed(m_speed, true);
}

// L is kept before the write: the exposure that follows uses it even when the write fails.
HRESULT CModel1162::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength1162(level, Usb3(), mode(), PlbIsHighDepth(), skip());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The whole start-up again on the new path, exposure before gain.
void CModel1162::SetHighBitDepth(bool /*deep*/) { (void)RestartForDepth(DepthReapply230b::kTimeThenGain); }

// ---- Exposure, gain, conversion gain, black level, thermometer -------------------------------

HRESULT CModel1162::SetExpoTimeInternal(uint32_t time) {
  return WriteHeldExposure(*this, ExposureList1162(Exposure1162(time, line_length(), mode(), mode0_height())));
}

HRESULT CModel1162::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(GainList3054(gain)); }

// The write's result answers, so a refused switch is not reported as made.
HRESULT CModel1162::SetConversionGain(int32_t gain) {
  return WriteSonyI2C(this, 0x3009, ConversionGainWord1162(gain, mode(), PlbIsHighDepth()));
}

// As it is at high depth, x 4 at 8 bits: 1007's scale with the conversion bit at the path's.
HRESULT CModel1162::SetBlackLevel(int32_t level) {
  const bool deep = PlbIsHighDepth();
  return SendSensorPairs(BlackLevelList1007(level, deep, deep));
}

HRESULT CModel1162::GetTemperature(int16_t* temperature) { return GetTemperature230bFamily(*this, temperature); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel1162::AlignRoi(const RoiRect& rect) { return AlignRoiDirect(kCModel1007, rect, mode()); }

// All zero, or a region outside the mode's frame: the whole frame.
void CModel1162::WriteRoiRegisters(const RoiRect& rect) {
  const uint32_t w = mode() == 0 ? kWidth1162 : kWidth1162 / 2, h = mode() == 0 ? kHeight1162 : kHeight1162 / 2;
  const RoiRect r = RegionOrFrame(rect, w, h);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

}  // namespace ostrel::models::uncooled_b
