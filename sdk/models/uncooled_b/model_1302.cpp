#include "models/uncooled_b/model_1302.h"

#include <array>
#include <iterator>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_3840.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/chip_183a.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kFrames1302 = 0x0A00;  // 0 stops, n frames, 0xFFFF runs

// ---- Start tables (written exactly as the camera takes them) ----
constexpr std::array<uint16_t, 26> TableA1302(uint8_t mode) {
  return {0x3008, 0x7F, 0x3009, 0x00, 0x300A, 0x5B, 0x300B, 0x50, 0x3114, 0x02,
          0x3119, 0x00, 0x311C, uint16_t(mode == 0 ? 0xC0 : 0x9B), 0x311D, 0x00, 0x3804, 0x02,
          0x3807, 0x60, 0x3D04, 0x48, 0x3D05, 0x09, 0x3D0C, 0x01};
}
constexpr auto kTableA1302Full = TableA1302(0);
constexpr auto kTableA1302Binned = TableA1302(1);

constexpr uint16_t kCommon1302[] = {
    0x3258, 0x01, 0x3324, 0x00, 0x3366, 0x19, 0x340C, 0x4D, 0x3416, 0x10, 0x3417, 0x13, 0x3432, 0x93,
    0x34CE, 0x1E, 0x34CF, 0x1E, 0x34DC, 0x80, 0x351C, 0x03, 0x35A2, 0x9C, 0x35AC, 0x08, 0x35C0, 0xFA,
    0x35C2, 0x4E, 0x3608, 0x41, 0x360A, 0x47, 0x361E, 0x4A, 0x3630, 0x43, 0x3632, 0x47, 0x363C, 0x41,
    0x363E, 0x4A, 0x3648, 0x41, 0x364A, 0x47, 0x3660, 0x04, 0x3676, 0x3F, 0x367A, 0x3F, 0x36A4, 0x41};
static_assert(std::size(kCommon1302) == 2 * 28);

constexpr uint16_t kTableB1302Full[] = {
    0x3008, 0x7F, 0x3009, 0x00, 0x300A, 0x5B, 0x300B, 0x50, 0x301C, 0x04, 0x3022, 0x00, 0x3030, 0x01,
    0x3031, 0x01, 0x3032, 0x01, 0x3114, 0x02, 0x3119, 0x00, 0x311C, 0xC0, 0x311D, 0x00, 0x3804, 0x02,
    0x3807, 0x60, 0x3D01, 0x03, 0x3D04, 0x48, 0x3D05, 0x09, 0x3D0C, 0x01, 0x3D18, 0xB7, 0x3D19, 0x00,
    0x3D1A, 0x67, 0x3D1B, 0x00, 0x3D1C, 0x6F, 0x3D1D, 0x00, 0x3D1E, 0xDF, 0x3D1F, 0x01, 0x3D20, 0x6F,
    0x3D21, 0x00, 0x3D22, 0xCF, 0x3D23, 0x00, 0x3D24, 0x6F, 0x3D25, 0x00, 0x3D26, 0xB7, 0x3D27, 0x00,
    0x3D28, 0x5F, 0x3D29, 0x00};
static_assert(std::size(kTableB1302Full) == 2 * 37);

constexpr uint16_t kTableB1302Binned[] = {
    0x3008, 0x7F, 0x3009, 0x00, 0x300A, 0x5B, 0x300B, 0x50, 0x301C, 0x00, 0x3020, 0x01, 0x3021, 0x01,
    0x3022, 0x01, 0x3030, 0x01, 0x3031, 0x00, 0x3032, 0x01, 0x30D5, 0x02, 0x3114, 0x02, 0x3119, 0x00,
    0x311C, 0x9B, 0x311D, 0x00, 0x3804, 0x02, 0x3807, 0x60, 0x3D01, 0x03, 0x3D04, 0x48, 0x3D05, 0x09,
    0x3D0C, 0x01, 0x3D18, 0x9F, 0x3D19, 0x00, 0x3D1A, 0x57, 0x3D1B, 0x00, 0x3D1C, 0x57, 0x3D1D, 0x00,
    0x3D1E, 0x87, 0x3D1F, 0x01, 0x3D20, 0x5F, 0x3D21, 0x00, 0x3D22, 0xA7, 0x3D23, 0x00, 0x3D24, 0x5F,
    0x3D25, 0x00, 0x3D26, 0x97, 0x3D27, 0x00, 0x3D28, 0x4F, 0x3D29, 0x00};
static_assert(std::size(kTableB1302Binned) == 2 * 40);

// Line lengths [level] of USB 3 mode 0 (8 bits, deep) by version, USB 3 mode 1, and USB 2
// mode 0 and mode 1 at 8 bits.
struct Lines1302 {
  uint16_t early8, early_deep, late8, late_deep, binned, usb2_full, usb2_binned;
};
constexpr Lines1302 kLines1302[3] = {{716, 1432, 676, 1368, 468, 15040, 3520},
                                     {476, 952, 444, 888, 312, 10120, 2352},
                                     {358, 716, 326, 652, 234, 6800, 1760}};
constexpr uint16_t kLateVersion1302 = 0x103;

HRESULT SonyPairs(CUsb* usb, std::span<const uint16_t> pairs) {
  return WriteSonyI2CList(usb, pairs.data(), uint32_t(pairs.size()));
}

}  // namespace

const Row1302 kCModel1302{.frame = onboard_isp::CModelFrameRow("CModel1302")};

// ---- Arithmetic ---------------------------------------------------------------------------

double SensorClock1302(uint16_t version) { return version < kLateVersion1302 ? 34.783 : 32.0; }

Exposure1302 ExposureOf1302(uint32_t time_us, double clock, uint32_t line_length, uint32_t height,
                            uint8_t mode) {
  Exposure1302 x;
  const uint32_t base = mode == 1 ? 2250 : height + 90;
  x.timing = uncooled_a::ShutterCountBackRounded(time_us, clock, line_length, base, 6);
  const uint32_t s = x.timing.shutter;
  x.sensor.Sensor(0x3001, 1).Sensor(0x3050, s & 0xFF).Sensor(0x3051, (s >> 8) & 0xFF);
  x.sensor.Sensor(0x3052, (s >> 16) & 0x0F).Sensor(0x3001, 0);
  return x;
}

uint32_t LineLength1302(uint16_t level, uint8_t mode, bool deep, bool usb3, uint16_t version) {
  uint32_t l = 500;
  if (level < 3) {
    const Lines1302& r = kLines1302[level];
    const bool late = version >= kLateVersion1302;
    if (!usb3) {
      l = mode == 0 ? r.usb2_full : r.usb2_binned;
    } else if (mode == 1) {
      l = r.binned;
    } else {
      l = late ? (deep ? r.late_deep : r.late8) : (deep ? r.early_deep : r.early8);
    }
  }
  return !usb3 && deep ? 2 * l : l;
}

FrameUnits1302 FrameUnitsOf1302(uint32_t width, uint32_t height, bool deep) {
  // The product in signed 64 bits: a 32-bit product of the largest window would wrap.
  const int64_t n = int64_t(width) * int64_t(height);
  if (deep) return {uint32_t((n + 32) / 256), uint32_t(((n + 32) % 256) / 4)};
  return {uint32_t((n + 64) / 512), uint32_t(((n + 64) % 512) / 8)};
}

uint32_t BlackLevel1302(int32_t level, bool deep) {
  return deep ? uint32_t(level / 2) : uint32_t(level) * 8;
}

// The cooled 3840 camera's window rows of its early firmware (mode 0 offsets 1 and 14)
// with this board's horizontal offset 9.
HwList WindowList1302(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode) {
  const HwList cooled = cooled_b::WindowList3840(w, h, x, y, mode, 0);
  if (mode != 0) return cooled;
  HwList l;
  for (HwTriple t : cooled.triples()) {
    if (t.target == kTargetFpga && t.reg == 0xA600) t.value = 9;
    l.Add(t);
  }
  return l;
}

RoiRect AlignRoi1302(const RoiRect& rect, uint8_t mode) { return cooled_b::AlignRoi3840(rect, mode); }

std::span<const uint16_t> StartTableA1302(uint8_t mode) {
  if (mode == 0) return kTableA1302Full;
  return kTableA1302Binned;
}

std::span<const uint16_t> CommonTable1302() { return kCommon1302; }

std::span<const uint16_t> StartTableB1302(uint8_t mode) {
  if (mode == 0) return kTableB1302Full;
  return kTableB1302Binned;
}

// ---- Driver -------------------------------------------------------------------------------

CModel1302::CModel1302(const Row1302& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : uncooled_a::UncooledModel<CModel1302>(row.frame, model, config, path) {}

CModel1302::~CModel1302() = default;

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CModel1302::InitSensor() {
  const uint8_t mode = Mode();
  win::SleepMs(100);
  HRESULT hr = WriteRegister(this, 0x2000, 0);
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  if (FAILED(hr = SonyPairs(this, StartTableA1302(mode)))) return hr;
  win::SleepMs(10);
  if (FAILED(hr = SonyPairs(this, CommonTable1302()))) return hr;
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  // Table B stops at its first refused row; the mode register follows either way.
  (void)SonyPairs(this, StartTableB1302(mode));
  (void)WriteRegister(this, 0x2000, mode);
  (void)SetWindow(mode == 0 ? 3840 : 1920, mode == 0 ? 2160 : 1080, 0, 0);
  // Out of standby. Exposure, frame release and fan wait for the stream's start.
  (void)WriteSonyI2C(this, 0x3000, 0x00);
  win::SleepMs(20);
  return S_OK;
}

void CModel1302::ShutdownCamera() {
  (void)WriteSonyI2C(this, 0x3000, 0x01);  // standby
  win::SleepMs(20);
}

// In trigger mode one frame of 100 us first, then the caller's exposure and gain again.
HRESULT CModel1302::StartSensor() {
  HRESULT hr = S_OK;
  if (Trigger()) {
    (void)SendExposure(100);
    (void)SendPairs(HwList().Fpga(kFrames1302, 0).Fpga(kFrames1302, 1).Fpga(kFrames1302, 0));
    (void)CallExpoProcBoth();
    win::SleepMs(5);
    if (FAILED(hr = DdrFlush())) return hr;
  } else if (FAILED(hr = WriteRegister(this, kFrames1302, 0xFFFF))) {
    return hr;
  }
  return WriteRegister(this, 0xEE00, 1);
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CModel1302::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  HRESULT hr = S_OK;
  const auto keep = [&hr](HRESULT r) {
    if (SUCCEEDED(hr)) hr = r;
  };
  const HwList rows = WindowList1302(w, h, x, y, Mode());
  HwList sensor, camera;
  for (const HwTriple& t : rows.triples())
    (t.target == kTargetFpga ? camera : sensor).Add(t);
  keep(SendSensorPairs(sensor));
  for (const HwTriple& t : camera.triples()) keep(WriteRegister(this, t.reg, uint16_t(t.value)));
  // Frame size, line length and exposure follow the new window.
  keep(SetSpeed(m_speed, true));
  return hr;
}

// L is kept before the write: the exposure that follows uses it even when the write fails.
HRESULT CModel1302::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  const FrameUnits1302 u = FrameUnitsOf1302(window_width(), window_height(), deep);
  (void)WriteRegister(this, 0x5A00, uint16_t(u.rest));
  (void)WriteRegister(this, 0x5C00, uint16_t(u.units & 0xFFFF));
  (void)WriteRegister(this, 0x5E00, uint16_t(u.units >> 16));
  const uint32_t l = LineLength1302(level, Mode(), deep, Usb3(), m_version);
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x8000, uint16_t(l));
  return WriteRegister(this, 0x1D00, 3000);
}

void CModel1302::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, black level, fan, thermometer -------------------------------------------

HRESULT CModel1302::SendExposure(uint32_t time) {
  const Exposure1302 x = ExposureOf1302(time, clock(), line_length(), window_height(), Mode());
  (void)SendSensorPairs(x.sensor);
  const uint32_t f = x.timing.frame;
  (void)WriteRegister(this, 0x4000, uint16_t(f >> 16));
  return WriteRegister(this, 0x5000, uint16_t(f & 0xFFFF));
}

HRESULT CModel1302::SetExpoTimeInternal(uint32_t time) { return SendExposure(time); }

HRESULT CModel1302::SetExpoGainInternal(uint16_t gain) {
  const uint16_t code = GainCodeOf(kThirdDbGain, gain);
  const uint16_t pairs[] = {0x3001, 1, 0x3084, uint16_t(code & 0xFF), 0x3085, uint16_t((code >> 8) & 0x07),
                            0x3001, 0};
  return SonyPairs(this, pairs);
}

HRESULT CModel1302::SetBlackLevel(int32_t level) {
  const uint32_t v = BlackLevel1302(level, PlbIsHighDepth());
  (void)WriteSonyI2C(this, 0x30DC, uint16_t(v & 0xFF));
  return WriteSonyI2C(this, 0x30DD, uint16_t((v >> 8) & 3));
}

// The level itself, not only on or off.
HRESULT CModel1302::SetFanSpeed(int32_t speed) { return WriteRegister(this, 0x0C00, uint16_t(speed)); }

HRESULT CModel1302::SetConversionGain(int32_t gain) { return WriteSonyI2C(this, 0x3034, gain != 0 ? 1 : 0); }

HRESULT CModel1302::SetRealtime(uint8_t mode) { return uncooled_a::SetDdrRealtimeB600(Port(), mode); }

HRESULT CModel1302::GetTemperature(int16_t* temperature) {
  return uncooled_a::ReadBoardTenths(*this, temperature);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel1302::AlignRoi(const RoiRect& rect) { return AlignRoi1302(rect, Mode()); }

// All zero, or a region outside the readout: the whole resolution of the mode. The full
// readout is mirrored, its x counted from the right.
void CModel1302::WriteRoiRegisters(const RoiRect& rect) {
  const bool full = Mode() == 0;
  const RoiRect r = RegionOrFrame(rect, full ? 3840 : 1920, full ? 2160 : 1080);
  const uint32_t x = full ? 3840 - uint32_t(r.right) : uint32_t(r.left);
  (void)SetWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), x, uint32_t(r.top));
}

// ---- Trigger ------------------------------------------------------------------------------

void CModel1302::SetTriggerMode(uint8_t /*previous*/) {
  if (SUCCEEDED(WriteRegister(this, kFrames1302, 0)))
    (void)WriteRegister(this, kFrames1302, Trigger() ? 0 : 0xFFFF);
  win::SleepMs(20);
  (void)DdrFlush();
}

// 0x0A00 = 0 first (its failure answered, the count then never written), then the count.
HRESULT CModel1302::SoftwareTrigger(uint16_t count) {
  NoStepHooks none;
  return TriggerFrames(*this, none, kFrames1302, count);
}

}  // namespace ostrel::models::uncooled_b
