/*
 * Holds the constant step lists for start and re-trigger, handed out as spans over static arrays,
 * and forwards the window list to the 14E5 builder.
 */
#include "models/common/fpga_timed_1920.h"

namespace ostrel::models::uncooled_d {
namespace {

// Changes a copy's failure rule, so the same flush step can end a start yet be ignored on a
// re-trigger.
constexpr Step With1920(Step s, OnFail fail) {
  s.fail = fail;
  return s;
}

// The 8 covers the steps from the sync through the flush; adding or removing one of them means
// changing this count.
constexpr Step kStart1920[] = {
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 8),
    step::Body(kBodySyncOn1920, OnFail::kReturn),
    step::Body(kBodyWriteSource1920, OnFail::kIgnore),
    step::Body(kBodyShortExposure1920, OnFail::kIgnore),
    step::Table(kPulse1920, OnFail::kReturn),
    step::Body(step_body::kExpoBoth, OnFail::kIgnore),
    step::Body(kBodyStoredSource1920, OnFail::kReturn),
    step::Wait(5),
    With1920(step::DdrFlush(), OnFail::kReturn),
    step::Result0(),
    step::Write(0xEE00, 1, OnFail::kReturn),
};

constexpr Step kRetrigger1920[] = {
    step::Body(kBodyWriteSource1920, OnFail::kIgnore),
    step::Body(kBodyShortExposure1920, OnFail::kIgnore),
    step::Table(kPulse1920, OnFail::kIgnore),
    step::Body(step_body::kExpoBoth, OnFail::kIgnore),
    step::Body(kBodyStoredSource1920, OnFail::kIgnore),
    step::Wait(5),
    With1920(step::DdrFlush(), OnFail::kIgnore),
};

}  // namespace

std::span<const Step> StartSteps1920() { return kStart1920; }

std::span<const Step> RetriggerSteps1920() { return kRetrigger1920; }

HwList SensorWindowList1920(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return uncooled_c::SensorWindowList14E5(w, h, x, y, uncooled_c::Readout14E5{}, 2);
}

}  // namespace ostrel::models::uncooled_d
