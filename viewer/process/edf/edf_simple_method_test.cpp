// The simple method on the calling thread: its knee and window, the weighted mean, the
// frames the matcher refuses, its progress points and its cancellation.
#include "edf_methods.h"
#include "edf_simple_method.h"
#include "edf_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using edf_test::Call;
using edf_test::CallbackLog;
using edf_test::Rows;

// One run of edf_align_fuse with its own running flag and recorder.
struct SimpleRun {
  explicit SimpleRun(EdfPixworkCalls calls) : calls(calls) {}

  bool Fuse(const std::vector<Rows>& frames, int32_t width, int32_t height, int32_t span = 100) {
    output.assign(EdfStride(width) * size_t(height), 0xEE);
    EdfReport report(CallbackLog::Callback, log.User());
    EdfRun run{running, report, calls};
    run.watch = watch;
    run.watch_context = this;
    const auto pointers = edf_test::Pointers(frames);
    return edf_align_fuse(pointers.data(), int32_t(frames.size()), width, height, output.data(), run, span);
  }

  std::vector<int32_t> Progress() const {
    std::vector<int32_t> p;
    for (const Call& c : log.Calls()) {
      if (c.code >= 0 && c.code <= 100 && c.first == 0) p.push_back(c.code);
    }
    return p;
  }

  std::atomic<int32_t> running{1};
  EdfPixworkCalls calls;
  CallbackLog log;
  Rows output;
  void (*watch)(EdfStage, void*) = nullptr;
};

EdfPixworkCalls RealCalls() { return edf_pixwork_calls(); }
EdfPixworkCalls AcceptingCalls() { return {RealCalls().entropy, edf_test::AcceptAsItIs}; }

uint8_t At(const Rows& rows, int32_t width, int x, int y, int channel) {
  return rows[size_t(y) * EdfStride(width) + 3 * size_t(x) + size_t(channel)];
}

TEST(EdfSimpleMethod, TheKneeSoftensOnlyTheTopOfTheRange) {
  const struct {
    int32_t in, out;
  } cases[] = {{0, 0}, {100, 100}, {191, 191}, {192, 191}, {200, 198}, {254, 246}, {255, 247}};
  for (const auto& c : cases) EXPECT_EQ(EdfKnee(c.in), c.out) << c.in;
}

TEST(EdfSimpleMethod, TheWindowIsOneAtTheHighestFrequenciesAndAboutAHalfAtTheLowest) {
  const int32_t width = 1024, height = 768;
  std::vector<float> window(size_t(width) * height);
  EdfFillHighBoostWindow(width, height, window.data());
  auto at = [&](int r, int c) { return window[size_t(r) * width + size_t(c)]; };
  EXPECT_NEAR(at(height / 2, width / 2), 1.0f, 1e-6f);
  EXPECT_NEAR(at(0, 0), 0.4775f, 0.001f);
  for (const auto& [r, c] : {std::pair{0, width - 1}, std::pair{height - 1, 0}, std::pair{height - 1, width - 1}}) {
    EXPECT_NEAR(at(r, c), 0.4775f, 0.005f) << r << "," << c;
  }
  // Inside the threshold circle (distance below 0.65 of the half diagonal) nothing is cut.
  EXPECT_FLOAT_EQ(at(height / 2 + 100, width / 2 + 100), 1.0f);
  for (float w : window) ASSERT_TRUE(w >= 0.4f && w <= 1.0f) << w;
}

// Without detail every weight is 0, becomes 1, and each pixel is the plain mean of the
// knee-mapped frames (the final sharpening keeps a flat picture as it is). The
// matcher would find nothing to align on flat frames, so this run accepts them all.
TEST(EdfSimpleMethod, APixelWithoutDetailIsThePlainMeanOfTheFrames) {
  const struct {
    const char* name;
    std::vector<std::array<int, 3>> frames;  // B, G, R of each flat frame
    std::array<int, 3> mean;
  } cases[] = {
      {"below the knee", {{10, 100, 60}, {30, 140, 20}, {50, 60, 100}}, {30, 100, 60}},
      {"saturated values count as 247", {{255, 191, 255}, {255, 191, 255}}, {247, 191, 247}},
      {"mixed", {{250, 255, 0}, {200, 191, 0}, {255, 0, 3}}, {229, 146, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Rows> frames;
    for (const auto& f : c.frames) frames.push_back(edf_test::Flat(40, 30, f[0], f[1], f[2]));
    SimpleRun run(AcceptingCalls());
    ASSERT_TRUE(run.Fuse(frames, 40, 30));
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(At(run.output, 40, x, y, ch), c.mean[size_t(ch)]) << x << "," << y;
      }
    }
  }
}

TEST(EdfSimpleMethod, ARunWithoutAMatchedFrameEndsWithNoMatch) {
  const Rows texture = edf_test::Texture(64, 48);
  const struct {
    const char* name;
    size_t frames;
    EdfPixworkCalls calls;
  } cases[] = {
      {"a single frame", 1, RealCalls()},
      {"every frame after the reference refused", 4, {RealCalls().entropy, edf_test::RefuseEvery}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimpleRun run(c.calls);
    EXPECT_FALSE(run.Fuse(std::vector<Rows>(c.frames, texture), 64, 48));
    EXPECT_EQ(run.log.Finals(), 1);
    EXPECT_EQ(run.log.Last().code, kEdfNoMatch);
    EXPECT_EQ(run.output, Rows(run.output.size(), 0xEE));
  }
}

// A frame the matcher refuses adds nothing: the result is that of the series without it.
TEST(EdfSimpleMethod, AFrameTheMatcherRefusesIsLeftOut) {
  const Rows sharp = edf_test::Texture(64, 48, 3);
  const std::vector<Rows> kept = {sharp, edf_test::Blurred(sharp, 64, 48, 1)};
  std::vector<Rows> with_stranger = kept;
  with_stranger.push_back(edf_test::Texture(64, 48, 99));
  static const uint8_t* stranger;
  stranger = with_stranger[2].data();
  const EdfPixworkCalls refuse_stranger{RealCalls().entropy, [](uint8_t* frame, const uint8_t*, int width, int height) {
    return std::equal(frame, frame + EdfStride(width) * size_t(height), stranger) ? -1 : 0;
  }};
  SimpleRun without(AcceptingCalls());
  SimpleRun with(refuse_stranger);
  ASSERT_TRUE(without.Fuse(kept, 64, 48));
  ASSERT_TRUE(with.Fuse(with_stranger, 64, 48));
  EXPECT_EQ(with.output, without.output);
  EXPECT_NE(with.output, sharp);
}

// Points 100, then 300k + 200, 300k + 300, 300k + 400 per frame, then 100 percent.
TEST(EdfSimpleMethod, ProgressFollowsThePointsOfItsSpan) {
  const Rows sharp = edf_test::Texture(96, 64, 5);
  const std::vector<Rows> frames = {sharp, edf_test::Blurred(sharp, 96, 64, 1), edf_test::Blurred(sharp, 96, 64, 2)};
  const struct {
    int32_t span;
    std::vector<int32_t> progress;
  } cases[] = {
      {100, {7, 15, 23, 30, 38, 46, 53, 61, 69, 76, 100}},
      {90, {16, 23, 30, 37, 44, 51, 58, 65, 72, 79, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.span);
    SimpleRun run(RealCalls());
    ASSERT_TRUE(run.Fuse(frames, 96, 64, c.span));
    EXPECT_EQ(run.Progress(), c.progress);
    EXPECT_EQ(run.log.Finals(), 0);  // the job reports the result, not the method
  }
}

TEST(EdfSimpleMethod, CancellingDuringTheSmoothingReportsCancelledAndNoResult) {
  const Rows sharp = edf_test::Texture(64, 48, 7);
  SimpleRun run(AcceptingCalls());
  run.watch = [](EdfStage stage, void* context) {
    if (stage == EdfStage::kSmoothing) static_cast<SimpleRun*>(context)->running.store(0);
  };
  EXPECT_FALSE(run.Fuse({sharp, edf_test::Blurred(sharp, 64, 48, 2)}, 64, 48));
  EXPECT_EQ(run.log.Finals(), 1);
  EXPECT_EQ(run.log.Last().code, kEdfCancelled);
  // Frame 0's transforms were reported, its accumulation (point 400) never was.
  EXPECT_EQ(run.Progress(), (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(run.output, Rows(run.output.size(), 0xEE));
}

// A stepped focus series: band b of the picture is sharp in frame b and blurred in the
// other frames the more, the farther they are. The fusion is closer to the sharp
// picture than any frame.
TEST(EdfSimpleMethod, AFocusSeriesFusesCloserToTheSharpPictureThanAnyFrame) {
  const int32_t width = 128, height = 96, bands = 4;
  const Rows sharp = edf_test::Texture(width, height, 11);
  std::vector<Rows> blurred = {sharp};
  for (int r = 1; r < bands; ++r) blurred.push_back(edf_test::Blurred(sharp, width, height, r));
  std::vector<Rows> frames;
  for (int k = 0; k < bands; ++k) {
    frames.push_back(edf_test::MakeRows(width, height, [&](int x, int y) {
      const int band = x * bands / width;
      const Rows& source = blurred[size_t(std::abs(band - k))];
      const size_t at = size_t(y) * EdfStride(width) + 3 * size_t(x);
      return std::array<int, 3>{source[at], source[at + 1], source[at + 2]};
    }));
  }
  auto psnr = [&](const Rows& a) {
    double sum = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < 3 * width; ++x) {
        const double d = double(a[size_t(y) * EdfStride(width) + size_t(x)]) - sharp[size_t(y) * EdfStride(width) + size_t(x)];
        sum += d * d;
      }
    }
    return 10 * std::log10(255.0 * 255.0 / (sum / (3.0 * width * height)));
  };
  SimpleRun run(RealCalls());
  ASSERT_TRUE(run.Fuse(frames, width, height)) << run.log.Last().code;
  double best_frame = 0;
  for (const Rows& f : frames) best_frame = std::max(best_frame, psnr(f));
  EXPECT_GE(psnr(run.output), best_frame + 3.0) << "best frame " << best_frame;
}

}  // namespace
