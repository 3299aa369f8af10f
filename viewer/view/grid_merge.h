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
// `offset` is subtracted from single lines (a live view's region of interest offset).
bool MergeManualGridIntoPicture(Dib& picture, const std::vector<GridLine>& lines, SizeRatio sizeRatio,
                                Edition edition, double resolution, uint32_t colour, ViewPoint offset = {});

// The automatic grid at the offsets the view draws at `zoom`, used as picture
// coordinates. True when at least one line was written.
bool MergeAutoGridIntoPicture(Dib& picture, ZoomRatio zoom, double resolution, const RulerUnit& unit,
                              uint32_t colour);

// The live automatic grid burnt into a captured picture (rows from the top); nothing
// without a live video size.
bool MergeLiveAutoGridIntoPicture(Dib& picture, const LiveGeometry& g, Edition edition, const RulerUnit& unit,
                                  uint32_t colour);

// The grid a live view's capture carries ("CaptureWithGrid"): the live automatic
// grid in mode 1, the view's lines in modes 2 and 3, scaled from the sensor width to
// the picture's width for length spacings and with the region of interest offset
// taken off single lines. True when the picture changed.
bool MergeGridIntoCapture(Dib& picture, int gridMode, const std::vector<GridLine>& lines, const LiveGeometry& g,
                          Edition edition, const RulerUnit& unit, uint32_t colour);

// Lines at the given column and row offsets (rows counted from the top); offsets
// outside 1..size-1 are skipped. True when at least one was written.
bool MergeOffsetsIntoPicture(Dib& picture, const GridOffsets& offsets, uint32_t colour);

}  // namespace kestrix
