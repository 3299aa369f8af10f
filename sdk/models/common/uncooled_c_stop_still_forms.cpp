#include "models/common/uncooled_c_stop_still_forms.h"

#include <array>

namespace ostrel::models::uncooled_c {

namespace {

// Results are ignored. Sensor register 0x3003 reached through the FPGA bridge is page
// 2 (register 0x1002) with the address's low byte above the data.
constexpr Step kS1[] = {step::Write(0x1002, 0x0001), step::Wait(10)};
constexpr Step kS2[] = {step::Write(0x1002, 0x0001)};
constexpr Step kS3[] = {step::Write(0x1002, 0x0901), step::Wait(10)};
constexpr Step kS4[] = {step::Write(0x0100, 0), step::Wait(10)};
constexpr Step kS5[] = {step::Write(0x0100, 0)};
constexpr Step kS6[] = {step::Write(0x0A00, 0), step::Write(0x0A00, 0), step::I2c(0x3003, 1), step::Wait(20)};
constexpr Step kS7[] = {step::Write(0x0A00, 0), step::Write(0x0A00, 0), step::Page(2, 0x03, 1), step::Wait(20)};
constexpr Step kS8[] = {step::I2c(0x3003, 1), step::Wait(10)};
constexpr Step kS9[] = {step::Body(step_body::kTriggerCount), step::Page(2, 0x03, 1), step::Wait(10)};
constexpr Step kS10[] = {step::Body(step_body::kTriggerCount), step::Sensor8(0x0000, 3)};
constexpr Step kS11[] = {step::I2c(0x3000, 1), step::Wait(20)};

constexpr std::array<StepList, 12> kStop = {
    {{}, {kS1}, {kS2}, {kS3}, {kS4}, {kS5}, {kS6}, {kS7}, {kS8}, {kS9}, {kS10}, {kS11}}};

}  // namespace

StepList StopForm(uint8_t form) { return form < kStop.size() ? kStop[form] : StepList{}; }

}  // namespace ostrel::models::uncooled_c
