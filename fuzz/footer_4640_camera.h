// The long-exposure leg of a7_footer_fuzz.h on the camera object the catalogue's binding
// makes, for the cameras on the 4640 x 3506 sensor's boards whose cases name no driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "a7_footer_fuzz.h"
#include "model_open_camera.h"

namespace fuzz_models {

// `rev3`: the third board's layout, whose short trailer stands below version 0x0300.
inline void FuzzFooterCamera(const uint8_t* data, size_t size, const CameraRecord& r, bool rev3,
                             const char* name) {
  camsim::Profile profile = *camsim::FindProfile(r.profile);
  camsim::FrameProfile frame;
  std::vector<camsim::Responder> responders;
  FooterProfile(profile, frame, responders, data, rev3);
  OnCameraPlugged(r, name, profile, data[1], data + 7,
                  [&](OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile&) {
                    FooterRound(d, cam, frame, ostrel::Models().at(r.index), data, size);
                  });
}

}  // namespace fuzz_models
