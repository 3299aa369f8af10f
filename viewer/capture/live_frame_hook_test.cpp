#include "capture/live_frame_hook.h"

#include <gtest/gtest.h>

#include <atomic>

#include "win/event.h"
#include "win/thread.h"
#include "win/virtual_clock.h"

namespace kestrix {
namespace {

struct Owner {
  std::atomic<int> calls{0};
  std::atomic<bool> alive{true};
};

// Only the published owner's hook runs, and only until it is withdrawn; another
// owner's withdrawal leaves the slot alone.
TEST(LiveFrameHookTest, RunsThePublishedOwnersHookUntilWithdrawn) {
  Owner a, b;
  RunLiveFrameHook();  // an empty slot runs nothing
  PublishLiveFrameHook(&a, [&a] { ++a.calls; });
  RunLiveFrameHook();
  EXPECT_EQ(a.calls, 1);
  EXPECT_TRUE(LiveFrameHookHeldBy(&a));
  WithdrawLiveFrameHook(&b);
  RunLiveFrameHook();
  EXPECT_EQ(a.calls, 2);
  PublishLiveFrameHook(&b, [&b] { ++b.calls; });
  RunLiveFrameHook();
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(b.calls, 1);
  WithdrawLiveFrameHook(&a);  // no longer a's: b keeps the slot
  EXPECT_TRUE(LiveFrameHookHeldBy(&b));
  WithdrawLiveFrameHook(&b);
  RunLiveFrameHook();
  EXPECT_EQ(b.calls, 1);
  EXPECT_FALSE(LiveFrameHookHeldBy(&b));
}

// A withdrawal while the engine's thread is inside the hook returns only after the
// hook has returned, however long it takes: what the hook uses may go right after.
TEST(LiveFrameHookTest, WithdrawWaitsForTheCallInFlight) {
  win::VirtualClockScope clock;
  Owner owner;
  win::Event inHook(win::Event::ResetMode::kManual), release(win::Event::ResetMode::kManual);
  PublishLiveFrameHook(&owner, [&] {
    inHook.Set();
    win::SleepMs(5000);
    release.Wait(INFINITE);
    EXPECT_TRUE(owner.alive.load());
    ++owner.calls;
  });
  win::Thread engine;
  engine.Start([] { RunLiveFrameHook(); });
  inHook.Wait(INFINITE);
  win::Thread releaser;
  releaser.Start([&] {
    win::SleepMs(3000);
    release.Set();
  });
  WithdrawLiveFrameHook(&owner);
  EXPECT_EQ(owner.calls, 1);
  owner.alive = false;
  engine.Join();
  releaser.Join();
  // Nothing runs it any more.
  RunLiveFrameHook();
  EXPECT_EQ(owner.calls, 1);
}

}  // namespace
}  // namespace kestrix
