#pragma once
// Where a view's grid lies on the screen: the automatic grid's offsets, the lines of
// a manual or divided grid, the rulers' markers for them, and a guide line dropped
// from a ruler. The positions are plain functions; DrawGrid paints them on any
// QPainter with the grid pen of the settings.

#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/dib.h"
#include "imaging/edition.h"
#include "view/grid_modes.h"
#include "view/live_geometry.h"
#include "view/view_geometry.h"
#include "ruler_steps.h"

class QPainter;

namespace kestrix {

// The current length unit of the units table: index 0 is pixels; `ratio` is in
// units per metre.
struct RulerUnit {
  int index = 0;
  double ratio = 0;
};
// Whether lengths are shown in the unit: a calibration above 0 and a unit other than pixels.
bool RulerCalibrated(double resolution, const RulerUnit& unit);

// Offsets of the automatic grid's lines from the picture's left (xs) and top (ys)
// edge in screen pixels at `zoom`, below `extentX` and `extentY`. Uncalibrated:
// every 10 x CalcTickStep picture pixels through MulDiv; calibrated: every ruler
// step in the unit.
struct GridOffsets {
  std::vector<int> xs, ys;
};
GridOffsets AutoGridOffsets(ZoomRatio zoom, double resolution, const RulerUnit& unit, int extentX, int extentY);

// Live pictures: whether the rulers and grid count pixels (astronomy edition, the
// pixel unit, an unknown sensor or video size, no calibration); the ruler step of a
// live picture along x or y; and the automatic grid of a live picture, every major
// ruler tick, as offsets from its left and top edge on the screen.
bool IsLiveUncalibrated(const LiveGeometry& g, Edition edition, const RulerUnit& unit);
RulerStep GetLiveRulerTick(const LiveGeometry& g, const RulerUnit& unit, bool y);
// What single lines of a live view carry on top of the picture position: the region
// of interest offset (x and y exchanged for rotations of 90 and 270 degrees).
ViewPoint LiveLineOffset(const LiveGeometry& g);
GridOffsets LiveAutoGridOffsets(const LiveGeometry& g, Edition edition, const RulerUnit& unit, int extentX,
                                int extentY);

// The spacing in picture pixels of a divided record, or 0 when the record cannot be
// drawn: a length record needs a calibration above 2.2e-16 (standard edition only)
// and every spacing must lie in 2..32767.
double DividedSpacing(const GridLine& line, Edition edition, double resolution);

// One line of a manual or divided grid: vertical (at x) or horizontal (at y).
struct GridScreenLine {
  bool vertical = false;
  int position = 0;  // screen (client) coordinate
  bool operator==(const GridScreenLine&) const = default;
};
// What the lines of modes 2 and 3 draw over the picture rectangle `rect` (client
// coordinates) at `zoom`. `pictureSize` is the picture's (a live view's displayed)
// width and height; `offset` is subtracted from single lines (a live view's region
// of interest offset, zero for image views). Divided records repeat every spacing
// from the spacing on (position 0 is not drawn); single lines at or beyond the
// picture size, or at 0 or less, are not drawn.
std::vector<GridScreenLine> ManualGridLines(const std::vector<GridLine>& lines, ZoomRatio zoom, const RECT& rect,
                                            ViewPoint pictureSize, Edition edition, double resolution,
                                            ViewPoint offset = {});

// The rulers' markers: client coordinates of the records of one direction (vertical
// records for the horizontal ruler), divided ones with their integer, skipping those
// not below the picture size; `edge` is the picture rectangle's left (top) edge and
// `scroll` the scroll position along that axis.
std::vector<int> GridMarkers(const std::vector<GridLine>& lines, bool vertical, ZoomRatio zoom, int edge,
                             int pictureExtent, int scroll, int offset = 0);
// The index in `lines` of the n-th marker of that direction; -1 when out of range.
int GridMarkerToLineIndex(const std::vector<GridLine>& lines, int marker, bool vertical, int pictureExtent,
                          int offset = 0);

// A guide line dropped at `picturePos` (picture coordinate on the line's axis);
// `inside` tells whether the drop lies strictly inside the picture rectangle on that
// axis. A new line (index -1) is appended only inside; an existing one moves inside
// and is removed outside. True when the list changed.
bool DropGuideLine(std::vector<GridLine>& lines, int index, bool vertical, int picturePos, bool inside);

// The grid pen of the settings: colour 0x00BBGGRR, width, style 0 solid, 1 dash,
// 2 dot, 3 dash-dot.
struct GridPen {
  uint32_t colour = 0x0000FF;
  int width = 0;
  int style = 0;
};

// The grid pen of the settings; the default pen until the program sets a source.
void SetGridPenSource(std::function<GridPen()> source);
GridPen CurrentGridPen();

// Paints the grid of `mode` over `rect`: the automatic grid (mode 1) or the lines
// of modes 2 and 3.
void DrawAutoGrid(QPainter& painter, const GridPen& pen, const RECT& rect, const GridOffsets& offsets);
void DrawGridLines(QPainter& painter, const GridPen& pen, const RECT& rect, const std::vector<GridScreenLine>& lines);

}  // namespace kestrix
