/*
 * Supplies the parts one long-start form needs, an exposure writer and three constant tables, and
 * runs the shared long-start routine with them.
 */
#include "models/common/exposure_4640.h"

namespace ostrel::models::uncooled_b {
namespace {

constexpr uint16_t kLongPulse[] = {0x0A00, 0, 0x0A00, 1, 0xFFFF, 150};
constexpr uint16_t kLongArm[] = {0x0A00, 0, 0xE600, 1, 0xB600, 1};
constexpr uint16_t kLongArmSensor[] = {0x1DC, 0x0020, 0x1DD, 0x0DE4, 0x1CC, 0, 0x0A, 1};

}  // namespace

HRESULT SetExpoTimeByLines3(cooled_a::A7Caller& c, uint32_t time_us) {
  // Line length and height are each loaded once, so the calculation cannot mix two values of
  // either; relaxed order does not tie the two loads to each other.
  const cooled_a::A7Exposure e = cooled_a::A7FirstExposureOf(
      time_us, c.state.line_length.load(std::memory_order_relaxed), cooled_a::A7ModeOf(c),
      c.state.height.load(std::memory_order_relaxed));
  return cooled_a::WriteA7Exposure(c, e, 0x5000);
}

const cooled_a::A7LongStartForm kLongTriggerRev2{SetExpoTimeByLines3, 0x8000, kLongPulse, kLongArm, kLongArmSensor};

// The count and the exposure are passed on unchanged, and the long start's own result is answered.
HRESULT LongTriggerRev2(cooled_a::A7Caller& c, uint16_t n, uint32_t exposure_us) {
  return cooled_a::RunLongStart(c, kLongTriggerRev2, n, exposure_us);
}

}  // namespace ostrel::models::uncooled_b
