// The simple focus-stacking method: no pyramid. Every frame is aligned to the reference
// (frames[0]) by the outside matcher, its local sharpness is the energy a
// frequency-domain high-boost filter adds to it, smoothed; the output is the
// per-pixel weighted mean of the aligned frames, sharpened once more by the filter.
// One thread (the job thread); FFTW may use its own threads inside the transforms.
#include "edf_fft_filter.h"
#include "edf_methods.h"
#include "edf_simple_method.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace {

constexpr float kHighBoostThreshold = 0.65f;
constexpr float kHighBoostWidth = 1.0f;
// Smoothing passes of the weight map.
constexpr int kSmoothPasses = 5;
// Below this a channel's sharpness term counts as none.
constexpr int32_t kSharpnessFloor = 4;

constexpr std::array<uint8_t, 256> MakeKneeTable() {
  std::array<uint8_t, 256> table{};
  for (int32_t v = 0; v < 256; ++v) table[size_t(v)] = uint8_t(v <= 191 ? v : v - (v - 184) / 8);
  return table;
}
constexpr std::array<uint8_t, 256> kKnee = MakeKneeTable();

// Storage that may be large: null when there is no memory; zeroed only where asked.
template <class T>
std::unique_ptr<T[]> Take(size_t count, bool zeroed) {
  return std::unique_ptr<T[]>(zeroed ? new (std::nothrow) T[count]() : new (std::nothrow) T[count]);
}

// Runs `row` for every row y below `height`, polling the running flag before each.
template <class Row>
bool EachRow(EdfRun& run, EdfStage stage, int32_t height, Row row) {
  for (size_t y = 0; y < size_t(height); ++y) {
    if (!run.GoOn(stage)) return false;
    row(y);
  }
  return true;
}

// 100 - span + k x span / (count x 300 + 400): the preparation ends at k = 100, frame
// k's transforms at 300k + 200 and 300k + 300, its accumulation at 300k + 400.
class SimpleProgress {
 public:
  SimpleProgress(EdfReport& report, int32_t count, int32_t span) : report_(report), count_(count), span_(span) {}
  void Point(int64_t k) const { report_.Progress(int32_t(100 - span_ + k * span_ / (int64_t(count_) * 300 + 400))); }

 private:
  EdfReport& report_;
  int32_t count_;
  int32_t span_;
};

// The high-boost filter of a 24-bit picture of width x height: the window multiplies
// every coefficient of each colour plane, scaled so that the zero frequency keeps its
// value; the output is the magnitude of the inverse transform.
class HighBoost {
 public:
  HighBoost(EdfRun& run, const SimpleProgress& progress, int32_t width, int32_t height)
      : run_(run), progress_(progress), width_(width), height_(height), pixels_(size_t(width) * size_t(height)) {}

  // Planes, plans and window; false after reporting -3.
  bool Prepare() {
    for (int c = 0; c < 3; ++c) {
      in_[c] = EdfAllocComplex(pixels_);
      out_[c] = EdfAllocComplex(pixels_);
      if (!in_[c] || !out_[c]) return NoMemory();
    }
    forward_ = EdfPlanComplex2d(height_, width_, FFTW_FORWARD);
    backward_ = EdfPlanComplex2d(height_, width_, FFTW_BACKWARD);
    boost_ = Take<float>(pixels_, false);
    if (!forward_ || !backward_ || !boost_) return NoMemory();
    EdfFillHighBoostWindow(width_, height_, boost_.get());
    const float w0 = boost_[0];
    const float gain = w0 > 1.0f / 1024.0f ? 1.0f / w0 : 1.0f;
    for (size_t i = 0; i < pixels_; ++i) boost_[i] = gain * boost_[i];
    return true;
  }

  // Filters the 24-bit rows `source` into the 24-bit rows `target`; frame >= 0 reports
  // that frame's progress points after the transforms. False after reporting -4.
  bool FilterFrame(const uint8_t* source, uint8_t* target, int32_t frame) {
    const size_t stride = EdfStride(width_);
    return Filter([&](int c, size_t y, size_t x) { return float(source[y * stride + 3 * x + size_t(2 - c)]); }, target,
                  frame);
  }

  // The same on three float planes (red, green, blue), without progress points.
  bool FilterPlanes(const std::array<const float*, 3>& planes, uint8_t* target) {
    return Filter([&](int c, size_t y, size_t x) { return planes[size_t(c)][y * size_t(width_) + x]; }, target, -1);
  }

 private:
  bool NoMemory() {
    run_.report.Fail(kEdfNoMemory);
    return false;
  }

  template <class Sample>
  bool Filter(Sample sample, uint8_t* target, int32_t frame) {
    const size_t w = size_t(width_);
    for (int c = 0; c < 3; ++c) {
      const bool loaded = EachRow(run_, EdfStage::kTransform, height_, [&](size_t y) {
        fftwf_complex* row = in_[c].get() + y * w;
        for (size_t x = 0; x < w; ++x) {
          row[x][0] = sample(c, y, x);
          row[x][1] = 0.0f;
        }
      });
      if (!loaded) return false;
    }
    for (int c = 0; c < 3; ++c) fftwf_execute_dft(forward_.get(), in_[c].get(), out_[c].get());
    if (frame >= 0) progress_.Point(300 * int64_t(frame) + 200);
    for (int c = 0; c < 3; ++c) {
      const bool boosted = EachRow(run_, EdfStage::kTransform, height_, [&](size_t y) {
        fftwf_complex* row = out_[c].get() + y * w;
        const float* boost = boost_.get() + y * w;
        for (size_t x = 0; x < w; ++x) {
          row[x][0] *= boost[x];
          row[x][1] *= boost[x];
        }
      });
      if (!boosted) return false;
    }
    for (int c = 0; c < 3; ++c) fftwf_execute_dft(backward_.get(), out_[c].get(), in_[c].get());
    if (frame >= 0) progress_.Point(300 * int64_t(frame) + 300);
    const size_t stride = EdfStride(width_);
    const double scale = double(width_) * double(height_);
    return EachRow(run_, EdfStage::kTransform, height_, [&](size_t y) {
      uint8_t* out = target + y * stride;
      for (size_t x = 0; x < w; ++x) {
        for (int c = 0; c < 3; ++c) {
          const fftwf_complex& v = in_[c][y * w + x];
          const double m = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1]) / scale + 0.5;
          out[3 * x + size_t(2 - c)] = uint8_t(std::clamp(m, 0.0, 255.0));
        }
      }
      std::memset(out + 3 * w, 0, stride - 3 * w);
    });
  }

  EdfRun& run_;
  const SimpleProgress& progress_;
  int32_t width_;
  int32_t height_;
  size_t pixels_;
  std::array<EdfComplexPlane, 3> in_;
  std::array<EdfComplexPlane, 3> out_;
  EdfPlan forward_;
  EdfPlan backward_;
  std::unique_ptr<float[]> boost_;  // gain x window
};

class SimpleStacking {
 public:
  SimpleStacking(EdfRun& run, int32_t count, int32_t width, int32_t height, int32_t span)
      : run_(run),
        progress_(run.report, count, span),
        filter_(run, progress_, width, height),
        count_(count),
        width_(width),
        height_(height),
        pixels_(size_t(width) * size_t(height)),
        frame_bytes_(EdfStride(width) * size_t(height)) {}

  bool Run(const uint8_t* const* frames, uint8_t* destination) {
    if (!Allocate() || !filter_.Prepare()) return false;
    progress_.Point(100);
    int32_t matched = 0;
    for (int32_t k = 0; k < count_; ++k) {
      if (!run_.GoOn(EdfStage::kFrame)) return false;
      const uint8_t* frame = frames[k];
      if (k > 0) {
        std::memcpy(aligned_.get(), frames[k], frame_bytes_);
        if (run_.calls.matcher(aligned_.get(), frames[0], width_, height_) < 0) continue;
        frame = aligned_.get();
        ++matched;
      }
      if (!filter_.FilterFrame(frame, working_.get(), k) || !Sharpness(frame) || !Smooth() || !Accumulate(frame)) {
        return false;
      }
      progress_.Point(300 * int64_t(k) + 400);
    }
    if (matched == 0) {
      run_.report.Fail(kEdfNoMatch);
      return false;
    }
    for (size_t i = 0; i < pixels_; ++i) {
      for (auto& sum : sums_) sum[i] = sum[i] / float(weight_sum_[i]);
    }
    if (!filter_.FilterPlanes({sums_[0].get(), sums_[1].get(), sums_[2].get()}, destination)) return false;
    run_.report.Progress(100);
    return true;
  }

 private:
  bool Allocate() {
    weights_ = Take<int32_t>(pixels_, false);
    weight_sum_ = Take<int32_t>(pixels_, true);
    for (auto& sum : sums_) sum = Take<float>(pixels_, true);
    for (auto& row : rows_) row = Take<int32_t>(size_t(width_), false);
    working_ = Take<uint8_t>(frame_bytes_, false);
    aligned_ = Take<uint8_t>(frame_bytes_, false);
    const bool all = weights_ && weight_sum_ && working_ && aligned_ &&
                     std::all_of(sums_.begin(), sums_.end(), [](const auto& p) { return p != nullptr; }) &&
                     std::all_of(rows_.begin(), rows_.end(), [](const auto& p) { return p != nullptr; });
    if (!all) run_.report.Fail(kEdfNoMemory);
    return all;
  }

  // Per pixel, from the frame o and its filtered copy s: for each channel d = o - s,
  // t = d x (d - o / 64); terms below 4 count as 0.
  bool Sharpness(const uint8_t* frame) {
    const size_t stride = EdfStride(width_);
    return EachRow(run_, EdfStage::kSharpness, height_, [&](size_t y) {
      const uint8_t* o = frame + y * stride;
      const uint8_t* s = working_.get() + y * stride;
      int32_t* w = weights_.get() + y * size_t(width_);
      for (size_t x = 0; x < size_t(width_); ++x) {
        int32_t sum = 0;
        for (size_t c = 0; c < 3; ++c) {
          const int32_t ov = o[3 * x + c];
          const int32_t d = ov - int32_t(s[3 * x + c]);
          const int32_t t = d * (d - ov / 64);
          if (t >= kSharpnessFloor) sum += t;
        }
        w[x] = sum;
      }
    });
  }

  // Sums of a row over each pixel's horizontal neighbours inside the image.
  void RowSums(size_t y, int32_t* sums) const {
    const int32_t* w = weights_.get() + y * size_t(width_);
    const size_t last = size_t(width_) - 1;
    for (size_t x = 0; x <= last; ++x) sums[x] = w[x] + (x > 0 ? w[x - 1] : 0) + (x < last ? w[x + 1] : 0);
  }

  // Five passes, each replacing every weight by the truncated mean of its 3 x 3
  // neighbourhood inside the image (9, 6 or 4 pixels). In place: the row sums of the
  // rows above, at and below the row being written are taken before it is written.
  bool Smooth() {
    const size_t height = size_t(height_);
    const size_t last_x = size_t(width_) - 1;
    for (int pass = 0; pass < kSmoothPasses; ++pass) {
      int32_t* above = rows_[0].get();
      int32_t* here = rows_[1].get();
      int32_t* below = rows_[2].get();
      RowSums(0, here);
      if (height > 1) RowSums(1, below);
      for (size_t y = 0; y < height; ++y) {
        if (!run_.GoOn(EdfStage::kSmoothing)) return false;
        const bool up = y > 0;
        const bool down = y + 1 < height;
        const int32_t rows = 1 + int32_t(up) + int32_t(down);
        int32_t* w = weights_.get() + y * size_t(width_);
        for (size_t x = 0; x <= last_x; ++x) {
          const int32_t columns = 1 + int32_t(x > 0) + int32_t(x < last_x);
          const int32_t sum = here[x] + (up ? above[x] : 0) + (down ? below[x] : 0);
          w[x] = sum / (rows * columns);
        }
        std::swap(above, here);
        std::swap(here, below);
        if (y + 2 < height) RowSums(y + 2, below);
      }
    }
    return true;
  }

  // Weight 0 becomes 1; the weight joins the pixel's weight sum, weight x knee(v) its
  // channel sums.
  bool Accumulate(const uint8_t* frame) {
    const size_t stride = EdfStride(width_);
    return EachRow(run_, EdfStage::kAccumulation, height_, [&](size_t y) {
      const uint8_t* o = frame + y * stride;
      for (size_t x = 0; x < size_t(width_); ++x) {
        const size_t i = y * size_t(width_) + x;
        const int32_t w = std::max(weights_[i], int32_t(1));
        weight_sum_[i] += w;
        for (size_t c = 0; c < 3; ++c) sums_[c][i] += float(w * int32_t(kKnee[o[3 * x + 2 - c]]));
      }
    });
  }

  EdfRun& run_;
  SimpleProgress progress_;
  HighBoost filter_;
  int32_t count_;
  int32_t width_;
  int32_t height_;
  size_t pixels_;
  size_t frame_bytes_;
  std::unique_ptr<int32_t[]> weights_;
  std::unique_ptr<int32_t[]> weight_sum_;
  std::array<std::unique_ptr<float[]>, 3> sums_;  // red, green, blue; then their means
  std::array<std::unique_ptr<int32_t[]>, 3> rows_;
  std::unique_ptr<uint8_t[]> working_;  // the filtered copy of the frame
  std::unique_ptr<uint8_t[]> aligned_;  // the latest frame aligned to the reference
};

}  // namespace

int32_t EdfKnee(int32_t v) { return kKnee[size_t(std::clamp(v, int32_t(0), int32_t(255)))]; }

void EdfFillHighBoostWindow(int32_t width, int32_t height, float* window) {
  for (int32_t r = 0; r < height; ++r) {
    const float f = 1.0f - float(r) * (2.0f / float(height));
    for (int32_t c = 0; c < width; ++c) {
      const float g = 1.0f - float(c) * (2.0f / float(width));
      const float rho = std::sqrt(f * f + g * g) / 1.4142135f;
      window[size_t(r) * size_t(width) + size_t(c)] = EdfHighBoostWindow(rho, kHighBoostThreshold, kHighBoostWidth);
    }
  }
}

bool edf_align_fuse(const uint8_t* const* frames, int32_t count, int32_t width, int32_t height, uint8_t* destination,
                    EdfRun& run, int32_t span) {
  SimpleStacking stacking(run, count, width, height, span);
  return stacking.Run(frames, destination);
}
