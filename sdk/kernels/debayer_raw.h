// Raw frame conversion of the stand-alone demosaic export: a caller's Bayer frame of
// 8 to 16 bits per sample into a 24-, 32-, 48- or 64-bit image, without a camera.
#pragma once

#include <cstdint>

namespace ostrel {

// Arrangement from `fourcc` ("RGGB", "BGGR", "GRBG"; anything else is "GBRG"), pixels
// in B, G, R order, bilinear demosaic, rows in source order. `bits` is the source's
// significant bits (8: byte samples; 9..16: 16-bit samples); `out_bits` 24 or 32 for an
// 8-bit source, 24, 32, 48 or 64 for a wider one (24 and 32 keep the low 8 bits of each
// 16-bit result shifted right by bits - 8). Output rows are padded to 4 bytes; a fourth
// sample is not written, except 32 bits from a wide source, where it is 0. Returns 0, or non-zero (E_INVALIDARG) for a depth or output
// size it does not accept, writing nothing then. Frames below 4 x 4 are left untouched.
// May throw std::bad_alloc (the intermediate image of 24/32 bits from a wide source).
int32_t DeBayerV2Raw(uint32_t fourcc, int32_t width, int32_t height, const void* src, void* dst,
                     uint8_t bits, uint8_t out_bits);

}  // namespace ostrel
