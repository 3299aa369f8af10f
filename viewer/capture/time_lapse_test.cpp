/*
 * Drives TimeLapse through fake operations that count pictures, posts, timer starts and frame-rate
 * switches. Most tests run on one thread and call the tick or the frame hook directly, with
 * uiThread saying which thread the series believes it is on. The last test uses real threads, to
 * check that Stop waits for a hook still at work.
 */
#include "time_lapse.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "imaging/dib_fixtures.h"
#include "win/event.h"
#include "win/thread.h"
#include "win/virtual_clock.h"

namespace kestrix {
namespace {

using fixtures::Rgb24Filled;

// A frame, engine and queues of fakes that count what the series does.
struct FakeFrame {
  // With canGrab false the series does not get as far as grab; with grabs false it gets an empty
  // result. Both must count as a failed picture.
  bool grabs = true;
  bool canGrab = true;
  std::atomic<bool> queueRoom{true};
  bool uiThread = true;
  std::atomic<int> saved{0}, aviFrames{0}, ended{0};
  std::vector<int> posted;
  std::vector<uint32_t> counters;
  std::vector<uint32_t> timers;
  int timerKills = 0;
  std::vector<bool> framerate;
  bool bit = false;
  std::mutex mutex;

  // The callbacks hold `this`, so the FakeFrame must outlive the series made from them. Switches
  // changed later still take effect, since they are read at the call.
  TimeLapseOps Ops() {
    TimeLapseOps ops;
    ops.can_grab = [this](int) { return canGrab; };
    ops.grab = [this](int, CaptureInfo* info, bool) {
      GrabResult r;
      if (grabs) r.picture = Rgb24Filled(4, 2, 1, 1, 1);
      if (info) info->frameNumber = 9;
      return r;
    };
    ops.can_queue = [this](bool) { return queueRoom.load(); };
    ops.queue_save = [this](GrabResult p, const CaptureInfo&, int, uint32_t counter) {
      // The series has to check a grab before queueing it, so an empty picture here is an error.
      EXPECT_TRUE(bool(p));
      std::lock_guard lock(mutex);
      counters.push_back(counter);
      ++saved;
    };
    ops.queue_avi = [this](Dib) { ++aviFrames; };
    ops.control_framerate = [this](bool on) { framerate.push_back(on); };
    ops.start_slot_timer = [this](uint32_t ms) { timers.push_back(ms); };
    ops.kill_slot_timer = [this] { ++timerKills; };
    ops.set_running_bit = [this](bool on) { bit = on; };
    ops.end_series = [this] { ++ended; };
    ops.post_1326 = [this](int w) {
      std::lock_guard lock(mutex);
      posted.push_back(w);
    };
    ops.on_ui_thread = [this] { return uiThread; };
    ops.still_pending = [] { return false; };
    return ops;
  }
};

TEST(TimeLapseTest, CountThreeWithOneSecondSlots) {
  FakeFrame f;
  TimeLapse series(f.Ops());
  TimeLapseStart start;
  start.count = 3;
  start.slot_seconds = 1;
  start.counter_names = true;
  start.counter_start = 7;
  series.Start(start);
  EXPECT_EQ(f.timers, std::vector<uint32_t>{1000});
  EXPECT_TRUE(f.bit);
  series.OnTimeLapseTick();
  series.OnTimeLapseTick();
  // Two of three pictures are taken, one remains, and the end must not have been asked for yet.
  EXPECT_EQ(f.ended, 0);
  series.OnTimeLapseTick();
  // The third picture ends the series at its own tick.
  EXPECT_EQ(f.saved, 3);
  EXPECT_EQ(f.ended, 1);
  EXPECT_EQ(f.counters, (std::vector<uint32_t>{7, 8, 9}));
  EXPECT_TRUE(f.posted.empty());
  series.Stop();
  series.Stop();  // stopping again does nothing more
  EXPECT_FALSE(series.Running());
  EXPECT_FALSE(f.bit);
  // A timer message may still arrive after Stop; the tick must then take nothing.
  series.OnTimeLapseTick();
  EXPECT_EQ(f.saved, 3);
}

TEST(TimeLapseTest, WithoutLimitRunsUntilStopped) {
  FakeFrame f;
  TimeLapse series(f.Ops());
  // The default count is kTimeLapseNoLimit, which is counted down like any other: 1000 ticks leave
  // 0x7FFFFFFF - 1000.
  series.Start({});
  for (int i = 0; i < 1000; ++i) series.OnTimeLapseTick();
  EXPECT_EQ(f.saved, 1000);
  EXPECT_EQ(f.ended, 0);
  EXPECT_EQ(series.Remaining(), kTimeLapseNoLimit - 1000);
  EXPECT_EQ(f.counters.front(), 0u);  // no counter names
}

TEST(TimeLapseTest, FullQueueDiscardsAndStillCountsDown) {
  FakeFrame f;
  TimeLapse series(f.Ops());
  TimeLapseStart start;
  start.every_frame = true;
  start.count = 5;
  series.Start(start);
  EXPECT_EQ(f.framerate, std::vector<bool>{true});
  EXPECT_TRUE(f.timers.empty());
  f.uiThread = false;  // every-frame ticks run on the engine's thread
  f.queueRoom = false;
  // A default TriggeredFrame has `ostrel` false, so the hook treats it as an ordinary frame and
  // ticks. Three ticks against a full queue bring the count from 5 to 2 and save nothing.
  for (int i = 0; i < 3; ++i) series.OnLiveFrame({}, {});
  EXPECT_EQ(series.Discarded(), 3);
  EXPECT_EQ(series.Remaining(), 2);
  f.queueRoom = true;
  // The two slots left are both saved; the second brings the count to 0 and ends the series.
  series.OnLiveFrame({}, {});
  series.OnLiveFrame({}, {});
  EXPECT_EQ(f.saved, 2);
  // The engine's thread ends the series only through 1326.
  EXPECT_EQ(f.ended, 0);
  EXPECT_EQ(f.posted, std::vector<int>{0});
  series.Stop();
  EXPECT_EQ(f.framerate, (std::vector<bool>{true, false}));
}

TEST(TimeLapseTest, FailedGrabEndsTheSeriesWithItsMessage) {
  struct Case {
    bool ui;
    bool canGrab;
    std::vector<int> posted;
    int ended;
  } cases[] = {
      {true, true, {1}, 1},
      {true, false, {1}, 1},
      {false, true, {0, 1}, 0},
  };
  for (const Case& c : cases) {
    FakeFrame f;
    f.grabs = false;
    f.canGrab = c.canGrab;
    f.uiThread = c.ui;
    TimeLapse series(f.Ops());
    // This series has no limit, so its end can come only from the failed picture.
    series.Start({});
    series.OnTimeLapseTick();
    EXPECT_EQ(f.posted, c.posted);
    EXPECT_EQ(f.ended, c.ended);
  }
}

TEST(TimeLapseTest, AviFramesGoToTheAviQueue) {
  FakeFrame f;
  TimeLapse series(f.Ops());
  TimeLapseStart start;
  start.avi = true;
  start.count = 2;
  series.Start(start);
  // An AVI series uses the same countdown: two ticks fill the AVI queue twice, and the second ends
  // the series.
  series.OnTimeLapseTick();
  series.OnTimeLapseTick();
  EXPECT_EQ(f.aviFrames, 2);
  EXPECT_EQ(f.saved, 0);
  EXPECT_EQ(f.ended, 1);
}

TEST(TimeLapseTest, TriggeredFramesAreSavedByOutputAndFormat) {
  struct Case {
    TriggeredFrame frame;
    bool saved;
  } cases[] = {
      {{true, 4, 1, false, 2, kCaptureRgb24, false}, true},    // software trigger to disk
      {{true, 4, 2, true, 2, kCaptureRgb24, false}, true},     // mixed trigger
      {{true, 0, 2, false, 0, kCaptureRaw, false}, true},      // hardware trigger, RAW
      {{true, 4, 1, false, 0, kCaptureRgb24, false}, false},   // to the video window
      {{true, 4, 2, false, 2, kCaptureRgb24, false}, false},   // not a trigger frame
      {{false, 4, 1, false, 2, kCaptureRgb24, false}, false},  // not an Ostrel camera
  };
  for (const Case& c : cases) {
    FakeFrame f;
    TimeLapse series(f.Ops());
    // No series is started, so a saved picture can come only from the trigger path, and an
    // untriggered frame saves nothing. The empty next_sequence is allowed; the counter is then 0.
    series.OnLiveFrame(c.frame, {});
    EXPECT_EQ(f.saved, c.saved ? 1 : 0) << int(c.frame.trigger_state) << " " << int(c.frame.trigger_mode);
  }
  // Counter names from the trigger counter.
  FakeFrame f;
  TimeLapse series(f.Ops());
  uint32_t next = 40;
  TriggeredFrame frame{true, 4, 1, false, 2, kCaptureRaw, true};
  series.OnLiveFrame(frame, [&] { return next++; });
  series.OnLiveFrame(frame, [&] { return next++; });
  // The counter is asked once for each saved frame, so two frames take 40 and 41.
  EXPECT_EQ(f.counters, (std::vector<uint32_t>{40, 41}));
  // A triggered frame is never a time-lapse tick, and a full queue drops it uncounted.
  TimeLapseStart start;
  start.every_frame = true;
  start.count = 10;
  series.Start(start);
  f.queueRoom = false;
  series.OnLiveFrame(frame, [&] { return next++; });
  EXPECT_EQ(series.Remaining(), 10);
  EXPECT_EQ(series.Discarded(), 0);
}

// Stop while a hook is in flight returns only after the hook has finished.
TEST(TimeLapseTest, StopWaitsForTheHookInFlight) {
  win::VirtualClockScope clock;
  FakeFrame f;
  f.uiThread = false;
  win::Event inGrab(win::Event::ResetMode::kManual), release(win::Event::ResetMode::kManual);
  std::atomic<bool> hookDone{false};
  TimeLapseOps ops = f.Ops();
  ops.grab = [&](int, CaptureInfo*, bool) {
    inGrab.Set();
    // The hook takes 5 s of clock time, far beyond any fixed wait.
    win::SleepMs(5000);
    release.Wait(INFINITE);
    GrabResult r;
    r.picture = Rgb24Filled(4, 2, 0, 0, 0);
    return r;
  };
  // Queueing follows the grab within the hook, so hookDone turns true only after the grab has been
  // released.
  ops.queue_save = [&](GrabResult, const CaptureInfo&, int, uint32_t) { hookDone = true; };
  TimeLapse series(ops);
  TimeLapseStart start;
  start.every_frame = true;
  series.Start(start);
  win::Thread engine;
  engine.Start([&] { series.OnLiveFrame({}, {}); });
  // Stop may begin only once the hook is inside grab. Were it to run earlier, the hook would find
  // the series stopped and not grab at all.
  inGrab.Wait(INFINITE);
  win::Thread releaser;
  // Needs a thread of its own, because this one is held in Stop until the hook returns.
  releaser.Start([&] {
    win::SleepMs(3000);
    release.Set();
  });
  series.Stop();
  // Checked before the engine thread is joined: only the wait in Stop can have made this true. A
  // join placed first would hide a missing wait.
  EXPECT_TRUE(hookDone);
  EXPECT_EQ(series.HooksRunning(), 0);
  engine.Join();
  releaser.Join();
}

}  // namespace
}  // namespace kestrix
