// A program that calls exit() (or whose toolkit does, on losing its display) while a
// camera still streams: the library's own threads keep calling in while the process
// runs its exit handlers, and the process must still end cleanly. The child loads the
// built libostrel.so as a program would, streams a simulated camera whose frame
// callback reads an option, and exits from the main thread without closing anything.
// Any sanitizer report (use after free, leak) turns the exit code or signal non-zero.
#include <dlfcn.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "ostrel.h"
#include "win/hresult.h"

namespace {

// What the callback saw; it runs on the camera's threads.
struct Stream {
  decltype(&Ostrel_get_Option) get_option = nullptr;
  HOstrel handle = nullptr;
  std::mutex mutex;
  std::condition_variable changed;
  int frames = 0;

  static void OnFrame(const void*, const FrameInfo*, int, void* ctx) {
    auto* s = static_cast<Stream*>(ctx);
    int32_t value = 0;
    (void)s->get_option(s->handle, OSTREL_OPTION_GVSP_LOST, &value);
    std::lock_guard lock(s->mutex);
    ++s->frames;
    s->changed.notify_all();
  }
};

template <typename F>
F Export(void* library, const char* name) {
  auto f = reinterpret_cast<F>(dlsym(library, name));
  if (f == nullptr) std::_Exit(3);
  return f;
}

// Runs in the child: opens the first simulated camera, waits for `frames` frames and
// calls exit(0) with the camera streaming. Other exit codes say which step failed.
[[noreturn]] void StreamThenExit(const char* model, int frames) {
  setenv("OSTREL_SIMULATE", model, 1);
  void* library = dlopen(OSTREL_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) std::_Exit(2);
  auto enumerate = Export<decltype(&Ostrel_EnumV2)>(library, "Ostrel_EnumV2");
  auto open = Export<decltype(&Ostrel_Open)>(library, "Ostrel_Open");
  auto start = Export<decltype(&Ostrel_StartPushModeV4)>(library, "Ostrel_StartPushModeV4");
  // Static: the camera's threads read it until the library stops them at exit.
  static Stream stream;
  stream.get_option = Export<decltype(&Ostrel_get_Option)>(library, "Ostrel_get_Option");
  std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
  if (enumerate(list.data()) < 1) std::_Exit(4);
  stream.handle = open(list[0].id);
  if (stream.handle == nullptr) std::_Exit(5);
  if (start(stream.handle, &Stream::OnFrame, &stream, nullptr, nullptr) != S_OK) std::_Exit(6);
  {
    // A generous bound on a real clock (the library's own), never a speed check.
    std::unique_lock lock(stream.mutex);
    if (!stream.changed.wait_for(lock, std::chrono::seconds(60), [&] { return stream.frames >= frames; }))
      std::_Exit(7);
  }
  std::exit(0);
}

class ExitWhileStreaming : public ::testing::TestWithParam<const char*> {};

TEST_P(ExitWhileStreaming, EndsCleanlyWithTheCameraLeftOpen) {
  EXPECT_EXIT(StreamThenExit(GetParam(), 3), ::testing::ExitedWithCode(0), "");
}

// A colour and a monochrome sensor: their streams run different pipeline threads.
INSTANTIATE_TEST_SUITE_P(Models, ExitWhileStreaming, ::testing::Values("SIM-M15D3", "SIM-M15B2"),
                         [](const auto& info) { return std::string(info.param + 4); });

}  // namespace
