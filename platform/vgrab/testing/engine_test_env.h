// What the engine tests share: the virtual clock, a start-up record whose sink keeps
// every targeted event, handles over scripted sources, and a wait on the clock.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine.h"
#include "testing/scripted_source.h"
#include "vgrab.h"
#include "vgrab_additions.h"
#include "win/virtual_clock.h"

namespace vgrab::testing {

inline constexpr uint32_t kMessages[9] = {1128, 1131, 1126, 1127, 1137, 2124, 2125, 2138, 1164};
inline constexpr uint64_t kView = 0x7000000000000042ull;
inline constexpr uint64_t kFrameWindow = 0x7000000000000041ull;

class RecordingEventSink final : public VgrabEventSink {
 public:
  struct Posted {
    uint64_t target;
    uint32_t message;
    uint64_t wparam;
    int64_t lparam;
  };
  void Post(uint32_t message, uint64_t wparam, int64_t lparam) override { PostTo(0, message, wparam, lparam); }
  void PostTo(uint64_t target, uint32_t message, uint64_t wparam, int64_t lparam) override {
    std::lock_guard lock(mu_);
    posted_.push_back({target, message, wparam, lparam});
  }
  std::vector<Posted> Of(uint32_t message) {
    std::lock_guard lock(mu_);
    std::vector<Posted> out;
    for (const Posted& p : posted_) {
      if (p.message == message) out.push_back(p);
    }
    return out;
  }
  size_t Count() {
    std::lock_guard lock(mu_);
    return posted_.size();
  }

 private:
  std::mutex mu_;
  std::vector<Posted> posted_;
};

struct HandleDeleter {
  void operator()(VgrabEngine* h) const { vgrab_free(h); }
};
using Handle = std::unique_ptr<VgrabEngine, HandleDeleter>;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    callbacks.store(0);
    VgrabInitRecord r{};
    std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
    r.sink = &sink;
    r.event_callback = [] { callbacks.fetch_add(1); };
    vgrab_init(&r);
  }
  void TearDown() override {
    handle.reset();
    vgrab_fini();
  }

  // A started handle over a scripted source (kept in `source` until the handle goes).
  HVgrab Start(const Script& script, int32_t front = 16, int32_t back = 4) {
    auto s = std::make_unique<ScriptedSource>(script);
    source = s.get();
    handle.reset(MakeHandle(std::move(s), kFrameWindow, kView, 0));
    EXPECT_EQ(vgrab_start(handle.get(), front, back, 0), 0);
    return handle.get();
  }
  // A handle for an engine device record (kind 3) of identifier `id`, not started.
  HVgrab OpenDevice(const char* id, uint32_t subkind) {
    const CaptureSource record{id, "Device name", 3, subkind, nullptr};
    handle.reset(vgrab_device(kFrameWindow, kView, 0, &record));
    return handle.get();
  }
  // Emits `n` frames and waits until the engine has published them all.
  void Stream(int n) {
    const int target = callbacks.load() + n;
    source->Emit(n);
    ASSERT_TRUE(WaitUntil([&] { return callbacks.load() >= target; })) << callbacks.load() << " of " << target;
    // Time moves only once every thread waits: the frame thread has finished publishing.
    win::SleepMs(1);
  }
  // Waits on the clock (1 ms steps), at most `ms`.
  template <class Predicate>
  static bool WaitUntil(Predicate ready, uint32_t ms = 60000) {
    for (uint32_t t = 0; t < ms; ++t) {
      if (ready()) return true;
      win::SleepMs(1);
    }
    return ready();
  }

  inline static std::atomic<int> callbacks{0};  // the record's event callback: once per frame
  win::VirtualClockScope clock;                 // before any thread starts
  RecordingEventSink sink;
  ScriptedSource* source = nullptr;
  Handle handle;
};

}  // namespace vgrab::testing
