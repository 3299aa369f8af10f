// The rows of CFpga1920Model: seven cameras of this group with their start-up, depth and
// format switches as step lists over the driver's bodies (fpga_1920_model.h).
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "models/common/fpga_1920_model.h"
#include "models/common/uncooled_c_frame_rows.h"

namespace ostrel::models::uncooled_c {

namespace {

using uncooled_a::PageWord;
using uncooled_a::PulseForm;
namespace b = fpga1920_step;

FrameRow WithCaps(std::string_view label, uint32_t caps = kCaps14E5) {
  FrameRow f = RequireFrameRow(label);
  f.caps = caps;
  return f;
}

constexpr ListTriple Bridge(uint16_t reg, uint16_t value, uint8_t src = 0) { return {kTargetFpga, reg, value, src}; }
constexpr ListTriple P2(uint8_t address, uint8_t data) { return step::Pair(0x1002, PageWord(address, data)); }
constexpr ListTriple P4(uint8_t address, uint8_t data) { return step::Pair(0x1004, PageWord(address, data)); }
constexpr Step DepthWord(uint8_t src) {
  return {.kind = StepKind::kWrite, .reg = 0x0200, .value = 0, .src = src, .fail = OnFail::kReturn};
}

// ---- Start-up tables ---------------------------------------------------------------------------

// The sensor clock rows, then 10 ms: on the host, or on the camera as bridge triples.
constexpr ListTriple kClockPairs[] = {P2(0x92, 0x10), P2(0x93, 0x02), P2(0x94, 0x10), P2(0x95, 0x02), step::Sleep(10)};
constexpr ListTriple kClockBridge[] = {Bridge(0x1002, PageWord(0x92, 0x10)), Bridge(0x1002, PageWord(0x93, 0x02)),
                                       Bridge(0x1002, PageWord(0x94, 0x10)), Bridge(0x1002, PageWord(0x95, 0x02)),
                                       {kTargetWait, kTargetWait, 10}};
// The sensor's readout rows of the full-speed mode with the FPGA's mode word 0, in either map.
constexpr ListTriple kModeSecond[] = {step::Pair(0x2000, 0), P2(0x15, 0x00), P2(0x1F, 0x00), P2(0xA0, 0xA4),
                                      P2(0xA5, 0x08)};
constexpr ListTriple kModeFirst[] = {step::Pair(0x0400, 0), P2(0x15, 0x00), P2(0x1F, 0x00), P2(0xA0, 0xA4),
                                     P2(0xA5, 0x08)};
constexpr ListTriple kModeBridge[] = {Bridge(0x0400, 0), Bridge(0x1002, PageWord(0x15, 0x00)),
                                      Bridge(0x1002, PageWord(0x1F, 0x00)), Bridge(0x1002, PageWord(0xA0, 0xA4)),
                                      Bridge(0x1002, PageWord(0xA5, 0x08))};
// The sensor out of standby, 10 ms, the FPGA's stream on; before it the black level.
constexpr ListTriple kRun14E5[] = {P2(0x00, 0x00), step::Sleep(10), step::Pair(0x0A00, 0xFFFF)};
constexpr ListTriple kRun13BD[] = {P4(0x58, 0x10), P4(0x59, 0x00), P2(0x00, 0x00), step::Sleep(10),
                                   step::Pair(0x0A00, 0xFFFF)};
// 1598: the processor's RGB888 word first; the stream on before the pause.
constexpr ListTriple kRun1598[] = {{0, 0x1F01, 0, b::kSrcRgb888}, P4(0x58, 0x00), P4(0x59, 0x00), P2(0x00, 0x00),
                                   step::Pair(0x0100, 0xFFFF), step::Sleep(10)};
// 14D7: the black level by depth, the depth word again after the pause.
constexpr ListTriple kRun14D7Deep[] = {P4(0x58, 0x10), P4(0x59, 0x00), P2(0x00, 0x00), step::Sleep(10),
                                       {0, 0x0200, 1}, step::Pair(0x0A00, 0xFFFF)};
constexpr ListTriple kRun14D7Eight[] = {P4(0x58, 0x04), P4(0x59, 0x00), P2(0x00, 0x00), step::Sleep(10),
                                        {0, 0x0200, 0}, step::Pair(0x0A00, 0xFFFF)};
// 14EB: the same on the camera, the frame count register on.
constexpr ListTriple kRunBridgeDeep[] = {Bridge(0x1004, PageWord(0x58, 0x10)), Bridge(0x1004, PageWord(0x59, 0x00)),
                                         Bridge(0x1002, PageWord(0x00, 0x00)), {kTargetWait, kTargetWait, 10},
                                         Bridge(0x0200, 1), Bridge(0x0100, 0xFFFF)};
constexpr ListTriple kRunBridgeEight[] = {Bridge(0x1004, PageWord(0x58, 0x04)), Bridge(0x1004, PageWord(0x59, 0x00)),
                                          Bridge(0x1002, PageWord(0x00, 0x00)), {kTargetWait, kTargetWait, 10},
                                          Bridge(0x0200, 0), Bridge(0x0100, 0xFFFF)};

// The steps of `parts` in order, as one list.
template <size_t... N>
constexpr std::array<Step, (N + ...)> Join(const Step (&... parts)[N]) {
  std::array<Step, (N + ...)> out{};
  size_t at = 0;
  ((std::copy(parts, parts + N, out.begin() + at), at += N), ...);
  return out;
}

// ---- Start-ups -----------------------------------------------------------------------------------

// The sensor in standby and its clock rows on the host.
constexpr Step kOpening[] = {step::Write(0x1002, PageWord(0x00, 1), OnFail::kReturn),
                             step::Table(kClockPairs, OnFail::kReturn)};
// The whole window; the processor as the row starts it.
constexpr Step kWindow[] = {step::Body(b::kBodyFullWindow, OnFail::kIgnore)};
constexpr Step kIsp[] = {step::Body(b::kBodyIsp)};

// 14E5: the set-up by depth in one bulk list, the readout's mode and window, the black level.
constexpr auto kStart14E5 = Join(kOpening, {DepthWord(step_src::kDepth),
                                            step::Body(b::kBodyDesignStart, OnFail::kReturn),
                                            step::Body(b::kBodyReadoutMode, OnFail::kIgnore),
                                            step::Body(b::kBodyBlackLevel, OnFail::kIgnore),
                                            step::Table(kRun14E5, OnFail::kReturn)});
// 13BD, 13B9 and 1371: the fixed set-up, the mode rows (on the host, 1371 in one bulk
// list), the fixed black level; 13B9 and 1371 start their processor.
constexpr Step kFixedSetup[] = {DepthWord(step_src::kDepth), step::Body(b::kBodyStartPairs, OnFail::kReturn)};
constexpr Step kRun13BDThenIsp[] = {kWindow[0], step::Table(kRun13BD, OnFail::kReturn), kIsp[0]};
constexpr auto kStart13BD = Join(kOpening, kFixedSetup, {step::Table(kModeSecond, OnFail::kIgnore)}, kRun13BDThenIsp);
constexpr auto kStart1371 =
    Join(kOpening, kFixedSetup, {step::BulkPairs(kModeSecond, OnFail::kIgnore)}, kRun13BDThenIsp);
// 1598: the depth word by pixel format, the first map's mode rows on the host.
constexpr auto kStart1598 = Join(kOpening, {DepthWord(b::kSrcRaw12), step::Body(b::kBodyStartPairs, OnFail::kReturn),
                                            step::Table(kModeFirst, OnFail::kIgnore)},
                                 kWindow, {step::Table(kRun1598, OnFail::kReturn)}, kIsp);
// 14D7: the depth word at 2 through the set-up, the design's set-up by depth.
constexpr auto kStart14D7 = Join(kOpening, {step::Write(0x0200, 2, OnFail::kReturn),
                                            step::Body(b::kBodyDesignStart, OnFail::kReturn),
                                            step::BulkPairs(kModeSecond, OnFail::kIgnore)},
                                 kWindow,
                                 {step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
                                  step::Table(kRun14D7Deep, OnFail::kReturn),
                                  step::When(step_src::kDepth, Cond::kZero, 0, 1),
                                  step::Table(kRun14D7Eight, OnFail::kReturn)},
                                 kIsp);
// 14EB: everything as bridge triples; the depth word at 2 through the set-up.
constexpr auto kStart14EB = Join({kOpening[0], step::Triples(kClockBridge, OnFail::kReturn),
                                  step::Write(0x0200, 2, OnFail::kReturn),
                                  step::Body(b::kBodyDepthAndStart, OnFail::kReturn),
                                  step::Triples(kModeBridge, OnFail::kIgnore)},
                                 kWindow,
                                 {step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
                                  step::Triples(kRunBridgeDeep, OnFail::kReturn),
                                  step::When(step_src::kDepth, Cond::kZero, 0, 1),
                                  step::Triples(kRunBridgeEight, OnFail::kReturn)},
                                 kIsp);

// ---- Depth and format switches -------------------------------------------------------------------

// The stream held and reset; released by 0xB200 = 0 after the new line length.
constexpr Step kHeld[] = {step::Write(0xB200, 1), step::Wait(1), step::StreamReset(), step::Wait(1)};
constexpr Step kReleased[] = {step::Body(b::kBodyBandwidth), step::Write(0xB200, 0)};
// The depth rows in standby (with the black level where the pipeline has none).
constexpr Step kRowsReleased[] = {step::Body(b::kBodyDepthRows), kReleased[0], kReleased[1]};

// 13BD, 13B9 and 1371: the depth word while the stream is held.
constexpr auto kDepthHold = Join(
    kHeld, {{.kind = StepKind::kWrite, .reg = 0x0200, .value = 0, .src = b::kSrcSwitchDepth}}, kReleased);
// 14E5: the legacy hold around it, and in trigger mode the one-shot frame of the start.
constexpr auto kDepth14E5 = Join({step::LegacyInit(0)}, kHeld, kRowsReleased,
                                 {step::When(step_src::kTrigger, Cond::kNonZero, 0, 8),
                                  step::Body(b::kBodySoftwareSource), step::Body(b::kBodyExposure100),
                                  step::Body(b::kBodyOneShotPulse), step::Body(step_body::kExpoBoth),
                                  step::Body(b::kBodyKeptSource), step::Body(b::kBodyBurstCount), step::Wait(5),
                                  step::DdrFlush(), step::LegacyInit(3)});
// 14EB and 14D7: in trigger mode the start's dummy frame (14EB runs every step of it,
// 14D7 stops at a failure).
constexpr auto kDepth14EB = Join(kHeld, kRowsReleased,
                                 {step::When(step_src::kTrigger, Cond::kNonZero, 0, 1),
                                  step::Body(b::kBodyOneShotQuiet)});
constexpr auto kDepth14D7 = Join(kHeld, kRowsReleased,
                                 {step::When(step_src::kTrigger, Cond::kNonZero, 0, 1), step::Body(b::kBodyOneShot)});
// 1598: RAW12 and RGB888 words while the stream is paused and held.
constexpr auto kFormat1598 = Join({step::Pause(1)}, kHeld,
                                  {{.kind = StepKind::kWrite, .reg = 0x0200, .value = 0, .src = b::kSrcRaw12},
                                   {.kind = StepKind::kWrite, .reg = 0x1F01, .value = 0, .src = b::kSrcRgb888}},
                                  kReleased, {step::Pause(0)});

// 1598's engine: exposure at 0xEC06 / 0xEC10, the triggered frame at 0xEC0C / 0xEC25, the
// sequencer's step exposure at 0xEC44 / 0xEC46 and its gain at 0xEC43.
uncooled_a::IoLineRow IoLineFirstMap(double clock) {
  uncooled_a::IoLineRow io = IoLine14E5(clock, PulseForm::kOneList);
  io.exposure = {{0xEC06, 0xEC10, 0}};
  io.readout = {{0xEC0C, 0xEC25, 0}};
  io.step_exposure = {{0xEC44, 0xEC46, 0}};
  io.step_gain = 0xEC43;
  return io;
}

}  // namespace

Fpga1920Row Row14EBOver(const FrameRow& frame) {
  return {.frame = frame,
          .io = kIoLine14EB,
          .map = kFirstMap1920,
          .lists = Lists1920::kBridge,
          .ring = Ring1920::kLines1024,
          .window_constants = {2, 10},
          .start_pulse = PulseForm::kOneList,
          .isp = IspStart::kAlways,
          .start = kStart14EB,
          .depth = kDepth14EB};
}

// ---- 14E5 and 13BD ---------------------------------------------------------------------------------

const Fpga1920Row kCModel14E5{.frame = WithCaps("CModel14E5"),
                              .io = IoLine14E5(50.0, PulseForm::kRegisterByRegister),
                              .ring = Ring1920::kQuarterWords,
                              .window_constants = {2, 10},
                              .readouts = Readouts14E5(),
                              .timing = {.numerator = 500000000,
                                         .base_usb3 = 242,
                                         .base_usb3_deep = 484,
                                         .base_usb3_deep_reduced = 310,
                                         .base_usb2 = 2852,
                                         .min_precise_lines = 4085},
                              .black_level = true,
                              .reapply_on_cancel = true,
                              .start = kStart14E5,
                              .depth = kDepth14E5};

const Fpga1920Row kCModel13BD{.frame = WithCaps("CModel13BD"),
                              .io = IoLine14E5(37.125, PulseForm::kOneList),
                              .live_version = true,
                              .timing = kTiming249B,
                              .ec28 = {20, 1000, 2000, 4000},
                              .resync_from_video_only = false,
                              .start = kStart13BD,
                              .depth = kDepthHold};

// ---- 14EB and 13B9 ---------------------------------------------------------------------------------

const Fpga1920Row kCModel14EB = Row14EBOver(WithCaps("CModel14EB"));

const Fpga1920Row kCModel13B9{.frame = WithCaps("CModel13B9"),
                              .io = IoLine14E5(37.125, PulseForm::kOneList),
                              .live_version = true,
                              .timing = kTiming249B,
                              .ec28 = {20, 1000, 2000, 4000},
                              .isp = IspStart::kAlways,
                              .start = kStart13BD,
                              .depth = kDepthHold};

// ---- 1598, 1371 and 14D7 ---------------------------------------------------------------------------

const Fpga1920Row kRow1598{.frame = WithCaps("CModel1598", 0x3000002B),
                           .io = IoLineFirstMap(37.125),
                           .map = kFirstMap1920,
                           .ring = Ring1920::kByFormat,
                           .window_constants = {1, 7},
                           .sync_on = 0x131D,
                           .live_version = true,
                           .timing = kTiming249B,
                           .depth_by = DepthBy::kPixelFormat,
                           .hold = StreamHold::kPause,
                           .resync_from_video_only = false,
                           .isp = IspStart::kAlways,
                           .isp_demosaic = 2,
                           .denoise = &cooled_d::kMap2,
                           .start = kStart1598,
                           .format = kFormat1598};

const Fpga1920Row kRow1371{.frame = WithCaps("CModel1371"),
                           .io = IoLine14E5(37.125, PulseForm::kRegisterByRegister),
                           .live_version = true,
                           .timing = {.numerator = 371250000,
                                      .base_usb3 = 1302,
                                      .base_usb3_deep = 1302,
                                      .base_usb3_deep_reduced = 1302,
                                      .base_usb2 = 2790,
                                      .min_precise_lines = 4085},
                           .ec28 = {20, 1000, 2000, 4000},
                           .resync_from_video_only = false,
                           .isp = IspStart::kOnRecordFlag,
                           .isp_demosaic = 4,
                           .start = kStart1371,
                           .depth = kDepthHold};

const Fpga1920Row kRow14D7{.frame = WithCaps("CModel14D7"),
                           .io = IoLine14E5(50.0, PulseForm::kRegisterByRegister),
                           .ring = Ring1920::kLineBlocks,
                           .window_constants = {2, 10},
                           .isp = IspStart::kAlways,
                           .start = kStart14D7,
                           .depth = kDepth14D7};

}  // namespace ostrel::models::uncooled_c
