// The defaults behind iopt_get_default: one ImageInfo per format, loaded from and
// stored to QSettings. Owned by the process; one mutex guards every access, since save
// workers read defaults while the interface thread edits them.
#pragma once

#include "rastio/image_info.h"

#include <cstdint>

namespace rastio {

// The current defaults of a format (built-in ones for formats never stored).
ImageInfo StoredDefaults(uint32_t format);
// Replaces the defaults of a format and writes them to the settings file at once.
void StoreDefaults(uint32_t format, const ImageInfo& options);

}  // namespace rastio
