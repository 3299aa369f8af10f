// The histogram buffers between a camera thread and painting, and the gate of the
// camera's callback registration, without Qt.
#include "histogram_queues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "histogram_camera.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

namespace {

// A histogram whose every count is `marker`.
std::vector<uint32_t> Filled(int bits, bool monochrome, uint32_t marker) {
  return std::vector<uint32_t>(HistogramEntries(bits, monochrome), marker);
}

uint32_t Format(int bits, bool monochrome) {
  return uint32_t(bits) | (monochrome ? kHistogramMonoFlag : 0);
}

struct Posts {
  std::vector<std::pair<int, bool>> list;
  HistogramQueues::PostFn Fn() {
    return [this](uint8_t bits, bool monochrome) { list.emplace_back(bits, monochrome); };
  }
};

TEST(HistogramQueues, ThreeBuffersCirculateAndTheFourthHistogramIsDropped) {
  HistogramQueues q({});
  q.SetFormat(8, false, true);
  EXPECT_EQ(q.FreeCount(), 3u);
  for (uint32_t marker = 1; marker <= 4; ++marker) {
    const auto h = Filled(8, false, marker);
    EXPECT_EQ(q.Push(h), marker <= 3) << marker;
  }
  EXPECT_EQ(q.FilledCount(), 3u);
  // Each paint takes the oldest.
  for (uint32_t marker = 1; marker <= 3; ++marker) {
    const auto shown = q.TakeShown();
    ASSERT_EQ(shown.size(), 768u);
    EXPECT_EQ(shown[0], marker);
  }
  // Painting again without news keeps the shown one; the other two are free again.
  EXPECT_EQ(q.TakeShown()[0], 3u);
  EXPECT_EQ(q.FreeCount(), 2u);
}

TEST(HistogramQueues, ImageHistogramsGoStraightToTheShownBuffer) {
  HistogramQueues q({});
  q.SetFormat(8, true, false);
  EXPECT_EQ(q.FreeCount(), 0u);
  ASSERT_EQ(q.Shown().size(), 256u);
  EXPECT_TRUE(q.Push(Filled(8, true, 7)));
  EXPECT_EQ(q.Shown()[255], 7u);
  // A histogram of another size is refused and the shown one kept.
  EXPECT_FALSE(q.Push(Filled(8, false, 9)));
  EXPECT_EQ(q.Shown()[0], 7u);
  // No format: nothing allocated, nothing taken.
  q.SetFormat(0, false, false);
  EXPECT_TRUE(q.Shown().empty());
  EXPECT_FALSE(q.Push(Filled(8, true, 1)));
  // A bit count beyond 16 is no format.
  q.SetFormat(17, true, false);
  EXPECT_EQ(q.Bits(), 0);
  EXPECT_TRUE(q.Shown().empty());
}

TEST(HistogramQueues, CameraHistogramOfAnotherFormatAsksForAReformatAndIsNotShown) {
  Posts posts;
  HistogramQueues q(posts.Fn());
  q.SetFormat(8, false, true);
  struct Case {
    int bits;
    bool monochrome;
  };
  // Another bit count, another channel count: each asks for its own format.
  for (const Case c : {Case{10, false}, Case{8, true}}) {
    const auto h = Filled(c.bits, c.monochrome, 5);
    q.OnCameraHistogram(h.data(), Format(c.bits, c.monochrome), uint32_t(h.size()));
    ASSERT_FALSE(posts.list.empty());
    EXPECT_EQ(posts.list.back(), std::make_pair(c.bits, c.monochrome));
    EXPECT_EQ(q.FilledCount(), 0u);
  }
  // The user-interface thread reformats; the next matching one is shown.
  q.SetFormat(8, true, true);
  const auto h = Filled(8, true, 6);
  q.OnCameraHistogram(h.data(), Format(8, true), 256);
  EXPECT_EQ(posts.list.back(), std::make_pair(0, false));  // repaint
  EXPECT_EQ(q.TakeShown()[0], 6u);
}

TEST(HistogramQueues, CameraCountsThatDoNotHoldTheirFormatAreNeitherReadNorAFormat) {
  Posts posts;
  HistogramQueues q(posts.Fn());
  q.SetFormat(8, false, true);
  const auto h = Filled(8, false, 1);
  struct Case {
    const uint32_t* counts;
    uint32_t format;
    uint32_t length;
  };
  for (const Case c :
       {Case{h.data(), Format(8, false), 767}, Case{h.data(), Format(8, false), 256},
        Case{nullptr, Format(8, false), 768}, Case{h.data(), 0, 0}, Case{h.data(), 17, 768}}) {
    q.OnCameraHistogram(c.counts, c.format, c.length);
  }
  EXPECT_TRUE(posts.list.empty());
  EXPECT_EQ(q.FilledCount(), 0u);
}

TEST(HistogramQueues, ACameraNeverWritesIntoAnImageHistogram) {
  Posts posts;
  HistogramQueues q(posts.Fn());
  q.SetFormat(8, false, false);
  q.Push(Filled(8, false, 3));
  const auto h = Filled(8, false, 9);
  q.OnCameraHistogram(h.data(), Format(8, false), 768);
  EXPECT_EQ(q.Shown()[0], 3u);
  // The same format in camera mode is asked for instead.
  EXPECT_EQ(posts.list.back(), std::make_pair(8, false));
}

// A camera thread sends histograms of two alternating formats as fast as it can,
// each count holding its format's bit count; the user-interface side paints,
// checks what it shows and switches formats, for two seconds of virtual time. A
// buffer taken before a reformat must never be shown after it.
TEST(HistogramQueues, NoBufferOfAnOldFormatIsEverShown) {
  win::VirtualClockScope clock;
  std::atomic<int> posted{0};
  HistogramQueues q([&posted](uint8_t, bool) { posted.fetch_add(1, std::memory_order_relaxed); });
  // A deep colour histogram takes long enough to copy that reformats land inside copies.
  const auto colour = Filled(16, false, 16);
  const auto grey = Filled(10, true, 10);
  q.SetFormat(16, false, true);
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> sent{0};
  std::thread camera([&] {
    for (uint64_t n = 0; !stop.load(std::memory_order_relaxed); ++n) {
      const auto& h = (n / 3) % 2 == 0 ? colour : grey;
      q.OnCameraHistogram(h.data(), &h == &colour ? Format(16, false) : Format(10, true),
                          uint32_t(h.size()));
      sent.fetch_add(1, std::memory_order_relaxed);
    }
  });
  // A failed check leaves the loop early: the camera thread ends all the same.
  struct Joiner {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~Joiner() {
      stop = true;
      if (thread.joinable()) thread.join();
    }
  } joiner{stop, camera};
  uint64_t shown = 0, reformats = 0;
  for (int turn = 0; win::SteadyMs() < 2000; ++turn) {
    const auto counts = q.TakeShown();
    if (!counts.empty()) {
      ++shown;
      ASSERT_EQ(counts.size(), q.Entries());
      const uint32_t marker = uint32_t(q.Bits());
      ASSERT_TRUE(
          std::all_of(counts.begin(), counts.end(), [marker](uint32_t c) { return c == marker; }))
          << "a histogram of the other format is shown after " << reformats << " reformats";
    }
    if (turn % 2 == 1) {
      q.Bits() == 16 ? q.SetFormat(10, true, true) : q.SetFormat(16, false, true);
      ++reformats;
    }
    win::SleepMs(1);
  }
  EXPECT_GE(reformats, 500u);
  EXPECT_GT(sent.load(), 0u);
  EXPECT_GT(posted.load(), 0);
  RecordProperty("shown", int(shown));
}

class CountingCamera : public HistogramCamera {
 public:
  int32_t get_Option(uint32_t, int32_t*) override { return -1; }
  int32_t get_MonoMode() override { return 1; }
  int32_t get_Chrome(int32_t*) override { return -1; }
  int32_t GetHistogramV2(Callback cb, void* ctx) override {
    callback.store(cb);
    context.store(ctx);
    return 0;
  }
  std::atomic<Callback> callback{nullptr};
  std::atomic<void*> context{nullptr};
};

TEST(HistogramSubscription, NoCallReachesTheReceiverOnceClosed) {
  CountingCamera camera;
  std::atomic<int> received{0};
  HistogramSubscription subscription(
      [&](const uint32_t*, uint32_t, uint32_t) { received.fetch_add(1); });
  ASSERT_EQ(subscription.Open(camera), 0);
  void* const token = camera.context.load();
  ASSERT_NE(camera.callback.load(), nullptr);
  // The camera thread goes on calling with the context it was given, as a camera
  // that fetched its hook just before the removal would.
  std::atomic<bool> stop{false};
  std::atomic<int> calls{0};
  std::thread pipeline([&] {
    const uint32_t counts[2] = {1, 2};
    while (!stop.load()) {
      HistogramSubscription::Deliver(counts, Format(1, true), 2, token);
      calls.fetch_add(1);
    }
  });
  while (calls.load() < 100) std::this_thread::yield();
  subscription.Close();
  const int atClose = received.load();
  const int callsAtClose = calls.load();
  while (calls.load() < callsAtClose + 100) std::this_thread::yield();
  stop = true;
  pipeline.join();
  EXPECT_GT(atClose, 0);
  EXPECT_EQ(received.load(), atClose);
  // A new registration gets a new token: the old one stays dead.
  ASSERT_EQ(subscription.Open(camera), 0);
  EXPECT_NE(camera.context.load(), token);
  const uint32_t counts[2] = {1, 2};
  HistogramSubscription::Deliver(counts, Format(1, true), 2, token);
  EXPECT_EQ(received.load(), atClose);
  HistogramSubscription::Deliver(counts, Format(1, true), 2, camera.context.load());
  EXPECT_EQ(received.load(), atClose + 1);
}

TEST(HistogramSubscription, ACameraThatRefusesLeavesItClosed) {
  struct Refusing : CountingCamera {
    int32_t GetHistogramV2(Callback, void*) override { return int32_t(0x80004001u); }
  } camera;
  HistogramSubscription subscription([](const uint32_t*, uint32_t, uint32_t) {});
  EXPECT_LT(subscription.Open(camera), 0);
  EXPECT_FALSE(subscription.IsOpen());
}

}  // namespace
