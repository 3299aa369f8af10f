#pragma once
// The live picture's calibration: the current calibration's pixels per metre taken
// into the live geometry, the scale bar the capture engine draws (its length and
// label for the live picture and for stills) and the spacing of the bar's ticks.
// The numbers are plain functions of the geometry; UpdateLiveScale hands them to the
// engine. User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "imaging/edition.h"
#include "view/grid_draw.h"
#include "view/live_geometry.h"

namespace kestrix {

class CScopeView;

// The calibration changed (the main frame passes it on to the live frame).
inline constexpr int kLiveCalibrationMessage = 1138;

// What the live frames read of the program's calibration. Empty members: none.
struct LiveCalibrationSource {
  // The current calibration in pixels per metre (GetPixelScale), 0 without one.
  std::function<double()> pixelScale;
  // The current calibration for a picture of `size` when it was made at `reference`
  // (GetPixelScaleForSize), 0 without one.
  std::function<double(int size, int reference)> pixelScaleForSize;
  // The current calibration's name (GetCalibrationName), empty without one.
  std::function<std::string()> name;
  // Whether labels put a blank between number and unit.
  std::function<bool()> unitBlank;
};
void SetLiveCalibrationSource(LiveCalibrationSource source);
const LiveCalibrationSource& TheLiveCalibrationSource();

// The current length unit with what a label needs of it.
struct LiveScaleUnit {
  RulerUnit unit;            // index 0: pixels
  std::string abbreviation;  // UTF-8
  bool blank = false;        // a blank between number and unit
};
// The current unit of the units table (pixels without one), with the source's blank.
LiveScaleUnit CurrentLiveScaleUnit();

// "m/10^-e(A)" for a negative exponent, else "(m x 10^e)[ ]A"; a mantissa above 9 is
// moved into the exponent first (20 at 0 is 2 at 1).
std::string LiveScaleLabel(int64_t mantissa, int exponent, const LiveScaleUnit& unit);

// The engine's scale bar: lengths in live (video) and still pixels; all zero and
// empty when the live picture is not calibrated (astronomy edition, the pixel unit,
// an unknown size, no calibration) and the still part also without still sizes.
struct LiveScaleBar {
  double videoLength = 0;
  std::string videoLabel;
  int32_t stillLength = 0;
  std::string stillLabel;
  friend bool operator==(const LiveScaleBar&, const LiveScaleBar&) = default;
};
LiveScaleBar ComputeLiveScaleBar(const LiveGeometry& g, Edition edition, const LiveScaleUnit& unit);

// The spacing of the bar's ticks in view pixels: a tenth of a live ruler step when
// calibrated, else the zoom's pixel tick step on the screen.
double LiveTickSpacing(const LiveGeometry& g, Edition edition, const RulerUnit& unit);

// Where UpdateLiveScale hands its numbers (vgrab_set_scale and vgrab_set_tick on a
// real engine).
struct LiveScaleCalls {
  std::function<void(double videoLength, const std::string& videoLabel, int32_t stillLength,
                     const std::string& stillLabel, const std::string& calibration)>
      setScale;
  std::function<void(double spacing)> setTick;
};
LiveScaleCalls EngineScaleCalls(void* engine);
// The tick spacing and scale bar of `g` to `calls`, with the current calibration's name.
void UpdateLiveScale(const LiveGeometry& g, Edition edition, const LiveScaleUnit& unit, const std::string& name,
                     const LiveScaleCalls& calls);

// What ApplyLiveCalibration gives the live view's layer container: its resolution
// (the calibration scaled from the sensor to the live picture) and name; none in the
// astronomy edition.
struct LiveLayerCalibration {
  bool apply = false;
  double resolution = 0;
  std::string name;
};
// Takes the current calibration into `g.pixelScale` (0 when a sensor or video size is
// unknown or there is no calibration) and answers the layer container's share.
LiveLayerCalibration ApplyLiveCalibration(LiveGeometry& g, Edition edition, const LiveCalibrationSource& source);
// A live view's calibration for the pair numerator : denominator (sensor to live
// picture pixels), from the source; the astronomy edition keeps the view's.
void SetLiveViewResolution(CScopeView& view, int32_t numerator, int32_t denominator);

}  // namespace kestrix
