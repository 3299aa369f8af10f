// Writes a whole small file so that a crash or a full disk during the write leaves the
// previous file as it was: the bytes go to a temporary file beside it, which is then
// renamed over it.
#pragma once

#include <string>
#include <string_view>

namespace kestrix {

// False (old file untouched) when the bytes could not all be written.
bool ReplaceFileWith(const std::string& path, std::string_view bytes);

}  // namespace kestrix
