// Complementary-colour sensors (green, magenta, cyan and yellow filters) deliver a
// mosaic the image pipeline cannot demosaic: every frame of such a model is turned
// into an RGB Bayer mosaic of the same size before anything else sees it.
#pragma once

#include <cstdint>

namespace ostrel {

// Converts a `width` x `height` mosaic in place through `scratch` (the same size).
// Each result sample comes from rows i and i + 2 of the source; the first two and
// the last two rows and the outer columns repeat their neighbours. `max` is the
// largest sample value (255 for 8-bit, 4095 for 12-bit samples). A frame below 4
// columns or 6 rows has no complete result row and is left as it is (false).
bool ConvertGmcy(uint8_t* frame, uint8_t* scratch, uint32_t width, uint32_t height, int32_t max);
bool ConvertGmcy(uint16_t* frame, uint16_t* scratch, uint32_t width, uint32_t height, int32_t max);

}  // namespace ostrel
