// What the group-F cameras whose sensor holds its registers with port 0x1002 sub-address
// 0x34 or 0x0C and whose trigger switch re-arms under the legacy stop share (cameras 122F,
// 1231 and 12A5): the trigger-mode change and the count-0 cancel as step lists over the
// driver's own sensor-trigger writer, and the host-pair row of the I/O block these cameras
// drive one register at a time (count pulse, sequencer steps).
//
// Both lists hold the stream with bLegacyInit(0) and release it with bLegacyInit(3) in
// their closing section, so no failure and no unknown mode leaves the stream halted.
#pragma once

#include <cstdint>

#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/uncooled_f/group_f_shared_128a.h"

namespace ostrel::models::uncooled_f {

// Bodies and the source the shared lists call on; a driver answers them in its hooks.
inline constexpr uint16_t kBodySensorTriggerOnF = 0x60;
inline constexpr uint16_t kBodySensorTriggerOffF = 0x61;
inline constexpr uint16_t kBodySoftwareSourceF = 0x62;  // SetTriggerSource(5)
inline constexpr uint16_t kBodyMixedFlagF = 0x63;       // 0xEC29 = the mixed flag
inline constexpr uint8_t kSrcTriggerModeF = 0x60;       // the stored trigger mode

constexpr Step IgnoredF(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
constexpr Step ReturnedF(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}

// The trigger-mode change: mode 0 the sensor's trigger off, mixed flag and sequencer off,
// exposure and gain again; 1 the sensor's trigger on with the software source; 2 on with
// the mixed flag; any other mode nothing. Then the flush; nothing is looked at.
inline constexpr Step kTriggerModeStepsF[] = {
    IgnoredF(step::LegacyInit(0)),
    step::Wait(10),
    step::When(kSrcTriggerModeF, Cond::kEqual, 0, 4),
    IgnoredF(step::Body(kBodySensorTriggerOffF)),
    step::Write(0xEC29, 0, OnFail::kIgnore),
    step::Write(0xEC50, 0, OnFail::kIgnore),
    IgnoredF(step::Body(step_body::kExpoBoth)),
    step::When(kSrcTriggerModeF, Cond::kEqual, 1, 2),
    IgnoredF(step::Body(kBodySensorTriggerOnF)),
    IgnoredF(step::Body(kBodySoftwareSourceF)),
    step::When(kSrcTriggerModeF, Cond::kEqual, 2, 2),
    IgnoredF(step::Body(kBodySensorTriggerOnF)),
    IgnoredF(step::Body(kBodyMixedFlagF)),
    IgnoredF(step::DdrFlush()),
};
inline constexpr Step kLegacyStartCloseF[] = {IgnoredF(step::LegacyInit(3)), step::Wait(10)};
inline constexpr StepList kTriggerModeF{.steps = kTriggerModeStepsF, .close = kLegacyStartCloseF, .close_from = 0};

// The count-0 cancel: the sensor's trigger off, 1 ms, on, 1 ms, the flush; the first failure
// ends it (with `flush` kIgnore a failed flush does not) and is answered after the legacy
// start and its 10 ms, which run on every exit.
inline constexpr Step kCancelCloseF[] = {ReturnedF(step::LegacyInit(3)), step::Wait(10)};
#define OSTREL_CANCEL_STEPS_F(flush_fail)                                                         \
  {ReturnedF(step::LegacyInit(0)), step::Wait(10), step::Body(kBodySensorTriggerOffF, OnFail::kReturn), \
   step::Wait(1), step::Body(kBodySensorTriggerOnF, OnFail::kReturn), step::Wait(1),               \
   {.kind = StepKind::kDdrFlush, .fail = flush_fail}}
inline constexpr Step kCancelStepsF[] = OSTREL_CANCEL_STEPS_F(OnFail::kReturn);
inline constexpr Step kCancelPastFlushStepsF[] = OSTREL_CANCEL_STEPS_F(OnFail::kIgnore);
#undef OSTREL_CANCEL_STEPS_F
inline constexpr StepList kCancelF{.steps = kCancelStepsF, .close = kCancelCloseF, .close_from = 0};
inline constexpr StepList kCancelPastFlushF{.steps = kCancelPastFlushStepsF, .close = kCancelCloseF, .close_from = 0};

// The I/O block driven one register at a time: the count's pulse as three writes, a
// continuous count leaving the sensor's trigger mode (these cameras have no loop trigger).
uncooled_a::IoLineRow HostPairIoRowF(double ticks_per_us);

// The sensor's shutter line (port 0x1004, offsets 0x40-0x42) and frame length (port 0x1002,
// offsets 0xD4-0xD6), 24 bits each, inside the hold 0x3401 / 0x3400: the exposure burst's
// first eight pairs on the 74.25 MHz sensors.
HwList& AppendShutterAndFrameF(HwList& l, uint32_t shutter, uint32_t frame);
// The sensor window at port 0x1003 offsets 0x20-0x27: x (13 bits), y (`y_mask` above bit
// 7), w + 16 (13 bits), h + 8 (`y_mask`), each low byte first.
HwList& AppendSensorWindowF(HwList& l, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint32_t y_mask);

// The sequencer step selected (0xEC52), then trunc((t - offset) x K) at 0xEC41 / 0xEC42;
// below the offset the count is 0 (the 32-bit difference would wrap).
HwList SequencerExposureFromF(double ticks_per_us, uint32_t step, uint32_t time_us, uint32_t offset_us);

}  // namespace ostrel::models::uncooled_f
