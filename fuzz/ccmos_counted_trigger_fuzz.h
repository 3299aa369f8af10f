// What the open fuzz targets of the CMOS cameras with a counted software trigger (14FF,
// 10FF and their twins) do on a camera that opened: a start in the depth of [6] and a
// frame of a small region whose packets the input cuts short, stalls or silences, a
// second start in trigger mode with a count of [12], then free-running (0xFFFF) with whole
// frames for a read without a time limit (a trigger mode's read has none, and a counted
// frame may go out before the region's read is set up), exposure, gain, black level, a
// guide pulse of direction [19] and duration [15-18], and the stop.
#pragma once

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace fuzz_models {

inline uint32_t GuideDurationAt(const uint8_t* data, size_t size, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && at + i < size; ++i) v |= uint32_t(data[at + i]) << (8 * i);
  return v;
}

template <class Driver>
void RunCountedTriggerCamera(Driver& d, camsim::SimCamera& cam, const camsim::Profile& profile,
                             size_t record, const uint8_t* data, size_t size) {
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  InputStream stream(cam, profile, data, size);
  d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
  StartAndReadRegion(d, record, 0, data[13], data[14], kOpenTrailer);
  d.m_trigger_mode = 1;
  stream.ClearFaults();
  if (SUCCEEDED(d.StartCamera(0))) {
    (void)d.SoftwareTrigger(data[12]);
    (void)d.SoftwareTrigger(0xFFFF);
    ReadInputRegion(d, data);
    (void)d.SetExpoTimeInternal(ExposureOf(data));
    (void)d.SetExpoGainInternal(uint16_t(data[4]) * 40);
    (void)d.SetBlackLevel(data[12]);
    (void)d.St4PlusGuide(size > 19 ? data[19] : 0, GuideDurationAt(data, size, 15));
    (void)d.SoftwareTrigger(0);
  }
  (void)d.StopCamera();
}

}  // namespace fuzz_models
