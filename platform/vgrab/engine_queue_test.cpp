/*
 * Feeds a capture handle from a scripted source and checks which frames reach the per-frame
 * callback, which are dropped or counted, and which events are posted to the recording sink. The
 * source delivers on its own while the test body runs, so the tests hold a callback on an event or
 * wait on a counter to bring about a known overlap before they check. SeqLog and SlowHook are
 * handed to the handle as bare context pointers and must outlive the last call made with them. The
 * last test needs no source: it checks that unusable records give a null handle.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "testing/engine_test_env.h"
#include "win/event.h"

namespace vgrab::testing {
namespace {

uint32_t SeqOf(const pixwork_frame* f, int64_t timestamp) {
  (void)f;
  // The division drops the constant 7: frame 3 is stamped 3007 and gives 3 again.
  return uint32_t(timestamp / 1000);  // the scripted source stamps seq * 1000 + 7
}

// Records the sequence numbers the per-frame callback sees, optionally taking time.
struct SeqLog {
  std::mutex mu;
  std::vector<uint32_t> seqs;
  uint32_t sleep_ms = 0;
  win::Event* gate = nullptr;  // the first call waits for it
  std::atomic<int> calls{0};
  static void Callback(void* context, const pixwork_frame* frame, int64_t timestamp, intptr_t value) {
    (void)value;
    auto* self = static_cast<SeqLog*>(context);
    // The call is counted before it waits, so a test can see calls == 1 while the first frame is
    // still held here.
    if (self->calls.fetch_add(1) == 0 && self->gate != nullptr) self->gate->Wait(INFINITE);
    if (self->sleep_ms > 0) win::SleepMs(self->sleep_ms);
    // Locked only after the wait and the sleep; otherwise Seqs() on the test thread would block
    // for as long as a frame is held.
    std::lock_guard lock(self->mu);
    self->seqs.push_back(SeqOf(frame, timestamp));
  }
  std::vector<uint32_t> Seqs() {
    std::lock_guard lock(mu);
    return seqs;
  }
};

using EngineQueueTest = EngineTest;

TEST_F(EngineQueueTest, FramesTheReceiverDoesNotTakePostOneFrameEvent) {
  HVgrab h = Start(Script{}, 1024);
  Stream(100);
  const auto events = sink.Of(2124);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, kView);
  EXPECT_EQ(events[0].wparam, 1u);
  EXPECT_EQ(events[0].lparam, 1);
  // Taking the frames sets the count back to 0. Only the step from 0 to 1 posts, so 100 untaken
  // frames gave one event, and the 3 streamed next give one more.
  EXPECT_EQ(vgrab_take_frames(h), 100u);
  EXPECT_EQ(vgrab_take_frames(h), 0u);
  Stream(3);
  EXPECT_EQ(sink.Of(2124).size(), 2u) << "the count went from 0 to 1 again";
  EXPECT_EQ(vgrab_take_frames(h), 3u);
}

TEST_F(EngineQueueTest, AFullFrontQueueDropsTheOldestAndCountsIt) {
  HVgrab h = Start(Script{}, 2);
  win::Event gate(true, false);
  SeqLog log;
  log.gate = &gate;
  VgrabFrameOutPair pair;
  ASSERT_EQ(vgrab_frame_inout(h, &SeqLog::Callback, &log, &pair), 0);
  source->Emit(1);
  ASSERT_TRUE(WaitUntil([&] { return log.calls.load() == 1; }));  // frame 1 held in the callback
  source->Emit(5);  // 2 and 3 fill the queue; 4, 5, 6 each push out the oldest
  ASSERT_TRUE(WaitUntil([&] { return source->delivered() == 6; }));
  EXPECT_EQ(h->Dropped(), 3u);
  gate.Set();
  // Frame 1 and the two still queued are all that is left to come, so after this wait the callback
  // has no more use for log and gate, which die with the test.
  ASSERT_TRUE(WaitUntil([&] { return log.Seqs().size() == 3; }));
  EXPECT_EQ(log.Seqs(), (std::vector<uint32_t>{1, 5, 6}));
  EXPECT_EQ(h->Received(), 6u);
}

// The rate read out beside the frame count is the rate the frames came at: those a
// full queue dropped count too, as the count does.
TEST_F(EngineQueueTest, TheRateReadOutCountsTheFramesAFullQueueDropped) {
  Script script;
  script.interval_ms = 20;
  // Taken before the handle starts, so the sleep below ends about one second into the stream: 47
  // frames in 1 s read as 47.0.
  const uint64_t start = win::SteadyMs();
  HVgrab h = Start(script, 2);
  win::Event gate(true, false);
  SeqLog log;
  log.gate = &gate;  // the first frame is held: the queue fills and drops
  VgrabFrameOutPair pair;
  ASSERT_EQ(vgrab_frame_inout(h, &SeqLog::Callback, &log, &pair), 0);
  source->Emit(47);  // at 20, 40, ... 940 ms
  ASSERT_TRUE(WaitUntil([&] { return source->delivered() == 47; }));
  // One frame is held in the callback and two sit in the queue: 47 - 3 = 44 dropped.
  EXPECT_EQ(h->Dropped(), 44u);
  win::SleepMs(uint32_t(start + 1000 - win::SteadyMs()));
  char frames[64] = {}, rate[64] = {};
  ASSERT_EQ(vgrab_get_property(h, frames, rate), 0);
  EXPECT_STREQ(frames, "47");
  EXPECT_STREQ(rate, "47.0");
  gate.Set();
  ASSERT_TRUE(WaitUntil([&] { return log.Seqs().size() == 3; }));
}

// With a queue of two and a callback of at least 3 ms, a burst of 200 would overflow at once.
// Under frame rate control the source is held back instead, so 1 to 200 arrive in order and the
// drop count stays 0.
TEST_F(EngineQueueTest, ControlledFrameRateLetsEveryFrameOfABurstThrough) {
  HVgrab h = Start(Script{}, 2);
  ASSERT_EQ(vgrab_control_framerate(h, 1), 0);
  SeqLog log;
  log.sleep_ms = 3;  // slower than the source: its Deliver must wait
  VgrabFrameOutPair pair;
  ASSERT_EQ(vgrab_frame_inout(h, &SeqLog::Callback, &log, &pair), 0);
  source->Emit(200);
  ASSERT_TRUE(WaitUntil([&] { return log.Seqs().size() == 200; }));
  std::vector<uint32_t> expected(200);
  for (uint32_t i = 0; i < 200; ++i) expected[i] = i + 1;
  EXPECT_EQ(log.Seqs(), expected);
  EXPECT_EQ(h->Dropped(), 0u);
}

// A hook that sleeps, so removal happens while a call is in flight.
struct SlowHook {
  std::atomic<int> entered{0};
  std::atomic<int> left{0};
  static void Pre(void* context, void*, int32_t, int32_t, int32_t, int32_t) { Body(context); }
  static void In(void* context, const pixwork_frame*, int64_t, intptr_t) { Body(context); }
  // Between the two counters lies a 50 ms window: entered 1 with left 0 means a call is in flight,
  // equal counts mean none is.
  static void Body(void* context) {
    auto* self = static_cast<SlowHook*>(context);
    self->entered.fetch_add(1);
    win::SleepMs(50);
    self->left.fetch_add(1);
  }
};

TEST_F(EngineQueueTest, RemovingAHookReturnsAfterTheCallInFlight) {
  struct Case {
    const char* name;
    void (*install)(HVgrab, SlowHook*);
    void (*remove)(HVgrab);
  };
  const Case cases[] = {
      {"frame_pre", [](HVgrab h, SlowHook* s) { vgrab_frame_pre(h, 1, &SlowHook::Pre, s); },
       [](HVgrab h) { vgrab_frame_pre(h, 0, nullptr, nullptr); }},
      {"frame_inout",
       [](HVgrab h, SlowHook* s) {
         VgrabFrameOutPair pair;
         vgrab_frame_inout(h, &SlowHook::In, s, &pair);
       },
       [](HVgrab h) { vgrab_frame_inout(h, nullptr, nullptr, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HVgrab h = Start(Script{});
    SlowHook hook;
    c.install(h, &hook);
    source->Emit(1);
    // Removal must start while the hook sleeps; without this wait it could come before the call
    // and prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return hook.entered.load() == 1; }));
    c.remove(h);
    EXPECT_EQ(hook.left.load(), 1) << "removal returned while the call still ran";
    Stream(5);
    EXPECT_EQ(hook.entered.load(), 1) << "a call started after removal";
    // Frees the handle while hook, its context, is still in scope, and before the next case starts
    // another one.
    handle.reset();
  }
}

TEST_F(EngineQueueTest, FreeingWhileStreamingPostsNothingAfterwards) {
  Script script;
  script.interval_ms = 1;
  HVgrab h = Start(script, 4);
  // At 1 ms a frame this would run for over a quarter of an hour, so the source is certain to be
  // delivering still when the handle is freed.
  source->Emit(1000000);
  // A receiver that takes its frames keeps frame events coming.
  ASSERT_TRUE(WaitUntil([&] {
    vgrab_take_frames(h);
    return sink.Of(2124).size() >= 20;
  }));
  handle.reset();  // vgrab_free while the source delivers
  // Counted after the free has returned: events posted while it runs are allowed, later ones are
  // not.
  const size_t after_free = sink.Count();
  win::SleepMs(100);
  EXPECT_EQ(sink.Count(), after_free);
}

TEST_F(EngineQueueTest, SourceHappeningsBecomeEventsForTheView) {
  HVgrab h = Start(Script{});
  Stream(1);
  source->Resize(10, 4);
  Stream(1);
  auto sizes = sink.Of(1131);
  // The first frame, which sets the initial size, posts nothing; only the change to 10 by 4 does.
  ASSERT_EQ(sizes.size(), 1u) << "only a change of the delivered size";
  EXPECT_EQ(sizes[0].target, kView);
  EXPECT_EQ(sizes[0].wparam, 10u);
  EXPECT_EQ(sizes[0].lparam, 4);

  static_cast<SourceSink*>(h)->CameraEvent(128, 77);
  static_cast<SourceSink*>(h)->SizeChanged();
  auto camera = sink.Of(1128);
  ASSERT_EQ(camera.size(), 2u);
  EXPECT_EQ(camera[0].wparam, 128u);
  EXPECT_EQ(camera[0].lparam, 77);
  EXPECT_EQ(camera[1].wparam, 32769u);
  // Neither a camera event nor a size change takes the handle out of its running state.
  EXPECT_EQ(vgrab_get_state(h), 1);

  source->End(true);
  ASSERT_TRUE(WaitUntil([&] { return vgrab_get_state(h) == 3; }));
  camera = sink.Of(1128);
  ASSERT_EQ(camera.size(), 3u);
  // wparam is unsigned, so the lost device's -1 is compared after a cast back to signed.
  EXPECT_EQ(int64_t(camera[2].wparam), -1) << "a lost device";
  vgrab_stop(h, 0);
  EXPECT_EQ(vgrab_get_state(h), 0);
}

TEST_F(EngineQueueTest, TheEndOfASourceEndsTheStateWithoutALostEvent) {
  HVgrab h = Start(Script{});
  Stream(2);
  source->End(false);
  ASSERT_TRUE(WaitUntil([&] { return vgrab_get_state(h) == 3; }));
  EXPECT_TRUE(sink.Of(1128).empty());
}

TEST_F(EngineQueueTest, AFailedStartAnswersTheSourcesCode) {
  Script script;
  script.start_result = kDeviceBusy;
  auto s = std::make_unique<ScriptedSource>(script);
  // Built by hand, not through Start, so that the failing result of vgrab_start can be checked
  // here.
  handle.reset(MakeHandle(std::move(s), kFrameWindow, kView, 0));
  EXPECT_EQ(vgrab_start(handle.get(), 4, 4, 0), kDeviceBusy);
  EXPECT_EQ(vgrab_get_state(handle.get()), 0);
  EXPECT_EQ(vgrab_fsource(handle.get()), 0);
}

TEST_F(EngineQueueTest, PausingALiveSourceHoldsThePicture) {
  HVgrab h = Start(Script{});
  Stream(2);
  ASSERT_EQ(vgrab_put_state(h, 2), 0);
  EXPECT_EQ(vgrab_get_state(h), 2);
  source->Emit(3);
  ASSERT_TRUE(WaitUntil([&] { return source->delivered() == 5; }));
  win::SleepMs(1);
  // Frames 3 to 5 were delivered during the pause but did not replace frame 2. They still used up
  // their numbers, so the first one after resuming is 6.
  EXPECT_EQ(h->Newest()->frame->info.seq, 2u);
  ASSERT_EQ(vgrab_put_state(h, 1), 0);
  Stream(1);
  EXPECT_EQ(h->Newest()->frame->info.seq, 6u);
}

// Each record has one thing wrong: a null id, an empty id, or a kind that is not known. Freeing a
// null handle must do nothing.
TEST(EngineHandleTest, RecordsThatNameNoSourceGiveNoHandle) {
  const CaptureSource no_id{nullptr, "x", 1, 0, nullptr};
  const CaptureSource empty_id{"", "x", 3, 0, nullptr};
  const CaptureSource unknown_kind{"dev", "x", 9, 0, nullptr};
  EXPECT_EQ(vgrab_device(1, 2, 0, &no_id), nullptr);
  EXPECT_EQ(vgrab_device(1, 2, 0, &empty_id), nullptr);
  EXPECT_EQ(vgrab_device(1, 2, 0, &unknown_kind), nullptr);
  EXPECT_EQ(vgrab_device(1, 2, 0, nullptr), nullptr);
  EXPECT_EQ(vgrab_file(1, 2, 0, nullptr), nullptr);
  EXPECT_EQ(vgrab_file(1, 2, 0, ""), nullptr);
  vgrab_free(nullptr);
}

}  // namespace
}  // namespace vgrab::testing
