// The settings round of the 16 MP cameras' fuzz targets (107D/107C, 113C/3016, 1189) on
// a started driver: exposure [7-10], gain [4] x 40, the speed levels 0 to 4 (one past
// the last), the still switch two indexes on and back to `index`, stop.
#pragma once

#include <cstdint>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace fuzz_models {

template <class Driver>
void SixteenMpSettingsRound(Driver& d, const uint8_t* data, uint8_t index) {
  (void)d.SetExpoTimeInternal(ExposureOf(data));
  (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
  for (uint16_t level = 0; level < 5; ++level) (void)d.SetSpeed(level, true);
  (void)d.SwitchStill(uint8_t((index + 2) % 4), 1, 0);
  (void)d.SwitchStill(index, 0, 0);
  (void)d.StopCamera();
}

}  // namespace fuzz_models
