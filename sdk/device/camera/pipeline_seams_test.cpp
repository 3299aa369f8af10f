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

#include <bzlib.h>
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
  X(get_MonoMode) X(WaitImageV4) X(put_Option) X(put_eSize)
#define OSTREL_MEMBER(name) decltype(&Ostrel_##name) name = nullptr;
  OSTREL_EXPORTS(OSTREL_MEMBER)
#undef OSTREL_MEMBER
  decltype(&DllInitPci) InitPci = nullptr;
  decltype(&DllInitTL) InitTL = nullptr;
  decltype(&DllWritePtr) WritePtr = nullptr;
  decltype(&DllResetDefect) ResetDefect = nullptr;

 private:
  void Bind() {
#define OSTREL_BIND(name) name = library_.Find<decltype(&Ostrel_##name)>("Ostrel_" #name);
    OSTREL_EXPORTS(OSTREL_BIND)
#undef OSTREL_BIND
    InitPci = library_.Find<decltype(&DllInitPci)>("DllInitPci");
    InitTL = library_.Find<decltype(&DllInitTL)>("DllInitTL");
    WritePtr = library_.Find<decltype(&DllWritePtr)>("DllWritePtr");
    ResetDefect = library_.Find<decltype(&DllResetDefect)>("DllResetDefect");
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

// ---- Defect tables as a user stores them in the camera ----------------------------------

struct Pixel {
  int32_t x, y;
};

// The camera's defect storage for `tables` tables, `listed` in table `table` (version
// '2': groups of entries sharing their high bytes, x = high * 255 + low), written apart
// from the library's reader.
std::vector<uint8_t> DefectStorage(uint16_t tables, uint16_t table, const std::vector<Pixel>& listed) {
  std::vector<uint8_t> body;
  auto u8 = [&body](uint32_t v) { body.push_back(uint8_t(v)); };
  auto u16 = [&](uint32_t v) { u8(v); u8(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(v); u16(v >> 16); };
  u8('2');
  u16(tables);
  for (uint16_t t = 0; t < tables; ++t) {
    if (t != table) {
      u32(0);
      continue;
    }
    u32(uint32_t(listed.size()));
    for (const Pixel& p : listed) {  // one group per entry
      u8(uint32_t(p.x) / 255);
      u8(uint32_t(p.y) / 255);
      u16(1);
      u8(uint32_t(p.y) % 255);
      u8(uint32_t(p.x) % 255);
    }
  }
  std::vector<char> packed(body.size() * 2 + 600);
  unsigned packed_size = unsigned(packed.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(packed.data(), &packed_size, reinterpret_cast<char*>(body.data()),
                                     unsigned(body.size()), 9, 0, 0),
            BZ_OK);
  std::vector<uint8_t> out;
  const uint32_t length = 9 + packed_size;
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(length >> (8 * i)));
  out.push_back('2');
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(body.size() >> (8 * i)));
  out.insert(out.end(), packed.begin(), packed.begin() + packed_size);
  out.resize(out.size() + 32, 0);  // no serial number behind the record
  return out;
}

// A raw 8-bit Bayer frame and its same-colour neighbours (two pixels away).
struct RawFrame {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;
  uint8_t At(int32_t x, int32_t y) const { return bytes[size_t(y) * size_t(width) + size_t(x)]; }
  std::pair<int, int> NeighbourRange(int32_t x, int32_t y) const {
    int low = 255, high = 0;
    for (int dy = -2; dy <= 2; dy += 2)
      for (int dx = -2; dx <= 2; dx += 2) {
        if (dx == 0 && dy == 0) continue;
        low = std::min<int>(low, At(x + dx, y + dy));
        high = std::max<int>(high, At(x + dx, y + dy));
      }
    return {low, high};
  }
};

RawFrame PullRaw(const Library& lib, HOstrel h, int32_t width, int32_t height) {
  RawFrame f{width, height, std::vector<uint8_t>(size_t(width) * size_t(height))};
  // The second frame: the first may still carry the start's settings.
  for (int i = 0; i < 2; ++i) {
    FrameInfo info{};
    EXPECT_EQ(lib.WaitImageV4(h, 20000, f.bytes.data(), 0, 8, 0, &info), S_OK) << "frame " << i;
    EXPECT_EQ(int32_t(info.width), width);
    EXPECT_EQ(int32_t(info.height), height);
  }
  return f;
}

void IgnoreEvent(unsigned, void*) {}

// A D19 camera (M1574) reports its pixel origin one up and one left of its defect
// tables' (offsets -1, -1): in raw mode the pixels a user lists in the camera's defect
// storage are repaired one up and one left of where the table names them, and every
// other pixel stays as the sensor sent it. The frame is the simulated camera's fixed
// noise picture, so the same pixels come in every frame; the listed pixels are ones
// that stand out from their same-colour neighbours, so a repair shows.
TEST(DefectRepair, AD19CameraRepairsTheListedPixelsAtItsOriginInRawMode) {
  Library lib("SIM-M1574:noise:ready");
  ASSERT_TRUE(lib.loaded());
  HOstrel h = OpenOnly(lib);
  ASSERT_NE(h, nullptr);
  constexpr uint32_t kRaw = 4;
  ASSERT_EQ(lib.put_Option(h, kRaw, 1), S_OK);
  constexpr uint32_t kResolution = 2;  // 4 x 4 binned: a small frame
  ASSERT_EQ(lib.put_eSize(h, kResolution), S_OK);
  int32_t width = 0, height = 0;
  ASSERT_EQ(lib.get_Size(h, &width, &height), S_OK);

  ASSERT_EQ(lib.StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
  const RawFrame before = PullRaw(lib, h, width, height);
  ASSERT_EQ(lib.Stop(h), S_OK);

  // Pixels well inside the frame that stand out from all their same-colour neighbours.
  std::vector<Pixel> repaired;
  for (int32_t y = 8; y + 8 < height && repaired.size() < 12; y += 37) {
    for (int32_t x = 8; x + 8 < width && repaired.size() < 12; x += 3) {
      const auto [low, high] = before.NeighbourRange(x, y);
      if (before.At(x, y) > high + 8 || before.At(x, y) + 8 < low) {
        repaired.push_back({x, y});
        break;
      }
    }
  }
  ASSERT_GE(repaired.size(), 6u) << "the noise picture has outstanding pixels";
  std::vector<Pixel> listed;
  for (const Pixel& p : repaired) listed.push_back({p.x + 1, p.y + 1});
  const std::vector<uint8_t> storage = DefectStorage(3, kResolution, listed);
  ASSERT_EQ(lib.WritePtr(h, "defect", uint32_t(storage.size()), storage.data()), int32_t(storage.size()));
  ASSERT_EQ(lib.ResetDefect(h), S_OK) << "the stored tables are read again";

  ASSERT_EQ(lib.StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
  const RawFrame after = PullRaw(lib, h, width, height);
  ASSERT_EQ(lib.Stop(h), S_OK);
  lib.Close(h);

  for (const Pixel& p : repaired) {
    const auto [low, high] = before.NeighbourRange(p.x, p.y);
    EXPECT_NE(after.At(p.x, p.y), before.At(p.x, p.y)) << p.x << "," << p.y << " repaired";
    EXPECT_GE(after.At(p.x, p.y), low) << p.x << "," << p.y;
    EXPECT_LE(after.At(p.x, p.y), high) << p.x << "," << p.y;
  }
  size_t changed_elsewhere = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const bool is_repaired = std::any_of(repaired.begin(), repaired.end(), [&](const Pixel& p) { return p.x == x && p.y == y; });
      if (!is_repaired && after.At(x, y) != before.At(x, y)) ++changed_elsewhere;
    }
  }
  EXPECT_EQ(changed_elsewhere, 0u) << "pixels nobody listed, the listed positions themselves among them";
}

// ---- Dropping the frames that wait for the caller ----------------------------------------

// In pull mode the frames nobody pulled wait in the library's queue. Option 61 with
// bit 1 drops them and answers how many it dropped: the next pull then waits for a
// frame grabbed after the drop, where without the drop it hands out the oldest waiting
// frame, the one after the last pulled.
TEST(QueuedFrames, DroppingThemMakesTheNextPullANewFrame) {
  struct Case {
    bool drop;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    Library lib("SIM-M15B2:ready");
    ASSERT_TRUE(lib.loaded());
    HOstrel h = OpenOnly(lib);
    ASSERT_NE(h, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_EQ(lib.get_Size(h, &width, &height), S_OK);
    Reports r;
    ASSERT_EQ(lib.StartPullModeWithCallback(h, &Reports::OnEvent, &r), S_OK);
    std::vector<uint8_t> image(size_t(width) * size_t(height) * 3);
    FrameInfo first{};
    ASSERT_EQ(lib.WaitImageV4(h, 20000, image.data(), 0, 24, 0, &first), S_OK);
    const int announced = r.Count(OSTREL_EVENT_IMAGE);
    ASSERT_TRUE(r.WaitFor([&] { return r.events[OSTREL_EVENT_IMAGE] >= announced + 2; })) << "frames wait";
    constexpr uint32_t kDropQueued = 61;
    const HRESULT dropped = c.drop ? lib.put_Option(h, kDropQueued, 2) : S_OK;
    FrameInfo next{};
    ASSERT_EQ(lib.WaitImageV4(h, 20000, image.data(), 0, 24, 0, &next), S_OK);
    EXPECT_EQ(lib.Stop(h), S_OK);
    lib.Close(h);
    constexpr uint32_t kBoth = OSTREL_FRAMEINFO_FLAG_SEQ | OSTREL_FRAMEINFO_FLAG_TIMESTAMP;
    ASSERT_EQ(first.flag & kBoth, kBoth);
    ASSERT_EQ(next.flag & kBoth, kBoth);
    if (!c.drop) {
      EXPECT_EQ(next.seq, first.seq + 1) << "the oldest waiting frame";
      continue;
    }
    EXPECT_GE(dropped, 2) << "the frames announced and not pulled";
    EXPECT_GT(next.seq, first.seq + uint32_t(std::max<HRESULT>(dropped, 0))) << "a frame grabbed after the drop";
    EXPECT_GT(next.timestamp, first.timestamp);
  }
}

}  // namespace
