#include "models/cmos_b/model_1237.h"

#include <algorithm>

#include "base/usb/c2630_protocol.h"
#include "models/cmos_b/raw_curve_1148.h"
#include "models/common/frame_row_named.h"
#include "models/common/held_register_list.h"
#include "models/common/older_bridge_camera.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr cmos_a::C2630RoiRule kRoiRule1237 = {.grid = 8, .min_width = 192, .min_height = 32};
// Firmware below this revision wants 50 ms after the close.
constexpr uint16_t kCloseWaitBelowRevision1237 = 2;
constexpr uint32_t kCloseWait1237Ms = 50;

// The line length by index: USB 3 binning, USB 3 skipping, USB 2.
constexpr uint32_t kLine1237[3][3] = {{3900, 3900, 8200}, {2200, 2040, 4200}, {2040, 1200, 2040}};

// The chip-id wait: 0x3000 at once and every 50 ms after, for 2 s; logged both at the
// start and at a region.
constexpr OpenForm ChipIdWait1237(const char* tag) {
  OpenForm f = cmos_a::SensorIdWait2630(0x3000, 0, 50, true);
  f.tag = tag;
  return f;
}

}  // namespace

uint32_t LineLength1237(uint8_t index, bool skip, bool usb3) {
  const uint32_t(&row)[3] = kLine1237[index < 3 ? index : 0];
  return !usb3 ? row[2] : row[skip ? 1 : 0];
}

cmos_a::Window2C01 Window1237(uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool usb3, bool skip) {
  // 123B's window and timing; the line length (and the blank the chip is told) its own.
  cmos_a::Window2C01 v = cmos_a::WindowOf2C01(index, w, h, x, y, usb3, skip);
  v.line_length = LineLength1237(index, skip, usb3);
  v.timing.line_length = uint16_t(v.line_length);
  v.timing.h_blank = uint16_t(v.line_length - v.x_size);
  return v;
}

std::array<uint16_t, 12> GainRows1237(uint16_t percent) {
  return cmos_a::GainRows2C01(uint16_t(GainFloor(percent)));
}

const cmos_a::C2630Row& RowCModel1237() {
  static const cmos_a::C2630Row row{
      cmos_a::FrameRowNamed("CModel1237"), {{{3664, 2748}, {1832, 1374}, {912, 686}}}, true, kRoiRule1237};
  return row;
}

CModel1237::CModel1237(const cmos_a::C2630Row& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : C2630SensorDriver(row, model, config, path) {
  InstallRawCurve1148(*this);
}

CModel1237::~CModel1237() = default;

void CModel1237::CloseUSB() {
  const uint16_t firmware = revision();
  C2630::CloseUSB();
  if (firmware < kCloseWaitBelowRevision1237) win::SleepMs(kCloseWait1237Ms);
}

HRESULT CModel1237::InitSensor() {
  HRESULT hr = BeginStartup(cmos_a::BridgeTable2C01(), ChipIdWait1237("InitSensor"), cmos_a::kChipId2C01);
  if (FAILED(hr)) return hr;
  const cmos_a::Resolution2630 r = Current();
  hr = WriteSensor(cmos_a::PllTable2C01());
  if (SUCCEEDED(hr)) hr = WriteSensor(cmos_a::SetupTable2C01());
  if (FAILED(hr)) return hr;
  (void)WriteWindow(r.width, r.height, 0, 0);
  hr = CmosRegWrite(0x301D, 0x0100);
  if (FAILED(hr)) return hr;
  return CmosRegWrite(0x301A, 0x50DC);
}

HRESULT CModel1237::WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  const cmos_a::Window2C01 v = Window1237(m_resolution, w, h, x, y, usb3(), m_skip.load() != 0);
  m_line_length.store(v.line_length, std::memory_order_relaxed);
  const std::array<uint16_t, 26> rows = cmos_a::WindowRows2C01(v);
  // Twelve pairs in the hold, then the control word (not after a failed row).
  if (SUCCEEDED(cmos_a::WriteHeldList(*this, std::span(rows).first(24)))) (void)CmosRegWrite(rows[24], rows[25]);
  (void)cmos_a::WriteBridgeTiming(*this, v.timing, /*masked=*/false);
  return PlBase::SetSpeed(m_speed, true);
}

HRESULT CModel1237::ApplyRoi(const RoiRect& rect) {
  const cmos_a::C2630Region g = RegionOf(rect);
  const HRESULT id = BeginRegion(g, cmos_a::BridgeTable2C01(), ChipIdWait1237("ApplyRoi"), cmos_a::kChipId2C01);
  if (SUCCEEDED(id)) {
    (void)WriteSensor(cmos_a::PllTable2C01());
    (void)WriteSensor(cmos_a::SetupTable2C01());
    (void)WriteWindow(g.width, g.height, g.x, g.y);
    (void)CmosRegWrite(0x301D, 0x0100);
    (void)CmosRegWrite(0x301A, 0x50DC);
  }
  // The closing steps on every exit: the region held the stream.
  (void)CallExpoProcGain();
  const HRESULT resume = bLegacyInit(3);
  return FAILED(id) ? cmos_a::kSensorIdTimeout : resume;
}

void CModel1237::WriteRoiRegisters(const RoiRect& rect) {
  m_region_result.store(ApplyRoi(rect), std::memory_order_relaxed);
}

// ---- Settings ------------------------------------------------------------------------

HRESULT CModel1237::SetExpoTimeInternal(uint32_t time) {
  // The doubled length stays until the next window.
  return cmos_a::WriteExposure2C01(*this, m_line_length, time, m_speed);
}

HRESULT CModel1237::SetExpoGainInternal(uint16_t gain) { return cmos_a::WriteHeldList(*this, GainRows1237(gain)); }

HRESULT CModel1237::SetSpeedInternal(uint16_t level, bool /*force*/) { return cmos_a::WriteSpeed2C01(*this, level); }

}  // namespace ostrel::models::cmos_b
