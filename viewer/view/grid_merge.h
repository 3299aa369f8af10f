#pragma once
// Burning a grid into a picture's pixels: the "Merge to Image" command and the grid a
// captured picture carries. 24-bit pictures take the grid colour's bytes; deep
// pictures take each channel shifted up to their significant bits. Other bit counts
// take no grid.

#include <cstdint>
#include <vector>

#include "imaging/dib.h"
#include "imaging/edition.h"
#include "view/grid_draw.h"
#include "view/grid_modes.h"

namespace kestrix {

// Whether a picture of this bit count can take a grid (24 bits or deep colour).
bool PictureTakesGrid(const Dib& picture);

// One line at a picture column (vertical) or row counted from the top: nothing for a
// position below 1 or not inside the picture. True when written.
bool MergeGridLineIntoPicture(Dib& picture, int position, bool vertical, uint32_t colour);

// The lines of a manual or divided grid. `sizeRatio` {a, b} scales `resolution`
// (the calibration of the picture's full size) by b / a for length spacings, as a
// capture of a smaller size needs; divided lines start at 0. True when at least one
// line was written.
struct SizeRatio {
  int a = 1;
  int b = 1;
};
bool MergeManualGridIntoPicture(Dib& picture, const std::vector<GridLine>& lines, SizeRatio sizeRatio,
                                Edition edition, double resolution, uint32_t colour);

// The automatic grid at the offsets the view draws at `zoom`, used as picture
// coordinates. True when at least one line was written.
bool MergeAutoGridIntoPicture(Dib& picture, ZoomRatio zoom, double resolution, const RulerUnit& unit,
                              uint32_t colour);

// Lines at the given column and row offsets (rows counted from the top); offsets
// outside 1..size-1 are skipped. True when at least one was written.
bool MergeOffsetsIntoPicture(Dib& picture, const GridOffsets& offsets, uint32_t colour);

}  // namespace kestrix
