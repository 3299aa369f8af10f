// The camera open road as the functions acting on a device by identifier need it
// (the last step of a re-plug opens the camera once). The open road registers it
// when it exists; until then the step that needs it answers E_NOTIMPL.
#pragma once

#include <cstdint>

#include "ostrel.h"

namespace ostrel {

struct CameraRoad {
  HOstrel (*open)(const char* identifier);  // null when the camera does not open
  HRESULT (*put_option)(HOstrel camera, uint32_t option, int32_t value);
  void (*close)(HOstrel camera);
};

// Registers the road (a static object, not owned); null unregisters.
void RegisterCameraRoad(const CameraRoad* road);
const CameraRoad* RegisteredCameraRoad();

}  // namespace ostrel
