// The row kernels of live focus stacking against the OpenCV steps they stand in for.
#include "pixwork/live/edf_rows.h"
#include "pixwork/live/focus_series.h"
#include "pixwork/live/live_test_support.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace {

using pixwork::live::MajorityOf5x5;
using pixwork::live::ShiftReplicated;

// The upper bound is exclusive, so 65536 and 256 cover the full range of each depth.
cv::Mat Noise(cv::Size size, int type, uint64_t seed) {
  cv::Mat m(size, type);
  cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, CV_MAT_DEPTH(type) == CV_16U ? 65536 : 256);
  return m;
}

TEST(EdfRows, ShiftReplicatedIsTheNearestWarpByTheTranslationWithRepeatedEdges) {
  const cv::Size size(37, 23);  // odd sides
  // Besides small moves, the list has shifts that leave one column (36) or one row (22) in the
  // frame, and shifts of the full width or beyond, where the result is made of repeated edge
  // pixels.
  const cv::Point shifts[] = {{0, 0},  {3, -2}, {-5, 7},  {1, 0},          {0, -1},
                              {36, 0}, {0, 22}, {-40, 3}, {2, -(23 + 5)}, {-37, 23}};
  for (const int type : {CV_8UC3, CV_16UC3, CV_8UC1}) {
    const cv::Mat src = Noise(size, type, uint64_t(type) + 1);
    for (const cv::Point& s : shifts) {
      SCOPED_TRACE(testing::Message() << "type " << type << " shift " << s);
      cv::Mat expected;
      // The matrix maps source to destination, hence the minus signs: the kernel reads at x + dx,
      // which moves the content by -dx.
      cv::warpAffine(src, expected, cv::Matx23d(1, 0, -s.x, 0, 1, -s.y), size, cv::INTER_NEAREST,
                     cv::BORDER_REPLICATE);
      // The fill value makes rows that neither band wrote stand out against the noise.
      cv::Mat moved(size, type, cv::Scalar::all(7));
      const int split = size.height / 3;  // in two bands of rows
      ShiftReplicated(src, s.x, s.y, 0, split, moved);
      ShiftReplicated(src, s.x, s.y, split, size.height, moved);
      EXPECT_EQ(cv::norm(moved, expected, cv::NORM_INF), 0);
    }
  }
}

// The 5 x 5 majority of a 0/255 map computed in bands of rows, against the box mean
// above half.
TEST(EdfRows, MajorityOf5x5InBandsIsTheBoxMeanAboveHalf) {
  // Widths below 16 use the scalar loops alone, 16 fills one vector step exactly, and 17 and 40
  // leave a remainder. In the smallest maps the window consists largely of repeated edges.
  const cv::Size sizes[] = {{1, 1}, {5, 3}, {17, 9}, {40, 33}, {16, 2}, {3, 40}};
  for (const cv::Size& size : sizes) {
    for (const double share : {0.3, 0.5, 0.7}) {
      SCOPED_TRACE(testing::Message() << size << " share " << share);
      cv::Mat uniform(size, CV_32F);
      cv::RNG(uint64_t(size.area() * 10 + int(share * 10))).fill(uniform, cv::RNG::UNIFORM, 0.0, 1.0);
      cv::Mat take = uniform < share;
      cv::Mat expected;
      cv::boxFilter(take, expected, -1, cv::Size(5, 5), cv::Point(-1, -1), true, cv::BORDER_REPLICATE);
      // Twelve set pixels average 122.4 and thirteen 132.6, so a threshold of 127 separates them
      // after rounding.
      cv::threshold(expected, expected, 127, 255, cv::THRESH_BINARY);
      cv::Mat vote(size, CV_8U, cv::Scalar(77));
      std::vector<uint8_t> counts(size_t(size.width) + 4);
      // For a height of 1 the split is 0, so the first band is empty and must write nothing. The
      // second band reuses the scratch, so leftover counts must not matter.
      const int split = size.height / 2;
      MajorityOf5x5(take, 0, split, counts.data(), vote);
      MajorityOf5x5(take, split, size.height, counts.data(), vote);
      EXPECT_EQ(cv::norm(vote, expected, cv::NORM_INF), 0);
    }
  }
}

// A frame large enough for the engine to split its passes over threads fuses to the
// same pixels on one thread and on several.
TEST(EdfRows, TheFusionDoesNotDependOnTheThreadCount) {
  const cv::Size size(640, 480);
  const pixwork_live_test::FocusSeries series = pixwork_live_test::MakeFocusSeries(
      pixwork_live_test::FocusSeriesShape{.size = size, .frames = 4}, {{0, 0}, {3, -2}, {-4, 1}, {2, 3}});
  const auto fuse = [&](int32_t mode, int threads) {
    // The thread count is global to OpenCV, so it is saved here and put back before the result is
    // returned.
    const int before = cv::getNumThreads();
    cv::setNumThreads(threads);
    win::VirtualClockScope clock;
    pixwork_live_test::Reports reports;
    void* engine = pixwork_edf_new(mode, &pixwork_live_test::Reports::OnResult, nullptr, &reports);
    pixwork_edf_start(engine);
    for (const cv::Mat& f : series.moving) {
      pixwork_live_test::HookFrame frame = pixwork_live_test::HookFrameOf(f, 8);
      // Waiting for each frame before pushing the next keeps frames from displacing one another in
      // the queue, so both runs fuse the same series.
      EXPECT_TRUE(pixwork_live_test::PushAndWait(engine, frame, reports));
    }
    // The result has to be read while the engine still exists, and the engine is deleted before
    // `reports`, which its callback writes to, goes out of scope.
    cv::Mat result = pixwork_live_test::ResultOf(engine, size.width, size.height, 3);
    pixwork_edf_delete(engine);
    cv::setNumThreads(before);
    EXPECT_EQ(reports.Counts().size(), series.moving.size());
    return result;
  };
  for (const int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    const cv::Mat one = fuse(mode, 1);
    const cv::Mat several = fuse(mode, 4);
    // Empty pictures would make the comparison below meaningless.
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(several.empty());
    EXPECT_EQ(cv::norm(one, several, cv::NORM_INF), 0);
  }
}

}  // namespace
