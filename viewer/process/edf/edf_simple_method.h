// Pieces of the simple method with documented values of their own.
#pragma once

#include <cstdint>

// The knee that softens the top of the range before the frames are averaged: v up to
// 191, above it v - (v - 184) / 8, so that 255 becomes 247.
int32_t EdfKnee(int32_t v);

// Fills `window` (width x height floats, row by row) with the high-boost window of an
// unshifted spectrum: 1 at its middle (the highest frequencies), about 0.4775 at the
// corners (the lowest).
void EdfFillHighBoostWindow(int32_t width, int32_t height, float* window);
