// Out-of-place model of 12-bit packed unpacking for tests and fuzzing, written
// row by row from the packed layout; shares nothing with the in-place routine.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrel::reference {

// The whole buffer after unpacking `packed` (a buffer of any size at least the
// routine's guarantee): samples from byte 0, extra bytes after them, every other
// byte as it was.
std::vector<uint8_t> UnpackRaw12Pack(const std::vector<uint8_t>& packed, uint32_t extraBytes,
                                     uint32_t width, uint32_t height);

}  // namespace ostrel::reference
