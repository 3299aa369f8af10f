// The white-balance groups of the engine's simulated family devices: FBS, HIS with
// packed gains, HIS with separate gains and SAM. What each refresh shows and
// enables, what the modes, buttons, sliders and Defaults write (read back from the
// device), the polls and re-reads, and the forms on devices they do not serve.
#include "camera_wb_family_dialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "camera_pane.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "win/clock.h"

namespace kestrix::camera {
namespace {

using namespace wb_family;
// Control ids by gain in the order red, green, blue. They are written out here and not taken from
// wb_group, so an id changed in a template must be changed here too.
constexpr int kSliders[3] = {1451, 1452, 1453};
constexpr int kValues[3] = {1454, 1455, 1456};
constexpr int kRed = 0, kGreen = 1, kBlue = 2;

// Hosts one form at a time on a simulated device. The helpers act on dlg_, the form attached last,
// so Attach must succeed before any of them is used.
class FamilyWhiteBalance : public testing::EnginePaneTest {
 protected:
  void SetUp() override {
    setup_.postToMainFrame = [this](int message, uint64_t show, int64_t region) {
      // Only posts about the white-balance region are recorded, reduced to whether the area is to
      // be shown; other messages to the main frame are dropped.
      if (message == kRegionMessage && region == kRegionWhiteBalance) regionPosts_.push_back(show != 0);
    };
    StartPane(RegisterFamilyWhiteBalanceDialogs);
  }
  // Returns null when no form of type D came up, and dlg_ is then null as well. Tests check this
  // with ASSERT_NE, since continuing would dereference it.
  template <class D>
  D* Attach(const char* id, uint32_t subkind, uint32_t flags, const char* className) {
    D* dlg = AttachDevice<D>(id, subkind, flags, className);
    dlg_ = dlg;
    return dlg;
  }
  QSlider* Slider(int gain) const { return Control<QSlider>(*dlg_, kSliders[gain]); }
  QString Text(int gain) const { return Control<QLabel>(*dlg_, kValues[gain])->text(); }
  bool Enabled(int id) const { return Control<QWidget>(*dlg_, id)->isEnabled(); }
  bool Checked(int id) const { return Control<QAbstractButton>(*dlg_, id)->isChecked(); }
  // click() emits clicked as a user's press does, which setChecked would not, and it does nothing
  // on a disabled button. A test that clicks therefore also depends on the button being enabled.
  void Click(int id) const { Control<QAbstractButton>(*dlg_, id)->click(); }
  // A user's move of a slider, then its release.
  void Drag(int gain, int value) const {
    // setValue emits valueChanged only if the value really changes, and never sliderReleased, so
    // the release has to be emitted by hand. It also moves a disabled slider, which is why tests
    // check isEnabled separately.
    Slider(gain)->setValue(value);
    emit Slider(gain)->sliderReleased();
  }
  void CollapseWhiteBalance(bool collapse) const { pane_->CollapseGroup(pane_->Tracked().whiteBalance, collapse); }
  // A failed read becomes -1, which lies outside the gain and mode values used here, so a
  // comparison fails visibly and does not pass by chance.
  int32_t Fbs(int32_t id) const { return Engine().GetFbs(id).value_or(-1); }
  int32_t His(int32_t id) const { return Engine().GetHis(id).value_or(-1); }
  int32_t Sam(int32_t id) const { return Engine().GetSam(id).value_or(-1); }

  CCameraBaseDlg* dlg_ = nullptr;
  std::vector<bool> regionPosts_;
};

// Covers the whole FBS form in one sequence on the same device, so each block starts from the mode
// and gains the one before it left behind.
TEST_F(FamilyWhiteBalance, FbsShowsTheDeviceAndItsDefaultsAreRed18Blue20) {
  ASSERT_NE((Attach<CCameraWBFbsNxpDlg>("simulated:fbs:64x48", 1, kFamilyFbs, "CCameraWBFbsNxpDlg")), nullptr);
  for (int g : {kRed, kBlue}) {
    SCOPED_TRACE(g);
    EXPECT_EQ(Slider(g)->minimum(), 0);
    EXPECT_EQ(Slider(g)->maximum(), 63);
    EXPECT_EQ(Slider(g)->value(), Fbs(g == kRed ? kFbsRed : kFbsBlue));
    EXPECT_FALSE(Slider(g)->isEnabled()) << "automatic at start";
  }
  EXPECT_TRUE(Checked(kGlobalAuto));
  EXPECT_FALSE(Enabled(kWhiteBalance));
  EXPECT_TRUE(Enabled(kDefaults));
  for (int radio : {kGlobalAuto, kManual, kRoi}) EXPECT_TRUE(Enabled(radio)) << radio;

  // Pressed while Global Auto is still active: the gains are written without a change of mode.
  Click(kDefaults);
  EXPECT_EQ(Fbs(kFbsRed), 18);
  EXPECT_EQ(Fbs(kFbsBlue), 20);
  EXPECT_EQ(Slider(kRed)->value(), 18);
  EXPECT_EQ(Text(kBlue), "20");

  Click(kManual);
  EXPECT_EQ(Fbs(kFbsMode), kModeManual);
  EXPECT_TRUE(Slider(kRed)->isEnabled());
  Drag(kRed, 40);
  Drag(kBlue, 7);
  EXPECT_EQ(Fbs(kFbsRed), 40);
  EXPECT_EQ(Fbs(kFbsBlue), 7);
  EXPECT_EQ(Text(kRed), "40");

  Click(kRoi);
  EXPECT_EQ(Fbs(kFbsMode), kModeArea);
  EXPECT_TRUE(Enabled(kWhiteBalance));
  // The write goes around the form, so the ROI radio stays checked although the device is now in
  // mode 0. OnWhiteBalance looks at the radio and therefore writes mode 2 again.
  Engine().PutFbs(kFbsMode, kModeManual);  // as if the device had dropped the area mode
  Click(kWhiteBalance);
  EXPECT_EQ(Fbs(kFbsMode), kModeArea);
}

TEST_F(FamilyWhiteBalance, TwoGainHisPacksRedAndBlueIntoProperty14) {
  ASSERT_NE((Attach<CCameraWBFbsNxpDlg>("simulated:his:200:64x48", 2, kFamilyHis, "CCameraWBFbsNxpDlg")), nullptr);
  const PropertyRange packed = Engine().RangeHis(kHisPacked).value();
  EXPECT_EQ(Slider(kRed)->minimum(), packed.minimum & 0xFF);
  // Shifted without a mask, so this matches the form's masked byte only as long as the device's
  // word has no bits above the lower sixteen.
  EXPECT_EQ(Slider(kBlue)->minimum(), packed.minimum >> 8);
  EXPECT_EQ(Slider(kRed)->maximum(), packed.maximum & 0xFF);
  EXPECT_EQ(Slider(kBlue)->maximum(), packed.maximum >> 8);
  EXPECT_EQ(Slider(kRed)->value(), His(kHisPacked) & 0xFF);
  EXPECT_EQ(Slider(kBlue)->value(), His(kHisPacked) >> 8);

  Click(kManual);
  EXPECT_EQ(His(kHisMode), kModeManual);
  EXPECT_TRUE(Slider(kRed)->isEnabled());
  EXPECT_TRUE(Slider(kBlue)->isEnabled());
  EXPECT_FALSE(Enabled(kWhiteBalance));
  Slider(kRed)->setValue(10);
  Slider(kBlue)->setValue(200);
  // Blue 200 shifted by eight bits is 51200, plus red 10 makes 51210. The blue move has to carry
  // the red gain set just before it.
  EXPECT_EQ(His(kHisPacked), 51210);
  // The release sends the pair again, whatever the device holds meanwhile.
  Engine().PutHis(kHisPacked, PackGains(3, 4));
  emit Slider(kBlue)->sliderReleased();
  EXPECT_EQ(His(kHisPacked), 51210);

  Click(kRoi);
  EXPECT_EQ(His(kHisMode), kModeArea);
  EXPECT_TRUE(Enabled(kWhiteBalance));
  EXPECT_FALSE(Slider(kRed)->isEnabled());
  Engine().PutHis(kHisMode, kModeManual);
  Click(kWhiteBalance);
  EXPECT_EQ(His(kHisMode), kModeArea);
  Click(kManual);
  EXPECT_FALSE(Enabled(kWhiteBalance));
  EXPECT_TRUE(Slider(kRed)->isEnabled());

  Click(kDefaults);
  // The form splits the default word into two gains and packs them again, so this equality also
  // checks that the split and PackGains are inverse to each other.
  EXPECT_EQ(His(kHisPacked), packed.def);
  EXPECT_EQ(Slider(kRed)->value(), packed.def & 0xFF);
  EXPECT_EQ(Slider(kBlue)->value(), packed.def >> 8);
}

TEST_F(FamilyWhiteBalance, EveryModeChangeTellsTheViewWhetherToShowTheArea) {
  ASSERT_NE((Attach<CCameraWBFbsNxpDlg>("simulated:fbs:64x48", 1, kFamilyFbs, "CCameraWBFbsNxpDlg")), nullptr);
  // The group must be open first, because a collapsed group posts "not shown" even in ROI, as the
  // end of this test checks.
  CollapseWhiteBalance(false);
  const std::pair<int, bool> steps[] = {{kRoi, true}, {kManual, false}, {kRoi, true}, {kGlobalAuto, false}};
  for (const auto& [radio, shown] : steps) {
    // Cleared before each click so that the last entry belongs to this step. Only the last one is
    // compared, as a click may post more than once.
    regionPosts_.clear();
    Click(radio);
    ASSERT_FALSE(regionPosts_.empty()) << radio;
    EXPECT_EQ(regionPosts_.back(), shown) << radio;
  }
  Click(kRoi);
  CollapseWhiteBalance(true);
  // Drops whatever collapsing itself may have posted, so the result comes from the explicit
  // request on the next line.
  regionPosts_.clear();
  pane_->PostWbRegionState();
  ASSERT_FALSE(regionPosts_.empty());
  EXPECT_FALSE(regionPosts_.back()) << "a collapsed group shows no area";
}

TEST_F(FamilyWhiteBalance, TheAutomaticPollSkipsHisDevicesWhileTheGroupIsCollapsed) {
  const struct {
    const char* id;
    uint32_t subkind, flags;
    bool polledCollapsed;
  } cases[] = {
      {"simulated:fbs:64x48", 1, kFamilyFbs, true},
      {"simulated:his:200:64x48", 2, kFamilyHis, false},
  };
  // Each pass attaches a new device and form, so the collapsed state and the mode are set again
  // inside the loop and not carried over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NE((Attach<CCameraWBFbsNxpDlg>(c.id, c.subkind, c.flags, "CCameraWBFbsNxpDlg")), nullptr);
    auto* dlg = static_cast<CCameraWBFbsHisBaseDlg*>(dlg_);
    ASSERT_TRUE(Checked(kGlobalAuto));
    // Writes to the device directly, as if it had balanced itself; the form learns of it only
    // through a read.
    const auto put = [&](int32_t red, int32_t blue) {
      if (c.subkind == 1) {
        Engine().PutFbs(kFbsRed, red);
        Engine().PutFbs(kFbsBlue, blue);
      } else {
        Engine().PutHis(kHisPacked, PackGains(red, blue));
      }
    };
    CollapseWhiteBalance(true);
    put(21, 42);
    dlg->OnTimer();
    // FBS must show both new gains although the group is collapsed, while the HIS form must not
    // have picked up the pair.
    EXPECT_EQ(Slider(kRed)->value() == 21 && Slider(kBlue)->value() == 42, c.polledCollapsed);
    CollapseWhiteBalance(false);
    // A new pair is used because the form also polls on a pane layout change and could already
    // show 21 and 42 from the reopening.
    put(22, 43);
    dlg->OnTimer();
    EXPECT_EQ(Slider(kRed)->value(), 22);
    EXPECT_EQ(Text(kBlue), "43");
    // In "Manual" the user's values stand.
    Click(kManual);
    put(5, 6);
    dlg->OnTimer();
    EXPECT_EQ(Slider(kRed)->value(), 22);
  }
}

TEST_F(FamilyWhiteBalance, ThePollStartsAQuarterSecondAfterCreationAndRunsEverySecond) {
  ASSERT_NE((Attach<CCameraWBFbsNxpDlg>("simulated:fbs:64x48", 1, kFamilyFbs, "CCameraWBFbsNxpDlg")), nullptr);
  auto* dlg = static_cast<CCameraWBFbsHisBaseDlg*>(dlg_);
  ASSERT_NE(dlg->StartTimer(), nullptr);
  EXPECT_TRUE(dlg->StartTimer()->isActive());
  EXPECT_TRUE(dlg->StartTimer()->isSingleShot());
  EXPECT_EQ(dlg->StartTimer()->interval(), 250);
  EXPECT_FALSE(dlg->PollTimer()->isActive());
  // Called directly in place of waiting out the 250 ms; it must stop the first timer and start the
  // repeating one.
  dlg->OnStartTimer();
  EXPECT_FALSE(dlg->StartTimer()->isActive());
  EXPECT_TRUE(dlg->PollTimer()->isActive());
  EXPECT_EQ(dlg->PollTimer()->interval(), 1000);
}

// Runs through the three-gain form: ranges, the paced re-read, writes on move and release,
// defaults, and the reload after settings were loaded. Both HIS flags are set, which is what makes
// FormOf choose the separate properties.
TEST_F(FamilyWhiteBalance, ThreeGainHisReadsItsSeparateGainsWithPausesBetween) {
  ASSERT_NE((Attach<CCameraWBHisDlg>("simulated:his:200:64x48", 2, kFamilyHis | kFamilyHisExtended,
                                      "CCameraWBHisDlg")),
            nullptr);
  const int32_t ids[3] = {kHisRed, kHisGreen, kHisBlue};
  for (int g = 0; g < 3; ++g) {
    SCOPED_TRACE(g);
    const PropertyRange r = Engine().RangeHis(ids[g]).value();
    EXPECT_EQ(Slider(g)->minimum(), r.minimum);
    EXPECT_EQ(Slider(g)->maximum(), r.maximum);
    EXPECT_EQ(Slider(g)->value(), His(ids[g]));
    EXPECT_FALSE(Slider(g)->isEnabled());
  }
  EXPECT_EQ(Control<QWidget>(*dlg_, kWhiteBalance), nullptr) << "the three-gain form has no such button";

  // The live view sent a new area: the pane re-reads through this form.
  Engine().PutHis(kHisRed, 11);
  Engine().PutHis(kHisGreen, 22);
  Engine().PutHis(kHisBlue, 33);
  const uint64_t before = win::SteadyMs();
  pane_->ReadWbGains();
  // Three reads have two pauses between them, 1 ms each, hence at least 2 ms. Dropping either
  // SleepMs call would leave 1 and fail.
  EXPECT_GE(win::SteadyMs() - before, 2u) << "a pause of 1 ms between the reads, on the virtual clock";
  EXPECT_EQ(Slider(kRed)->value(), 11);
  EXPECT_EQ(Text(kGreen), "22");
  EXPECT_EQ(Slider(kBlue)->value(), 33);

  Click(kManual);
  EXPECT_EQ(His(kHisMode), kModeManual);
  Slider(kGreen)->setValue(90);
  EXPECT_EQ(His(kHisGreen), 90);
  Engine().PutHis(kHisGreen, 1);
  emit Slider(kGreen)->sliderReleased();
  EXPECT_EQ(His(kHisGreen), 90) << "the released gain is sent again";

  // Defaults: the device's own defaults and its default mode, written.
  const int32_t defaultMode = Engine().RangeHis(kHisMode).value().def;
  Click(kDefaults);
  for (int g = 0; g < 3; ++g) {
    const int32_t def = Engine().RangeHis(ids[g]).value().def;
    EXPECT_EQ(His(ids[g]), def) << g;
    EXPECT_EQ(Slider(g)->value(), def) << g;
  }
  EXPECT_EQ(His(kHisMode), defaultMode);
  EXPECT_TRUE(Checked(defaultMode == kModeAuto ? kGlobalAuto : defaultMode == kModeManual ? kManual : kRoi));

  // A loaded preset: the values and mode come back from the device.
  Engine().PutHis(kHisMode, kModeManual);
  Engine().PutHis(kHisRed, 77);
  dlg_->OnSettingsLoaded(false);
  EXPECT_TRUE(Checked(kManual));
  EXPECT_TRUE(Slider(kBlue)->isEnabled());
  EXPECT_EQ(Text(kRed), "77");
}

TEST_F(FamilyWhiteBalance, SamModesButtonsAndDefaults) {
  ASSERT_NE((Attach<CCameraWBSamDlg>("simulated:sam:64x48", 3, kFamilySam, "CCameraWBSamDlg")), nullptr);
  auto* dlg = static_cast<CCameraWBSamDlg*>(dlg_);
  for (int g = 0; g < 3; ++g) {
    EXPECT_EQ(Slider(g)->minimum(), 1) << g;
    EXPECT_EQ(Slider(g)->maximum(), 255) << g;
    EXPECT_FALSE(Slider(g)->isEnabled()) << g;
  }
  EXPECT_TRUE(Checked(kGlobalAuto));
  EXPECT_TRUE(Enabled(kDefaults));
  EXPECT_FALSE(Enabled(kWhiteBalance));

  // The automatic poll and the device's own notice show what the device balanced to.
  Engine().PutSam(kSamRed, 200);
  // OnTimer is called directly, so no second has to pass. Global Auto is checked at this point,
  // the one mode in which this form polls.
  dlg->OnTimer();
  EXPECT_EQ(Slider(kRed)->value(), 200);
  Click(kManual);
  EXPECT_EQ(Sam(kSamMode), kModeManual);
  EXPECT_TRUE(Slider(kGreen)->isEnabled());
  Engine().PutSam(kSamBlue, 150);
  dlg->OnTimer();
  EXPECT_NE(Slider(kBlue)->value(), 150) << "no poll by hand";
  // The notice re-reads the gains whatever the mode, so blue reaches 150 here although the poll
  // just before it did nothing in Manual.
  pane_->OnDeviceEvent(0x001);
  EXPECT_EQ(Slider(kBlue)->value(), 150);

  Slider(kGreen)->setValue(99);
  EXPECT_EQ(Sam(kSamGreen), 99);
  Click(kDefaults);
  EXPECT_EQ(Sam(kSamRed), 128);
  EXPECT_EQ(Sam(kSamGreen), 64);
  EXPECT_EQ(Sam(kSamBlue), 128);
  EXPECT_EQ(Text(kGreen), "64");

  // ROI turns Defaults off and White Balance on, the opposite of the other two modes; the return
  // to Global Auto below has to undo both.
  Click(kRoi);
  EXPECT_EQ(Sam(kSamMode), kModeArea);
  EXPECT_FALSE(Enabled(kDefaults));
  EXPECT_TRUE(Enabled(kWhiteBalance));
  EXPECT_FALSE(Slider(kRed)->isEnabled());
  Click(kWhiteBalance);
  // The press leaves the device in mode 3, which has no radio of its own. The form does not
  // re-read the mode, so ROI stays checked.
  EXPECT_EQ(Sam(kSamMode), kModeAreaOnce);
  Click(kGlobalAuto);
  EXPECT_EQ(Sam(kSamMode), kModeAuto);
  EXPECT_TRUE(Enabled(kDefaults));
  EXPECT_FALSE(Enabled(kWhiteBalance));
}

// A form built for a camera it does not serve enables nothing.
TEST_F(FamilyWhiteBalance, AFormOnAnotherFamilyOrKindLeavesEveryControlDisabled) {
  ASSERT_TRUE(testing::AttachEngineDevice(*pane_, handle_, "simulated:sam:64x48", 3, kFamilySam));
  const CameraPaneState sam = pane_->State();
  // Both states are copies of a live SAM state, so they keep its engine handle and a refusal must
  // come from the flags or the kind. The Varnix copy carries all three family flags to show that
  // the kind alone is enough to refuse.
  CameraPaneState fbs = sam, varnix = sam;
  fbs.familyFlags = kFamilyFbs;
  varnix.kind = kVarnixCamera;
  varnix.familyFlags = kFamilyFbs | kFamilyHis | kFamilySam;
  const struct {
    const char* name;
    const CameraPaneState* state;
    int templ;
  } cases[] = {
      {"two-gain form, SAM device", &sam, kTemplateCameraWbFbs},
      {"three-gain form, SAM device", &sam, kTemplateCameraWbHis},
      {"SAM form, FBS device", &fbs, kTemplateCameraWbSam},
      {"two-gain form, Varnix camera", &varnix, kTemplateCameraWbFbs},
      {"SAM form, Varnix camera", &varnix, kTemplateCameraWbSam},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CCameraBaseDlg> dlg;
    if (c.templ == kTemplateCameraWbFbs) dlg = std::make_unique<CCameraWBFbsNxpDlg>(c.state);
    else if (c.templ == kTemplateCameraWbHis) dlg = std::make_unique<CCameraWBHisDlg>(c.state);
    else dlg = std::make_unique<CCameraWBSamDlg>(c.state);
    // With an owner set, the missing-owner test in FormOf and IsSam cannot be what disables the
    // controls.
    dlg->SetOwner(pane_.get());
    ASSERT_TRUE(dlg->CreateFromTemplate(c.templ, nullptr));
    for (int id : {kGlobalAuto, kManual, kRoi, kWhiteBalance, kDefaults, 1451, 1452, 1453}) {
      // Not every template has every id: the three-gain form lacks the White Balance button, for
      // one. Absent controls are skipped.
      if (QWidget* w = Control<QWidget>(*dlg, id)) {
        EXPECT_FALSE(w->isEnabled()) << id;
      }
    }
  }
}

}  // namespace
}  // namespace kestrix::camera
