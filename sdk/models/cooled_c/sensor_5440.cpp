/*
 * Sets up and runs a cooled 5440 x 3648 sensor by turning the selected readout, window, depth and
 * link into register lists that shared 5440 helpers build and this class sends. Starting or
 * changing the readout goes through the mode table, which writes the window, then the frame ring,
 * the line length and the exposure. Each stage uses state left by the one before, so their order
 * matters. Exposure and sequencer steps are computed from the current line length and minimum
 * frame.
 */
#include "models/cooled_c/sensor_5440.h"

#include "base/usb/vendor_request.h"
#include "models/common/group_c_frame_rows.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

// At 5440 x 3648 and 8 bits a frame takes 19,845,120 + 4096 bytes; 25 fit in 512,000,000 and the
// ring is 24, one fewer. Deep samples give 11.
Ring ConfigDdrFrames31(uint32_t w, uint32_t h, bool deep, bool realtime) {
  return ComputeRing(RingForm::kD, {.width = w & 0xFFFF, .height = h & 0xFFFF, .deep = deep, .realtime = realtime});
}

// The colour camera's window starts one row higher.
const Cooled5440Row kC12{.frame = *FrameRowOf("CCooledC12"), .colour = false, .window = {.v0 = 41, .v1 = 15}};
const Cooled5440Row kC13{.frame = *FrameRowOf("CCooledC13"), .colour = true, .window = {.v0 = 40, .v1 = 14}};

// m_row is a reference, so the row must outlive the camera; kC12 and kC13 last for the whole
// program.
CCooledC12::CCooledC12(const Cooled5440Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : GroupCModel(row.frame, cooled_b::kIoClock5440, {690, 5440, 3648, 3728, 690}, model, config, path),
      m_row(row) {}

CCooledC12::~CCooledC12() = default;

// ---- Start and readout ------------------------------------------------------------------

HRESULT CCooledC12::InitSensor() {
  HRESULT hr = Send(cooled_b::StartupLater5440(PlbIsHighDepth()));
  if (FAILED(hr)) return hr;
  // Returns nothing, so a refused table write does not stop the start.
  WriteModeTable31();
  if (FAILED(hr = WriteRegister(this, kStreamGate, 0xFFFF))) return hr;
  if (m_row.colour && FAILED(hr = InitIsp(4, 2))) return hr;
  if (FAILED(hr = WriteRegister(this, 0xEE00, 1))) return hr;
  if (Trigger()) {
    (void)TriggerEnable(kTrigger, true);
    (void)SetTriggerSource(m_trigger_source);
    win::SleepMs(5);
    (void)DdrFlush();
  }
  return S_OK;
}

HRESULT CCooledC12::ResolutionRoutine() {
  // The table reports no failures, so the caller gets S_OK even if a write was refused.
  WriteModeTable31();
  return S_OK;
}

void CCooledC12::WriteModeTable31() {
  const uint8_t mode = Mode();
  (void)Send(cooled_b::ModeList5440(mode, kModeValues5440C));
  const cooled_b::Mode5440 m = cooled_b::ModeOf5440(mode);
  (void)WriteWindow(m.width, m.height, 0, 0);
  (void)SetBandwidth(m_bandwidth, false);
  (void)CallExpoProcBoth();
}

HRESULT CCooledC12::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  StoreWindow(w, h);
  HRESULT hr = Send(cooled_b::WindowList5440(Mode(), w & 0xFFFF, h & 0xFFFF, x & 0xFFFF, y & 0xFFFF, m_row.window));
  // The ring is configured even when the window list failed, because the argument is evaluated
  // before FirstFailure picks the earlier error.
  hr = FirstFailure(hr, ConfigDdrFrames(w, h));
  return FirstFailure(hr, DdrFlush());
}

// ---- Frame memory, line length, depth ---------------------------------------------------------

HRESULT CCooledC12::ConfigDdrFrames(uint32_t w, uint32_t h) {
  return WriteRing(ConfigDdrFrames31(w, h, PlbIsHighDepth(), m_realtime != 0));
}

HRESULT CCooledC12::SetBandwidth(uint8_t percent, bool apply) {
  const uint8_t mode = Mode();
  // In mode 0 on USB 3 at 8 bits the base is 690 cycles, so 50 percent gives 1380.
  return ApplyLineLength(percent, apply, cooled_b::ModeOf5440(mode).frame_min,
                         cooled_b::LineLengthBase5440(mode, Usb3(), PlbIsHighDepth()));
}

// In tenths of a frame per second: 49,005,000 / (690 x 3728) is about 19.05, giving 190.
uint32_t CCooledC12::GetMaxFrameRate() { return cooled_b::PreciseMax5440(min_frame(), line_length()); }

uint32_t CCooledC12::GetMinFrameRate() { return cooled_b::PreciseMin5440(min_line()); }

// The depth while the stream is held (the ring follows the new sample size); nothing is
// reported.
void CCooledC12::SetHighBitDepth(bool /*deep*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }

// ---- Exposure, gain, sequencer ------------------------------------------------------------------

HRESULT CCooledC12::SetExpoTimeInternal(uint32_t time) {
  const cooled_b::Timing5440 t = Timing();
  // With 690-cycle lines and a 3737-line frame, 1000 us takes 70 lines, so the shutter is 3737 -
  // 70 = 3667.
  const cooled_b::Exposure5440 x = cooled_b::ExposureOf5440(time, t);
  cooled_b::TraceExposure5440(x, t);
  return Send(x.list);
}

HRESULT CCooledC12::SetExpoGainInternal(uint16_t gain) { return Send(cooled_b::GainList5440(gain)); }

HRESULT CCooledC12::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const cooled_b::Timing5440 t = Timing();
  return Send(cooled_b::SequencerRows5440(step, cooled_b::ExposureOf5440(time, t), t.line_length));
}

HRESULT CCooledC12::SetSequencerGain(uint32_t step, uint32_t gain) {
  return Send(cooled_b::SequencerGainRows5440(step, gain));
}

// ---- Region and trigger ---------------------------------------------------------------------------

RoiRect CCooledC12::AlignRoi(const RoiRect& rect) { return cooled_b::AlignRoi5440(rect, Mode()); }

void CCooledC12::WriteRoiRegisters(const RoiRect& rect) {
  const cooled_b::Mode5440 m = cooled_b::ModeOf5440(Mode());
  // An empty rectangle selects the whole readout, 2736 x 1824 in mode 1.
  ApplyRegion(rect, m.width, m.height);
}

void CCooledC12::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerMode(kTrigger); }

// Count 0 stops and re-arms the engine; 0xFFFF streams continuously without changing the stored
// mode.
HRESULT CCooledC12::SoftwareTrigger(uint16_t count) { return TriggerFrames(kTrigger, count); }

}  // namespace ostrel::models::cooled_c
