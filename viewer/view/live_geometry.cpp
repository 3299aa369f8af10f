#include "view/live_geometry.h"

#include "foundation/screen_dpi.h"

namespace kestrix {

namespace {

LiveGeometry& Record() {
  static LiveGeometry geometry;
  return geometry;
}

bool Swapped(const LiveGeometry& g) { return g.rotation == 90 || g.rotation == 270; }

int32_t BaseWidth(const LiveGeometry& g) { return g.roiOn ? g.roiWidth : g.videoWidth; }
int32_t BaseHeight(const LiveGeometry& g) { return g.roiOn ? g.roiHeight : g.videoHeight; }

// Video pixels of a length along one axis; sensor pixels reach video pixels
// through the resolution ratio, or the sensor : video sizes when it is unknown.
double LengthToVideo(const LiveGeometry& g, double length, int32_t engineBin, int32_t videoLen,
                     int32_t sensorLen, double unitRatio) {
  const double bin = double(g.digitalBin) * engineBin;
  const double sensorPixels = g.pixelScale * length / bin;
  if (g.ratioNum != 0 && g.ratioDen != 0) return sensorPixels * g.ratioDen / (g.ratioNum * unitRatio);
  return sensorPixels * videoLen / (sensorLen * unitRatio);
}

}  // namespace

LiveGeometry& TheLiveGeometry() { return Record(); }

void ResetLiveGeometry() { Record() = LiveGeometry{}; }

int32_t LiveBinDiv(const LiveGeometry& g, int32_t v) {
  if (g.digitalBin <= 1) return v;
  const int32_t q = v / g.digitalBin;
  return (q % 2 != 0) ? q - 1 : q;
}

int32_t GetLiveWidth(const LiveGeometry& g) {
  return LiveBinDiv(g, Swapped(g) ? BaseHeight(g) : BaseWidth(g));
}

int32_t GetLiveHeight(const LiveGeometry& g) {
  return LiveBinDiv(g, Swapped(g) ? BaseWidth(g) : BaseHeight(g));
}

int32_t GetLiveScaledWidth(const LiveGeometry& g) {
  return MulDiv(GetLiveWidth(g), g.zoomView, g.zoomPicture);
}

int32_t GetLiveScaledHeight(const LiveGeometry& g) {
  return MulDiv(GetLiveHeight(g), g.zoomView, g.zoomPicture);
}

double LiveLengthToViewX(const LiveGeometry& g, double length, double offset, double unitRatio) {
  const double video = LengthToVideo(g, length, g.engineBinX, g.videoWidth, g.sensorWidth, unitRatio);
  return g.zoomView * video / g.zoomPicture - offset;
}

double LiveLengthToViewY(const LiveGeometry& g, double length, double offset, double unitRatio) {
  const double video = LengthToVideo(g, length, g.engineBinY, g.videoHeight, g.sensorHeight, unitRatio);
  return g.zoomView * video / g.zoomPicture - offset;
}

}  // namespace kestrix
