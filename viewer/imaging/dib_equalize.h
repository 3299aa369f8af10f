#pragma once
// Tone remapping of 8-bit grey and 24-bit Dibs through their cumulative histogram:
// three equalizations and a 3 %..97 % contrast stretch, over the whole picture or
// tile by tile. In place; 1 for success, 0 for failure.

#include "dib.h"

namespace kestrix {

// Global forms: 0 for an empty image or bit counts other than 8 and 24.
int DibEqualize(Dib& dib) noexcept;     // 255 x cdf
int DibEqualizeLog(Dib& dib) noexcept;  // 50 x ln(1 + 163.3133 x cdf)
int DibEqualizeExp(Dib& dib) noexcept;  // exp(cdf x ln(e + 255)) - e
int DibStretch(Dib& dib) noexcept;      // 3 % and 97 % levels to 0 and 255

// Local forms over square tiles of `tileSize` pixels: 0 for an empty image or a
// tile size below 1; other bit counts and tiles larger than the picture leave it
// unchanged (1).
int DibEqualizeLocal(Dib& dib, int tileSize) noexcept;
int DibEqualizeLogLocal(Dib& dib, int tileSize) noexcept;
int DibEqualizeExpLocal(Dib& dib, int tileSize) noexcept;
int DibStretchLocal(Dib& dib, int tileSize) noexcept;

}  // namespace kestrix
