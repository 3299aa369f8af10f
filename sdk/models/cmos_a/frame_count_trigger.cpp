/*
 * Picks one of three constant step lists by the frame count and runs it with RunSteps; a fourth
 * list serves the trigger-mode switch. The count is known only at run time, so it reaches its step
 * through FrameCountHooks. Two small wrappers set what a step's failure does: end the list, or be
 * passed over.
 */
#include "models/cmos_a/frame_count_trigger.h"

#include "base/usb/cusb.h"
#include "models/common/cmos_fpga_map.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

namespace {

constexpr uint16_t kOutputFrameCount = cmos_fpga::kFrameOutput;
constexpr uint16_t kRunFrameCount = cmos_fpga::kFrameRun;
constexpr uint8_t kSrcFrameCount = 1;  // the count the last step writes

constexpr Step ReturningFrameCount(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}
constexpr Step IgnoringFrameCount(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}

constexpr Step kRunFrames[] = {ReturningFrameCount(step::Fpga(kOutputFrameCount, kRunFrameCount))};
constexpr Step kStopFrames[] = {ReturningFrameCount(step::LegacyInit(0)),   step::Wait(10),
                                ReturningFrameCount(step::Fpga(kOutputFrameCount, 0)), ReturningFrameCount(step::DdrFlush()),
                                ReturningFrameCount(step::LegacyInit(3)),   step::Wait(10)};
// For 5 frames the output register gets 0 and then 5. The second step carries a source in place of
// a fixed value, and the hooks answer that source with the count.
constexpr Step kCountFrames[] = {ReturningFrameCount(step::Fpga(kOutputFrameCount, 0)),
                                 {.kind = StepKind::kFpga, .reg = kOutputFrameCount, .src = kSrcFrameCount,
                                  .fail = OnFail::kReturn}};
// Each When guards the one step after it, so just one of the two Trigger steps runs. The flush
// stays between legacy steps 0 and 3, as in kStopFrames.
constexpr Step kModeSwitch[] = {IgnoringFrameCount(step::LegacyInit(0)),
                                step::Wait(10),
                                step::When(step_src::kTrigger, Cond::kNonZero, 0, 1),
                                IgnoringFrameCount(step::Trigger(0)),
                                step::When(step_src::kTrigger, Cond::kZero, 0, 1),
                                IgnoringFrameCount(step::Trigger(kRunFrameCount)),
                                IgnoringFrameCount(step::DdrFlush()),
                                IgnoringFrameCount(step::LegacyInit(3)),
                                IgnoringFrameCount(step::StreamReset()),
                                step::Wait(30)};

// The frame count as the count step's value.
class FrameCountHooks final : public StepHooks {
 public:
  explicit FrameCountHooks(uint16_t count) : count_(count) {}
  uint32_t Source(uint8_t src) override { return src == kSrcFrameCount ? count_ : 0; }

 private:
  uint16_t count_;
};

}  // namespace

HRESULT RunFrameCount(CUsb& usb, uint16_t count) {
  FrameCountHooks hooks(count);
  // Tested before the counting form, which would write a 0 ahead of the run value.
  if (count == kRunFrameCount) return RunSteps(usb, hooks, kRunFrames);
  if (count == 0) return RunSteps(usb, hooks, kStopFrames);
  return RunSteps(usb, hooks, kCountFrames);
}

void RunFrameCountModeSwitch(CUsb& usb) {
  // The 0 is a filler: kModeSwitch does not name kSrcFrameCount.
  FrameCountHooks hooks(0);
  (void)RunSteps(usb, hooks, kModeSwitch);
}

}  // namespace ostrel::models::cmos_a
