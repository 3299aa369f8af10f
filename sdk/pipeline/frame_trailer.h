// The statistics block that cameras with their own measurement append to a raw frame,
// shared by the camera object (which fills it from the device) and the pipeline (which
// reads it). Offsets count from the end of the image bytes (width x height x bytes per
// input pixel; RAW12PACK: the packed size rounded up to 16). All values little-endian.
//
//   0    3 x i64  red, green, blue sums of the auto-exposure rectangle
//   24   3 x i64  red, green, blue sums of the white-balance rectangle
//        (monochrome cameras: one i64 sum for black balance)
//   48   3 x i64  red, green, blue sums of the black-balance rectangle
//   64   256 x u64 histogram counts of a monochrome camera, then at 64 + 2064 a u32
//        whose bit 0 marks the histogram valid
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

inline constexpr size_t kTrailerAeSums = 0;
inline constexpr size_t kTrailerWbSums = 24;
inline constexpr size_t kTrailerMonoBbSum = 24;
inline constexpr size_t kTrailerBbSums = 48;
inline constexpr size_t kTrailerHistogram = 64;
inline constexpr size_t kTrailerHistogramValid = 2064;  // from the histogram's start
inline constexpr size_t kTrailerBytes = kTrailerHistogram + kTrailerHistogramValid + 4;

}  // namespace ostrel
