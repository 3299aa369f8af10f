// The thread rules of live focus stacking: the one-slot input, stop joining the
// engine's thread, delete after stop, and input that must be ignored.
#include "pixwork/live/live_edf.h"
#include "pixwork/live/live_test_support.h"
#include "win/clock.h"
#include "win/thread.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <vector>

namespace {

using namespace pixwork_live_test;

// Both sizes, and the 80-pixel width used further down, divide by four, which Texture needs for
// its quarter-size grid: 64x48 comes from a 16x12 grid.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Random samples on a quarter-size grid, enlarged by cubic interpolation, give smooth structure.
// The seed fixes the picture, so a test can call this again to get its expected result. Samples
// start below 200, which leaves headroom for the levels added later, up to 51.
cv::Mat Texture(int width, int height, uint64_t seed) {
  cv::Mat coarse(height / 4, width / 4, CV_8UC3);
  cv::RNG(seed).fill(coarse, cv::RNG::UNIFORM, 0, 200);
  cv::Mat picture;
  cv::resize(coarse, picture, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
  return picture;
}

// Frame i of a still camera whose exposure grows: the same scene, i levels brighter.
HookFrame Brighter(int i) { return HookFrameOf(Texture(kWidth, kHeight, 3) + cv::Scalar::all(i), 8); }

TEST(LiveEdfThreads, AHeldEngineFusesOnlyTheNewestOfFiftyFrames) {
  win::VirtualClockScope clock;
  Reports reports;
  void* engine = pixwork_edf_new(0, &Reports::OnResult, &Reports::OnError, &reports);
  // Held before the start, so the engine's thread cannot take an early frame from the slot.
  pixwork::live::HoldEdfForTest(engine, true);
  pixwork_edf_start(engine);
  std::vector<HookFrame> frames;
  for (int i = 1; i <= 50; ++i) frames.push_back(Brighter(i));
  for (HookFrame& f : frames) EdfPushFrame(engine, f.data(), kWidth, kHeight, 8, 0);
  EXPECT_NE(reports.called.Wait(1000), WAIT_OBJECT_0) << "nothing fused while held";
  pixwork::live::HoldEdfForTest(engine, false);
  // This wait uses up the signal, so the next one would succeed only if a second frame had been
  // fused.
  ASSERT_EQ(reports.called.Wait(10000), WAIT_OBJECT_0);
  EXPECT_NE(reports.called.Wait(1000), WAIT_OBJECT_0) << "one frame waited in the slot";
  // A single fused frame must come back unchanged. Neighbouring frames differ by one level, so
  // getting frame 49 instead of frame 50 would already give a norm of 1.
  const cv::Mat newest = Texture(kWidth, kHeight, 3) + cv::Scalar::all(50);
  EXPECT_EQ(cv::norm(ResultOf(engine, kWidth, kHeight, 3), newest, cv::NORM_INF), 0.0);

  // The count goes from 1 to 2 here: the 49 overwritten frames never count as fused.
  HookFrame next = Brighter(51);
  ASSERT_TRUE(PushAndWait(engine, next, reports));
  pixwork_edf_delete(engine);
  EXPECT_EQ(reports.Counts(), (std::vector<int32_t>{1, 2}));
}

// The view's side of a run: a capture thread pushing all the time, a result callback
// that takes its time, and a stop from the user-interface thread in the middle of it.
struct SlowView {
  // Stays the first member: the test registers Reports::OnError with the view's own address as its
  // context.
  Reports reports;
  win::Event busy{win::Event::ResetMode::kManual};  // a callback from the third on is running
  std::atomic<bool> stopReturned{false};
  std::atomic<int> lateCallbacks{0};
  // Looks at stopReturned on entry and again after the sleep and the report, so it catches a
  // callback that starts after stop and also one that began earlier but outlasted it.
  static void OnResult(void* self, int32_t width, int32_t height, int32_t fused) {
    auto* v = static_cast<SlowView*>(self);
    if (v->stopReturned.load()) v->lateCallbacks.fetch_add(1);
    // Set before the sleep, so the waiting test calls stop while this callback is still running.
    if (fused >= 3) v->busy.Set();
    win::SleepMs(20);
    Reports::OnResult(&v->reports, width, height, fused);
    if (v->stopReturned.load()) v->lateCallbacks.fetch_add(1);
  }
};

TEST(LiveEdfThreads, StopJoinsTheEngineSoNoCallbackRunsAfterItAndDeleteIsSafe) {
  for (const int32_t mode : {0, 1, -2}) {
    SCOPED_TRACE(mode);
    win::VirtualClockScope clock;
    SlowView view;
    void* engine = pixwork_edf_new(mode, &SlowView::OnResult, &Reports::OnError, &view);
    pixwork_edf_start(engine);
    std::atomic<bool> hooked{true};
    std::atomic<int> pushes{0};
    win::Thread capture;
    capture.Start([&] {
      std::vector<HookFrame> frames;
      for (int i = 0; i < 4; ++i) frames.push_back(Brighter(i));
      while (hooked.load()) {
        // Cycles through four prepared frames, so no picture is built between pushes. With a push
        // about every millisecond and 20 ms per callback, the slot is overwritten many times for
        // each result.
        HookFrame& f = frames[size_t(pushes.load()) % frames.size()];
        EdfPushFrame(engine, f.data(), kWidth, kHeight, 8, 0);
        pushes.fetch_add(1);
        win::SleepMs(1);
      }
    });
    // Stopped while a callback sleeps: stop waits for it.
    ASSERT_EQ(view.busy.Wait(10000), WAIT_OBJECT_0);
    pixwork_edf_stop(engine);
    view.stopReturned.store(true);
    // Taken right after stop returned. The same number after some 20 more pushes shows that the
    // stopped engine fused none of them.
    const size_t fusedAtStop = view.reports.Counts().size();
    // The capture thread goes on pushing into the stopped engine for a while.
    const int pushesAtStop = pushes.load();
    while (pushes.load() < pushesAtStop + 20) win::SleepMs(5);
    // The capture thread must end before the delete, since it would otherwise push into a freed
    // engine.
    hooked.store(false);
    capture.Join();
    pixwork_edf_delete(engine);
    EXPECT_EQ(view.lateCallbacks.load(), 0);
    EXPECT_EQ(view.reports.Counts().size(), fusedAtStop);
    // The third callback signals before it records its count. Had stop returned during that
    // callback's sleep, only two counts would be there.
    EXPECT_GE(fusedAtStop, 3u);
  }
}

TEST(LiveEdfThreads, NullEnginesAndFramesOutsideARunAreIgnored) {
  win::VirtualClockScope clock;
  HookFrame frame = Brighter(0);
  EdfPushFrame(nullptr, frame.data(), kWidth, kHeight, 8, 0);
  pixwork_edf_start(nullptr);
  std::vector<uint8_t> rows(frame.rows.size());
  EXPECT_EQ(pixwork_edf_readdata(nullptr, rows.data(), frame.format.stride), -1);
  pixwork_edf_stop(nullptr);
  pixwork_edf_delete(nullptr);
  // Modes 3 and -3 lie just outside the range on either side; no engine is made for them.
  EXPECT_EQ(pixwork_edf_new(3, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(pixwork_edf_new(-3, nullptr, nullptr, nullptr), nullptr);

  Reports reports;
  void* engine = pixwork_edf_new(0, &Reports::OnResult, &Reports::OnError, &reports);
  EdfPushFrame(engine, frame.data(), kWidth, kHeight, 8, 0);
  pixwork_edf_start(engine);
  EXPECT_NE(reports.called.Wait(1000), WAIT_OBJECT_0) << "a frame pushed before start is not kept";
  EXPECT_EQ(pixwork_edf_readdata(engine, rows.data(), frame.format.stride), -1) << "no result yet";
  EdfPushFrame(engine, nullptr, kWidth, kHeight, 8, 0);
  // One bad value at a time: zero width, negative height, a width of 70000, and depths just below
  // 8 and just above 16. The buffer holds only a 64x48 picture, so each size must be refused
  // before any row is read.
  for (const auto& [w, h, bits] : {std::tuple{0, kHeight, 8}, {kWidth, -1, 8}, {70000, kHeight, 8},
                                   {kWidth, kHeight, 7}, {kWidth, kHeight, 17}}) {
    EdfPushFrame(engine, frame.data(), w, h, bits, 0);
  }
  EXPECT_NE(reports.called.Wait(1000), WAIT_OBJECT_0) << "null rows and invalid sizes are ignored";
  // The refused pushes must leave the engine usable: this valid frame is the only one counted at
  // the end.
  ASSERT_TRUE(PushAndWait(engine, frame, reports));
  pixwork_edf_stop(engine);
  EdfPushFrame(engine, frame.data(), kWidth, kHeight, 8, 0);
  // A second start does not revive the engine, so the frame pushed after it is dropped as well.
  pixwork_edf_start(engine);
  EdfPushFrame(engine, frame.data(), kWidth, kHeight, 8, 0);
  EXPECT_NE(reports.called.Wait(1000), WAIT_OBJECT_0) << "a stopped engine stays stopped";
  EXPECT_EQ(pixwork_edf_readdata(engine, rows.data(), frame.format.stride), 0) << "its result stays readable";
  pixwork_edf_delete(engine);
  EXPECT_EQ(reports.Counts(), (std::vector<int32_t>{1}));
}

TEST(LiveEdfThreads, AFrameOfAnotherSizeOrDepthIsReportedOnceAndNotFused) {
  win::VirtualClockScope clock;
  Reports reports;
  void* engine = pixwork_edf_new(1, &Reports::OnResult, &Reports::OnError, &reports);
  pixwork_edf_start(engine);
  HookFrame first = Brighter(0);
  ASSERT_TRUE(PushAndWait(engine, first, reports));
  const cv::Mat before = ResultOf(engine, kWidth, kHeight, 3);

  HookFrame wider = HookFrameOf(Texture(kWidth + 16, kHeight, 3), 8);
  // True because the error callback also signals the wait; no result was produced.
  EXPECT_TRUE(PushAndWait(engine, wider, reports));
  EXPECT_EQ(reports.Errors(), (std::vector<int32_t>{PIXWORK_EDF_FORMAT_CHANGED}));
  cv::Mat deepPicture;
  // Scaling by 16 moves 8-bit samples to 12 significant bits, so 200 becomes 3200. Size and scene
  // stay the same and only the depth differs.
  Texture(kWidth, kHeight, 3).convertTo(deepPicture, CV_16UC3, 16.0);
  HookFrame deeper = HookFrameOf(deepPicture, 12);
  EXPECT_FALSE(PushAndWait(engine, deeper, reports)) << "reported once per run";
  EXPECT_FALSE(PushAndWait(engine, wider, reports));
  EXPECT_EQ(cv::norm(ResultOf(engine, kWidth, kHeight, 3), before, cv::NORM_INF), 0.0);

  // A destination of the run's size: a stride too small for its rows is refused.
  std::vector<uint8_t> rows(first.rows.size(), 0xAB);
  // A packed row takes 64 * 3 = 192 bytes, so 191 is the largest stride that must fail. The 0xAB
  // fill then shows that nothing was written before the refusal.
  EXPECT_EQ(pixwork_edf_readdata(engine, rows.data(), kWidth * 3 - 1), -1);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0xAB), std::ptrdiff_t(rows.size()));

  // A frame of the run's own format is still fused after the mismatches, as the second one.
  HookFrame again = Brighter(1);
  ASSERT_TRUE(PushAndWait(engine, again, reports));
  pixwork_edf_delete(engine);
  EXPECT_EQ(reports.Counts(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(reports.Errors().size(), 1u);
}

}  // namespace
