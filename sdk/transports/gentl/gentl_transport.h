// The GenTL transport as the library starts, lists, opens and stops it. The manager
// lives from the first DllInitTL that names a producer to the unload step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/model_table.h"
#include "ostrel.h"

namespace ostrel {

struct ICam;
class TLMngr;

// Only the first call does anything: it starts the manager when `paths` is not
// empty. Answers 0 on the first call, 1 on every later one.
int32_t tlcam_init(const std::vector<std::string>& paths, std::function<void()> change);
// "tlcam_fini": destroys the manager when it exists.
void tlcam_fini();
void EnumTL(std::vector<CameraDevice>& list);
// The camera object for '^' identifiers; null when it does not open.
ICam* new_tlcam(const std::string& id, const std::string& params);
TLMngr* TLManager();

// The camera object's row for '^' identifiers.
void RegisterGentlTransport();
// Tests: after tlcam_fini, lets the next tlcam_init start again.
void ResetGentlForTesting();

}  // namespace ostrel
