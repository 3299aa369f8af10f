// Removal of isolated hot and cold pixels from the finished colour image, without a
// defect list: each colour sample is compared with the same sample of its neighbours
// two pixels away and an outlier is replaced by their median.
//
// defectT1 (cold) and defectT2 (hot) are percentages (0..100; both 0 turns the step
// off). A sample a is cold when every neighbour f has f x t1 > a, hot when every one
// has a x t2 > f (t = percentage / 100). Rows 1..height-2 and columns 1..width-2 are
// visited in order and changed in place, so a pixel sees the corrected pixels before
// it; only samples 0..2 of a pixel change (the one sample of a grey image).
#pragma once

#include <cstdint>

namespace ostrel {

// Grey images of one sample per pixel, unpadded rows of `width` samples.
void RemoveHotPixelsGrey(uint8_t* image, int32_t width, int32_t height, uint8_t defectT1, uint8_t defectT2);
void RemoveHotPixelsGrey16(uint16_t* image, int32_t width, int32_t height, uint8_t defectT1,
                           uint8_t defectT2);
// 8-bit, 4 samples per pixel, rows of width x 4 bytes.
void RemoveHotPixels(uint8_t* image, int32_t width, int32_t height, uint8_t defectT1, uint8_t defectT2);
// 8-bit, 3 samples per pixel, rows padded to 4 bytes.
void RemoveHotPixels24(uint8_t* image, int32_t width, int32_t height, uint8_t defectT1, uint8_t defectT2);
// 16-bit, 4 samples per pixel, rows of width x 8 bytes.
void RemoveHotPixels16(uint16_t* image, int32_t width, int32_t height, uint8_t defectT1, uint8_t defectT2);
// 16-bit, 3 samples per pixel, rows padded to 4 bytes.
void RemoveHotPixels48(uint16_t* image, int32_t width, int32_t height, uint8_t defectT1, uint8_t defectT2);

}  // namespace ostrel
