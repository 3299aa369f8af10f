// The live stitcher's thread rules: the one-frame mailbox, feeds during and after stop,
// read-outs while frames are placed, and delete from another thread.
#include "pixwork/live_stitch.h"
#include "pixwork/live_stitch_test_support.h"
#include "win/clock.h"
#include "win/thread.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace {

using namespace pixwork_stitch_test;
using pixwork_live_test::HookFrame;

const cv::Size kFrame(160, 120);

// Built once, on the first call. Initialisation of a local static is thread-safe in C++, which
// matters because a capture thread also gets here through Crops.
const cv::Mat& SmallSpecimen() {
  static const cv::Mat specimen = Specimen(cv::Size(1200, 900), 11);
  return specimen;
}

// Crop i has its corner at (300 + 3i, 300 + 2i), so neighbours overlap almost entirely and the
// offset of a placed frame tells which crop it was: crop 11 lies 33 right of crop 0 and 22 below
// it.
std::vector<HookFrame> Crops(int count) {
  std::vector<HookFrame> frames;
  for (int i = 0; i < count; ++i) frames.push_back(CropAt(SmallSpecimen(), {300 + 3 * i, 300 + 2 * i}, kFrame));
  return frames;
}

// The recorder goes in as the callbacks' context pointer, so it must outlive the stitcher. The
// caller deletes the returned handle.
void* NewStitcher(Recorder& recorder) {
  void* s = pixwork_stitch_new(true, kFrame.width, kFrame.height, 0, &Recorder::OnProgress, &Recorder::OnState,
                               &recorder);
  pixwork_stitch_start(s);
  return s;
}

// Feeds frames faster than a stopped worker can take them, then checks by count and by position
// that the last one alone survived.
TEST(LiveStitchThreads, AHeldWorkerPlacesOnlyTheNewestOfManyFramesAndCountsTheReplacedOnes) {
  win::VirtualClockScope clock;
  Recorder recorder;
  void* stitcher = NewStitcher(recorder);
  std::vector<HookFrame> frames = Crops(12);
  // The first frame is placed before the hold begins. Otherwise it could still be in the mailbox
  // and be replaced too, and the count below would vary from run to run.
  ASSERT_TRUE(FeedAndWait(stitcher, frames[0], recorder));
  pixwork::live::HoldStitchForTest(stitcher, true);
  for (size_t i = 1; i < frames.size(); ++i) {
    StitchPushFrame(stitcher, frames[i].data(), kFrame.width, kFrame.height, 8, 0);
  }
  EXPECT_NE(recorder.reported.Wait(1000), WAIT_OBJECT_0) << "nothing placed while held";
  pixwork::live::HoldStitchForTest(stitcher, false);
  ASSERT_EQ(recorder.reported.Wait(10000), WAIT_OBJECT_0);
  // A queue would have produced further reports here; a mailbox of one frame has nothing left
  // after the single placement.
  EXPECT_NE(recorder.reported.Wait(1000), WAIT_OBJECT_0) << "one frame waited in the mailbox";
  // Of the 12 frames, the first was placed before the hold and the last after it, which leaves 12
  // - 2 = 10 replaced.
  EXPECT_EQ(pixwork::live::ReplacedStitchFrames(stitcher), uint64_t(frames.size() - 2));
  const Progress p = recorder.Last();
  EXPECT_EQ(p.placed, 2);
  // Crop 11 starts 3 x 11 = 33 to the right of crop 0, so the expected x is 2 x 160 + 33 = 353,
  // give or take one pixel. An older crop would miss by at least 3.
  EXPECT_LE(std::abs(p.x - (2 * kFrame.width + 33)), 1) << "the newest frame";
  pixwork_stitch_delete(stitcher);
}

// The view's side: a capture thread feeding all the time and a user-interface thread
// reading the region, then stopping and deleting in the middle of it.
TEST(LiveStitchThreads, FeedsDuringAndAfterStopAreIgnoredAndDeleteFromAnotherThreadIsClean) {
  win::VirtualClockScope clock;
  Recorder recorder;
  void* stitcher = NewStitcher(recorder);
  std::atomic<bool> hooked{true};
  std::atomic<int> feeds{0};
  win::Thread capture;
  capture.Start([&] {
    // The frames belong to the capture thread and stay alive for its whole loop, so each pointer
    // it pushes is valid during the call.
    std::vector<HookFrame> frames = Crops(6);
    while (hooked.load()) {
      // Cycles through the six crops: feed 6 shows crop 0 again. The index needs no lock because
      // this thread alone advances the counter.
      HookFrame& f = frames[size_t(feeds.load()) % frames.size()];
      StitchPushFrame(stitcher, f.data(), kFrame.width, kFrame.height, 8, 0);
      feeds.fetch_add(1);
      win::SleepMs(1);
    }
  });
  // A row of 160 pixels takes 480 bytes at 24 bits, already a multiple of 4, so the buffer holds
  // 480 x 120 = 57600 bytes.
  std::vector<uint8_t> region(size_t(dib_layout::Stride(kFrame.width, 24)) * size_t(kFrame.height));
  // Reads the region again and again until five frames are placed, so that read-outs overlap with
  // the worker's placing. Each read must answer 0.
  while (recorder.Last().placed < 5) {
    EXPECT_EQ(pixwork_stitch_readdata(stitcher, region.data(), kFrame.width, kFrame.height, 2 * kFrame.width,
                                      2 * kFrame.height, kFrame.width, kFrame.height),
              0);
    win::SleepMs(2);
  }
  BITMAPINFOHEADER* result = pixwork_stitch_stop(stitcher, true, true);
  ASSERT_NE(result, nullptr);
  std::free(result);
  // Taken once stop has returned, so that the final report, the one with finished set, is already
  // counted.
  const size_t reportsAtStop = recorder.Reports().size();
  // Waiting for 20 more feeds proves that the capture thread really kept pushing into the stopped
  // stitcher; without it the unchanged report count would show nothing.
  const int feedsAtStop = feeds.load();
  while (feeds.load() < feedsAtStop + 20) win::SleepMs(5);
  EXPECT_EQ(recorder.Reports().size(), reportsAtStop) << "nothing placed or reported after stop";
  EXPECT_EQ(recorder.Last().finished, 1);

  // The owner's stop order: the hook is removed (the capture thread ends), then the
  // stitcher is deleted from a thread of its own.
  hooked.store(false);
  // Joining comes before the delete because the capture thread uses the raw handle: a push still
  // running would reach a deleted stitcher.
  capture.Join();
  win::Thread owner;
  owner.Start([&] { pixwork_stitch_delete(stitcher); });
  owner.Join();
}

TEST(LiveStitchThreads, NullStitchersAndFramesOutsideARunAreIgnored) {
  win::VirtualClockScope clock;
  std::vector<HookFrame> frames = Crops(2);
  StitchPushFrame(nullptr, frames[0].data(), kFrame.width, kFrame.height, 8, 0);
  pixwork_stitch_start(nullptr);
  pixwork_stitch_setbudget(nullptr, 1);
  EXPECT_EQ(pixwork_stitch_stop(nullptr, true, true), nullptr);
  EXPECT_EQ(pixwork::live::ReplacedStitchFrames(nullptr), 0u);
  pixwork_stitch_delete(nullptr);

  Recorder recorder;
  // Created directly instead of through NewStitcher, since the next push must come before start.
  void* stitcher = pixwork_stitch_new(true, kFrame.width, kFrame.height, 0, &Recorder::OnProgress,
                                      &Recorder::OnState, &recorder);
  StitchPushFrame(stitcher, frames[0].data(), kFrame.width, kFrame.height, 8, 0);
  pixwork_stitch_start(stitcher);
  EXPECT_NE(recorder.reported.Wait(1000), WAIT_OBJECT_0) << "a frame fed before start is not kept";
  StitchPushFrame(stitcher, nullptr, kFrame.width, kFrame.height, 8, 0);
  StitchPushFrame(stitcher, frames[0].data(), kFrame.width, kFrame.height, 7, 0);
  StitchPushFrame(stitcher, frames[0].data(), 0, kFrame.height, 8, 0);
  EXPECT_NE(recorder.reported.Wait(1000), WAIT_OBJECT_0) << "null rows and invalid formats are ignored";
  // A valid frame is still accepted after the refused ones, and a placed count of 1 shows that
  // none of them was counted.
  ASSERT_TRUE(FeedAndWait(stitcher, frames[1], recorder));
  EXPECT_EQ(recorder.Last().placed, 1);
  pixwork_stitch_stop(stitcher, false, false);
  const size_t reportsAtStop = recorder.Reports().size();
  pixwork_stitch_start(stitcher);
  StitchPushFrame(stitcher, frames[0].data(), kFrame.width, kFrame.height, 8, 0);
  // Sleeps and compares counts instead of waiting on the event, which would still be set if stop
  // itself had reported.
  win::SleepMs(1000);
  EXPECT_EQ(recorder.Reports().size(), reportsAtStop) << "a stopped stitcher stays stopped";
  pixwork_stitch_delete(stitcher);
  EXPECT_TRUE(recorder.States().empty());
}

}  // namespace
