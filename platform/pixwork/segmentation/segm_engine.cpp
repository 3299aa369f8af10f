/*
 * Turns a picture into top-down RGB samples and runs a list of classes over it to get measured
 * objects and a label map. The constructor copies the input, and a run then goes in two passes:
 * first each enabled class claims its pixels, earlier classes taking precedence, then each claim
 * is turned into objects. The claims must be complete before the second pass, because hole filling
 * consults those of every class. Previews go through the same run but recycle one label buffer.
 */
#include "segm_engine.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace pixwork::segm {

// Out-of-range choices are pulled to the nearest valid one rather than refused: a scene of 7
// becomes 2.
Options NormaliseOptions(int32_t scene, int32_t outlineStyle, int32_t fillHoles, int32_t cleanBorders) {
  Options o;
  o.scene = std::clamp(scene, 0, 2);
  o.outlineStyle = std::clamp(outlineStyle, 0, 2);
  o.fillHoles = fillHoles != 0;
  o.cleanBorders = cleanBorders != 0;
  return o;
}

Engine::Engine(const DibView& picture, const Options& o) : options(o) {
  maximum_ = int(picture.sampleMax);
  bitCount_ = picture.bitCount;
  rgb_.create(picture.height, picture.width, CV_16UC3);
  for (int y = 0; y < picture.height; ++y) {
    // Bottom-up pictures store the last displayed row first, so with a height of 10 displayed row
    // 0 is read from stored row 9.
    const int stored = picture.topDown ? y : picture.height - 1 - y;
    auto* out = rgb_.ptr<uint16_t>(y);
    if (picture.form == kForm24) {
      const uint8_t* in = picture.rows.ptr<uint8_t>(stored);
      for (int x = 0; x < picture.width; ++x) {
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
      }
    } else {
      // Deep samples above the form's largest are read as the largest, so that no
      // level lies outside the histograms.
      const uint16_t* in = picture.rows.ptr<uint16_t>(stored);
      const uint16_t top = uint16_t(maximum_);
      for (int x = 0; x < picture.width; ++x) {
        out[3 * x] = std::min(in[3 * x + 2], top);
        out[3 * x + 1] = std::min(in[3 * x + 1], top);
        out[3 * x + 2] = std::min(in[3 * x], top);
      }
    }
  }
  roi = Rect{0, 0, picture.width, picture.height};
  // The untouched rows are kept beside rgb_, because the conversion drops the stored order and may
  // lower deep samples; WriteInput needs the original values.
  stored_ = picture.rows.clone();
  storedTopDown_ = picture.topDown;
}

void Engine::WriteInput(const DibView& picture) const {
  // The target must have the input's size and form, which Fits tests, but its row order may
  // differ; flip code 0 then reverses the rows.
  if (picture.topDown == storedTopDown_) {
    stored_.copyTo(picture.rows);
  } else {
    cv::flip(stored_, picture.rows, 0);
  }
}

bool Engine::Fits(const DibView& picture) const {
  return picture.bitCount == bitCount_ && picture.width == rgb_.cols && picture.height == rgb_.rows;
}

Result Engine::Preview(const std::vector<ClassRecord>& records) {
  // The previous preview's label map shares this buffer and is overwritten here, so its labels are
  // valid only until the next preview.
  Result r = Run(records, previewLabels_);
  previewLabels_ = r.labels;
  return r;
}

cv::Mat Engine::CutMask() const {
  cv::Mat cut;  // empty while no active split cuts
  for (const Split& s : splits) {
    if (!s.active || s.points.empty()) continue;
    if (cut.empty()) cut = cv::Mat::zeros(rgb_.rows, rgb_.cols, CV_8U);
    // The cut is 4-connected because components join across diagonals: an 8-connected line would
    // let an object hold together through its diagonal steps.
    RasterisePolyline(s.points.data(), s.points.size(), cut.cols, cut.rows, true,
                      [&](int x, int row) { cut.at<uint8_t>(row, x) = 1; });
  }
  return cut;
}

Result Engine::Run(const std::vector<ClassRecord>& records, cv::Mat labels) {
  ++runs_;
  Result r;
  r.labels = labels;
  r.labels.create(rgb_.rows, rgb_.cols, CV_32S);
  // A reused buffer still carries the labels of the run before.
  r.labels.setTo(0);
  // Disabled classes get a colour too, so that an object's classIndex can index this list.
  for (const ClassRecord& c : records) r.colours.push_back({c.colour[0], c.colour[1], c.colour[2]});

  // Which pixels each class claims, in list order, inside the region and off the cuts.
  // Full-picture masks are made only where needed: they cost more than the scans.
  const bool wholePicture = roi == Rect{0, 0, rgb_.cols, rgb_.rows};
  const cv::Mat cut = CutMask();
  size_t enabled = 0;
  for (const ClassRecord& c : records) enabled += c.enable;
  const bool keepClaims = enabled > 1 || options.fillHoles;
  cv::Mat claimed;
  std::vector<cv::Mat> pixels(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    if (!records[i].enable) continue;
    cv::Mat m = Membership(records[i]);
    if (!wholePicture) {
      const cv::Rect inside(roi.x0, roi.y0, roi.x1 - roi.x0, roi.y1 - roi.y0);
      cv::Mat outside(m.size(), CV_8U, cv::Scalar(1));
      outside(inside).setTo(0);
      m.setTo(0, outside);
    }
    if (!cut.empty()) m.setTo(0, cut);
    if (claimed.empty()) {
      // With several enabled classes the first mask must be copied, or adding later claims would
      // also add those pixels to the first class.
      claimed = keepClaims ? m.clone() : m;
    } else {
      // A pixel that two classes match stays with the earlier one; the claim is removed from m
      // before m joins the claimed set.
      m.setTo(0, claimed);
      claimed.setTo(1, m);
    }
    pixels[i] = m;
  }
  if (claimed.empty()) claimed = cv::Mat::zeros(rgb_.rows, rgb_.cols, CV_8U);

  const cv::Mat& grey = Grey();
  std::vector<Measured> all;
  for (size_t i = 0; i < records.size(); ++i) {
    if (pixels[i].empty()) continue;
    // In this scene all pixels of a class form one region, with no splitting, hole filling, border
    // test, limits or perimeter.
    if (options.scene == 2) {
      const cv::Rect box = cv::boundingRect(pixels[i]);
      if (box.area() == 0) continue;
      Measured m;
      m.blob = Blob{box, pixels[i](box).clone()};
      m.record = Measure(m.blob, grey, int(i), false);
      m.record.id = int32_t(i) + 1;
      m.firstPixel = int64_t(i);  // regions keep the class order
      all.push_back(std::move(m));
      continue;
    }
    std::vector<Measured> found = ClassObjects(pixels[i], claimed, grey, records[i], int(i), options, roi,
                                                   components_);
    for (Measured& m : found) all.push_back(std::move(m));
  }
  if (options.scene != 2) {
    std::stable_sort(all.begin(), all.end(),
                     [](const Measured& a, const Measured& b) { return a.firstPixel < b.firstPixel; });
    for (size_t k = 0; k < all.size(); ++k) all[k].record.id = int32_t(k) + 1;
  }
  for (size_t k = 0; k < all.size(); ++k) {
    // Labels follow the position in the list, not the id. In scene 2, if only classes 0 and 2 have
    // pixels, their ids are 1 and 3 but their labels 1 and 2.
    r.labels(all[k].blob.box).setTo(int32_t(k) + 1, all[k].blob.mask);
    r.objects.push_back(all[k].record);
  }
  return r;
}

}  // namespace pixwork::segm
