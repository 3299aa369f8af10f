#include "pixwork/live/live_edf.h"

#include "pixwork/frame_matcher.h"
#include "pixwork/live/edf_rows.h"
#include "pixwork/live/engine_thread.h"
#include "pixwork/live/frame_slot.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

namespace pixwork::live {
namespace {

// The methods beside selection (0).
constexpr int32_t kWeighted = 1;
constexpr int32_t kFastSelection = 2;
constexpr double kFocusSigma = 2.0;
constexpr int kFastReduction = 4;
// Below this correlation peak the frame shows another scene (or none): not fused.
constexpr double kMinResponse = 0.15;
// Keeps the weighted mean defined where no frame has any detail.
constexpr float kWeightFloor = 1e-20f;

enum class Outcome { kFused, kSkipped, kFormatChanged };

// The passes over a frame run on bands of rows, in parallel for large frames (a thread
// per 64 K pixels at most, as OpenCV's own loops split); every band writes its own
// rows, so the result does not depend on the thread count.
constexpr int kBand = 32;
constexpr double kPixelsPerThread = 1 << 16;

int BandsOf(int rows) { return (rows + kBand - 1) / kBand; }

// body(band, first row, end row) for every band of a picture of `size`.
template <class Body>
void ForEachBand(cv::Size size, const Body& body) {
  cv::parallel_for_(
      cv::Range(0, BandsOf(size.height)),
      [&](const cv::Range& bands) {
        for (int b = bands.start; b < bands.end; ++b) body(b, b * kBand, std::min(size.height, (b + 1) * kBand));
      },
      double(size.area()) / kPixelsPerThread);
}

// Rows [y0, y1) of `from` copied into `to` where `where` is set.
void CopyWhere(const cv::Mat& from, cv::Mat& to, const cv::Mat& where, int y0, int y1) {
  cv::Mat rows = to.rowRange(y0, y1);
  from.rowRange(y0, y1).copyTo(rows, where.rowRange(y0, y1));
}

// Mode 1 on one row: running sums of weight x colour and of the weight, weight =
// measure^4, and their quotient into `mean`. The fourth power came out of the focus
// series of bench/edf_bench.cpp: 42.3 dB where the square gave 40.1 (selection, mode
// 0, reaches 43.5), for one more multiplication; higher powers come still closer to
// selection but need the measure scaled down to stay within floats. The measure is at
// most (4 x 255)^2, so even weight x 65,535 of a deep sample leaves room for billions
// of frames in a float sum.
template <class Sample>
void AccumulateRow(const float* measure, const Sample* colour, int width, float* weights, float* sums, float* mean) {
  for (int x = 0; x < width; ++x) {
    const float square = measure[x] * measure[x];
    const float weight = square * square + kWeightFloor;
    weights[x] += weight;
    const float inverse = 1.f / weights[x];
    for (int k = 0; k < 3; ++k) {
      sums[3 * x + k] += weight * float(colour[3 * x + k]);
      mean[3 * x + k] = sums[3 * x + k] * inverse;
    }
  }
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
  bool Idle() const { return run_.Input().Idle(); }
  void FailNextFrame() { failNextFrame_.store(true); }

 private:
  void Run() {
    run_.TakeEach([this](FrameCopy& frame) {
      Outcome outcome = Outcome::kSkipped;
      if (!Guarded([&] { outcome = Fuse(frame); })) return false;
      if (run_.Stopping()) return false;
      if (outcome == Outcome::kFused && onResult_ != nullptr) {
        onResult_(context_, format_.width, format_.height, fused_);
      } else if (outcome == Outcome::kFormatChanged && !formatReported_) {
        formatReported_ = true;
        if (onError_ != nullptr) onError_(context_, PIXWORK_EDF_FORMAT_CHANGED);
      }
      // The next frame's reference is made once the result is out, while the capture
      // thread copies that frame in.
      return outcome != Outcome::kFused || Guarded([&] { PrepareReference(); });
    });
  }

  // Runs `work`; false when memory ran out (the engine then fuses no more). Another
  // failure leaves the frame unfused and the run goes on.
  template <class Work>
  bool Guarded(const Work& work) {
    try {
      work();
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
    return true;
  }

  void Fail() {
    run_.Input().Close();
    if (!run_.Stopping() && onError_ != nullptr) onError_(context_, PIXWORK_EDF_NO_MEMORY);
  }

  Outcome Fuse(FrameCopy& frame) {
    if (failNextFrame_.exchange(false)) throw std::bad_alloc();
    if (fused_ > 0 && !(frame.format == format_)) return Outcome::kFormatChanged;
    const FrameFormat& f = frame.format;
    cv::Mat colour(f.height, f.width, f.bits > 8 ? CV_16UC3 : CV_8UC3, frame.rows.data(), size_t(f.stride));
    // Decisions are made on the 8-bit scale whatever the depth (the same frame at any
    // depth fuses alike); the samples keep the frame's depth.
    if (f.bits > 8) {
      colour.convertTo(eight_, CV_8UC3, 1.0 / double(1 << (f.bits - 8)));
      cv::cvtColor(eight_, grey_, cv::COLOR_BGR2GRAY);
    } else {
      cv::cvtColor(colour, grey_, cv::COLOR_BGR2GRAY);
    }
    cv::Mat grey = grey_;
    const bool first = fused_ == 0;
    if (first) {
      format_ = f;
      scratch_.assign(size_t(BandsOf(f.height)) * (size_t(f.width) * 3 + 4), 0.f);
    } else if (!Align(colour, grey)) {
      return Outcome::kSkipped;
    }
    if (method_ == kWeighted) {
      Accumulate(colour, grey, first);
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
    PrepareReference();
    const std::vector<cv::Mat> pyramid = GreyPyramidOf(grey);
    const Translation t = TopLevelTranslation(pyramid, reference_);
    const double scale = double(1 << (pyramid.size() - 1));
    const double dx = std::round(t.shift.x * scale);
    const double dy = std::round(t.shift.y * scale);
    if (!(t.response >= kMinResponse) || std::abs(dx) > format_.width / 4.0 || std::abs(dy) > format_.height / 4.0) {
      return false;
    }
    if (dx == 0 && dy == 0) return true;
    shifted_.create(colour.size(), colour.type());
    shiftedGrey_.create(grey.size(), grey.type());
    ForEachBand(colour.size(), [&](int, int y0, int y1) {
      ShiftReplicated(colour, int(dx), int(dy), y0, y1, shifted_);
      ShiftReplicated(grey, int(dx), int(dy), y0, y1, shiftedGrey_);
    });
    colour = shifted_;
    grey = shiftedGrey_;
    return true;
  }

  // Band b's scratch: a row of floats and the majority's counts.
  float* RowScratch(int band) { return scratch_.data() + size_t(band) * (size_t(format_.width) * 3 + 4); }

  // The focus measure of `grey` into measure_, then then(band, y0, y1) on each band's
  // finished rows. The bands filter regions of the whole picture, so the filters read
  // the rows beyond a band from the picture itself: the same values as filtering the
  // whole picture at once.
  template <class Then>
  void MeasureFocus(const cv::Mat& grey, const Then& then) {
    squaredLaplacian_.create(grey.size(), CV_32F);
    measure_.create(grey.size(), CV_32F);
    ForEachBand(grey.size(), [&](int, int y0, int y1) {
      cv::Mat rows = squaredLaplacian_.rowRange(y0, y1);
      cv::Laplacian(grey.rowRange(y0, y1), rows, CV_32F);
      cv::multiply(rows, rows, rows);
    });
    ForEachBand(grey.size(), [&](int band, int y0, int y1) {
      cv::Mat rows = measure_.rowRange(y0, y1);
      cv::GaussianBlur(squaredLaplacian_.rowRange(y0, y1), rows, cv::Size(0, 0), kFocusSigma);
      then(band, y0, y1);
    });
  }

  // Modes 0 and 2: the frame's samples replace the kept ones where its focus is
  // higher, after a majority vote over 5 x 5 decisions.
  void Select(const cv::Mat& colour, const cv::Mat& grey, bool first) {
    const bool fast = method_ == kFastSelection;
    cv::Mat decisions = grey;
    if (fast) {
      cv::resize(grey, reduced_,
                 cv::Size(std::max(1, grey.cols / kFastReduction), std::max(1, grey.rows / kFastReduction)), 0, 0,
                 cv::INTER_AREA);
      decisions = reduced_;
    }
    if (first) {
      MeasureFocus(decisions, [](int, int, int) {});
      colour.copyTo(best_);
      grey.copyTo(bestGrey_);
      cv::swap(measure_, bestFocus_);
      return;
    }
    take_.create(decisions.size(), CV_8U);
    MeasureFocus(decisions, [&](int, int y0, int y1) {
      cv::Mat rows = take_.rowRange(y0, y1);
      cv::compare(measure_.rowRange(y0, y1), bestFocus_.rowRange(y0, y1), rows, cv::CMP_GT);
    });
    vote_.create(decisions.size(), CV_8U);
    ForEachBand(decisions.size(), [&](int band, int y0, int y1) {
      MajorityOf5x5(take_, y0, y1, reinterpret_cast<uint8_t*>(RowScratch(band)), vote_);
      CopyWhere(measure_, bestFocus_, vote_, y0, y1);
      if (!fast) {
        CopyWhere(colour, best_, vote_, y0, y1);
        CopyWhere(grey, bestGrey_, vote_, y0, y1);
      }
    });
    if (fast) {
      cv::resize(vote_, fullVote_, colour.size(), 0, 0, cv::INTER_NEAREST);
      ForEachBand(colour.size(), [&](int, int y0, int y1) {
        CopyWhere(colour, best_, fullVote_, y0, y1);
        CopyWhere(grey, bestGrey_, fullVote_, y0, y1);
      });
    }
  }

  // Mode 1: running sums of weight x colour and of the weight, weight = measure^4;
  // best_ gets their mean scaled to 8 bits and bestGrey_ its grey.
  void Accumulate(const cv::Mat& samples, const cv::Mat& grey, bool first) {
    if (first) {
      weights_.create(samples.size(), CV_32F);
      weights_ = 0.f;
      sums_.create(samples.size(), CV_32FC3);
      sums_ = cv::Scalar::all(0);
      best_.create(samples.size(), CV_8UC3);
      bestGrey_.create(samples.size(), CV_8U);
    }
    const double toEight = 1.0 / double(1 << (format_.bits - 8));
    MeasureFocus(grey, [&](int band, int y0, int y1) {
      float* mean = RowScratch(band);
      const cv::Mat meanRow(1, samples.cols, CV_32FC3, mean);
      for (int y = y0; y < y1; ++y) {
        if (samples.depth() == CV_8U) {
          AccumulateRow(measure_.ptr<float>(y), samples.ptr<uint8_t>(y), samples.cols, weights_.ptr<float>(y),
                        sums_.ptr<float>(y), mean);
        } else {
          AccumulateRow(measure_.ptr<float>(y), samples.ptr<uint16_t>(y), samples.cols, weights_.ptr<float>(y),
                        sums_.ptr<float>(y), mean);
        }
        cv::Mat out = best_.row(y);
        meanRow.convertTo(out, CV_8UC3, toEight);
      }
      cv::Mat greyRows = bestGrey_.rowRange(y0, y1);
      cv::cvtColor(best_.rowRange(y0, y1), greyRows, cv::COLOR_BGR2GRAY);
    });
  }

  // The grey pyramid of the fusion so far, unless made already since it last changed.
  void PrepareReference() {
    if (reference_.empty()) reference_ = GreyPyramidOf(bestGrey_);
  }

  // Turns the kept picture into the mode's pixels and swaps it in for ReadData.
  void Publish() {
    cv::Mat bgr;
    if (best_.depth() == CV_8U) {
      bgr = best_;
    } else {
      best_.convertTo(bgr, CV_8UC3, 1.0 / double(1 << (format_.bits - 8)));
    }
    reference_.clear();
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
  std::vector<cv::Mat> reference_;  // grey pyramid of the fusion so far, empty until made
  cv::Mat best_;       // kept samples at the frame's depth (mode 1: their mean on 8 bits)
  cv::Mat bestGrey_;   // their grey on the 8-bit scale
  cv::Mat bestFocus_;  // their focus measure (modes 0 and 2)
  cv::Mat weights_;    // mode 1
  cv::Mat sums_;       // mode 1
  cv::Mat staging_;
  // Working pictures of one frame, kept so that their memory is reused.
  cv::Mat eight_;
  cv::Mat grey_;
  cv::Mat shifted_;
  cv::Mat shiftedGrey_;
  cv::Mat reduced_;
  cv::Mat squaredLaplacian_;
  cv::Mat measure_;
  cv::Mat take_;
  cv::Mat vote_;
  cv::Mat fullVote_;
  std::vector<float> scratch_;  // per band, see RowScratch

  std::atomic<bool> failNextFrame_{false};  // tests: the next frame runs out of memory

  std::mutex resultMutex_;
  cv::Mat result_;         // under resultMutex_
  bool published_ = false;  // under resultMutex_
};

LiveEdf* EngineOf(void* engine) { return static_cast<LiveEdf*>(engine); }

}  // namespace

void HoldEdfForTest(void* engine, bool held) {
  if (engine != nullptr) EngineOf(engine)->Hold(held);
}

bool EdfIdleForTest(void* engine) { return engine == nullptr || EngineOf(engine)->Idle(); }

void FailNextEdfFrameForTest(void* engine) {
  if (engine != nullptr) EngineOf(engine)->FailNextFrame();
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
