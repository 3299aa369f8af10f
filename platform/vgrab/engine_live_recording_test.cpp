// A recording made while a simulated Ostrel camera streams holds every frame the
// camera counted: through the engine's exported calls and the real camera library,
// the camera is triggered for a known number of frames during the recording, and the
// file read back by outside readers (ffprobe for AVI and MP4; the SER header and its
// stamps) holds that many, in order. The library keeps its own steady clock: real
// waits with generous bounds, no speed checks.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ostrel.h"
#include "record_settings.h"
#include "record_ser.h"
#include "testing/simulated_camera_engine.h"
#include "win/clock.h"
#include "win/event.h"

namespace vgrab::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kTriggered = 30;  // a second or so of the camera's frames
constexpr int32_t kWidth = 320, kHeight = 240;

struct LiveCase {
  const char* name;
  const char* extension;
  AviCodec codec;
  bool raw;  // SER holds the raw samples
};

// The camera library's exports the test calls on the camera object, as the program
// calls them.
struct CameraCalls {
  decltype(&Ostrel_Stop) stop = nullptr;
  decltype(&Ostrel_put_Option) put_option = nullptr;
  decltype(&Ostrel_put_Roi) put_roi = nullptr;
  decltype(&Ostrel_Trigger) trigger = nullptr;
  bool Bound() {
    void* lib = dlopen(OSTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return false;
    stop = reinterpret_cast<decltype(stop)>(dlsym(lib, "Ostrel_Stop"));
    put_option = reinterpret_cast<decltype(put_option)>(dlsym(lib, "Ostrel_put_Option"));
    put_roi = reinterpret_cast<decltype(put_roi)>(dlsym(lib, "Ostrel_put_Roi"));
    trigger = reinterpret_cast<decltype(trigger)>(dlsym(lib, "Ostrel_Trigger"));
    return stop && put_option && put_roi && trigger;
  }
};

// ffprobe's presentation times of every video frame of `path`, in seconds.
std::vector<double> FrameTimes(const std::string& path) {
  const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries frame=pts_time "
                          "-of csv=p=0 '" + path + "' 2>/dev/null";
  std::vector<double> out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char line[128];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    if (line[0] != '\n' && line[0] != '\0') out.push_back(std::strtod(line, nullptr));
  }
  ::pclose(p);
  return out;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The engine over the camera library, with a settings owner in a scratch folder so
// that the recording's codec can be chosen.
// The newest frame's header once the camera has made no frame for a while (its
// sequence number holds still).
bool Settled(HVgrab h, FrameInfo& info) {
  return WaitReal([&] {
    FrameInfo first{};
    if (vgrab_get_frameinfo(h, &first) != 0) return false;
    win::SleepMs(400);
    return vgrab_get_frameinfo(h, &info) == 0 && info.seq == first.seq;
  });
}

class LiveRecording : public ::testing::TestWithParam<LiveCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(settings_dir_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir_.path());
    VgrabInitRecord r{};
    std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
    r.sink = &sink_;
    r.camera_library = OSTREL_LIBRARY;
    r.company = "vgrab-live-recording-test";
    r.product = GetParam().name;
    vgrab_init(&r);
  }
  void TearDown() override {
    handle_.reset();
    vgrab_fini();
  }
  HVgrab OpenFirstCamera() { return OpenFirstListedCamera(handle_); }

  // Opens the first camera in software trigger mode (raw samples for a raw case) with
  // a small region, the recording's codec chosen; `before` is the newest frame's
  // header once no frame is on its way, so counts from it are of later triggers alone.
  void StartTriggeredCamera(CameraCalls& calls, HVgrab& h, HOstrel& camera, FrameInfo& before) {
    const LiveCase c = GetParam();
    ASSERT_TRUE(calls.Bound());
    h = OpenFirstCamera();
    ASSERT_NE(h, nullptr);
    RecordSettings settings = ReadRecordSettings();
    settings.codec = c.codec;
    WriteRecordSettings(settings);

    // Software trigger: the camera makes exactly the frames asked for.
    ASSERT_EQ(vgrab_start(h, 4, 3, 1), 0);
    camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));
    ASSERT_NE(camera, nullptr);
    if (c.raw) {
      // Raw frames are set on a stopped camera; the option holds across the restart.
      ASSERT_EQ(calls.stop(camera), 0);
      ASSERT_GE(calls.put_option(camera, 4, 1), 0);
      vgrab_stop(h, 0);
      ASSERT_EQ(vgrab_start(h, 4, 3, 1), 0);
      camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));
      ASSERT_NE(camera, nullptr);
    }
    // A small region keeps the frames cheap; one frame of it is there to plan from.
    ASSERT_GE(calls.put_roi(camera, 0, 0, kWidth, kHeight), 0);
    ASSERT_TRUE(WaitReal([&] {
      FrameInfo info{};
      if (vgrab_get_frameinfo(h, &info) == 0 && info.width == uint32_t(kWidth) && info.height == uint32_t(kHeight))
        return true;
      (void)calls.trigger(camera, 1);
      win::SleepMs(50);
      return false;
    }));
    ASSERT_TRUE(Settled(h, before));
  }

  // The file of the recording, in a scratch folder of the case's own.
  std::string RecordingPath() {
    const LiveCase c = GetParam();
    dir_ = fs::temp_directory_path() / ("vgrab-live-" + std::string(c.name) + "-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    return (dir_ / (std::string("live") + c.extension)).string();
  }

  // The camera has stopped making frames: the recording, once stopped, holds every
  // frame it counted since `before`, as the file read back shows.
  void ExpectEveryCountedFrame(HVgrab h, const FrameInfo& before, const std::string& path, int64_t wall_before,
                               uint32_t at_least) {
    const LiveCase c = GetParam();
    FrameInfo after{};
    ASSERT_TRUE(Settled(h, after));
    const uint32_t counted = after.seq - before.seq;
    EXPECT_GE(counted, at_least);
    ASSERT_TRUE(WaitReal([&] { return vgrab_get_framecount(h) >= counted; }, 30000))
        << "the recording holds " << vgrab_get_framecount(h) << " of the camera's " << counted << " frames";
    ASSERT_EQ(vgrab_stop_capture(h), 0);
    EXPECT_EQ(vgrab_get_framecount(h), counted);
    const int64_t wall_after = SerStamp(win::SystemTicks());

    if (std::string(c.extension) == ".ser") {
      const std::vector<uint8_t> file = ReadFile(path);
      ASSERT_GE(file.size(), kSerHeaderBytes);
      EXPECT_EQ(Le32(file, 26), uint32_t(kWidth));
      EXPECT_EQ(Le32(file, 30), uint32_t(kHeight));
      const uint32_t depth = Le32(file, 34);
      const uint32_t frames = Le32(file, 38);
      EXPECT_EQ(frames, counted);
      const size_t frame_bytes = size_t(kWidth) * kHeight * (depth > 8 ? 2 : 1);
      ASSERT_EQ(file.size(), kSerHeaderBytes + frames * frame_bytes + frames * 8u);
      // One stamp a frame, in the order they came, within the recording's wall time.
      int64_t last = wall_before;
      for (uint32_t k = 0; k < frames; ++k) {
        int64_t stamp = 0;
        std::memcpy(&stamp, file.data() + kSerHeaderBytes + frames * frame_bytes + k * 8, 8);
        EXPECT_GE(stamp, last) << "frame " << k;
        EXPECT_LE(stamp, wall_after) << "frame " << k;
        last = stamp;
      }
    } else {
      const std::vector<double> times = FrameTimes(path);
      ASSERT_EQ(times.size(), counted);
      // Presentation times one frame period apart, from the first frame on.
      ASSERT_GE(times.size(), 2u);
      const double period = times[1] - times[0];
      EXPECT_GT(period, 0);
      for (size_t k = 1; k < times.size(); ++k) EXPECT_NEAR(times[k] - times[k - 1], period, period * 0.01) << k;
    }
    fs::remove_all(dir_);
  }

 private:
  QTemporaryDir settings_dir_;
  RecordingEventSink sink_;
  Handle handle_;
  fs::path dir_;
};

TEST_P(LiveRecording, HoldsEveryFrameTheCameraCounted) {
  CameraCalls calls;
  HVgrab h = nullptr;
  HOstrel camera = nullptr;
  FrameInfo before{};
  ASSERT_NO_FATAL_FAILURE(StartTriggeredCamera(calls, h, camera, before));
  const std::string path = RecordingPath();
  const int64_t wall_before = SerStamp(win::SystemTicks());
  ASSERT_EQ(vgrab_capture_astro(h, path.c_str(), 0, 0), 0);
  // The model takes one trigger at a time: a burst of them, as fast as the program
  // could click, each frame counted by the camera in its sequence number.
  for (uint16_t k = 0; k < kTriggered; ++k) {
    ASSERT_GE(calls.trigger(camera, 1), 0);
    win::SleepMs(10);
  }
  ExpectEveryCountedFrame(h, before, path, wall_before, 2);
}

// Holds the engine's frame thread in the frame hook from its first call until the
// gate opens.
struct HeldFrameHook {
  win::Event gate{true, false};
  std::atomic<int> calls{0};
  static void Hook(void* context, void*, int32_t, int32_t, int32_t, int32_t) {
    auto* self = static_cast<HeldFrameHook*>(context);
    if (self->calls.fetch_add(1) == 0) self->gate.Wait(INFINITE);
  }
};

using HeldFrameThread = LiveRecording;

// The frame thread is held for a moment (a slow hook, a busy processor) while the
// camera makes three times the frames the engine's front queue holds: the recording
// still gets every one once the thread goes on, the camera library's queues holding
// them meanwhile. The front queue pushed the oldest out before, unseen by the
// recording's dropped count.
TEST_P(HeldFrameThread, StillRecordsEveryFrameTheCameraCounted) {
  constexpr uint16_t kHeldTriggers = 12;
  CameraCalls calls;
  HVgrab h = nullptr;
  HOstrel camera = nullptr;
  FrameInfo before{};
  ASSERT_NO_FATAL_FAILURE(StartTriggeredCamera(calls, h, camera, before));
  HeldFrameHook hook;
  ASSERT_EQ(vgrab_frame_pre(h, 1, &HeldFrameHook::Hook, &hook), 0);
  const std::string path = RecordingPath();
  const int64_t wall_before = SerStamp(win::SystemTicks());
  ASSERT_EQ(vgrab_capture_astro(h, path.c_str(), 0, 0), 0);
  ASSERT_GE(calls.trigger(camera, 1), 0);
  ASSERT_TRUE(WaitReal([&] { return hook.calls.load() == 1; }));
  for (uint16_t k = 0; k < kHeldTriggers; ++k) {
    ASSERT_GE(calls.trigger(camera, 1), 0);
    win::SleepMs(10);
  }
  // Time for the camera's frames to reach the engine's queue while the thread waits.
  win::SleepMs(300);
  hook.gate.Set();
  ExpectEveryCountedFrame(h, before, path, wall_before, kHeldTriggers);
  ASSERT_EQ(vgrab_frame_pre(h, 0, nullptr, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(Containers, LiveRecording,
                         ::testing::Values(LiveCase{"MjpegAvi", ".avi", AviCodec::kMjpeg, false},
                                           LiveCase{"UncompressedAvi", ".avi",
                                                    AviCodec::kUncompressed, false},
                                           LiveCase{"Mp4", ".mp4", AviCodec::kMjpeg, false},
                                           LiveCase{"RawSer", ".ser", AviCodec::kMjpeg, true}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Mjpeg, HeldFrameThread,
                         ::testing::Values(LiveCase{"HeldMjpegAvi", ".avi", AviCodec::kMjpeg,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vgrab::testing
