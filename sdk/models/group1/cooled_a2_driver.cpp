#include "models/group1/cooled_a2_driver.h"

#include <iterator>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel {

namespace {

constexpr RoiGrid kGridA2 = {16, 4, 128, 64};

// Line periods by level 0..2 and readout index 0..4: USB3 [high depth], USB2
// [high depth]; every other level 736.
struct A2Speed {
  uint32_t usb3[5][2];
  uint32_t usb2[5][2];
};
constexpr A2Speed kSpeedA2[] = {
    {{{2200, 4400}, {3900, 7800}, {2480, 4960}, {2400, 2400}, {1620, 1620}},
     {{22000, 44000}, {39600, 63000}, {25500, 42000}, {12000, 18000}, {3200, 6400}}},
    {{{2200, 4400}, {1950, 3900}, {1650, 3300}, {1200, 1200}, {810, 810}},
     {{22000, 44000}, {19800, 39600}, {16800, 33600}, {6000, 12000}, {1920, 3840}}},
    {{{1100, 2200}, {1200, 2400}, {1320, 2640}, {720, 720}, {520, 520}},
     {{11000, 22000}, {12000, 24000}, {12900, 25800}, {3300, 6600}, {1500, 3000}}}};

// Window constants of indexes 0 to 2.
struct A2Window {
  uint32_t c1_add, c2_add;
  uint32_t r1_div, r1_add;
  int32_t r2_base, r2_div;
  uint32_t e1, e2;
  uint16_t reg_312f, a00, b00;
};
constexpr A2Window kWindowA2[] = {{96, 176, 8, 0, 5616, 8, 48, 16, 0x20, 0x10, 0x24},
                                  {48, 136, 4, 1, 2808, 4, 54, 46, 8, 6, 0x10},
                                  {48, 128, 4, 0, 2160, 4, 24, 16, 8, 7, 0x0A}};

HwList A2List() { return HwList(kTargetSensor20); }

}  // namespace

const SonyCmosRow kRowA2 = {
    "A2", {0xFF00, {0x294A, 100, 0, 0}}, &kTrailer180, nullptr, 0, 0, false, 0, 2320, 5616,
    {}, false, kGridA2, kGridA2, {}, {0, 0}, 0, nullptr, false, BlackLevelForm::kA1, false};

uint32_t LinePeriodA2(uint16_t level, bool usb3, uint8_t index, bool high_depth) {
  if (level > 2) return 736;
  const uint8_t i = index < 5 ? index : 4;
  return usb3 ? kSpeedA2[level].usb3[i][high_depth ? 1 : 0] : kSpeedA2[level].usb2[i][high_depth ? 1 : 0];
}

HwList WindowListA2(uint8_t index, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  HwList list = A2List();
  if (index > 2) {
    return list.Fpga(0x0800, width / 4).Fpga(0x0900, height).Fpga(0x0A00, x / 4 + 4).Fpga(0x0B00, y + 10);
  }
  const A2Window& w = kWindowA2[index];
  const uint32_t c1 = x + w.c1_add, c2 = x + width + w.c2_add, r1 = y / w.r1_div + w.r1_add;
  const uint32_t r2 = uint32_t((w.r2_base - int32_t(height)) / w.r2_div);
  list.Sensor(0x3034, 0).Sensor(0x3035, 1).SensorSplit(0x3036, c1, 0x3F).SensorSplit(0x3038, c2, 0x3F);
  list.Sensor(0x30DD, 1).SensorSplit(0x30E0, r1, 0x3F).SensorSplit(0x30DE, r2, 0x3F).Sensor(0x30E2, 0);
  list.Sensor(0x312F, w.reg_312f).SensorSplit(0x3130, height + w.e1, 0x1F).SensorSplit(0x3132, height + w.e2, 0x1F);
  return list.Fpga(0x0800, width / 4).Fpga(0x0900, height).Fpga(0x0A00, w.a00).Fpga(0x0B00, w.b00);
}

CooledA2Driver::CooledA2Driver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config,
                               const std::string& path)
    : CooledSonyDriver(row, model, config, path, {false, true}) {
  m_window_width = 8256;
}

HRESULT CooledA2Driver::SetExpoTimeInternal(uint32_t time) {
  return Send(ExposureA2List(ExposureA2(time, line_period(), m_resolution, window_width(), window_height())));
}

HRESULT CooledA2Driver::SetExpoGainInternal(uint16_t gain) {
  const uint16_t code = InverseGainCode(gain);
  return Send(A2List().Sensor(0x302B, 1).Sensor(0x300A, code & 0xFF).Sensor(0x300B, code >> 8).Sensor(0x302B, 0));
}

void CooledA2Driver::ConfigDdrFrames5() {
  const bool deep = PlbIsHighDepth();
  m_ring_depth = RingOf(window_width(), window_height(), deep).depth;
  (void)Send(RingList(window_width(), window_height(), deep, m_realtime != 0));
}

void CooledA2Driver::SendModeTables(uint8_t resolution) {
  static constexpr std::span<const HwTriple> kModes[] = {kA2Mode0, kA2Mode1, kA2Mode2, kA2Mode3, kA2Mode4};
  if (resolution < std::size(kModes)) (void)Send(A2List().Append(kModes[resolution]));
  const ResolutionEntry& res = Cam::m_model->restab[resolution];
  WriteWindowA2(res.width, res.height, 0, 0);
}

HRESULT CooledA2Driver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  ConfigDdrFrames5();
  m_line_period = LinePeriodA2(level, Usb3(), m_resolution, deep);
  const HRESULT hr = WriteRegister(this, 0x0700, uint16_t(m_line_period));
  if (FAILED(hr)) return hr;
  const uint32_t v = m_resolution <= 2 ? (deep ? 2500 : 1280) : m_resolution == 3 ? m_line_period : (deep ? 960 : 540);
  HwList list = A2List();
  list.Sensor(0x302B, 1).SensorSplit(0x3084, v, 0xFF).SensorSplit(0x3086, v, 0xFF).SensorSplit(0x30AC, v, 0xFF);
  return Send(list.Sensor(0x302B, 0));
}

void CooledA2Driver::SetHighBitDepth(bool deep) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  SendModeTables(m_resolution);
  ConfigDdrFrames5();
  (void)SetSpeed(m_speed, true);
  (void)DdrFlush();
  win::SleepMs(10);
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

void CooledA2Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(m_trigger_mode.load() == 0 ? 0xFFFF : 0);
  win::SleepMs(20);
  (void)Port().StreamReset();
  win::SleepMs(30);
}

void CooledA2Driver::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = FullWhenEmpty(rect);
  WriteWindowA2(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

void CooledA2Driver::WriteWindowA2(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  ApplyWindow(width, height, WindowListA2(m_resolution, width, height, x, y));
}

HRESULT CooledA2Driver::SetConversionGain(int32_t mode) {
  const HRESULT hr = Send(A2List().Sensor(0x3092, mode != 0 ? 1 : 0));
  return FAILED(hr) ? hr : CallExpoProcGain();
}

HRESULT CooledA2Driver::SetBlackLevel(int32_t level) {
  const uint32_t v = PlbIsHighDepth() ? uint32_t(level) >> 4 : uint32_t(level) << 2;
  return Send(A2List().Sensor(0x3042, v & 0xFF));
}

HRESULT CooledA2Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  OSTREL_TRACE("%s", "ResetHW");
  HRESULT hr = VenReq({0, 0x25, 0, 0}, nullptr, 0, nullptr, true);
  if (FAILED(hr)) return hr;
  const uint16_t pairs[] = {kSleepMarker, 50, 0x0400, resolution, kSleepMarker, 10, 0x0200,
                            uint16_t(PlbIsHighDepth() ? 1 : 0)};
  (void)WriteRegisterList(this, pairs, uint32_t(std::size(pairs)));
  (void)Send(A2List().Sensor(0x3000, 0x13).Sensor(0x3033, 0x10).Sensor(0x303C, 1));
  (void)Send(A2List().Append(kA2First));
  (void)Send(A2List().Append(kA2Second));
  SendModeTables(resolution);
  (void)Send(A2List().Append(kA2Third));
  (void)Send(A2List().Append(kA2Start));
  if (m_trigger_mode.load() == 0) (void)WriteRegister(this, 0x0100, 0xFFFF);
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CooledA2Driver::StopCamera() {
  (void)WriteRegister(this, 0x0100, 0);
  (void)Send(A2List().Sensor(0x3033, 0x30));
  return S_OK;
}

}  // namespace ostrel
