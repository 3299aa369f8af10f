#pragma once
// The exposure a live frame's capture source runs with, read the way each kind of
// source reports it. The frame fills the source record when it starts its source.

#include <cstdint>
#include <functional>

#include "shell/camera_calls.h"
#include "shell/live_commands.h"
#include "vgrab/vgrab.h"

namespace kestrix {

struct LiveSourceRef {
  uint32_t kind = 0;        // SourceKind
  uint32_t subKind = 0;     // engine device family: 1 FBS, 2 HIS, 3 SAM
  uint8_t engineLevel = 0;  // the HIS device level the engine reports; 0 = none
  uint32_t varnixFlags = 0;  // the Varnix device's flags (0x800: flips readable)
  HVgrab engine = nullptr;
  CameraCalls* camera = nullptr;  // Ostrel cameras
  // The bound sibling library's parameter read on the frame's device (Varnix cameras).
  std::function<int32_t(int32_t id, int32_t* value)> varnixGetPara{};
};

struct ExposureState {
  int32_t exposure = 0;  // microseconds
  int32_t gain = 0;
  int32_t autoExposure = 0;
};

// Reads the auto-exposure flag and, only while it is 0, the exposure and the gain.
// Answers an HRESULT: a failed read's code, E_UNEXPECTED for a source that has no
// exposure to report. Fields the reads do not reach keep their values.
int32_t ReadExposureState(const LiveSourceRef& source, ExposureState& state);

}  // namespace kestrix
