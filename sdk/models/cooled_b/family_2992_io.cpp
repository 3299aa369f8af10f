#include "models/cooled_b/family_2992_io.h"

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/cooled_a/cooled_model.h"
#include "models/cooled_a/family_a10.h"
#include "models/cooled_b/cooled_b_factory.h"
#include "models/cooled_b/frame_rows.h"
#include "models/group3/frame_memory.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

using cooled_c::FullFrame2992;
using cooled_c::kLongExposure2992;

constexpr uint16_t kFrameOutput2992 = 0x0100;  // 0xFFFF: frames out continuously; 0: stopped
constexpr uint16_t kEngine2992 = 0xEC00;       // trigger engine on (1) or off (0)
constexpr uint16_t kDummyLine2992 = 750;       // line length of the trigger switch's dummy frame

}  // namespace

const Sensor2992IoRow kTB14{.frame = *FrameRowOf("TB14"),
                            .board = BoardControlRowOf("TB14"),
                            .colour = false,
                            .window = {.full = 19, .full_low_noise = 17, .bin2 = 11, .bin3 = 13,
                                       .bin3_plain_x_from_0501 = true},
                            .trigger_settle_ms = 50};
const Sensor2992IoRow kTB15{.frame = *FrameRowOf("TB15"),
                            .board = BoardControlRowOf("TB15"),
                            .colour = true,
                            .window = {.full = 18, .full_low_noise = 16, .bin2 = 10, .bin3 = 12},
                            .trigger_settle_ms = 10};

CTb2992Io::CTb2992Io(const Sensor2992IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, cooled_c::kIoClock2992, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = cooled_c::kIoClock2992;
  m_trigger_source = 5;  // the software trigger
}

CTb2992Io::~CTb2992Io() = default;

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CTb2992Io::InitSensor() {
  win::SleepMs(100);
  HRESULT hr = Send(cooled_c::StartupList2992Io(PlbIsHighDepth()));
  if (FAILED(hr)) return hr;
  WriteModeTable2992();
  if (m_row.colour && FAILED(hr = InitIspOfConfig(4, 2))) return hr;
  win::SleepMs(10);
  (void)ApplyTriggerMode1(Trigger());
  if (Trigger() && FAILED(hr = DummyFrame(0))) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

void CTb2992Io::ShutdownCamera() {
  (void)WriteSensor2992(0x0002, 0x10);
  (void)WriteSensor2992(0x019E, 0x01);
  (void)WriteRegister(this, kFrameOutput2992, 0);
  (void)WriteSensor2992(0x0000, 0x01);  // standby
  // The cooler goes off with the sensor: a restart leaves it off until switched on.
  m_cooler_mode = 0;
  (void)WriteRegister(this, 0x4200, 0);
  (void)WriteRegister(this, 0x4A00, 0);
  (void)WriteRegister(this, 0x4500, 0);
}

HRESULT CTb2992Io::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrameOutput2992, 0);
  win::SleepMs(10);
  (void)WriteSensor2992(0x0000, 0x01);
  WriteModeTable2992();
  (void)CallExpoProcGain();
  (void)WriteSensor2992(0x0000, 0x00);
  win::SleepMs(50);
  return WriteRegister(this, kFrameOutput2992, 0xFFFF);
}

// ---- Mode, window, speed, depth, low noise ----------------------------------------------------

// Its tables report nothing: a refused one leaves the sensor as it was.
void CTb2992Io::WriteModeTable2992() {
  const uint8_t index = Index();
  const bool deep = PlbIsHighDepth();
  (void)WriteRegister(this, 0x0400, index);
  if (index == 0) (void)WriteRegister(this, 0x1F02, deep ? 2 : 1);
  (void)Send(HwList().Append(cooled_c::ModeTable2992(cooled_c::ModeTableOf2992(index, deep, PlbIsLowNoise()))));
  const cooled_c::Size2992 full = FullFrame2992(index);
  (void)SetWindow2992(full.width, full.height, 0, 0);
}

void CTb2992Io::ConfigDdrFrames() {
  const group3::DdrRing ring =
      group3::ConfigDdrFrames1(window_width(), window_height(), PlbIsHighDepth(), m_realtime != 0);
  m_ring_frames = ring.count;
  (void)Send(ring.frames);
  (void)Send(ring.blocks);
}

HRESULT CTb2992Io::SetWindow2992(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  ConfigDdrFrames();
  (void)Send(cooled_c::WindowList2992Io(w, h, x, y, Index(), PlbIsLowNoise(), m_version, m_row.window));
  // The line length and the exposure follow the new window.
  return SetSpeed(m_speed, true);
}

HRESULT CTb2992Io::SetSpeedInternal(uint16_t level, bool /*force*/) {
  ConfigDdrFrames();
  const bool deep = PlbIsHighDepth();
  const uint32_t l = cooled_c::LineLength2992(level, Index(), deep, PlbIsLowNoise(), Usb3(), true);
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x0700, uint16_t(l));
  return WriteRegister(this, 0x1A00, deep ? 2048 : 1024);
}

void CTb2992Io::SetHighBitDepth(bool /*deep*/) {
  if (Index() == 0) WriteModeTable2992();  // the full readout's tables depend on the depth
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  ConfigDdrFrames();
  if (Trigger() && PlbGetExpoTime() < kLongExposure2992) (void)DummyFrame(0);
  (void)SetSpeed(m_speed, true);
}

HRESULT CTb2992Io::SetLowNoiseInternal(int32_t /*on*/) {
  if (Index() != 0) return S_OK;
  const bool low_noise = PlbIsLowNoise();
  (void)Send(HwList().Append(cooled_c::ModeTable2992(cooled_c::ModeTableOf2992(0, PlbIsHighDepth(), low_noise))));
  (void)WriteRegister(this, 0x0B00, low_noise ? m_row.window.full_low_noise : m_row.window.full);
  (void)SetSpeed(m_speed, true);
  return S_OK;
}

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CTb2992Io::SetExpoTimeInternal(uint32_t time) {
  const cooled_c::Exposure2992Io x = cooled_c::ExposureOf2992Io(
      time, {.lines = {.line_length = line_length(),
                       .window_height = window_height(),
                       .index = Index(),
                       .low_noise = PlbIsLowNoise()},
             .version = m_version,
             .trigger = Trigger(),
             .burst = m_burst_count});
  HRESULT hr = S_OK;
  if (Trigger()) {
    const bool was_long = long_exposure();
    const bool now_long = time >= kLongExposure2992;
    if (was_long != now_long) {
      m_long_exposure.store(now_long, std::memory_order_relaxed);
      if (FAILED(hr = Send(now_long ? cooled_c::LongExposureEnter2992() : cooled_c::LongExposureLeave2992())))
        return hr;
      RewriteBurst();
    }
  }
  (void)Send(x.shutter_list);
  return Send(x.main);
}

HRESULT CTb2992Io::SetExpoGainInternal(uint16_t gain) { return Send(cooled_c::GainList2992(gain)); }

HRESULT CTb2992Io::SetConversionGain(int32_t gain) {
  return WriteRegister(this, 0x1000, uint16_t(0x2D00 | (gain != 0 ? 1 : 0)));  // sensor 0x2D
}

HRESULT CTb2992Io::SetBlackLevel(int32_t level) {
  if (m_row.colour) return CSonyCmos::SetBlackLevel(level);
  return Send(cooled_c::BlackLevelList2992(uint16_t(level), PlbIsHighDepth()));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb2992Io::AlignRoi(const RoiRect& rect) { return cooled_c::AlignRoi2992(rect, Index()); }

// All zero, or a region outside the readout: the full frame. The monochrome camera's
// later FPGAs read the window mirrored, counted from the right.
void CTb2992Io::WriteRoiRegisters(const RoiRect& rect) {
  const cooled_c::Size2992 full = FullFrame2992(Index());
  const RoiRect r = cooled_a::WindowOfRegion(rect, full.width, full.height);
  const bool mirrored = !m_row.colour && m_version >= kMirrorFpga2992;
  const uint32_t x = mirrored ? full.width - uint32_t(r.right) : uint32_t(r.left);
  (void)SetWindow2992(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), x, uint32_t(r.top));
}

// ---- Trigger -------------------------------------------------------------------------------

HRESULT CTb2992Io::WriteSensor2992(uint16_t reg, uint8_t data) {
  return WriteRegister(this, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data));
}

HRESULT CTb2992Io::Pulse() { return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0)); }

void CTb2992Io::RewriteBurst() {
  if (m_burst_count != 0) (void)WriteLongBurst(this, m_burst_count, long_exposure());
}

HRESULT CTb2992Io::DummyFrame(uint16_t line) {
  (void)CIoUsb::SetTriggerSource(5);
  (void)SetExpoTimeInternal(100);
  if (line != 0) (void)WriteRegister(this, 0x0700, line);
  HwList one;
  one.Fpga(0xEC03, 1).Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0).Fpga(0xEC03, m_burst_count);
  const HRESULT hr = Send(one);
  if (FAILED(hr)) return hr;
  win::SleepMs(Usb3() ? 50 : 300);
  if (line != 0) {
    (void)WriteRegister(this, 0x0700, uint16_t(line_length()));
  } else {
    (void)DdrFlush();
  }
  (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT CTb2992Io::ApplyTriggerMode1(bool on) {
  HRESULT hr = S_OK;
  if (on) {
    if (FAILED(hr = WriteRegister(this, kFrameOutput2992, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    return WriteRegister(this, kEngine2992, 1);
  }
  if (FAILED(hr = DdrFlush())) return hr;
  if (FAILED(hr = WriteRegister(this, kFrameOutput2992, 0xFFFF))) return hr;
  return WriteRegister(this, kEngine2992, 0);
}

void CTb2992Io::SetTriggerMode(uint8_t /*previous*/) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    if (long_exposure()) {
      m_long_exposure.store(false, std::memory_order_relaxed);
      (void)Send(cooled_c::LongExposureLeave2992());
      (void)SetExpoTimeInternal(50);
      (void)Pulse();
    }
    (void)ApplyTriggerMode1(false);
    (void)WriteRegister(this, 0xEC29, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)CallExpoProcBoth();
  } else if (mode == 1) {
    (void)ApplyTriggerMode1(true);
    (void)DummyFrame(kDummyLine2992);
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(m_row.trigger_settle_ms);
}

HRESULT CTb2992Io::SetBurstCount(uint16_t count) {
  if (count == 0) return E_INVALIDARG;
  m_burst_count = count;
  return WriteLongBurst(this, count, long_exposure());
}

HRESULT CTb2992Io::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0xFFFF) return ApplyTriggerMode1(false);
  if (count == 0) {
    // The running trigger cancelled and the engine armed again; a long exposure is
    // left for the re-arm and pushed again after it.
    const bool long_now = PlbGetExpoTime() >= kLongExposure2992;
    if (FAILED(hr = Pause(1))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = ApplyTriggerMode1(false))) return hr;
    if (long_now) (void)SetExpoTimeInternal(50);
    (void)WriteRegister(this, 0x0700, kDummyLine2992);
    win::SleepMs(1);
    if (FAILED(hr = ApplyTriggerMode1(true))) return hr;
    (void)WriteRegister(this, 0x0700, uint16_t(line_length()));
    if (long_now) (void)CallExpoProcBoth();
    win::SleepMs(1);
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = Pause(0))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  if (count != m_burst_count && FAILED(hr = SetBurstCount(count))) return hr;
  if (m_trigger_source != 5 && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  return Pulse();
}

}  // namespace ostrel::models::cooled_b

OSTREL_COOLED_B_FACTORY(M141E, CTb2992Io, kTB14)
OSTREL_COOLED_B_FACTORY(M141C, CTb2992Io, kTB15)
