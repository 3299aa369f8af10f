#include "pixwork/live/live_edf.h"

#include "pixwork/frame_matcher.h"
#include "pixwork/live/engine_thread.h"
#include "pixwork/live/frame_slot.h"

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>

namespace pixwork::live {
namespace {

constexpr int32_t kSelection = 0;
constexpr int32_t kWeighted = 1;
constexpr int32_t kFastSelection = 2;
constexpr double kFocusSigma = 2.0;
constexpr int kMajoritySide = 5;
constexpr int kFastReduction = 4;
// Below this correlation peak the frame shows another scene (or none): not fused.
constexpr double kMinResponse = 0.15;
// Keeps the weighted mean defined where no frame has any detail.
constexpr float kWeightFloor = 1e-20f;

enum class Outcome { kFused, kSkipped, kFormatChanged };

// Focus measure: Gaussian-smoothed squared Laplacian of the grey picture.
cv::Mat FocusMeasure(const cv::Mat& grey) {
  cv::Mat laplacian;
  cv::Laplacian(grey, laplacian, CV_32F);
  cv::multiply(laplacian, laplacian, laplacian);
  cv::Mat measure;
  cv::GaussianBlur(laplacian, measure, cv::Size(0, 0), kFocusSigma);
  return measure;
}

// One live focus-stacking engine.
//
// Threads: the capture thread pushes into run_'s input; the engine thread (run_,
// started by Start, joined by Stop) owns the fusion state below and runs every
// callback; ReadData runs on any thread; Start, Stop and the destructor on the owner's
// thread. Locks: the input has its own mutex, result_ and published_ are guarded by
// resultMutex_; the two are never held together and neither is held around a callback.
class LiveEdf {
 public:
  LiveEdf(int32_t mode, PixworkEdfResult result, PixworkEdfError error, void* context)
      : method_(mode < 0 ? -mode : mode), pixelBytes_(mode < 0 ? 4 : 3), onResult_(result), onError_(error),
        context_(context), run_(1) {}
  ~LiveEdf() { run_.Stop(); }
  LiveEdf(const LiveEdf&) = delete;
  LiveEdf& operator=(const LiveEdf&) = delete;

  void Start() { run_.Start([this] { Run(); }, "pixwork edf"); }
  void Stop() { run_.Stop(); }

  void Push(const void* rows, int32_t width, int32_t height, int32_t bits) {
    if (!run_.Accepting()) return;
    run_.Input().Put(HookFrameFormat(width, height, bits), rows);
  }

  int32_t ReadData(void* rows, int32_t stride) {
    if (rows == nullptr) return -1;
    std::lock_guard lock(resultMutex_);
    if (!published_ || stride < 0 || size_t(stride) < result_.step[0]) return -1;
    auto* out = static_cast<uint8_t*>(rows);
    for (int y = 0; y < result_.rows; ++y) std::memcpy(out + size_t(stride) * size_t(y), result_.ptr(y), result_.step[0]);
    return 0;
  }

  void Hold(bool held) { run_.Input().Hold(held); }

 private:
  void Run() {
    run_.TakeEach([this](FrameCopy& frame) {
      Outcome outcome = Outcome::kSkipped;
      try {
        outcome = Fuse(frame);
      } catch (const std::bad_alloc&) {
        Fail();
        return false;
      } catch (const cv::Exception& e) {
        if (e.code == cv::Error::StsNoMem) {
          Fail();
          return false;
        }
      } catch (const std::exception&) {
        // A frame OpenCV could not take is not fused; the run goes on.
      }
      if (run_.Stopping()) return false;
      if (outcome == Outcome::kFused && onResult_ != nullptr) {
        onResult_(context_, format_.width, format_.height, fused_);
      } else if (outcome == Outcome::kFormatChanged && !formatReported_) {
        formatReported_ = true;
        if (onError_ != nullptr) onError_(context_, PIXWORK_EDF_FORMAT_CHANGED);
      }
      return true;
    });
  }

  void Fail() {
    run_.Input().Close();
    if (!run_.Stopping() && onError_ != nullptr) onError_(context_, PIXWORK_EDF_NO_MEMORY);
  }

  Outcome Fuse(FrameCopy& frame) {
    if (fused_ > 0 && !(frame.format == format_)) return Outcome::kFormatChanged;
    const FrameFormat& f = frame.format;
    cv::Mat colour(f.height, f.width, f.bits > 8 ? CV_16UC3 : CV_8UC3, frame.rows.data(), size_t(f.stride));
    // Decisions are made on the 8-bit scale whatever the depth (the same frame at any
    // depth fuses alike); the samples keep the frame's depth.
    cv::Mat grey;
    if (f.bits > 8) {
      cv::Mat eight;
      colour.convertTo(eight, CV_8UC3, 1.0 / double(1 << (f.bits - 8)));
      cv::cvtColor(eight, grey, cv::COLOR_BGR2GRAY);
    } else {
      cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    }
    const bool first = fused_ == 0;
    if (first) {
      format_ = f;
    } else if (!Align(colour, grey)) {
      return Outcome::kSkipped;
    }
    if (method_ == kWeighted) {
      Accumulate(colour, FocusMeasure(grey), first);
    } else {
      Select(colour, grey, first);
    }
    ++fused_;
    Publish();
    return Outcome::kFused;
  }

  // Shifts the frame (and its grey) onto the run's first frame, in whole pixels so
  // that fused samples stay the camera's; false when no plausible shift was found.
  // The frame is measured against the fusion so far: it has the first frame's
  // geometry, so errors do not add up from frame to frame, and it is sharp wherever a
  // frame was, so a frame focused far from the first one still shares detail with it.
  bool Align(cv::Mat& colour, cv::Mat& grey) {
    const std::vector<cv::Mat> pyramid = GreyPyramidOf(grey);
    const Translation t = TopLevelTranslation(pyramid, reference_);
    const double scale = double(1 << (pyramid.size() - 1));
    const double dx = std::round(t.shift.x * scale);
    const double dy = std::round(t.shift.y * scale);
    if (!(t.response >= kMinResponse) || std::abs(dx) > format_.width / 4.0 || std::abs(dy) > format_.height / 4.0) {
      return false;
    }
    if (dx == 0 && dy == 0) return true;
    const cv::Matx23d move(1, 0, -dx, 0, 1, -dy);
    cv::Mat moved;
    cv::warpAffine(colour, moved, move, colour.size(), cv::INTER_NEAREST, cv::BORDER_REPLICATE);
    colour = moved;
    cv::warpAffine(grey, moved, move, grey.size(), cv::INTER_NEAREST, cv::BORDER_REPLICATE);
    grey = moved;
    return true;
  }

  // Modes 0 and 2: the frame's samples replace the kept ones where its focus is
  // higher, after a majority vote over 5 x 5 decisions.
  void Select(const cv::Mat& colour, const cv::Mat& grey, bool first) {
    cv::Mat measure;
    if (method_ == kFastSelection) {
      cv::Mat reduced;
      cv::resize(grey, reduced,
                 cv::Size(std::max(1, grey.cols / kFastReduction), std::max(1, grey.rows / kFastReduction)), 0, 0,
                 cv::INTER_AREA);
      measure = FocusMeasure(reduced);
    } else {
      measure = FocusMeasure(grey);
    }
    if (first) {
      best_ = colour.clone();
      bestGrey_ = grey.clone();
      bestFocus_ = measure;
      return;
    }
    cv::Mat take;
    cv::compare(measure, bestFocus_, take, cv::CMP_GT);
    // The 5 x 5 mode of a two-valued map is its majority: a box mean above half.
    cv::boxFilter(take, take, -1, cv::Size(kMajoritySide, kMajoritySide), cv::Point(-1, -1), true,
                  cv::BORDER_REPLICATE);
    cv::threshold(take, take, 127, 255, cv::THRESH_BINARY);
    measure.copyTo(bestFocus_, take);
    if (method_ == kFastSelection) {
      cv::Mat full;
      cv::resize(take, full, colour.size(), 0, 0, cv::INTER_NEAREST);
      take = full;
    }
    colour.copyTo(best_, take);
    grey.copyTo(bestGrey_, take);
  }

  // Mode 1: running sums of weight x colour and of the weight, weight = measure^2;
  // best_ gets the mean (float, at the frame's depth).
  void Accumulate(const cv::Mat& samples, const cv::Mat& measure, bool first) {
    cv::Mat colour;
    samples.convertTo(colour, CV_32FC3);
    if (first) {
      weights_.create(colour.size(), CV_32F);
      weights_ = 0.f;
      sums_.create(colour.size(), CV_32FC3);
      sums_ = cv::Scalar::all(0);
      best_.create(colour.size(), CV_32FC3);
    }
    for (int y = 0; y < colour.rows; ++y) {
      const float* m = measure.ptr<float>(y);
      const float* c = colour.ptr<float>(y);
      float* w = weights_.ptr<float>(y);
      float* s = sums_.ptr<float>(y);
      float* out = best_.ptr<float>(y);
      for (int x = 0; x < colour.cols; ++x) {
        const float weight = m[x] * m[x] + kWeightFloor;
        w[x] += weight;
        const float inverse = 1.f / w[x];
        for (int k = 0; k < 3; ++k) {
          s[3 * x + k] += weight * c[3 * x + k];
          out[3 * x + k] = s[3 * x + k] * inverse;
        }
      }
    }
  }

  // Turns the kept picture into the mode's pixels, swaps it in for ReadData, and
  // keeps its grey pyramid as the next frame's alignment reference.
  void Publish() {
    cv::Mat bgr;
    if (best_.depth() == CV_8U) {
      bgr = best_;
    } else {
      best_.convertTo(bgr, CV_8UC3, 1.0 / double(1 << (format_.bits - 8)));
    }
    if (method_ == kWeighted) cv::cvtColor(bgr, bestGrey_, cv::COLOR_BGR2GRAY);
    reference_ = GreyPyramidOf(bestGrey_);
    if (pixelBytes_ == 4) {
      staging_.create(bgr.size(), CV_8UC4);
      staging_.setTo(cv::Scalar::all(0));
      const int toBgr0[] = {0, 0, 1, 1, 2, 2};
      cv::mixChannels(&bgr, 1, &staging_, 1, toBgr0, 3);
    } else {
      bgr.copyTo(staging_);
    }
    std::lock_guard lock(resultMutex_);
    std::swap(result_, staging_);
    published_ = true;
  }

  const int32_t method_;
  const int pixelBytes_;
  const PixworkEdfResult onResult_;
  const PixworkEdfError onError_;
  void* const context_;

  EngineThread run_;

  // Engine thread only.
  FrameFormat format_;
  int32_t fused_ = 0;
  bool formatReported_ = false;
  std::vector<cv::Mat> reference_;  // grey pyramid of the fusion so far
  cv::Mat best_;       // kept samples at the frame's depth (mode 1: their float mean)
  cv::Mat bestGrey_;   // their grey on the 8-bit scale
  cv::Mat bestFocus_;  // their focus measure (modes 0 and 2)
  cv::Mat weights_;    // mode 1
  cv::Mat sums_;       // mode 1
  cv::Mat staging_;

  std::mutex resultMutex_;
  cv::Mat result_;         // under resultMutex_
  bool published_ = false;  // under resultMutex_
};

LiveEdf* EngineOf(void* engine) { return static_cast<LiveEdf*>(engine); }

}  // namespace

void HoldEdfForTest(void* engine, bool held) {
  if (engine != nullptr) EngineOf(engine)->Hold(held);
}

}  // namespace pixwork::live

using pixwork::live::EngineOf;
using pixwork::live::LiveEdf;

void* pixwork_edf_new(int32_t mode, PixworkEdfResult result, PixworkEdfError error, void* context) {
  if (mode < -2 || mode > 2) return nullptr;
  return new (std::nothrow) LiveEdf(mode, result, error, context);
}

void pixwork_edf_start(void* engine) {
  if (engine != nullptr) EngineOf(engine)->Start();
}

void pixwork_edf_stop(void* engine) {
  if (engine != nullptr) EngineOf(engine)->Stop();
}

void pixwork_edf_delete(void* engine) { delete EngineOf(engine); }

int32_t pixwork_edf_readdata(void* engine, void* rows, int32_t stride) {
  return engine != nullptr ? EngineOf(engine)->ReadData(rows, stride) : -1;
}

void EdfPushFrame(void* engine, void* rows, int32_t width, int32_t height, int32_t bits, int32_t) {
  if (engine != nullptr) EngineOf(engine)->Push(rows, width, height, bits);
}
