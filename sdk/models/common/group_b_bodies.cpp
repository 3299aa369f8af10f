#include "models/common/group_b_bodies.h"

#include "models/common/family_a7.h"

namespace ostrel::models::cooled_b {

namespace {

// Both siblings stop without the black level, take the long window at every long
// start and go straight to the single frame on the short path; only the colour one
// answers a refused 0x0A00 = 0 before that frame.
constexpr cooled_a::A7TriggerForm SiblingTrigger(bool zero_write_answered) {
  return {.black_level = false,
          .rearm_steps = false,
          .window_once = false,
          .leave_long = false,
          .zero_write_answered = zero_write_answered};
}
constexpr cooled_a::A7TriggerForm kMonoSiblingTrigger = SiblingTrigger(false);
constexpr cooled_a::A7TriggerForm kColourSiblingTrigger = SiblingTrigger(true);

}  // namespace

HRESULT TriggerFrames3(cooled_a::A7Caller& caller, uint16_t n) {
  return RunA7Trigger(caller, kMonoSiblingTrigger, n);
}

HRESULT TriggerFrames4(cooled_a::A7Caller& caller, uint16_t n) {
  return RunA7Trigger(caller, kColourSiblingTrigger, n);
}

}  // namespace ostrel::models::cooled_b
