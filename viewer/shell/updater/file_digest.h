// SHA-256 of downloaded setups, checked before a setup is kept and again before it
// is offered to the user.
#pragma once

#include <string>
#include <string_view>

namespace kestrix::updater {

// Lower-case hexadecimal SHA-256 of the file; empty when it cannot be opened or read.
std::string FileSha256(const std::string& path);

// True when the file's SHA-256 equals `hex` (either case). A file that cannot be read
// counts as different.
bool FileSha256Equals(const std::string& path, std::string_view hex);

}  // namespace kestrix::updater
