// The segmentation handle behind the pxop_segm_* calls. One Engine belongs to one
// image view and is used on its caller's thread only; it owns its copies of the input,
// the class records, the splits and the last result, and never a caller's pointer.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

namespace pixwork::segm {

// Largest cube list a class record may carry.
inline constexpr int32_t kMaxCubes = 1000000;

struct Cube {
  int lo[3], hi[3];  // R, G, B
  bool invert;
};

// A class record and its limits, clamped to the picture's sample range and in order.
struct ClassRecord {
  bool enable = false;
  int method = 0;
  int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};  // the first, second, third channel
  std::vector<Cube> cubes;
  int colour[3] = {0, 0, 0};  // R, G, B samples
  double minArea = -std::numeric_limits<double>::infinity();
  double maxArea = std::numeric_limits<double>::infinity();
  double minPerimeter = -std::numeric_limits<double>::infinity();
  double maxPerimeter = std::numeric_limits<double>::infinity();
  uint32_t labelColour = 0;
};

// Copies and checks one record; kInvalidArg for a refused method or cube list.
int32_t NormaliseClass(const SegmClassParam& param, const SegmClassLimits& limits, int maximum, ClassRecord& out);

struct Options {
  int scene = 0;
  int outlineStyle = 0;
  bool fillHoles = false;
  bool cleanBorders = false;
};
Options NormaliseOptions(int32_t scene, int32_t outlineStyle, int32_t fillHoles, int32_t cleanBorders);

// A rectangle of displayed pixels, half-open, rows from the top.
struct Rect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Rect&) const = default;
  int64_t Area() const { return int64_t(x1 - x0) * int64_t(y1 - y0); }
};

struct Split {
  int32_t id = 0;
  std::vector<PxopPoint> points;  // y from the bottom row; empty: a start mark
  bool active = true;
};

// The objects of a run and the map of their pixels (0: none, k: objects[k - 1]), with
// the drawing colour of each class.
struct Result {
  std::vector<SegmObject> objects;
  cv::Mat labels;  // CV_32S, top-down
  std::vector<std::array<int, 3>> colours;
};

class Engine {
 public:
  // The handle for a checked picture; throws std::bad_alloc.
  Engine(const DibView& picture, const Options& options);

  // Whether `picture` has the input's form and size.
  bool Fits(const DibView& picture) const;
  int Maximum() const { return maximum_; }
  int Width() const { return rgb_.cols; }
  int Height() const { return rgb_.rows; }

  // A run of the classes over the region with the active splits; the handle is not
  // changed (apart from the run count and its cached channels).
  // `labels` may bring a buffer to reuse for the label map (a preview's).
  Result Run(const std::vector<ClassRecord>& classes, cv::Mat labels = {});
  // A run of one preview; previews share one label buffer, so that a preview makes no
  // new full-picture map (the stored result never shares it).
  Result Preview(const std::vector<ClassRecord>& classes);
  // Writes the input with `result` drawn over it into the picture (allocates nothing).
  void Show(const Result& result, const DibView& picture) const;

  const cv::Mat& Rgb() const { return rgb_; }
  // Writes the input's own bytes back into the picture's rows.
  void WriteInput(const DibView& picture) const;
  // V, S, H of the input (computed once).
  const cv::Mat& Vsh();
  // Grey Y of the input (computed once).
  const cv::Mat& Grey();

  // Stored state.
  Options options;
  Rect roi;  // the whole picture when none
  std::vector<Split> splits;
  std::vector<ClassRecord> classes;
  Result result;

  // Full and preview runs made so far.
  int RunCount() const { return runs_; }

 private:
  cv::Mat Membership(const ClassRecord& record);
  cv::Mat CutMask() const;

  cv::Mat rgb_;  // CV_16UC3, top-down, R, G, B
  cv::Mat stored_;  // the picture's rows as they came, in stored order
  bool storedTopDown_ = false;
  cv::Mat components_;     // the component labels of a class, reused by every run
  cv::Mat previewLabels_;  // shared with the last preview's result
  cv::Mat vsh_;
  cv::Mat grey_;  // CV_16U
  int maximum_ = 255;
  uint32_t bitCount_ = 24;
  int runs_ = 0;
};

// ---- pieces of a run, each in its own file ----

// The Otsu threshold of the levels 0..maximum of `grey` (CV_16U) inside `mask`
// (CV_8U, non-zero = counted): the level t that best separates <= t from > t.
int OtsuThreshold(const cv::Mat& grey, const cv::Mat& mask, int maximum);

// Splits the pixels of `mask` (CV_8U 0/1) into objects by a marker watershed on the
// distance transform; answers labels (CV_32S, 0 outside the mask) and their count.
int WatershedSplit(const cv::Mat& mask, cv::Mat& labels);

// One candidate object: its pixels as a mask over a box of the picture.
struct Blob {
  cv::Rect box;
  cv::Mat mask;  // CV_8U 0/1, box-sized
};

// The objects of one class's pixels under the options (components, splits, holes,
// borders, limits), measured. `claimed` (CV_8U, non-zero = some class's pixel) keeps
// other classes' pixels out of filled holes.
struct Measured {
  Blob blob;
  SegmObject record;
  int64_t firstPixel;  // row-major index of the first pixel
};
std::vector<Measured> ClassObjects(const cv::Mat& pixels, const cv::Mat& claimed, const cv::Mat& grey,
                                   const ClassRecord& record, int classIndex, const Options& options,
                                   const Rect& roi, cv::Mat& components);
// Measures of a blob (area, centre, intensity, perimeter, diameter, circularity).
SegmObject Measure(const Blob& blob, const cv::Mat& grey, int classIndex, bool withPerimeter);

// The pixels of a polyline (y from the bottom row) in a picture of this height, clipped:
// 4-connected when `fourConnected` (every diagonal step filled), else 8-connected.
void RasterisePolyline(const PxopPoint* points, size_t count, int width, int height, bool fourConnected,
                       const std::function<void(int x, int row)>& pixel);

}  // namespace pixwork::segm
