// Engine devices through the engine's C functions: a simulated device streams, its
// frames are grabbed at its size, and its family properties, capabilities and
// control interfaces reach the program through the handle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "camera_control.h"
#include "testing/engine_test_env.h"

namespace vgrab::testing {
namespace {

class EngineDeviceTest : public EngineTest {
 protected:
  HVgrab Open(const char* id, uint32_t subkind) {
    const CaptureSource record{id, id, 3, subkind, nullptr};
    handle.reset(vgrab_device(kFrameWindow, kView, 0, &record));
    return handle.get();
  }
};

TEST_F(EngineDeviceTest, ASimulatedDeviceStreamsAndIsGrabbedAtItsSize) {
  HVgrab h = Open("simulated:uvc:64x48", 0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  EXPECT_EQ(vgrab_get_state(h), 1);
  EXPECT_NE(vgrab_fdialog(h), 0);
  ASSERT_TRUE(WaitUntil([&] { return callbacks.load() >= 5; }));
  int32_t w = 0, ht = 0;
  ASSERT_EQ(vgrab_video_size(h, &w, &ht), 0);
  EXPECT_EQ(w * 1000 + ht, 64 * 1000 + 48);
  std::vector<uint8_t> buffer(40 + BitmapStride(64, 24) * 48);
  FrameInfo info{};
  EXPECT_EQ(vgrab_grab(h, buffer.data(), &info, buffer.size(), kVgrabRgb24, 0, 0, 0, 0, 0), buffer.size());
  EXPECT_EQ(info.width * 1000 + info.height, 64u * 1000 + 48);
  EXPECT_EQ(vgrab_can_grab(h, kVgrabRaw), 0);  // a camera of this kind sends no raw samples
  EXPECT_GE(sink.Of(2124).size(), 1u);
  EXPECT_EQ(sink.Of(2124)[0].target, kView);

  // The capability records carry the sizes at the offsets the program reads.
  VgrabCapability* list = nullptr;
  int32_t count = 0;
  ASSERT_EQ(vgrab_get_capability(h, &list, &count), 0);
  ASSERT_GT(count, 0);
  const auto* bytes = reinterpret_cast<const uint8_t*>(list);
  bool found = false;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* record = bytes + size_t(i) * 80;
    int32_t width = 0, height = 0;
    std::memcpy(&width, record + 4, 4);
    std::memcpy(&height, record + 8, 4);
    found = found || (width == 64 && height == 48);
  }
  vgrab_free_capability(list);
  EXPECT_TRUE(found);

  // A plain device has no family properties; its controls come through the interfaces.
  int32_t value = -7;
  EXPECT_EQ(vgrab_get_his(h, 20, &value), kENotImpl);
  EXPECT_EQ(value, -7);
  auto* amp = static_cast<IAMVideoProcAmp*>(vgrab_get_interface(h, &kIID_IAMVideoProcAmp));
  ASSERT_NE(amp, nullptr);
  int32_t gain = 0, flags = 0;
  EXPECT_EQ(amp->Get(kProcAmpGain, &gain, &flags), 0);
  amp->Release();
  EXPECT_EQ(vgrab_get_interface(h, nullptr), nullptr);  // no camera object behind a device
}

TEST_F(EngineDeviceTest, FamilyPropertiesReachTheDeviceThroughTheHandle) {
  HVgrab h = Open("simulated:his:85:64x48", 2);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  int32_t level = 0;
  ASSERT_EQ(vgrab_get_his(h, 20, &level), 0);
  EXPECT_EQ(level, 85);
  int32_t minimum = 0, maximum = 0, def = 0;
  ASSERT_EQ(vgrab_range_his(h, 35, &minimum, &maximum, &def), 0);
  EXPECT_GT(maximum & 0xFF, 0);         // zone columns
  EXPECT_GT((maximum >> 8) & 0xFF, 0);  // zone rows
  int32_t value = 0;
  EXPECT_EQ(vgrab_get_fbs(h, 113, &value), kENotImpl);  // another family's property
  EXPECT_EQ(vgrab_get_his(h, 9999, &value), kENotImpl);

  HVgrab fbs = vgrab_device(kFrameWindow, kView, 0, [] {
    static const CaptureSource r{"simulated:fbs:64x48", "fbs", 3, 1, nullptr};
    return &r;
  }());
  ASSERT_NE(fbs, nullptr);
  ASSERT_EQ(vgrab_start(fbs, 4, 3, 0), 0);
  const int32_t rect[4] = {8, 56, 4, 40};  // left, right, top, bottom
  for (int i = 0; i < 4; ++i) EXPECT_EQ(vgrab_put_fbs(fbs, 113 + i, rect[i]), 0) << i;
  for (int i = 0; i < 4; ++i) {
    int32_t got = -1;
    EXPECT_EQ(vgrab_get_fbs(fbs, 113 + i, &got), 0) << i;
    EXPECT_EQ(got, rect[i]) << i;
  }
  vgrab_free(fbs);
}

}  // namespace
}  // namespace vgrab::testing
