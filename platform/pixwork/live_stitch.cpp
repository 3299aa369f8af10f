#include "pixwork/live_stitch.h"

#include "pixwork/dib_view.h"
#include "pixwork/live/engine_thread.h"
#include "pixwork/live/frame_slot.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixwork::live {
namespace {
// OpenCV's fixed-point grey of 8-bit blue, green and red (weights 0.114, 0.587, 0.299).
constexpr int kGreyShift = 15;
constexpr int kGreyHalf = 1 << (kGreyShift - 1);
constexpr int kGreyB = 3735;
constexpr int kGreyG = 19235;
constexpr int kGreyR = 9798;
}  // namespace

// One reduced row at a time: the block rows' sums down each sample column (16 bits hold
// 256 levels of 255), then neighbouring pixels' sums added pairwise, doubling the span
// each pass, until sample 3 r x + c holds block x's sum of channel c, then the means and
// their grey. Vector passes (SSE2) with a plain tail give the same levels.
void ReduceToGrey(const uint8_t* rows, size_t stride, int32_t width, int32_t height, int32_t reduction, uint8_t* out,
                  size_t outStride) {
  const int r = reduction;
  const int samples = 3 * width;
  int shift = 0;  // log2 of the block's area
  while ((1 << shift) < r * r) ++shift;
  // The block's mean as the area resampling rounds it: halves upwards for 2 x 2 blocks,
  // to the even level for larger ones (a float scale, then the nearest integer).
  const int halfArea = r * r / 2;
  const auto mean = [&](int sum) {
    return r == 2 ? (sum + 2) >> 2 : (sum + halfArea - 1 + ((sum >> shift) & 1)) >> shift;
  };
  std::vector<uint16_t> sums(size_t(samples), 0);
  uint16_t* s = sums.data();
  for (int oy = 0; oy < height / r; ++oy) {
    const uint8_t* top = rows + size_t(oy) * size_t(r) * stride;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Up to four block rows at a time summed in registers (four streams the prefetcher
    // follows), the sums stored once a group instead of loaded and stored once a row.
    // They stay in the first-level cache between the groups.
    const int vectorEnd = samples / 16 * 16;
    for (int y0 = 0; y0 < r; y0 += 4) {
      const int group = std::min(4, r - y0);
      const uint8_t* first = top + size_t(y0) * stride;
      for (i = 0; i < vectorEnd; i += 16) {
        __m128i* lowSums = reinterpret_cast<__m128i*>(s + i);
        __m128i* highSums = reinterpret_cast<__m128i*>(s + i + 8);
        __m128i low = zero;
        __m128i high = zero;
        if (y0 > 0) {
          low = _mm_loadu_si128(lowSums);
          high = _mm_loadu_si128(highSums);
        }
        const uint8_t* column = first + size_t(i);
        const auto add = [&](const uint8_t* at) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
          low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
          high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
        };
        // The reduction is a power of two: groups of two or four rows.
        add(column);
        add(column + stride);
        if (group == 4) {
          add(column + 2 * stride);
          add(column + 3 * stride);
        }
        _mm_storeu_si128(lowSums, low);
        _mm_storeu_si128(highSums, high);
      }
    }
#endif
    for (; i < samples; ++i) {
      int sum = 0;
      for (int y = 0; y < r; ++y) sum += top[size_t(y) * stride + size_t(i)];
      s[i] = uint16_t(sum);
    }
    // Each sum takes its neighbour's from before the pass (ascending, so still unchanged).
    for (int step = 3; step < 3 * r; step *= 2) {
      const int n = samples - step;
      int j = 0;
#if defined(__SSE2__)
      for (; j + 8 <= n; j += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j + step));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + j), _mm_add_epi16(a, b));
      }
#endif
      for (; j < n; ++j) s[j] = uint16_t(s[j] + s[j + step]);
    }
    uint8_t* grey = out + size_t(oy) * outStride;
    int ox = 0;
#if defined(__SSE2__)
    // Eight blocks at a time: the three means in 16 bits, the grey's sums in 32.
    const __m128i one = _mm_set1_epi16(1);
    const __m128i roundUp = _mm_set1_epi16(int16_t(r == 2 ? 2 : halfArea - 1));
    const __m128i by = _mm_cvtsi32_si128(shift);
    const __m128i blueGreen = _mm_setr_epi16(kGreyB, kGreyG, kGreyB, kGreyG, kGreyB, kGreyG, kGreyB, kGreyG);
    const __m128i redHalf = _mm_setr_epi16(kGreyR, kGreyHalf, kGreyR, kGreyHalf, kGreyR, kGreyHalf, kGreyR, kGreyHalf);
    // Block sums are 3 r samples apart; each channel's eight are read from one pointer
    // (an index computed per sample costs more than the loads).
    const size_t step = 3 * size_t(r);
    for (; ox + 8 <= width / r; ox += 8) {
      __m128i channel[3];
      for (int c = 0; c < 3; ++c) {
        const uint16_t* p = s + size_t(ox) * step + size_t(c);
        const __m128i v = _mm_setr_epi16(int16_t(p[0]), int16_t(p[step]), int16_t(p[2 * step]), int16_t(p[3 * step]),
                                         int16_t(p[4 * step]), int16_t(p[5 * step]), int16_t(p[6 * step]),
                                         int16_t(p[7 * step]));
        __m128i t = _mm_add_epi16(v, roundUp);
        if (r != 2) t = _mm_add_epi16(t, _mm_and_si128(_mm_srl_epi16(v, by), one));
        channel[c] = _mm_srl_epi16(t, by);
      }
      const __m128i blue = channel[0];
      const __m128i green = channel[1];
      const __m128i red = channel[2];
      const auto greyOf = [&](__m128i bg, __m128i r1) {
        return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(bg, blueGreen), _mm_madd_epi16(r1, redHalf)), kGreyShift);
      };
      const __m128i low = greyOf(_mm_unpacklo_epi16(blue, green), _mm_unpacklo_epi16(red, one));
      const __m128i high = greyOf(_mm_unpackhi_epi16(blue, green), _mm_unpackhi_epi16(red, one));
      const __m128i levels = _mm_packs_epi32(low, high);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(grey + ox), _mm_packus_epi16(levels, levels));
    }
#endif
    for (; ox < width / r; ++ox) {
      const uint16_t* block = s + size_t(ox) * 3 * size_t(r);
      grey[ox] = uint8_t((mean(block[0]) * kGreyB + mean(block[1]) * kGreyG + mean(block[2]) * kGreyR + kGreyHalf) >>
                         kGreyShift);
    }
  }
}

namespace {

constexpr int32_t kMaxFrameSide = PIXWORK_STITCH_MAX_SIDE / 4;
constexpr int kMatchWidth = 640;
constexpr double kPlacedScore = 0.3;
constexpr double kWeakScore = 0.1;
constexpr int kCheckerSquare = 16;
constexpr uint8_t kCheckerLight = 0xFF;
constexpr uint8_t kCheckerDark = 0xC0;
// The pixels and the covered mark.
constexpr uint64_t kBytesPerCanvasPixel = 4;
constexpr uint64_t kDefaultBudget = uint64_t(4) << 30;
constexpr uint8_t kCovered = 1;
// Blend weights are in 256ths.
constexpr int kWhole = 256;
// The feathered edges of the row this far ahead are fetched while a row is written.
// Each edge lies a canvas row from the last, too far apart for the hardware to fetch
// them on its own, and the blend would otherwise wait for every line of them.
constexpr int kEdgeFetchRows = 4;

// The feather: the blend weight rises over this many pixels inside the frame's edge
// (a sixteenth of the shorter side, at most kMaxFeather: a wider band costs a blend per
// pixel and hides no more of a seam between frames of one camera).
constexpr int kMaxFeather = 32;
int FeatherOf(int width, int height) { return std::clamp(std::min(width, height) / 16, 1, kMaxFeather); }

// Floor division, for checker squares left of and below the first frame.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The power-of-two reduction that brings `width` to at most kMatchWidth.
int ReductionOf(int width) {
  int factor = 1;
  while (width / factor > kMatchWidth) factor *= 2;
  return factor;
}

// Columns [begin, end) of one canvas row.
struct Span {
  int begin = 0;
  int end = 0;
  bool Holds(int from, int to) const { return from >= begin && to <= end; }
};

struct Placement {
  cv::Point shift;  // full-size pixels, frame content relative to the reference
  double score = 0.0;
};

class LiveStitch {
 public:
  LiveStitch(bool globalShutter, int32_t width, int32_t height, int32_t background, PixworkStitchProgress progress,
             PixworkStitchState state, void* context)
      : globalShutter_(globalShutter), frame_(width, height), background_(background), reduction_(ReductionOf(width)),
        feather_(FeatherOf(width, height)), onProgress_(progress), onState_(state), context_(context), run_(1) {
    // The frame's weight at each distance from its edge: (edge + 1) / (feather + 1),
    // in 256ths.
    for (int edge = 0; edge < feather_; ++edge) weights_.push_back((edge + 1) * 256 / (feather_ + 1));
    for (int x = 0; x < width; ++x) {
      const int edge = std::min(x, width - 1 - x);
      sampleWeights_.insert(sampleWeights_.end(), 3, uint16_t(edge < feather_ ? weights_[size_t(edge)] : kWhole));
    }
  }
  ~LiveStitch() { run_.Stop(); }
  LiveStitch(const LiveStitch&) = delete;
  LiveStitch& operator=(const LiveStitch&) = delete;

  // The first canvas, before any thread runs.
  void Init() {
    canvas_.create(4 * frame_.height, 4 * frame_.width, CV_8UC3);
    covered_ = cv::Mat::zeros(canvas_.size(), CV_8U);
    coveredSpans_.assign(size_t(canvas_.rows), Span{});
    origin_ = cv::Point(2 * frame_.width, 2 * frame_.height);
    FillBackground(canvas_);
    lastPlaced_ = origin_;
  }

  void SetBudget(uint64_t bytes) { budget_.store(bytes == 0 ? kDefaultBudget : bytes); }
  void Start() { run_.Start([this] { Run(); }, "pixwork stitch"); }
  void Hold(bool held) { run_.Input().Hold(held); }
  void FailNextFrame() { failNextFrame_.store(true); }
  uint64_t Replaced() { return run_.Input().Dropped(); }

  void Push(const void* rows, int32_t width, int32_t height, int32_t bits) {
    if (!run_.Accepting()) return;
    run_.Input().Put(HookFrameFormat(width, height, bits), rows);
  }

  int32_t ReadData(void* rows, int32_t stride, int32_t width, int32_t height, int32_t left, int32_t bottom,
                   int32_t sourceWidth, int32_t sourceHeight) {
    if (rows == nullptr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        int64_t(stride) < int64_t(width) * 3) {
      return -1;
    }
    std::lock_guard lock(canvasMutex_);
    if (canvas_.empty() || left < 0 || bottom < 0 || sourceWidth < 1 || sourceHeight < 1 ||
        int64_t(left) + sourceWidth > canvas_.cols || int64_t(bottom) + sourceHeight > canvas_.rows) {
      return -1;
    }
    return Guarded([&] {
      const cv::Mat source = canvas_(cv::Rect(left, bottom, sourceWidth, sourceHeight));
      cv::Mat target(height, width, CV_8UC3, rows, size_t(stride));
      if (target.size() == source.size()) {
        source.copyTo(target);
      } else {
        const bool reducing = width <= sourceWidth && height <= sourceHeight;
        cv::resize(source, target, target.size(), 0, 0, reducing ? cv::INTER_AREA : cv::INTER_NEAREST);
      }
      return kDone;
    }) == kDone
               ? 0
               : -1;
  }

  BITMAPINFOHEADER* Stop(bool keep, bool autoCrop) {
    run_.Stop();
    BITMAPINFOHEADER* result = nullptr;
    cv::Size size;
    {
      std::lock_guard lock(canvasMutex_);
      if (canvas_.empty()) return nullptr;
      cv::Rect box(cv::Point(), canvas_.size());
      if (autoCrop) box &= placedBox_;
      size = canvas_.size();
      if (keep && placed_ > 0 && !box.empty()) {
        result = NewDib(canvas_(box), 24, 0, 0);
        if (result != nullptr) size = box.size();
      }
      canvas_.release();
      covered_.release();
      coveredSpans_ = {};
    }
    Progress(size, lastPlaced_, 0, 0.f, false, true);
    return result;
  }

 private:
  void Run() {
    run_.TakeEach([this](FrameCopy& frame) {
      try {
        Place(frame);
      } catch (const std::bad_alloc&) {
        return Fail();
      } catch (const cv::Exception& e) {
        if (e.code == cv::Error::StsNoMem) return Fail();
        State(PIXWORK_STITCH_FAILED);
      } catch (const std::exception&) {
        State(PIXWORK_STITCH_FAILED);
      }
      return true;
    });
  }

  // Out of memory: no more frames; the canvas so far stays for stop.
  bool Fail() {
    run_.Input().Close();
    State(PIXWORK_STITCH_NO_MEMORY);
    return false;
  }

  void State(int32_t code) {
    if (onState_ != nullptr && !run_.Stopping()) onState_(context_, code);
  }

  void Progress(cv::Size canvas, cv::Point at, int32_t match, float score, bool changed, bool finished) {
    if (onProgress_ == nullptr || (!finished && run_.Stopping())) return;
    onProgress_(context_, 0, 0, canvas.width, canvas.height, 0, 0, placed_, at.x, at.y, match, score,
                changed ? 1 : 0, finished ? 1 : 0);
  }

  void Place(FrameCopy& frame) {
    if (failNextFrame_.exchange(false)) throw std::bad_alloc();
    const FrameFormat& f = frame.format;
    if (f.width != frame_.width || f.height != frame_.height) {
      if (!sizeReported_) State(PIXWORK_STITCH_FAILED);
      sizeReported_ = true;
      return;
    }
    cv::Mat bgr(f.height, f.width, f.bits > 8 ? CV_16UC3 : CV_8UC3, frame.rows.data(), size_t(f.stride));
    if (f.bits > 8) {
      bgr.convertTo(eight_, CV_8UC3, 1.0 / double(1 << (f.bits - 8)));
      bgr = eight_;
    }
    Prepare(bgr, current_);
    if (placed_ == 0) {
      Write(bgr, lastPlaced_);
      cv::swap(reference_, current_);
      lastSeen_ = lastPlaced_;
      Progress(canvas_.size(), lastPlaced_, PIXWORK_STITCH_MATCHED, 1.f, true, false);
      return;
    }
    const cv::Rect last(lastPlaced_, frame_);
    if (lost_ && (last & cv::Rect(cv::Point(), canvas_.size())) == last) {
      Prepare(canvas_(last), reference_);
    }
    const Placement p = Match();
    if (!(p.score >= kWeakScore)) {
      lost_ = true;
      lastSeen_.reset();
      Progress(canvas_.size(), lastPlaced_, PIXWORK_STITCH_LOST, float(p.score), false, false);
      return;
    }
    const int32_t match = lost_ ? PIXWORK_STITCH_FOUND_AGAIN : p.score >= kPlacedScore ? PIXWORK_STITCH_MATCHED
                                                                                          : PIXWORK_STITCH_WEAK;
    cv::Point at = lastPlaced_ - p.shift;
    const bool skewed = !globalShutter_ && lastSeen_ &&
                        (std::abs(at.x - lastSeen_->x) * 4 > frame_.width ||
                         std::abs(at.y - lastSeen_->y) * 4 > frame_.height);
    lastSeen_ = at;
    if (skewed) {
      Progress(canvas_.size(), at, match, float(p.score), false, false);
      return;
    }
    at = GrowFor(at);
    lastSeen_ = at;
    Write(bgr, at);
    cv::swap(reference_, current_);
    lost_ = false;
    Progress(canvas_.size(), at, match, float(p.score), true, false);
  }

  // The spectrum of the grey copy of `bgr` reduced by the power of two, Hanning-windowed
  // and zero-padded to a fast transform size. Blocks that tile the frame are reduced and
  // turned grey in one pass; otherwise OpenCV's area resampling weighs the partial
  // pixels, in colour first (a fraction of the pixels is turned grey).
  void Prepare(const cv::Mat& bgr, cv::Mat& spectrum) {
    const cv::Size reduced(bgr.cols / reduction_, bgr.rows / reduction_);
    if (reduction_ == 1) {
      cv::cvtColor(bgr, grey_, cv::COLOR_BGR2GRAY);
    } else if (bgr.cols % reduction_ == 0 && bgr.rows % reduction_ == 0) {
      grey_.create(reduced, CV_8U);
      ReduceToGrey(bgr.data, bgr.step[0], bgr.cols, bgr.rows, reduction_, grey_.data, grey_.step[0]);
    } else {
      cv::resize(bgr, small_, reduced, 0, 0, cv::INTER_AREA);
      cv::cvtColor(small_, grey_, cv::COLOR_BGR2GRAY);
    }
    if (window_.empty()) {
      cv::createHanningWindow(window_, grey_.size(), CV_32F);
      padded_ = cv::Mat::zeros(cv::getOptimalDFTSize(grey_.rows), cv::getOptimalDFTSize(grey_.cols), CV_32F);
    }
    cv::Mat inside = padded_(cv::Rect(cv::Point(), grey_.size()));
    grey_.convertTo(inside, CV_32F);
    cv::multiply(inside, window_, inside);
    cv::dft(padded_, spectrum);
  }

  // Phase correlation of the current frame against the reference. Each frame's spectrum
  // is made once and kept as the next frame's reference, so a frame costs one forward
  // and one inverse transform.
  Placement Match() {
    CrossPower(reference_, current_, cross_);
    cv::dft(cross_, surface_, cv::DFT_INVERSE | cv::DFT_REAL_OUTPUT);
    cv::Point peak;
    cv::minMaxLoc(surface_, nullptr, nullptr, nullptr, &peak);
    // The peak's 5 x 5 neighbourhood weighted, around the circular surface.
    const int rows = surface_.rows;
    const int cols = surface_.cols;
    double sum = 0.0;
    double dx = 0.0;
    double dy = 0.0;
    for (int oy = -2; oy <= 2; ++oy) {
      const float* row = surface_.ptr<float>((peak.y + oy + rows) % rows);
      for (int ox = -2; ox <= 2; ++ox) {
        const double v = row[(peak.x + ox + cols) % cols];
        sum += v;
        dx += ox * v;
        dy += oy * v;
      }
    }
    const double weight = sum + DBL_EPSILON;
    // The peak at index p lies at p or p - size: the nearer to zero.
    const auto signedOf = [](int p, int size) { return p > size / 2 ? p - size : p; };
    const cv::Point2d shift(-(signedOf(peak.x, cols) + dx / weight), -(signedOf(peak.y, rows) + dy / weight));
    return Placement{
        .shift = cv::Point(int(std::lround(shift.x * reduction_)), int(std::lround(shift.y * reduction_))),
        // The peak's neighbourhood can sum past 1 on a noisy frame; the score is a
        // fraction.
        .score = std::min(sum / (double(rows) * cols), 1.0)};
  }

  // The cross-power spectrum of two packed (CCS) spectra, the second conjugated, each
  // coefficient divided by its magnitude: cv::mulSpectrums (products summed in double)
  // and the division in float, in one pass, two pairs at a time (SSE2) inside the rows.
  static void CrossPower(const cv::Mat& a, const cv::Mat& b, cv::Mat& out) {
    const int rows = a.rows;
    const int cols = a.cols;
    out.create(rows, cols, CV_32F);
    const auto unitPair = [](float ar, float ai, float br, float bi, float& re, float& im) {
      re = float(double(ar) * br + double(ai) * bi);
      im = float(double(ai) * br - double(ar) * bi);
      const float magnitude = std::sqrt(re * re + im * im) + FLT_EPSILON;
      re /= magnitude;
      im /= magnitude;
    };
    const auto unitReal = [](float x, float y) {
      const float p = x * y;
      return p / (std::abs(p) + FLT_EPSILON);
    };
    // Columns 0 and, for an even width, cols - 1 hold the real columns' transforms: real
    // first (and last, for an even height) entries, pairs down the column between.
    const auto realColumn = [&](int c) {
      out.at<float>(0, c) = unitReal(a.at<float>(0, c), b.at<float>(0, c));
      if (rows % 2 == 0) out.at<float>(rows - 1, c) = unitReal(a.at<float>(rows - 1, c), b.at<float>(rows - 1, c));
      for (int r = 1; r + 1 < rows; r += 2) {
        unitPair(a.at<float>(r, c), a.at<float>(r + 1, c), b.at<float>(r, c), b.at<float>(r + 1, c), out.at<float>(r, c),
                 out.at<float>(r + 1, c));
      }
    };
    realColumn(0);
    if (cols % 2 == 0) realColumn(cols - 1);
    const int last = cols % 2 == 0 ? cols - 1 : cols;
    for (int r = 0; r < rows; ++r) {
      const float* x = a.ptr<float>(r);
      const float* y = b.ptr<float>(r);
      float* o = out.ptr<float>(r);
      int c = 1;
#if defined(__SSE2__)
      const __m128 epsilon = _mm_set1_ps(FLT_EPSILON);
      for (; c + 4 <= last; c += 4) {
        const __m128 xv = _mm_loadu_ps(x + c);
        const __m128 yv = _mm_loadu_ps(y + c);
        // Per pair (re, im): [xr yr, xi yi] summed, [xi yr, xr yi] subtracted.
        const __m128d x0 = _mm_cvtps_pd(xv);
        const __m128d x1 = _mm_cvtps_pd(_mm_movehl_ps(xv, xv));
        const __m128d y0 = _mm_cvtps_pd(yv);
        const __m128d y1 = _mm_cvtps_pd(_mm_movehl_ps(yv, yv));
        const __m128d p0 = _mm_mul_pd(x0, y0);
        const __m128d p1 = _mm_mul_pd(x1, y1);
        const __m128d q0 = _mm_mul_pd(_mm_shuffle_pd(x0, x0, 1), y0);
        const __m128d q1 = _mm_mul_pd(_mm_shuffle_pd(x1, x1, 1), y1);
        const __m128 re = _mm_cvtpd_ps(_mm_add_pd(_mm_unpacklo_pd(p0, p1), _mm_unpackhi_pd(p0, p1)));
        const __m128 im = _mm_cvtpd_ps(_mm_sub_pd(_mm_unpacklo_pd(q0, q1), _mm_unpackhi_pd(q0, q1)));
        const __m128 magnitude = _mm_add_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im))), epsilon);
        _mm_storeu_ps(o + c, _mm_unpacklo_ps(_mm_div_ps(re, magnitude), _mm_div_ps(im, magnitude)));
      }
#endif
      for (; c < last; c += 2) unitPair(x[c], x[c + 1], y[c], y[c + 1], o[c], o[c + 1]);
    }
  }

  // Grows the canvas until the frame at `at` keeps half a frame from every edge, or
  // until the limits; answers `at` in the new canvas coordinates.
  cv::Point GrowFor(cv::Point at) {
    const int w = frame_.width;
    const int h = frame_.height;
    while (!limitReached_) {
      const int left = at.x < w / 2 ? 2 * w : 0;
      const int right = at.x + w > canvas_.cols - w / 2 ? 2 * w : 0;
      const int below = at.y < h / 2 ? 2 * h : 0;
      const int above = at.y + h > canvas_.rows - h / 2 ? 2 * h : 0;
      if (left + right + below + above == 0) break;
      const int64_t newWidth = int64_t(canvas_.cols) + left + right;
      const int64_t newHeight = int64_t(canvas_.rows) + below + above;
      if (newWidth > PIXWORK_STITCH_MAX_SIDE || newHeight > PIXWORK_STITCH_MAX_SIDE ||
          uint64_t(newWidth) * uint64_t(newHeight) * kBytesPerCanvasPixel > budget_.load()) {
        limitReached_ = true;
        State(PIXWORK_STITCH_CANVAS_LIMIT);
        break;
      }
      State(PIXWORK_STITCH_GROWING);
      Grow(cv::Size(int(newWidth), int(newHeight)), cv::Point(left, below));
      State(PIXWORK_STITCH_RUNNING);
      at += cv::Point(left, below);
    }
    return at;
  }

  // A canvas of `size` holding the old one at `offset`. Only this thread writes the
  // canvas, so the copy is made without the lock, which guards the swap.
  void Grow(cv::Size size, cv::Point offset) {
    cv::Mat canvas(size, CV_8UC3);
    cv::Mat covered(size, CV_8U);
    origin_ += offset;
    const cv::Rect old(offset, canvas_.size());
    FillBackground(canvas);
    canvas_.copyTo(canvas(old));
    covered = 0;
    covered_.copyTo(covered(old));
    std::vector<Span> spans(size_t(size.height));
    for (size_t y = 0; y < coveredSpans_.size(); ++y) {
      const Span& r = coveredSpans_[y];
      if (r.end > r.begin) spans[y + size_t(offset.y)] = Span{r.begin + offset.x, r.end + offset.x};
    }
    lastPlaced_ += offset;
    placedBox_ += offset;
    if (lastSeen_) *lastSeen_ += offset;
    std::lock_guard lock(canvasMutex_);
    cv::swap(canvas, canvas_);
    cv::swap(covered, covered_);
    coveredSpans_.swap(spans);
  }

  // The background of a whole canvas; the checker keeps its squares where the canvas
  // grows, anchored at the first frame. Two rows of squares alternate, so each row is
  // copied from one of two made once.
  void FillBackground(cv::Mat& canvas) const {
    if (background_ == 1 || background_ == 2) {
      canvas.setTo(cv::Scalar::all(background_ == 1 ? 255 : 0));
      return;
    }
    cv::Mat rows(2, canvas.cols, CV_8UC3);
    for (int parity = 0; parity < 2; ++parity) {
      auto* row = rows.ptr<uint8_t>(parity);
      for (int x = 0; x < canvas.cols; ++x) {
        const bool light = ((FloorDiv(x - origin_.x, kCheckerSquare) + parity) & 1) == 0;
        std::memset(row + 3 * x, light ? kCheckerLight : kCheckerDark, 3);
      }
    }
    for (int y = 0; y < canvas.rows; ++y) {
      std::memcpy(canvas.ptr(y), rows.ptr(FloorDiv(y - origin_.y, kCheckerSquare) & 1), size_t(canvas.cols) * 3);
    }
  }

  // Writes the frame at `at` (clipped to the canvas): the frame's own pixels where the
  // canvas was not covered or farther than the feather from the frame's edge, a blend
  // rising towards the interior elsewhere.
  void Write(const cv::Mat& bgr, cv::Point at) {
    const cv::Rect onCanvas = cv::Rect(at, frame_) & cv::Rect(cv::Point(), canvas_.size());
    if (onCanvas.empty()) return;
    const int w = frame_.width;
    const int h = frame_.height;
    std::lock_guard lock(canvasMutex_);
    for (int y = onCanvas.y; y < onCanvas.br().y; ++y) {
      if (y + kEdgeFetchRows < onCanvas.br().y) FetchEdges(bgr, at, onCanvas, y + kEdgeFetchRows);
      const int fy = y - at.y;
      const uint8_t* in = bgr.ptr<uint8_t>(fy);
      uint8_t* out = canvas_.ptr<uint8_t>(y);
      uint8_t* mark = covered_.ptr<uint8_t>(y);
      const int edgeY = std::min(fy, h - 1 - fy);
      // The frame's weight in this row: the smaller of its row's and its column's.
      const int rowWeight = edgeY < feather_ ? weights_[size_t(edgeY)] : kWhole;
      Span& known = coveredSpans_[size_t(y)];
      // Frame columns [x0, x1) of this row, clipped to the canvas.
      const auto blend = [&](int x0, int x1) {
        const int from = std::max(x0 + at.x, onCanvas.x);
        const int to = std::min(x1 + at.x, onCanvas.br().x);
        const size_t fx = size_t(from - at.x);
        if (to > from) {
          Blend(in + 3 * fx, &sampleWeights_[3 * fx], out + 3 * from,
                known.Holds(from, to) ? nullptr : mark + from, rowWeight, to - from);
        }
      };
      if (edgeY < feather_) {
        blend(0, w);
      } else {
        blend(0, feather_);
        const int x0 = std::max(feather_ + at.x, onCanvas.x);
        const int x1 = std::min(w - feather_ + at.x, onCanvas.br().x);
        if (x1 > x0) std::memcpy(out + 3 * x0, in + 3 * (x0 - at.x), size_t(x1 - x0) * 3);
        blend(w - feather_, w);
      }
      MarkCovered(mark, known, onCanvas.x, onCanvas.br().x);
    }
    placedBox_ = placed_ == 0 ? onCanvas : (placedBox_ | onCanvas);
    lastPlaced_ = at;
    ++placed_;
  }

  // Marks columns [from, to) of a canvas row covered, writing only the marks outside
  // the row's `known` span, and widens the span where the two meet; of two apart the
  // longer stays (the span only ever holds covered columns).
  static void MarkCovered(uint8_t* mark, Span& known, int from, int to) {
    const auto set = [&](int a, int b) {
      if (b > a) std::memset(mark + a, kCovered, size_t(b - a));
    };
    set(from, std::min(to, known.begin));
    set(std::max(from, known.end), to);
    if (known.end <= known.begin) {
      known = Span{from, to};
    } else if (from <= known.end && to >= known.begin) {
      known = Span{std::min(from, known.begin), std::max(to, known.end)};
    } else if (to - from > known.end - known.begin) {
      known = Span{from, to};
    }
  }

  // Asks the cache for the frame's, the canvas's and the marks' bytes of both feathered
  // edges of canvas row `y` (inside `onCanvas`, the frame's rectangle clipped).
  void FetchEdges(const cv::Mat& bgr, cv::Point at, const cv::Rect& onCanvas, int y) const {
    const uint8_t* in = bgr.ptr<uint8_t>(y - at.y);
    const uint8_t* out = canvas_.ptr<uint8_t>(y);
    const uint8_t* mark = covered_.ptr<uint8_t>(y);
    const auto fetch = [](const uint8_t* from, size_t bytes) {
      for (size_t k = 0; k < bytes; k += 64) __builtin_prefetch(from + k);
      __builtin_prefetch(from + bytes - 1);
    };
    for (const int edge : {0, frame_.width - feather_}) {
      const int from = std::max(edge + at.x, onCanvas.x);
      const int to = std::min(edge + feather_ + at.x, onCanvas.br().x);
      if (to <= from) continue;
      fetch(in + 3 * (from - at.x), size_t(to - from) * 3);
      fetch(out + 3 * from, size_t(to - from) * 3);
      if (!coveredSpans_[size_t(y)].Holds(from, to)) fetch(mark + from, size_t(to - from));
    }
  }

  // `count` pixels of a frame row `in` (with its columns' `weights`, three a pixel) over
  // the canvas row `out` (with its covered `mark`, null where all is covered): all of
  // the frame where the canvas was not covered, else the frame's weight there (the
  // smaller of `rowWeight` and its column's) over the canvas. Sixteen pixels at a time
  // where they are all covered or all not, one at a time elsewhere, to the same levels.
  static void Blend(const uint8_t* in, const uint16_t* weights, uint8_t* out, const uint8_t* mark, int rowWeight,
                    int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i whole = _mm_set1_epi16(kWhole);
    const __m128i half = _mm_set1_epi16(kWhole / 2);
    const __m128i row = _mm_set1_epi16(int16_t(rowWeight));
    const auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    for (; x + 16 <= count; x += 16) {
      const int uncovered =
          mark == nullptr ? 0 : _mm_movemask_epi8(_mm_cmpeq_epi8(load(mark + x), zero));
      if (uncovered == 0xFFFF) {
        std::memcpy(out + 3 * x, in + 3 * x, 48);
        continue;
      }
      if (uncovered != 0) {
        BlendEach(in, weights, out, mark, rowWeight, x, x + 16);
        continue;
      }
      for (int part = 3 * x; part < 3 * x + 48; part += 16) {
        const __m128i o = load(out + part);
        const __m128i f = load(in + part);
        const auto mix = [&](__m128i canvas, __m128i frame, __m128i a) {
          const __m128i sum =
              _mm_add_epi16(_mm_mullo_epi16(canvas, _mm_sub_epi16(whole, a)), _mm_mullo_epi16(frame, a));
          return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
        };
        const __m128i low =
            mix(_mm_unpacklo_epi8(o, zero), _mm_unpacklo_epi8(f, zero), _mm_min_epi16(row, load(weights + part)));
        const __m128i high =
            mix(_mm_unpackhi_epi8(o, zero), _mm_unpackhi_epi8(f, zero), _mm_min_epi16(row, load(weights + part + 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + part), _mm_packus_epi16(low, high));
      }
    }
#endif
    BlendEach(in, weights, out, mark, rowWeight, x, count);
  }

  static void BlendEach(const uint8_t* in, const uint16_t* weights, uint8_t* out, const uint8_t* mark, int rowWeight,
                        int x0, int x1) {
    for (int x = x0; x < x1; ++x) {
      const int a =
          mark != nullptr && mark[x] == 0 ? kWhole : std::min(rowWeight, int(weights[3 * x]));
      for (int k = 3 * x; k < 3 * x + 3; ++k) out[k] = uint8_t((out[k] * (kWhole - a) + in[k] * a + kWhole / 2) >> 8);
    }
  }

  const bool globalShutter_;
  const cv::Size frame_;
  const int32_t background_;
  const int reduction_;
  const int feather_;
  std::vector<int> weights_;        // by distance from the frame's edge, below feather_
  std::vector<uint16_t> sampleWeights_;  // by frame sample (three a column): 256 beyond the feather
  const PixworkStitchProgress onProgress_;
  const PixworkStitchState onState_;
  void* const context_;
  std::atomic<uint64_t> budget_{kDefaultBudget};
  std::atomic<bool> failNextFrame_{false};  // tests: the next frame runs out of memory

  EngineThread run_;

  // Worker only (stop reads them after the join).
  cv::Mat reference_;  // the last placed frame's spectrum
  cv::Mat current_;    // the spectrum of the frame being placed
  cv::Mat window_;     // the Hanning window of the reduced size
  cv::Mat padded_;     // the windowed frame, zero-padded to the transform size
  cv::Mat cross_;      // the normalised cross-power spectrum
  cv::Mat surface_;    // its inverse: the correlation surface
  // Working pictures of one frame, kept so that their memory is reused.
  cv::Mat eight_;
  cv::Mat small_;
  cv::Mat grey_;
  cv::Point origin_;      // the first frame's corner: the checker's anchor
  cv::Point lastPlaced_;  // canvas corner of the last placed frame
  std::optional<cv::Point> lastSeen_;  // the previous frame's corner, unless it was lost
  cv::Rect placedBox_;
  int32_t placed_ = 0;
  bool lost_ = false;
  bool limitReached_ = false;
  bool sizeReported_ = false;

  // Written by the worker under canvasMutex_ (which alone also reads them without it).
  std::mutex canvasMutex_;
  cv::Mat canvas_;   // bottom-up rows
  cv::Mat covered_;  // kCovered where a frame was written
  // By canvas row, a span of columns all covered: there the marks are neither read nor
  // written again (revisited ground mostly lies in such spans).
  std::vector<Span> coveredSpans_;
};

LiveStitch* StitcherOf(void* stitcher) { return static_cast<LiveStitch*>(stitcher); }

}  // namespace

uint64_t ReplacedStitchFrames(void* stitcher) { return stitcher != nullptr ? StitcherOf(stitcher)->Replaced() : 0; }

void HoldStitchForTest(void* stitcher, bool held) {
  if (stitcher != nullptr) StitcherOf(stitcher)->Hold(held);
}

void FailNextStitchFrameForTest(void* stitcher) {
  if (stitcher != nullptr) StitcherOf(stitcher)->FailNextFrame();
}

}  // namespace pixwork::live

using pixwork::live::LiveStitch;
using pixwork::live::StitcherOf;

void* pixwork_stitch_new(bool globalShutter, int32_t frameWidth, int32_t frameHeight, int32_t background,
                         PixworkStitchProgress progress, PixworkStitchState state, void* context) {
  if (frameWidth < 1 || frameHeight < 1 || frameWidth > pixwork::live::kMaxFrameSide ||
      frameHeight > pixwork::live::kMaxFrameSide) {
    return nullptr;
  }
  auto* s = new (std::nothrow) LiveStitch(globalShutter, frameWidth, frameHeight, background, progress, state, context);
  if (s == nullptr) return nullptr;
  try {
    s->Init();
  } catch (...) {
    delete s;
    return nullptr;
  }
  return s;
}

void pixwork_stitch_setbudget(void* stitcher, uint64_t bytes) {
  if (stitcher != nullptr) StitcherOf(stitcher)->SetBudget(bytes);
}

void pixwork_stitch_start(void* stitcher) {
  if (stitcher != nullptr) StitcherOf(stitcher)->Start();
}

void StitchPushFrame(void* stitcher, void* rows, int32_t width, int32_t height, int32_t bits, int32_t) {
  if (stitcher != nullptr) StitcherOf(stitcher)->Push(rows, width, height, bits);
}

int32_t pixwork_stitch_readdata(void* stitcher, void* rows, int32_t width, int32_t height, int32_t left,
                                int32_t bottom, int32_t sourceWidth, int32_t sourceHeight) {
  const int32_t stride = width >= 1 && width <= pixwork::kMaxSide ? int32_t(dib_layout::Stride(width, 24)) : 0;
  return pixwork_stitch_readrows(stitcher, rows, stride, width, height, left, bottom, sourceWidth, sourceHeight);
}

int32_t pixwork_stitch_readrows(void* stitcher, void* rows, int32_t stride, int32_t width, int32_t height,
                                int32_t left, int32_t bottom, int32_t sourceWidth, int32_t sourceHeight) {
  return stitcher != nullptr
             ? StitcherOf(stitcher)->ReadData(rows, stride, width, height, left, bottom, sourceWidth, sourceHeight)
             : -1;
}

BITMAPINFOHEADER* pixwork_stitch_stop(void* stitcher, bool keep, bool autoCrop) {
  return stitcher != nullptr ? StitcherOf(stitcher)->Stop(keep, autoCrop) : nullptr;
}

void pixwork_stitch_delete(void* stitcher) { delete StitcherOf(stitcher); }
