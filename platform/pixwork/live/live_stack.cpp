#include "pixwork/live/live_stack.h"

#include "pixwork/frame_matcher.h"
#include "pixwork/live/engine_thread.h"
#include "pixwork/live/frame_slot.h"
#include "pixwork/live/star_matcher.h"

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cmath>
#include <exception>
#include <new>
#include <optional>
#include <vector>

namespace pixwork::live {
namespace stacking {
namespace {

constexpr int32_t kDefaultNumber = 10;
constexpr int32_t kMaxNumber = 99;
constexpr size_t kQueuedFrames = 4;
constexpr size_t kMinStars = 5;
// Below this correlation peak two planet frames share no feature worth aligning on.
constexpr double kMinPlanetResponse = 0.2;

// One live frame stacker.
//
// Threads: the capture thread adds into run_'s input; the stacker's thread (run_,
// started by Start, joined by Stop) owns every batch member below and runs every
// callback; Start, Stop and the destructor run on the owner's thread; the setters on
// any thread. Locks: the input's mutex is the only lock, never held around a callback.
// align_ and number_ are atomics read across threads.
class LiveStack {
 public:
  LiveStack(int32_t mode, int32_t type, PixworkLivestackResult result, void* context)
      : additive_(mode == PIXWORK_LIVESTACK_ADDITIVE), deepSky_(type == PIXWORK_LIVESTACK_DEEP_SKY),
        onResult_(result), context_(context), run_(kQueuedFrames) {}
  ~LiveStack() { run_.Stop(); }
  LiveStack(const LiveStack&) = delete;
  LiveStack& operator=(const LiveStack&) = delete;

  void Start() { run_.Start([this] { Run(); }, "pixwork stack"); }
  void Stop() { run_.Stop(); }

  void Add(const pixwork_frame* frame, int64_t timestamp, intptr_t value) {
    if (frame == nullptr || !run_.Accepting()) return;
    run_.Input().Put(RecordFormat(frame), frame->rows,
                     FrameTag{.frame = frame, .timestamp = timestamp, .value = value});
  }

  void SetAlign(bool on) { align_.store(on); }

  bool SetNumber(int32_t n) {
    if (n < 1 || n > kMaxNumber) return false;
    number_.store(n);
    return true;
  }

  void Hold(bool held) { run_.Input().Hold(held); }

 private:
  void Run() {
    run_.TakeEach([this](FrameCopy& frame) {
      try {
        Stack(frame);
      } catch (const std::exception&) {
        // No memory, or a frame OpenCV could not take: the batch restarts.
        count_ = 0;
      }
      return true;
    });
  }

  void Report(const FrameTag& tag, int32_t kind, const pixwork_frame* stacked) {
    if (run_.Stopping() || onResult_ == nullptr) return;
    onResult_(context_, tag.frame, tag.timestamp, tag.value, kind, stacked);
  }

  void Stack(FrameCopy& frame) {
    const FrameFormat& f = frame.format;
    if (!(f == format_)) {
      // The camera's format changed: the batch restarts at this frame, in buffers of
      // its own size.
      const bool changed = format_.Valid();
      format_ = f;
      count_ = 0;
      if (changed) Report(frame.tag, PIXWORK_LIVESTACK_FORMAT_CHANGED, nullptr);
    }
    const bool align = align_.load();
    const cv::Mat colour(f.height, f.width, f.bits > 8 ? CV_16UC3 : CV_8UC3, frame.rows.data(), size_t(f.stride));
    if (count_ == 0) {
      cv::cvtColor(colour, referenceGrey_, cv::COLOR_BGR2GRAY);
      referenceReady_ = false;
      if (align && deepSky_ && !ReferenceUsable()) {
        Report(frame.tag, PIXWORK_LIVESTACK_FEW_STARS, nullptr);
        return;
      }
      colour.convertTo(sum_, CV_32FC3);
    } else if (align) {
      const int32_t failure = Align(colour);
      if (failure != PIXWORK_LIVESTACK_STACKED) {
        Report(frame.tag, failure, nullptr);
        return;
      }
      cv::accumulate(warped_, sum_);
    } else {
      cv::accumulate(colour, sum_);
    }
    if (++count_ >= number_.load()) Finish(frame.tag);
  }

  // The batch's reference for alignment, made when first needed (alignment may be
  // switched on within a batch): false when it cannot serve (too few stars).
  bool ReferenceUsable() {
    if (!referenceReady_) {
      referenceReady_ = true;
      if (deepSky_) {
        referenceStars_ = FindStars(referenceGrey_);
      } else {
        referencePyramid_ = GreyPyramidOf(referenceGrey_);
      }
    }
    return !deepSky_ || referenceStars_.size() >= kMinStars;
  }

  // Lays the frame onto the batch's reference into warped_: kind 0, or the kind of
  // the failure.
  int32_t Align(const cv::Mat& colour) {
    cv::cvtColor(colour, grey_, cv::COLOR_BGR2GRAY);
    Similarity toReference;
    if (deepSky_) {
      const std::vector<Star> stars = FindStars(grey_);
      if (stars.size() < kMinStars) return PIXWORK_LIVESTACK_FEW_STARS;
      if (!ReferenceUsable()) return PIXWORK_LIVESTACK_NOT_ALIGNED;
      const std::optional<StarMatch> match = MatchStars(stars, referenceStars_);
      if (!match) return PIXWORK_LIVESTACK_NOT_ALIGNED;
      toReference = match->toReference;
    } else {
      ReferenceUsable();
      const std::vector<cv::Mat> pyramid = GreyPyramidOf(grey_);
      const Translation t = TopLevelTranslation(pyramid, referencePyramid_);
      const cv::Point2d shift = t.shift * double(1 << (pyramid.size() - 1));
      if (!(t.response >= kMinPlanetResponse) || std::abs(shift.x) > format_.width / 4.0 ||
          std::abs(shift.y) > format_.height / 4.0) {
        return PIXWORK_LIVESTACK_NOT_ALIGNED;
      }
      toReference = Similarity::Translation(-shift);
    }
    WarpOntoReference(colour, toReference, warped_);
    return PIXWORK_LIVESTACK_STACKED;
  }

  // The batch's picture in the frame's format, handed to the callback.
  void Finish(const FrameTag& tag) {
    const FrameFormat& f = format_;
    if (result_.size() != f.Bytes()) result_.assign(f.Bytes(), 0);
    cv::Mat out(f.height, f.width, f.bits > 8 ? CV_16UC3 : CV_8UC3, result_.data(), size_t(f.stride));
    if (additive_) {
      cv::min(sum_, double((1 << f.bits) - 1), sum_);
      sum_.convertTo(out, out.type());
    } else {
      sum_.convertTo(out, out.type(), 1.0 / double(count_));
    }
    count_ = 0;
    const pixwork_frame stacked{
        .rows = result_.data(), .width = f.width, .height = f.height, .stride = f.stride, .bits = f.bits, .channels = 3};
    Report(tag, PIXWORK_LIVESTACK_STACKED, &stacked);
  }

  const bool additive_;
  const bool deepSky_;
  const PixworkLivestackResult onResult_;
  void* const context_;

  std::atomic<bool> align_{true};
  std::atomic<int32_t> number_{kDefaultNumber};
  EngineThread run_;

  // Stacker's thread only.
  FrameFormat format_;  // of the run's frames since the last change
  int32_t count_ = 0;   // frames in the batch
  cv::Mat sum_;         // CV_32FC3 sum of the batch
  cv::Mat referenceGrey_;
  bool referenceReady_ = false;
  std::vector<Star> referenceStars_;
  std::vector<cv::Mat> referencePyramid_;
  cv::Mat grey_;
  cv::Mat warped_;
  std::vector<uint8_t> result_;  // the stacked rows handed to the callback
};

LiveStack* StackerOf(void* stacker) { return static_cast<LiveStack*>(stacker); }

}  // namespace
}  // namespace stacking

void HoldLivestackForTest(void* stacker, bool held) {
  if (stacker != nullptr) stacking::StackerOf(stacker)->Hold(held);
}

}  // namespace pixwork::live

using pixwork::live::stacking::LiveStack;
using pixwork::live::stacking::StackerOf;

void* pixwork_livestack_new(int32_t mode, int32_t type, PixworkLivestackResult result, void* context) {
  if ((mode != PIXWORK_LIVESTACK_ADDITIVE && mode != PIXWORK_LIVESTACK_AVERAGE) ||
      (type != PIXWORK_LIVESTACK_PLANET && type != PIXWORK_LIVESTACK_DEEP_SKY)) {
    return nullptr;
  }
  return new (std::nothrow) LiveStack(mode, type, result, context);
}

void pixwork_livestack_setalign(void* stacker, int32_t on) {
  if (stacker != nullptr) StackerOf(stacker)->SetAlign(on != 0);
}

int32_t pixwork_livestack_setnum(void* stacker, int32_t n) {
  return stacker != nullptr && StackerOf(stacker)->SetNumber(n) ? 0 : -1;
}

void pixwork_livestack_start(void* stacker) {
  if (stacker != nullptr) StackerOf(stacker)->Start();
}

void pixwork_livestack_add(void* stacker, const pixwork_frame* frame, int64_t timestamp, intptr_t value) {
  if (stacker != nullptr) StackerOf(stacker)->Add(frame, timestamp, value);
}

void pixwork_livestack_stop(void* stacker) {
  if (stacker != nullptr) StackerOf(stacker)->Stop();
}

void pixwork_livestack_delete(void* stacker) { delete StackerOf(stacker); }
