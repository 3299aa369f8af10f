// What a closed camera leaves behind: rounds of open, stream, a pull waiting when the
// camera is closed, over simulated cameras of three families and a re-plug now and
// then, through the exported functions. The process's resident memory after 200 rounds
// stays within 20 MB of where it stood after the first round of each camera.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "camsim/simulator.h"
#include "device/camera/base_impl.h"
#include "device/camera/export_frame.h"
#include "device/camera/open_cameras.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return size_t(resident) * size_t(::sysconf(_SC_PAGESIZE));
}

void IgnoreEvent(unsigned, void*) {}

class MemoryAfterCloseTest : public DriverCameraFixture {};

TEST_F(MemoryAfterCloseTest, ClosedCamerasGiveTheirMemoryBack) {
  constexpr const char* kModels[] = {"SIM-M15B2", "SIM-M1541", "SIM-M155C"};
  std::vector<camsim::SimCamera*> cams;
  for (const char* model : kModels) {
    camsim::SimCamera* cam = sim.Plug(model, camsim::Frames::kLive);
    ASSERT_NE(cam, nullptr) << model;
    cams.push_back(cam);
  }
  std::vector<uint8_t> image(2048 * 2048 * 3);
  const auto round = [&](size_t which) {
    camsim::SimCamera*& cam = cams[which];
    HOstrel h = Ostrel_Open(sim.Path(*cam).c_str());
    ASSERT_NE(h, nullptr) << kModels[which];
    ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
    FrameInfo info{};
    EXPECT_EQ(Ostrel_WaitImageV4(h, 5000, image.data(), 0, 24, 0, &info), S_OK) << kModels[which];
    // A pull of the program's own thread waits when the camera closes: a wait for a
    // still, which never comes unasked. The close comes only once the wait is inside the
    // library; a call that begins after the close would name a freed handle.
    BaseImpl* const camera = FindOpenCamera(CameraOf(h));
    ASSERT_NE(camera, nullptr);
    std::atomic<bool> returned{false};
    HRESULT waited = S_OK;
    std::thread waiter([&] {
      FrameInfo got{};
      waited = Ostrel_WaitImageV4(h, 3600000, image.data(), 1, 24, 0, &got);
      returned = true;
    });
    while (camera->pull_callers() == 0 && !returned.load()) std::this_thread::yield();
    EXPECT_FALSE(returned.load()) << kModels[which] << ": the wait returned 0x" << std::hex << waited
                                  << " before the close";
    Ostrel_Close(h);
    {
      win::ForeignWaitScope foreign;
      waiter.join();
    }
    EXPECT_NE(waited, S_OK) << kModels[which] << ": a wait on a closed camera";
  };
  for (size_t i = 0; i < cams.size(); ++i) round(i);
  const size_t first = ResidentBytes();
  for (int r = 0; r < 200; ++r) {
    const size_t which = size_t(r) % cams.size();
    if (r % 50 == 49) {
      // A re-plug: the same model comes back as a new device.
      ASSERT_TRUE(sim.Unplug(*cams[which]));
      cams[which] = sim.Plug(kModels[which], camsim::Frames::kLive);
      ASSERT_NE(cams[which], nullptr);
    }
    ASSERT_NO_FATAL_FAILURE(round(which));
  }
  const size_t last = ResidentBytes();
  EXPECT_LT(last, first + 20 * 1024 * 1024) << "first " << first / 1024 << " KiB, last " << last / 1024 << " KiB";
}

}  // namespace
}  // namespace ostrel
