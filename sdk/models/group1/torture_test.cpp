// A seeded torture run through the exported functions: several simulated cameras of
// different families, and caller threads that pick random calls: enumerate, open, set
// exposure, gain, region, bit depth and trigger mode, start (push or pull), pull with
// and without waiting, snap, trigger, pause, flush, stop, close, unplug and plug back,
// and library-wide options. Every call must answer one of the codes the interface
// documents, no call may block beyond its time-out plus a margin (virtual clock), and
// afterwards every camera opens and streams again. The sanitizers watch the rest.
//
// OSTREL_TORTURE_SEED and OSTREL_TORTURE_STEPS (steps per thread) override the fixed
// seed and the bounded count that CI runs.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "models/frame/camera_fixture.h"
#include "ostrel.h"
#include "win/clock.h"
#include "win/thread.h"

namespace ostrel {
namespace {

constexpr const char* kModels[] = {"SIM-M15B2", "SIM-M1541", "SIM-M155C"};
constexpr int kThreads = 4;
constexpr uint32_t kPullWaitMs = 300;
// Beyond its own time-out, no call may take longer than this (virtual time): the open's
// chip-id poll, a stop joining its threads, a re-plugged device's time-outs.
constexpr uint64_t kCallLimitMs = 12000;
constexpr uint32_t kTriggerOption = 11;
constexpr uint32_t kBitDepthOption = 6;

uint64_t EnvOr(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 0) : fallback;
}

// The answers the interface documents for these calls: success, S_FALSE, its own
// codes, and system errors as 0x8007xxxx (a device gone, busy or absent). Success codes
// other than these are counts (the frames a flush dropped).
const std::set<HRESULT> kDocumented = {
    HRESULT(0),          HRESULT(1),          HRESULT(0x8000FFFF),  // S_OK, S_FALSE, E_UNEXPECTED
    HRESULT(0x80004001), HRESULT(0x80004003), HRESULT(0x80004005),  // not implemented, null, failure
    HRESULT(0x8000000A), HRESULT(0x8001011F), HRESULT(0x8001010E),  // not ready, time-out, wrong thread
};
bool Documented(HRESULT hr) {
  return hr >= 0 || kDocumented.count(hr) != 0 || (uint32_t(hr) & 0xFFFF0000u) == 0x80070000u;
}

// One camera the threads share. Calls hold the lock shared; close and open hold it
// exclusively (a program never uses a handle while another thread closes it). Nobody
// blocks on it: a step that finds it taken picks again (a thread blocked outside the
// virtual clock would hold its time still).
struct Slot {
  camsim::SimCamera* cam = nullptr;
  std::string path;
  std::shared_mutex mutex;
  HOstrel h = nullptr;  // guarded by mutex
  bool plugged = true;  // guarded by mutex
};

void IgnoreEvent(unsigned, void*) {}
void IgnoreFrame(const void*, const FrameInfo*, int, void*) {}

class TortureTest : public DriverCameraFixture {
 protected:
  struct Failure {
    std::string what;
  };

  void Check(const char* call, HRESULT hr, uint64_t took_ms, uint64_t allowed_ms) {
    std::lock_guard lock(failures_mutex_);
    if (!Documented(hr)) {
      char text[96];
      std::snprintf(text, sizeof text, "%s answered 0x%08x", call, unsigned(hr));
      failures_.push_back({text});
    }
    if (took_ms > allowed_ms) failures_.push_back({std::string(call) + " blocked " + std::to_string(took_ms) + " ms"});
    ++calls_[call];
  }

  // Times `f` on the clock and checks its answer.
  template <typename F>
  void Call(const char* name, uint64_t allowed_ms, F&& f) {
    const uint64_t before = win::SteadyMs();
    const HRESULT hr = f();
    Check(name, hr, win::SteadyMs() - before, allowed_ms);
  }

  void Step(std::mt19937& rng, std::array<Slot, 3>& slots, std::vector<uint8_t>& image) {
    Slot& s = slots[rng() % slots.size()];
    uint32_t op = rng() % 20;
    if (op >= 3) {
      std::shared_lock lock(s.mutex, std::try_to_lock);
      if (lock.owns_lock() && s.h == nullptr) op = 0;  // a closed camera is opened again
    }
    if (op == 0) {  // open, or close
      std::unique_lock lock(s.mutex, std::try_to_lock);
      if (!lock.owns_lock()) return;
      if (s.h == nullptr) {
        const uint64_t before = win::SteadyMs();
        s.h = Ostrel_Open(s.path.c_str());
        Check("Open", 0, win::SteadyMs() - before, kCallLimitMs);
      } else {
        const uint64_t before = win::SteadyMs();
        Ostrel_Close(s.h);
        s.h = nullptr;
        Check("Close", 0, win::SteadyMs() - before, kCallLimitMs);
      }
      return;
    }
    if (op == 1) {  // unplug or plug back
      std::unique_lock lock(s.mutex, std::try_to_lock);
      if (!lock.owns_lock()) return;
      if (s.plugged) {
        sim.Unplug(*s.cam);
      } else {
        sim.PlugBack(*s.cam);
      }
      s.plugged = !s.plugged;
      return;
    }
    if (op == 2) {  // library-wide
      Call("EnumV2", kCallLimitMs, [] {
        std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
        return Ostrel_EnumV2(list.data()) <= OSTREL_MAX_CAMERAS ? S_OK : E_FAIL;
      });
      Call("put_Option(global)", kCallLimitMs, [&] { return Ostrel_put_Option(nullptr, 0x1007, int32_t(rng() % 20000)); });
      return;
    }
    std::shared_lock lock(s.mutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    HOstrel h = s.h;
    if (h == nullptr) return;
    switch (op) {
      case 3: Call("put_ExpoTime", kCallLimitMs, [&] { return Ostrel_put_ExpoTime(h, 100 + rng() % 100000); }); break;
      case 4: Call("put_ExpoAGain", kCallLimitMs, [&] { return Ostrel_put_ExpoAGain(h, uint16_t(100 + rng() % 400)); }); break;
      case 5:
        Call("put_Roi", kCallLimitMs, [&] {
          return rng() % 3 == 0 ? Ostrel_put_Roi(h, 0, 0, 0, 0)
                                : Ostrel_put_Roi(h, 8 * (rng() % 20), 2 * (rng() % 40), 64 + 16 * (rng() % 20), 32 + 2 * (rng() % 60));
        });
        break;
      case 6: Call("put_Option(bitdepth)", kCallLimitMs, [&] { return Ostrel_put_Option(h, kBitDepthOption, int32_t(rng() % 2)); }); break;
      case 7: Call("put_Option(trigger)", kCallLimitMs, [&] { return Ostrel_put_Option(h, kTriggerOption, int32_t(rng() % 2)); }); break;
      case 8:
      case 9:
        Call("Start", kCallLimitMs, [&] {
          return rng() % 2 == 0 ? Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr)
                                : Ostrel_StartPushModeV4(h, &IgnoreFrame, nullptr, &IgnoreEvent, nullptr);
        });
        break;
      case 10:
      case 11: {
        FrameInfo info{};
        Call("PullImageV4", kCallLimitMs, [&] { return Ostrel_PullImageV4(h, image.data(), 0, 24, 0, &info); });
        break;
      }
      case 12:
      case 13: {
        FrameInfo info{};
        Call("WaitImageV4", kPullWaitMs + kCallLimitMs,
             [&] { return Ostrel_WaitImageV4(h, kPullWaitMs, image.data(), 0, 8, -1, &info); });
        break;
      }
      case 14: Call("Snap", kCallLimitMs, [&] { return Ostrel_Snap(h, 0); }); break;
      case 15: Call("Trigger", kCallLimitMs, [&] { return Ostrel_Trigger(h, uint16_t(rng() % 3)); }); break;
      case 16: Call("Pause", kCallLimitMs, [&] { return Ostrel_Pause(h, int32_t(rng() % 2)); }); break;
      case 17: Call("Flush", kCallLimitMs, [&] { return Ostrel_Flush(h); }); break;
      default: Call("Stop", kCallLimitMs, [&] { return Ostrel_Stop(h); }); break;
    }
  }

  std::mutex failures_mutex_;
  std::vector<Failure> failures_;
  std::map<std::string, uint64_t> calls_;
};

TEST_F(TortureTest, RandomCallsFromSeveralThreads) {
  const uint64_t seed = EnvOr("OSTREL_TORTURE_SEED", 20261217);
  const uint64_t steps = EnvOr("OSTREL_TORTURE_STEPS", 60);
  RecordProperty("seed", std::to_string(seed));
  std::array<Slot, 3> slots;
  for (size_t i = 0; i < slots.size(); ++i) {
    slots[i].cam = sim.Plug(kModels[i], camsim::Frames::kLive);
    ASSERT_NE(slots[i].cam, nullptr);
    slots[i].path = sim.Path(*slots[i].cam);
  }
  std::vector<std::unique_ptr<win::Thread>> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.push_back(std::make_unique<win::Thread>());
    threads.back()->Start([&, t] {
      std::mt19937 rng(uint32_t(seed * 7919 + uint64_t(t)));
      std::vector<uint8_t> image(1920 * 1464 * 3);
      for (uint64_t i = 0; i < steps; ++i) Step(rng, slots, image);
    });
  }
  for (auto& t : threads) t->Join();

  for (const Failure& f : failures_) ADD_FAILURE() << f.what << " (seed " << seed << ")";
  uint64_t total = 0;
  std::string made;
  for (const auto& [name, n] : calls_) {
    total += n;
    made += " " + name + " " + std::to_string(n);
  }
  std::printf("seed %llu, %llu steps per thread; calls:%s\n", (unsigned long long)seed, (unsigned long long)steps,
              made.c_str());
  EXPECT_GT(total, steps) << "the run made almost no calls";

  // Afterwards every camera opens and streams.
  for (Slot& s : slots) {
    SCOPED_TRACE(s.path);
    if (s.h != nullptr) Ostrel_Close(s.h);
    if (!s.plugged) sim.PlugBack(*s.cam);
    HOstrel h = Ostrel_Open(s.path.c_str());
    EXPECT_NE(h, nullptr);
    if (h == nullptr) continue;
    EXPECT_GE(Ostrel_put_Roi(h, 0, 0, 0, 0), 0);
    EXPECT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
    // A camera keeps the trigger mode an earlier session left in it, and some members
    // starting in video mode do not switch it off: switch it on and off while started.
    EXPECT_GE(Ostrel_put_Option(h, kTriggerOption, 1), 0);
    EXPECT_GE(Ostrel_put_Option(h, kTriggerOption, 0), 0);
    std::vector<uint8_t> image(1920 * 1464 * 3);
    FrameInfo info{};
    EXPECT_EQ(Ostrel_WaitImageV4(h, 5000, image.data(), 0, 8, -1, &info), S_OK);
    EXPECT_EQ(Ostrel_WaitImageV4(h, 5000, image.data(), 0, 8, -1, &info), S_OK);
    Ostrel_Close(h);
  }
}

}  // namespace
}  // namespace ostrel
