// The table of open handles behind the exports, for code linked with the library
// (tests reach a simulated camera's unplug hook through it).
#pragma once

#include "varnix.h"
#include "varnix_handle.h"

#include <memory>

namespace varnix {

// The open handle's object, or null for a null, unknown or stopped handle.
std::shared_ptr<Source> FindSource(HVarnix handle);

}  // namespace varnix
