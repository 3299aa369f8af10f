#include "models/uncooled_f/model_154c.h"

#include <string>

#include "base/log/trace_log.h"
#include "models/common/cm2814_timing.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/frame/usb_constants.h"

namespace ostrel::models::uncooled_f {
namespace {

constexpr uint8_t kStopForm154C = 7;  // run register 0, sensor standby
constexpr uint8_t kStillForm154C =
    14;  // run 0, standby, flush, tables, standby off, frame timing, run

// The full readout's window mode constant by low noise.
constexpr uint16_t kModeLowNoise154C = 0x2B, kModeNormal154C = 0x2D;

// The sensor rows of camera 1293's start table, one triple request.
constexpr HwTriple kStart154C[] = {{kTargetFpga, 0x1000, 0x4200}, {kTargetFpga, 0x1000, 0x4300},
                                   {kTargetFpga, 0x1000, 0x4400}, {kTargetFpga, 0x1000, 0x4500},
                                   {kTargetFpga, 0x1001, 0xEE01}, {kTargetFpga, 0x1000, 0x0004},
                                   {kTargetFpga, 0x1000, 0x0310}, {kTargetFpga, 0x1000, 0x5108},
                                   {kTargetFpga, 0x1001, 0x1300}, {kTargetFpga, 0x1000, 0x0701}};

// 0x1F08 = 2 (not looked at), 100 ms, the start triples and the depth (each failure
// answered), the readout tables and window (not reported), 10 ms, the processor, whose
// result is the start's.
constexpr Step kInit154C[] = {
    step::Write(0x1F08, 2, OnFail::kIgnore),
    step::Wait(100),
    step::Body(group2::kCm2809StartTriplesBody, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::Body(group2::kCm2809ModeTableBody, OnFail::kIgnore),
    step::Wait(10),
    step::Result0(),
    step::Body(group2::kCm2809IspBody)};

// clang-format off
const group2::Cm2809Row kRow154C{
    .frame = {.label = "CPid154C", .subsystem = 40, .pids = {0x154C, 0x154D}, .base = SensorBase::kSonyCmos,
              .io = IoMixin::kIoUsb, .io_clock = 72.0, .usb = UsbConstantsOf(SensorBase::kSonyCmos),
              .chip_id = 0x1291, .open = &group2::kOpen1291, .trailer = kFooter6224, .start_form = kOwnForm,
              .stop_form = kStopForm154C, .still_form = kStillForm154C, .caps = group2::kCapsBodyB,
              .ring_bytes = kFrameMemoryBytes, .ring_margin = kRingMargin},
    .frame_constant = 720000000,
    .modes = 3,
    .start_triples = kStart154C,
    .init = {kInit154C},
    .bayer = 1,
};
// clang-format on

// A pair-form table as this FPGA's triples.
HwList TriplesOf(std::span<const HwTriple> rows) {
  HwList l;
  for (const HwTriple& r : rows) l.Fpga(r.reg, r.value);
  return l;
}

}  // namespace

const group2::Cm2809Row& RowCPid154C() {
  return kRow154C;
}

group2::Cm2811Exposure ExposureOf154C(uint32_t time_us, const Inputs154C& in) {
  group2::Cm2811Exposure e = group2::Cm2811ExposureOf(in.single_line ? 1 : 0, time_us,
                                                      {.line_length = in.line_length,
                                                       .min_frame = in.min_frame,
                                                       .precise = in.precise,
                                                       .burst = 0});
  const uint64_t h = in.line_length, k = in.single_line ? 1 : 2;
  const TickWords exposure = SplitTicks(h * (e.frame - k * uint64_t(e.shutter)));
  const TickWords shutter = SplitTicks(h * k * e.shutter);
  const uint32_t floor = uint32_t(h * in.min_frame);  // 32 bits, as the camera takes it
  e.list = HwList();
  e.list.Fpga(0x1000, 0x1800 | (e.shutter & 0xFF)).Fpga(0x1000, 0x1900 | ((e.shutter >> 8) & 0x7F));
  e.list.Fpga(0x0500, e.frame >> 16).Fpga(0x0600, e.frame & 0xFFFF);
  e.list.Fpga(0xEC05, exposure.high).Fpga(0xEC06, exposure.low);
  e.list.Fpga(0xEC30, shutter.high).Fpga(0xEC31, shutter.low);
  e.list.Fpga(0xEC24, 0).Fpga(0xEC0C, floor >> 16).Fpga(0xEC25, floor & 0xFFFF);
  return e;
}

CPid154C::~CPid154C() = default;

HRESULT CPid154C::StopCamera() {
  FrameFormHooks6224<CPid154C> hooks(*this, m_resolution, false);
  return RunSteps(*this, hooks, cmos_a::StopForm(row().frame.stop_form));
}

HRESULT CPid154C::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*flag*/) {
  FrameFormHooks6224<CPid154C> hooks(*this, resolution, still != 0);
  return RunSteps(*this, hooks, cmos_a::StillForm(row().frame.still_form));
}

HRESULT CPid154C::FrameTimingStep(uint8_t percent, bool still) {
  return SetFrameTiming(percent, true, still);
}

HRESULT CPid154C::SetExpoTimeInternal(uint32_t time) {
  const Inputs154C in{.single_line = group2::Cm2812SingleLine(Mode(), PlbIsLowNoise()),
                      .line_length = line_length(),
                      .min_frame = min_frame(),
                      .precise = m_precise};
  const group2::Cm2811Exposure e = ExposureOf154C(time, in);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame,
               in.precise, in.line_length);
  return Send(e.list);
}

// Readout 1: 0x0400 = 2 and its table without the select row; readout 2: 0x0400 = 3 and
// its table with the select written as 2; readout 0: 0x0400 by depth and the full table
// of the depth and low-noise setting. Then the readout's full window. Not reported.
void CPid154C::WriteModeTable() {
  const uint8_t mode = Mode();
  const bool deep = PlbIsHighDepth();
  (void)WriteRegister(this, 0x0400, mode == 0 ? (deep ? 0 : 1) : mode + 1);
  HwList table;
  if (mode == 1) {
    table = TriplesOf(ModeTable1293(1).subspan(1));
  } else if (mode == 2) {
    table = TriplesOf(ModeTable1293(2));
    table = HwList().Fpga(0x2000, 0x0002).Append(std::span(table.triples()).subspan(1));
  } else {
    table = TriplesOf(FullResolutionTable1293(deep, PlbIsLowNoise()));
  }
  (void)Send(table);
  const ResolutionEntry& res = Resolution();
  SetSensorWindow(res.width, res.height, 0, 0);
}

void CPid154C::SetHighBitDepth(bool /*deep*/) {
  if (Mode() == 0) WriteModeTable();
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)ConfigDdr(window_width(), window_height());
  (void)SetFrameTiming(m_bandwidth, true, false);
}

RoiRect CPid154C::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  return AlignRegion(rect, RoiGrid{16, Mode() == 2 ? 2 : 4, 128, 32}, int32_t(res.width),
                     int32_t(res.height));
}

// Readouts 1 and 2 have no low-noise form: nothing written. At readout 0 the full table
// of the setting, the window's mode constant and the frame timing; not reported.
HRESULT CPid154C::SetLowNoiseInternal(int32_t /*on*/) {
  if (Mode() != 0) return S_OK;
  const bool low_noise = PlbIsLowNoise();
  (void)Send(TriplesOf(FullResolutionTable1293(PlbIsHighDepth(), low_noise)));
  (void)WriteRegister(this, 0x0B00, low_noise ? kModeLowNoise154C : kModeNormal154C);
  (void)SetFrameTiming(m_bandwidth, true, false);
  return S_OK;
}

HRESULT CPid154C::SetBandwidth(uint8_t percent, bool apply) {
  return SetFrameTiming(percent, apply, false);
}

HRESULT CPid154C::SetSequencerMode(uint8_t count) {
  const HRESULT hr = WriteRegister(this, 0xEC50, count);
  if (FAILED(hr)) return hr;
  if (count == 0) (void)CallExpoProcBoth();
  return S_OK;
}

}  // namespace ostrel::models::uncooled_f
