#include "composite_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "imaging/dib_fixtures.h"

namespace kestrix::composite {
namespace {

constexpr int kWidth = 8, kHeight = 6;
constexpr size_t kStride = (kWidth * 3 + 3) / 4 * 4;

// The capture engine's side of the hook: installing and removing it under the
// engine's lock, which is held around each call, so removal waits for a call in
// flight and no call starts after it.
class FrameSource {
 public:
  CompositeLiveServices Services() {
    CompositeLiveServices s;
    s.frameHook = [this](bool on, CompositeFrameHook hook, void* context) {
      std::lock_guard<std::mutex> hold(lock_);
      hook_ = on ? hook : nullptr;
      context_ = on ? context : nullptr;
      return 0;
    };
    return s;
  }
  // One frame through the hook, as the engine's thread delivers it; false without one.
  bool Deliver(std::vector<uint8_t>& rows, int32_t width = kWidth, int32_t height = kHeight, int32_t bits = 8) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!hook_) return false;
    hook_(context_, rows.data(), width, height, bits, 0);
    ++calls_;
    return true;
  }
  // The calls the hook has had.
  int64_t Calls() {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }

 private:
  std::mutex lock_;
  CompositeFrameHook hook_ = nullptr;
  void* context_ = nullptr;
  int64_t calls_ = 0;
};

std::vector<uint8_t> Frame(uint8_t value) { return std::vector<uint8_t>(kStride * kHeight, value); }

// What the worker posts, in order, as the dialog's event queue would hold it.
class PostLog {
 public:
  CompositeWorker::Post Sink() {
    return [this](int32_t wParam) {
      if (onPost) onPost(wParam);
      std::lock_guard<std::mutex> hold(lock_);
      posts_.push_back(wParam);
      grew_.notify_all();
    };
  }
  // Waits (bounded, so a fault fails instead of hanging) for `n` posts in all.
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> hold(lock_);
    return grew_.wait_for(hold, std::chrono::seconds(60), [&] { return posts_.size() >= n; });
  }
  size_t Count() {
    std::lock_guard<std::mutex> hold(lock_);
    return posts_.size();
  }
  // Hands over the posts not taken yet.
  std::vector<int32_t> Drain() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<int32_t> out(posts_.begin() + long(taken_), posts_.end());
    taken_ = posts_.size();
    return out;
  }
  std::function<void(int32_t)> onPost;

 private:
  std::mutex lock_;
  std::condition_variable grew_;
  std::vector<int32_t> posts_;
  size_t taken_ = 0;
};

CompositeChannel Captured(std::shared_ptr<const Dib> image) {
  CompositeChannel c;
  c.image = std::move(image);
  c.listed = true;
  return c;
}

CompositeChannel Awaiting(uint32_t colour = kWhite) {
  CompositeChannel c;
  c.awaitingCapture = true;
  c.listed = true;
  c.colour = colour;
  return c;
}

struct LiveFixture : ::testing::Test {
  LiveFixture() {
    scene.width = kWidth;
    scene.height = kHeight;
    composite = AllocateCompositePicture(kWidth, kHeight, 8);
  }
  std::mutex lock;
  CompositeScene scene;
  Dib composite;
  double pixelScale = -1;
  PostLog log;
  FrameSource source;
  CompositeWorker worker{lock, scene, composite, pixelScale, log.Sink()};
};

// Several threads at once: frames at full speed on a capture thread, channels added,
// captured, deleted and fitted on this one. Every finished render is read under the
// lock and must be whole: one value everywhere (the channels and frames are uniform).
TEST_F(LiveFixture, RendersStayConsistentWhileFramesArriveAndChannelsChange) {
  scene.channels = {Awaiting()};
  scene.liveColour = int32_t(kWhite);
  std::atomic<int> torn{0};
  log.onPost = [&](int32_t wParam) {
    if (wParam != kWorkerRenderDone) return;
    std::lock_guard<std::mutex> hold(lock);
    const std::vector<uint8_t> pixels = fixtures::Pixels(composite);
    for (uint8_t v : pixels)
      if (v != pixels[0]) {
        ++torn;
        break;
      }
  };
  worker.Start();
  ASSERT_TRUE(worker.AttachFrames(source.Services()));

  std::atomic<bool> stopCapture{false};
  std::atomic<int64_t> loops{0};
  std::thread capture([&] {
    for (uint8_t value = 0x40; !stopCapture; value ^= 0xC0) {  // 0x40, 0x80, ...
      std::vector<uint8_t> frame = Frame(value);
      source.Deliver(frame);
      ++loops;
    }
  });

  auto one = std::make_shared<const Dib>(fixtures::Rgb24Filled(kWidth, kHeight, 1, 1, 1));
  int64_t renders = 0, updates = 0, taken = 0;
  auto takeUpdates = [&] {
    for (int32_t wParam : log.Drain()) {
      if (wParam != kWorkerRenderDone) continue;
      ++renders;
      if (const int32_t n = worker.TakePendingUpdates(); n > 0) {
        ++updates;
        taken += n;
      }
    }
  };
  for (int i = 0; i < 300; ++i) {
    {
      std::lock_guard<std::mutex> hold(lock);
      if (i % 3 == 0) {
        scene.channels.push_back(Captured(one));
      } else if (i % 3 == 1 && scene.channels.size() > 2) {
        scene.channels.erase(scene.channels.begin() + 1);
      }
      if (i % 50 == 0) {  // a capture: the live picture becomes a channel of its own
        auto picture = std::make_shared<const Dib>(scene.liveBuffer.clone());
        scene.channels.insert(scene.channels.begin() + 1, Captured(picture));
      }
      if (i % 7 == 0) scene.bestFitAll = true;
      if (i % 5 == 0) scene.tone = {40 + i % 20, 50, 50};
    }
    worker.RequestRender();
    if (i % 10 == 0) takeUpdates();
  }
  // Frames keep coming until the end, and the last change is rendered.
  const int64_t before = source.Calls();
  while (source.Calls() < before + 20) std::this_thread::yield();
  const size_t posted = log.Count();
  worker.RequestRender();
  ASSERT_TRUE(log.WaitFor(posted + 1));

  worker.Stop();
  const int64_t deliveredAtStop = source.Calls();
  const int64_t loopsAtStop = loops.load();
  while (loops.load() < loopsAtStop + 200) std::this_thread::yield();
  stopCapture = true;
  capture.join();
  takeUpdates();

  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(source.Calls(), deliveredAtStop) << "a frame reached the hook after stopping";
  EXPECT_GE(renders, 1);
  // Every finished render was counted once, and the dialog forwarded them in fewer
  // updates when several had finished.
  EXPECT_EQ(taken, renders);
  EXPECT_LE(updates, renders);
  worker.Stop();  // again: nothing
}

TEST_F(LiveFixture, SeveralFinishedRendersBecomeOneUpdate) {
  worker.Start();
  for (size_t n = 1; n <= 3; ++n) {
    worker.RequestRender();
    ASSERT_TRUE(log.WaitFor(n));
  }
  const std::vector<int32_t> posts = log.Drain();
  EXPECT_EQ(posts, (std::vector<int32_t>{kWorkerRenderDone, kWorkerRenderDone, kWorkerRenderDone}));
  // The first 2024 takes all three, the others find none.
  EXPECT_EQ(worker.TakePendingUpdates(), 3);
  EXPECT_EQ(worker.TakePendingUpdates(), 0);
}

TEST_F(LiveFixture, GlobalFitRendersTwiceAndRefreshesTheControls) {
  Dib spread = fixtures::Grey8Filled(kWidth, kHeight, 120);
  for (int x = 0; x < 2; ++x) {  // 48 pixels: the 1 % points are the darkest and brightest levels
    fixtures::SetByte(spread, x, 0, 0, 20);
    fixtures::SetByte(spread, x, kHeight - 1, 0, 220);
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    scene.channels = {Captured(std::make_shared<const Dib>(std::move(spread)))};
    scene.channels[0].resolution = 3.5;
    scene.bestFitAll = true;
  }
  worker.Start();
  worker.RequestRender();
  ASSERT_TRUE(log.WaitFor(2));
  EXPECT_EQ(log.Drain(), (std::vector<int32_t>{kWorkerRefreshControls, kWorkerRenderDone}));
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(scene.tone, (ToneValues{52, 64, 50}));
  EXPECT_FALSE(scene.bestFitAll);
  EXPECT_EQ(pixelScale, 3.5);
  // The second render applied the fit: level 20 is black now.
  EXPECT_EQ(fixtures::Byte(composite, 0, 0, 0), 0);
  EXPECT_EQ(fixtures::Byte(composite, 5, 2, 1), 124);
}

TEST_F(LiveFixture, FramesAreCopiedThenTintedAndOthersIgnored) {
  worker.Start();
  ASSERT_TRUE(worker.AttachFrames(source.Services()));
  {
    std::lock_guard<std::mutex> hold(lock);
    scene.channels = {Awaiting(0x0000FF)};
  }
  // Nothing awaits capture: the frame is left alone and nothing renders.
  std::vector<uint8_t> frame = Frame(90);
  ASSERT_TRUE(source.Deliver(frame));
  EXPECT_EQ(frame, Frame(90));
  // Another size or depth than the channel's is not rendered.
  scene.liveColour = 0x0000FF;
  ASSERT_TRUE(source.Deliver(frame, kWidth - 2, kHeight));
  ASSERT_TRUE(source.Deliver(frame, kWidth, kHeight, 12));
  EXPECT_EQ(frame, Frame(90));
  {
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(fixtures::Byte(scene.liveBuffer, 0, 0, 2), 0);
  }
  ASSERT_TRUE(source.Deliver(frame));
  ASSERT_TRUE(log.WaitFor(1));
  // The buffer took the untinted frame; the video shows it red.
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(fixtures::Byte(scene.liveBuffer, kWidth - 1, kHeight - 1, 0), 90);
  EXPECT_EQ(frame[0], 0);
  EXPECT_EQ(frame[1], 0);
  EXPECT_EQ(frame[2], 90);
  EXPECT_EQ(fixtures::Byte(composite, 3, 3, 2), 90);  // the awaiting red channel
  EXPECT_EQ(fixtures::Byte(composite, 3, 3, 0), 0);
}

TEST_F(LiveFixture, ASourceWithoutFramesGivesNone) {
  worker.Start();
  EXPECT_FALSE(worker.AttachFrames(CompositeLiveServices{}));
  CompositeLiveServices none;
  EXPECT_FALSE(none.OffersFrames());
  EXPECT_FALSE(none.OffersExposure());
  uint32_t time = 7, gain = 7, automatic = 7;
  EXPECT_EQ(none.ReadExposure(&time, &gain, &automatic), E_UNEXPECTED);
  EXPECT_EQ(time, 7u);
  none.ApplyExposure(100, 2, false);  // nothing to apply to
  EXPECT_EQ(none.FormatExposure(1500), "");
  EXPECT_EQ(none.LiveWidth(), 0);
  worker.Stop();
}

}  // namespace
}  // namespace kestrix::composite
