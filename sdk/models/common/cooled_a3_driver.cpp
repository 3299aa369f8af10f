#include "models/common/cooled_a3_driver.h"

#include <iterator>

#include "base/usb/vendor_request.h"
#include "models/common/cooler.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel {

namespace {

constexpr RoiGrid kGridA3 = {16, 16, 64, 64};
constexpr RoiGrid kGridA3Binned = {16, 16, 0, 0, true};

// Line periods by level: USB3 index 0, USB3 binned, USB2 index 0, USB2 binned.
constexpr uint32_t kPeriodsA3[3][4] = {{880, 660, 3096, 1560}, {660, 500, 2160, 1080}, {440, 330, 1548, 780}};

}  // namespace

const SonyCmosRow kRowA3 = {
    "A3", {0xFF00, {0x428A, 100, 30, 0}, false, 0xFEFF}, &kTrailer10041, nullptr, 0, 0, false, 0, 2000, 2200,
    {}, false, kGridA3, kGridA3Binned, {}, {0, 0}, 0, nullptr, false, BlackLevelForm::kA1, false};

uint32_t LinePeriodA3(uint16_t level, bool usb3, bool binned, bool high_depth) {
  const uint32_t l = level < 3 ? kPeriodsA3[level][(usb3 ? 0 : 2) + (binned ? 1 : 0)] : 2000;
  return high_depth ? l * 2 : l;
}

CooledA3Driver::CooledA3Driver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config,
                               const std::string& path)
    : CooledSonyDriver(row, model, config, path, {true, true}) {}

HRESULT CooledA3Driver::SetExpoTimeInternal(uint32_t time) {
  const LineTiming t = ExposureA3(time, line_period(), m_resolution, m_base);
  HwList list;
  Bank(list, 2, 0x34, 1);
  Bank(list, 4, 0x40, t.shutter);
  Bank(list, 4, 0x41, t.shutter >> 8);
  Bank(list, 4, 0x42, t.shutter >> 16);
  Bank(list, 2, 0x34, 0);
  return Send(list.Fpga(0x0500, t.frame_length >> 16).Fpga(0x0600, t.frame_length & 0xFFFF));
}

HRESULT CooledA3Driver::SetExpoGainInternal(uint16_t gain) {
  const uint16_t code = GainSteps(gain, kSteps01dB);
  HwList list;
  Bank(list, 2, 0x34, 1);
  Bank(list, 7, 0x14, code & 0xFF);
  Bank(list, 7, 0x15, (code >> 8) & 1);
  return Send(Bank(list, 2, 0x34, 0));
}

HRESULT ConfigDdrFrames(CUsb& usb, uint32_t width, uint32_t height, bool high_depth, bool realtime,
                        uint16_t& depth) {
  depth = RingOf(width, height, high_depth).depth;
  const std::vector<HwTriple> ring = RingList(width, height, high_depth, realtime).triples();
  HwList head;
  for (size_t i = 0; i < 5; ++i) head.Add(ring[i]);
  (void)SendHwList(usb, head);
  HRESULT hr = S_OK;
  for (size_t i = 5; i < ring.size(); ++i) hr = WriteRegister(&usb, ring[i].reg, ring[i].value);
  return hr;
}

void CooledA3Driver::ConfigDdrFrames6(uint32_t width, uint32_t height) {
  (void)ConfigDdrFrames(*this, width, height, PlbIsHighDepth(), m_realtime != 0, m_ring_depth);
}

HRESULT CooledA3Driver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  ConfigDdrFrames6(window_width(), window_height());
  m_line_period = LinePeriodA3(level, Usb3(), Binned(), PlbIsHighDepth());
  const HRESULT hr = WriteRegister(this, 0x0700, uint16_t(m_line_period));
  if (FAILED(hr)) return hr;
  return SetExpoTimeInternal(RealExpoTimeOf(PlbGetExpoTime()));
}

void CooledA3Driver::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
  if (m_trigger_mode.load() == 0) (void)WriteRegister(this, 0x0100, 0xFFFF);
}

void CooledA3Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(m_trigger_mode.load() == 0 ? 0xFFFF : 0);
  win::SleepMs(20);
  for (int i = 0; i < 2; ++i) {
    const uint16_t strobe[] = {0xB200, uint16_t(i == 0 ? 1 : 0), kSleepMarker, 1};
    (void)WriteRegisterList(this, strobe, 4);
    (void)Port().StreamReset();
    win::SleepMs(30);
  }
}

void CooledA3Driver::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = FullWhenEmpty(rect);
  SetSensorWindow6(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

HwList SensorWindow6List(uint8_t resolution, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  HwList list;
  if (resolution == 0) {
    Bank(list, 3, 0x04, 3);
    Bank(list, 3, 0x20, x);
    Bank(list, 3, 0x21, (x >> 8) & 0x1F);
    Bank(list, 3, 0x22, y);
    Bank(list, 3, 0x23, (y >> 8) & 0x0F);
    Bank(list, 3, 0x24, width + 16);
    Bank(list, 3, 0x25, ((width + 16) >> 8) & 0x1F);
    Bank(list, 3, 0x26, height + 8);
    Bank(list, 3, 0x27, ((height + 8) >> 8) & 0x0F);
    list.Fpga(0x0800, width / 4).Fpga(0x0900, height).Fpga(0x0A00, 2).Fpga(0x0B00, 0x10);
  } else if (resolution == 1) {
    Bank(list, 3, 0x04, 0);
    Bank(list, 3, 0x05, 0);
    list.Fpga(0x0800, width / 4).Fpga(0x0900, height).Fpga(0x0A00, x / 4 + 1).Fpga(0x0B00, y + 16);
  }
  return list;
}

void CooledA3Driver::SetSensorWindow6(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  m_window_width = width;
  m_window_height = height;
  const HwList list = SensorWindow6List(m_resolution, width, height, x, y);
  if (!list.triples().empty()) (void)Send(list);
  m_base = height;
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0xB200, 1);
  ConfigDdrFrames6(width, height);
  (void)WriteRegister(this, 0xB200, 0);
}

HRESULT CooledA3Driver::SetConversionGain(int32_t mode) {
  HwList list;
  const HRESULT hr = Send(Bank(list, 7, 0x10, mode != 0 ? 1 : 0));
  return FAILED(hr) ? hr : CallExpoProcGain();
}

HRESULT CooledA3Driver::SetBlackLevel(int32_t level) {
  const uint32_t v = PlbIsHighDepth() ? uint32_t(level) : uint32_t(level) << 4;
  HwList list;
  Bank(list, 7, 0xC0, v & 0xFF);
  return Send(Bank(list, 7, 0xC1, (v >> 8) & 0x0F));
}

// A3's cooler switch: the start-up pairs as one list to the FPGA; a failure is
// returned and leaves the cooler off.
HRESULT CooledA3Driver::SetTecEnable(int32_t on) {
  m_cooler_on = false;
  HRESULT hr = WriteRegister(this, cooler_reg::kEnable, 0);
  if (FAILED(hr)) return hr;
  if (on == 0) return WriteRegister(this, cooler_reg::kPowerStage, 0);
  HwList start;
  for (size_t i = 0; i + 1 < std::size(kCoolerStartPairs); i += 2) start.Fpga(kCoolerStartPairs[i], kCoolerStartPairs[i + 1]);
  if (FAILED(hr = Send(start)) || FAILED(hr = WriteRegister(this, cooler_reg::kEnable, 1))) return hr;
  m_cooler_on = true;
  return S_OK;
}

// A3's temperature read primes with one list whose waits the camera carries out.
HRESULT CooledA3Driver::GetTemperature(int16_t* temperature) {
  if (!m_cooler_on) {
    (void)Send(HwList().Fpga(cooler_reg::kTemperature, 0).Wait(1).Fpga(cooler_reg::kTemperature, 0).Wait(1));
  }
  return ReadCoolerTemperature(Port(), true, temperature);
}

HRESULT CooledA3Driver::SetHeat(int32_t level) {
  const HRESULT hr = ostrel::SetHeat(Port(), level);
  return level == 0 ? S_OK : hr;  // switching the heater off answers 0 on this row
}

HRESULT CooledA3Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  (void)Send(HwList().Append(kA3First));
  (void)Send(HwList().Append(kA3Second));
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)Send(HwList().Append(kA3Third));
  HwList cg;
  (void)Send(Bank(cg, 7, 0x10, PlbGetCG() != 0 ? 1 : 0));
  (void)Send(HwList().Append(resolution == 0 ? std::span<const HwTriple>(kA3Mode0) : kA3Mode1));
  const ResolutionEntry& res = Cam::m_model->restab[resolution];
  SetSensorWindow6(res.width, res.height, 0, 0);
  (void)SetSpeed(m_speed, true);
  (void)Send(HwList().Append(kA3End));
  (void)WriteRegister(this, 0x0400, resolution);
  (void)SetExpoTimeInternal(1000);
  if (m_trigger_mode.load() == 0) {
    const HRESULT hr = SoftwareTrigger(0xFFFF);
    if (FAILED(hr)) return hr;
  }
  win::SleepMs(10);
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CooledA3Driver::StopCamera() {
  (void)WriteRegister(this, 0x0100, 0);
  return S_OK;
}

}  // namespace ostrel
