// A filter wheel among the devices the camera library lists, as the probe asks it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "camera_attach.h"

namespace kestrix::camera {
namespace {

TEST(FilterWheel, AWheelAmongTheListedDevicesIsFound) {
  void* lib = dlopen(OSTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  const auto enumerate = reinterpret_cast<EnumerateDevices>(dlsym(lib, "Ostrel_EnumV2"));
  ASSERT_NE(enumerate, nullptr);
  EXPECT_GE(enumerate(nullptr), 2u);  // the camera and the wheel
  EXPECT_TRUE(FilterWheelAmong(enumerate));
  EXPECT_FALSE(FilterWheelAmong(nullptr));
}

// Lists that the library could answer: none, cameras only, and a count beyond the
// array (the probe reads no further than the array it gave).
ModelInfo g_camera{}, g_wheel{};
unsigned g_count = 0;
unsigned Listed(CameraDevice* devices) {
  for (unsigned i = 0; devices != nullptr && i < g_count && i < OSTREL_MAX_CAMERAS; ++i)
    devices[i].model = i + 1 == g_count && g_wheel.flag != 0 ? &g_wheel : &g_camera;
  return g_count;
}

TEST(FilterWheel, CamerasAloneOrAnEmptyListHaveNone) {
  g_camera.flag = 0x10 | 0x80;
  g_wheel.flag = 0;
  for (unsigned count : {0u, 3u, 500u}) {
    g_count = count;
    EXPECT_FALSE(FilterWheelAmong(&Listed)) << count;
  }
  g_wheel.flag = uint64_t(1) << 44;
  g_count = 4;
  EXPECT_TRUE(FilterWheelAmong(&Listed));
}

}  // namespace
}  // namespace kestrix::camera
