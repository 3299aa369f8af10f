// The settings round of the 4496 x 4496 cameras' fuzz targets (both FPGA maps): on a camera
// that opened from the input, a start at the index [5] in the depth [6], a bandwidth of [4]
// and a frame rate of [11], strobe times, an exposure of [7-10] microseconds for the frame and
// for a sequencer step, gains, a region, bin or skip, the still switch, the thermometer,
// realtime and a trigger count of [12], in video, software and external trigger mode.
#pragma once

#include <span>

#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace fuzz_models {

inline void RunSettings4496(std::span<const CameraRecord> records, const char* name, const uint8_t* data,
                            size_t size) {
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  OnOpenedCamera(records[data[0] % records.size()], name, data, keep, [&](OpenedCamera& d) {
    fuzz_models::StartAtInputSettings(d, data, uint8_t(data[5] % 3));
    const uint32_t t = fuzz_models::ExposureOf(data);
    for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
      d.m_trigger_mode = mode;
      d.m_mixed_trigger = data[1] >> 3 & 1;
      d.SetTriggerMode(0);
      fuzz_models::StrobeExposureAndGain(d, data, size, fuzz_models::kOpenHeader, t);
      (void)d.SetSequencerExpoTime(mode, t);
      (void)d.SetSequencerGain(mode, uint32_t(data[4]) * 40);
      fuzz_models::WriteInputRegion(d, data);
      d.m_skip = mode & 1;
      (void)d.SetBinSkipMode(d.m_skip);
      (void)d.SwitchStill(uint8_t((data[5] + mode) % 3), 1, uint8_t(mode & 1));  // raw or processed
      int16_t tenths = 0;
      (void)d.GetTemperature(&tenths);
      (void)d.SetRealtime(mode & 1);
      (void)d.SoftwareTrigger(uint16_t(data[12]));
    }
    (void)d.StopCamera();
  });
}

}  // namespace fuzz_models
