// Every simulated Varnix model attached to the pane with the real white-balance
// groups: the group its flags choose is built and survives a refresh, the camera's
// events and the region posts. The camera with both the automatic switch and the
// three-mode balance (0x10 | 0x40 | 0x800) gets the switch form, which has no mode
// radios; its refresh still follows the camera's mode for the sliders.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSlider>

#include <string>
#include <vector>

#include "camera_net_gain_wb_dialogs.h"
#include "camera_varnix_fixture.h"
#include "camera_wb_family_dialogs.h"

namespace kestrix::camera {
namespace {

// After the cameras of the other Varnix white-balance tests in VARNIX_SIMULATE.
constexpr const char* kSwitchAndModes = "sim13-v1080";  // 0x10 | 0x40 | 0x800
constexpr const char* kLens = "sim14-vaf";              // 0x40 with the focus flags
constexpr const char* kModesModel = "sim11-vgainarea";   // 0x40 | 0x800
constexpr int kGainSliderIds[3] = {1451, 1452, 1453};
constexpr int32_t kGainParamIds[3] = {kVarnixRedGain, kVarnixGreenGain, kVarnixBlueGain};
constexpr int kSwitchBox = 1347, kGainDefaults = 1164;

class VarnixModels : public VarnixWhiteBalance {
 protected:
  void SetUp() override {
    setup_.postToMainFrame = [this](int message, uint64_t show, int64_t region) {
      if (message == kRegionMessage && region == kRegionWhiteBalance) regionPosts_.push_back(show != 0);
    };
    VarnixWhiteBalance::SetUp();
  }
  // The dialog of the white-balance group the pane built, or null.
  CCameraBaseDlg* WhiteBalanceGroup() const {
    const int group = pane_->Tracked().whiteBalance;
    return group < 0 ? nullptr : dynamic_cast<CCameraBaseDlg*>(pane_->GroupWindow(group));
  }
  static std::string ClassOf(const QObject& o) {
    const std::string name = o.metaObject()->className();
    return name.substr(name.rfind(':') + 1);
  }

  std::vector<bool> regionPosts_;
};

TEST_F(VarnixModels, EachModelGetsTheGroupItsFlagsChooseAndSurvivesARefresh) {
  const struct {
    const char* id;
    const char* className;
  } cases[] = {
      {"sim0-vtt", "CCameraNetOnceWBDlg"},
      {"sim1-vttsw", "CCameraNetCheckWBDlg"},
      {"sim2-vttfix", "CCameraNetOnceWBDlg"},
      {"sim3-vawbon", "CCameraNetCheckWBDlg"},
      {"sim4-vmono", "CCameraNetOnceWBDlg"},
      {"sim5-vhsbfix", "CCameraNetOnceWBDlg"},
      {"sim6-vflick", "CCameraNetOnceWBDlg"},
      {"sim7-vflickfix", "CCameraNetOnceWBDlg"},
      {"sim8-v4k", "CCameraWBUvcDlg"},
      {"sim9-vgain", "CCameraNetOnceGainWBDlg"},
      {"sim10-vgainsw", "CCameraNetCheckGainWBDlg"},
      {kModesModel, "CCameraNetHisWBDlg"},
      {"sim12-vgainfix", "CCameraNetOnceGainWBDlg"},
      // The automatic switch is tested before the three modes.
      {kSwitchAndModes, "CCameraNetCheckGainWBDlg"},
      {kLens, "CCameraNetOnceGainWBDlg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(AttachFor(c.id, c.className), nullptr);
    CCameraBaseDlg* wb = WhiteBalanceGroup();
    ASSERT_NE(wb, nullptr);
    EXPECT_EQ(ClassOf(*wb), c.className);
    wb->UpdateFromCamera();
    for (int32_t id : {kVarnixAutoWhiteBalance, kVarnixRedGain, kVarnixTemperature}) pane_->OnCameraParamEvent(id, 1);
    pane_->ExpandAllGroups(false);
    pane_->ExpandAllGroups(true);
    pane_->PostWbRegionState();
  }
}

class SwitchAndModes : public VarnixModels {
 protected:
  void SetUp() override {
    VarnixModels::SetUp();
    if (HasFatalFailure()) return;
    gain_ = dynamic_cast<CCameraNetCheckGainWBDlg*>(AttachFor(kSwitchAndModes, "CCameraNetCheckGainWBDlg"));
    ASSERT_NE(gain_, nullptr);
  }
  bool Enabled(int id) const { return Control<QWidget>(*gain_, id)->isEnabled(); }
  QAbstractButton* Button(int id) const { return Control<QAbstractButton>(*gain_, id); }
  bool AnySliderEnabled() const {
    for (int s : kGainSliderIds)
      if (Enabled(s)) return true;
    return false;
  }

  CCameraNetCheckGainWBDlg* gain_ = nullptr;
};

TEST_F(SwitchAndModes, TheSwitchFormHasNoRadiosAndTheSlidersFollowTheCamerasMode) {
  for (int radio : {wb_family::kGlobalAuto, wb_family::kManual, wb_family::kRoi})
    EXPECT_EQ(Control<QWidget>(*gain_, radio), nullptr) << radio;
  ASSERT_EQ(Para(kVarnixAutoWhiteBalance), 0);
  EXPECT_FALSE(Button(kSwitchBox)->isChecked());
  EXPECT_TRUE(Enabled(kSwitchBox));
  for (int s : kGainSliderIds) EXPECT_TRUE(Enabled(s)) << s;

  Button(kSwitchBox)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 1);
  EXPECT_TRUE(AnySliderEnabled()) << "the click leaves the sliders as they were";
  // The camera balances by itself: the refresh shows it and hands the gains to it.
  gain_->UpdateFromCamera();
  EXPECT_TRUE(Button(kSwitchBox)->isChecked());
  EXPECT_FALSE(AnySliderEnabled());

  Button(kSwitchBox)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 0);
  gain_->UpdateFromCamera();
  EXPECT_FALSE(Button(kSwitchBox)->isChecked());
  for (int s : kGainSliderIds) EXPECT_TRUE(Enabled(s)) << s;
}

TEST_F(SwitchAndModes, DefaultsRestoreTheGainsAndLeaveTheSwitchToItsBox) {
  for (int32_t p : kGainParamIds) Put(p, 40);
  Put(kVarnixAutoWhiteBalance, 1);
  gain_->UpdateFromCamera();
  Button(kGainDefaults)->click();
  for (int32_t p : kGainParamIds) EXPECT_EQ(Para(p), pane_->State().varnixInfo.params[p].def) << p;
  // Without radios the form shows the default mode, so Defaults sends no mode.
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 1);
  for (int g = 0; g < 3; ++g)
    EXPECT_EQ(Control<QSlider>(*gain_, kGainSliderIds[g])->value(), pane_->State().varnixInfo.params[kGainParamIds[g]].def);
}

TEST_F(SwitchAndModes, TheAreaIsNotShownForAFormWithoutTheRoiChoice) {
  // A three-mode camera before it leaves "ROI" chosen on its own form.
  ASSERT_NE(AttachFor(kModesModel, "CCameraNetHisWBDlg"), nullptr);
  pane_->ExpandAllGroups(true);
  Control<QAbstractButton>(*pane_->Dialog("CCameraNetHisWBDlg"), wb_family::kRoi)->click();
  ASSERT_FALSE(regionPosts_.empty());
  ASSERT_TRUE(regionPosts_.back());

  ASSERT_NE(AttachFor(kSwitchAndModes, "CCameraNetCheckGainWBDlg"), nullptr);
  pane_->ExpandAllGroups(true);
  regionPosts_.clear();
  pane_->PostWbRegionState();
  ASSERT_FALSE(regionPosts_.empty());
  EXPECT_FALSE(regionPosts_.back());
}

}  // namespace
}  // namespace kestrix::camera
