#pragma once
// What a ruler of an image window shows: its ticks in picture pixels or, for a
// calibrated picture with a length unit current, in that unit; the label texts; and
// the painting of ticks, labels, grid-line markers, the pointer line and the border
// on any QPainter. The vertical ruler's labels are drawn with the horizontal font
// under a painter turned by 90 degrees, so they run downwards.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "view/grid_draw.h"
#include "view/view_geometry.h"

class QPainter;

namespace kestrix {

// The picture origin a ruler has not been told yet.
inline constexpr int kRulerOriginUnknown = int(0x80000000u);

struct RulerTick {
  int position = 0;  // client coordinate along the ruler
  bool major = false;
  int value = 0;     // label value: value x 10^exponent units (pixels: exponent 0)
  int exponent = 0;
  bool operator==(const RulerTick&) const = default;
};

struct RulerScale {
  bool horizontal = true;
  ZoomRatio zoom;
  double resolution = 0;  // pixels per metre; 0 or less: uncalibrated
  RulerUnit unit;
  int origin = 0;     // picture origin along the ruler, view window coordinates
  int thickness = 0;  // R: the horizontal ruler's ticks start R to the right
  int length = 0;     // client width (height): ticks up to and including it
};
// Every tick from the picture origin on, in order; ticks before the ruler's start
// are left out. Major ticks (every tenth) carry labels.
std::vector<RulerTick> RulerTicks(const RulerScale& scale);

// The scale of a live view's ruler: the live zoom and, where the live picture counts
// in the unit, its pixels per metre along the ruler's axis (the calibration over the
// binning and the sensor-to-video ratio); pixels otherwise. The ticks then come from
// RulerTicks as for pictures, so the live automatic grid's lines fall on major ticks.
double LiveRulerResolution(const LiveGeometry& g, Edition edition, const RulerUnit& unit, bool vertical);
RulerScale LiveRulerScale(const LiveGeometry& g, Edition edition, const RulerUnit& unit, bool horizontal, int origin,
                          int thickness, int length);

// A label: the value alone for exponent 0 or value 0; value x 10^e for e in 1..3;
// value / 10^-e with -e decimals for e in -3..-1; the mantissa otherwise.
std::string RulerLabel(int value, int exponent);
// Whether the label carries the power note "(x10^e)": the origin's label of a scale
// whose exponent lies beyond +-3.
bool RulerHasPowerNote(const RulerTick& tick);

// The measurement units table with its current unit, which the rulers, grids and
// the Divide dialog show; pixels until the program sets a source (null: none).
struct UnitSettings;
using UnitSettingsSource = std::function<const UnitSettings*()>;
void SetUnitSettingsSource(UnitSettingsSource source);
const UnitSettings* CurrentUnitSettings();
// The current unit as the rulers use it (pixels without a table).
RulerUnit CurrentRulerUnit();

// The ruler background for a visual style (0-3 have their own colours; others the
// palette's face colour `face`).
QColor RulerBackground(int uiStyle, const QColor& face);

// Everything a ruler paints.
struct RulerPicture {
  bool horizontal = true;
  int width = 0, height = 0;  // client size
  int thickness = 0;          // R
  std::vector<RulerTick> ticks;
  QColor background, text, border;
  QFont font;       // the label font (12 logical pixels)
  QFont smallFont;  // the power note's exponent (7 logical pixels)
  QString mulText;  // "ids_mul"
  std::vector<int> markers;  // grid-line marker positions along the ruler (manual grids)
  bool showStartMarker = false;
  QImage markerIcon;         // 16 x 16 logical pixels
  bool pointerShown = false;
  int pointer = 0;           // pointer position along the ruler
};
void PaintRuler(QPainter& painter, const RulerPicture& picture);
// The rectangle a label occupies (for tests and hit checks), in client coordinates.
QRect RulerLabelRect(const RulerPicture& picture, const RulerTick& tick);

}  // namespace kestrix
