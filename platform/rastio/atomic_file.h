// Replaces a file atomically: the bytes go to a temporary file in the target's folder,
// are flushed to the disk and renamed over the target. On any failure the temporary file
// is removed and an existing target keeps its bytes.
#pragma once

#include "rastio/dib_block.h"

#include <string>

namespace rastio {

void WriteFileAtomically(const std::string& path, ByteView bytes);

// The whole file, refused above `limit` bytes.
Bytes ReadWholeFile(const std::string& path, uint64_t limit);

}  // namespace rastio
