/*
 * Turns grid settings into whole screen positions and paints them. The automatic grids yield
 * offsets from the picture's edge, for DrawAutoGrid to shift to the rectangle, while the manual
 * and divided records become finished client coordinates for DrawGridLines. Marker positions and
 * the lookup from a marker back to its record walk the same list with the same filters, so both
 * must change together. The position functions depend only on their arguments; the pen source is
 * the one piece of shared state.
 */
#include "view/grid_draw.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

#include "screen_dpi.h"

namespace kestrix {

namespace {

// Offsets MulDiv(k x step, num, den) for k = 1, 2, ... below `extent`.
std::vector<int> SteppedOffsets(int step, ZoomRatio zoom, int extent) {
  std::vector<int> out;
  // A step of 0 would never advance the loop, and the zoom terms must be positive for the offsets
  // to grow.
  if (step <= 0 || zoom.numerator <= 0 || zoom.denominator <= 0) return out;
  // The 64-bit product can pass the int limit without overflow, so the loop ends before the cast
  // could cut it off. With step 100, zoom 1/2 and extent 200 the offsets are 50, 100 and 150.
  for (int64_t k = 1; k * step <= std::numeric_limits<int>::max(); ++k) {
    const int at = MulDiv(int(k * step), zoom.numerator, zoom.denominator);
    if (at >= extent) break;
    out.push_back(at);
  }
  return out;
}

// Offsets int(k x distance + 0.5) for k = 1, 2, ... below `extent`; a distance
// under one pixel would draw a solid area, so it draws nothing.
std::vector<int> SpacedOffsets(double distance, int extent) {
  std::vector<int> out;
  if (!std::isfinite(distance) || distance < 1) return out;
  // A distance of at least 1 makes every offset larger than the last. For 12.4 and an extent of 40
  // they are 12, 25 and 37; the next value, 50.1, ends the loop.
  for (int k = 1;; ++k) {
    const double at = k * distance + 0.5;
    if (at >= extent) break;
    out.push_back(int(at));
  }
  return out;
}

// Any unlisted style value falls back to a solid line.
Qt::PenStyle StyleOf(int style) {
  switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    default: return Qt::SolidLine;
  }
}

QPen PenOf(const GridPen& pen) {
  // Red is in the lowest byte, so the default 0x0000FF is pure red.
  const QColor colour(int(pen.colour & 0xFF), int((pen.colour >> 8) & 0xFF), int((pen.colour >> 16) & 0xFF));
  QPen out(colour, pen.width, StyleOf(pen.style));
  // A cosmetic pen keeps its width under any painter scaling, and width 0 still draws one pixel.
  // The flat cap keeps lines from running past their end points.
  out.setCosmetic(true);
  out.setCapStyle(Qt::FlatCap);
  return out;
}

// The lines sit on pixel columns and rows as GDI draws them: at the pixel's centre,
// so an antialiased pen does not spread a line over two pixels.
void VerticalLine(QPainter& painter, int x, int top, int bottom) {
  painter.drawLine(QPointF(x + 0.5, top), QPointF(x + 0.5, bottom));
}
void HorizontalLine(QPainter& painter, int y, int left, int right) {
  painter.drawLine(QPointF(left, y + 0.5), QPointF(right, y + 0.5));
}

std::function<GridPen()>& PenSource() {
  static std::function<GridPen()> source;
  return source;
}

}  // namespace

void SetGridPenSource(std::function<GridPen()> source) { PenSource() = std::move(source); }
// The source is asked on each call, so a changed setting shows at the next paint.
GridPen CurrentGridPen() { return PenSource() ? PenSource()() : GridPen{}; }

bool RulerCalibrated(double resolution, const RulerUnit& unit) { return resolution > 0 && unit.index != 0; }

GridOffsets AutoGridOffsets(ZoomRatio zoom, double resolution, const RulerUnit& unit, int extentX, int extentY) {
  GridOffsets out;
  if (zoom.numerator <= 0 || zoom.denominator <= 0) return out;
  if (!RulerCalibrated(resolution, unit) || unit.ratio <= 0) {
    const int s = 10 * CalcTickStep(zoom.numerator, zoom.denominator);
    out.xs = SteppedOffsets(s, zoom, extentX);
    out.ys = SteppedOffsets(s, zoom, extentY);
    return out;
  }
  const RulerStep step = CalcRulerStep(unit.ratio, resolution, zoom.numerator, zoom.denominator, 1.0);
  const double units = step.value * std::pow(10.0, step.exponent);
  // Units divided by the ratio give metres, the resolution turns these into picture pixels, and
  // the zoom into screen pixels. For 100 um at ratio 1e6, resolution 2e6 and zoom 1/2: 1e-4 m, 200
  // picture pixels, 100 screen pixels.
  const double distance = zoom.numerator * units / zoom.denominator * resolution / unit.ratio;
  out.xs = SpacedOffsets(distance, extentX);
  out.ys = SpacedOffsets(distance, extentY);
  return out;
}

// A zero in any size means it is not known yet. The negated test on the scale also catches a value
// that is not a number.
bool IsLiveUncalibrated(const LiveGeometry& g, Edition edition, const RulerUnit& unit) {
  return edition == Edition::kAstronomy || unit.index == 0 || unit.ratio <= 0 || g.sensorWidth == 0 ||
         g.sensorHeight == 0 || g.videoWidth == 0 || g.videoHeight == 0 || !(g.pixelScale > 0);
}

RulerStep GetLiveRulerTick(const LiveGeometry& g, const RulerUnit& unit, bool y) {
  int num = g.ratioNum, den = g.ratioDen;
  // Without an explicit ratio the sensor and video sizes supply it, separately for each axis. A
  // 4000-pixel sensor shown as 2000 video pixels gives 2, which halves the zoom passed to the
  // ruler step.
  if (num == 0 || den == 0) {
    num = y ? g.sensorHeight : g.sensorWidth;
    den = y ? g.videoHeight : g.videoWidth;
  }
  // Software and engine binning multiply, as each merges sensor pixels. Raising unset factors to 1
  // avoids a division by zero.
  const double bin = double(std::max(1, g.digitalBin)) * std::max(1, y ? g.engineBinY : g.engineBinX);
  return CalcRulerStep(unit.ratio, g.pixelScale / bin, den * g.zoomView, num * g.zoomPicture, 1.0);
}

// Without a region of interest the offset is zero, and the quarter turns swap the axes because the
// picture's x then runs along the sensor's y.
ViewPoint LiveLineOffset(const LiveGeometry& g) {
  if (!g.roiOn) return {};
  const bool turned = g.rotation == 90 || g.rotation == 270;
  return turned ? ViewPoint{g.roiY, g.roiX} : ViewPoint{g.roiX, g.roiY};
}

GridOffsets LiveAutoGridOffsets(const LiveGeometry& g, Edition edition, const RulerUnit& unit, int extentX,
                                int extentY) {
  GridOffsets out;
  if (g.videoWidth < 1 || g.videoHeight < 1) return out;
  const ZoomRatio zoom{g.zoomView, g.zoomPicture};
  if (IsLiveUncalibrated(g, edition, unit)) {
    const int s = 10 * CalcTickStep(g.zoomView, g.zoomPicture);
    out.xs = SteppedOffsets(s, zoom, extentX);
    out.ys = SteppedOffsets(s, zoom, extentY);
    return out;
  }
  // Every tenth tick of the live rulers: k = 10, 20, ... steps of m / 10 x 10^e units.
  auto lines = [&](bool y, int extent) {
    std::vector<int> offsets;
    const RulerStep step = GetLiveRulerTick(g, unit, y);
    const double major = step.value * std::pow(10.0, step.exponent);
    // The cap bounds the loop when positions stay negative: these are skipped without being
    // stored, so the test for a step that does not advance never applies to them.
    for (int k = 1; k <= 100000; ++k) {
      const double at = y ? LiveLengthToViewY(g, k * major, 0, unit.ratio) : LiveLengthToViewX(g, k * major, 0, unit.ratio);
      if (!std::isfinite(at) || at >= extent) break;
      const int px = int(std::lround(at));
      // A step that does not advance (an absurd calibration) ends the grid.
      if (!offsets.empty() && px <= offsets.back()) break;
      if (px >= 0) offsets.push_back(px);
    }
    return offsets;
  };
  out.xs = lines(false, extentX);
  out.ys = lines(true, extentY);
  return out;
}

// The record's integer is the spacing unless the edition is standard and the record is by length.
// Then metres times resolution gives pixels: 5e-5 m at 2e6 is 100. Both range tests are negated so
// that a value that is not a number also returns 0, which callers take as "skip this record".
double DividedSpacing(const GridLine& line, Edition edition, double resolution) {
  double d = line.value;
  if (edition == Edition::kStandard && line.ByLength()) {
    if (!(resolution > kCalibrationEpsilon)) return 0;
    d = resolution * line.length;
  }
  // A spacing of 0 (a length record where lengths do not count) would never end.
  if (!(d >= kMinDividedSpacing && d <= kMaxDividedSpacing)) return 0;
  return d;
}

std::vector<GridScreenLine> ManualGridLines(const std::vector<GridLine>& lines, ZoomRatio zoom, const RECT& rect,
                                            ViewPoint pictureSize, Edition edition, double resolution,
                                            ViewPoint offset) {
  std::vector<GridScreenLine> out;
  if (zoom.numerator <= 0 || zoom.denominator <= 0) return out;
  auto screenX = [&](int x) { return rect.left + MulDiv(x, zoom.numerator, zoom.denominator); };
  auto screenY = [&](int y) { return rect.top + MulDiv(y, zoom.numerator, zoom.denominator); };
  for (const GridLine& line : lines) {
    if (line.Divided()) {
      const double d = DividedSpacing(line, edition, resolution);
      if (d <= 0) continue;
      // Each multiple is rounded by itself, so the error does not build up: a spacing of 33.4
      // gives 33, 67 and 100. The bound is strict, so a spacing of 50 in a picture 100 wide draws
      // one line, not a second on the edge.
      for (int k = 1; k * d < pictureSize.x; ++k) out.push_back({true, screenX(int(std::lround(k * d)))});
      for (int k = 1; k * d < pictureSize.y; ++k) out.push_back({false, screenY(int(std::lround(k * d)))});
      continue;
    }
    // Single lines are stored with the region offset included: a line at 500 with an offset of 200
    // lies at 300 in the picture. Divided records were handled above and ignore the offset.
    const int at = line.value - (line.Vertical() ? offset.x : offset.y);
    const int extent = line.Vertical() ? pictureSize.x : pictureSize.y;
    if (at <= 0 || at >= extent) continue;
    out.push_back({line.Vertical(), line.Vertical() ? screenX(at) : screenY(at)});
  }
  return out;
}

// Unlike the drawn lines, markers have no lower bound, so a record left of or above the picture
// still gets one. Dropping it here would shift the numbering that GridMarkerToLineIndex relies on.
std::vector<int> GridMarkers(const std::vector<GridLine>& lines, bool vertical, ZoomRatio zoom, int edge,
                             int pictureExtent, int scroll, int offset) {
  std::vector<int> out;
  for (const GridLine& line : lines) {
    if (line.Vertical() != vertical) continue;
    const int at = line.value - (line.Divided() ? 0 : offset);
    if (at >= pictureExtent) continue;
    out.push_back(edge + MulDiv(at, zoom.numerator, zoom.denominator) - scroll);
  }
  return out;
}

int GridMarkerToLineIndex(const std::vector<GridLine>& lines, int marker, bool vertical, int pictureExtent,
                          int offset) {
  if (marker < 0) return -1;
  int n = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const GridLine& line = lines[i];
    if (line.Vertical() != vertical) continue;
    if (line.value - (line.Divided() ? 0 : offset) >= pictureExtent) continue;
    // Only records that pass both filters are counted. With a vertical, a horizontal and a
    // vertical record, all inside the picture, vertical marker 1 is index 2.
    if (n++ == marker) return int(i);
  }
  return -1;
}

// A negative index stands for a new line, which has nothing to remove when dropped outside.
// Removing an existing line moves the later ones down, so indices held by the caller are out of
// date afterwards.
bool DropGuideLine(std::vector<GridLine>& lines, int index, bool vertical, int picturePos, bool inside) {
  if (index < 0) {
    if (!inside) return false;
    lines.push_back(GridLine{vertical ? GridLine::kVertical : 0u, picturePos, 0});
    return true;
  }
  if (size_t(index) >= lines.size()) return false;
  if (inside)
    lines[size_t(index)].value = picturePos;
  else
    lines.erase(lines.begin() + index);
  return true;
}

// The offsets start at the picture's edge, so the rectangle's corner is added here. Saving and
// restoring the painter keeps the grid pen from leaking into later drawing.
void DrawAutoGrid(QPainter& painter, const GridPen& pen, const RECT& rect, const GridOffsets& offsets) {
  if (offsets.xs.empty() && offsets.ys.empty()) return;
  painter.save();
  painter.setPen(PenOf(pen));
  for (int y : offsets.ys) HorizontalLine(painter, rect.top + y, rect.left, rect.right);
  for (int x : offsets.xs) VerticalLine(painter, rect.left + x, rect.top, rect.bottom);
  painter.restore();
}

// Positions already include the rectangle's corner from ManualGridLines and must not be shifted
// again; the rectangle only sets how far each line runs.
void DrawGridLines(QPainter& painter, const GridPen& pen, const RECT& rect, const std::vector<GridScreenLine>& lines) {
  if (lines.empty()) return;
  painter.save();
  painter.setPen(PenOf(pen));
  for (const GridScreenLine& line : lines) {
    if (line.vertical)
      VerticalLine(painter, line.position, rect.top, rect.bottom);
    else
      HorizontalLine(painter, line.position, rect.left, rect.right);
  }
  painter.restore();
}

}  // namespace kestrix
