// The regions on the live view: the messages the pane posts as groups open and
// close, after an attach, and for the automatic-exposure and region boxes.
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "camera_attach.h"
#include "camera_pane.h"
#include "camera_panes.h"
#include "camera_stand_ins.h"
#include "profile_store.h"

namespace kestrix::camera {
namespace {

using Posted = std::tuple<int, uint64_t, int64_t>;

// Records each message the pane posts as message, show flag and region, in order, so a test can
// compare the whole sequence and notice an extra message as well as a missing one.
class RegionFixture : public ::testing::Test {
 protected:
  RegionFixture() {
    testing::RegisterStandIns(registry);
    setup.profile = &profile;
    setup.registry = &registry;
    setup.postToMainFrame = [this](int m, uint64_t w, int64_t l) { posted.emplace_back(m, w, l); };
  }
  // Profile values must be stored before this call to count at creation. Messages from the
  // creation itself are dropped, so a test sees just what its own steps cause.
  CCameraPane& MakePane() {
    pane = std::make_unique<CCameraPane>(setup);
    pane->Create();
    posted.clear();
    return *pane;
  }
  // Goes through the caption button, so the test takes the path of a user's click. The group must
  // be present in the pane.
  void Click(int groupId) { pane->CaptionButton(pane->IndexOfGroup(groupId))->click(); }
  testing::StandInDlg* StandIn(const char* name) { return dynamic_cast<testing::StandInDlg*>(pane->Dialog(name)); }

  MemoryProfileStore profile;
  DialogRegistry registry;
  CameraPaneSetup setup;
  std::unique_ptr<CCameraPane> pane;
  std::vector<Posted> posted;
};

// The group starts collapsed, so the first click shows the region and the second hides it. The
// flip group has no cache entry of its own, so its clicks change no tracked state.
TEST_F(RegionFixture, OpeningAndClosingTheRegionGroupPostsOnceEach) {
  CCameraPane& p = MakePane();
  Click(11);
  EXPECT_EQ(posted, (std::vector<Posted>{{kRegionMessage, 1, kRegionOfInterest}}));
  posted.clear();
  Click(11);
  EXPECT_EQ(posted, (std::vector<Posted>{{kRegionMessage, 0, kRegionOfInterest}}));
  posted.clear();
  Click(8);  // flip: no region
  Click(8);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(p.CachedCollapsed()[CCameraPane::kRoi], 1);
}

TEST_F(RegionFixture, EachTrackedGroupPostsItsRegion) {
  MakePane();
  Click(3);
  Click(23);
  EXPECT_EQ(posted, (std::vector<Posted>{{kRegionMessage, 1, kRegionWhiteBalance},
                                         {kRegionMessage, 1, kRegionBlackBalance}}));
  posted.clear();
  // The click opens the group, but box 1129 is still unchecked, so the message is a hide.
  Click(1);  // exposure: shown only with automatic exposure on
  EXPECT_EQ(posted, (std::vector<Posted>{{kRegionMessage, 0, kRegionAutoExposure}}));
  Click(1);
  // Checking the box posts nothing the test relies on; the list is cleared after it, and the next
  // opening reads the box afresh.
  StandIn("CCameraExposureDlg")->Check(1129, true);
  posted.clear();
  Click(1);
  EXPECT_EQ(posted, (std::vector<Posted>{{kRegionMessage, 1, kRegionAutoExposure}}));
}

TEST_F(RegionFixture, AMonochromeCameraShowsNoWhiteBalanceAndItsOwnBlackBalance) {
  // The monochrome group has its own cache entry but must post the same region number as the
  // colour one.
  profile.WriteProfileInt("CameraPane", "ColorMode", 0);
  MakePane();
  Click(23);
  EXPECT_EQ(posted, (std::vector<Posted>{{kRegionMessage, 1, kRegionBlackBalance}}));
}

// Calls the method directly, so no state change is needed for a message. The box stays checked
// throughout, and the trigger mode alone turns the second message into a hide.
TEST_F(RegionFixture, TheTriggerDialogsBoxCountsOnlyOutsideTriggerMode) {
  profile.WriteProfileInt("CameraPane", "DeviceType", 8);
  CCameraPane& p = MakePane();
  StandIn("CCameraTriggerDlgA")->Check(1129, true);
  p.PostAeRegionState();  // the capture group is expanded
  TheTriggerState().mode = 1;
  p.PostAeRegionState();
  // The trigger state is not part of the fixture, so it is put back to 0 before the test ends.
  TheTriggerState().mode = 0;
  EXPECT_EQ(posted, (std::vector<Posted>{{kRegionMessage, 1, kRegionAutoExposure},
                                         {kRegionMessage, 0, kRegionAutoExposure}}));
}

TEST_F(RegionFixture, EngineDevicesShowWhiteBalanceByTheirDialogsRegionBox) {
  profile.WriteProfileInt("CameraPane", "DeviceType", 12);
  CCameraPane& p = MakePane();
  CCameraPane::AttachInput sam{0x42, nullptr, kEngineDevice, kFamilySam, nullptr};
  p.AttachCamera(sam, [](CameraPaneState& s) { ApplyEngineProbe(EngineAnswers{}, s); });
  // After the attach: white balance, automatic exposure and region, all hidden.
  EXPECT_EQ(posted, (std::vector<Posted>{{kRegionMessage, 0, kRegionWhiteBalance},
                                         {kRegionMessage, 0, kRegionAutoExposure},
                                         {kRegionMessage, 0, kRegionOfInterest}}));
  posted.clear();
  // White balance needs box 1463 for this device, whereas the region group posts a show on opening
  // alone.
  StandIn("CCameraWBSamDlg")->Check(1463, true);
  Click(3);
  Click(11);
  EXPECT_EQ(posted, (std::vector<Posted>{{kRegionMessage, 1, kRegionWhiteBalance},
                                         {kRegionMessage, 1, kRegionOfInterest}}));
}

TEST_F(RegionFixture, AnOstrelAttachPostsEveryRegionByTheCachedStates) {
  // Group 11 is restored as expanded, which makes its region the one shown after the attach.
  profile.WriteProfileInt("CameraPane", "Collapse11", 0);
  CCameraPane& p = MakePane();
  ModelInfo model{};
  CCameraPane::AttachInput in{0x42, reinterpret_cast<void*>(0x10), kOstrelCamera, 0, &model};
  // The stored capabilities are the camera's: no rebuild, the stored states hold.
  p.AttachCamera(in, [](CameraPaneState& s) {
    // These match the defaults the pane read from the profile. A difference would rebuild the
    // groups and collapse the region group, and the expected show would become a hide.
    s.caps.IsCool = s.caps.IsSampling = s.caps.IsBlackLevel = s.caps.IsHeat = 1;
    s.formatClass = 1;
  });
  EXPECT_EQ(posted, (std::vector<Posted>{{kRegionMessage, 0, kRegionFocus},
                                         {kRegionMessage, 0, kRegionWhiteBalance},
                                         {kRegionMessage, 1, kRegionOfInterest},
                                         {kRegionMessage, 0, kRegionBlackBalance},
                                         {kRegionMessage, 0, kRegionAutoExposure}}));
}

TEST_F(RegionFixture, ExpandingEverythingPostsTheRegionsThatChanged) {
  CCameraPane& p = MakePane();
  p.ExpandAllGroups(true);
  // The order is that of SyncRegionStates. Exposure is a hide because its box is unchecked; focus
  // has no group here, and the histogram change posts no message.
  EXPECT_EQ(posted, (std::vector<Posted>{{kRegionMessage, 1, kRegionWhiteBalance},
                                         {kRegionMessage, 0, kRegionAutoExposure},
                                         {kRegionMessage, 1, kRegionOfInterest},
                                         {kRegionMessage, 1, kRegionBlackBalance}}));
  posted.clear();
  // The cache already holds the expanded states, so the same request finds no change.
  p.ExpandAllGroups(true);
  EXPECT_TRUE(posted.empty());
  p.ExpandAllGroups(false);
  // Collapsing changes the same four tracked regions back, one message each.
  EXPECT_EQ(posted.size(), 4u);
  for (int i = 0; i < p.GroupCount(); ++i) EXPECT_TRUE(p.IsGroupCollapsed(i));
}

}  // namespace
}  // namespace kestrix::camera
