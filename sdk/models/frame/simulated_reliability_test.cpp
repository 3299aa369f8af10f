// Simulated cameras over a long program run, through a freshly loaded libostrel.so with
// OSTREL_SIMULATE naming them, calling only its exports: the memory of hundreds of
// open/stream/close cycles stays level, a region reaches the frames, a camera in
// trigger mode sends nothing until it is triggered, and a pause ends with its session.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/camera/testing/loaded_library.h"
#include "ostrel.h"
#include "win/hresult.h"

// Memory the sanitizer holds back after a free would count as resident and hide what the
// program keeps: this program lets the sanitizer hold back little.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4:thread_local_quarantine_size_kb=256"; }

namespace {

constexpr int32_t kTriggerOption = 11;
constexpr uint32_t kFrameWaitMs = 10000;

// Resident memory of this process in KiB (0 when unknown).
uint64_t ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6));
  }
  return 0;
}

// One loaded instance of the library and the exports these tests call.
class Library : public ostrel::testing::LoadedLibrary {
 public:
  explicit Library(const std::string& models) : LoadedLibrary(OSTREL_LIBRARY_FILE, models) {}

  // The first camera's identifier; empty when none is listed.
  std::string FirstId() const {
    std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
    list.resize(EnumV2(list.data()));
    return list.empty() ? std::string() : std::string(list[0].id);
  }

#define OSTREL_EXPORT(name) decltype(&Ostrel_##name) name = Find<decltype(&Ostrel_##name)>("Ostrel_" #name)
  OSTREL_EXPORT(EnumV2);
  OSTREL_EXPORT(Open);
  OSTREL_EXPORT(Close);
  OSTREL_EXPORT(StartPullModeWithCallback);
  OSTREL_EXPORT(WaitImageV4);
  OSTREL_EXPORT(Stop);
  OSTREL_EXPORT(put_Roi);
  OSTREL_EXPORT(put_Option);
  OSTREL_EXPORT(Trigger);
  OSTREL_EXPORT(get_Size);
  OSTREL_EXPORT(Pause);
#undef OSTREL_EXPORT
};

// Opens the first camera `lib` lists into `h` (a test failure when none opens).
void OpenFirst(const Library& lib, HOstrel& h) {
  ASSERT_TRUE(lib.loaded());
  const std::string id = lib.FirstId();
  ASSERT_FALSE(id.empty());
  h = lib.Open(id.c_str());
  ASSERT_NE(h, nullptr);
}

void IgnoreEvent(unsigned, void*) {}

// 400 cycles of open, stream a frame, stop and close on one simulated camera: what the
// process holds after them is within 10 MB of what it held after the first 10. The
// camera answers ready at once (":ready"): the power-up wait is not under test here and
// cost 400 ms a cycle.
TEST(SimulatedCameraMemory, StaysLevelOverOpenStreamCloseCycles) {
  constexpr int kCycles = 400;
  constexpr int kSettled = 10;
  constexpr uint64_t kAllowedKiB = 10 * 1024;
  Library lib("SIM-M15B2:ready");
  ASSERT_TRUE(lib.loaded());
  const std::string id = lib.FirstId();
  ASSERT_FALSE(id.empty());
  // A small region keeps each cycle's frames cheap; the cycle is the same otherwise.
  std::vector<uint8_t> image(size_t(256) * 128);
  uint64_t settled = 0;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    HOstrel h = lib.Open(id.c_str());
    ASSERT_NE(h, nullptr) << "cycle " << cycle;
    ASSERT_EQ(lib.put_Roi(h, 0, 0, 256, 128), S_OK) << "cycle " << cycle;
    ASSERT_EQ(lib.StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK) << "cycle " << cycle;
    FrameInfo info{};
    ASSERT_EQ(lib.WaitImageV4(h, kFrameWaitMs, image.data(), 0, 8, 0, &info), S_OK) << "cycle " << cycle;
    ASSERT_EQ(info.width, 256u);
    EXPECT_EQ(lib.Stop(h), S_OK);
    lib.Close(h);
    if (cycle == kSettled) settled = ResidentKiB();
  }
  const uint64_t last = ResidentKiB();
  ASSERT_GT(settled, 0u);
  RecordProperty("resident_kib_after_10", std::to_string(settled));
  RecordProperty("resident_kib_after_400", std::to_string(last));
  EXPECT_LE(last, settled + kAllowedKiB) << "after " << kSettled << " cycles " << settled << " KiB, after " << kCycles
                                         << " cycles " << last << " KiB";
}

// After a region is set the frames carry the region, on cameras whose window is
// programmed in each of the ways their drivers do it.
TEST(SimulatedCameraRegion, FramesCarryTheRegionAfterPutRoi) {
  for (const char* model : {"SIM-M10FF:ready", "SIM-M1235:ready", "SIM-M1375:ready", "SIM-M1002:ready",
                            "SIM-M1148:ready", "SIM-MC310:ready", "SIM-M11FC:ready", "SIM-MC850:ready", "SIM-M1142:ready",
                            "SIM-M14A1:ready", "SIM-M0A12:ready"}) {
    SCOPED_TRACE(model);
    Library lib(model);
    HOstrel h = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenFirst(lib, h));
    int32_t width = 0, height = 0;
    ASSERT_EQ(lib.get_Size(h, &width, &height), S_OK);
    const uint32_t w = uint32_t(width / 2) & ~7u, hgt = uint32_t(height / 2) & ~7u;
    ASSERT_EQ(lib.put_Roi(h, 16, 8, w, hgt), S_OK);
    ASSERT_EQ(lib.StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
    std::vector<uint8_t> image(size_t(width) * size_t(height) * 2);
    for (int i = 0; i < 2; ++i) {
      FrameInfo info{};
      ASSERT_EQ(lib.WaitImageV4(h, kFrameWaitMs, image.data(), 0, 8, 0, &info), S_OK) << "frame " << i;
      EXPECT_EQ(info.width, w);
      EXPECT_EQ(info.height, hgt);
    }
    EXPECT_EQ(lib.Stop(h), S_OK);
    lib.Close(h);
  }
}

// In software-trigger mode a started camera sends no frame until it is triggered, and
// one frame a trigger then.
TEST(SimulatedCameraTrigger, TriggerModeSendsNothingUntilTriggered) {
  constexpr uint32_t kQuietMs = 400;  // more than ten frame periods of these cameras
  for (const char* model : {"SIM-M1541", "SIM-M15D0", "SIM-M15B2", "SIM-M1002"}) {
    SCOPED_TRACE(model);
    Library lib(model);
    HOstrel h = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenFirst(lib, h));
    ASSERT_EQ(lib.put_Roi(h, 0, 0, 320, 240), S_OK);
    ASSERT_EQ(lib.put_Option(h, kTriggerOption, 1), S_OK);
    ASSERT_EQ(lib.StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
    std::vector<uint8_t> image(size_t(320) * 240);
    FrameInfo info{};
    EXPECT_NE(lib.WaitImageV4(h, kQuietMs, image.data(), 0, 8, 0, &info), S_OK) << "a frame came without a trigger";
    ASSERT_EQ(lib.Trigger(h, 1), S_OK);
    EXPECT_EQ(lib.WaitImageV4(h, kFrameWaitMs, image.data(), 0, 8, 0, &info), S_OK) << "the trigger sent no frame";
    EXPECT_NE(lib.WaitImageV4(h, kQuietMs, image.data(), 0, 8, 0, &info), S_OK) << "one trigger, a second frame";
    EXPECT_EQ(lib.Stop(h), S_OK);
    lib.Close(h);
  }
}


// Pulls the frames already on their way (bounded); true when the camera then stays
// quiet for `quiet_ms`.
bool QuietAfterDraining(const Library& lib, HOstrel h, std::vector<uint8_t>& image, uint32_t quiet_ms) {
  FrameInfo info{};
  for (int i = 0; i < 8; ++i) {
    if (lib.WaitImageV4(h, quiet_ms, image.data(), 0, 8, 0, &info) != S_OK) return true;
  }
  return false;
}

// A camera paused and closed without being resumed streams in the next session: its start
// ends the pause. That session's camera object is not paused, so resuming it answers 1 and
// sends nothing; a pause of its own holds the frames until it is resumed.
TEST(SimulatedCameraPause, APauseEndsWithTheSessionThatSetIt) {
  constexpr uint32_t kQuietMs = 300;  // several frame periods of these cameras at the region
  for (const char* model : {"SIM-M15B2:ready", "SIM-M10FF:ready", "SIM-M1245:ready"}) {
    SCOPED_TRACE(model);
    Library lib(model);
    std::vector<uint8_t> image(size_t(320) * 240);
    FrameInfo info{};
    HOstrel h = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenFirst(lib, h));
    ASSERT_EQ(lib.put_Roi(h, 0, 0, 320, 240), S_OK);
    ASSERT_EQ(lib.StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
    ASSERT_EQ(lib.WaitImageV4(h, kFrameWaitMs, image.data(), 0, 8, 0, &info), S_OK);
    ASSERT_EQ(lib.Pause(h, 1), S_OK);
    EXPECT_EQ(lib.Pause(h, 1), S_FALSE) << "already paused";
    EXPECT_TRUE(QuietAfterDraining(lib, h, image, kQuietMs)) << "frames came while paused";
    lib.Close(h);  // paused, never resumed

    ASSERT_NO_FATAL_FAILURE(OpenFirst(lib, h));
    ASSERT_EQ(lib.put_Roi(h, 0, 0, 320, 240), S_OK);
    ASSERT_EQ(lib.StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(lib.WaitImageV4(h, kFrameWaitMs, image.data(), 0, 8, 0, &info), S_OK)
          << "the earlier session's pause held frame " << i;
    }
    EXPECT_EQ(lib.Pause(h, 0), S_FALSE) << "nothing to resume";
    ASSERT_EQ(lib.Pause(h, 1), S_OK);
    EXPECT_TRUE(QuietAfterDraining(lib, h, image, kQuietMs)) << "frames came while paused";
    ASSERT_EQ(lib.Pause(h, 0), S_OK);
    EXPECT_EQ(lib.WaitImageV4(h, kFrameWaitMs, image.data(), 0, 8, 0, &info), S_OK) << "resumed, no frame";
    EXPECT_EQ(lib.Stop(h), S_OK);
    lib.Close(h);
  }
}

}  // namespace
