// One-shot white balance of a caller's image (the body of the DllAwbOnce export):
// measure the mean blue, green and red of a rectangle and scale the whole image so
// that the rectangle becomes neutral, never darkening a channel. Keeps no state.
#pragma once

#include <cstdint>

#include "win/hresult.h"

namespace ostrel {

// `image`: bottom-up rows of B, G, R samples, 8-bit for bitsPerSample <= 8 (rows of
// ((24 x width + 31) / 32) x 4 bytes), else 16-bit with bitsPerSample significant bits
// (rows of ((48 x width + 31) / 32) x 4 bytes). The rectangle (right and bottom
// exclusive, top counted from the top image row) is clamped to the image.
// Answers S_OK when the image was corrected, S_FALSE when it was left unchanged: a
// neutral or empty rectangle, a red or blue mean of zero, a null image, a
// non-positive size or more than 16 bits per sample (these last three without
// touching memory). Samples above 2^bits - 1 take the table entry of the maximum.
HRESULT AwbOnce(void* image, int32_t width, int32_t height, int32_t left, int32_t top,
                int32_t right, int32_t bottom, int32_t bitsPerSample);

}  // namespace ostrel
