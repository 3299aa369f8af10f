// The live areas of a simulated camera through the real camera library and the
// capture engine, with the source started: an area sent reaches the camera in
// sensor pixels, and loading resets an area that lies outside the camera's
// region, then reads it back. The library runs on its own steady clock; nothing
// here waits for frames.
#include <QApplication>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "icam_camera_calls.h"
#include "testing/engine_test_env.h"
#include "view/live_areas.h"
#include "view/live_geometry.h"

namespace kestrix {
namespace {

std::array<int32_t, 4> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

class LiveAreasCameraTest : public testing::Test {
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
    ASSERT_GE(vgrab_video_size(handle.get(), &g.videoWidth, &g.videoHeight), 0);
    ASSERT_GE(g.videoWidth, 256);
    ASSERT_GE(g.videoHeight, 256);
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
  LiveGeometry g;
};

TEST_F(LiveAreasCameraTest, AnAreaSentArrivesInSensorPixels) {
  IcamAreaCalls calls(object);
  const LiveAreaCamera camera{.kind = 1, .camera = &calls};
  SendAeArea(camera, g, {10, 12, 60.7f, 80});
  RECT back{};
  ASSERT_GE(calls.get_AEAuxRect(&back), 0);
  EXPECT_EQ(Corners(back), (std::array<int32_t, 4>{10, 12, 60, 80}));
  SendAfArea(camera, g, {20, 30, 120, 90});
  uint32_t x = 0, y = 0, w = 0, h = 0;
  if (calls.get_AFRoi(&x, &y, &w, &h) >= 0) {  // a camera without a lens answers E_NOTIMPL
    EXPECT_EQ((std::array<uint32_t, 4>{x, y, w, h}), (std::array<uint32_t, 4>{20, 30, 100, 60}));
  }
}

TEST_F(LiveAreasCameraTest, LoadingResetsAnAreaOutsideTheRegionAndReadsItBack) {
  IcamAreaCalls calls(object);
  const LiveAreaCamera camera{.kind = 1, .modelFlags = 0x10, .camera = &calls};  // as monochrome: no white balance
  // An exposure area in the far corner of the video, then a region of 100 x 200
  // away from it: the area is outside the region.
  const RECT corner{g.videoWidth - 40, g.videoHeight - 40, g.videoWidth, g.videoHeight};
  ASSERT_GE(calls.put_AEAuxRect(corner), 0);
  ASSERT_GE(IcamCameraCalls(object).put_Roi(16, 32, 100, 200), 0);
  uint32_t rx = 0, ry = 0, rw = 0, rh = 0;
  ASSERT_GE(calls.get_Roi(&rx, &ry, &rw, &rh), 0);
  g.roiOn = true;
  g.roiX = int32_t(rx);
  g.roiY = int32_t(ry);
  g.roiWidth = int32_t(rw);
  g.roiHeight = int32_t(rh);

  LiveAreaSet s;
  LoadLiveAreas(camera, g, s);
  // The default: inset 0.2 of the region (100 < 128), sent in sensor pixels.
  const AreaRect expected = DefaultAreaIn(RECT{int32_t(rx), int32_t(ry), int32_t(rx + rw), int32_t(ry + rh)});
  RECT back{};
  ASSERT_GE(calls.get_AEAuxRect(&back), 0);
  EXPECT_EQ(Corners(back), (std::array<int32_t, 4>{int32_t(expected.left), int32_t(expected.top),
                                                   int32_t(expected.right), int32_t(expected.bottom)}));
  // The view keeps what the camera answered, less the region's offset.
  EXPECT_EQ(s.rect[kAreaAutoExposure], (AreaRect{float(back.left - g.roiX), float(back.top - g.roiY),
                                                 float(back.right - g.roiX), float(back.bottom - g.roiY)}));
  EXPECT_EQ(s.rect[kAreaRoi], (AreaRect{0, 0, float(rw), float(rh)}));
}

}  // namespace
}  // namespace kestrix
