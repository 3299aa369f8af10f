// Live focus stacking against a synthetic focus series whose sharp picture is known
// (focus_series.h).
#include "pixwork/live/focus_series.h"
#include "pixwork/live/live_edf.h"
#include "pixwork/live/live_test_support.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace pixwork_live_test;

constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr int kFrames = 12;
// Compared area: away from the borders, where a shifted frame is filled in and the
// focus measure's reach sees that (sigma 2, on the 4x reduced frame in mode 2).
constexpr int kInner = 40;

const FocusSeries& Series() {
  // Camera shifts of the moving run, up to 6 pixels; the first frame is the reference.
  static const FocusSeries series = MakeFocusSeries(
      FocusSeriesShape{.size = cv::Size(kWidth, kHeight), .frames = kFrames},
      {{0, 0}, {3, -2}, {-5, 4}, {6, 1}, {-2, -6}, {1, 5}, {-6, -3}, {4, 6}, {-3, 2}, {5, -5}, {2, 3}, {-4, -1}});
  return series;
}

double InnerPsnr(const cv::Mat& a, const cv::Mat& b) {
  const cv::Rect inner(kInner, kInner, kWidth - 2 * kInner, kHeight - 2 * kInner);
  return cv::PSNR(a(inner), b(inner));
}

double BestFramePsnr() {
  double best = 0;
  for (const cv::Mat& f : Series().still) best = std::max(best, InnerPsnr(f, Series().sharp));
  return best;
}

// A deep frame holding the 8-bit samples shifted up to `bits` significant bits.
cv::Mat Deepened(const cv::Mat& picture, int bits) {
  cv::Mat deep;
  picture.convertTo(deep, CV_16UC3, double(1 << (bits - 8)));
  return deep;
}

struct FusedRun {
  cv::Mat result;  // top-down, 3 or 4 bytes a pixel
  std::vector<int32_t> counts;
  int32_t width = 0;
  int32_t height = 0;
};

// Pushes the frames one by one, each after the previous one's result.
FusedRun Fuse(int32_t mode, const std::vector<cv::Mat>& frames, int bits = 8) {
  win::VirtualClockScope clock;
  Reports reports;
  void* engine = pixwork_edf_new(mode, &Reports::OnResult, &Reports::OnError, &reports);
  EXPECT_NE(engine, nullptr);
  pixwork_edf_start(engine);
  for (const cv::Mat& f : frames) {
    HookFrame frame = HookFrameOf(bits > 8 ? Deepened(f, bits) : f, bits);
    PushAndWait(engine, frame, reports);
  }
  FusedRun run;
  run.result = ResultOf(engine, kWidth, kHeight, mode < 0 ? 4 : 3);
  pixwork_edf_delete(engine);
  run.counts = reports.Counts();
  run.width = reports.width;
  run.height = reports.height;
  EXPECT_TRUE(reports.Errors().empty());
  return run;
}

struct ModeCase {
  int32_t mode;
  double gainDb;  // over the best single frame
};

class LiveEdfModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(LiveEdfModes, FusesAFocusSeriesSharperThanItsBestFrameAndAlignsAMovingCamera) {
  const ModeCase c = GetParam();
  const FusedRun still = Fuse(c.mode, Series().still);
  ASSERT_FALSE(still.result.empty());
  std::vector<int32_t> oneByOne(kFrames);
  for (int i = 0; i < kFrames; ++i) oneByOne[size_t(i)] = i + 1;
  EXPECT_EQ(still.counts, oneByOne) << "each result reports the frames fused so far";
  EXPECT_EQ(still.width, kWidth);
  EXPECT_EQ(still.height, kHeight);
  const double best = BestFramePsnr();
  const double fused = InnerPsnr(still.result, Series().sharp);
  EXPECT_GE(fused, best + c.gainDb) << "best single frame " << best << " dB";

  const FusedRun moving = Fuse(c.mode, Series().moving);
  ASSERT_FALSE(moving.result.empty());
  EXPECT_EQ(moving.counts.size(), size_t(kFrames)) << "every shifted frame is aligned and fused";
  EXPECT_NEAR(InnerPsnr(moving.result, Series().sharp), fused, 0.5);
}

// Mode 1's bar holds its weights to the fourth power of the measure: they fuse this
// series 32 dB above its best frame, where the square of the measure reached 22.
INSTANTIATE_TEST_SUITE_P(Modes, LiveEdfModes,
                         ::testing::Values(ModeCase{0, 3.0}, ModeCase{1, 28.0}, ModeCase{2, 2.0}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST(LiveEdf, NegativeModesGiveThirtyTwoBitPixelsOfTheSameFusion) {
  for (const int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    const FusedRun plain = Fuse(mode, Series().still);
    const FusedRun wide = Fuse(-mode, Series().still);
    ASSERT_EQ(wide.result.type(), CV_8UC4);
    std::vector<cv::Mat> channels;
    cv::split(wide.result, channels);
    EXPECT_EQ(cv::countNonZero(channels[3]), 0) << "fourth byte 0";
    cv::Mat bgr;
    cv::merge(std::vector<cv::Mat>(channels.begin(), channels.begin() + 3), bgr);
    EXPECT_EQ(cv::norm(bgr, plain.result, cv::NORM_INF), 0.0);
  }
}

TEST(LiveEdf, DeepFramesGiveTheEightBitResultWithinOneLevel) {
  for (const int32_t mode : {0, 1, 2}) {
    const FusedRun plain = Fuse(mode, Series().still);
    for (const int bits : {12, 16}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << ", bits " << bits);
      const FusedRun deep = Fuse(mode, Series().still, bits);
      ASSERT_FALSE(deep.result.empty());
      EXPECT_LE(cv::norm(deep.result, plain.result, cv::NORM_INF), 1.0);
    }
  }
}

// A mode-0 engine that has fused the series' first frame; `before` is its result.
class AfterOneFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = pixwork_edf_new(0, &Reports::OnResult, &Reports::OnError, &reports);
    pixwork_edf_start(engine);
    HookFrame first = HookFrameOf(Series().still[0], 8);
    ASSERT_TRUE(PushAndWait(engine, first, reports));
    before = ResultOf(engine, kWidth, kHeight, 3);
  }
  win::VirtualClockScope clock;
  Reports reports;
  void* engine = nullptr;
  cv::Mat before;
};

TEST_F(AfterOneFrame, AFrameOfAnotherSceneIsNotFused) {
  cv::Mat noise(kHeight, kWidth, CV_8UC3);
  cv::RNG(5).fill(noise, cv::RNG::UNIFORM, 0, 256);
  HookFrame other = HookFrameOf(noise, 8);
  EXPECT_FALSE(PushAndWait(engine, other, reports)) << "no result for a frame that cannot be aligned";
  EXPECT_EQ(cv::norm(ResultOf(engine, kWidth, kHeight, 3), before, cv::NORM_INF), 0.0);
  HookFrame next = HookFrameOf(Series().still[1], 8);
  ASSERT_TRUE(PushAndWait(engine, next, reports));
  pixwork_edf_delete(engine);
  EXPECT_EQ(reports.Counts(), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(reports.Errors().empty());
}

TEST_F(AfterOneFrame, AnEngineThatRunsOutOfMemorySaysSoOnceAndFusesNoMore) {
  pixwork::live::FailNextEdfFrameForTest(engine);
  HookFrame second = HookFrameOf(Series().still[1], 8);
  ASSERT_TRUE(PushAndWait(engine, second, reports)) << "the error callback answers";
  EXPECT_EQ(reports.Errors(), (std::vector<int32_t>{PIXWORK_EDF_NO_MEMORY}));
  HookFrame third = HookFrameOf(Series().still[2], 8);
  EXPECT_FALSE(PushAndWait(engine, third, reports)) << "no result and no second error after the failure";
  EXPECT_EQ(cv::norm(ResultOf(engine, kWidth, kHeight, 3), before, cv::NORM_INF), 0.0) << "the last result stays";
  pixwork_edf_delete(engine);
  EXPECT_EQ(reports.Counts(), (std::vector<int32_t>{1}));
  EXPECT_EQ(reports.Errors(), (std::vector<int32_t>{PIXWORK_EDF_NO_MEMORY}));
}

}  // namespace
