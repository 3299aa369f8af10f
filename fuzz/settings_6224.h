// The settings pass the 6224 x 4168 cameras' device-data targets share (1316 and 1293 on
// register pairs, 154C on triples): on a camera that opened, a start at the index [5] in
// the depth [6], a bandwidth of [4] and a frame rate of [11] (0 included), low noise by [6]
// bit 1, then in video, software and external trigger mode: strobe times of [15-16] and
// [17-18], an exposure of [7-10] microseconds, gain, conversion gain, a region of [13-14]
// x 8 pixels, the still switch there and back, the sequencer count [11] and entry 1,
// reload and a trigger count of [12] (0, the cancel, and 0xFFFF among them); stop.
#pragma once

#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace fuzz_models {

inline void RunSettings6224(const CameraRecord& record, const char* name, const uint8_t* data,
                            size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  OnOpenedCamera(record, name, data, keep, [&](OpenedCamera& d) {
    StartAtInputSettings(d, data, uint8_t(data[5] % 3));
    const uint32_t t = ExposureOf(data);
    (void)d.SetLowNoise((data[6] & 2) != 0);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(0);
      StrobeExposureAndGain(d, data, size, kOpenHeader, t);
      (void)d.SetConversionGain(data[12] & 1);
      WriteInputRegion(d, data);
      (void)d.SwitchStill(uint8_t((data[5] + mode) % 3), 1, 0);
      (void)d.SwitchStill(uint8_t(data[5] % 3), 0, 0);
      (void)d.SetSequencerMode(data[11]);
      (void)d.SetSequencerExpoTime(1, t);
      (void)d.SetSequencerGain(1, data[4]);
      (void)d.ReloadSensor();
      const uint16_t count = data[12] == 0xFF ? 0xFFFF : uint16_t(data[12]);
      (void)d.SoftwareTrigger(count);
    }
    (void)d.StopCamera();
  });
}

}  // namespace fuzz_models
