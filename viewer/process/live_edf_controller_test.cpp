// The live focus-stacking controller between the capture engine's thread, the live
// engine's thread and the user-interface thread: a stop in the middle of a capture
// thread's pushes, the flags that hold frames back, and the result read-out. Real
// pixwork engine, steady clock, bounded real waits.
#include "live_edf_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pixwork/live/live_edf.h"
#include "win/clock.h"

namespace kestrix {
namespace {

constexpr int32_t kWidth = 32;
constexpr int32_t kHeight = 24;
constexpr int32_t kStride = (kWidth * 24 + 31) / 32 * 4;

// A bottom-up 24-bit frame of a diagonal pattern that is never flat.
std::vector<uint8_t> PatternFrame(int seed) {
  std::vector<uint8_t> rows(size_t(kStride) * kHeight, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth * 3; ++x) rows[size_t(y) * kStride + size_t(x)] = uint8_t((x * 7 + y * 13 + seed) % 200 + 20);
  return rows;
}

// The push entry as the processing library hands it out, counted, each push taking a
// little time so a stop has pushes in flight to wait for.
struct FeedLog {
  static inline std::atomic<int> pushes{0};
  static inline std::atomic<int> late{0};
  static inline std::atomic<bool> stopReturned{false};
  static inline std::atomic<bool> slow{false};
  static void Feed(void* engine, void* rows, int32_t width, int32_t height, int32_t bits, int32_t reserved) {
    if (stopReturned.load()) late.fetch_add(1);
    pushes.fetch_add(1);
    EdfPushFrame(engine, rows, width, height, bits, reserved);
    if (slow.load()) win::SleepMs(3);
    if (stopReturned.load()) late.fetch_add(1);
  }
  static void Reset(bool slowPushes) {
    pushes = 0;
    late = 0;
    stopReturned = false;
    slow = slowPushes;
  }
};

// A capture engine's hook slot as a plain pair: removing the hook does not wait for a
// call in flight, so the controller's own counting is what keeps the engine safe.
struct HookSlot {
  std::atomic<LiveEdfController::FrameHookFunction> hook{nullptr};
  std::atomic<void*> context{nullptr};
  std::atomic<int> installs{0};
  std::atomic<int> removals{0};
  LiveEdfController::HookSwitch Switch() {
    return [this](bool on, LiveEdfController::FrameHookFunction h, void* c) {
      (on ? installs : removals).fetch_add(1);
      hook = on ? h : nullptr;
      if (on) context = c;  // a capture thread may still hold the old context
    };
  }
};

template <class Ready>
bool WaitReal(Ready ready) {
  const uint64_t until = win::SteadyMs() + 30000;
  while (!ready()) {
    if (win::SteadyMs() > until) return false;
    win::SleepMs(2);
  }
  return true;
}

TEST(LiveEdfController, StopWhileACaptureThreadPushesLetsNoPushStartOrRunAfterItReturns) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    FeedLog::Reset(true);
    HookSlot slot;
    LiveEdfController controller(round % 3, &FeedLog::Feed, {});
    ASSERT_TRUE(controller.HasEngine());
    controller.HookFrames(slot.Switch());
    ASSERT_EQ(slot.installs.load(), 1);
    std::atomic<bool> quit{false};
    std::atomic<int> callsAfterStop{0};
    std::thread capture([&] {
      std::vector<uint8_t> frame = PatternFrame(round);
      // The capture thread keeps calling what it read last, as a slow engine would.
      LiveEdfController::FrameHookFunction cached = nullptr;
      void* context = nullptr;
      while (!quit.load()) {
        if (auto h = slot.hook.load()) {
          cached = h;
          context = slot.context.load();
        }
        if (cached != nullptr) {
          if (FeedLog::stopReturned.load()) callsAfterStop.fetch_add(1);
          cached(context, frame.data(), kWidth, kHeight, 8, 0);
        }
        std::this_thread::yield();
      }
    });
    ASSERT_TRUE(WaitReal([] { return FeedLog::pushes.load() >= 3; }));
    Dib last = DibAllocateZeroed(kWidth, kHeight, 24);
    ASSERT_TRUE(controller.Stop(&last));
    FeedLog::stopReturned = true;
    EXPECT_FALSE(controller.Live());
    EXPECT_FALSE(controller.HasEngine()) << "deleted once nothing was in flight";
    EXPECT_EQ(slot.removals.load(), 1);
    ASSERT_TRUE(WaitReal([&] { return callsAfterStop.load() >= 50; })) << "the thread went on calling the hook";
    quit = true;
    capture.join();
    EXPECT_EQ(FeedLog::late.load(), 0) << "a push started or was still running after the stop returned";
    EXPECT_FALSE(controller.Stop(&last)) << "a second stop does nothing";
  }
}

TEST(LiveEdfController, FreezeAndTheCloseQuestionHoldFramesBackAndResultsAreReadIntoThePicture) {
  FeedLog::Reset(false);
  std::atomic<int> results{0};
  LiveEdfEvents events;
  events.resultReady = [&] { results.fetch_add(1); };
  LiveEdfController controller(7, &FeedLog::Feed, events);  // clamped to method 2
  ASSERT_TRUE(controller.HasEngine());
  Dib picture = DibAllocateZeroed(kWidth, kHeight, 24);
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(picture.header().biSizeImage, uint32_t(kStride * kHeight));
  EXPECT_FALSE(controller.ReadResult(picture)) << "nothing fused yet";

  std::vector<uint8_t> frame = PatternFrame(5);
  struct Case {
    bool accepting;
    bool running;
    bool pushed;
  };
  for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, false},
                       Case{true, true, true}}) {
    controller.SetAccepting(c.accepting);
    controller.SetRunning(c.running);
    const int before = FeedLog::pushes.load();
    LiveEdfController::FrameHook(&controller, frame.data(), kWidth, kHeight, 8, 0);
    EXPECT_EQ(FeedLog::pushes.load() - before, c.pushed ? 1 : 0) << c.accepting << c.running;
  }
  ASSERT_TRUE(WaitReal([&] { return results.load() > 0; }));
  bool resized = true;
  ASSERT_TRUE(controller.ReadResult(picture, &resized));
  EXPECT_FALSE(resized);
  const uint8_t* bits = DibGetBits(picture);
  EXPECT_EQ(bits[0], frame[0]) << "a single frame fuses into itself";
  EXPECT_EQ(bits[size_t(kStride) * (kHeight - 1) + 5], frame[size_t(kStride) * (kHeight - 1) + 5]);

  // A picture of another size (a grab larger than the frames) is replaced before the
  // copy, which would otherwise run past its rows.
  Dib small = DibAllocateZeroed(kWidth / 2, kHeight / 2, 24);
  ASSERT_TRUE(controller.ReadResult(small, &resized));
  EXPECT_TRUE(resized);
  EXPECT_EQ(small.width(), size_t(kWidth));
  EXPECT_EQ(small.height(), size_t(kHeight));
  EXPECT_EQ(DibGetBits(small)[0], frame[0]);

  Dib last = DibAllocateZeroed(kWidth, kHeight, 24);
  ASSERT_TRUE(controller.Stop(&last));
  EXPECT_EQ(DibGetBits(last)[0], frame[0]) << "the stop keeps the last fusion";
  EXPECT_FALSE(controller.ReadResult(picture)) << "no read-out after the stop";
  const int before = FeedLog::pushes.load();
  LiveEdfController::FrameHook(&controller, frame.data(), kWidth, kHeight, 8, 0);
  EXPECT_EQ(FeedLog::pushes.load(), before) << "no push after the stop";
}

}  // namespace
}  // namespace kestrix
