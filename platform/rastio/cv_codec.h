// JPEG, PNG and WebP through OpenCV's in-memory encoders and decoders.
#pragma once

#include "rastio/dib_block.h"
#include "rastio/dib_mat.h"

namespace rastio {

Bytes EncodeJpeg(const EncodePicture& pic, int quality);
// Adds an sBIT chunk for deep pictures, so the significant bits come back on open.
Bytes EncodePng(const EncodePicture& pic, int level);
Bytes EncodeWebp(const EncodePicture& pic, int quality, bool lossless);

// OpenCV's decoder on bytes (flags as cv::imdecode); an empty matrix when it fails.
cv::Mat OpenCvDecode(ByteView file, int flags);

// Decodes JPEG, PNG, WebP or anything else OpenCV reads, after checking the header
// size against the pixel limit. `significantBits` gives 16-bit pictures their form;
// PNG's own sBIT chunk is used when it is 0.
DibPtr DecodeWithOpenCv(ByteView file, int significantBits);

}  // namespace rastio
