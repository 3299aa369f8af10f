/*
 * Stitches synthetic scenes through pxop_stitch and checks the results. Crops cuts overlapping
 * strips whose place in the scene is known, while TurnedViews renders what a turning camera would
 * see. Stitch makes the call with fixed confidences and strengths and hands back an owning
 * pointer. ProgressLog and Record collect the reports and can set the cancel flag from inside a
 * chosen one, which the cancellation test relies on.
 */
#include "pixwork/pixwork.h"
#include "pixwork/pixwork_test_pictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using pixwork_test::Dib;

struct FreeBlock {
  void operator()(BITMAPINFOHEADER* p) const { std::free(p); }
};
using Block = std::unique_ptr<BITMAPINFOHEADER, FreeBlock>;

// Three crops of the whole height, each overlapping the next by 40 % of its width.
std::vector<Dib> Crops(const cv::Mat& scene) {
  // Three strips at steps of 0.6 of their width span 2.2 widths. For 2000 columns the width is 909
  // and the step 545, so the strips start at 0, 545 and 1090, and the last stops one column short
  // of the right edge.
  const int w = int(std::lround(scene.cols / 2.2));
  const int step = int(std::lround(w * 0.6));
  std::vector<Dib> crops;
  for (int i = 0; i < 3; ++i) {
    const int x = std::min(i * step, scene.cols - w);
    cv::Mat stored;
    // The DIB stores its rows bottom-up, so the crop is turned over first.
    cv::flip(scene(cv::Rect(x, 0, w, scene.rows)), stored, 0);
    crops.push_back(pixwork_test::DibOf(stored, 24));
  }
  return crops;
}

// Three views of a flat scene from a camera turning about its centre (focal length
// 500 pixels, 25 degrees apart), as a panorama is shot.
std::vector<Dib> TurnedViews(const cv::Mat& scene) {
  constexpr double kFocal = 500;
  const cv::Size view(480, 360);
  const cv::Matx33d inner(kFocal, 0, view.width / 2.0, 0, kFocal, view.height / 2.0, 0, 0, 1);
  const cv::Matx33d outer(kFocal, 0, scene.cols / 2.0, 0, kFocal, scene.rows / 2.0, 0, 0, 1);
  std::vector<Dib> views;
  for (const double yaw : {-0.45, 0.0, 0.45}) {
    const cv::Matx33d turn(std::cos(yaw), 0, std::sin(yaw), 0, 1, 0, -std::sin(yaw), 0, std::cos(yaw));
    // Takes a view pixel to its ray, turns the ray and projects it onto the scene;
    // WARP_INVERSE_MAP expects just this direction, from destination to source. At focal length
    // 500 a 480-pixel view spans about 51 degrees, so a turn of 0.45 radians (26 degrees) leaves
    // neighbours about half in common.
    const cv::Matx33d toScene = outer * turn * inner.inv();
    cv::Mat picture;
    cv::warpPerspective(scene, picture, cv::Mat(toScene), view, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_REFLECT_101);
    cv::flip(picture, picture, 0);
    views.push_back(pixwork_test::DibOf(picture, 24));
  }
  return views;
}

// The pointers borrow from dibs, which must outlive them.
std::vector<const BITMAPINFOHEADER*> Pointers(const std::vector<Dib>& dibs) {
  std::vector<const BITMAPINFOHEADER*> p;
  for (const Dib& d : dibs) p.push_back(d.header());
  return p;
}

struct Options {
  int warp = 0;
  int seam = 1;
  int exposure = 0;
  int bundle = 0;
  int direction = 2;
};

struct ProgressLog {
  std::vector<int> values;
  int cancelAtCall = 0;  // 1-based; 0: never
  std::atomic<int>* flag = nullptr;
};

// The flag is set while Reach is still waiting for this callback, so its second flag check ends
// the stitch at that same report.
void Record(void* context, int percent) {
  auto* log = static_cast<ProgressLog*>(context);
  log->values.push_back(percent);
  if (log->flag != nullptr && int(log->values.size()) == log->cancelAtCall) log->flag->store(1);
}

Block Stitch(const std::vector<Dib>& crops, const Options& o, ProgressLog* log = nullptr,
             const std::atomic<int>* cancel = nullptr) {
  const auto pointers = Pointers(crops);
  return Block(pxop_stitch(o.warp, 0, o.seam, o.exposure, o.bundle, 30, 50, 50, 50, pointers.data(),
                           int(pointers.size()), o.direction, log != nullptr ? Record : nullptr, log, cancel));
}

cv::Mat PictureOf(BITMAPINFOHEADER* b) {
  pixwork::DibView v;
  EXPECT_EQ(pixwork::ViewOf(b, pixwork::kForm24, v), pixwork::kDone);
  cv::Mat top;
  cv::flip(v.rows, top, 0);
  return top;
}

TEST(PixworkStitch, OverlappingCropsStitchBackIntoTheScene) {
  const cv::Mat scene = pixwork_test::Scene(2000, 800, 17);
  const std::vector<Dib> crops = Crops(scene);
  Block result = Stitch(crops, Options{});
  ASSERT_NE(result, nullptr);
  EXPECT_NEAR(result->biWidth, 2000, 40);
  const cv::Mat stitched = PictureOf(result.get());

  // Compare away from the overlaps: each region is found in the result by phase
  // correlation (the result may be a fraction of a percent larger than the scene).
  cv::Mat truth;
  cv::cvtColor(scene, truth, cv::COLOR_BGR2GRAY);
  truth.convertTo(truth, CV_32F);
  // A canvas of the scene's size lets the same rectangles fit both pictures, whether the result
  // came out larger or smaller.
  cv::Mat canvas(scene.size(), CV_8UC3, cv::Scalar::all(0));
  const cv::Rect common(0, 0, std::min(scene.cols, stitched.cols), std::min(scene.rows, stitched.rows));
  stitched(common).copyTo(canvas(common));
  const int w = int(std::lround(2000 / 2.2));
  const int step = int(std::lround(w * 0.6));
  // Columns seen by one strip only. With w = 909 and step = 545 the regions run from 60 to 485,
  // 949 to 1050 and 1494 to 1940, clear of the overlaps at 545 to 909 and 1090 to 1454.
  const cv::Rect alone[] = {cv::Rect(60, 60, step - 120, 680), cv::Rect(w + 40, 60, 2 * step - w - 80, 680),
                            cv::Rect(step + w + 40, 60, 2000 - step - w - 100, 680)};
  for (const cv::Rect& r : alone) {
    cv::Mat seen;
    cv::cvtColor(canvas(r), seen, cv::COLOR_BGR2GRAY);
    seen.convertTo(seen, CV_32F);
    const cv::Point2d shift = cv::phaseCorrelate(truth(r), seen);
    SCOPED_TRACE(testing::Message() << r << " shift " << shift);
    ASSERT_LT(std::hypot(shift.x, shift.y), 20.0);
    // Moves the region's measured position to the origin: with r.x = 60 and a shift of 3, canvas
    // column 63 becomes column 0, which lines up with scene(r).
    const cv::Mat back = (cv::Mat_<double>(2, 3) << 1, 0, -shift.x - r.x, 0, 1, -shift.y - r.y);
    cv::Mat registered;
    cv::warpAffine(canvas, registered, back, r.size(), cv::INTER_LINEAR);
    EXPECT_GE(cv::PSNR(registered, scene(r)), 30.0);
  }
}

TEST(PixworkStitch, EveryOptionProducesAPicture) {
  const std::vector<Dib> crops = TurnedViews(pixwork_test::Scene(1400, 600, 5));
  struct Case {
    const char* name;
    Options options;
  };
  std::vector<Case> cases;
  const char* warps[] = {"plane", "cylindrical", "spherical", "fisheye", "stereographic", "mercator",
                         "transverse mercator"};
  for (int w = 0; w <= 6; ++w) cases.push_back({warps[w], Options{.warp = w}});
  const char* seams[] = {"no seam", "voronoi", "graph cut colour", "graph cut gradient"};
  for (int s = 0; s <= 3; ++s) cases.push_back({seams[s], Options{.seam = s}});
  cases.push_back({"no compensation", Options{.exposure = 0}});
  cases.push_back({"gain", Options{.exposure = 1}});
  cases.push_back({"blocks gain", Options{.exposure = 2}});
  cases.push_back({"ray adjuster", Options{.bundle = 0}});
  cases.push_back({"reprojection adjuster", Options{.bundle = 1}});
  cases.push_back({"horizontal wave correction", Options{.direction = 0}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block result = Stitch(crops, c.options);
    ASSERT_NE(result, nullptr);
    // A result no wider than one view would mean that nothing was joined.
    EXPECT_GT(result->biWidth, crops[0].header()->biWidth);
  }
}

TEST(PixworkStitch, ProgressRisesToOneHundredThroughEveryPicture) {
  const std::vector<Dib> crops = TurnedViews(pixwork_test::Scene(1400, 600, 6));
  ProgressLog log;
  Block result = Stitch(crops, Options{}, &log);
  ASSERT_NE(result, nullptr);
  ASSERT_FALSE(log.values.empty());
  EXPECT_TRUE(std::is_sorted(log.values.begin(), log.values.end()));
  EXPECT_EQ(log.values.back(), 100);
  // The composition loop ends at 97, so 100 can come only from the last checkpoint in pxop_stitch.
  EXPECT_EQ(std::count(log.values.begin(), log.values.end(), 100), 1);
  // Five per-picture loops of three pictures, plus the stages between them.
  EXPECT_GE(log.values.size(), size_t(5 * 3 + 5));
}

TEST(PixworkStitch, ACancelledCallEndsWithNullAtTheNextCheckpoint) {
  const std::vector<Dib> crops = TurnedViews(pixwork_test::Scene(1400, 600, 6));
  ProgressLog full;
  ASSERT_NE(Stitch(crops, Options{}, &full), nullptr);
  const int calls = int(full.values.size());
  ASSERT_GT(calls, 3);

  // With the flag set before the call, the first checkpoint throws before it reports anything.
  std::atomic<int> before{1};
  ProgressLog none;
  EXPECT_EQ(Stitch(crops, Options{}, &none, &before), nullptr);
  EXPECT_EQ(std::count(none.values.begin(), none.values.end(), 100), 0);

  // Cancels at the first report, at one halfway and at the last one before 100. The count from the
  // full run serves here because pxop_stitch starts its random generator from a fixed state.
  for (const int at : {1, calls / 2, calls - 1}) {
    SCOPED_TRACE(at);
    std::atomic<int> flag{0};
    ProgressLog log;
    log.cancelAtCall = at;
    log.flag = &flag;
    EXPECT_EQ(Stitch(crops, Options{}, &log, &flag), nullptr);
    EXPECT_LE(int(log.values.size()), at + 1);
    EXPECT_EQ(std::count(log.values.begin(), log.values.end(), 100), 0);
  }
}

TEST(PixworkStitch, PicturesThatDoNotConnectGiveNull) {
  std::vector<Dib> unrelated;
  for (uint64_t seed : {1, 2, 3}) {
    cv::Mat noise(300, 400, CV_8UC3);
    cv::RNG(seed).fill(noise, cv::RNG::UNIFORM, 0, 256);
    unrelated.push_back(pixwork_test::DibOf(noise, 24));
  }
  EXPECT_EQ(Stitch(unrelated, Options{}), nullptr);
  // A single picture is turned away by the count check, before any features are computed.
  const std::vector<Dib> one = {pixwork_test::DibOf(pixwork_test::Scene(200, 100, 1), 24)};
  EXPECT_EQ(Stitch(one, Options{}), nullptr);
}

}  // namespace
