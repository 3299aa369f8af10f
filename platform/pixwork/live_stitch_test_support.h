// A specimen for the live stitcher's tests and benchmark: a large smooth random
// texture, crops of it along a scripted path as the capture engine hands them over,
// and a record of what the stitcher's callbacks said.
#pragma once

#include "pixwork/live/live_test_support.h"
#include "pixwork/live_stitch.h"
#include "win/event.h"

#include <opencv2/imgproc.hpp>

#include <mutex>
#include <vector>

namespace pixwork_stitch_test {

// Smooth structure at two scales, so that every crop has texture to correlate and no
// two places look alike.
inline cv::Mat Specimen(cv::Size size, uint64_t seed) {
  cv::Mat picture = cv::Mat::zeros(size, CV_32FC3);
  cv::RNG rng(seed);
  for (const int scale : {16, 4}) {
    cv::Mat coarse(size.height / scale + 1, size.width / scale + 1, CV_32FC3);
    rng.fill(coarse, cv::RNG::UNIFORM, 0, scale == 16 ? 150 : 100);
    cv::Mat fine;
    cv::resize(coarse, fine, cv::Size(coarse.cols * scale, coarse.rows * scale), 0, 0, cv::INTER_CUBIC);
    picture += fine(cv::Rect(cv::Point(), size));
  }
  cv::Mat out;
  picture.convertTo(out, CV_8UC3);
  return out;
}

// Corners of the crops (top-down specimen coordinates): `steps` moves of `step` each
// for every leg, after the start.
struct Leg {
  cv::Point step;
  int steps;
};
inline std::vector<cv::Point> PathOf(cv::Point start, const std::vector<Leg>& legs) {
  std::vector<cv::Point> path{start};
  for (const Leg& l : legs) {
    for (int i = 0; i < l.steps; ++i) path.push_back(path.back() + l.step);
  }
  return path;
}

inline pixwork_live_test::HookFrame CropAt(const cv::Mat& specimen, cv::Point corner, cv::Size frame) {
  return pixwork_live_test::HookFrameOf(specimen(cv::Rect(corner, frame)), 8);
}

struct Progress {
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  int32_t placed = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t match = 0;
  float score = 0.f;
  int32_t changed = 0;
  int32_t finished = 0;
};

// Every callback in order, and an event set at each progress report.
struct Recorder {
  std::mutex mutex;
  std::vector<Progress> reports;
  std::vector<int32_t> states;
  win::Event reported{win::Event::ResetMode::kAuto};

  static void OnProgress(void* self, int32_t, int32_t, int32_t canvasWidth, int32_t canvasHeight, int32_t, int32_t,
                         int32_t placed, int32_t x, int32_t y, int32_t match, float score, int32_t changed,
                         int32_t finished) {
    auto* r = static_cast<Recorder*>(self);
    {
      std::lock_guard lock(r->mutex);
      r->reports.push_back(Progress{canvasWidth, canvasHeight, placed, x, y, match, score, changed, finished});
    }
    r->reported.Set();
  }
  static void OnState(void* self, int32_t code) {
    auto* r = static_cast<Recorder*>(self);
    std::lock_guard lock(r->mutex);
    r->states.push_back(code);
  }
  std::vector<Progress> Reports() {
    std::lock_guard lock(mutex);
    return reports;
  }
  std::vector<int32_t> States() {
    std::lock_guard lock(mutex);
    return states;
  }
  Progress Last() {
    std::lock_guard lock(mutex);
    return reports.empty() ? Progress{} : reports.back();
  }
};

// Feeds the frame and waits for its report (false when none came before the clock's
// time ran out).
inline bool FeedAndWait(void* stitcher, pixwork_live_test::HookFrame& frame, Recorder& recorder) {
  StitchPushFrame(stitcher, frame.data(), frame.format.width, frame.format.height, frame.format.bits, 0);
  return recorder.reported.Wait(10000) == WAIT_OBJECT_0;
}

// A stitcher's answer (a bottom-up 24-bit block) as top-down pixels.
inline cv::Mat TopDownOf(const BITMAPINFOHEADER* dib) {
  const int width = dib->biWidth;
  const int height = dib->biHeight;
  const auto* rows = reinterpret_cast<const uint8_t*>(dib) + dib->biSize;
  const cv::Mat bottomUp(height, width, CV_8UC3, const_cast<uint8_t*>(rows), size_t(dib_layout::Stride(width, 24)));
  cv::Mat out;
  cv::flip(bottomUp, out, 0);
  return out;
}

}  // namespace pixwork_stitch_test
