// Region intensity statistics (count, minimum, maximum, mean, both deviations) of
// 2,000 rectangles, two-point ellipses, 64-vertex polygons, fitted ellipses, discs and
// rings of 16 to 1024 pixels (radii 8 to 512) on an 8192 x 8192 picture of 24 and of 48 bits, next to OpenCV
// computing the same measures of the same regions in the same run: the grey picture
// once, then per region a mask drawn in the region's box and meanStdDev and
// minMaxLoc on the masked box. Then the area and perimeter of 100,000 polygons next
// to cv::contourArea and cv::arcLength.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "imaging/dib.h"
#include "imaging/dib_fixtures.h"
#include "poly_object.h"
#include "region_statistics.h"

namespace {

using namespace kestrix;

// Times region statistics over a fixed set of regions and the same measures made with OpenCV, then
// does the same for polygon area and perimeter. Regions, pictures, the grey matrix and the
// polygons are made on first use and shared, and both sides fetch them before their timed loops,
// so building them is not measured. One region record carries the data of all six shapes, and the
// benchmark's second argument picks which part is read. Results are summed into a total handed to
// DoNotOptimize, which keeps the work from being removed; the two totals are not compared.
constexpr int kSide = 8192;
constexpr int kRegions = 2000;

enum Shape { kRectangle, kEllipse, kPolygon, kFocal, kDisc, kRing };

struct Region {
  QPoint a, b;                 // box corners
  std::vector<QPoint> polygon;  // 64 vertices
  QPointF centre, f1, f2;       // focal ellipse
  double semiA = 0, semiB = 0, angle = 0;
  double radius = 0, inner = 0;  // disc and ring about the centre
};

const std::vector<Region>& Regions() {
  static const std::vector<Region> regions = [] {
    std::mt19937 rng(67);
    // With sizes up to 1024 and positions up to 8192 - 1025 = 7167, the far corner is at most
    // 8191, so each box lies inside the picture.
    std::uniform_int_distribution<int> size(16, 1024), pos(0, kSide - 1025);
    std::vector<Region> out(kRegions);
    for (Region& r : out) {
      const int w = size(rng), h = size(rng), x = pos(rng), y = pos(rng);
      r.a = {x, y};
      r.b = {x + w, y + h};
      const double cx = x + w / 2.0, cy = y + h / 2.0;
      for (int i = 0; i < 64; ++i) {
        const double t = 2 * std::numbers::pi * i / 64;
        const double k = 0.6 + 0.4 * std::uniform_real_distribution<double>(0, 1)(rng);
        r.polygon.emplace_back(int(cx + k * w / 2 * std::cos(t)), int(cy + k * h / 2 * std::sin(t)));
      }
      r.semiA = std::max(w, h) / 2.0;
      r.semiB = std::min(w, h) / 2.0;
      r.angle = std::uniform_real_distribution<double>(0, std::numbers::pi)(rng);
      r.centre = {cx, cy};
      // The disc takes its radius from the width alone, so one in a wide, low box can pass the
      // picture's edge: w = 1024, h = 16, y = 0 give a centre at 8 and a top at -504.
      r.radius = w / 2.0;
      r.inner = r.radius * std::uniform_real_distribution<double>(0.2, 0.9)(rng);
      // Distance from the centre to each focus. The larger half was put in semiA, so the root is
      // of a number not below zero: halves of 50 and 30 give 40.
      const double c = std::sqrt(r.semiA * r.semiA - r.semiB * r.semiB);
      r.f1 = r.centre + QPointF(c * std::cos(r.angle), c * std::sin(r.angle));
      r.f2 = r.centre - QPointF(c * std::cos(r.angle), c * std::sin(r.angle));
    }
    return out;
  }();
  return regions;
}

const Dib& Picture(int bits) {
  static Dib p24, p48;
  // Takes 24 or 48 only, since other values would share the second picture. A picture is 8192 x
  // 8192 x 3 bytes, about 201 MB, or twice that at 48 bits, and both stay in memory.
  Dib& p = bits == 24 ? p24 : p48;
  if (p.empty()) {
    p = fixtures::Blank(kSide, kSide, bits);
    fixtures::Noise(p, uint32_t(bits));
  }
  return p;
}

// The luminance picture OpenCV works on, top row first, with the same tables.
const cv::Mat& Grey(int bits) {
  static cv::Mat g24, g48;
  cv::Mat& g = bits == 24 ? g24 : g48;
  if (g.empty()) {
    const Dib& dib = Picture(bits);
    const LuminanceTables& t = BuildLuminanceTables();
    const uint8_t* bitsStart = DibGetBits(dib);
    const size_t stride = DibStride(dib);
    g.create(kSide, kSide, CV_32S);
    for (int y = 0; y < kSide; ++y) {
      const uint8_t* in = bitsStart + size_t(kSide - 1 - y) * stride;  // rows are stored bottom-up
      int32_t* row = g.ptr<int32_t>(y);
      for (int x = 0; x < kSide; ++x) {
        if (bits == 24) {
          const uint8_t* p = in + 3 * x;
          row[x] = t.red[p[2]] + t.green[p[1]] + t.blue[p[0]];
        } else {
          const uint8_t* p = in + 6 * x;
          // Each channel is two bytes, low byte first, blue before green before red: bytes 0x34,
          // 0x12 make index 0x1234. The shift binds tighter than the or.
          row[x] = t.red[p[4] | p[5] << 8] + t.green[p[2] | p[3] << 8] + t.blue[p[0] | p[1] << 8];
        }
      }
    }
  }
  return g;
}

void Ours(benchmark::State& state) {
  const int bits = int(state.range(0));
  const Shape shape = Shape(state.range(1));
  const Dib& dib = Picture(bits);
  const std::vector<Region>& regions = Regions();
  for (auto _ : state) {
    double total = 0;
    for (const Region& r : regions) {
      RegionStats s;
      switch (shape) {
        case kRectangle: RectangleRegionStats(dib, r.a, r.b, s); break;
        case kEllipse: EllipseRegionStats(dib, r.a, r.b, s); break;
        case kPolygon: PolygonRegionStats(dib, r.polygon, s); break;
        case kFocal: FocalEllipseRegionStats(dib, r.centre, r.semiA, r.f1, r.f2, s); break;
        case kDisc: DiscRegionStats(dib, r.centre, r.radius, s); break;
        case kRing: RingRegionStats(dib, r.centre, r.inner, r.radius, s); break;
      }
      total += s.mean + s.deviation + s.sampleDeviation + s.minimum + s.maximum + s.count;
    }
    benchmark::DoNotOptimize(total);
  }
}

void OpenCv(benchmark::State& state) {
  const int bits = int(state.range(0));
  const Shape shape = Shape(state.range(1));
  const std::vector<Region>& regions = Regions();
  const cv::Mat& grey = Grey(bits);
  cv::Mat asDouble;
  for (auto _ : state) {
    double total = 0;
    for (const Region& r : regions) {
      cv::Rect box(r.a.x(), r.a.y(), r.b.x() - r.a.x(), r.b.y() - r.a.y());
      if (shape == kDisc || shape == kRing) {
        // The circle's box: from centre - R to centre + R + 0.5, truncated.
        const int left = int(r.centre.x() - r.radius), top = int(r.centre.y() - r.radius);
        // A centre at 100.5 with radius 8 gives left 92 and right int(109.0) = 109, so a width of
        // 17. The cut with the picture matters because grey(box) below fails on a box that reaches
        // outside.
        box = cv::Rect(left, top, int(r.centre.x() + r.radius + 0.5) - left, int(r.centre.y() + r.radius + 0.5) - top) &
              cv::Rect(0, 0, kSide, kSide);
      } else if (shape == kFocal) {
        const int reach = int(r.semiA + 1);
        // No point of the ellipse is farther from the centre than semiA, so a square of this reach
        // serves whatever the angle, again cut to the picture.
        box = cv::Rect(int(r.centre.x()) - reach, int(r.centre.y()) - reach, 2 * reach, 2 * reach) &
              cv::Rect(0, 0, kSide, kSide);
      }
      cv::Mat mask = cv::Mat::zeros(box.size(), CV_8U);
      switch (shape) {
        case kRectangle: mask.setTo(255); break;
        case kEllipse:
          cv::ellipse(mask, cv::Point(box.width / 2, box.height / 2), cv::Size(box.width / 2, box.height / 2), 0, 0,
                      360, cv::Scalar(255), cv::FILLED);
          break;
        case kPolygon: {
          std::vector<cv::Point> pts;
          for (const QPoint& p : r.polygon) pts.emplace_back(p.x() - box.x, p.y() - box.y);
          cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{pts}, cv::Scalar(255));
          break;
        }
        case kFocal:
          // RotatedRect wants full axes and degrees, hence the doubled halves and the conversion.
          // The other side gets no angle: the foci, set from the same angle, carry it.
          cv::ellipse(mask,
                      cv::RotatedRect(cv::Point2f(float(r.centre.x() - box.x), float(r.centre.y() - box.y)),
                                      cv::Size2f(float(2 * r.semiA), float(2 * r.semiB)), float(r.angle * 180 / std::numbers::pi)),
                      cv::Scalar(255), cv::FILLED);
          break;
        case kDisc:
        case kRing: {
          // Sub-pixel centre and radius: four fractional bits.
          const cv::Point c(int(std::lround((r.centre.x() - box.x) * 16)), int(std::lround((r.centre.y() - box.y) * 16)));
          // With shift 4 OpenCV reads centre and radius in sixteenths of a pixel: a radius of 8.5
          // is passed as 136.
          cv::circle(mask, c, int(std::lround(r.radius * 16)), cv::Scalar(255), cv::FILLED, cv::LINE_8, 4);
          // The ring is the full disc with the inner one painted back to zero, so the outer must
          // be drawn first.
          if (shape == kRing) cv::circle(mask, c, int(std::lround(r.inner * 16)), cv::Scalar(0), cv::FILLED, cv::LINE_8, 4);
          break;
        }
      }
      // A view into the grey matrix, not a copy; the mask has the same size, as the calls below
      // require.
      const cv::Mat part = grey(box);
      cv::Scalar mean, deviation;
      cv::meanStdDev(part, mean, deviation, mask);
      double lo = 0, hi = 0;
      cv::minMaxLoc(part, &lo, &hi, nullptr, nullptr, mask);
      const double count = cv::countNonZero(mask);
      total += mean[0] + deviation[0] + lo + hi + count;
    }
    benchmark::DoNotOptimize(total);
  }
}

void ShapeArguments(benchmark::internal::Benchmark* b) {
  for (int bits : {24, 48}) {
    for (int shape : {kRectangle, kEllipse, kPolygon, kFocal, kDisc, kRing}) b->Args({bits, shape});
  }
  b->ArgNames({"bits", "shape"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(Ours)->Apply(ShapeArguments);
BENCHMARK(OpenCv)->Apply(ShapeArguments);

// ---- Area and perimeter of 100,000 polygons.

const std::vector<std::vector<QPoint>>& Polygons() {
  static const std::vector<std::vector<QPoint>> polygons = [] {
    std::mt19937 rng(100000);
    // Vertices are drawn independently, so edges may cross; the polygons are work to time rather
    // than sensible outlines.
    std::uniform_int_distribution<int> n(3, 64), c(0, 4000);
    std::vector<std::vector<QPoint>> out(100000);
    for (auto& p : out) {
      const int count = n(rng);
      for (int i = 0; i < count; ++i) p.emplace_back(c(rng), c(rng));
    }
    return out;
  }();
  return polygons;
}

void OursAreaPerimeter(benchmark::State& state) {
  const auto& polygons = Polygons();
  for (auto _ : state) {
    double total = 0;
    for (const auto& p : polygons) total += PolygonArea(p) + PolylineLength(p, true);
    benchmark::DoNotOptimize(total);
  }
}

void OpenCvAreaPerimeter(benchmark::State& state) {
  std::vector<std::vector<cv::Point>> contours;
  // The points are converted ahead of the timed loop, so OpenCV is not charged for the change of
  // type.
  for (const auto& p : Polygons()) {
    contours.emplace_back();
    for (const QPoint& q : p) contours.back().emplace_back(q.x(), q.y());
  }
  for (auto _ : state) {
    double total = 0;
    for (const auto& c : contours) total += cv::contourArea(c) + cv::arcLength(c, true);
    benchmark::DoNotOptimize(total);
  }
}

BENCHMARK(OursAreaPerimeter)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCvAreaPerimeter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
