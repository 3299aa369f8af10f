/*
 * Drives one camera model by joining a constant description row to the shared group-2 driver.
 * Stopping and still switching look up a numbered form in that row and run its step list through a
 * hooks object bound to this driver. Exposure goes from a timing snapshot through a pure
 * calculation to one list of register pairs. Both bandwidth entries end in the same frame-timing
 * routine.
 */
#include "models/uncooled_f/model_1293.h"

#include <string>

#include "base/log/trace_log.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/frame_row.h"
#include "models/frame/step_list.h"
#include "models/frame/usb_constants.h"
#include "models/common/cm2809_driver.h"
#include "models/common/service_aliases.h"
#include "models/uncooled_f/group_f_shared_1293.h"

namespace ostrel::models::uncooled_f {
namespace {

// A key, not a register value: cmos_a::StopForm turns it into the steps StopCamera runs.
constexpr uint8_t kStopForm1293 = 6;    // gate closed, sensor standby
constexpr uint8_t kStillForm1293 = 12;  // gate closed, flush, tables, frame timing, gate open

// clang-format off
const group2::Cm2811Row kRow1293{
    .frame = {.label = "CPid1293", .subsystem = 40, .pids = {0x1293, 0x1294}, .base = SensorBase::kSonyCmos,
              .io = IoMixin::kIoUsb, .io_clock = 72.0, .usb = UsbConstantsOf(SensorBase::kSonyCmos),
              .chip_id = uncooled_d::OpenUSB1291.chip_id, .open = &uncooled_d::OpenUSB1291.form,
              .trailer = kFooter6224, .start_form = kOwnForm, .stop_form = kStopForm1293,
              .still_form = kStillForm1293, .caps = group2::kCapsBodyC},
    .bulk_tables = false,
    .video_start_checked = true,
    .isp_at_start = true,
    .tables = &kPairTables1293,
    .reduced3_row_step = 2,
};
// clang-format on

}  // namespace

const group2::Cm2811Row& RowCPid1293() {
  return kRow1293;
}

// The burst count passes through unadjusted: line length 1200, frame 6000, minimum 4224 and burst
// 2 give 1200 x (2 x 6000 + 4224) = 19,468,800 ticks.
group2::Cm2811Exposure ExposureOf1293(uint8_t index, uint32_t time_us,
                                      const group2::Cm2811Timing& t) {
  return group2::Cm2811ExposureOf(index, time_us, t);
}

CPid1293::~CPid1293() = default;

HRESULT CPid1293::StopCamera() {
  FrameFormHooks6224<CPid1293> hooks(*this, m_resolution, false);
  return RunSteps(*this, hooks, cmos_a::StopForm(row().frame.stop_form));
}

HRESULT CPid1293::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*flag*/) {
  // Any nonzero `still` counts as true; the hooks take the requested readout, whereas StopCamera
  // gives them the current one.
  FrameFormHooks6224<CPid1293> hooks(*this, resolution, still != 0);
  return RunSteps(*this, hooks, cmos_a::StillForm(row().frame.still_form));
}

HRESULT CPid1293::SetExpoTimeInternal(uint32_t time) {
  // Read once, so the pairs and the trace line use the same values.
  const group2::Cm2811Timing t{.line_length = line_length(),
                               .min_frame = min_frame(),
                               .precise = m_precise,
                               .burst = m_burst_count};
  const group2::Cm2811Exposure e = ExposureOf1293(Mode(), time, t);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame,
               t.precise, t.line_length);
  return SendPairs(e.list);
}

HRESULT CPid1293::StartSensor() {
  // A trigger failure returns before 0xEE00; a video failure only skips the rest of its chain.
  if (m_trigger_mode.load(std::memory_order_relaxed) != 0) {
    HRESULT hr = SetTriggerEnable(true);
    if (FAILED(hr)) return hr;
    hr = SetTriggerSource(m_trigger_source);
    if (FAILED(hr)) return hr;
  } else if (SUCCEEDED(DdrFlush()) && SUCCEEDED(WriteRegister(this, 0x0A00, 0xFFFF))) {
    (void)WriteRegister(this, 0xEC00, 0);
  }
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CPid1293::SetBandwidth(uint8_t percent, bool apply) {
  return SetFrameTiming1(percent, apply, false);
}

// Unlike SetBandwidth, fixes `apply` at true and lets the caller choose `still`.
HRESULT CPid1293::FrameTimingStep(uint8_t percent, bool still) {
  return SetFrameTiming1(percent, true, still);
}

}  // namespace ostrel::models::uncooled_f
