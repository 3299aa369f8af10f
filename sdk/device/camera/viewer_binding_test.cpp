// Plays the viewer: loads the built libostrel.so by file name, asks it for its
// prefix, binds the exports by the names the viewer composes, and drives a camera
// object through them and through its slots by index.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "device/camera/testing/recording_camera.h"
#include "ostrel.h"

namespace viewer_slots {
int32_t PutHue(void* handle, int32_t hue);
int32_t PutExpoTime(void* handle, uint32_t us);
int32_t PutOption(void* handle, uint32_t option, int32_t value);
int32_t GetOption(void* handle, uint32_t option, int32_t* value);
int32_t QueryName(void* handle, const char* name, void* out, uint32_t size);
int32_t PutProcess(void* handle);
}  // namespace viewer_slots

namespace ostrel::testing {
namespace {

class ViewerBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = dlopen(OSTREL_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    auto prefix = reinterpret_cast<const char* (*)()>(dlsym(library_, "DllPrefix"));
    ASSERT_NE(prefix, nullptr);
    prefix_ = prefix();
  }
  // The library stays loaded, as in the viewer: what its load step keeps lives until
  // the process ends.
  // "%s_%s" from the prefix and the operation.
  void* Composed(const char* operation) {
    char name[128];
    std::snprintf(name, sizeof name, "%s_%s", prefix_.c_str(), operation);
    return dlsym(library_, name);
  }
  void* Plain(const char* name) { return dlsym(library_, name); }

  void* library_ = nullptr;
  std::string prefix_;
  RecordingCamera camera_;
};

TEST_F(ViewerBindingTest, BindsWhatTheViewerLooksUp) {
  EXPECT_EQ(prefix_, "Ostrel");
  for (const char* operation : {"EnumV2", "Open", "deBayerV2", "write_UART", "read_UART"})
    EXPECT_NE(Composed(operation), nullptr) << operation;
  for (const char* name : {"DllputPrivateFlag", "DllgetPrivateFlag", "DllGetDefAE", "DllAwbOnce", "DllAfStep"})
    EXPECT_NE(Plain(name), nullptr) << name;
  // Looked up by the viewer but never exported: the look-up yields nothing.
  EXPECT_EQ(Plain("DllGigeWrite"), nullptr);
  EXPECT_EQ(Plain("DllGigeRead"), nullptr);
}

TEST_F(ViewerBindingTest, BoundExportsReachTheCamera) {
  using Uart = HRESULT (*)(HOstrel, const uint8_t*, uint32_t);
  using ReadUart = HRESULT (*)(HOstrel, uint8_t*, uint32_t);
  auto write_uart = reinterpret_cast<Uart>(Composed("write_UART"));
  auto read_uart = reinterpret_cast<ReadUart>(Composed("read_UART"));
  ASSERT_NE(write_uart, nullptr);
  ASSERT_NE(read_uart, nullptr);
  const uint8_t bytes[3] = {1, 2, 3};
  uint8_t back[3] = {};
  EXPECT_EQ(write_uart(camera_.handle(), bytes, 3), 0x100 + 122);
  EXPECT_EQ(read_uart(camera_.handle(), back, 3), 0x100 + 121);
  EXPECT_EQ(write_uart(nullptr, bytes, 3), E_INVALIDARG);

  auto afstep = reinterpret_cast<int32_t (*)()>(Plain("DllAfStep"));
  EXPECT_EQ(afstep(), 5);
  auto defae = reinterpret_cast<HRESULT (*)(uint32_t*, uint16_t*)>(Plain("DllGetDefAE"));
  uint32_t time = 0;
  uint16_t target = 0;
  EXPECT_EQ(defae(&time, &target), 0);
  EXPECT_EQ(time, 350000u);
  EXPECT_EQ(target, 500);
}

TEST_F(ViewerBindingTest, SlotsByIndex) {
  void* handle = camera_.handle();
  EXPECT_EQ(viewer_slots::PutHue(handle, 10), 0x100 + 27);
  EXPECT_EQ(camera_.calls.back(), 27);
  EXPECT_EQ(viewer_slots::PutExpoTime(handle, 1000), 0x100 + 34);
  EXPECT_EQ(viewer_slots::PutOption(handle, 0x5F, 1), 0x100 + 93);
  EXPECT_EQ(camera_.args, "0x5f,1");
  int32_t value = 0;
  EXPECT_EQ(viewer_slots::GetOption(handle, 17, &value), 0x100 + 94);
  char name[64];
  EXPECT_EQ(viewer_slots::QueryName(handle, "cls", name, sizeof name), 0x100 + 190);
  EXPECT_EQ(camera_.args, "cls,64");
  EXPECT_EQ(viewer_slots::PutProcess(handle), 0x100 + 192);
}

}  // namespace
}  // namespace ostrel::testing
