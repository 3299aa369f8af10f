// The gain white-balance groups on simulated Varnix cameras: the one-shot form, the
// automatic-switch form, the three-mode form with a fixed green gain and a camera
// whose gains and balance are all fixed; enabling, Defaults, the balance controls,
// the modes with the area they show, and the dragged-slider rule. Effects are read
// back with the library's parameter read.
#include "camera_net_gain_wb_dialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "camera_varnix_fixture.h"
#include "camera_wb_family_dialogs.h"

namespace kestrix::camera {
namespace {

using wb_family::kGlobalAuto, wb_family::kManual, wb_family::kRoi, wb_family::kWhiteBalance;
using wb_family::kModeAuto, wb_family::kModeManual, wb_family::kModeArea;
constexpr int kDefaultsButton = 1164;

// After the cameras of the temperature-and-tint tests in VARNIX_SIMULATE.
constexpr const char* kGainOnce = "sim9-vgain";
constexpr const char* kGainSwitch = "sim10-vgainsw";
constexpr const char* kGainModes = "sim11-vgainarea";  // flag 0x800, green fixed
constexpr const char* kGainFixed = "sim12-vgainfix";   // gains and balance fixed
// The three arrays run in parallel, indexed by gain: 0 red, 1 green, 2 blue. A slider, its value
// label and its camera parameter must keep the same place, or the tests compare one color with
// another.
constexpr int kSliders[3] = {1451, 1452, 1453};
constexpr int kValues[3] = {1454, 1455, 1456};
constexpr int32_t kParams[3] = {kVarnixRedGain, kVarnixGreenGain, kVarnixBlueGain};
constexpr int kRed = 0, kGreen = 1, kBlue = 2;
constexpr int kAutoBox = 1347;

class VarnixGainWhiteBalance : public VarnixWhiteBalance {
 protected:
  void SetUp() override {
    // Set in setup_ before the base SetUp runs, so that messages posted through it from then on
    // are recorded. Messages for regions other than the white-balance one are dropped, and a
    // nonzero `show` counts as shown.
    setup_.postToMainFrame = [this](int message, uint64_t show, int64_t region) {
      if (message == kRegionMessage && region == kRegionWhiteBalance) regionPosts_.push_back(show != 0);
    };
    VarnixWhiteBalance::SetUp();
  }
  // Makes the given camera's form the one all the helpers below work on. The cast gives null when
  // the form is missing or of another class, and the helpers dereference gain_, so each test
  // asserts the result first.
  CCameraNetGainWBDlg* AttachGain(const char* id, const char* className) {
    gain_ = dynamic_cast<CCameraNetGainWBDlg*>(AttachFor(id, className));
    return gain_;
  }
  QSlider* Slider(int gain) const { return Control<QSlider>(*gain_, kSliders[gain]); }
  QString Text(int gain) const { return Control<QLabel>(*gain_, kValues[gain])->text(); }
  bool Enabled(int id) const { return Control<QWidget>(*gain_, id)->isEnabled(); }
  // Can be null when the form has no such control; the drag test uses that to tell the forms
  // apart.
  QAbstractButton* Button(int id) const { return Control<QAbstractButton>(*gain_, id); }
  void CollapseWhiteBalance(bool collapse) const { pane_->CollapseGroup(pane_->Tracked().whiteBalance, collapse); }

  CCameraNetGainWBDlg* gain_ = nullptr;
  // Grows with each post. The tests clear it before a step and look at the last entry, so a step
  // may post more than once.
  std::vector<bool> regionPosts_;
};

// Runs one table of expectations over all four cameras. The one-shot camera comes twice, with the
// fixed camera between, so a disabled state left over from the fixed one would show.
TEST_F(VarnixGainWhiteBalance, EachCameraGetsTheControlsItsParametersAllow) {
  const struct {
    const char* id;
    const char* className;
    bool sliders[3];
    bool defaults;
    int balanceControl;  // "White Balance", "Auto White Balance" or a mode radio
    bool balance;
  } cases[] = {
      {kGainOnce, "CCameraNetOnceGainWBDlg", {true, true, true}, true, kWhiteBalance, true},
      {kGainFixed, "CCameraNetOnceGainWBDlg", {false, false, false}, false, kWhiteBalance, false},
      {kGainOnce, "CCameraNetOnceGainWBDlg", {true, true, true}, true, kWhiteBalance, true},  // again after it
      {kGainSwitch, "CCameraNetCheckGainWBDlg", {true, true, true}, true, kAutoBox, true},
      // Starts in "Global Auto", so no slider is the user's.
      {kGainModes, "CCameraNetHisWBDlg", {false, false, false}, true, kManual, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(AttachGain(c.id, c.className), nullptr);
    for (int g = 0; g < 3; ++g) {
      SCOPED_TRACE(g);
      // The limits come from the camera's own parameter description, not from literals, so the
      // slider has to take over what the camera reports.
      const VarnixParamInfo p = VarnixParamOf(pane_->State().varnixInfo, kParams[g]);
      EXPECT_EQ(Slider(g)->isEnabled(), c.sliders[g]);
      EXPECT_EQ(Slider(g)->minimum(), p.minimum);
      EXPECT_EQ(Slider(g)->maximum(), p.maximum);
      EXPECT_EQ(Slider(g)->value(), Para(kParams[g]));
      EXPECT_EQ(Text(g), QString::number(Para(kParams[g])));
    }
    // Defaults depends on whether the gains can be adjusted, not on whether the sliders are
    // enabled now: the three-mode camera has all its sliders off and Defaults on.
    EXPECT_EQ(Enabled(kDefaultsButton), c.defaults);
    EXPECT_EQ(Enabled(c.balanceControl), c.balance);
  }
  // Relies on the three-mode camera being the last case, since gain_ still points at its form.
  EXPECT_TRUE(Button(kGlobalAuto)->isChecked()) << "the camera's mode";
}

TEST_F(VarnixGainWhiteBalance, DefaultsSendTheAdjustableGainsDefaultsAndTheModeOnlyWhenItDiffers) {
  ASSERT_NE(AttachGain(kGainOnce, "CCameraNetOnceGainWBDlg"), nullptr);
  // Written to the camera behind the form's back, so the click on Defaults has to send the gains
  // itself.
  Put(kVarnixRedGain, 50);
  Put(kVarnixGreenGain, -20);
  Put(kVarnixBlueGain, 30);
  Put(kVarnixAutoWhiteBalance, 1);
  Button(kDefaultsButton)->click();
  for (int g = 0; g < 3; ++g) {
    const int32_t def = VarnixParamOf(pane_->State().varnixInfo, kParams[g]).def;
    EXPECT_EQ(Para(kParams[g]), def) << g;
    EXPECT_EQ(Slider(g)->value(), def) << g;
  }
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 1) << "a form without modes sends no mode";

  ASSERT_NE(AttachGain(kGainModes, "CCameraNetHisWBDlg"), nullptr);
  const int32_t defaultMode = VarnixParamOf(pane_->State().varnixInfo, kVarnixAutoWhiteBalance).def;
  // The steps below need "Global Auto" as the default: only then does the click on "Manual" make
  // the shown mode differ from it.
  ASSERT_EQ(defaultMode, kModeAuto);
  Button(kManual)->click();
  Put(kVarnixRedGain, 40);
  Put(kVarnixBlueGain, -40);
  Button(kDefaultsButton)->click();
  // Green is left out here: this camera has it fixed, so only red and blue were moved.
  EXPECT_EQ(Para(kVarnixRedGain), 0);
  EXPECT_EQ(Para(kVarnixBlueGain), 0);
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), defaultMode);
  EXPECT_TRUE(Button(kGlobalAuto)->isChecked());
  // Back in "Global Auto", the gains are no longer the user's, so the Manual state of the sliders
  // must be gone.
  for (int g = 0; g < 3; ++g) EXPECT_FALSE(Slider(g)->isEnabled()) << g;
  // The mode shown is the default: nothing is sent, whatever the camera holds.
  Put(kVarnixAutoWhiteBalance, kModeArea);
  Button(kDefaultsButton)->click();
  // The form still shows "Global Auto" while the camera holds the area mode. Had Defaults compared
  // with the camera's mode instead of the shown one, it would have sent the default and
  // overwritten this value.
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), kModeArea);
}

// Two rules meet here: a click on "Manual" enables all three sliders at once, even the fixed green
// one, and the next refresh takes back those whose gain cannot be adjusted.
TEST_F(VarnixGainWhiteBalance, ManualHandsEverySliderOverUntilTheNextRefresh) {
  ASSERT_NE(AttachGain(kGainModes, "CCameraNetHisWBDlg"), nullptr);
  EXPECT_FALSE(gain_->GainAdjustable(kGreen));
  Button(kManual)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), kModeManual);
  for (int g = 0; g < 3; ++g) EXPECT_TRUE(Slider(g)->isEnabled()) << g;
  gain_->UpdateFromCamera();
  EXPECT_TRUE(Button(kManual)->isChecked());
  EXPECT_TRUE(Slider(kRed)->isEnabled());
  EXPECT_FALSE(Slider(kGreen)->isEnabled()) << "fixed";
  EXPECT_TRUE(Slider(kBlue)->isEnabled());
  // A value set without the slider being held down goes to the camera as well.
  Slider(kBlue)->setValue(-12);
  EXPECT_EQ(Para(kVarnixBlueGain), -12);
  // "ROI" has to come last, because the check after the loop expects the area mode.
  for (int radio : {kGlobalAuto, kRoi}) {
    Button(radio)->click();
    for (int g = 0; g < 3; ++g) EXPECT_FALSE(Slider(g)->isEnabled()) << radio << " " << g;
  }
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), kModeArea);
}

TEST_F(VarnixGainWhiteBalance, EveryModeChangeTellsTheViewWhetherToShowTheArea) {
  ASSERT_NE(AttachGain(kGainModes, "CCameraNetHisWBDlg"), nullptr);
  // The group must be open, as a collapsed one shows no area in any mode and the `true` steps
  // would fail.
  CollapseWhiteBalance(false);
  const std::pair<int, bool> steps[] = {{kRoi, true}, {kManual, false}, {kRoi, true}, {kGlobalAuto, false}};
  for (const auto& [radio, shown] : steps) {
    regionPosts_.clear();
    Button(radio)->click();
    ASSERT_FALSE(regionPosts_.empty()) << radio;
    EXPECT_EQ(regionPosts_.back(), shown) << radio;
  }
  // "ROI" is the one mode that shows the area, so the `false` expected below can only come from
  // the collapsed group.
  Button(kRoi)->click();
  CollapseWhiteBalance(true);
  // Cleared after collapsing, so the post checked is the one PostWbRegionState makes, not one from
  // the collapse itself.
  regionPosts_.clear();
  pane_->PostWbRegionState();
  ASSERT_FALSE(regionPosts_.empty());
  EXPECT_FALSE(regionPosts_.back()) << "a collapsed group shows no area";
}

TEST_F(VarnixGainWhiteBalance, TheBalanceControlsSetParameter12) {
  ASSERT_NE(AttachGain(kGainOnce, "CCameraNetOnceGainWBDlg"), nullptr);
  // Starting from 0 proves that the 1 read next comes from the click.
  ASSERT_EQ(Para(kVarnixAutoWhiteBalance), 0);
  Button(kWhiteBalance)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 1);

  ASSERT_NE(AttachGain(kGainSwitch, "CCameraNetCheckGainWBDlg"), nullptr);
  EXPECT_FALSE(Button(kAutoBox)->isChecked());
  // One click sets the parameter to 1 and the next sets it back to 0, unlike the one-shot button,
  // which is only seen to set 1.
  Button(kAutoBox)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 1);
  EXPECT_TRUE(Slider(kRed)->isEnabled()) << "the sliders keep their state";
  Button(kAutoBox)->click();
  EXPECT_EQ(Para(kVarnixAutoWhiteBalance), 0);
  // The box shows the camera's state at the next refresh.
  Put(kVarnixAutoWhiteBalance, 1);
  gain_->UpdateFromCamera();
  EXPECT_TRUE(Button(kAutoBox)->isChecked());
}

TEST_F(VarnixGainWhiteBalance, ADraggedSliderIgnoresTheCamerasEventsAndReadsTheCameraOnRelease) {
  for (const auto& [id, className] : {std::pair{kGainOnce, "CCameraNetOnceGainWBDlg"},
                                      std::pair{kGainModes, "CCameraNetHisWBDlg"}}) {
    SCOPED_TRACE(id);
    ASSERT_NE(AttachGain(id, className), nullptr);
    // The one-shot form has no such radio and skips this. The three-mode form starts in "Global
    // Auto" with its sliders disabled, so it needs "Manual" first.
    if (QAbstractButton* manual = Button(kManual)) manual->click();
    // Marks the slider as held, which is what blocks camera events for this gain. Values set
    // meanwhile still reach the camera, as the 40 shows.
    Slider(kRed)->setSliderDown(true);
    Slider(kRed)->setValue(40);  // the user's hand, not let go yet
    EXPECT_EQ(Para(kVarnixRedGain), 40);
    EXPECT_EQ(Text(kRed), "40");
    // The camera's events come through the pane's routing.
    pane_->OnCameraParamEvent(kVarnixRedGain, 70);
    EXPECT_EQ(Slider(kRed)->value(), 40) << "an event while dragging";
    pane_->OnCameraParamEvent(kVarnixBlueGain, 15);
    EXPECT_EQ(Slider(kBlue)->value(), 15) << "the other sliders are not held";
    // 55 differs from both the 40 under the hand and the ignored 70, so a slider at 55 after
    // release can only have read the camera anew.
    Put(kVarnixRedGain, 55);
    Slider(kRed)->setSliderDown(false);  // released
    EXPECT_EQ(Slider(kRed)->value(), 55);
    EXPECT_EQ(Text(kRed), "55");
    // The hold ends with the release: the next event for red is shown again.
    pane_->OnCameraParamEvent(kVarnixRedGain, 60);
    EXPECT_EQ(Slider(kRed)->value(), 60);
  }
}

}  // namespace
}  // namespace kestrix::camera
