// The live stitching window's engine side between the capture engine's thread, the
// stitcher's worker and the user-interface thread: what the callbacks hand on, the
// flags that hold frames back, and the stop in the middle of a capture thread's frames.
// A scripted stitcher gives exact sequences; the real stitcher runs the thread test.
#include "live_stitch_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pixwork/live_stitch_test_support.h"
#include "win/clock.h"

namespace kestrix {
namespace {

// A stitcher whose entries only write down what they were called with.
struct Script {
  // Log holds this for each append, so entries logged from two threads cannot corrupt the list.
  static inline std::mutex mutex;
  static inline std::vector<std::string> calls;
  static inline std::atomic<int> feeds{0};
  static inline int handle = 0;
  static inline BITMAPINFOHEADER* answer = nullptr;
  static void Log(std::string call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(std::move(call));
  }
  static void* Create(bool shutter, int32_t w, int32_t h, int32_t background, PixworkStitchProgress,
                      PixworkStitchState, void*) {
    Log("new " + std::to_string(shutter) + " " + std::to_string(w) + "x" + std::to_string(h) + " " +
        std::to_string(background));
    return &handle;
  }
  static void Budget(void*, uint64_t bytes) { Log("budget " + std::to_string(bytes)); }
  static void Start(void*) { Log("start"); }
  static void Feed(void*, void*, int32_t, int32_t, int32_t, int32_t) { feeds.fetch_add(1); }
  static BITMAPINFOHEADER* Stop(void*, bool keep, bool crop) {
    Log("stop " + std::to_string(keep) + " " + std::to_string(crop));
    // The exchange empties answer, so one block cannot be handed to two owners.
    return std::exchange(answer, nullptr);
  }
  static void Delete(void*) { Log("delete"); }
  static StitchEngineCalls Calls() {
    StitchEngineCalls c;
    c.create = &Create;
    c.setBudget = &Budget;
    c.start = &Start;
    c.feed = &Feed;
    c.stop = &Stop;
    c.destroy = &Delete;
    return c;
  }
  // The members are static and outlive a test, so this has to run before each session is made;
  // otherwise the lists compared whole would begin with the last test's calls.
  static void Reset() {
    calls.clear();
    feeds = 0;
    answer = nullptr;
  }
};

// A 24-bit block as pxop_init's allocation function makes it.
BITMAPINFOHEADER* Block24(int32_t w, int32_t h) {
  // Rows are padded to whole 32-bit words: 10 pixels are 240 bits, (240 + 31) / 32 = 8 words, so
  // 32 bytes rather than 30.
  const size_t stride = size_t((w * 24 + 31) / 32 * 4);
  // Header and pixels are one allocation, the pixels directly behind the header, so a single free
  // releases both. calloc leaves every header field not set below at zero.
  auto* b = static_cast<BITMAPINFOHEADER*>(std::calloc(1, sizeof(BITMAPINFOHEADER) + stride * size_t(h)));
  b->biSize = sizeof(BITMAPINFOHEADER);
  b->biWidth = w;
  b->biHeight = h;
  b->biPlanes = 1;
  b->biBitCount = 24;
  b->biSizeImage = uint32_t(stride * size_t(h));
  return b;
}

// The lambdas hold this object's address, so it has to outlive the session that got them. In the
// fixture it is a member while the session is a local of the test body, which goes first.
struct Heard {
  std::vector<StitchProgress> progress;
  std::vector<int32_t> failures;
  int changes = 0;
  StitchEvents Events() {
    return {[this](const StitchProgress& p) { progress.push_back(p); },
            [this](int32_t code) { failures.push_back(code); }, [this] { ++changes; }};
  }
};

class LiveStitchSessionScripted : public testing::Test {
 protected:
  void SetUp() override { Script::Reset(); }
  // The background 7 lies outside the range; the session passes 2 to create.
  StitchStart start{true, 64, 48, 7, 1000};
  Heard heard;
};

TEST_F(LiveStitchSessionScripted, StartsWithTheClampedBackgroundAndTheBudget) {
  LiveStitchSession session(Script::Calls(), start, heard.Events());
  // Comparing the whole list fixes the order too: the budget is set after the stitcher exists and
  // before it starts.
  EXPECT_EQ(Script::calls, (std::vector<std::string>{"new 1 64x48 2", "budget 1000", "start"}));
  EXPECT_TRUE(session.Stitching());
}

TEST_F(LiveStitchSessionScripted, CallbacksHandOnProgressAsAPercentageAndSplitFailuresFromStates) {
  LiveStitchSession session(Script::Calls(), start, heard.Events());
  // The score is a fraction and comes out as a percentage: 0.25 becomes 25.
  LiveStitchSession::OnProgress(&session, 0, 0, 256, 192, 0, 0, 5, 130, 97, 2, 0.25f, 1, 0);
  ASSERT_EQ(heard.progress.size(), 1u);
  const StitchProgress& p = heard.progress[0];
  EXPECT_EQ(p.canvasWidth, 256);
  EXPECT_EQ(p.canvasHeight, 192);
  EXPECT_EQ(p.framesPlaced, 5);
  EXPECT_EQ(p.frameX, 130);
  EXPECT_EQ(p.frameY, 97);
  EXPECT_EQ(p.match, 2);
  EXPECT_FLOAT_EQ(p.percent, 25.0f);
  EXPECT_EQ(p.contentChanged, 1);
  EXPECT_EQ(p.finished, 0);

  struct Code {
    int32_t code;
    bool failure;
  };
  // The order matters: 3 is stored first, so the failures 1, 2 and 4 meet a non-zero state they
  // must leave alone, and the 0 at the end shows that a plain state can go back.
  for (const Code c : {Code{3, false}, Code{1, true}, Code{2, true}, Code{4, true}, Code{0, false}}) {
    const size_t failures = heard.failures.size();
    const int32_t before = session.EngineState();
    LiveStitchSession::OnState(&session, c.code);
    EXPECT_EQ(heard.failures.size(), failures + (c.failure ? 1 : 0)) << c.code;
    EXPECT_EQ(session.EngineState(), c.failure ? before : c.code) << "failures are not stored: " << c.code;
  }
  EXPECT_EQ(heard.failures, (std::vector<int32_t>{1, 2, 4}));
}

TEST_F(LiveStitchSessionScripted, FramesReachTheStitcherOnlyWhileFeedingAndLive) {
  LiveStitchSession session(Script::Calls(), start, heard.Events());
  uint8_t pixel[4] = {};
  struct Flags {
    bool feeding;
    bool live;
    int fed;
  };
  for (const Flags f : {Flags{true, true, 1}, Flags{false, true, 0}, Flags{true, false, 0}, Flags{false, false, 0}}) {
    session.SetFeeding(f.feeding);
    session.SetLive(f.live);
    const int before = Script::feeds.load();
    const int changes = heard.changes;
    LiveStitchSession::FrameHook(&session, pixel, 64, 48, 8, 0);
    EXPECT_EQ(Script::feeds.load() - before, f.fed) << f.feeding << f.live;
    EXPECT_EQ(heard.changes - changes, f.fed) << "a fed frame repaints";
  }
}

TEST_F(LiveStitchSessionScripted, StopUnhooksBeforeTheStitcherStopsKeepsTheResultAndSilencesEverything) {
  LiveStitchSession session(Script::Calls(), start, heard.Events());
  // The switch logs into the same list as the stitcher, which is what lets the order of unhooking
  // and stopping be compared.
  session.HookFrames([](bool on, LiveStitchSession::FrameHookFunction, void*) { Script::Log(on ? "hook on" : "hook off"); });
  Script::answer = Block24(300, 200);
  Dib result;
  ASSERT_TRUE(session.Stop(true, true, &result));
  EXPECT_EQ(Script::calls, (std::vector<std::string>{"new 1 64x48 2", "budget 1000", "start", "hook on", "hook off",
                                                     "stop 1 1", "delete"}));
  ASSERT_FALSE(result.empty());
  EXPECT_EQ(result.width(), 300u);
  EXPECT_FALSE(session.Stitching());

  // The session object still exists, so its address remains a valid context; a late frame, report
  // or failure code must end there without reaching the stitcher or the listener.
  uint8_t pixel[4] = {};
  LiveStitchSession::FrameHook(&session, pixel, 64, 48, 8, 0);
  LiveStitchSession::OnProgress(&session, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1.f, 1, 1);
  LiveStitchSession::OnState(&session, 2);
  EXPECT_EQ(Script::feeds.load(), 0);
  EXPECT_TRUE(heard.progress.empty());
  EXPECT_TRUE(heard.failures.empty());
  EXPECT_FALSE(session.Stop(true, true, &result)) << "once";
}

TEST_F(LiveStitchSessionScripted, AStopWithoutKeepHandsNoResultOn) {
  LiveStitchSession session(Script::Calls(), start, heard.Events());
  Script::answer = Block24(8, 8);  // a stitcher that answers although it was told not to keep
  Dib result;
  // Stop still returns true: the return value tells that this call ended the stitching, the Dib
  // whether there is a picture.
  ASSERT_TRUE(session.Stop(false, true, &result));
  EXPECT_TRUE(result.empty());
  EXPECT_EQ(Script::calls.back(), "delete");
}

// The capture engine's hook slot as a plain pair: removing the hook does not wait for a
// call in flight, so the session's own count is what keeps the stitcher safe.
struct HookSlot {
  std::atomic<LiveStitchSession::FrameHookFunction> hook{nullptr};
  std::atomic<void*> context{nullptr};
  LiveStitchSession::HookSwitch Switch() {
    return [this](bool on, LiveStitchSession::FrameHookFunction h, void* c) {
      context = on ? c : nullptr;
      hook = on ? h : nullptr;
    };
  }
};

// The real stitcher's feed, counted: a feed that is still running when the stitcher has
// been stopped would be a frame inside a stitcher that is going away.
struct CountedFeed {
  static inline std::atomic<bool> stopping{false};
  static inline std::atomic<int> late{0};
  static inline std::atomic<int> fed{0};
  static void Feed(void* s, void* rows, int32_t w, int32_t h, int32_t bits, int32_t r) {
    // The test sets stopping only after Stop has returned. This first look catches a feed begun
    // after that, the one at the end a feed that outlasted the stop. The sleep between them
    // lengthens each feed, so the stop is more likely to meet one in flight.
    if (stopping.load()) late.fetch_add(1);
    StitchPushFrame(s, rows, w, h, bits, r);
    fed.fetch_add(1);
    win::SleepMs(1);
    if (stopping.load()) late.fetch_add(1);
  }
};

TEST(LiveStitchSessionThreads, AStopWhileTheCaptureThreadFeedsWaitsForTheFrameInFlightAndKeepsTheCanvas) {
  using namespace pixwork_stitch_test;
  const cv::Mat specimen = Specimen(cv::Size(900, 700), 5);
  const cv::Size frame(160, 120);
  std::vector<pixwork_live_test::HookFrame> crops;
  // The last crop starts at 360, 295 and ends at 520, 415, inside the specimen. When the capture
  // thread wraps from the last crop to the first, the jump of 60 and 45 pixels still leaves 100 by
  // 75 pixels in common.
  for (int i = 0; i < 16; ++i) crops.push_back(CropAt(specimen, {300 + 4 * i, 250 + 3 * i}, frame));

  StitchEngineCalls calls;
  calls.feed = &CountedFeed::Feed;
  std::atomic<int> reports{0};
  StitchEvents events{[&](const StitchProgress&) { reports.fetch_add(1); }, [](int32_t) {}, [] {}};
  LiveStitchSession session(calls, StitchStart{true, frame.width, frame.height, 0, 0}, events);
  ASSERT_NE(session.Stitcher(), nullptr);
  HookSlot slot;
  session.HookFrames(slot.Switch());

  std::atomic<bool> run{true};
  std::thread capture([&] {
    for (size_t i = 0; run.load(); i = (i + 1) % crops.size()) {
      void* context = slot.context.load();
      // The address is read only to learn whether the hook is still installed; the call below goes
      // to FrameHook directly, so frames keep arriving at the session after the removal.
      LiveStitchSession::FrameHookFunction hook = slot.hook.load();
      // A hook read just before its removal still runs, as on an engine that does not wait.
      if (hook == nullptr) context = &session;
      LiveStitchSession::FrameHook(context, crops[i].data(), frame.width, frame.height, 8, 0);
    }
  });
  const uint64_t until = win::SteadyMs() + 60000;
  while (reports.load() < 3 && win::SteadyMs() < until) win::SleepMs(2);
  ASSERT_GE(reports.load(), 3) << "frames were placed";
  Dib result;
  ASSERT_TRUE(session.Stop(true, false, &result));
  CountedFeed::stopping = true;
  // The capture thread still runs: it goes on offering frames to a stopped session, which is where
  // a late feed would show.
  win::SleepMs(20);
  run = false;
  // The thread uses the session and the slot, so it has to end before they go; joining also makes
  // the count of late feeds final.
  capture.join();
  EXPECT_EQ(CountedFeed::late.load(), 0) << "no frame was inside the stitcher after the stop";
  ASSERT_FALSE(result.empty());
  EXPECT_EQ(result.bitCount(), 24);
  EXPECT_GE(result.width(), size_t(frame.width));
}

}  // namespace
}  // namespace kestrix
