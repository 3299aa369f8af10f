#include "models/group1/cmos_driver.h"

#include <iterator>

#include "base/usb/vendor_request.h"
#include "models/frame/chip_id_poll.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel {

namespace {

// Start-up tables, {FPGA register, value}; 0xFFFF n waits n ms.
constexpr uint16_t kC1First[] = {
    0x1002, 0x9210, 0x1002, 0x9302, 0x1002, 0x9410, 0x1002, 0x9502, 0xFFFF, 10,     0x1002, 0x0520,
    0x1002, 0x1C41, 0x1002, 0x2830, 0x1002, 0x2E00, 0x1002, 0x1300, 0x1002, 0x1401, 0x1002, 0x1D01,
    0x1002, 0x1E02, 0x1002, 0x7E08, 0x1002, 0xA930, 0x1002, 0xBC10, 0x1002, 0xBE45, 0x1002, 0xBF20,
    0x1002, 0xC002, 0x1002, 0xC2A0, 0x1002, 0xD700, 0x1004, 0x1220, 0x1004, 0x1320, 0x1004, 0x1A08,
    0x1005, 0x6704, 0x1005, 0x6811, 0x1005, 0x6C05, 0x1005, 0x730C, 0x1005, 0x750F, 0x1005, 0x8F7C,
    0x1007, 0xB704, 0x1007, 0xC585, 0x1007, 0xD55A, 0x1008, 0x2510, 0x1008, 0x2BE0, 0x1008, 0x2C0A,
    0x1008, 0x30AF, 0x1008, 0x3110};
constexpr uint16_t kC1Second[] = {0x1002, 0x1500, 0x1002, 0x1F00, 0x1002, 0xA0A4, 0x1002, 0xA508};
constexpr uint16_t kC2First[] = {
    0x1002, 0x89B0, 0x1002, 0x8A0F, 0x1002, 0x8B80, 0x1002, 0x8C0C, 0xFFFF, 10,     0x1002, 0x0D28,
    0x1002, 0x104A, 0x1002, 0x1102, 0x1002, 0x14F2, 0x1002, 0x1500, 0x1002, 0xAF0D, 0x1004, 0x1A00,
    0x1002, 0x0701, 0x100C, 0x0080, 0x1012, 0x141C, 0x1004, 0x2602, 0x100A, 0x32F5, 0x100A, 0x3300,
    0x100F, 0x48A3, 0x100F, 0x4900, 0x100F, 0x4A85, 0x100F, 0x4B00, 0x1009, 0x58A3, 0x1009, 0x5900,
    0x1009, 0x5A85, 0x1009, 0x5B00, 0x1002, 0x7908, 0x100A, 0xA2F6, 0x100A, 0xA300, 0x1012, 0xC1F6,
    0x1012, 0xC70F, 0x1003, 0xC8F3, 0x1012, 0xC800, 0x1003, 0xD0F4};
constexpr uint16_t kC2Second[] = {0x1002, 0x0521, 0x1002, 0x0A01, 0x0200, 0x0001, 0x1002, 0x0C01, 0x1002, 0x1601,
                                  0x1012, 0x0E48, 0x1012, 0x4128, 0x1003, 0x6560, 0x1003, 0x69B0, 0x1003, 0x6A01,
                                  0x1012, 0xA20A, 0x1002, 0x1B00, 0x1002, 0x1C30, 0x1004, 0x5400, 0x1004, 0x5500,
                                  0x1002, 0x22F0, 0x1004, 0x1208, 0x1002, 0x36F0, 0x1005, 0x0003};
static_assert(std::size(kC1First) == 2 * 38 && std::size(kC1Second) == 2 * 4);
static_assert(std::size(kC2First) == 2 * 34 && std::size(kC2Second) == 2 * 19);

template <size_t N>
HRESULT Table(CUsb* usb, const uint16_t (&table)[N]) {
  return bWriteFPGAList(usb, table, uint32_t(N));
}

// C1: the sensor's standby register 0x0200 (FPGA 0x1002 value 0x0001 / 0x0000).
constexpr uint16_t kStandbyReg = 0x1002;

}  // namespace

constexpr UsbConstants kGenericCmosUsb = UsbConstantsOf(SensorBase::kCmos);

CmosDriver::CmosDriver(const CmosRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kGenericCmosUsb.endpoint, model, config, path, kGenericCmosUsb.transfer_blocks,
                kGenericCmosUsb.framing),
      PlUsb<CmosDriver>(model, config),
      m_row(row),
      m_window_width(row.width),
      m_window_height(row.height),
      m_line_length(row.initial_line_length) {
  PlBase::m_sensor = this;
}

CmosDriver::~CmosDriver() = default;

HRESULT CmosDriver::OpenDevice() { return OpenGenericCmos(*this, m_row.chip_id, m_version); }

FrameReadPlan CmosDriver::FrameRead() {
  FrameReadPlan plan;
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load() != 0, m_last_exposure.load(std::memory_order_relaxed));
  plan.capacity = Cam::m_model->framesize;
  plan.packed12 = Packed12::kUp16;
  plan.rotate12 = true;
  return plan;
}

uint32_t CmosDriver::GetCaps() { return CUsb::GetCaps() | (m_version > 0x0100 ? 0x10u : 0u); }

HRESULT CmosDriver::WriteFrameLength(uint32_t lines) {
  return Pairs(CmosFrameLengthPairs(m_row, CmosFrameLength(m_row, lines, m_window_height)));
}

HRESULT CmosDriver::SetExpoTimeInternal(uint32_t time) {
  return WriteFrameLength(CmosExposureLines(m_row, time, m_line_length));
}

HRESULT CmosDriver::SetExpoGainInternal(uint16_t gain) {
  const FpgaPairs pairs = CmosGainPairs(m_row, gain);
  if (!IsC2()) return Pairs(pairs);
  HRESULT hr = S_OK;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) hr = bWriteFPGA(this, pairs[i], pairs[i + 1]);
  return hr;
}

HRESULT CmosDriver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t p = (m_window_width / 4) * m_window_height;
  const FpgaPairs frame = {0xB600, uint16_t(m_realtime != 0 ? 0 : 1), 0x5A00, uint16_t(p & 0x1F),
                           0x5C00, uint16_t((p >> 5) & 0xFFFF),        0x5E00, uint16_t(p >> 21)};
  (void)Pairs(frame);
  m_line_length = CmosLineLength(m_row, level, PlbIsHighDepth());
  return bWriteFPGA(this, 0x8000, uint16_t(m_line_length));
}

HRESULT CmosDriver::PixelDepthRequest(uint16_t value, uint16_t index) {
  return VenReq({0, 0x22, value, index}, nullptr, 0, nullptr, true);
}

void CmosDriver::SetHighBitDepth(bool deep) {
  (void)PixelDepthRequest(0, deep ? 0 : 1);
  win::SleepMs(10);
  (void)PixelDepthRequest(1, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

HRESULT CmosDriver::DdrFlush() {
  HRESULT hr = bWriteFPGA(this, 0xB200, 1);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  hr = Port().StreamReset();
  if (FAILED(hr)) return hr;
  win::SleepMs(30);
  hr = bWriteFPGA(this, 0xB200, 0);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  return S_OK;
}

HRESULT CmosDriver::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF) return bWriteFPGA(this, 0x0A00, 0xFFFF);
  if (count != 0) {
    const HRESULT hr = bWriteFPGA(this, 0x0A00, 0);
    return FAILED(hr) ? hr : bWriteFPGA(this, 0x0A00, count);
  }
  HRESULT hr = bLegacyInit(0);
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  if (FAILED(hr = bWriteFPGA(this, 0x0A00, 0)) || FAILED(hr = DdrFlush()) || FAILED(hr = bLegacyInit(3))) return hr;
  win::SleepMs(10);
  return S_OK;
}

void CmosDriver::SetTriggerMode(uint8_t /*previous*/) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  (void)SoftwareTrigger(m_trigger_mode.load() == 0 ? 0xFFFF : 0);
  (void)DdrFlush();
  (void)bLegacyInit(3);
  (void)Port().StreamReset();
  win::SleepMs(30);
}

RoiRect CmosDriver::AlignRoi(const RoiRect& rect) {
  return AlignRegion(rect, m_row.grid, int32_t(m_row.width), int32_t(m_row.height));
}

void CmosDriver::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(m_row.width), int32_t(m_row.height)};
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

HRESULT CmosDriver::WriteWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  m_window_width = width;
  m_window_height = height;
  FpgaPairs pairs;
  const auto add = [&](uint16_t reg, uint32_t value) { pairs.insert(pairs.end(), {reg, uint16_t(value)}); };
  if (!IsC2()) {
    add(0x1003, 0x0003);
    add(0x1003, 0x0100 | (x & 0xFF));
    add(0x1003, 0x0200 | ((x >> 8) & 0x1F));
    add(0x1003, 0x0300 | (y & 0xFF));
    add(0x1003, 0x0400 | ((y >> 8) & 0x0F));
    add(0x1003, 0x0500 | ((width + 8) & 0xFF));
    add(0x1003, 0x0600 | (((width + 8) >> 8) & 0x1F));
    add(0x1003, 0x0700 | ((height + 8) & 0xFF));
    add(0x1003, 0x0800 | (((height + 8) >> 8) & 0x0F));
  } else {
    add(0x1005, 0x1200 | (y & 0xFF));
    add(0x1005, 0x1300 | ((y >> 8) & 0x1F));
    add(0x1005, 0x1600 | ((height + 20) & 0xFF));
    add(0x1005, 0x1700 | (((height + 20) >> 8) & 0x0F));
    add(0x1005, 0x1000 | (x & 0xFF));
    add(0x1005, 0x1100 | ((x >> 8) & 0x1F));
    add(0x1005, 0x1400 | ((width + 16) & 0xFF));
    add(0x1005, 0x1500 | (((width + 16) >> 8) & 0x0F));
  }
  add(0xA200, width / 4);
  add(0xA400, height);
  add(0xA600, 1);
  add(0xA800, m_row.window_a8);
  (void)Pairs(pairs);
  (void)SetSpeed(m_speed, true);
  return DdrFlush();
}

HRESULT CmosDriver::SetRealtime(uint8_t mode) {
  m_realtime = mode;
  return bWriteFPGA(this, 0xB600, uint16_t((mode & 0xFF) ^ 1));
}

HRESULT CmosDriver::SetLedState(uint8_t /*index*/, uint16_t state, uint16_t /*period*/) { return SetTaillight(state); }

HRESULT CmosDriver::SetTaillight(int32_t on) {
  if (on == 2) return E_NOTIMPL;
  return bWriteFPGA(this, 0xC000, on == 1 ? 1 : 0);
}

HRESULT CmosDriver::SetBlackLevel(int32_t level) {
  if (!IsC2()) return CCmos::SetBlackLevel(level);
  const uint32_t v = PlbIsHighDepth() ? uint32_t(level) : uint32_t(level) * 16;
  return Pairs({0x1002, 0x0801, 0x1004, uint16_t(0x5400 | (v & 0xFF)), 0x1004, uint16_t(0x5500 | ((v >> 8) & 0x0F)),
                0x1002, 0x0800});
}

HRESULT CmosDriver::GetTemperature(int16_t* temperature) {
  if (!IsC2()) return CCmos::GetTemperature(temperature);
  HRESULT hr = bWriteFPGA(this, 0x1002, 0x1D01);
  if (SUCCEEDED(hr)) hr = bWriteFPGA(this, 0x1002, 0x1D00);
  if (FAILED(hr)) return hr;
  uint8_t low[4] = {};
  hr = VenReq({1, 0x0C, 0, 0x821E}, low, 4, nullptr, true);
  if (FAILED(hr)) return hr;
  if (!c2630() && low[2] != 8) {
    OSTREL_TRACE_ERROR("%s: err, 0x%02hhx", "bReadFPGA", low[0]);
    return E_FAIL;
  }
  uint16_t high = 0;
  hr = bReadFPGA(this, 0x821F, &high);
  if (FAILED(hr)) return hr;
  *temperature = CmosTemperatureTenths(high, low[1]);
  return S_OK;
}

HRESULT CmosDriver::St4PlusGuide(uint32_t direction, uint32_t duration) {
  if (!IsC2()) return CCmos::St4PlusGuide(direction, duration);
  const GuideRequest g = GuidePulseRequest(direction, duration, true);
  return VenReq({0, g.request, g.value, g.index}, nullptr, 0, nullptr, true);
}

HRESULT CmosDriver::ReadFpgaVersion(uint16_t* version) {
  *version = m_version;
  return S_OK;
}

HRESULT CmosDriver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  const ResolutionEntry& res = Cam::m_model->restab[m_resolution];
  const bool deep = PlbIsHighDepth();
  HRESULT hr = S_OK;
  if (!IsC2()) {
    (void)bWriteFPGA(this, kStandbyReg, 0x0001);
    if (FAILED(hr = Table(this, kC1First))) return hr;
    (void)PixelDepthRequest(1, deep ? 1 : 0);
    if (FAILED(hr = Table(this, kC1Second))) return hr;
    (void)WriteWindow(res.width, res.height, 0, 0);
    (void)bWriteFPGA(this, kStandbyReg, 0x0000);
    (void)bWriteFPGA(this, 0x0A00, 0xFFFF);
    win::SleepMs(30);
    (void)DdrFlush();
    (void)WriteFrameLength((m_line_length / 2 + 270000) / m_line_length);
    (void)bWriteFPGA(this, 0x0A00, 0xFFFF);
  } else {
    (void)PixelDepthRequest(1, deep ? 1 : 0);
    (void)bWriteFPGA(this, kStandbyReg, 0x0001);
    win::SleepMs(10);
    if (FAILED(hr = Table(this, kC2First))) return hr;
    (void)bWriteFPGA(this, kStandbyReg, 0x0001);
    if (FAILED(hr = Table(this, kC2Second))) return hr;
    (void)WriteWindow(res.width, res.height, 0, 0);
    (void)bWriteFPGA(this, kStandbyReg, 0x0000);
    win::SleepMs(30);
    (void)DdrFlush();
    (void)WriteFrameLength(uint32_t(742500.0 / m_line_length + 0.5));
    (void)bWriteFPGA(this, 0x0A00, 0xFFFF);
  }
  win::SleepMs(600);
  (void)SoftwareTrigger(0);
  if (m_trigger_mode.load() == 0) (void)bWriteFPGA(this, 0x0A00, 0xFFFF);
  return S_OK;
}

HRESULT CmosDriver::StopCamera() {
  if (IsC2()) (void)SoftwareTrigger(0);
  (void)bWriteFPGA(this, kStandbyReg, 0x0001);
  win::SleepMs(10);
  return S_OK;
}

}  // namespace ostrel
