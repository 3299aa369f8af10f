#pragma once
// The program-wide geometry of the one running live camera: sensor, video and
// region sizes, binning, rotation and the live zoom. Readers compute on every
// call; the live frame fills the record when its source starts.

#include <cstdint>
#include <memory>

namespace kestrix {

struct LiveGeometry {
  int32_t sensorWidth = 0;
  int32_t sensorHeight = 0;
  int32_t videoWidth = 0;
  int32_t videoHeight = 0;
  int32_t ratioNum = 0;
  int32_t ratioDen = 0;
  int32_t roiWidth = 0;
  int32_t roiHeight = 0;
  int32_t roiX = 0;
  int32_t roiY = 0;
  int32_t maxStillWidth = 0;
  int32_t maxStillHeight = 0;
  int32_t stillWidth = 0;
  int32_t stillHeight = 0;
  int32_t stillRatioNum = 0;
  int32_t stillRatioDen = 0;
  int32_t zoomPicture = 1;
  int32_t zoomView = 1;
  double pixelScale = 0.0;
  bool roiOn = false;
  bool roiSupported = false;
  int32_t digitalBin = 1;
  int32_t engineBinX = 1;
  int32_t engineBinY = 1;
  int32_t rotation = 0;
};

// The one record (start values until a live source fills it).
LiveGeometry& TheLiveGeometry();
// Back to the start values: program start, a new live frame, a stopped source.
void ResetLiveGeometry();

// Digital binning of one displayed length: an odd quotient loses one pixel so
// the engine's binned output keeps even sizes.
int32_t LiveBinDiv(const LiveGeometry& g, int32_t v);
// Live picture size in live picture pixels (rotation and binning applied).
int32_t GetLiveWidth(const LiveGeometry& g);
int32_t GetLiveHeight(const LiveGeometry& g);
// The live picture size on screen at the live zoom.
int32_t GetLiveScaledWidth(const LiveGeometry& g);
int32_t GetLiveScaledHeight(const LiveGeometry& g);
// A length in the current unit (unitRatio: that unit's ratio) as view pixels of
// the live picture, less `offset`.
double LiveLengthToViewX(const LiveGeometry& g, double length, double offset, double unitRatio);
double LiveLengthToViewY(const LiveGeometry& g, double length, double offset, double unitRatio);

// The live zoom (picture : view) kept within 1:16 .. 20:1; a part below 1 gives 1:1.
struct LiveZoom {
  int32_t picture = 1;
  int32_t view = 1;
};
LiveZoom ClampLiveZoom(int32_t picture, int32_t view);

// The record as the capture engine's thread sees it: an immutable copy that
// the user-interface thread publishes after each change, read once per frame.
void PublishLiveGeometry(const LiveGeometry& g);
std::shared_ptr<const LiveGeometry> PublishedLiveGeometry();

// An area rectangle (left, top, right, bottom in picture pixels) in view
// pixels, each coordinate truncated. Image views scale by their zoom
// (numerator / denominator); live and playback views by the live zoom and,
// except for the area kinds 4 and 5, the digital binning.
struct AreaViewRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const AreaViewRect&, const AreaViewRect&) = default;
};
AreaViewRect LiveAreaRectToView(const LiveGeometry& g, int areaKind, const float (&area)[4]);
AreaViewRect ImageAreaRectToView(int zoomNumerator, int zoomDenominator, const float (&area)[4]);

inline int32_t GetLiveWidth() { return GetLiveWidth(TheLiveGeometry()); }
inline int32_t GetLiveHeight() { return GetLiveHeight(TheLiveGeometry()); }
inline int32_t GetLiveScaledWidth() { return GetLiveScaledWidth(TheLiveGeometry()); }
inline int32_t GetLiveScaledHeight() { return GetLiveScaledHeight(TheLiveGeometry()); }

}  // namespace kestrix
