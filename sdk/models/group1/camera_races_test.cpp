// The camera object under concurrent callers and silent or failing devices, through the
// exported functions, on simulated cameras of three families (virtual clock): a close
// or stop racing a waiting pull, stop and close of a camera that sends nothing, one
// disconnection event per unplug, frame statistics with lost and garbled frames, and
// open/start/stop/close cycles that leave nothing behind.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The sanitizer tree says with a macro that a test's program runs under ASan.
#if defined(OSTREL_TEST_UNDER_ASAN)
#define OSTREL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_TEST_ASAN 1
#endif
#endif
#ifdef OSTREL_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

#include "camsim/frame_stream.h"
#include "catalogue/trace_capture.h"
#include "device/camera/base_impl.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"
#include "win/clock.h"
#include "win/thread.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

// Family A (trailer with counter), family C (no trailer), the I/O family.
constexpr const char* kModels[] = {"SIM-M15B2", "SIM-M1541", "SIM-M155C"};

size_t Entries(const char* dir) {
  size_t n = 0;
  if (DIR* d = opendir(dir)) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

struct Events {
  std::mutex mutex;
  std::vector<unsigned> seen;
  static void On(unsigned event, void* ctx) {
    auto* e = static_cast<Events*>(ctx);
    std::lock_guard lock(e->mutex);
    e->seen.push_back(event);
  }
  size_t Count(unsigned event) {
    std::lock_guard lock(mutex);
    return size_t(std::count(seen.begin(), seen.end(), event));
  }
};

class CameraRacesTest : public DriverCameraFixture {
 protected:
  // A camera of `model` plugged in and opened; with `frames` its frames flow as in a
  // program.
  HOstrel Open(const char* model, bool frames, camsim::SimCamera** out = nullptr) {
    camsim::SimCamera* cam = sim.Plug(model, frames ? camsim::Frames::kLive : camsim::Frames::kByTest);
    if (cam == nullptr) return nullptr;
    if (out != nullptr) *out = cam;
    return Ostrel_Open(sim.Path(*cam).c_str());
  }
  HOstrel Reopen(const camsim::SimCamera& cam) { return Ostrel_Open(sim.Path(cam).c_str()); }
  static BaseImpl* Object(HOstrel h) { return static_cast<BaseImpl*>(reinterpret_cast<ICam*>(h)); }
};

// A pull waiting on another thread when the camera is closed or stopped: the wait ends
// at once with the stopped camera's answer and never reads the freed object (repeated:
// the race was lost about once in 30 runs).
TEST_F(CameraRacesTest, CloseOrStopEndsAWaitingPull) {
  for (const bool close : {true, false}) {
    for (int round = 0; round < 30; ++round) {
      SCOPED_TRACE(::testing::Message() << (close ? "close" : "stop") << " round " << round);
      HOstrel h = Open("SIM-M1541", false);
      ASSERT_NE(h, nullptr);
      Events events;
      ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &Events::On, &events), S_OK);
      std::atomic<HRESULT> answer{S_OK};
      std::vector<uint8_t> image(720 * 544 * 3);
      // A thread of the program's own, outside the virtual clock: its 1 ms steps run on
      // real time, so the close meets it anywhere in its wait. Virtual time may jump
      // while it waits (the driver's own waits move it during the close), so its limit
      // lies beyond any of theirs: only the close or stop can end it.
      std::atomic<bool> waiting{false};
      std::thread waiter([&] {
        FrameInfo info{};
        waiting = true;
        answer = Ostrel_WaitImageV4(h, 3600000, image.data(), 0, 24, 0, &info);
      });
      while (!waiting.load()) std::this_thread::yield();
      for (int spin = 0; spin < round * 1000; ++spin) std::this_thread::yield();
      if (close) {
        Ostrel_Close(h);
      } else {
        EXPECT_EQ(Ostrel_Stop(h), S_OK);
      }
      {
        win::ForeignWaitScope foreign;  // a join the clock cannot see
        waiter.join();
      }
      EXPECT_EQ(answer.load(), HRESULT(0x8000FFFF));
      if (!close) Ostrel_Close(h);
    }
  }
}

// Stop and close of a camera that sends nothing abort the pending read at once instead
// of waiting out the read time-out.
TEST_F(CameraRacesTest, StopAndCloseOfASilentCameraArePrompt) {
  for (const char* model : kModels) {
    SCOPED_TRACE(model);
    for (const bool close : {false, true}) {
      HOstrel h = Open(model, false);
      ASSERT_NE(h, nullptr);
      Events events;
      ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &Events::On, &events), S_OK);
      win::SleepMs(200);  // the grab thread is inside its read
      const uint64_t before = win::SteadyMs();
      if (close) {
        Ostrel_Close(h);
      } else {
        EXPECT_EQ(Ostrel_Stop(h), S_OK);
        Ostrel_Close(h);
      }
      EXPECT_LT(win::SteadyMs() - before, 1000u) << (close ? "close" : "stop");
    }
  }
}

// Each unplug of a streaming camera raises exactly one disconnection event, also when
// a pull waits at that moment; the camera then closes cleanly.
TEST_F(CameraRacesTest, OneDisconnectionPerUnplug) {
  for (const char* model : kModels) {
    SCOPED_TRACE(model);
    camsim::SimCamera* cam = nullptr;
    HOstrel h = Open(model, true, &cam);
    ASSERT_NE(h, nullptr);
    Events events;
    ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &Events::On, &events), S_OK);
    std::vector<uint8_t> image(2048 * 2048 * 3);
    FrameInfo info{};
    ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image.data(), 0, 8, 0, &info), S_OK);
    std::atomic<HRESULT> answer{S_OK};
    win::Thread waiter;
    waiter.Start([&] {
      FrameInfo got{};
      // Drains what is left, then waits when the camera is gone.
      HRESULT hr = S_OK;
      while ((hr = Ostrel_WaitImageV4(h, 3000, image.data(), 0, 8, 0, &got)) == S_OK) {
      }
      answer = hr;
    });
    ASSERT_TRUE(sim.Unplug(*cam));
    win::SleepMs(3000);
    waiter.Join();
    EXPECT_NE(answer.load(), S_OK);
    EXPECT_EQ(events.Count(OSTREL_EVENT_DISCONNECTED), 1u);
    Ostrel_Close(h);
    EXPECT_EQ(events.Count(OSTREL_EVENT_DISCONNECTED), 1u);
  }
}

// Lost frames count as a gap; a garbled trailer counts as one bad frame and leaves the
// counter in force, so the next gap is measured from it. (A 1 ms exposure at the
// camera's 30-odd frames per second: the frames it lost could have been taken in the
// time that passed.)
TEST_F(CameraRacesTest, SequenceStatisticsWithLostAndGarbledFrames) {
  camsim::SimCamera* cam = nullptr;
  HOstrel h = Open("SIM-M15B2", true, &cam);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(Ostrel_put_AutoExpoEnable(h, 0), S_OK);
  ASSERT_EQ(Ostrel_put_ExpoTime(h, 1000), S_OK);
  camsim::FrameStream* stream = sim.Stream(*cam);
  ASSERT_NE(stream, nullptr);
  Events events;
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &Events::On, &events), S_OK);
  std::vector<uint8_t> image(1920 * 1080);
  FrameInfo info{};
  const auto pull = [&] { ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image.data(), 0, 8, 0, &info), S_OK); };
  pull();
  pull();
  camsim::StreamFaults lost;
  lost.sequence_gap = 3;
  stream->SetFaults(lost);
  pull();
  pull();
  EXPECT_EQ(Object(h)->statistics().sequence_gap, 3u);
  const uint32_t errors = Object(h)->statistics().grab_error;
  camsim::StreamFaults garbled;
  garbled.corrupt_trailer = true;
  stream->SetFaults(garbled);
  for (int i = 0; i < 3; ++i) pull();
  const BaseImpl::Statistics s = Object(h)->statistics();
  EXPECT_EQ(s.grab_error, errors + 1) << "the garbled frame";
  EXPECT_EQ(s.sequence_gap, 3u) << "no gap of billions; the last real gap stays";
  camsim::StreamFaults lost_again;
  lost_again.sequence_gap = 2;
  stream->SetFaults(lost_again);
  pull();
  pull();
  EXPECT_EQ(Object(h)->statistics().sequence_gap, 2u) << "measured from the counter in force";
  Ostrel_Close(h);
}

// A pull from the camera's own push callback is refused as a call on the wrong thread,
// and the refusal is traced.
TEST_F(CameraRacesTest, PullOnAWorkerThreadIsRefusedAndTraced) {
  struct Context {
    HOstrel h = nullptr;
    std::atomic<HRESULT> answer{S_OK};
    std::atomic<int> frames{0};
    std::vector<uint8_t> image = std::vector<uint8_t>(720 * 544);
  } ctx;
  ctx.h = Open("SIM-M1541", true);
  ASSERT_NE(ctx.h, nullptr);
  TraceCapture trace;
  const auto on_frame = [](const void*, const FrameInfo*, int, void* c) {
    auto* context = static_cast<Context*>(c);
    FrameInfo info{};
    if (context->frames++ == 0) context->answer = Ostrel_PullImageV4(context->h, context->image.data(), 0, 8, -1, &info);
  };
  Events events;  // the start itself reports the exposure it pushes
  ASSERT_EQ(Ostrel_StartPushModeV4(ctx.h, on_frame, &ctx, &Events::On, &events), S_OK);
  for (int i = 0; i < 100 && ctx.frames.load() == 0; ++i) win::SleepMs(10);
  Ostrel_Close(ctx.h);
  EXPECT_GT(ctx.frames.load(), 0);
  EXPECT_EQ(ctx.answer.load(), HRESULT(0x8001010E));
  EXPECT_TRUE(trace.Contains("CheckWrongThread: wrong thread"));
}

// Open/start/stop/close cycles leave no thread, file descriptor or allocation behind.
TEST_F(CameraRacesTest, CyclesLeaveNothingBehind) {
  camsim::SimCamera* cam = nullptr;
  HOstrel first = Open("SIM-M1541", true, &cam);
  ASSERT_NE(first, nullptr);
  Ostrel_Close(first);
  const auto cycle = [&](int n) {
    for (int i = 0; i < n; ++i) {
      HOstrel h = Reopen(*cam);
      ASSERT_NE(h, nullptr);
      Events events;
      ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &Events::On, &events), S_OK);
      if (i % 2 == 0) {
        EXPECT_EQ(Ostrel_Stop(h), S_OK);
        ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &Events::On, &events), S_OK);
      }
      Ostrel_Close(h);
    }
  };
  cycle(5);  // first-use allocations (catalogue caches, log) happen here
  const size_t threads = Entries("/proc/self/task");
  const size_t descriptors = Entries("/proc/self/fd");
#ifdef OSTREL_TEST_ASAN
  const size_t bytes = __sanitizer_get_current_allocated_bytes();
#endif
  cycle(200);
  // Under load a thread the last close let go can still be ending here (seen once in
  // about 25 runs); a leaked one never ends.
  {
    win::ForeignWaitScope foreign;  // real time: the thread's end is outside the clock
    for (int i = 0; i < 500 && Entries("/proc/self/task") != threads; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  EXPECT_EQ(Entries("/proc/self/task"), threads);
  EXPECT_EQ(Entries("/proc/self/fd"), descriptors);
#ifdef OSTREL_TEST_ASAN
  // The simulated camera's trace grows with every request: allow for it.
  EXPECT_LT(__sanitizer_get_current_allocated_bytes(), bytes + 4 * 1024 * 1024);
#endif
}

}  // namespace
}  // namespace ostrel
