// Row kernels of live focus stacking, on bands of rows so that the engine can run
// them in parallel: each gives the same values as the whole-picture OpenCV step it
// replaces.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>

namespace pixwork::live {

// Rows [y0, y1) of dst(x, y) = src(clamp(x + dx), clamp(y + dy)): the picture moved by
// (-dx, -dy) whole pixels with its edge pixels repeated where it left the frame (what a
// nearest-neighbour warp by that translation with replicated borders gives). `dst` has
// src's size and type and does not share src's pixels.
void ShiftReplicated(const cv::Mat& src, int dx, int dy, int y0, int y1, cv::Mat& dst);

// Rows [y0, y1) of `vote` (CV_8U, take's size): 255 where most of the 5 x 5 window of
// `take` (CV_8U, 0 or 255) around the pixel is 255, replicating the edge rows and
// columns; else 0. The box mean above half of a two-valued map, in counts.
// `counts` holds take.cols + 4 bytes of scratch.
void MajorityOf5x5(const cv::Mat& take, int y0, int y1, uint8_t* counts, cv::Mat& vote);

}  // namespace pixwork::live
