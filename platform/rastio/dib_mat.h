// Bitmaps to and from OpenCV matrices with top-down rows, the form the encoders and
// decoders take.
#pragma once

#include "rastio/dib_block.h"

#include <opencv2/core.hpp>

namespace rastio {

// The picture an encoder writes: grey (an 8-bit bitmap with the grey ramp), 8-bit BGR
// (other palettes, 24 and 32 bits: the fourth byte is not alpha), or 16-bit BGR for the
// deep forms, scaled to the full 16-bit range. `significantBits` is the deep form's
// sample width (0 for 8-bit pictures), stored by formats that can, so a reopened file
// gives back the same form.
struct EncodePicture {
  cv::Mat mat;
  int significantBits = 0;
};
EncodePicture ToEncodePicture(const BITMAPINFOHEADER* dib);

// A decoded top-down picture (1, 3 or 4 channels of 8 or 16 bits; alpha is dropped)
// as a bitmap: 8-bit grey as 8-bit with the grey ramp, 16-bit as the deep form of
// `significantBits` (10, 11, 12, 14; anything else gives 48) with three equal samples
// for grey.
DibPtr FromDecodedPicture(const cv::Mat& img, int significantBits);

// The deep form for a number of significant bits: 30, 33, 36, 42 or 48.
uint16_t DeepBitCountFor(int significantBits);

}  // namespace rastio
