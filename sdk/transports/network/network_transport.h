// The network transport as the library reaches it: the process's one manager,
// started by the first gige_init and ended by the unload step, and the look-ups the
// enumeration, the names and the identity exports make through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ostrel.h"

namespace ostrel {

class GCam;
class GMngr;

// The first call starts the manager (0); later calls install a callback when none is
// installed (0), else change nothing (1).
int32_t gige_init(std::function<void()> callback);
// Destroys the manager ("gige_fini" line); the transport is not started again.
void gige_fini();
GMngr* GigeManager();

// The listed cameras, in sid order (nothing without a manager).
void EnumGige(std::vector<CameraDevice>& list);
// '~' and a sid or serial; empty without a manager, for another marker or a longer
// identifier than 271 characters.
std::shared_ptr<GCam> FindGCam(const char* id);
// The camera's address text into `label` (16 bytes): E_UNEXPECTED without a manager,
// E_INVALIDARG for an unknown camera.
int32_t GetGigeCamLabel(const char* id, char* label, size_t size);
// The camera's user name, cut at 63 bytes on a character boundary and terminated:
// E_UNEXPECTED without a manager, E_INVALIDARG for an unknown camera.
int32_t GigeCameraName(const char* id, char name[64]);

// Registers the network row of the transport table.
void RegisterGigeTransport();

}  // namespace ostrel
