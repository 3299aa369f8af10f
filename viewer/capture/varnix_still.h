#pragma once
// The picture of a still a Varnix camera delivered: a 40-byte header and a data block
// from the camera library's thread. Both come from outside, so the header is checked
// against the data before anything is read: an uncompressed still must hold every
// row its header claims, a JPEG still must decode.
#include <cstdint>
#include <span>

#include "imaging/dib.h"

namespace kestrix {

// The compression code of a JPEG still: the characters J, P, E, G.
inline constexpr uint32_t kStillJpeg = uint32_t('J') | uint32_t('P') << 8 | uint32_t('E') << 16 | uint32_t('G') << 24;

// A Dib of the still, or empty when it is dropped: a header that is not 40 bytes or
// describes no picture, uncompressed data shorter than the colour table and rows the
// header claims, a JPEG that does not decode, any other compression, or no memory.
Dib VarnixStillPicture(std::span<const uint8_t> header, std::span<const uint8_t> data);

}  // namespace kestrix
