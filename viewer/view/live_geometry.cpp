/*
 * Turns sizes, lengths and area rectangles of the live picture into view pixels, working from one
 * shared, mutable geometry record. A picture size is taken from the region or the video, swapped
 * for a quarter turn, binned, and only then zoomed. The mutable record has no lock; another thread
 * reads a published copy instead, so a change stays invisible there until PublishLiveGeometry
 * runs.
 */
#include "view/live_geometry.h"

#include <mutex>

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
  // Both binnings enlarge a picture pixel, so they divide the count. With pixelScale 2, length
  // 100, total bin 2, ratio 2:1 and unitRatio 1, that is 100 sensor pixels and 50 video pixels.
  const double bin = double(g.digitalBin) * engineBin;
  const double sensorPixels = g.pixelScale * length / bin;
  if (g.ratioNum != 0 && g.ratioDen != 0) return sensorPixels * g.ratioDen / (g.ratioNum * unitRatio);
  return sensorPixels * videoLen / (sensorLen * unitRatio);
}

}  // namespace

LiveGeometry& TheLiveGeometry() { return Record(); }

namespace {
// A short lock around the pointer copy: the standard library's atomic
// shared pointer hides its lock from the thread sanitizer.
struct PublishedRecord {
  std::mutex mutex;
  // Starts as a default record, so a reader ahead of the first publish still gets a non-null
  // pointer.
  std::shared_ptr<const LiveGeometry> record = std::make_shared<const LiveGeometry>();
};
PublishedRecord& Published() {
  static PublishedRecord published;
  return published;
}
}  // namespace

void PublishLiveGeometry(const LiveGeometry& g) {
  // Allocated before the lock and, being declared first, destroyed after it: the replaced record
  // is also released outside the lock.
  auto copy = std::make_shared<const LiveGeometry>(g);
  PublishedRecord& p = Published();
  const std::lock_guard<std::mutex> lock(p.mutex);
  p.record.swap(copy);
}

std::shared_ptr<const LiveGeometry> PublishedLiveGeometry() {
  PublishedRecord& p = Published();
  const std::lock_guard<std::mutex> lock(p.mutex);
  // The returned pointer keeps its snapshot alive and unchanged through later publishes.
  return p.record;
}

void ResetLiveGeometry() {
  // Assigned in place, so references from TheLiveGeometry stay valid.
  Record() = LiveGeometry{};
  PublishLiveGeometry(Record());
}

AreaViewRect LiveAreaRectToView(const LiveGeometry& g, int areaKind, const float (&area)[4]) {
  const bool binned = areaKind != 4 && areaKind != 5;
  const double scale = double(g.zoomView) / (double(g.zoomPicture) * (binned ? g.digitalBin : 1));
  return {int32_t(area[0] * scale), int32_t(area[1] * scale), int32_t(area[2] * scale), int32_t(area[3] * scale)};
}

AreaViewRect ImageAreaRectToView(int numerator, int denominator, const float (&area)[4]) {
  const auto scaled = [&](float v) { return int32_t(double(v) * numerator / denominator); };
  return {scaled(area[0]), scaled(area[1]), scaled(area[2]), scaled(area[3])};
}

int32_t LiveBinDiv(const LiveGeometry& g, int32_t v) {
  if (g.digitalBin <= 1) return v;
  // With bin 2, 1286 gives 643 and becomes 642.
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

LiveZoom ClampLiveZoom(int32_t picture, int32_t view) {
  if (picture < 1 || view < 1) return {};
  // Products are 64-bit so large parts cannot overflow. 41:2 becomes 20:1, while 40:2 lies on the
  // limit and is returned unreduced.
  if (int64_t(picture) > 20 * int64_t(view)) return {20, 1};
  if (int64_t(view) > 16 * int64_t(picture)) return {1, 16};
  return {picture, view};
}

double LiveLengthToViewX(const LiveGeometry& g, double length, double offset, double unitRatio) {
  const double video = LengthToVideo(g, length, g.engineBinX, g.videoWidth, g.sensorWidth, unitRatio);
  // The offset comes off after the zoom, so it is in view pixels; the result is not rounded.
  return g.zoomView * video / g.zoomPicture - offset;
}

double LiveLengthToViewY(const LiveGeometry& g, double length, double offset, double unitRatio) {
  const double video = LengthToVideo(g, length, g.engineBinY, g.videoHeight, g.sensorHeight, unitRatio);
  return g.zoomView * video / g.zoomPicture - offset;
}

}  // namespace kestrix
