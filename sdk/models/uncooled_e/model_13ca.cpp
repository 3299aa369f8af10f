/*
 * Computes exposure, strobe and line-length values for cameras 13CA and 13CC and sends them
 * through the driver class they share, which builds on camera 14D9's. A row gives the starting
 * width, the sensor window offsets and whether an image processor is fitted; that flag selects the
 * longer sensor start and the processor calls. Window size, line length and minimum frame are kept
 * in members that the exposure calculation reads later, so a window or bandwidth change has to
 * store them before an exposure is computed. Frame buffering is likewise worked out again from the
 * stored window, the sample depth and the realtime flag.
 */
#include "models/uncooled_e/model_13ca.h"

#include <algorithm>

#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "models/common/family_3200_io.h"
#include "models/common/io_family_timing.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/frame/frame_math.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

// Lines that the readout value in ExposureOf13ca never goes below; resolution 1 needs the longer
// gap.
uint32_t GapLines13ca(uint8_t resolution) { return resolution == 1 ? 21 : 13; }

Exposure13ca ExposureOf13ca(const ExposureInputs13ca& in) {
  Exposure13ca e;
  e.timing = uncooled_c::ExposureOf150F({.time_us = in.time_us,
                                         .line_length = in.hmax,
                                         .precise = in.precise,
                                         .vmax_min = in.vmax_floor,
                                         .trigger_frame_lines = in.window_h + 64,
                                         .margin = in.resolution == 1 ? 16u : 12u,
                                         .offset_us = kOffsetUs13ca,
                                         .io_clock = kIoClock13ca});
  // The readout of H + 64 lines less the whole exposure, never below the minimum gap.
  const uint64_t readout = e.timing.frame_ticks;
  const uint64_t total = TicksOf(in.time_us, kIoClock13ca);
  // Lines times line length over the pixel clock gives microseconds; the cast to double keeps the
  // fraction that an integer division would drop.
  const uint64_t min_gap =
      TicksOf(double(GapLines13ca(in.resolution)) * in.hmax / uncooled_c::kPixelClock150F, kIoClock13ca);
  // The sum is compared first because the ticks are unsigned: subtracting an exposure longer than
  // the readout would wrap to a huge count. With readout 1000 and gap 100, an exposure of 300
  // gives 700, while one of 950 gives 100.
  e.timing.frame_ticks = readout > total + min_gap ? readout - total : min_gap;
  // Both strobe values depend on the shs and vmax just computed, so they follow the timing and
  // have to be worked out again whenever the exposure or line length changes.
  e.delay_ticks = uncooled_c::StrobeDelayTicks150F(in.trigger, in.delay_us, e.timing.shs, in.hmax, kIoClock13ca);
  e.duration_ticks =
      uncooled_c::StrobeDurationTicks150F(in.trigger, in.duration_us, e.timing.vmax, in.hmax, kIoClock13ca);
  return e;
}

HwList ExposureList13ca(const Exposure13ca& e) {
  return uncooled_c::ExposureList14D9(e.timing, e.delay_ticks, e.duration_ticks);
}

// Line length before the bandwidth percentage is applied. On USB 2 deep samples double it, 4256
// becoming 8512; on USB 3 the deep values are separate figures, 716 against 401, and not a
// doubling.
uint32_t LineLengthBase13ca(bool usb3, uint8_t resolution, bool deep) {
  const bool binned = resolution == 1;
  if (usb3) return binned ? (deep ? 354 : 220) : (deep ? 716 : 401);
  const uint32_t base = binned ? 2078 : 4256;
  return deep ? base * 2 : base;
}

// ---- Rows ------------------------------------------------------------------------------------

namespace {

// Camera 14D9's frame row (open on 0x428A with the feature byte and the 0xFE00 version,
// the 68-byte trailer at 100 MHz, the standby stop) under this family's labels.
uncooled_c::Row150F Base13ca(std::string_view label, uint16_t pid, uint16_t twin) {
  // A copy, so the label, subsystem, ids and caps set below leave camera 14D9's own row unchanged.
  FrameRow f = uncooled_c::RequireFrameRow("CModel14D9");
  f.label = label;
  f.subsystem = 39;
  f.pids = {pid, twin, 0, 0};
  f.caps = uncooled_c::kCaps150F;
  return {.frame = f};
}

}  // namespace

// Built on the first call and kept until the program ends, so the frame row lookup does not run
// during static initialization.
const Row13ca& RowCPid13CA() {
  static const Row13ca row{.base = Base13ca("CPid13CA", 0x13CA, 0x13CB),
                           .width = 1936,
                           .window = uncooled_d::kSetSensorWindow2Offsets};
  return row;
}

// The processor flag here is what sends InitSensor, SwitchStill and GetIspState down their
// processor paths.
const Row13ca& RowCPid13CC() {
  static const Row13ca row{.base = Base13ca("CPid13CC", 0x13CC, 0x13CD),
                           .width = 1920,
                           .window = {.full_x = 2, .full_y = 24, .binned_y = 16},
                           .processor = true};
  return row;
}

// ---- Driver ----------------------------------------------------------------------------------

CPid13CA::CPid13CA(const Row13ca& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_c::CModel14D9(row.base, model, config, path), m_row13ca(row) {
  // Gives the width a value before the first WriteSensorWindow replaces it.
  m_window_w = row.width;
}

HRESULT CPid13CA::InitSensor() {
  if (!m_row13ca.processor) return CModel14D9::InitSensor();
  // The colour member: the monochrome start-up up to the run rows, which go out one by
  // one unanswered; the processor's start answers.
  HRESULT hr = Send(HwList().Append(uncooled_c::StartTable14D9()));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Send(HwList().Append(uncooled_c::StartClocks150F())))) return hr;
  if (FAILED(hr = Send(uncooled_c::StartFixedList14D9(PlbIsHighDepth())))) return hr;
  (void)Send(uncooled_c::ReadoutModeList14D9(index()));
  const auto& res = Cam::m_model->info.res;
  // An index past the model's resolution table falls back to entry 0 instead of reading beyond the
  // array.
  const OstrelResolution& r = res[index() < std::size(res) ? index() : 0];
  WriteSensorWindow(r.width, r.height, 0, 0);
  (void)WriteRegister(this, 0x1002, 0x0000);
  // Register 0x1002 is held at 0 for 25 ms before 0x0C00 is written, so the wait has to stay
  // between the two writes.
  win::SleepMs(25);
  (void)WriteRegister(this, 0x1002, 0x0C00);
  (void)WriteRegister(this, 0xEC32, 1);
  return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 4, 2);
}

void CPid13CA::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The window values are cut to 16 bits before they are stored or sent, so the kept size and the
  // sent size agree: 0x10010 becomes 0x10 in both.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // Stored ahead of WriteFrames, which sizes the frame buffers from the kept window and would
  // otherwise use the previous one.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)Send(uncooled_c::SensorWindow2List(index(), w, h, x, y, m_row13ca.window));
  WriteFrames();
  (void)DdrFlush();
}

// Has to run again after a change of window, sample depth or realtime mode, since the layout is
// derived from these. The ring count is kept from the same result that is sent to the camera.
void CPid13CA::WriteFrames() {
  const uncooled_c::DdrFrames5 frames = uncooled_c::DdrFrames5Of(
      window_width(), window_height(), PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0);
  m_ring_count = frames.count;
  (void)uncooled_c::ConfigDdrFrames5(Port(), frames);
}

// A refused line-length list is answered and the frame rate not re-applied: the exposure
// would otherwise be computed for a line length the sensor never took.
HRESULT CPid13CA::SetBandwidth(uint8_t percent, bool apply) {
  // The minimum frame depends on resolution and window height, so it is refreshed before
  // SetPrecise or a later exposure uses it.
  m_vmax_min.store(uncooled_c::MinFrame14D9(index(), window_height()), std::memory_order_relaxed);
  WriteFrames();
  const uint32_t l = LineLengthFor(LineLengthBase13ca(Usb3(), index(), PlbIsHighDepth()), percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = Send(uncooled_c::LineLengthList150F(l));
  if (FAILED(hr)) return hr;
  // With apply false the new line length is sent but the frame rate is left for the caller to set
  // again.
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

HRESULT CPid13CA::SetExpoTimeInternal(uint32_t time) {
  const uint32_t l = line_length();
  const Exposure13ca e = ExposureOf13ca({.time_us = time,
                                         .hmax = l,
                                         .precise = m_precise,
                                         .vmax_floor = vmax_min(),
                                         .window_h = window_height(),
                                         .resolution = index(),
                                         .trigger = Trigger(),
                                         .delay_us = strobe_delay(),
                                         .duration_us = strobe_duration()});
  // Tick counts are 64-bit; those above 0xFFFFFFFF are logged as that limit instead of wrapping to
  // a small, misleading number.
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, timeclk2fpga = %u, loopperiod = %u",
               "SetExpoTimeInternal", e.timing.rate_frame, m_precise, l,
               uint32_t(std::min<uint64_t>(e.timing.expo_ticks, 0xFFFFFFFFu)),
               uint32_t(std::min<uint64_t>(e.timing.period_ticks, 0xFFFFFFFFu)));
  m_vmax.store(e.timing.vmax, std::memory_order_relaxed);
  m_shs.store(e.timing.shs, std::memory_order_relaxed);
  return Send(ExposureList13ca(e));
}

// In trigger mode one dummy frame of 100 us goes out first; a refused 0xEE00 is answered.
HRESULT CPid13CA::StartSensor() {
  // The dummy frame needs the software source, so that source is selected before the pulse, and
  // the exposure procedure and the kept trigger source follow it. Outside trigger mode the start
  // goes straight to 0xEE00.
  if (Trigger()) {
    HRESULT hr = SetTriggerSync(true);
    if (FAILED(hr)) return hr;
    (void)WriteTriggerSource(uncooled_c::kIoLine14D9.software_source);
    (void)SetExpoTimeInternal(100);
    if (FAILED(hr = Send(uncooled_a::SoftwarePulseList(uncooled_c::kIoLine14D9)))) return hr;
    (void)CallExpoProcBoth();
    (void)CIoUsb::SetTriggerSource(m_trigger_source);
    win::SleepMs(5);
  }
  const HRESULT hr = WriteRegister(this, 0xEE00, 1);
  if (FAILED(hr)) return hr;
  return DdrFlush();
}

// The processor runs for video and is switched off for a still, so still = 0 enables it and any
// other value disables it. Without a processor nothing is written and the call succeeds.
HRESULT CPid13CA::SwitchStill(uint8_t /*resolution*/, uint8_t still, uint8_t /*raw*/) {
  if (!m_row13ca.processor) return S_OK;
  (void)ostrel::IspEn(Port(), still == 0);
  return DdrFlush();
}

// A camera without the processor answers an empty list, so there is no processor state to report.
IspStateList CPid13CA::GetIspState() {
  return m_row13ca.processor ? uncooled_d::IspStateFFFE0000() : IspStateList{};
}

}  // namespace ostrel::models::uncooled_e
