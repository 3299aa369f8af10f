/*
 * Works out the scale bar and tick spacing of a live picture and passes them to the capture
 * engine. ApplyLiveCalibration comes first: it fills the geometry's pixel scale from a calibration
 * source and returns the values for the layer. UpdateLiveScale then computes bar and ticks from
 * that geometry and sends them through the two calls of LiveScaleCalls. The installed source is
 * one object shared by the whole process, kept without a lock.
 */
#include "capture/live_calibration.h"

#include <algorithm>
#include <cmath>

#include "ruler_steps.h"
#include "units_table.h"
#include "vgrab.h"
#include "view/ruler_draw.h"

namespace kestrix {

namespace {

LiveCalibrationSource& Source() {
  static LiveCalibrationSource source;
  return source;
}

// Stops at 10^18, the largest power of ten an int64_t holds; a negative exponent gives 1.
int64_t Pow10(int exponent) {
  int64_t v = 1;
  for (int i = 0; i < exponent && v <= INT64_MAX / 10; ++i) v *= 10;
  return v;
}

bool Calibrated(const LiveGeometry& g, Edition edition, const RulerUnit& unit) {
  return !IsLiveUncalibrated(g, edition, unit);
}

// The pair that turns sensor pixels into the pixels of a live or still picture:
// the resolution ratio, or the sizes when the ratio is unknown.
struct Pair {
  // Sensor side in num, picture side in den: a sensor 4000 wide shown 2000 wide is 4000/2000, so
  // lengths are multiplied by den/num.
  int64_t num = 0;
  int64_t den = 0;
};

// A step's mantissa as a whole number: 1, 2 or 5 times a power of ten.
int64_t Mantissa(const RulerStep& step) { return std::llround(step.value); }

}  // namespace

void SetLiveCalibrationSource(LiveCalibrationSource source) { Source() = std::move(source); }
const LiveCalibrationSource& TheLiveCalibrationSource() { return Source(); }

LiveScaleUnit CurrentLiveScaleUnit() {
  LiveScaleUnit out;
  out.unit = CurrentRulerUnit();
  // Index 0 and indexes outside the table leave the abbreviation empty.
  if (const UnitSettings* units = CurrentUnitSettings(); units && out.unit.index > 0 && out.unit.index < kUnitCount)
    out.abbreviation = units->table[size_t(out.unit.index)].Symbol().toStdString();
  out.blank = Source().unitBlank && Source().unitBlank();
  return out;
}

// Moves trailing zeros into the exponent first, so 20 with exponent 0 becomes 2 with exponent 1
// and reads "20" plus the unit. A mantissa of 5 with exponent -1 reads "5/10(unit)". With at most
// 9 left, the product with Pow10 cannot overflow.
std::string LiveScaleLabel(int64_t mantissa, int exponent, const LiveScaleUnit& unit) {
  while (mantissa > 9) {
    mantissa /= 10;
    ++exponent;
  }
  if (exponent < 0)
    return std::to_string(mantissa) + "/" + std::to_string(Pow10(-exponent)) + "(" + unit.abbreviation + ")";
  return std::to_string(mantissa * Pow10(exponent)) + (unit.blank ? " " : "") + unit.abbreviation;
}

// Returns an untouched bar when uncalibrated. Otherwise the bar is as long as one ruler step in
// picture pixels: for a step of 50, a scale of 2, a pair of 4000/2000 and a unit ratio of 1 that
// is 2 * 50 * 2000 / 4000 = 50 pixels.
LiveScaleBar ComputeLiveScaleBar(const LiveGeometry& g, Edition edition, const LiveScaleUnit& unit) {
  LiveScaleBar bar;
  if (!Calibrated(g, edition, unit.unit)) return bar;
  const double ratio = unit.unit.ratio;
  Pair video{g.ratioNum, g.ratioDen};
  if (g.ratioNum == 0 || g.ratioDen == 0) video = {g.sensorWidth, g.videoWidth};
  // Binning merges sensor pixels, so fewer of them cover a length; a bin of 0 counts as 1.
  const double bins = double(std::max(1, g.digitalBin)) * std::max(1, g.engineBinX);
  const double scale = g.pixelScale / bins;
  // Tall live pictures are shown smaller: their bar steps widen with the height.
  const double factor = std::max(1.0, g.videoHeight / 768.0);
  const RulerStep step = CalcRulerStep(ratio, scale, int(video.den), int(video.num), factor);
  const int64_t m = Mantissa(step);
  bar.videoLength = scale * std::pow(10.0, step.exponent) * double(m) * double(video.den) / (double(video.num) * ratio);
  bar.videoLabel = LiveScaleLabel(m, step.exponent, unit);
  if (g.stillWidth > 0 && g.stillHeight > 0 && g.maxStillWidth > 0 && g.maxStillHeight > 0) {
    Pair still{g.stillRatioNum, g.stillRatioDen};
    if (g.stillRatioNum == 0 || g.stillRatioDen == 0) still = {g.maxStillWidth, g.stillWidth};
    // Stills take the pixel scale without the live binning, and no widening factor.
    const RulerStep s = CalcRulerStep(ratio, g.pixelScale, int(still.den), int(still.num), 1.0);
    const int64_t sm = Mantissa(s);
    const double length =
        std::pow(10.0, s.exponent) * double(sm) * double(still.den) / (double(still.num) * ratio) * g.pixelScale;
    // A length beyond the engine's integer is no bar anyone sees on a still.
    if (std::isfinite(length) && length >= 0 && length < 2147483647.0) {
      // The limit above keeps the rounded value within int32_t.
      bar.stillLength = int32_t(std::lround(length));
      bar.stillLabel = LiveScaleLabel(sm, s.exponent, unit);
    }
  }
  // A video length that is not finite discards the still bar too.
  if (!std::isfinite(bar.videoLength)) bar = {};
  return bar;
}

// Calibrated ticks are a tenth of the ruler step, converted to view pixels; otherwise a step in
// picture pixels is scaled by the zoom, so 100 at zoom 1/2 gives 50.
double LiveTickSpacing(const LiveGeometry& g, Edition edition, const RulerUnit& unit) {
  if (Calibrated(g, edition, unit)) {
    const RulerStep step = GetLiveRulerTick(g, unit, false);
    return LiveLengthToViewX(g, std::pow(10.0, step.exponent) * step.value / 10, 0, unit.ratio);
  }
  const int picture = std::max(1, g.zoomPicture);
  return double(g.zoomView) * CalcTickStep(g.zoomView, picture) / picture;
}

// A null engine yields empty calls, which UpdateLiveScale skips. The others keep the raw handle
// and must not be used once it is closed.
LiveScaleCalls EngineScaleCalls(void* engine) {
  auto* h = static_cast<HVgrab>(engine);
  LiveScaleCalls calls;
  if (h == nullptr) return calls;
  calls.setScale = [h](double videoLength, const std::string& videoLabel, int32_t stillLength,
                       const std::string& stillLabel, const std::string& calibration) {
    vgrab_set_scale(h, videoLength, videoLabel.c_str(), stillLength, stillLabel.c_str(), calibration.c_str());
  };
  calls.setTick = [h](double spacing) { vgrab_set_tick(h, spacing); };
  return calls;
}

void UpdateLiveScale(const LiveGeometry& g, Edition edition, const LiveScaleUnit& unit, const std::string& name,
                     const LiveScaleCalls& calls) {
  const double spacing = LiveTickSpacing(g, edition, unit.unit);
  const LiveScaleBar bar = ComputeLiveScaleBar(g, edition, unit);
  if (calls.setScale) calls.setScale(bar.videoLength, bar.videoLabel, bar.stillLength, bar.stillLabel, name);
  if (calls.setTick) calls.setTick(spacing);
}

// Changes g: its pixel scale is cleared first, so an unusable answer leaves 0 and not the previous
// value. The astronomy edition gets that scale too, but its layer is left alone.
LiveLayerCalibration ApplyLiveCalibration(LiveGeometry& g, Edition edition, const LiveCalibrationSource& source) {
  g.pixelScale = 0;
  if (g.sensorWidth > 0 && g.sensorHeight > 0 && g.videoWidth > 0 && g.videoHeight > 0 && source.pixelScale) {
    const double scale = source.pixelScale();
    if (std::isfinite(scale) && scale > 0) g.pixelScale = scale;
  }
  LiveLayerCalibration layer;
  if (edition == Edition::kAstronomy) return layer;
  layer.apply = true;
  // Bins multiply the sensor side in 64 bits: a ratio of 2/1 with a digital bin of 2 becomes 4/1.
  // The range check below precedes the narrowing to int.
  const int64_t bins = int64_t(std::max(1, g.engineBinX)) * std::max(1, g.digitalBin);
  int64_t num = int64_t(g.ratioNum) * bins;
  int64_t den = g.ratioDen;
  if (g.ratioNum == 0 || g.ratioDen == 0) {
    num = int64_t(g.sensorWidth) * bins;
    den = g.videoWidth;
  }
  if (source.pixelScaleForSize && num > 0 && den > 0 && num <= INT32_MAX && den <= INT32_MAX)
    layer.resolution = source.pixelScaleForSize(int(num), int(den));
  if (source.name) layer.name = source.name();
  return layer;
}

}  // namespace kestrix
