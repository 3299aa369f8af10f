// What the pipeline reports, as a program sees it: a fresh libostrel.so is loaded with
// OSTREL_SIMULATE naming the cameras and only its exported functions are called. The
// pipeline's own events (auto exposure, the corrections' completions), the exposure
// and chrome callbacks reach the caller with their codes and counts, and auto exposure
// moves the time on every transport (USB and the simulated PCIe cards). The library
// runs on its steady clock: waits are real, their limits generous bounds, never speed
// checks.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "device/camera/testing/loaded_library.h"
#include "ostrel.h"
#include "win/hresult.h"

namespace {

constexpr auto kWait = std::chrono::seconds(60);
// The pipeline's own events: a one-shot auto exposure reached its target or gave up.
constexpr uint32_t kAeReached = 13, kAeGaveUp = 14;

// The exports these tests call, bound from a fresh instance of the library.
class Library {
 public:
  explicit Library(const std::string& models) : library_(OSTREL_LIBRARY_FILE, models) { Bind(); }
  bool loaded() const { return library_.loaded(); }

  std::vector<CameraDevice> Enumerate() const {
    std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
    list.resize(EnumV2(list.data()));
    return list;
  }

#define OSTREL_EXPORTS(X)                                                                                       \
  X(EnumV2) X(Open) X(Close) X(Stop) X(StartPushModeV4) X(StartPullModeWithCallback) X(PullImageV4)            \
  X(put_AutoExpoEnable) X(put_AutoExpoTarget) X(get_ExpoTime) X(put_ExpoTime) X(get_ExpTimeRange)             \
  X(put_ExpoCallback) X(put_Chrome) X(put_ChromeCallback) X(FfcOnce) X(DfcOnce) X(FpncOnce) X(get_Size)        \
  X(get_MonoMode) X(WaitImageV4)
#define OSTREL_MEMBER(name) decltype(&Ostrel_##name) name = nullptr;
  OSTREL_EXPORTS(OSTREL_MEMBER)
#undef OSTREL_MEMBER
  decltype(&DllInitPci) InitPci = nullptr;
  decltype(&DllInitTL) InitTL = nullptr;

 private:
  void Bind() {
#define OSTREL_BIND(name) name = library_.Find<decltype(&Ostrel_##name)>("Ostrel_" #name);
    OSTREL_EXPORTS(OSTREL_BIND)
#undef OSTREL_BIND
    InitPci = library_.Find<decltype(&DllInitPci)>("DllInitPci");
    InitTL = library_.Find<decltype(&DllInitTL)>("DllInitTL");
  }
  ostrel::testing::LoadedLibrary library_;
};
#undef OSTREL_EXPORTS

// What a started camera handed the caller: events by code, exposure and chrome
// callbacks, frames. The callbacks run on the camera's threads.
struct Reports {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<uint32_t, int> events;
  int exposure_calls = 0, chrome_calls = 0, frames = 0;
  // Frames whose information holds a sequence number and a time stamp, and whether both
  // only grew from one such frame to the next.
  int stamped = 0;
  bool in_order = true;
  uint32_t last_seq = 0;
  uint64_t last_timestamp = 0;

  static void OnEvent(unsigned code, void* ctx) {
    auto* r = static_cast<Reports*>(ctx);
    std::lock_guard lock(r->mutex);
    ++r->events[code];
    r->changed.notify_all();
  }
  static void OnFrame(const void* data, const FrameInfo* info, int, void* ctx) {
    if (data == nullptr) return;
    auto* r = static_cast<Reports*>(ctx);
    std::lock_guard lock(r->mutex);
    ++r->frames;
    if (info != nullptr) {
      constexpr uint32_t kBoth = OSTREL_FRAMEINFO_FLAG_SEQ | OSTREL_FRAMEINFO_FLAG_TIMESTAMP;
      if ((info->flag & kBoth) == kBoth) {
        if (r->stamped > 0 && (info->seq <= r->last_seq || info->timestamp < r->last_timestamp)) r->in_order = false;
        ++r->stamped;
        r->last_seq = info->seq;
        r->last_timestamp = info->timestamp;
      }
    }
    r->changed.notify_all();
  }
  static void OnExposure(void* ctx) {
    auto* r = static_cast<Reports*>(ctx);
    std::lock_guard lock(r->mutex);
    ++r->exposure_calls;
    r->changed.notify_all();
  }
  static void OnChrome(void* ctx) {
    auto* r = static_cast<Reports*>(ctx);
    std::lock_guard lock(r->mutex);
    ++r->chrome_calls;
    r->changed.notify_all();
  }
  int Count(uint32_t code) {
    std::lock_guard lock(mutex);
    return events[code];
  }
  int Frames() {
    std::lock_guard lock(mutex);
    return frames;
  }
  // Waits until `done` holds (under the lock); false after the limit.
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kWait, done);
  }
  // Lets `n` more frames pass.
  bool WaitFrames(int n) {
    std::unique_lock lock(mutex);
    const int until = frames + n;
    return changed.wait_for(lock, kWait, [&] { return frames >= until; });
  }
};

HOstrel OpenOnly(const Library& lib, char prefix = 0) {
  for (const CameraDevice& d : lib.Enumerate()) {
    if (prefix == 0 || d.id[0] == prefix) return lib.Open(d.id);
  }
  return nullptr;
}

TEST(PipelineReports, PushModeGetsTheExposureAndCorrectionReportsOncePerCompletion) {
  Library lib("SIM-M15B2");
  ASSERT_TRUE(lib.loaded());
  HOstrel h = OpenOnly(lib);
  ASSERT_NE(h, nullptr);
  Reports r;
  ASSERT_EQ(lib.put_ExpoCallback(h, &Reports::OnExposure, &r), S_OK);
  uint32_t lowest = 0, highest = 0, initial = 0;
  ASSERT_EQ(lib.get_ExpTimeRange(h, &lowest, &highest, &initial), S_OK);
  ASSERT_EQ(lib.StartPushModeV4(h, &Reports::OnFrame, &r, &Reports::OnEvent, &r), S_OK);
  ASSERT_TRUE(r.WaitFrames(2));

  // A set exposure reaches the sensor: one event, then the callback.
  const int events_before = r.Count(OSTREL_EVENT_EXPOSURE);
  const uint32_t manual = std::clamp<uint32_t>(initial * 3, lowest, highest);
  ASSERT_EQ(lib.put_ExpoTime(h, manual), S_OK);
  EXPECT_TRUE(r.WaitFor([&] { return r.events[OSTREL_EVENT_EXPOSURE] > events_before && r.exposure_calls > 0; }));

  // Auto exposure from there pushes new times: each push is reported the same way.
  const int calls_before = [&] {
    std::lock_guard lock(r.mutex);
    return r.exposure_calls;
  }();
  ASSERT_EQ(lib.put_AutoExpoTarget(h, 40), S_OK);
  ASSERT_EQ(lib.put_AutoExpoEnable(h, 1), S_OK);
  EXPECT_TRUE(r.WaitFor([&] { return r.exposure_calls >= calls_before + 2; }));
  uint32_t now = 0;
  ASSERT_EQ(lib.get_ExpoTime(h, &now), S_OK);
  EXPECT_LT(now, manual) << "a dark target shortens the time";
  ASSERT_EQ(lib.put_AutoExpoEnable(h, 0), S_OK);

  // Each "once" correction completes once: exactly one event, also after more frames.
  struct Once {
    decltype(lib.FfcOnce) call;
    uint32_t code;
  };
  for (const Once& once : {Once{lib.FfcOnce, OSTREL_EVENT_FFC}, Once{lib.DfcOnce, OSTREL_EVENT_DFC},
                           Once{lib.FpncOnce, OSTREL_EVENT_FPNC}}) {
    const HRESULT hr = once.call(h);
    if (hr == E_NOTIMPL) continue;
    ASSERT_EQ(hr, S_OK) << once.code;
    EXPECT_TRUE(r.WaitFor([&] { return r.events[once.code] >= 1; })) << "event " << once.code;
    ASSERT_TRUE(r.WaitFrames(5));
    EXPECT_EQ(r.Count(once.code), 1) << "event " << once.code;
  }

  EXPECT_EQ(lib.Stop(h), S_OK);
  lib.Close(h);
  std::lock_guard lock(r.mutex);
  EXPECT_EQ(r.events[OSTREL_EVENT_EXPOSURE], r.exposure_calls) << "one event per exposure callback";
}

// The monochrome switch of a colour camera reaches the caller once: the event, then
// the chrome callback.
TEST(PipelineReports, TheMonochromeSwitchIsReportedOnce) {
  Library lib("SIM-M1556");
  ASSERT_TRUE(lib.loaded());
  HOstrel h = OpenOnly(lib);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(lib.get_MonoMode(h), 1) << "a colour camera";
  Reports r;
  ASSERT_EQ(lib.put_ChromeCallback(h, &Reports::OnChrome, &r), S_OK);
  ASSERT_EQ(lib.StartPushModeV4(h, &Reports::OnFrame, &r, &Reports::OnEvent, &r), S_OK);
  ASSERT_TRUE(r.WaitFrames(1));
  ASSERT_EQ(lib.put_Chrome(h, 1), S_OK);
  EXPECT_TRUE(r.WaitFor([&] { return r.events[OSTREL_EVENT_CHROME] == 1 && r.chrome_calls == 1; }));
  ASSERT_TRUE(r.WaitFrames(2));
  EXPECT_EQ(lib.Stop(h), S_OK);
  lib.Close(h);
  EXPECT_EQ(r.Count(OSTREL_EVENT_CHROME), 1);
}

TEST(PipelineReports, PullModeCallbackGetsThePipelinesEventsWithTheirCodes) {
  Library lib("SIM-M15B2");
  ASSERT_TRUE(lib.loaded());
  HOstrel h = OpenOnly(lib);
  ASSERT_NE(h, nullptr);
  int32_t width = 0, height = 0;
  ASSERT_EQ(lib.get_Size(h, &width, &height), S_OK);
  uint32_t lowest = 0, highest = 0, initial = 0;
  ASSERT_EQ(lib.get_ExpTimeRange(h, &lowest, &highest, &initial), S_OK);
  ASSERT_EQ(lib.put_ExpoTime(h, std::clamp<uint32_t>(initial * 3, lowest, highest)), S_OK);
  // One-shot auto exposure: it ends by saying whether it reached the target.
  ASSERT_EQ(lib.put_AutoExpoEnable(h, 2), S_OK);
  Reports r;
  ASSERT_EQ(lib.StartPullModeWithCallback(h, &Reports::OnEvent, &r), S_OK);
  std::vector<uint8_t> image(size_t(width) * size_t(height) * 3);
  int pulled = 0;
  bool ffc_asked = false;
  // Pulls each announced image (unpulled images hold the camera's buffers) until the
  // reports have come or the limit passed.
  const auto until = std::chrono::steady_clock::now() + kWait;
  while (std::chrono::steady_clock::now() < until) {
    {
      std::unique_lock lock(r.mutex);
      r.changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return r.events[OSTREL_EVENT_IMAGE] > pulled; });
      if (r.events[kAeReached] + r.events[kAeGaveUp] > 0 && r.events[OSTREL_EVENT_FFC] > 0) break;
    }
    FrameInfo info{};
    while (r.Count(OSTREL_EVENT_IMAGE) > pulled) {
      EXPECT_EQ(lib.PullImageV4(h, image.data(), 0, 24, -1, &info), S_OK);
      ++pulled;
    }
    if (!ffc_asked && pulled >= 2) {
      ASSERT_EQ(lib.FfcOnce(h), S_OK);
      ffc_asked = true;
    }
  }
  EXPECT_GT(r.Count(OSTREL_EVENT_EXPOSURE), 0);
  EXPECT_EQ(r.Count(kAeReached) + r.Count(kAeGaveUp), 1) << "one end of the one-shot run";
  EXPECT_EQ(r.Count(OSTREL_EVENT_FFC), 1);
  EXPECT_EQ(lib.Stop(h), S_OK);
  lib.Close(h);
}

// The simulated PCIe card sends the same bright-enough frame whatever the time: a
// target far below it must shorten the time, one far above lengthen it, step by step.
TEST(PipelineReports, AutoExposureMovesThePcieCamerasTimeTowardTheTarget) {
  struct Case {
    uint16_t target;
    bool shorter;
  };
  for (const Case c : {Case{20, true}, Case{220, false}}) {
    Library lib("SIMPCIE-MONO");
    ASSERT_TRUE(lib.loaded());
    ASSERT_EQ(lib.InitPci(nullptr, nullptr), 0);
    HOstrel h = nullptr;
    for (int pass = 0; pass < 100 && h == nullptr; ++pass) {
      h = OpenOnly(lib, '|');
      if (h == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(h, nullptr) << "the simulated card is not listed";
    uint32_t lowest = 0, highest = 0, initial = 0;
    ASSERT_EQ(lib.get_ExpTimeRange(h, &lowest, &highest, &initial), S_OK);
    const uint32_t start = std::clamp<uint32_t>(initial, lowest + 1, highest - 1);
    ASSERT_EQ(lib.put_ExpoTime(h, start), S_OK);
    ASSERT_EQ(lib.put_AutoExpoTarget(h, c.target), S_OK);
    ASSERT_EQ(lib.put_AutoExpoEnable(h, 1), S_OK);
    Reports r;
    ASSERT_EQ(lib.put_ExpoCallback(h, &Reports::OnExposure, &r), S_OK);
    ASSERT_EQ(lib.StartPushModeV4(h, &Reports::OnFrame, &r, &Reports::OnEvent, &r), S_OK);
    // The time moves step by step while frames come: wait until it has left the start.
    uint32_t now = start;
    const auto until = std::chrono::steady_clock::now() + kWait;
    while (now == start && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_EQ(lib.get_ExpoTime(h, &now), S_OK);
    }
    if (c.shorter) {
      EXPECT_LT(now, start) << "target " << c.target;
    } else {
      EXPECT_GT(now, start) << "target " << c.target;
    }
    ASSERT_TRUE(r.WaitFrames(3));
    EXPECT_EQ(lib.Stop(h), S_OK);
    lib.Close(h);
    std::lock_guard lock(r.mutex);
    EXPECT_GT(r.exposure_calls, 0);
    EXPECT_EQ(r.events[OSTREL_EVENT_EXPOSURE], r.exposure_calls) << "one event per exposure callback";
    // The card sends pixels only: the frames are numbered and timed as they arrive.
    EXPECT_EQ(r.stamped, r.frames);
    EXPECT_TRUE(r.in_order);
  }
}

// The simulated GenTL producer, loaded as any producer by a program that names its
// camera in OSTREL_SIMULATE, offers that camera: listed with its producer's prefix, it
// opens and streams its picture (a diagonal ramp of 640 x 480 grey samples), numbered
// and timed. Without the name the producer offers nothing.
TEST(PipelineReports, TheSimulatedProducerOffersTheGenTlCameraItIsNamedFor) {
  struct Case {
    const char* models;
    bool listed;
  };
  for (const Case c : {Case{"SIMGENTL-MONO", true}, Case{"SIM-M15B2", false}}) {
    SCOPED_TRACE(c.models);
    Library lib(c.models);
    ASSERT_TRUE(lib.loaded());
    const char* producers[] = {OSTREL_GENTLSIM_CTI, nullptr};
    ASSERT_EQ(lib.InitTL(producers, nullptr, nullptr), 0);
    HOstrel h = nullptr;
    // The manager thread loads the producer and lists its devices on its own time.
    for (int pass = 0; pass < (c.listed ? 100 : 10) && h == nullptr; ++pass) {
      h = OpenOnly(lib, '^');
      if (h == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!c.listed) {
      EXPECT_EQ(h, nullptr) << "a camera nobody named";
      if (h != nullptr) lib.Close(h);
      continue;
    }
    ASSERT_NE(h, nullptr) << "the producer's camera is not listed";
    Reports r;
    ASSERT_EQ(lib.StartPullModeWithCallback(h, &Reports::OnEvent, &r), S_OK);
    std::vector<uint8_t> image(640 * 480);
    uint32_t last_seq = 0;
    for (int i = 0; i < 3; ++i) {
      FrameInfo info{};
      ASSERT_EQ(lib.WaitImageV4(h, 10000, image.data(), 0, 8, 0, &info), S_OK) << "frame " << i;
      EXPECT_EQ(info.width, 640u);
      EXPECT_EQ(info.height, 480u);
      constexpr uint32_t kBoth = OSTREL_FRAMEINFO_FLAG_SEQ | OSTREL_FRAMEINFO_FLAG_TIMESTAMP;
      EXPECT_EQ(info.flag & kBoth, kBoth);
      if (i > 0) EXPECT_GT(info.seq, last_seq);
      last_seq = info.seq;
    }
    // The ramp as the camera sends it, away from the first row's frame counter.
    for (const auto& [x, y] : {std::pair{10u, 20u}, std::pair{300u, 200u}, std::pair{639u, 479u}}) {
      EXPECT_EQ(image[size_t(y) * 640 + x], uint8_t((x + y) / 5)) << x << "," << y;
    }
    EXPECT_EQ(lib.Stop(h), S_OK);
    lib.Close(h);
  }
}

}  // namespace
