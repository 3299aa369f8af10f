/*
 * Drives a still sensor with three readouts on top of StillReadoutDriver, sending most register
 * changes as one HwList rather than as separate pairs. LineLengthA6 and WindowListA6 are free
 * functions that turn level, readout and region into register values, and the class feeds them its
 * current state. SetSpeedInternal stores m_line_length for later exposures. Window and line length
 * are looked up by m_resolution, so it must be set before WriteMode or WriteRoiRegisters runs.
 */
#include "models/group1/still_a6_driver.h"

#include <iterator>

#include "base/config/implcfg.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/vendor_request.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel {

namespace {

// Columns align outward to steps of 12, so a region from 100 to 905 becomes 96 to 912.
constexpr RoiGrid kGridA6 = {12, 4, 720, 372};

// Line lengths by level 0..2 and readout index: USB3 [high depth], USB2 (doubled at
// high depth); every other level 740.
struct A6Speed {
  uint32_t usb3[3][2];
  uint32_t usb2[3];
};
// The third readout has the same USB3 value at both depths, while its USB2 value still doubles.
constexpr A6Speed kSpeedA6[] = {{{{2400, 4800}, {724, 1040}, {568, 568}}, {20000, 7240, 5680}},
                                {{{1560, 3120}, {482, 692}, {378, 378}}, {13300, 4820, 3780}},
                                {{{1200, 2400}, {362, 520}, {284, 284}}, {10000, 3620, 2840}}};

// Per readout index: column start factor, row cut base, the two height offsets of
// 0x302F and 0x3031, and the FPGA window start.
struct A6Window {
  uint32_t x_factor;
  int32_t cut_base;
  uint32_t h_add_2f, h_add_31;
  uint16_t reg_3006, reg_3033;
  uint16_t a00, b00;
};
constexpr A6Window kWindowA6[] = {{1, 3694, 16, 32, 0x30, 0x10, 4, 0x10},
                                  {2, 1824, 16, 20, 0x70, 4, 2, 8},
                                  {3, 1234, 32, 36, 0x30, 4, 1, 4}};

// This sensor is stopped and started through 0x3000 alone, so there is no second register to order
// against it.
constexpr uint16_t kStopPairsA6[] = {0x3000, 1, kSleepMarker, 20};
constexpr uint16_t kStartPairsA6[] = {kSleepMarker, 25, 0x3000, 0, kSleepMarker, 20};

}  // namespace

const SonyCmosRow kRowA6 = {
    "A6", {0xFF00, {0x283D, 100, 0, 0}, true, 0xFE00}, &kTrailer10286, nullptr, 0x3042, 7, false, 0, 2320, 3648,
    {}, false, kGridA6, kGridA6, {}, {0, 0}, 0, nullptr, false, BlackLevelForm::kA1, false};

// Readout indexes above 2 use the last column. The largest result is 20000 * 2 = 40000, which fits
// the two line length registers without a cap.
uint32_t LineLengthA6(uint16_t level, bool usb3, uint8_t index, bool high_depth) {
  if (level > 2) return 740;
  const uint8_t i = index < 3 ? index : 2;
  if (usb3) return kSpeedA6[level].usb3[i][high_depth ? 1 : 0];
  return kSpeedA6[level].usb2[i] * (high_depth ? 2 : 1);
}

HwList WindowListA6(uint8_t index, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  const A6Window& w = kWindowA6[index < 3 ? index : 2];
  // Window columns are counted in binned pixels and scaled to sensor columns: in readout 2, x =
  // 912 gives 912 * 3 + 120 = 2856.
  const uint32_t column = x * w.x_factor + 120;
  // The subtraction is signed and the result is split over two registers. Height 400 in readout 0
  // gives (3694 - 400) / 8 = 411, and the full height 3648 gives 5.
  const int32_t cut = (w.cut_base - int32_t(height)) / 8;
  HwList list;
  list.Sensor(0x3006, w.reg_3006).Sensor(0x3007, 0x50).Sensor(0x300B, 0x10);
  list.SensorSplit(0x3058, column, 0x1F).Sensor(0x305A, 0xF1).Sensor(0x305B, 0x15);
  list.SensorSplit(0x300F, y / 2, 0x0F).SensorSplit(0x3011, uint32_t(cut), 0x07);
  list.SensorSplit(0x302F, height + w.h_add_2f, 0xFF).SensorSplit(0x3031, height + w.h_add_31, 0xFF);
  list.Sensor(0x3033, w.reg_3033);
  return list.Fpga(0x0800, width / 4).Fpga(0x0900, height).Fpga(0x0A00, w.a00).Fpga(0x0B00, w.b00);
}

StillA6Driver::StillA6Driver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config,
                             const std::string& path)
    : StillReadoutDriver(row, model, config, path, 2320) {}

std::span<const uint16_t> StillA6Driver::StopPairs() const { return kStopPairsA6; }
std::span<const uint16_t> StillA6Driver::StartPairs() const { return kStartPairsA6; }

// The shutter has two bytes here and the frame length 20 bits. The stretched line length goes to
// the sensor but not into m_line_length, so a long exposure does not affect the next calculation.
HRESULT StillA6Driver::SetExpoTimeInternal(uint32_t time) {
  const StretchedTiming st = ExposureA6(time, m_line_length, m_resolution, window_height());
  const uint32_t s = st.timing.shutter, v = st.timing.frame_length, f = st.line_length;
  HwList list;
  list.Sensor(0x303F, 1).Sensor(0x3008, 0).Sensor(0x3009, 0).Sensor(0x300A, 0);
  list.Sensor(0x303B, s & 0xFF).Sensor(0x303C, (s >> 8) & 0xFF);
  list.Sensor(0x3038, v & 0xFF).Sensor(0x3039, (v >> 8) & 0xFF).Sensor(0x303A, (v >> 16) & 0x0F);
  return Send(list.Sensor(0x3036, f & 0xFF).Sensor(0x3037, (f >> 8) & 0xFF).Sensor(0x303F, 0));
}

// The code runs inversely to a plain gain factor: 400 gives 0x600, and 0 is kept out of the
// division. These writes stand outside the 0x303F hold.
HRESULT StillA6Driver::SetExpoGainInternal(uint16_t gain) {
  const uint16_t q = NegativeGainQuotient(gain);
  return Send(HwList().Sensor(0x3042, q & 0xFF).Sensor(0x3043, (q >> 8) & 7).Sensor(0x3044, 0));
}

HRESULT StillA6Driver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  m_line_length = LineLengthA6(level, Usb3(), m_resolution, PlbIsHighDepth());
  HwList list;
  list.Sensor(0x303F, 1).Sensor(0x3036, m_line_length & 0xFF).Sensor(0x3037, m_line_length >> 8);
  return Send(list.Sensor(0x303F, 0));
}

// Mirroring applies in every readout, so the start is measured from the right edge of the current
// readout's width: 5440 - 912 = 4528 for a region ending at 912.
void StillA6Driver::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = FullWhenEmpty(rect);
  const uint32_t width = Cam::m_model->restab[m_resolution].width;
  // The sensor's columns run mirrored.
  WriteWindowA6(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), width - uint32_t(r.right), uint32_t(r.top));
}

void StillA6Driver::WriteWindowA6(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  ApplyWindow(width, height, WindowListA6(m_resolution, width, height, x, y));
}

// An index past the three mode lists still writes 0x0400 but adds no sensor list. `resolution`
// must also be a valid index into restab, which is read either way.
void StillA6Driver::WriteMode(uint8_t resolution) {
  static constexpr std::span<const HwTriple> kModes[] = {kA6Mode0, kA6Mode1, kA6Mode2};
  HwList mode;
  mode.Fpga(0x0400, resolution);
  if (resolution < std::size(kModes)) mode.Append(kModes[resolution]);
  (void)Send(mode);
  const ResolutionEntry& res = Cam::m_model->restab[resolution];
  WriteWindowA6(res.width, res.height, 0, 0);
}

// The sensor goes into standby, is configured and is released with waits before the mode is
// written. Failures of the first list and of IspInit end the start. Without a configuration, raw
// counts as false and isp as 0.
HRESULT StillA6Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  (void)WriteSonyI2C(this, 0x3000, 10);
  HRESULT hr = Send(HwList().Sensor(0x36C1, 2).Sensor(0x36C2, 0xF0).Sensor(0x36C3, 0).Sensor(0x36F7, 2).Sensor(0x36F8, 0xC0));
  if (FAILED(hr)) return hr;
  (void)Send(HwList().Sensor(0x3003, 0x77).Sensor(0x36AA, 0).Sensor(0x320B, 0));
  win::SleepMs(5);
  (void)WriteSonyI2C(this, 0x3000, 0);
  win::SleepMs(20);
  (void)Send(HwList().Sensor(0x3001, 0x10).Sensor(0x3105, 0).Sensor(0x3107, 2).Sensor(0x3047, 1));
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  WriteMode(resolution);
  const bool raw = Cam::m_config != nullptr && Cam::m_config->raw;
  const int32_t isp = Cam::m_config != nullptr ? Cam::m_config->isp : 0;
  hr = IspInit(Port(), IspEnableValue(isp, raw), 4, 1);
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT StillA6Driver::StopCamera() {
  (void)SensorPairs(kStopPairsA6);
  return S_OK;
}

}  // namespace ostrel
