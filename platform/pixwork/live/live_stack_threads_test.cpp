// The thread rules of live frame stacking: the bounded queue, stop joining the
// stacker's thread, a partial batch dropped, and input that must be ignored.
#include "pixwork/live/live_stack.h"
#include "pixwork/live/live_stack_test_support.h"
#include "win/clock.h"
#include "win/thread.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <vector>

namespace {

using namespace pixwork_live_test;

// A row holds 20 * 3 = 60 bytes of samples, so the stride of kWidth * 3 - 1 = 59 used further down
// is one byte too short.
constexpr int kWidth = 20;
constexpr int kHeight = 12;

// Every sample has the same value, so a single pixel of a result tells which frame it came from.
HookFrame Level(int level) { return HookFrameOf(cv::Mat(kHeight, kWidth, CV_8UC3, cv::Scalar::all(level)), 8); }

TEST(LiveStackThreads, AFullQueueDropsItsOldestFramesAndEachFrameIsCopiedWithItsArguments) {
  // Declared first, so the clock scope outlives the log and its event.
  win::VirtualClockScope clock;
  StackLog log;
  void* stacker = pixwork_livestack_new(PIXWORK_LIVESTACK_AVERAGE, PIXWORK_LIVESTACK_PLANET, &StackLog::OnResult, &log);
  // With batches of one frame each frame gives its own result, so the number of results is the
  // number of frames kept.
  pixwork_livestack_setnum(stacker, 1);
  pixwork_livestack_setalign(stacker, 0);
  // Held before the start, so no frame leaves the queue while the ten are added; otherwise the
  // number dropped would depend on timing.
  pixwork::live::HoldLivestackForTest(stacker, true);
  pixwork_livestack_start(stacker);
  // A deque's push_back leaves its elements where they are. The addresses handed to add must stay
  // good, as they are compared with the reported ones at the end.
  std::deque<HookFrame> frames;
  std::deque<pixwork_frame> records;
  for (int i = 1; i <= 10; ++i) {
    frames.push_back(Level(10 * i));
    records.push_back(RecordOf(frames.back()));
    // Timestamp and value differ in size and sign, so swapped or mismatched arguments would show.
    pixwork_livestack_add(stacker, &records.back(), 100 * i, intptr_t(-i));
  }
  // The caller's rows change after add: the stacker holds its own copies.
  for (HookFrame& f : frames) std::fill(f.rows.begin(), f.rows.end(), uint8_t(1));
  EXPECT_NE(log.called.Wait(1000), WAIT_OBJECT_0) << "nothing stacked while held";
  pixwork::live::HoldLivestackForTest(stacker, false);
  win::SleepMs(1000);
  pixwork_livestack_delete(stacker);
  const std::vector<StackEvent> events = log.Events();
  ASSERT_EQ(events.size(), 4u) << "the newest 4 of 10";
  for (size_t k = 0; k < 4; ++k) {
    // Frames 7 to 10 remain: k = 0 gives i = 7, so the record at index 6, timestamp 700, value -7
    // and level 70.
    const int i = int(k) + 7;
    EXPECT_EQ(events[k].frame, &records[size_t(i - 1)]);
    EXPECT_EQ(events[k].timestamp, 100 * i);
    EXPECT_EQ(events[k].value, intptr_t(-i));
    // Reading the caller's rows late would give 1 here, not 70 to 100.
    EXPECT_EQ(events[k].stacked.at<cv::Vec3b>(0, 0), cv::Vec3b::all(uint8_t(10 * i)));
  }
}

// The dialog's side of a run: a capture thread adding all the time, a result callback
// that takes its time, and a stop from the user-interface thread in the middle of it.
struct SlowDialog {
  StackLog log;
  // Manual reset keeps it set once the third callback has begun, however late the test thread
  // waits.
  win::Event busy{win::Event::ResetMode::kManual};  // a callback from the third on runs
  std::atomic<bool> stopReturned{false};
  std::atomic<int> lateCallbacks{0};
  std::atomic<int> results{0};
  static void OnResult(void* self, const pixwork_frame* frame, int64_t timestamp, intptr_t value, int32_t kind,
                       const pixwork_frame* stacked) {
    auto* d = static_cast<SlowDialog*>(self);
    // Checked again after the sleep: this one finds a callback that begins after stop returned,
    // the last one a callback still running then.
    if (d->stopReturned.load()) d->lateCallbacks.fetch_add(1);
    // fetch_add gives the count before the addition, so the third callback is the first to see 2.
    if (d->results.fetch_add(1) >= 2) d->busy.Set();
    win::SleepMs(20);
    // The stacked rows are read to the end of the call: they must still be there.
    StackLog::OnResult(&d->log, frame, timestamp, value, kind, stacked);
    if (d->stopReturned.load()) d->lateCallbacks.fetch_add(1);
  }
};

TEST(LiveStackThreads, StopJoinsTheStackerSoNoCallbackRunsAfterItAndDeleteIsSafe) {
  for (const int32_t type : {PIXWORK_LIVESTACK_PLANET, PIXWORK_LIVESTACK_DEEP_SKY}) {
    SCOPED_TRACE(type);
    win::VirtualClockScope clock;
    SlowDialog dialog;
    void* stacker = pixwork_livestack_new(PIXWORK_LIVESTACK_ADDITIVE, type, &SlowDialog::OnResult, &dialog);
    // A callback takes 20 ms while a frame comes about every millisecond, so frames arrive faster
    // than they are stacked.
    pixwork_livestack_setnum(stacker, 2);
    pixwork_livestack_setalign(stacker, 0);
    pixwork_livestack_start(stacker);
    std::atomic<bool> hooked{true};
    std::atomic<int> adds{0};
    win::Thread capture;
    capture.Start([&] {
      std::vector<HookFrame> frames;
      for (int i = 0; i < 4; ++i) frames.push_back(Level(i));
      while (hooked.load()) {
        HookFrame& f = frames[size_t(adds.load()) % frames.size()];
        // A record on the capture thread's stack, as the capture engine passes it.
        const pixwork_frame record = RecordOf(f);
        pixwork_livestack_add(stacker, &record, adds.load(), 0);
        adds.fetch_add(1);
        win::SleepMs(1);
      }
    });
    // The callback that sets this goes on to sleep, so the stop below comes while it is still
    // running.
    ASSERT_EQ(dialog.busy.Wait(10000), WAIT_OBJECT_0);
    pixwork_livestack_stop(stacker);
    dialog.stopReturned.store(true);
    const size_t stackedAtStop = dialog.log.Events().size();
    // The capture thread goes on adding into the stopped stacker for a while.
    const int addsAtStop = adds.load();
    while (adds.load() < addsAtStop + 20) win::SleepMs(5);
    hooked.store(false);
    // The capture thread uses the stacker and this scope's locals, so it must end before the
    // delete.
    capture.Join();
    pixwork_livestack_delete(stacker);
    EXPECT_EQ(dialog.lateCallbacks.load(), 0);
    EXPECT_EQ(dialog.log.Events().size(), stackedAtStop);
    // The third callback sets busy before it logs; its entry is counted here only because stop
    // waited for it.
    EXPECT_GE(stackedAtStop, 3u);
  }
}

TEST(LiveStackThreads, StopDropsAPartialBatch) {
  win::VirtualClockScope clock;
  StackLog log;
  void* stacker = pixwork_livestack_new(PIXWORK_LIVESTACK_ADDITIVE, PIXWORK_LIVESTACK_PLANET, &StackLog::OnResult, &log);
  // Two frames leave a batch of three one short, so no result is due before the stop.
  pixwork_livestack_setnum(stacker, 3);
  pixwork_livestack_setalign(stacker, 0);
  pixwork_livestack_start(stacker);
  HookFrame frame = Level(5);
  const pixwork_frame record = RecordOf(frame);
  for (int i = 0; i < 2; ++i) {
    pixwork_livestack_add(stacker, &record, i, 0);
    win::SleepMs(1);
  }
  pixwork_livestack_stop(stacker);
  // Had the stop kept the two frames and still taken input, this third one would complete the
  // batch and give a result.
  pixwork_livestack_add(stacker, &record, 2, 0);
  win::SleepMs(1000);
  pixwork_livestack_delete(stacker);
  EXPECT_TRUE(log.Events().empty());
}

TEST(LiveStackThreads, NullStackersAndFramesOutsideARunAreIgnored) {
  win::VirtualClockScope clock;
  HookFrame frame = Level(7);
  const pixwork_frame record = RecordOf(frame);
  pixwork_livestack_add(nullptr, &record, 0, 0);
  pixwork_livestack_setalign(nullptr, 1);
  pixwork_livestack_start(nullptr);
  pixwork_livestack_stop(nullptr);
  pixwork_livestack_delete(nullptr);
  // 0 and 3 are tried as the mode and as the type, and -1 as both; each pair must give a null
  // stacker.
  for (const auto& [mode, type] : {std::pair{0, 1}, {3, 1}, {1, 0}, {2, 3}, {-1, -1}}) {
    EXPECT_EQ(pixwork_livestack_new(mode, type, &StackLog::OnResult, nullptr), nullptr) << mode << " " << type;
  }

  StackLog log;
  void* stacker = pixwork_livestack_new(PIXWORK_LIVESTACK_AVERAGE, PIXWORK_LIVESTACK_PLANET, &StackLog::OnResult, &log);
  pixwork_livestack_setnum(stacker, 1);
  // With a batch of one, a frame kept from before the start would give a result during the sleep.
  pixwork_livestack_add(stacker, &record, 1, 0);
  pixwork_livestack_start(stacker);
  win::SleepMs(1000);
  EXPECT_TRUE(log.Events().empty()) << "a frame added before start is not kept";
  pixwork_livestack_add(stacker, nullptr, 2, 0);
  pixwork_frame broken = record;
  broken.rows = nullptr;
  pixwork_livestack_add(stacker, &broken, 3, 0);
  // Each case spoils one field of a good record: zero width, negative height, short stride, 7 or
  // 17 bits, one channel.
  for (const auto& [width, height, stride, bits, channels] :
       {std::tuple{0, kHeight, record.stride, 8, 3}, {kWidth, -1, record.stride, 8, 3},
        {kWidth, kHeight, kWidth * 3 - 1, 8, 3}, {kWidth, kHeight, record.stride, 7, 3},
        {kWidth, kHeight, record.stride, 17, 3}, {kWidth, kHeight, record.stride, 8, 1}}) {
    broken = pixwork_frame{.rows = frame.data(), .width = width, .height = height, .stride = stride, .bits = bits,
                           .channels = channels};
    pixwork_livestack_add(stacker, &broken, 4, 0);
  }
  win::SleepMs(1000);
  EXPECT_TRUE(log.Events().empty()) << "null and invalid records are ignored";
  // A good frame must still be stacked after the bad ones. The wait comes before the stop, which
  // could otherwise drop it.
  pixwork_livestack_add(stacker, &record, 5, 0);
  ASSERT_EQ(log.called.Wait(10000), WAIT_OBJECT_0);
  pixwork_livestack_stop(stacker);
  pixwork_livestack_add(stacker, &record, 6, 0);
  pixwork_livestack_start(stacker);
  pixwork_livestack_add(stacker, &record, 7, 0);
  win::SleepMs(1000);
  pixwork_livestack_delete(stacker);
  const std::vector<StackEvent> events = log.Events();
  // Only timestamp 5 may appear: 1 came before the start, 2 to 4 were invalid, 6 followed the stop
  // and 7 the second start.
  ASSERT_EQ(events.size(), 1u) << "a stopped stacker stays stopped";
  EXPECT_EQ(events[0].timestamp, 5);
}

}  // namespace
