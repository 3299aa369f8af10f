#include "models/group1/cooled_a4_driver.h"

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooler.h"
#include "win/clock.h"

namespace ostrel {

namespace {
constexpr RoiGrid kGridA4 = {16, 4, 304, 32};
constexpr uint16_t kNoReceiver = 0x9999;
constexpr SonyTables kTablesA4 = {{}, kA4Common, {kA4Mode0, kA4Mode1}, {}, kA4CgNormal, kA4CgHdr, false};
}  // namespace

// Line periods: USB3 index 0 [high depth], binned; USB2 nine times the USB3 value.
const SonyCmosRow kRowA4 = {
    "A4", {0xFF00, {0x585C, 100, 0, 0}, false, 0xFEFF}, &kTrailer100, nullptr, 0x306C, 7, true, 0x4001, 1000, 2280,
    {{{{900, 1800}, {800, 800}, {0, 0}},
      {{700, 1400}, {600, 600}, {0, 0}},
      {{510, 1020}, {350, 350}, {0, 0}},
      {{500, 500}, {500, 500}, {0, 0}}}},
    true, kGridA4, kGridA4,
    {0x303C, 48, 1, 1, 48, {11, 0x1E}, BinnedWindow::kConstants, false, true, {11, 0x10}}, {4, 3}, 0, &kTablesA4, false,
    BlackLevelForm::kA1, false};

CooledA4Driver::CooledA4Driver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config,
                               const std::string& path)
    : CooledSonyDriver(row, model, config, path, {}) {}

FrameReadPlan CooledA4Driver::FrameRead() {
  FrameReadPlan plan = SonyCmosDriver::FrameRead();
  if (m_receiver != 0) plan.trailer = &kTrailer100Gps;
  return plan;
}

HRESULT CooledA4Driver::SetExpoTimeInternal(uint32_t time) {
  return Send(ExposureA4List(ExposureA4(time, line_period(), m_version, window_height(), Binned(), PlbGetCG() == 2)));
}

HRESULT CooledA4Driver::SetExpoGainInternal(uint16_t gain) {
  return Send(SonyGainList(GainCodeA(gain, PlbGetCG() == 1, true), 0x306C, 7));
}

HRESULT CooledA4Driver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  m_ring_depth = RingOf(window_width(), window_height(), deep).depth;
  (void)Send(RingList(window_width(), window_height(), deep, m_realtime != 0, m_receiver != 0 ? 8 : 4, true));
  const LinePeriods& p = m_row.speeds[level < 3 ? level : 3];
  uint32_t period = Binned() ? p.usb3_binned[0] : p.usb3[deep ? 1 : 0];
  if (!Usb3()) period *= 9;
  m_line_period = period;
  HwList list;
  list.Sensor(0x3001, 1).Sensor(0x302C, period & 0xFF).Sensor(0x302D, period >> 8);
  return Send(list.Fpga(0x0700, period).Sensor(0x3001, 0));
}

void CooledA4Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(m_trigger_mode.load() == 0 ? 0xFFFF : 0);
  win::SleepMs(20);
  (void)DdrFlush();
  win::SleepMs(20);
  (void)Port().StreamReset();
  win::SleepMs(30);
}

void CooledA4Driver::WriteRoiRegisters(const RoiRect& rect) {
  SonyCmosDriver::WriteRoiRegisters(rect);
  (void)SetSpeed(m_speed, true);
}

HRESULT CooledA4Driver::SetHdrKb(uint16_t k, uint16_t b) {
  return Send(HwList().Fpga(0x1F0C, uint32_t(k * 1.28)).Fpga(0x1F0D, b));
}

// The block first, then the exposure (its frame length follows the HDR setting), the
// mode registers, in HDR the fixed black level, and the gain last.
HRESULT CooledA4Driver::SetConversionGain(int32_t mode) {
  const bool hdr = mode != 0 && mode != 1;
  HRESULT hr = Send(HwList().Append(hdr ? m_row.tables->cg_hdr : m_row.tables->cg_normal));
  if (FAILED(hr) || FAILED(hr = CallExpoProcTime())) return hr;
  if (hdr) {
    if (FAILED(hr = Send(HwList().Fpga(0x0C00, 2).Sensor(0x3081, 2))) || FAILED(hr = PlbApplyBlackLevel())) return hr;
  } else if (FAILED(hr = Send(HwList().Fpga(0x0C00, 0).Sensor(0x3030, uint32_t(mode))))) {
    return hr;
  }
  return CallExpoProcGain();
}

uint32_t CooledA4Driver::GetLineTime() { return LineTimeNs(line_period(), m_version); }

HRESULT CooledA4Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  uint16_t receiver = 0;
  m_receiver = SUCCEEDED(ReadRegister(this, 0x6F00, &receiver)) && receiver != kNoReceiver ? receiver : 0;
  OSTREL_TRACE("%s: gps = %hu", "InitSensor", m_receiver);
  (void)WriteRegister(this, 0x0100, 0);
  (void)WriteSonyI2C(this, 0x3000, 1);
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (SUCCEEDED(hr)) hr = WriteSonyI2C(this, 0x3014, 4);
  if (SUCCEEDED(hr)) hr = WriteSonyI2C(this, 0x3015, 3);
  if (FAILED(hr)) return hr;
  (void)Send(ModeBlock(resolution));
  const ResolutionEntry& res = Cam::m_model->restab[resolution];
  WriteWindow(res.width, res.height, 0, 0);
  (void)Send(HwList().Append(m_row.tables->common));
  (void)WriteSonyI2C(this, 0x3000, 0);
  win::SleepMs(10);
  if (m_trigger_mode.load() == 0) (void)WriteRegister(this, 0x0100, 0xFFFF);
  const uint16_t hdr[] = {0x1F0C, 2048, 0x1F0D, 24, 0x1F0E, 4080};
  (void)WriteRegisterList(this, hdr, 6);
  return WriteRegister(this, 0xEE00, 1);
}

}  // namespace ostrel
