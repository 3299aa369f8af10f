// The settings sweep of the 16 MP CSonyCmos cameras' fuzz targets (1168, 11C8, 113E): on an
// opened driver, two frames of a small region at index [5] (past the `modes` included) in
// the depth [6] picks with the stream's faults; then exposure [7-10], gain, every speed
// level and past them, the depth change, the still switch and back, stop. The cameras
// have no trigger input, so every read has its time limit.
#pragma once

#include "camsim/frame_stream.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace {

template <class Driver>
void Sweep1168(Driver& d, camsim::SimCamera& cam, const camsim::Profile& profile,
               const uint8_t* data, size_t size, size_t record, uint8_t modes) {
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;  // RAW12 or RAW8
  {
    fuzz_models::InputStream stream(cam, profile, data, size);
    fuzz_models::StartAndReadRegion(d, record, uint8_t(data[5] % (modes + 1)), data[13], data[14],
                                    fuzz_models::kOpenTrailer);
  }
  (void)d.StartCamera(uint8_t(data[5] % (modes + 1)));
  (void)d.SetExpoTimeInternal(fuzz_models::ExposureOf(data));
  (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
  for (uint16_t level = 0; level < 6; ++level) (void)d.SetSpeed(level, true);
  d.m_pixel_format = (data[6] & 1) != 0 ? 0 : 2;
  d.SetHighBitDepth(d.PlbIsHighDepth());
  (void)d.SwitchStill(uint8_t((data[5] + 1) % modes), 1, 0);
  (void)d.SwitchStill(uint8_t(data[5] % modes), 0, 0);
  (void)d.StopCamera();
}

}  // namespace
