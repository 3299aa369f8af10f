// The facts of a camera with the 0x0457 sensor (16-bit registers, id at 0x0000) behind
// the C2630 interface chip: frames of `width` x `height` bytes once the control word
// 0x301A is written, no window registers, no trailer, no trigger input. A camera with a
// USB 2 twin (`twin` non-zero) is a USB 3 record.
#pragma once

#include <string_view>

#include "camsim/model_facts.h"

namespace camsim {

constexpr ModelFacts Sensor0457Facts(std::string_view key, uint16_t pid, uint16_t twin, uint32_t width,
                                     uint32_t height) {
  return {.key = key,
          .pid = pid,
          .twin_pid = twin,
          .usb3 = twin != 0,
          .base = SensorBase::kC2630,
          .sensor_space = Space::kSensor,
          .chip_source = ChipIdSource::kSensor,
          .chip_register = 0x0000,
          .chip_id = 0x0457,
          .version_register = kNoRegister,
          .width = width,
          .height = height,
          .stream = {.enable = 0x301A},
          .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister}};
}

}  // namespace camsim
