// Synthetic scenes whose answers are known, for the tests and the benchmark of live
// frame stacking (star fields of Gaussian stars at known positions, a banded planet
// disc at a known place), and a record of what a stacker's callback reported. Test and
// benchmark code only.
#pragma once

#include "pixwork/live/live_stack.h"
#include "pixwork/live/live_test_support.h"
#include "pixwork/live/star_matcher.h"
#include "win/event.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

namespace pixwork_live_test {

inline constexpr double kStarSigma = 1.4;

struct FieldStar {
  cv::Point2d position;
  double peak = 0;  // height above the background of a star centred on a pixel
};

// `count` stars spread over the frame (`border` pixels from its edges), at least
// `spacing` pixels apart so that none blend.
inline std::vector<FieldStar> RandomStars(cv::Size size, int count, uint64_t seed, double border = 12,
                                          double spacing = 12) {
  cv::RNG rng(seed);
  std::vector<FieldStar> stars;
  while (int(stars.size()) < count) {
    const cv::Point2d p(rng.uniform(border, size.width - border), rng.uniform(border, size.height - border));
    bool apart = true;
    for (const FieldStar& s : stars) apart = apart && std::hypot(s.position.x - p.x, s.position.y - p.y) >= spacing;
    if (apart) stars.push_back({p, rng.uniform(60.0, 180.0)});
  }
  return stars;
}

// A turn by `degrees` about `centre`, then a shift.
inline pixwork::live::Similarity TurnAndShift(double degrees, cv::Point2d shift, cv::Point2d centre) {
  const double r = degrees * 3.14159265358979323846 / 180.0;
  pixwork::live::Similarity s{std::cos(r), std::sin(r), 0, 0};
  const cv::Point2d turned = s.Apply(centre);
  s.tx = centre.x - turned.x + shift.x;
  s.ty = centre.y - turned.y + shift.y;
  return s;
}

// The same stars seen through `move` (frame coordinates -> moved coordinates).
inline std::vector<FieldStar> Moved(const std::vector<FieldStar>& stars, const pixwork::live::Similarity& move) {
  std::vector<FieldStar> out = stars;
  for (FieldStar& s : out) s.position = move.Apply(s.position);
  return out;
}

// A grey frame (CV_8U, or CV_16U holding `bits` significant bits when bits > 8): each
// star a Gaussian integrated over the pixel area, on `background`, with Gaussian noise
// of `noise` levels (8-bit scale) from `seed`.
inline cv::Mat StarFieldGrey(cv::Size size, const std::vector<FieldStar>& stars, double background, double noise,
                             uint64_t seed, int bits = 8) {
  cv::Mat f(size, CV_64F, cv::Scalar(background));
  const auto cdf = [](double t) { return 0.5 * std::erfc(-t / (kStarSigma * std::sqrt(2.0))); };
  const double norm = 1.0 / ((cdf(0.5) - cdf(-0.5)) * (cdf(0.5) - cdf(-0.5)));
  const int reach = int(std::ceil(5 * kStarSigma));
  for (const FieldStar& s : stars) {
    const int cx = int(std::lround(s.position.x));
    const int cy = int(std::lround(s.position.y));
    for (int y = std::max(0, cy - reach); y <= std::min(size.height - 1, cy + reach); ++y) {
      const double wy = cdf(y + 0.5 - s.position.y) - cdf(y - 0.5 - s.position.y);
      for (int x = std::max(0, cx - reach); x <= std::min(size.width - 1, cx + reach); ++x) {
        const double wx = cdf(x + 0.5 - s.position.x) - cdf(x - 0.5 - s.position.x);
        f.at<double>(y, x) += s.peak * norm * wx * wy;
      }
    }
  }
  if (noise > 0) {
    cv::Mat n(size, CV_64F);
    cv::RNG(seed).fill(n, cv::RNG::NORMAL, 0, noise);
    f += n;
  }
  cv::Mat out;
  f.convertTo(out, bits > 8 ? CV_16U : CV_8U, bits > 8 ? double(1 << (bits - 8)) : 1.0);
  return out;
}

// The same as a colour frame (three equal samples), as the camera gives it.
inline cv::Mat StarField(cv::Size size, const std::vector<FieldStar>& stars, double background, double noise,
                         uint64_t seed, int bits = 8) {
  cv::Mat colour;
  cv::cvtColor(StarFieldGrey(size, stars, background, noise, seed, bits), colour, cv::COLOR_GRAY2BGR);
  return colour;
}

inline constexpr double kPlanetBackground = 40.0;

// A planet: a disc of `radius` at `centre` with soft bands across it, anti-aliased at
// the rim (4 x 4 samples a pixel), on a background of kPlanetBackground, with Gaussian
// noise of `noise` levels a sample (colour, 8 bits).
inline cv::Mat Planet(cv::Size size, cv::Point2d centre, double radius, double noise, uint64_t seed) {
  cv::Mat f(size, CV_64FC3, cv::Scalar::all(kPlanetBackground));
  const cv::Vec3d colour(110, 150, 190);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      if (std::hypot(x - centre.x, y - centre.y) > radius + 2) continue;
      double cover = 0;
      double band = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const double dx = x - 0.375 + sx * 0.25 - centre.x;
          const double dy = y - 0.375 + sy * 0.25 - centre.y;
          if (dx * dx + dy * dy > radius * radius) continue;
          cover += 1.0 / 16;
          band += (0.75 + 0.25 * std::sin(dy / radius * 9.0)) / 16;
        }
      }
      cv::Vec3d& p = f.at<cv::Vec3d>(y, x);
      p = p * (1 - cover) + colour * band;
    }
  }
  if (noise > 0) {
    cv::Mat n(size, CV_64FC3);
    cv::RNG(seed).fill(n, cv::RNG::NORMAL, 0, noise);
    f += n;
  }
  cv::Mat out;
  f.convertTo(out, CV_8UC3);
  return out;
}

// The intensity-weighted centre of what stands above the background of a colour frame.
inline cv::Point2d DiscCentre(const cv::Mat& colour) {
  cv::Mat grey;
  cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
  double sum = 0;
  cv::Point2d c;
  for (int y = 0; y < grey.rows; ++y) {
    for (int x = 0; x < grey.cols; ++x) {
      const double w = grey.at<uint8_t>(y, x) - kPlanetBackground;
      if (w < 30) continue;
      sum += w;
      c += cv::Point2d(x, y) * w;
    }
  }
  return c * (1.0 / sum);
}

// The frame path's record of a hook frame (rows bottom-up with the bitmap stride).
inline pixwork_frame RecordOf(HookFrame& f) {
  return pixwork_frame{.rows = f.data(),
                       .width = f.format.width,
                       .height = f.format.height,
                       .stride = f.format.stride,
                       .bits = f.format.bits,
                       .channels = 3};
}

// A stacked frame's pixels top-down (CV_8UC3 or CV_16UC3), as the tests' pictures are.
inline cv::Mat TopDown(const pixwork_frame& f) {
  cv::Mat out(f.height, f.width, f.bits > 8 ? CV_16UC3 : CV_8UC3);
  for (int y = 0; y < f.height; ++y) {
    std::memcpy(out.ptr(y), static_cast<const uint8_t*>(f.rows) + size_t(f.stride) * size_t(f.height - 1 - y),
                out.step[0]);
  }
  return out;
}

struct StackEvent {
  int32_t kind = -1;
  const pixwork_frame* frame = nullptr;
  int64_t timestamp = 0;
  intptr_t value = 0;
  pixwork_frame described{};  // the stacked frame's record (its rows are gone after the call)
  cv::Mat stacked;            // its pixels, top-down
};

// What a stacker's result callback reported, and an event set at each call.
struct StackLog {
  std::mutex mutex;
  std::vector<StackEvent> events;
  win::Event called{win::Event::ResetMode::kAuto};
  std::function<void(const StackEvent&)> then;  // runs in the callback after recording

  static void OnResult(void* self, const pixwork_frame* frame, int64_t timestamp, intptr_t value, int32_t kind,
                       const pixwork_frame* stacked) {
    auto* log = static_cast<StackLog*>(self);
    StackEvent e;
    e.kind = kind;
    e.frame = frame;
    e.timestamp = timestamp;
    e.value = value;
    if (stacked != nullptr) {
      e.described = *stacked;
      e.stacked = TopDown(*stacked);
    }
    {
      std::lock_guard lock(log->mutex);
      log->events.push_back(e);
    }
    if (log->then) log->then(e);
    log->called.Set();
  }
  std::vector<StackEvent> Events() {
    std::lock_guard lock(mutex);
    return events;
  }
  std::vector<int32_t> Kinds() {
    std::vector<int32_t> kinds;
    for (const StackEvent& e : Events()) kinds.push_back(e.kind);
    return kinds;
  }
};

}  // namespace pixwork_live_test
