/*
 * Turns the form number of a frame row into a constant list of register writes, waits and model
 * routines; the lookups send nothing themselves.
 */
#include "models/common/cm28_stop_still_forms.h"

#include <array>

namespace ostrel::models::group2 {

namespace {

// Results are not used by the callers of these forms.
constexpr Step kStopSony[] = {step::I2c(0x3000, 0x13), step::Trigger(0)};
constexpr Step kStopPort[] = {step::Write(0x1002, 1), step::Wait(10)};
constexpr Step kStopLink[] = {step::Write(0x0A00, 0), step::Write(0x1000, 1)};
// The position in the array is the form number, so the order must match the kStop constants and
// slot 0 must stay empty.
constexpr std::array<StepList, 4> kStop = {{{}, {kStopSony}, {kStopPort}, {kStopLink}}};

constexpr Step kStillRestartSteps[] = {step::Body(step_body::kSetResolution), step::Write(0x0100, 0), step::DdrFlush(),
                                       step::Body(step_body::kStartup)};
constexpr Step kStillFrameCountSteps[] = {step::Body(step_body::kSetResolution), step::Write(0x7500, 1), step::Write(0x7300, 1),
                                          step::Body(step_body::kExpoBoth), step::Body(step_body::kResolutionRoutine),
                                          step::Write(0x7500, 0xFFFF), step::Write(0x7300, 1), step::Body(step_body::kExpoBoth)};
constexpr std::array<StepList, 3> kStill = {{{}, {kStillRestartSteps}, {kStillFrameCountSteps}}};

}  // namespace

// A number past the table, such as 4, gives the same empty list as form 0 and no error.
StepList StopForm(uint8_t form) { return form < kStop.size() ? kStop[form] : StepList{}; }
StepList StillForm(uint8_t form) { return form < kStill.size() ? kStill[form] : StepList{}; }

}  // namespace ostrel::models::group2
