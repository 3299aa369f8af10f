// The run of the C2630 sensor drivers whose open only opens the device (cameras 1375,
// 1396, 123B and the 0x0457 cameras of the later group): the sensor id at `id_reg`
// flipped by [2-3] unless [1] bit 0 keeps it, then on a camera that opened a start at
// index [5] with a small region read twice, another start, exposure, gain, speed, the
// input's region, the still switch there and back, bin/skip, stop and close.
#pragma once

#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace fuzz_models {
namespace {

inline void RunC2630Sensor(const CameraRecord& r, const char* name, uint32_t id_reg,
                           const uint8_t* data, size_t size) {
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : Word(data + 2);
  const auto edit = [&](camsim::Profile&, std::vector<camsim::Responder>& answers) {
    for (camsim::Responder& a : answers) {
      if (a.space == camsim::Space::kSensor && a.address == id_reg) a.value ^= flip;
    }
  };
  OnOpenedCamera(
      r, name, data, edit,
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile) {
        C2630SensorRound(d, cam, profile, r.index, data, size, 5);
      });
}

}  // namespace
}  // namespace fuzz_models
