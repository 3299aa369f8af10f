// The segmentation calls on a 4096 x 3072 24-bit picture with 5,000 discs and ellipses,
// each next to the OpenCV calls it stands on, in the same run on the same picture. Goal
// for every pair: pixwork within 1.2 x the peer's time (reported, not asserted).
// scikit-image's label + regionprops on the same picture (as PNG, its own time taken
// inside the script) is printed first, with the agreement figures.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

namespace {

// Times segmentation calls one by one, each beside equivalent work built from OpenCV calls, on one
// generated picture. main first prints a one-off comparison with an external script, then Register
// prepares the inputs and hands closures to Timed; the timed work starts only after Register has
// returned, so the closures hold fixtures, contours and points through shared_ptr. Apart from the
// two whole-segmentation pairs, the pixwork timings share one fixture that is segmented
// beforehand, and its block and objects carry over from one benchmark to the next.
constexpr int kWidth = 4096, kHeight = 3072;

// Dark grey with 5,000 bright red discs and ellipses (some touch), top-down BGR.
const cv::Mat& Shapes() {
  // Built on the first call and then shared by both sides of each pair, so anything that draws
  // must clone it first.
  static const cv::Mat picture = [] {
    cv::Mat m(kHeight, kWidth, CV_8UC3, cv::Scalar(40, 40, 40));
    // The fixed seed makes every run of one build draw the same shapes. Half-axes come out as 4 to
    // 17 pixels, and centres may lie near an edge, so some shapes are cut off by it.
    std::mt19937 rng(5);
    for (int i = 0; i < 5000; ++i) {
      const cv::Point centre(int(rng() % kWidth), int(rng() % kHeight));
      const cv::Size axes(4 + int(rng() % 14), 4 + int(rng() % 14));
      cv::ellipse(m, centre, axes, double(rng() % 180), 0, 360, cv::Scalar(60, 60, 230), cv::FILLED, cv::LINE_8);
    }
    return m;
  }();
  return picture;
}

std::vector<uint8_t> DibOf(const cv::Mat& topDown) {
  BITMAPINFOHEADER h = dib_layout::MakeHeader(topDown.cols, topDown.rows, 24);
  std::vector<uint8_t> block(size_t(dib_layout::LayoutOf(h).blockSize));
  std::memcpy(block.data(), &h, sizeof h);
  pixwork::DibView v;
  pixwork::ViewOf(reinterpret_cast<BITMAPINFOHEADER*>(block.data()), pixwork::kForm24, v);
  // Code 0 reverses the row order of the top-down source. The pixels reach block only because
  // v.rows already has the source's size and type; otherwise cv::flip would allocate a new buffer
  // and block would keep its zeros.
  cv::flip(topDown, v.rows, 0);
  return block;
}

// The pointer is good only while the vector lives and is not resized.
BITMAPINFOHEADER* Header(std::vector<uint8_t>& b) { return reinterpret_cast<BITMAPINFOHEADER*>(b.data()); }

// The closure is copied into the registered benchmark, so work must be copyable. Three fixed
// iterations run without any reset between them, and elapsed time counts rather than the calling
// thread's CPU time.
void Timed(const std::string& name, std::function<void()> work) {
  benchmark::RegisterBenchmark(name.c_str(), [work](benchmark::State& state) {
    for (auto _ : state) work();
  })->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}

constexpr double kLargest = 3.4028234663852886e38;
// The bounds 200-255, 0-100, 0-100 appear again in the script's arguments and, in BGR order, in
// the cv::inRange calls. Change them together, or the two sides segment different objects.
const SegmClassParam kRgb{1, 0, 200, 255, 0, 100, 0, 100, 0, 0, nullptr};
const SegmClassParam kOtsu{1, 5, 0, 0, 0, 0, 0, 0, 0, 0, nullptr};
const SegmClassParam kWatershed{1, 3, 0, 0, 0, 0, 0, 0, 0, 0, nullptr};
const SegmClassLimits kLimits{0, 255, 0, 0, kLargest, 0, kLargest, 0, 0, 0};

// ---- peers ----

struct PeerObjects {
  // One entry per PeerClass call, in call order; each entry is that class's list of outlines.
  std::vector<std::vector<std::vector<cv::Point>>> contours;
};

cv::Mat Grey(const cv::Mat& bgr) {
  cv::Mat g;
  cv::cvtColor(bgr, g, cv::COLOR_BGR2GRAY);
  return g;
}

// One class's objects: the mask, components with their measures, the outer contours.
void PeerClass(const cv::Mat& mask, bool split, PeerObjects& out) {
  cv::Mat labels, stats, centroids;
  cv::Mat m = mask;
  if (split) {
    cv::Mat dist, peaks, markers;
    cv::distanceTransform(mask, dist, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    cv::dilate(dist, peaks, cv::Mat());
    // A pixel is a seed where its distance equals the largest in its 3 x 3 neighbourhood. The
    // second test drops the background, where 0 also equals its neighbourhood's maximum.
    cv::Mat seeds = (dist >= peaks) & (dist > 0.5);
    cv::connectedComponents(seeds, markers, 8, CV_32S);
    cv::Mat image;
    // cv::watershed accepts only a three-channel 8-bit image, so the mask is widened first.
    cv::cvtColor(mask, image, cv::COLOR_GRAY2BGR);
    cv::watershed(image, markers);
    m = markers > 0;
  }
  // The labels and measures are thrown away; the call is here so that the peer's time includes
  // measuring the objects.
  cv::connectedComponentsWithStats(m, labels, stats, centroids, 8, CV_32S);
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(m, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  out.contours.push_back(std::move(contours));
}

cv::Mat PeerPro(const cv::Mat& bgr, bool scene1) {
  PeerObjects objects;
  cv::Mat rgbMask, otsuMask;
  // Both bounds are inclusive and in BGR order: a shape's (60, 60, 230) passes, the background's
  // (40, 40, 40) fails on red.
  cv::inRange(bgr, cv::Scalar(0, 0, 200), cv::Scalar(100, 100, 255), rgbMask);
  PeerClass(rgbMask, scene1, objects);
  const cv::Mat g = Grey(bgr);
  // With THRESH_OTSU the given threshold 0 is ignored and one is computed from the histogram. Here
  // it has to separate background grey 40 from shape grey 111.
  cv::threshold(g, otsuMask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  PeerClass(otsuMask, scene1, objects);
  // The third class reuses the grey mask and always splits; the second splits only in scene 1.
  PeerClass(otsuMask, true, objects);
  cv::Mat shown = bgr.clone();
  for (const auto& c : objects.contours) cv::drawContours(shown, c, -1, cv::Scalar(0, 255, 0), 1, cv::LINE_4);
  return shown;
}

// ---- scikit-image beside the engine ----

void PrintScikitImage() {
  const std::string png = "/tmp/segm_bench_shapes.png", json = "/tmp/segm_bench_shapes.json";
  cv::imwrite(png, Shapes());
  const std::string command = std::string(SEGM_PYTHON) + " " + SEGM_ORACLE + " label " + png + " " + json +
                              " 200 255 0 100 0 100 2>/dev/null";
  // A failed script costs only this comparison; main goes on to the benchmarks.
  if (std::system(command.c_str()) != 0) {
    std::printf("scikit-image: did not run (python3-skimage)\n");
    return;
  }
  std::ifstream in(json);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The oracle's figures without a JSON parser: the object count, the area sum and the
  // perimeter sum, and its own time.
  size_t count = 0;
  double area = 0, perimeter = 0, seconds = 0;
  // The key is matched with its opening quote, so a longer name ending in area does not count. The
  // number starts 8 characters on, and atof stops at the first character that cannot belong to it.
  for (size_t at = text.find("\"area\": "); at != std::string::npos; at = text.find("\"area\": ", at + 1)) {
    ++count;
    area += std::atof(text.c_str() + at + 8);
  }
  for (size_t at = text.find("\"perimeter\": "); at != std::string::npos; at = text.find("\"perimeter\": ", at + 1))
    perimeter += std::atof(text.c_str() + at + 13);
  if (const size_t at = text.find("\"seconds\": "); at != std::string::npos) seconds = std::atof(text.c_str() + at + 11);

  std::vector<uint8_t> block = DibOf(Shapes());
  const int32_t options[4] = {0, 0, 0, 0};
  void* segm = pxop_segm_init(Header(block), options);
  pxop_segm_pro(segm, Header(block), 1, &kRgb, &kLimits);
  SegmObject* objects = nullptr;
  double total = 0;
  // The call hands over an array that the caller releases with std::free, here after the sums are
  // taken.
  const int n = pxop_segm_result(segm, &total, &objects);
  double ourArea = 0, ourPerimeter = 0;
  for (int i = 0; i < n; ++i) ourArea += objects[i].area, ourPerimeter += objects[i].perimeter;
  std::free(objects);
  pxop_segm_fini(segm);
  // -1 marks differing object counts, and a perimeter sum of 0 prints the ratio as 0 instead of
  // dividing by it.
  std::printf("scikit-image label + regionprops: %.1f ms; objects %zu (pixwork %d), mean absolute area difference "
              "%.3f, perimeter ratio %.4f\n",
              seconds * 1000, count, n, count == size_t(n) ? std::abs(area - ourArea) / double(n) : -1.0,
              perimeter > 0 ? ourPerimeter / perimeter : 0.0);
}

// Owns the handle together with its picture block. Share it by pointer: a copied Fixture would
// pass the same handle to pxop_segm_fini twice.
struct Fixture {
  std::vector<uint8_t> block;
  void* segm = nullptr;
  explicit Fixture(int scene) : block(DibOf(Shapes())) {
    const int32_t options[4] = {scene, 0, 0, 0};
    segm = pxop_segm_init(Header(block), options);
  }
  ~Fixture() { pxop_segm_fini(segm); }
};

void Register() {
  const SegmClassParam three[] = {kRgb, kOtsu, kWatershed};
  const SegmClassLimits limits[] = {kLimits, kLimits, kLimits};
  for (int scene : {0, 1}) {
    auto f = std::make_shared<Fixture>(scene);
    Timed("pixwork/segm_pro/scene" + std::to_string(scene),
          [f, three, limits] { pxop_segm_pro(f->segm, Header(f->block), 3, three, limits); });
    Timed("opencv/segm_pro/scene" + std::to_string(scene), [scene] { benchmark::DoNotOptimize(PeerPro(Shapes(), scene == 1).data); });
  }
  auto f = std::make_shared<Fixture>(0);
  // Runs once, untimed, so that the calls registered below find a segmented picture.
  pxop_segm_pro(f->segm, Header(f->block), 3, three, limits);
  Timed("pixwork/segm_render", [f] { pxop_segm_render(f->segm, Header(f->block), &kRgb, &kLimits); });
  // Thresholding, components and outlines are redone in every iteration; the outimg peer below
  // only draws outlines found beforehand.
  Timed("opencv/segm_render", [] {
    PeerObjects o;
    cv::Mat mask;
    cv::inRange(Shapes(), cv::Scalar(0, 0, 200), cv::Scalar(100, 100, 255), mask);
    PeerClass(mask, false, o);
    cv::Mat shown = Shapes().clone();
    cv::drawContours(shown, o.contours[0], -1, cv::Scalar(0, 255, 0), 1, cv::LINE_4);
    benchmark::DoNotOptimize(shown.data);
  });
  // The stored contours of the peer's objects, drawn again and blended.
  auto stored = std::make_shared<PeerObjects>();
  {
    cv::Mat mask;
    cv::inRange(Shapes(), cv::Scalar(0, 0, 200), cv::Scalar(100, 100, 255), mask);
    PeerClass(mask, false, *stored);
  }
  Timed("pixwork/segm_outimg", [f] { pxop_segm_outimg(f->segm, Header(f->block)); });
  Timed("opencv/segm_outimg", [stored] {
    cv::Mat shown = Shapes().clone(), overlay = Shapes().clone();
    cv::drawContours(overlay, stored->contours[0], -1, cv::Scalar(0, 255, 0), cv::FILLED);
    // Outside the objects both inputs are equal and the pixel keeps its value; inside, (60, 60,
    // 230) mixed with green gives blue 30 and red 115.
    cv::addWeighted(shown, 0.5, overlay, 0.5, 0, shown);
    benchmark::DoNotOptimize(shown.data);
  });
  Timed("pixwork/segm_inimg", [f] { pxop_segm_inimg(f->segm, Header(f->block)); });
  Timed("opencv/segm_inimg", [] {
    cv::Mat copy(kHeight, kWidth, CV_8UC3);
    Shapes().copyTo(copy);
    benchmark::DoNotOptimize(copy.data);
  });
  auto bins = std::make_shared<std::vector<uint32_t>>(3 * 256);
  Timed("pixwork/segm_histogram_rgb", [f, bins] {
    int32_t upper[3];
    pxop_segm_histogram_rgb(f->segm, bins->data(), upper);
  });
  const auto peerHistogram = [](const cv::Mat& m) {
    const int channels[] = {0}, sizes[] = {256};
    // The upper end is exclusive, so 256 is needed for value 255 to be counted.
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    std::vector<cv::Mat> planes;
    cv::split(m, planes);
    for (const cv::Mat& p : planes) {
      cv::Mat h;
      cv::calcHist(&p, 1, channels, cv::Mat(), h, 1, sizes, ranges);
      benchmark::DoNotOptimize(h.data);
    }
  };
  Timed("opencv/segm_histogram_rgb", [peerHistogram] { peerHistogram(Shapes()); });
  Timed("pixwork/segm_histogram_hsv", [f, bins] {
    int32_t upper[3];
    pxop_segm_histogram_hsv(f->segm, bins->data(), upper);
  });
  Timed("opencv/segm_histogram_hsv", [peerHistogram] {
    cv::Mat hsv;
    // The FULL variant spreads hue over the whole byte instead of 0 to 179, which suits the 256
    // bins.
    cv::cvtColor(Shapes(), hsv, cv::COLOR_BGR2HSV_FULL);
    peerHistogram(hsv);
  });
  auto points = std::make_shared<std::vector<cv::Point>>();
  // The same generator goes on to make the line ends below, so changing the number of points
  // changes the lines too.
  std::mt19937 rng(3);
  for (int i = 0; i < 10000; ++i) points->push_back({int(rng() % kWidth), int(rng() % kHeight)});
  Timed("pixwork/segm_pos/5x5/10000", [f, points] {
    int32_t v[3];
    for (const cv::Point& p : *points) pxop_segm_pos(f->segm, 1, p.x, p.y, 2, v);
  });
  Timed("opencv/segm_pos/5x5/10000", [points] {
    const cv::Rect all(0, 0, kWidth, kHeight);
    // The intersection clips windows at the border, where cv::Mat would otherwise throw: point (0,
    // 0) leaves a 3 x 3 window.
    for (const cv::Point& p : *points) benchmark::DoNotOptimize(cv::mean(Shapes()(cv::Rect(p.x - 2, p.y - 2, 5, 5) & all))[0]);
  });
  Timed("pixwork/segm_result", [f] {
    SegmObject* objects = nullptr;
    double total = 0;
    pxop_segm_result(f->segm, &total, &objects);
    std::free(objects);
  });
  SegmObject* probe = nullptr;
  double total = 0;
  // Called only for the record count, which sizes the memcpy peer.
  const size_t records = size_t(pxop_segm_result(f->segm, &total, &probe));
  std::free(probe);
  Timed("opencv/segm_result(memcpy)", [records] {
    // Allocating and zeroing both arrays is part of the measured time.
    std::vector<SegmObject> from(records), to(records);
    std::memcpy(to.data(), from.data(), records * sizeof(SegmObject));
    benchmark::DoNotOptimize(to.data());
  });
  auto lines = std::make_shared<std::vector<std::pair<cv::Point, cv::Point>>>();
  for (int i = 0; i < 1000; ++i)
    lines->push_back({{int(rng() % kWidth), int(rng() % kHeight)}, {int(rng() % kWidth), int(rng() % kHeight)}});
  Timed("pixwork/line/1000", [f, lines] {
    for (const auto& [a, b] : *lines) pxop_line(Header(f->block), a.x, a.y, b.x, b.y, 0, 0, 0);
  });
  // Cloned outside the timing; each iteration draws the same lines over the previous ones.
  auto canvas = std::make_shared<cv::Mat>(Shapes().clone());
  Timed("opencv/line/1000", [canvas, lines] {
    for (const auto& [a, b] : *lines) cv::line(*canvas, a, b, cv::Scalar(0, 0, 0), 1, cv::LINE_8);
  });
}

}  // namespace

int main(int argc, char** argv) {
  pxop_init(nullptr, nullptr, 0);
  PrintScikitImage();
  // Does its own segmentation during set-up, even if a command-line filter later selects no
  // benchmark.
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
