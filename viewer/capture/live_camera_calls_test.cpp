// The camera-object calls and the geometry writers on a simulated camera through
// the real camera library and the capture engine, with the source started. The
// library runs on its own steady clock; nothing here waits for frames.
#include <gtest/gtest.h>

#include <string>

#include "capture/live_geometry_test_rig.h"
#include "capture/live_geometry_writers.h"
#include "icam_camera_calls.h"
#include "testing/engine_test_env.h"
#include "view/live_geometry.h"

namespace kestrix {
namespace {

class LiveCameraCallsTest : public testing::Test {
 protected:
  void SetUp() override {
    VgrabInitRecord r{};
    std::copy(std::begin(vgrab::testing::kMessages), std::end(vgrab::testing::kMessages), r.messages);
    r.sink = &sink;
    r.camera_library = OSTREL_LIBRARY;
    vgrab_init(&r);
    std::string id;
    VgrabDevice* devices = vgrab_enum_device();
    for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d) {
      if (d->kind == 1 && id.empty()) id = d->id;
    }
    vgrab_free_dsvi(devices);
    ASSERT_FALSE(id.empty()) << "no simulated camera in the library's list";
    const CaptureSource record{id.c_str(), "camera", 1, 0, nullptr};
    handle.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, -1, &record));
    ASSERT_NE(handle, nullptr);
    // The camera opens when its source starts.
    ASSERT_EQ(vgrab_start(handle.get(), 4, 3, 0), 0);
    object = vgrab_get_interface(handle.get(), nullptr);
    ASSERT_NE(object, nullptr);
  }
  void TearDown() override {
    if (object != nullptr) IcamCameraCalls(object).ReleaseHandle();
    handle.reset();
    vgrab_fini();
    ResetLiveGeometry();
  }

  vgrab::testing::RecordingEventSink sink;
  vgrab::testing::Handle handle;
  void* object = nullptr;
};

TEST_F(LiveCameraCallsTest, TheCameraAnswersThroughItsSlots) {
  IcamCameraCalls camera(object);
  uint32_t index = 99;
  ASSERT_GE(camera.get_eSize(&index), 0);
  int32_t num = 0, den = 0;
  ASSERT_GE(camera.get_ResolutionRatio(index, &num, &den), 0);
  EXPECT_GE(num, 1);
  EXPECT_GE(den, 1);
  uint32_t minimum = 0, maximum = 0, preset = 0;
  ASSERT_GE(camera.get_ExpTimeRange(&minimum, &maximum, &preset), 0);
  EXPECT_LE(minimum, preset);
  EXPECT_LE(preset, maximum);
  // An option written reads back.
  ASSERT_GE(camera.put_Option(kOptionDigitalBinning, 2), 0);
  int32_t bin = 0;
  ASSERT_GE(camera.get_Option(kOptionDigitalBinning, &bin), 0);
  EXPECT_EQ(bin & 0xF, 2);
}

// The library answers a capability as the call's result; the program reads it from
// the value argument, so both must carry it (a camera with a gain range has gain).
TEST_F(LiveCameraCallsTest, CapabilitiesReachTheValueArgument) {
  IcamCameraCalls camera(object);
  int32_t gain = -7;
  const int32_t answer = camera.query_Capability("issupportgain", &gain);
  ASSERT_GE(answer, 0);
  EXPECT_EQ(gain, answer);
  uint16_t gmin = 0, gmax = 0, gdef = 0;
  ASSERT_GE(camera.get_ExpoAGainRange(&gmin, &gmax, &gdef), 0);
  EXPECT_EQ(gain, gmax > gmin ? 1 : 0);
  int32_t unknown = -7;
  EXPECT_LT(camera.query_Capability("nosuchcapability", &unknown), 0);
  EXPECT_EQ(unknown, 0);
}

TEST_F(LiveCameraCallsTest, DigitalBinningReachesTheCameraAndTheEngine) {
  IcamCameraCalls camera(object);
  testing_rig::CallLog log;
  testing_rig::GeometryViewLog view(log);
  VgrabLiveEngineCalls engine(handle.get());
  LiveGeometry g;
  ASSERT_GE(engine.VideoSize(&g.videoWidth, &g.videoHeight), 0);
  g.sensorWidth = g.videoWidth;
  g.sensorHeight = g.videoHeight;
  LiveSourceRef source;
  source.kind = kSourceOstrel;
  source.camera = &camera;
  source.engine = handle.get();
  SetLiveBinning({g, source, engine, view}, 3, false);
  EXPECT_EQ(g.digitalBin, 3);
  int32_t bin = 0;
  ASSERT_GE(camera.get_Option(kOptionDigitalBinning, &bin), 0);
  EXPECT_EQ(bin & 0xF, 3);
  EXPECT_EQ(PublishedLiveGeometry()->digitalBin, 3);
  EXPECT_EQ(log.back(), "scale");
}

}  // namespace
}  // namespace kestrix
