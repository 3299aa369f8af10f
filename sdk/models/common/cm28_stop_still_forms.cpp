#include "models/common/cm28_stop_still_forms.h"

#include <array>

namespace ostrel::models::group2 {

namespace {

using namespace step;

// Results are not used by the callers of these forms.
constexpr Step kStopSony[] = {I2c(0x3000, 0x13), Trigger(0)};
constexpr Step kStopPort[] = {Write(0x1002, 1), Wait(10)};
constexpr Step kStopLink[] = {Write(0x0A00, 0), Write(0x1000, 1)};
constexpr std::array<StepList, 4> kStop = {{{}, {kStopSony}, {kStopPort}, {kStopLink}}};

constexpr Step kStillRestartSteps[] = {Body(step_body::kSetResolution), Write(0x0100, 0), DdrFlush(),
                                       Body(step_body::kStartup)};
constexpr Step kStillFrameCountSteps[] = {Body(step_body::kSetResolution), Write(0x7500, 1), Write(0x7300, 1),
                                          Body(step_body::kExpoBoth), Body(step_body::kResolutionRoutine),
                                          Write(0x7500, 0xFFFF), Write(0x7300, 1), Body(step_body::kExpoBoth)};
constexpr std::array<StepList, 3> kStill = {{{}, {kStillRestartSteps}, {kStillFrameCountSteps}}};

}  // namespace

StepList StopForm(uint8_t form) { return form < kStop.size() ? kStop[form] : StepList{}; }
StepList StillForm(uint8_t form) { return form < kStill.size() ? kStill[form] : StepList{}; }

}  // namespace ostrel::models::group2
