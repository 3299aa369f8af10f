/*
 * Turns camera settings into register writes for the sensor and the board's frame output. Mode,
 * window, ring and bandwidth form a chain: a mode change writes its table and resets the window, a
 * window change stores its size and sizes the frame ring, and the bandwidth step derives minimum
 * frame and line length from that stored state. The exposure and frame-rate limits then read those
 * timings, so they are valid only after the bandwidth step has followed a window or depth change.
 */
#include "models/cooled_b/family_3840_io.h"

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cm2807_sensor_steps.h"
#include "models/common/cm2901_driver.h"
#include "models/common/group_b_frame_rows.h"
#include "models/common/io_family_timing.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

constexpr uint16_t kFrameOutput3840 = 0x0100;  // 0xFFFF: frames out continuously; 0: stopped

HwList ListOf(std::span<const ListTriple> rows) {
  HwList l;
  for (const ListTriple& t : rows) l.Add({t.target, t.reg, t.value});
  return l;
}

}  // namespace

const Sensor3840IoRow kTB21{.frame = *FrameRowOf("TB21"), .board = BoardControlRowOf("TB21")};

CTb3840Io::CTb3840Io(const Sensor3840IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, kIoClock3840, model, config, path) {
  m_device = &Port();
  m_clock_factor = kIoClock3840;
  m_trigger_source = 5;  // the software trigger
}

CTb3840Io::~CTb3840Io() = default;

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CTb3840Io::InitSensor() {
  // Frame output is stopped before the depth bit changes, and the sensor stays in standby until
  // all its tables are in.
  HwList head;
  head.Wait(10).Fpga(0x0400, 0).Fpga(kFrameOutput3840, 0).Fpga(0x0200, PlbIsHighDepth() ? 1 : 0).Wait(10);
  HRESULT hr = SendPairs(head);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteSonyI2C(this, 0x3000, 0x01))) return hr;  // standby
  if (FAILED(hr = Send(ListOf(group2::kCm2807PreTable)))) return hr;
  // Unlike the sends around it, a failure here does not end the start-up. The line length is not
  // computed here either; that waits for SetBandwidth.
  WriteModeTable3840();
  if (FAILED(hr = Send(ListOf(group3::Cm2901StartTable())))) return hr;
  if (FAILED(hr = Send(HwList().Sensor(0x3020, 0x01).Sensor(0x3000, 0x00)))) return hr;
  win::SleepMs(20);
  if (FAILED(hr = WriteSonyI2C(this, 0x3002, 0x01))) return hr;
  (void)WriteRegister(this, kFrameOutput3840, 0xFFFF);
  (void)WriteRegister(this, 0xEE00, 1);
  return InitIspOfConfig(4, 2);
}

void CTb3840Io::ShutdownCamera() {
  (void)WriteSonyI2C(this, 0x3000, 0x01);  // standby
  win::SleepMs(20);
}

HRESULT CTb3840Io::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // Set first, because Index() reads it and picks the mode table, window and timing below.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrameOutput3840, 0);
  (void)WriteSonyI2C(this, 0x3000, 0x01);
  WriteModeTable3840();
  (void)SetBandwidth(m_bandwidth, false);
  (void)CallExpoProcBoth();
  (void)WriteSonyI2C(this, 0x3000, 0x00);
  win::SleepMs(50);
  return WriteRegister(this, kFrameOutput3840, 0xFFFF);
}

// ---- Mode, window, ring, bandwidth, depth ----------------------------------------------------

// Its tables report nothing: a refused one leaves the sensor as it was.
void CTb3840Io::WriteModeTable3840() {
  const uint8_t index = Index();
  if (index > 1) return;
  (void)Send(HwList().Append(group3::Cm2901ModeTable(index)));
  // Always the whole readout, so a mode change drops an earlier region.
  SetSensorWindow1(index == 0 ? 3840 : 1920, index == 0 ? 2160 : 1080, 0, 0);
}

// The size is stored because SetBandwidth later takes the minimum frame and the ring from it.
void CTb3840Io::SetSensorWindow1(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)Send(group3::Cm2901WindowList(Index(), w, h, x, y));
  (void)ConfigDdrFrames2(w, h);
}

HRESULT CTb3840Io::ConfigDdrFrames2(uint32_t w, uint32_t h) {
  const Ring r = group3::Cm2901Ring(w, h, PlbIsHighDepth(), m_realtime != 0);
  m_ring_frames = r.count;
  HRESULT hr = Send(r.bulk);
  // Entries are optional; an empty one writes nothing.
  for (const auto& pair : r.packing) {
    if (pair) hr = WriteRegister(this, (*pair)[0], (*pair)[1]);
  }
  return hr;
}

HRESULT CTb3840Io::SetBandwidth(uint8_t percent, bool apply) {
  m_min_frame.store(group2::Cm2807MinFrame(Index(), window_height()), std::memory_order_relaxed);
  (void)ConfigDdrFrames2(window_width(), window_height());
  m_base_line = group2::Cm2807BaseLine(Usb3(), Index(), PlbIsHighDepth());
  // With USB 3, index 0 and 8 bits the base is 240: 100 % gives 240 and 1 % gives 24000. The cap
  // of 0xFFFE keeps the value within the 16-bit register.
  const uint32_t line = LineLengthFor(m_base_line, percent);
  m_line_length.store(line, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x0700, uint16_t(line));
  if (apply) (void)SetPrecise(m_precise);
  return CallExpoProcGain();
}

// In tenths of a frame per second: 240000000 / (2250 x 240) gives 444, or 44.4 frames.
uint32_t CTb3840Io::GetMaxFrameRate() { return MaxPreciseOf(240000000, min_frame(), line_length()); }

uint32_t CTb3840Io::GetMinFrameRate() { return MinPreciseOf(240000000, m_base_line, 0xFFFFFFFE); }

void CTb3840Io::SetHighBitDepth(bool deep) {
  group2::HeldDepthBody(*this, deep);
}

// ---- Exposure, gain, black level ------------------------------------------------------------

HRESULT CTb3840Io::SetExpoTimeInternal(uint32_t time) {
  // At line length 240 a line lasts 10 us, and precise 100 gives 10000 lines a frame. An exposure
  // of 200000 us needs 20000 lines, so the frame grows to 20006.
  const ExposureResult r = group3::Cm2901Exposure(Snapshot(), time);
  OSTREL_TRACE_VERBOSE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", r.rate_frame,
                       m_precise, line_length());
  return Send(r.list);
}

HRESULT CTb3840Io::SetExpoGainInternal(uint16_t gain) { return Send(group2::Cm2807GainList(gain, PlbGetCG())); }

HRESULT CTb3840Io::SetConversionGain(int32_t gain) { return group2::ConversionGainBody(*this, gain); }

HRESULT CTb3840Io::SetBlackLevel(int32_t level) { return group2::BlackLevelBody(*this, level); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb3840Io::AlignRoi(const RoiRect& rect) { return group2::Cm2807AlignRoi(rect, Index()); }

// All zero is the full frame; the full readout is mirrored, its x counted from the right.
void CTb3840Io::WriteRoiRegisters(const RoiRect& rect) {
  // On the full readout {3536, 0, 3840, 372} becomes x 0, width 304. The bandwidth step must
  // follow, since the minimum frame depends on the new height.
  const group2::WindowRequest w = group2::RoiWindow(rect, Index());
  SetSensorWindow1(w.w, w.h, w.x, w.y);
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Streaming and trigger -------------------------------------------------------------

HRESULT CTb3840Io::StartSensor() { return group2::StartStreamBody(*this); }

// A count of 0 re-arms the trigger and 0xFFFF runs continuously; others are written as the burst
// length on each call.
HRESULT CTb3840Io::SoftwareTrigger(uint16_t count) { return group2::TriggerCountBody(*this, count); }

// The new mode is taken from the object, so m_trigger_mode must be set before the call.
void CTb3840Io::SetTriggerMode(uint8_t /*previous*/) { group2::TriggerModeBody(*this); }

}  // namespace ostrel::models::cooled_b
