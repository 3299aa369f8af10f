#include "capture/live_events.h"

#include <gtest/gtest.h>

#include "capture/live_geometry_test_rig.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

TEST(LiveEvents, CoalescedArrivalsRunEveryPerFrameAction) {
  struct Case {
    const char* what;
    FrameArrivalInputs in;
    uint32_t added;
    bool capture, status;
    uint32_t notices;
  };
  const Case cases[] = {
      {"seqmode 1: one capture counts all five",
       {.arrivals = 5, .ostrelCamera = true, .run = 4, .triggerMode = 1, .seqmode = 1}, 5, true, false, 5},
      {"seqmode 2 refreshes the status",
       {.arrivals = 3, .ostrelCamera = true, .run = 4, .triggerMode = 1, .seqmode = 2}, 3, false, true, 3},
      {"RAW capture format refreshes the status",
       {.arrivals = 2, .ostrelCamera = true, .run = 4, .triggerMode = 1, .seqmode = 1, .captureRaw = true}, 2, false,
       true, 2},
      {"mixed trigger in external mode",
       {.arrivals = 2, .ostrelCamera = true, .run = 4, .triggerMode = 2, .mixInForce = true, .seqmode = 1}, 2, true,
       false, 2},
      {"external trigger while idle",
       {.arrivals = 1, .ostrelCamera = true, .run = 0, .triggerMode = 2, .seqmode = 0}, 1, false, false, 1},
      {"external trigger in a loop run: only the notices",
       {.arrivals = 4, .ostrelCamera = true, .run = 2, .triggerMode = 2, .seqmode = 1}, 0, false, false, 4},
      {"video mode counts nothing",
       {.arrivals = 4, .ostrelCamera = true, .run = 0, .triggerMode = 0, .seqmode = 1}, 0, false, false, 0},
      {"a HIS device notifies per frame", {.arrivals = 3, .hisDevice = true}, 0, false, false, 3},
      {"no arrival", {.arrivals = 0, .ostrelCamera = true, .run = 4, .triggerMode = 1, .seqmode = 1}, 0, false, false,
       0},
  };
  for (const Case& c : cases) {
    const FrameArrivalActions a = OnFrameArrivals(c.in);
    EXPECT_EQ(a.triggeredAdded, c.added) << c.what;
    EXPECT_EQ(a.capture, c.capture) << c.what;
    EXPECT_EQ(a.refreshStatus, c.status) << c.what;
    EXPECT_EQ(a.triggerNotices, c.notices) << c.what;
  }
}

TEST(LiveEvents, ANewStillSizeAloneKeepsTheZoom) {
  testing_rig::LiveRig rig;  // video 1000 x 600 in the record and the engine
  rig.camera.stillResolutions = 2;
  rig.camera.stillIndex = 1;
  rig.engine.still[0] = 4000;
  rig.engine.still[1] = 3000;
  EXPECT_FALSE(TakeEngineSizes(rig.Link()));
  EXPECT_EQ(rig.g.stillWidth, 4000);
  EXPECT_EQ(rig.g.stillRatioNum, 2);  // the rig's ratio of still index 1
  EXPECT_EQ(rig.g.ratioNum, 1);       // of live index 0

  rig.engine.video[0] = 500;
  rig.engine.video[1] = 300;
  EXPECT_TRUE(TakeEngineSizes(rig.Link()));
  EXPECT_EQ(rig.g.videoWidth, 500);
  EXPECT_EQ(PublishedLiveGeometry()->videoWidth, 500);
}

TEST(LiveEvents, LiveSizePaneAndMarkerCentre) {
  EXPECT_EQ(LiveSizeText(1280, 960, true), QStringLiteral("1280 ") + xlate_qstring("ids_mul") + QStringLiteral(" 960"));
  EXPECT_TRUE(LiveSizeText(1280, 960, false).isEmpty());

  // Half the size: the marker keeps its place in the picture.
  EXPECT_EQ(ScaleMarkerCentre({600, 300}, 1200, 800, 600, 400), (MarkerCentre{300, 150}));
  // A live size of 0 leaves it.
  EXPECT_EQ(ScaleMarkerCentre({600, 300}, 1200, 800, 0, 400), (MarkerCentre{600, 300}));
}

}  // namespace
}  // namespace kestrix
