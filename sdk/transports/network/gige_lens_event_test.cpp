// A network camera with a lens, through the camera object: the camera's lens reports
// (events 3 and 4 with data) go to the lens controller and count as no image event,
// while an event 4 without data is the camera's image event as on any camera. One
// program of its own: the manager starts once per process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "catalogue/trace_capture.h"
#include "device/camera/base_impl.h"
#include "network/gmngr.h"
#include "network/testing/camera_object_rig.h"
#include "ostrel.h"
#include "win/clock.h"

namespace ostrel {
namespace {

using testing::WaitFor;

void IgnoreFrame(const void*, const FrameInfo*, int, void*) {}

class GigeLensEvents : public testing::CameraObjectRig {
 protected:
  netcamsim::DescriptionProfile Profile() const override {
    netcamsim::DescriptionProfile p;
    p.sid.text = "l1";
    p.flag |= kFlagLens;
    p.res = {{.width = 320, .height = 240}};
    return p;
  }
  void SetUp() override {
    CameraObjectRig::SetUp();
    if (stream_ != nullptr) stream_->SetFramePeriod(250);
  }
};

TEST_F(GigeLensEvents, LensReportsReachTheControllerAndCountAsNoImage) {
  ASSERT_EQ(DllGigeEnable(nullptr, nullptr), 0);
  ASSERT_TRUE(WaitFor([] { return GigeManager()->CameraCount() == 1; }));
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  HOstrel h = Ostrel_Open("~l1");
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(trace.Contains("no lens thread"));
  ASSERT_EQ(Ostrel_StartPushModeV4(h, &IgnoreFrame, nullptr, nullptr, nullptr), 0);

  // A motion report (5 bytes), a focus statistic (16 bytes), then a bare event 4.
  camera_->SendEvent(3, {0x12, 0x34, 0x56, 0x78, 0x01});
  std::vector<uint8_t> statistic(16, 0);
  statistic[0] = 100;  // sum
  statistic[8] = 4;    // weight
  statistic[12] = 1;   // sequence
  camera_->SendEvent(4, statistic);
  camera_->SendEvent(4);
  EXPECT_TRUE(WaitFor([&] { return trace.Contains("EvtCallback: evt = 0x4, len = 0"); }));
  ASSERT_EQ(Ostrel_Stop(h), 0);

  EXPECT_TRUE(trace.Contains("LensDeviceEvent: kind = 3, len = 5"));
  EXPECT_TRUE(trace.Contains("LensDeviceEvent: kind = 4, len = 16"));
  EXPECT_FALSE(trace.Contains("LensDeviceEvent: kind = 4, len = 0")) << "no data: no lens report";
  const std::string stop = trace.First("stopStep: evt image = ");
  unsigned images = 99;
  ASSERT_EQ(std::sscanf(stop.c_str() + stop.find("evt image = "), "evt image = %u", &images), 1) << stop;
  EXPECT_EQ(images, 1u) << "only the bare event 4 is an image event";
  Ostrel_Close(h);
}

}  // namespace
}  // namespace ostrel
