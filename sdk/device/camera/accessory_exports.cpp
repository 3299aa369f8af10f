// Exports of the accessory features that need no camera handle.
#include "device/accessory/lens_controller.h"
#include "ostrel.h"

extern "C" {

OSTREL_API const char* DllLensName(uint16_t id) { return ostrel::accessory::LensNameForId(id); }

}  // extern "C"
