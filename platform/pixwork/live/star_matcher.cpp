#include "pixwork/live/star_matcher.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>

namespace pixwork::live {
namespace stars {
namespace {

constexpr size_t kMinStarPixels = 3;
constexpr double kThresholdNoises = 5.0;
// The median absolute deviation of Gaussian noise times this is its sigma.
constexpr double kMadToSigma = 1.4826;
constexpr int kSampledSide = 64;
// Two views of one triangle agree in their side ratios to about kSideError / its
// longest side: centroids good to a tenth of a pixel change a side by up to a fifth,
// and a ratio holds two sides. The bounds keep small and large triangles sensible.
constexpr double kSideError = 0.5;
constexpr double kMinShapeTolerance = 0.002;
constexpr double kMaxShapeTolerance = 0.01;
constexpr double kMinTriangleSide = 10.0;
// Live frames of one camera keep their scale; a hypothesis far from 1 is a chance likeness.
constexpr double kMinScale = 0.8;
constexpr double kMaxScale = 1.25;
// Triangles of the brightest stars vote; the most voted pairs make the hypotheses.
constexpr size_t kTriangleStars = 20;
constexpr size_t kMaxCandidatePairs = 12;
constexpr int kRefinements = 2;
// From this many stars on, a fourth star must confirm a match: three of a sparse field
// line up with three of another one by chance too often (about 1 in 25 at 8 stars).
constexpr size_t kFewStars = 6;

struct Background {
  double level = 0;
  double noise = 0;
};

// The lower median of a histogram holding `total` counts.
size_t HistogramMedian(const std::vector<uint32_t>& histogram, uint64_t total) {
  const uint64_t half = (total + 1) / 2;
  uint64_t seen = 0;
  for (size_t v = 0; v < histogram.size(); ++v) {
    seen += histogram[v];
    if (seen >= half) return v;
  }
  return histogram.size() - 1;
}

// Counts of the sample values of every `step`-th pixel of every `step`-th row; four
// interleaved partial counts keep the increments of neighbouring pixels from waiting
// on each other.
template <class Sample>
std::vector<uint32_t> HistogramOf(const cv::Mat& grey, int step) {
  constexpr size_t kBins = size_t(1) << (8 * sizeof(Sample));
  constexpr size_t kWays = sizeof(Sample) == 1 ? 4 : 1;
  std::vector<uint32_t> counts(kBins * kWays, 0);
  for (int y = 0; y < grey.rows; y += step) {
    const Sample* p = grey.ptr<Sample>(y);
    int x = 0;
    if constexpr (kWays == 4) {
      for (; x + 3 * step < grey.cols; x += 4 * step) {
        ++counts[p[x]];
        ++counts[kBins + p[x + step]];
        ++counts[2 * kBins + p[x + 2 * step]];
        ++counts[3 * kBins + p[x + 3 * step]];
      }
    }
    for (; x < grey.cols; x += step) ++counts[p[x]];
  }
  for (size_t w = 1; w < kWays; ++w) {
    for (size_t v = 0; v < kBins; ++v) counts[v] += counts[w * kBins + v];
  }
  counts.resize(kBins);
  return counts;
}

// Median and scaled median absolute deviation, both from one histogram of the samples:
// of a quarter of them (every second pixel of every second row) unless the frame is
// small, which tells a sky's background and noise as well and costs a quarter.
Background BackgroundOf(const cv::Mat& grey) {
  const int step = grey.rows >= kSampledSide && grey.cols >= kSampledSide ? 2 : 1;
  const std::vector<uint32_t> histogram =
      grey.depth() == CV_16U ? HistogramOf<uint16_t>(grey, step) : HistogramOf<uint8_t>(grey, step);
  uint64_t total = 0;
  for (const uint32_t c : histogram) total += c;
  const size_t median = HistogramMedian(histogram, total);
  std::vector<uint32_t> deviations(histogram.size(), 0);
  for (size_t v = 0; v < histogram.size(); ++v) deviations[v > median ? v - median : median - v] += histogram[v];
  const double mad = double(HistogramMedian(deviations, total));
  return {double(median), std::max(1.0, kMadToSigma * mad)};
}

// A run of pixels above the threshold on one row, joined into groups (union-find over
// runs) with the runs of the row above that touch it, diagonally too.
struct Run {
  int y = 0;
  int x0 = 0;
  int x1 = 0;  // inclusive
  size_t parent = 0;
};

size_t RootOf(std::vector<Run>& runs, size_t i) {
  while (runs[i].parent != i) {
    runs[i].parent = runs[runs[i].parent].parent;
    i = runs[i].parent;
  }
  return i;
}

void Join(std::vector<Run>& runs, size_t a, size_t b) {
  a = RootOf(runs, a);
  b = RootOf(runs, b);
  if (a != b) runs[std::max(a, b)].parent = std::min(a, b);
}

// The runs of the mask's nonzero pixels, row by row, joined into 8-connected groups.
// Star masks are sparse: zero bytes are skipped eight at a time, and the work grows
// with the pixels above the threshold, not with the frame.
std::vector<Run> GroupedRuns(const cv::Mat& above) {
  std::vector<Run> runs;
  size_t previous = 0;  // first run of the row above
  for (int y = 0; y < above.rows; ++y) {
    const uint8_t* m = above.ptr<uint8_t>(y);
    const size_t first = runs.size();
    int x = 0;
    while (x < above.cols) {
      for (uint64_t word = 0; x + 8 <= above.cols; x += 8) {
        std::memcpy(&word, m + x, 8);
        if (word != 0) break;
      }
      while (x < above.cols && m[x] == 0) ++x;
      if (x == above.cols) break;
      const int start = x;
      while (x < above.cols && m[x] != 0) ++x;
      runs.push_back(Run{y, start, x - 1, runs.size()});
    }
    // Runs of the row above touching a run of this row (x ranges within one pixel).
    size_t i = previous;
    size_t j = first;
    while (i < first && j < runs.size()) {
      if (runs[i].x1 + 1 < runs[j].x0) {
        ++i;
      } else if (runs[j].x1 + 1 < runs[i].x0) {
        ++j;
      } else {
        Join(runs, i, j);
        if (runs[i].x1 < runs[j].x1) {
          ++i;
        } else {
          ++j;
        }
      }
    }
    previous = first;
  }
  return runs;
}

struct Group {
  size_t pixels = 0;
  double weight = 0;
  double sx = 0;
  double sy = 0;
};

// Each group's pixels and intensity-weighted sums (weights: samples above `floor`).
template <class Sample>
std::vector<Group> GroupsOf(const cv::Mat& grey, std::vector<Run>& runs, double floor) {
  std::vector<Group> groups(runs.size());
  for (size_t r = 0; r < runs.size(); ++r) {
    const Run& run = runs[r];
    Group& g = groups[RootOf(runs, r)];
    const Sample* p = grey.ptr<Sample>(run.y);
    g.pixels += size_t(run.x1 - run.x0 + 1);
    for (int x = run.x0; x <= run.x1; ++x) {
      const double w = double(p[x]) - floor;
      g.weight += w;
      g.sx += w * x;
      g.sy += w * run.y;
    }
  }
  return groups;
}

// A triangle of three stars: vertices named by the side they face, shortest first.
struct Triangle {
  double shortRatio = 0;   // shortest side / longest
  double middleRatio = 0;  // middle side / longest
  double longest = 0;
  bool counterClockwise = false;
  std::array<uint8_t, 3> vertex{};  // facing the shortest, middle and longest side
};

std::vector<Triangle> TrianglesOf(const std::vector<Star>& stars) {
  std::vector<Triangle> triangles;
  const size_t n = std::min(stars.size(), kTriangleStars);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      for (size_t k = j + 1; k < n; ++k) {
        const std::array<size_t, 3> v{i, j, k};
        // side s faces vertex s: side 0 joins j-k, 1 joins k-i, 2 joins i-j
        std::array<std::pair<double, size_t>, 3> sides{};
        for (size_t s = 0; s < 3; ++s) {
          const cv::Point2d d = stars[v[(s + 1) % 3]].position - stars[v[(s + 2) % 3]].position;
          sides[s] = {std::sqrt(d.dot(d)), v[s]};
        }
        std::sort(sides.begin(), sides.end());
        if (sides[2].first < kMinTriangleSide) continue;
        Triangle t;
        t.longest = sides[2].first;
        t.shortRatio = sides[0].first / t.longest;
        t.middleRatio = sides[1].first / t.longest;
        for (size_t s = 0; s < 3; ++s) t.vertex[s] = uint8_t(sides[s].second);
        const cv::Point2d a = stars[t.vertex[0]].position;
        const cv::Point2d ab = stars[t.vertex[1]].position - a;
        const cv::Point2d ac = stars[t.vertex[2]].position - a;
        t.counterClockwise = ab.cross(ac) > 0;
        triangles.push_back(t);
      }
    }
  }
  return triangles;
}

struct Pair {
  size_t frame = 0;
  size_t reference = 0;
};

// Star pairs voted for by like triangles, most votes first.
std::vector<Pair> CandidatePairs(const std::vector<Star>& frame, const std::vector<Star>& reference) {
  std::vector<Triangle> ours = TrianglesOf(frame);
  std::vector<Triangle> theirs = TrianglesOf(reference);
  const auto byMiddle = [](const Triangle& t, const Triangle& u) { return t.middleRatio < u.middleRatio; };
  std::sort(theirs.begin(), theirs.end(), byMiddle);
  const size_t nr = reference.size();
  std::vector<uint32_t> votes(frame.size() * nr, 0);
  for (const Triangle& t : ours) {
    const double tolerance = std::clamp(kSideError / t.longest, kMinShapeTolerance, kMaxShapeTolerance);
    Triangle low;
    low.middleRatio = t.middleRatio - tolerance;
    for (auto it = std::lower_bound(theirs.begin(), theirs.end(), low, byMiddle);
         it != theirs.end() && it->middleRatio <= t.middleRatio + tolerance; ++it) {
      if (it->counterClockwise != t.counterClockwise || std::abs(it->shortRatio - t.shortRatio) > tolerance) {
        continue;
      }
      const double scale = it->longest / t.longest;
      if (scale < kMinScale || scale > kMaxScale) continue;
      for (size_t s = 0; s < 3; ++s) ++votes[t.vertex[s] * nr + it->vertex[s]];
    }
  }
  std::vector<std::pair<uint32_t, Pair>> voted;
  for (size_t i = 0; i < votes.size(); ++i) {
    if (votes[i] > 0) voted.push_back({votes[i], Pair{i / nr, i % nr}});
  }
  const size_t keep = std::min(voted.size(), kMaxCandidatePairs);
  std::partial_sort(voted.begin(), voted.begin() + std::ptrdiff_t(keep), voted.end(),
                    [](const auto& p, const auto& q) { return p.first > q.first; });
  std::vector<Pair> pairs;
  for (size_t i = 0; i < keep; ++i) pairs.push_back(voted[i].second);
  return pairs;
}

// The similarity taking p0, p1 onto q0, q1 exactly.
Similarity FromTwoPairs(cv::Point2d p0, cv::Point2d p1, cv::Point2d q0, cv::Point2d q1) {
  const cv::Point2d dp = p1 - p0;
  const cv::Point2d dq = q1 - q0;
  const double n = dp.dot(dp);
  Similarity s;
  s.a = (dq.x * dp.x + dq.y * dp.y) / n;
  s.b = (dq.y * dp.x - dq.x * dp.y) / n;
  s.tx = q0.x - (s.a * p0.x - s.b * p0.y);
  s.ty = q0.y - (s.b * p0.x + s.a * p0.y);
  return s;
}

// The least-squares similarity over the pairs.
Similarity FromPairs(const std::vector<Star>& frame, const std::vector<Star>& reference, const std::vector<Pair>& pairs) {
  cv::Point2d pc;
  cv::Point2d qc;
  for (const Pair& m : pairs) {
    pc += frame[m.frame].position;
    qc += reference[m.reference].position;
  }
  pc *= 1.0 / double(pairs.size());
  qc *= 1.0 / double(pairs.size());
  double n = 0;
  double sa = 0;
  double sb = 0;
  for (const Pair& m : pairs) {
    const cv::Point2d p = frame[m.frame].position - pc;
    const cv::Point2d q = reference[m.reference].position - qc;
    n += p.dot(p);
    sa += p.x * q.x + p.y * q.y;
    sb += p.x * q.y - p.y * q.x;
  }
  Similarity s;
  s.a = sa / n;
  s.b = sb / n;
  s.tx = qc.x - (s.a * pc.x - s.b * pc.y);
  s.ty = qc.y - (s.b * pc.x + s.a * pc.y);
  return s;
}

struct Inliers {
  std::vector<Pair> pairs;
  double squares = 0;
};

// Each frame star paired with the nearest reference star within the tolerance, every
// reference star used once.
Inliers InliersOf(const Similarity& s, const std::vector<Star>& frame, const std::vector<Star>& reference) {
  Inliers in;
  std::vector<bool> taken(reference.size(), false);
  constexpr double kTolerance2 = kStarTolerance * kStarTolerance;
  for (size_t i = 0; i < frame.size(); ++i) {
    const cv::Point2d p = s.Apply(frame[i].position);
    double best = kTolerance2;
    size_t at = reference.size();
    for (size_t j = 0; j < reference.size(); ++j) {
      const cv::Point2d d = reference[j].position - p;
      const double d2 = d.dot(d);
      if (d2 < best && !taken[j]) {
        best = d2;
        at = j;
      }
    }
    if (at == reference.size()) continue;
    taken[at] = true;
    in.pairs.push_back({i, at});
    in.squares += best;
  }
  return in;
}

bool Plausible(const Similarity& s) { return s.Scale() >= kMinScale && s.Scale() <= kMaxScale; }

bool Better(const Inliers& a, const Inliers& b) {
  return a.pairs.size() > b.pairs.size() || (a.pairs.size() == b.pairs.size() && a.squares < b.squares);
}

}  // namespace
}  // namespace stars

double Similarity::Scale() const { return std::hypot(a, b); }

double Similarity::AngleDegrees() const { return std::atan2(b, a) * 180.0 / std::numbers::pi; }

std::vector<Star> FindStars(const cv::Mat& grey, size_t most) {
  CV_Assert(grey.channels() == 1 && (grey.depth() == CV_8U || grey.depth() == CV_16U));
  const stars::Background bg = stars::BackgroundOf(grey);
  // Samples are whole numbers: above the threshold is above its floor.
  const double threshold = std::floor(bg.level + stars::kThresholdNoises * bg.noise);
  cv::Mat above;
  cv::compare(grey, threshold, above, cv::CMP_GT);
  std::vector<stars::Run> runs = stars::GroupedRuns(above);
  const std::vector<stars::Group> groups = grey.depth() == CV_16U
                                               ? stars::GroupsOf<uint16_t>(grey, runs, threshold)
                                               : stars::GroupsOf<uint8_t>(grey, runs, threshold);
  std::vector<Star> found;
  for (const stars::Group& g : groups) {
    if (g.pixels >= stars::kMinStarPixels) found.push_back(Star{{g.sx / g.weight, g.sy / g.weight}, g.weight});
  }
  const size_t keep = std::min(found.size(), most);
  std::partial_sort(found.begin(), found.begin() + std::ptrdiff_t(keep), found.end(),
                    [](const Star& s, const Star& t) { return s.flux > t.flux; });
  found.resize(keep);
  return found;
}

std::optional<StarMatch> MatchStars(const std::vector<Star>& frame, const std::vector<Star>& reference) {
  using namespace stars;
  const size_t shorter = std::min(frame.size(), reference.size());
  const size_t needed = shorter < kFewStars ? 3 : std::max<size_t>(4, (shorter + 2) / 3);
  if (shorter < 3) return std::nullopt;
  const std::vector<Pair> candidates = CandidatePairs(frame, reference);
  Inliers best;
  Similarity bestModel;
  // A hypothesis matching most stars is refined below; searching on gains nothing.
  const size_t enough = std::max(needed, shorter * 3 / 4);
  for (size_t i = 0; i < candidates.size() && best.pairs.size() < enough; ++i) {
    for (size_t j = i + 1; j < candidates.size() && best.pairs.size() < enough; ++j) {
      const Pair& p = candidates[i];
      const Pair& q = candidates[j];
      if (p.frame == q.frame || p.reference == q.reference) continue;
      const Similarity s = FromTwoPairs(frame[p.frame].position, frame[q.frame].position,
                                        reference[p.reference].position, reference[q.reference].position);
      if (!Plausible(s)) continue;
      Inliers in = InliersOf(s, frame, reference);
      if (Better(in, best)) {
        best = std::move(in);
        bestModel = s;
      }
    }
  }
  if (best.pairs.size() < needed) return std::nullopt;
  for (int r = 0; r < kRefinements; ++r) {
    const Similarity refined = FromPairs(frame, reference, best.pairs);
    Inliers in = InliersOf(refined, frame, reference);
    if (in.pairs.size() < best.pairs.size()) break;
    best = std::move(in);
    bestModel = refined;
  }
  if (best.pairs.size() < needed || !Plausible(bestModel)) return std::nullopt;
  return StarMatch{bestModel, best.pairs.size(), std::sqrt(best.squares / double(best.pairs.size()))};
}

void WarpOntoReference(const cv::Mat& frame, const Similarity& toReference, cv::Mat& out) {
  cv::warpAffine(frame, out, toReference.Matrix(), frame.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
}

}  // namespace pixwork::live
