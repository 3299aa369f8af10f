#pragma once
// The colour composite's per-channel pixel work, without Qt: tinting a channel's rows
// by its dye colour and the luminance histogram the automatic brightness fit reads.
// The test whether a picture can be a channel at all is the image view's
// `IsCompositeChannelImage` (view/composite_dyeing.h), so the view's command and the
// composite agree.
#include <cstdint>

#include "imaging/dib.h"

namespace kestrix {

// Multiplies the rows of a channel, in place and without allocating, by a dye colour
// (0x00BBGGRR), truncating. `channelBits` 8: 24-bit rows; any other n: 48-bit rows of
// 16-bit samples, each result at most 2^n - 1. White changes nothing. Rows are padded
// to 4 bytes.
void ApplyChannelColor(void* rows, int width, int height, int channelBits, uint32_t colour);

// The 256-bin luminance histogram of a channel picture (8-bit palette, 24-bit or the
// deep forms binned by their top 8 significant bits). False for a null picture
// (counts untouched) and for other forms (counts all 0).
bool ComputeLuminanceHistogram(const Dib* picture, int32_t counts[256]);

}  // namespace kestrix
