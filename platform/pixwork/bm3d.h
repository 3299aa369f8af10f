// Block matching and 3-D filtering of grey pictures: a hard-threshold basic estimate,
// then Wiener shrinkage against it, both over groups of similar blocks.
#pragma once

#include <opencv2/core.hpp>

namespace pixwork {

struct Bm3dSettings {
  float sigma = 20.f;  // noise standard deviation in levels, above 0
  int block = 8;       // block side: 2, 4, 8, 16 or 32
  int search = 16;     // side of the search window, above the block
};

// Denoises an 8-bit grey picture (CV_8UC1, any size). The block shrinks to the
// largest power of two the picture holds. Bands of rows run in parallel, each into an
// accumulator of its own that is added in band order, so the result does not depend
// on the thread count.
cv::Mat Bm3dDenoise(const cv::Mat& grey, const Bm3dSettings& settings);

}  // namespace pixwork
