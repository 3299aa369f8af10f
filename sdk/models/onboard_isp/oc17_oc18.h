// The colour cameras with on-camera processing on the sensor with chip id 0x678E (3840 x
// 2160, a full and a half-size readout): Oc17 and Oc18. They share Oc16's sensor
// registers, hold bracket, camera window and resolutions (PairSensorModel, oc16_oc23.h)
// but send every register group as one bulk request (sensor pairs 0xDB, camera pairs
// 0xDA), and take their line length from the window width and a rate value rather than
// a fixed table. Oc18 differs in one start row and in its sensor reset. Both are rows of
// CPairSensor with Oc16 and Oc23.
//
// Threads: as PairSensorModel.
#pragma once

#include <cstdint>

#include "models/onboard_isp/oc16_oc23.h"

namespace ostrel::models::onboard_isp {

extern const PairCameraRow kOc17;
extern const PairCameraRow kOc18;

inline constexpr uint16_t kChipId678e = 0x678E;

}  // namespace ostrel::models::onboard_isp
