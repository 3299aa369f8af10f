// The live frame as the region-of-interest group's tests see it: its region calls
// logged, a geometry the test sets (whether the source has a region, binning,
// sizes) and a selection the test holds.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>

#include "shell/live_frame_fakes.h"
#include "view/live_geometry.h"

namespace kestrix::camera::testing {

class RegionLive : public FakeLive {
 public:
  explicit RegionLive(Log& log) : FakeLive(log), log_(log) {}
  LiveGeometry* Geometry() override { return &geometry; }
  void SetLiveRoi(bool on) override { log_.Add(on ? "roi on" : "roi off"); }
  bool LiveSelection(float (&edges)[4]) override {
    if (!hasSelection) return false;
    std::copy(std::begin(selection), std::end(selection), edges);
    return true;
  }
  void SetLiveSelection(const float (&edges)[4]) override {
    log_.Add("selection");
    std::copy(std::begin(edges), std::end(edges), selection);
    hasSelection = true;
  }
  int32_t LiveWidth() override { return GetLiveWidth(geometry); }
  int32_t LiveHeight() override { return GetLiveHeight(geometry); }
  void ApplyRoi(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    log_.Add("apply " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
             std::to_string(bottom));
  }
  LiveGeometry geometry;
  bool hasSelection = false;
  float selection[4] = {};

 private:
  Log& log_;
};

}  // namespace kestrix::camera::testing
