// The camera pane's groups: the stored variant and capabilities, the builders of
// every variant, the sidebar choices, collapsed states, the device list and the
// broadcasts to the group dialogs (dialogs of other parts are stand-ins).
#include "camera_pane.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

#include "camera_stand_ins.h"
#include "profile_store.h"
#include "themed_icon.h"

namespace kestrix::camera {
namespace {

using testing::StandInDlg;

class PaneFixture : public ::testing::Test {
 protected:
  PaneFixture() {
    testing::RegisterStandIns(registry);
    setup.profile = &profile;
    setup.registry = &registry;
    setup.openDevice = [this](int index) { opened.push_back(index); };
  }

  CCameraPane& MakePane() {
    pane = std::make_unique<CCameraPane>(setup);
    pane->Create();
    return *pane;
  }
  void Store(const char* name, int value) { profile.WriteProfileInt("CameraPane", name, value); }
  StandInDlg* StandIn(const char* className) const {
    return dynamic_cast<StandInDlg*>(pane->Dialog(className));
  }
  std::string ClassOfGroup(int groupId) const {
    auto* dlg = dynamic_cast<StandInDlg*>(pane->GroupWindow(pane->IndexOfGroup(groupId)));
    return dlg != nullptr ? dlg->ClassName() : std::string();
  }

  // The pane is declared after the profile, registry and setup it works with, so it is destroyed
  // before them.
  MemoryProfileStore profile;
  DialogRegistry registry;
  CameraPaneSetup setup;
  std::unique_ptr<CCameraPane> pane;
  std::vector<int> opened;
};

// The word must match exactly. "UVC" and "uvc " with a trailing space are as unknown as "webcam"
// and give variant 0, the same as no word.
TEST(BrandingWord, SelectsTheDefaultVariant) {
  const std::pair<const char*, int> cases[] = {
      {"uvc", 1},         {"uvcwithoutwb", 9},    {"fbs", 5},          {"sam", 12},     {"nxp", 10},
      {"varnix", 2},      {"varnixcheck", 3},     {"netuvc", 4},       {"varnixgain", 6},
      {"varnixcheckgain", 7}, {"trigger1", 8},    {"trigger2", 13},    {"gh", 15},      {"4k", 11},
      {"his", 14},        {"UVC", 0},             {"uvc ", 0},         {"", 0},         {"webcam", 0},
  };
  for (const auto& [word, variant] : cases) EXPECT_EQ(VariantOfBrandingWord(word), variant) << word;
}

// A stored variant must lie in 0 to 15, and with astronomy set it must also be one that edition
// offers. So 5 is replaced by the branding default there while 8 and 13 stay, and 16 is refused in
// both editions.
TEST(StoredVariant, OutsideTheRangeOrTheEditionTheBrandingDefaultStays) {
  struct Case {
    int stored;
    bool astronomy;
    int expected;
  };
  // Equal to one of the stored values, so the expected results name it to show which rows fall
  // back.
  constexpr int kBranding = 5;
  const Case cases[] = {{16, false, kBranding}, {-1, false, kBranding}, {15, false, 15}, {0, false, 0},
                        {9, false, 9},          {5, true, kBranding},   {13, true, 13},  {8, true, 8},
                        {0, true, 0},           {12, true, kBranding},  {16, true, kBranding}};
  for (const Case& c : cases)
    EXPECT_EQ(ChoosePanelVariant(kBranding, c.stored, c.astronomy), c.expected)
        << c.stored << (c.astronomy ? " astronomy" : "");
}

// "sam" gives 12 until a stored value overrides it. The stored 16 is out of range and leads back
// to the word's 12, not to the 14 used before it.
TEST_F(PaneFixture, TheVariantComesFromTheProfileOverTheBrandingWord) {
  setup.sidebarWord = QStringLiteral("sam");
  EXPECT_EQ(MakePane().State().panelVariant, 12);
  Store("DeviceType", 14);
  EXPECT_EQ(MakePane().State().panelVariant, 14);
  Store("DeviceType", 16);
  EXPECT_EQ(MakePane().State().panelVariant, 12);
  setup.astronomy = true;
  Store("DeviceType", 13);
  EXPECT_EQ(MakePane().State().panelVariant, 13);
}

// Values are bounded in different ways. FormatType 5 and SupportCG 7 are cut to 3 and SupportCG -2
// to 0, but a plain flag turns any non-zero value into 1, so Fw -3 becomes 1. SupportHardwareBin
// keeps its 2.
TEST_F(PaneFixture, StoredFormatAndCapabilitiesAreBoundedAsRead) {
  Store("FormatType", 5);
  Store("SupportCG", 7);
  Store("SupportHardwareBin", 2);
  Store("ColorMode", 9);
  Store("SupportNR", 4);
  Store("Fw", -3);
  Store("IsCool", 0);
  const CameraPaneState& s = MakePane().State();
  EXPECT_EQ(s.formatClass, 3);
  EXPECT_EQ(s.caps.SupportCG, 3);
  EXPECT_EQ(s.caps.SupportHardwareBin, 2);
  EXPECT_EQ(s.isColor, 1);
  EXPECT_EQ(s.caps.SupportNR, 1);
  EXPECT_EQ(s.caps.Fw, 1);
  EXPECT_EQ(s.caps.IsCool, 0);
  EXPECT_EQ(s.caps.IsSampling, 1);  // built-in default
  EXPECT_EQ(s.caps.Readout, 0);
  // The previous capabilities start equal to the stored ones, so an attach that reports the same
  // set finds no difference.
  EXPECT_EQ(pane->PreviousCaps(), s.caps);
  Store("SupportCG", -2);
  EXPECT_EQ(MakePane().State().caps.SupportCG, 0);
}

// One row of the builder test: the variant, the edition, the profile values to store and the group
// ids expected, in order from the top and without the device list.
struct BuilderCase {
  const char* what;
  int variant;
  bool astronomy;
  std::vector<std::pair<const char*, int>> profile;  // CameraPane values
  std::vector<int> groups;
};

// Nearly every optional capability at once, to show which ones a variant's builder honours.
// SupportAF and SupportAFDM are left out; SupportMotor is what brings in the focus group.
const std::vector<std::pair<const char*, int>> kRich = {
    {"SupportMotor", 1}, {"Precise", 1},    {"SupportBandwidth", 1}, {"SupportOverclock", 1},
    {"Readout", 1},      {"SupportHardwareBin", 2}, {"SupportCG", 2}, {"SupportHDR", 1},
    {"SupportNR", 1},    {"SupportCDS", 1}, {"SupportShutter", 1},   {"SupportLightSource", 1},
    {"Fw", 1},           {"FormatType", 3}, {"SupportEfl", 1},       {"SupportCodec", 1},
    {"SupportBps", 1}};

// The lists are compared whole, so a group in the wrong place fails too. Trigger variants have no
// group 1, since their capture dialog holds the exposure. Astronomy moves group 2 ahead of 3, adds
// 16 and drops 36. Variants 9, 4 and 5 get the rich profile and still show no focus group, because
// their builders pass over that capability.
TEST_F(PaneFixture, EachBuilderAddsItsGroupsInOrder) {
  const BuilderCase cases[] = {
      {"Ostrel", 0, false, {},
       {0, 1, 3, 23, 4, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14, 25, 37, 32, 17, 29, 26, 36, 18, 19}},
      {"Ostrel, astronomy", 0, true, {},
       {0, 1, 2, 3, 23, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 14, 25, 37, 32, 17, 29, 26, 18, 19}},
      {"Ostrel, every capability", 0, false, kRich,
       {0, 1, 27, 3, 23, 4, 24, 5, 6, 34, 7, 8, 9, 10, 41, 11, 42, 12, 13, 15, 22, 33, 14, 25, 37, 32, 17, 29,
        26, 28, 39, 40, 31, 36, 18, 35, 19}},
      {"trigger", 8, false, {},
       {0, 3, 23, 4, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14, 25, 37, 32, 17, 29, 26, 36, 18, 19}},
      {"trigger, astronomy", 15, true, {},
       {0, 2, 3, 23, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 14, 25, 37, 32, 17, 29, 26, 18, 19}},
      {"DirectShow with white balance", 1, false, {}, {0, 1, 3, 4, 5, 7, 8, 14, 18, 21}},
      {"DirectShow without white balance", 9, false, kRich, {0, 1, 3, 4, 5, 7, 8, 14, 18, 21}},
      {"Varnix DirectShow-like", 4, false, kRich, {0, 1, 3, 4, 5, 8, 14, 18}},
      {"FBS", 5, false, kRich, {0, 1, 3, 4, 5, 7, 8, 14, 18}},
      {"HIS low", 10, false, kRich, {0, 1, 27, 3, 4, 5, 7, 8, 14, 18}},
      {"SAM", 12, false, {}, {0, 1, 3, 4, 5, 7, 8, 11, 13, 14, 25, 18}},
      {"SAM, every capability", 12, false, kRich, {0, 1, 27, 3, 4, 5, 7, 30, 8, 11, 13, 14, 25, 31, 18}},
      {"HIS extended", 14, false, {}, {0, 1, 3, 4, 5, 7, 8, 14, 25, 18, 19}},
      {"HIS extended, every capability", 14, false, kRich,
       {0, 1, 27, 3, 4, 5, 7, 30, 8, 14, 25, 20, 31, 18, 19}},
      {"Varnix", 2, false, {}, {0, 1, 3, 4, 5, 7, 8, 14, 18}},
      {"Varnix, every capability", 6, false, kRich, {0, 1, 27, 3, 4, 5, 30, 20, 7, 8, 14, 31, 18}},
      {"Varnix HIS-like", 11, false, {}, {0, 1, 3, 4, 5, 7, 8, 14, 18}},
      {"Varnix check", 3, false, kRich, {0, 1, 27, 3, 4, 5, 20, 7, 8, 14, 31, 18}},
      {"Varnix check with gain", 7, false, {}, {0, 1, 3, 4, 5, 7, 8, 14, 18}},
  };
  for (const BuilderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the values of the row before. Assigning to the same object keeps the pointer in the
    // setup valid.
    profile = MemoryProfileStore();
    for (const auto& [name, value] : c.profile) Store(name, value);
    Store("DeviceType", c.variant);
    setup.astronomy = c.astronomy;
    EXPECT_EQ(MakePane().GroupIds(), c.groups);
    EXPECT_EQ(pane->State().panelVariant, c.variant);
    // Counts from 0 and so includes the device list, which is not among the group ids.
    for (int i = 0; i < pane->GroupCount(); ++i)
      EXPECT_FALSE(pane->CaptionButton(i)->icon().isNull()) << pane->GroupCaption(i).toStdString();
  }
}

TEST(GroupTable, EveryGroupHasADrawingForItsIcon) {
  EXPECT_TRUE(HasThemedIcon(kDeviceListCaptionIcon));
  // Group ids run from 0 to 42 without a gap; a new id needs the upper bound raised here as well
  // as an entry and a drawing.
  for (int id = 0; id <= 42; ++id) {
    const GroupInfo* info = FindGroupInfo(id);
    ASSERT_NE(info, nullptr) << id;
    EXPECT_TRUE(HasThemedIcon(info->icon)) << "group " << id << ", icon " << info->icon;
    // Renders the icon too, since a name that is found could still give an empty picture.
    EXPECT_FALSE(ThemedIcon(info->icon).pixmap(16, 16).isNull()) << "group " << id;
  }
}

TEST_F(PaneFixture, DialogsFollowTheCameraAndTheProgram) {
  // The comma makes the pane first and then asks it, because ClassOfGroup reads the pane just
  // made.
  EXPECT_EQ((MakePane(), ClassOfGroup(0)), "CCameraPreviewDlg");
  EXPECT_EQ(ClassOfGroup(1), "CCameraExposureDlg");
  EXPECT_EQ(ClassOfGroup(3), "CCameraWBTemptintDlg");
  EXPECT_EQ(ClassOfGroup(23), "CCameraAbbRgbDlg");
  setup.rgbGain = true;
  // In variant 0 autofocus alone gives the focus group the CCameraEflDlg dialog. Once SupportMotor
  // is stored below, the motor dialog takes the same group and the caption changes with it.
  Store("SupportAF", 1);
  EXPECT_EQ((MakePane(), ClassOfGroup(3)), "CCameraWBRgbgainDlg");
  EXPECT_EQ(ClassOfGroup(27), "CCameraEflDlg");
  EXPECT_EQ(pane->GroupCaption(pane->IndexOfGroup(27)), QStringLiteral("Auto focus"));
  Store("SupportMotor", 1);
  Store("DeviceType", 13);
  EXPECT_EQ((MakePane(), ClassOfGroup(0)), "CCameraTriggerDlgB");
  EXPECT_EQ(ClassOfGroup(27), "CCameraMotorDlg");
  EXPECT_EQ(pane->GroupCaption(pane->IndexOfGroup(27)), QStringLiteral("Focus"));
  // In a trigger variant the tracked exposure is the capture group, which the region code relies
  // on.
  EXPECT_EQ(pane->Tracked().exposure, pane->IndexOfGroup(0));
}

// Groups 3 and 7 disappear, while 23 stays with another dialog. Just one of the two black-balance
// indexes is set; the other is -1, meaning no such group.
TEST_F(PaneFixture, AMonochromeCameraHasNoColourGroupsAndTheMonoBlackBalance) {
  Store("ColorMode", 0);
  const std::vector<int> ids = MakePane().GroupIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 3), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 7), 0);
  EXPECT_EQ(ClassOfGroup(23), "CCameraAbbMonoDlg");
  EXPECT_EQ(pane->Tracked().blackBalanceMono, pane->IndexOfGroup(23));
  EXPECT_EQ(pane->Tracked().blackBalanceColour, -1);
}

// A configured nosepiece puts group 38 at the top. All three ids are then switched off, but group
// 1 ignores its entry and becomes the first.
TEST_F(PaneFixture, TheSidebarHidesGroupsButNeverExposureAndGain) {
  setup.nosepieceConfigured = [] { return true; };
  ASSERT_EQ(MakePane().GroupIds().front(), 38);
  for (const char* id : {"0", "38", "1"}) profile.WriteProfileInt("CameraSidebar", id, 0);
  const std::vector<int> ids = MakePane().GroupIds();
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 38), 0);
  // Hiding a group leaves its dialog object in place without a window, so code must test for the
  // window and not just for the pointer.
  EXPECT_FALSE(pane->Dialog("CCameraPreviewDlg")->HasWindow());
}

// The branding list is a default that an entry under "CameraSidebar" overrides. While the group is
// hidden its tracked index is -1.
TEST_F(PaneFixture, BrandingHiddenGroupsStartHiddenUntilTheUserShowsThem) {
  setup.hiddenGroups = {11};
  std::vector<int> ids = MakePane().GroupIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 11), 0);
  EXPECT_EQ(pane->Tracked().roi, -1);
  profile.WriteProfileInt("CameraSidebar", "11", 1);
  ids = MakePane().GroupIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 11), 1);
}

TEST_F(PaneFixture, AClassWithoutADialogAddsNoGroup) {
  // A null entry stands for a class that cannot be made. Its group is skipped and the builder goes
  // on, as group 9 after it shows.
  registry.Register("CCameraFlipDlg", nullptr);
  const std::vector<int> ids = MakePane().GroupIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 8), 0);
  EXPECT_EQ(pane->Dialog("CCameraFlipDlg"), nullptr);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 9), 1);
}

// The keys go by group id, not by position: "Collapse13" belongs to the histogram wherever it
// stands. A group without a stored value starts collapsed, and the group right after the device
// list is left expanded.
TEST_F(PaneFixture, StoredCollapsedStatesApplyAtCreationOnly) {
  Store("Collapse13", 0);  // histogram expanded
  Store("Collapse1", 1);
  CCameraPane& p = MakePane();
  EXPECT_FALSE(p.IsGroupCollapsed(p.IndexOfGroup(0)));   // second group: not restored
  EXPECT_TRUE(p.IsGroupCollapsed(p.IndexOfGroup(1)));
  EXPECT_FALSE(p.IsGroupCollapsed(p.IndexOfGroup(13)));
  EXPECT_TRUE(p.IsGroupCollapsed(p.IndexOfGroup(8)));    // default 1
  EXPECT_EQ(p.CachedCollapsed()[CCameraPane::kHistogram], 0);
  EXPECT_EQ(p.CachedCollapsed()[CCameraPane::kExposure], 1);
  EXPECT_EQ(p.CachedCollapsed()[CCameraPane::kFocus], 1);  // no focus group: collapsed

  // A rebuild does not read the stored states again. The histogram, stored as expanded, ends up
  // collapsed like the others after the capture group, and the cache follows.
  p.RebuildGroups();
  EXPECT_FALSE(p.IsGroupCollapsed(p.IndexOfGroup(0)));
  for (int i = p.IndexOfGroup(0) + 1; i < p.GroupCount(); ++i) EXPECT_TRUE(p.IsGroupCollapsed(i)) << i;
  EXPECT_EQ(p.CachedCollapsed()[CCameraPane::kHistogram], 1);
}

// The capture group, which a rebuild leaves expanded, is also the exposure group here. The cache
// must therefore say 0 for it, or the next sync would take an unchanged group for a change.
TEST_F(PaneFixture, ARebuildInATriggerVariantCountsTheExposureAsExpanded) {
  Store("DeviceType", 8);
  CCameraPane& p = MakePane();
  p.RebuildGroups();
  EXPECT_EQ(p.CachedCollapsed()[CCameraPane::kExposure], 0);
  EXPECT_EQ(p.CachedCollapsed()[CCameraPane::kWb], 1);
}

// The default of -1 tells a value that was not written from a stored 0 or 1. The capture group is
// not written, matching the restore, which skips it.
TEST_F(PaneFixture, SavingWritesTheCollapsedStatesFromTheThirdGroupOn) {
  CCameraPane& p = MakePane();
  p.CollapseGroup(p.IndexOfGroup(8), false);
  p.SaveState();
  EXPECT_EQ(profile.GetProfileInt("CameraPane", "Collapse0", -1), -1);  // second group
  EXPECT_EQ(profile.GetProfileInt("CameraPane", "Collapse1", -1), 1);
  EXPECT_EQ(profile.GetProfileInt("CameraPane", "Collapse8", -1), 0);
  EXPECT_EQ(profile.GetProfileInt("CameraPane", "Collapse19", -1), 1);
}

TEST_F(PaneFixture, ARebuildKeepsTheDialogWindowsForReuse) {
  CCameraPane& p = MakePane();
  StandInDlg* flip = StandIn("CCameraFlipDlg");
  ASSERT_TRUE(flip->HasWindow());
  flip->log.clear();
  Store("ColorMode", 0);
  p.RebuildGroups();
  EXPECT_TRUE(flip->log.isEmpty());  // not made again
  EXPECT_EQ(p.GroupWindow(p.IndexOfGroup(8)), flip);
  // The device list is a group of the pane but has no id in GroupIds, hence the one extra.
  EXPECT_EQ(p.GroupCount(), 1 + int(p.GroupIds().size()));
}

// The message is a label and not an entry, so there is nothing to click that could open a device.
TEST_F(PaneFixture, WithoutDevicesTheListSaysSoBetweenTwoSeparators) {
  using K = CMFCTasksPaneEx::TaskInfo;
  CCameraPane& p = MakePane();
  ASSERT_EQ(p.GroupCaption(0), QStringLiteral("Cameras"));
  const auto tasks = p.Tasks(0);
  ASSERT_EQ(tasks.size(), 3u);
  EXPECT_EQ(tasks[0].kind, K::kSeparator);
  EXPECT_EQ(tasks[1].kind, K::kLabel);
  EXPECT_EQ(tasks[1].text, QStringLiteral("No camera found"));
  EXPECT_EQ(tasks[2].kind, K::kSeparator);
}

// Uses 32 devices to go past thirty. A device is opened by its place in the list and not through a
// command number, which could run into the numbers of other commands.
TEST_F(PaneFixture, EveryListedDeviceOpensByItsPlaceEvenPastThirty) {
  CCameraPane& p = MakePane();
  std::vector<QString> names;
  for (int i = 0; i < 32; ++i) names.push_back(QStringLiteral("Camera %1").arg(i));
  p.RefreshCameraList(names);
  std::vector<QString> shown;
  QWidget* last = nullptr;
  const auto tasks = p.Tasks(0);
  for (size_t i = 0; i < tasks.size(); ++i)
    if (tasks[i].kind == CMFCTasksPaneEx::TaskInfo::kEntry) {
      shown.push_back(tasks[i].text);
      // Ends up as the widget of the last entry, the device at place 31.
      last = p.TaskWidget(0, int(i));
    }
  EXPECT_EQ(shown, names);
  EXPECT_EQ(tasks.back().kind, CMFCTasksPaneEx::TaskInfo::kSeparator);
  ASSERT_NE(last, nullptr);
  int commands = 0;
  QObject::connect(&p, &CMFCTasksPaneEx::TaskClicked, [&](int) { ++commands; });
  qobject_cast<QToolButton*>(last)->click();
  // Task 0 is the separator, so task 1 is the device at place 0.
  qobject_cast<QToolButton*>(p.TaskWidget(0, 1))->click();
  EXPECT_EQ(opened, (std::vector<int>{31, 0}));
  EXPECT_EQ(commands, 0);  // nothing reaches the command numbers (31231 is the temperature export)
}

TEST_F(PaneFixture, TheFocusGroupCollapsedStateFollowsThePriorityOfTheKinds) {
  // Without a focus group the answer is "not collapsed", although the cached focus state counts
  // such a pane as collapsed.
  EXPECT_FALSE(MakePane().IsFocusGroupCollapsed());  // no focus group
  Store("DeviceType", 14);
  Store("SupportAF", 1);
  CCameraPane& p = MakePane();
  ASSERT_EQ(ClassOfGroup(27), "CCameraAfDlg");
  p.CollapseGroup(p.IndexOfGroup(27), false);
  EXPECT_FALSE(p.IsFocusGroupCollapsed());
  p.CollapseGroup(p.IndexOfGroup(27), true);
  EXPECT_TRUE(p.IsFocusGroupCollapsed());
  // SupportAF is still stored, so both kinds are offered and the AFDM dialog wins. The question
  // must then follow that group's index and not the autofocus one.
  Store("SupportAFDM", 1);
  // Destroys the pane behind p, which is not used from here on.
  CCameraPane& q = MakePane();
  ASSERT_EQ(ClassOfGroup(27), "CCameraAfdmDlg");
  q.CollapseGroup(q.IndexOfGroup(27), false);
  EXPECT_FALSE(q.IsFocusGroupCollapsed());
  EXPECT_EQ(q.Tracked().focusAfdm, q.IndexOfGroup(27));
}

// The log is cleared per dialog before two changes are made, so two entries mean that each change
// arrived once. Dialogs are told the bits that were passed and not the resulting activity: 0x001
// and 0x200 arrive as 0x201, then 0x1 is cleared and 0x200 remains in the state.
TEST_F(PaneFixture, ActivityChangesReachEveryGroupDialogOnce) {
  CCameraPane& p = MakePane();
  std::vector<StandInDlg*> shown;
  // Starts at 1, as the device list at 0 has no dialog.
  for (int i = 1; i < p.GroupCount(); ++i) {
    shown.push_back(dynamic_cast<StandInDlg*>(p.GroupWindow(i)));
    shown.back()->log.clear();
  }
  p.SetActivityFlags(true, kActivityVideoRecording | kActivityLiveStacking);
  p.SetActivityFlags(false, kActivityVideoRecording);
  EXPECT_EQ(p.State().activity, kActivityLiveStacking);
  for (StandInDlg* dlg : shown) {
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->log.size(), 2) << dlg->ClassName();
    EXPECT_TRUE(dlg->log[0].startsWith(QStringLiteral("OnActivityChanged 1 0x201"))) << dlg->ClassName();
    EXPECT_TRUE(dlg->log[1].startsWith(QStringLiteral("OnActivityChanged 0 0x1"))) << dlg->ClassName();
  }
  StandInDlg* hidden = StandIn("CCameraTriggerDlgA");  // not in this variant: no window
  EXPECT_TRUE(hidden->log.isEmpty());
}

// The preview dialog answers in variant 0 and the trigger dialog in variant 15. Variant 12 has no
// capture dialog that is asked, so the format is 0 and no still is needed.
TEST_F(PaneFixture, CaptureFormatAndStillSnapAskTheCaptureGroupOfTheVariant) {
  CCameraPane& p = MakePane();
  StandIn("CCameraPreviewDlg")->captureFormat = 2;
  StandIn("CCameraPreviewDlg")->stillNeeded = true;
  EXPECT_EQ(p.GetCaptureFormat(), 2);
  EXPECT_TRUE(p.IsStillSnapNeeded());
  Store("DeviceType", 15);
  CCameraPane& t = MakePane();
  StandIn("CCameraPreviewDlg")->captureFormat = 2;
  StandIn("CCameraTriggerDlgC")->captureFormat = 1;
  EXPECT_EQ(t.GetCaptureFormat(), 1);
  EXPECT_FALSE(t.IsStillSnapNeeded());
  Store("DeviceType", 12);
  CCameraPane& sam = MakePane();
  StandIn("CCameraPreviewDlg")->captureFormat = 2;
  StandIn("CCameraPreviewDlg")->stillNeeded = true;
  EXPECT_EQ(sam.GetCaptureFormat(), 0);
  EXPECT_FALSE(sam.IsStillSnapNeeded());
}

// The link depends on the variant: the plain exposure dialog for 0, the capture dialog for 13, the
// shared FBS, HIS and SAM one for 10 and the Varnix one for 2. A wrong link would tie the
// power-frequency dialog to an exposure dialog that is not on view.
TEST_F(PaneFixture, PowerFrequencyDialogsPointAtTheExposureDialogOfTheVariant) {
  MakePane();
  EXPECT_EQ(StandIn("CCameraLsDlg")->exposureLink, pane->Dialog("CCameraExposureDlg"));
  Store("DeviceType", 13);
  MakePane();
  EXPECT_EQ(StandIn("CCameraLsDlg")->exposureLink, pane->Dialog("CCameraTriggerDlgB"));
  Store("DeviceType", 10);
  MakePane();
  EXPECT_EQ(StandIn("CCameraLsUvcDlg")->exposureLink, pane->Dialog("CCameraExposureFbsHisSamDlg"));
  Store("DeviceType", 2);
  MakePane();
  EXPECT_EQ(StandIn("CCameraLsUvcDlg")->exposureLink, pane->Dialog("CCameraExposureVarnixDlg"));
}

TEST_F(PaneFixture, TheSidebarMessageAsksForARebuild) {
  CCameraPane& p = MakePane();
  EXPECT_FALSE(p.ForceRebuild());
  QEvent message{QEvent::Type(kSidebarChangedMessage)};
  // sendEvent delivers at once and does not take ownership, so the event may live on the stack and
  // the flag can be read on the next line.
  QCoreApplication::sendEvent(&p, &message);
  EXPECT_TRUE(p.ForceRebuild());
}

// Opens the histogram group and looks at the flip dialog, to show that a dialog is told of layout
// changes outside its own group, and once per click.
TEST_F(PaneFixture, ACaptionClickTellsEveryShownDialog) {
  CCameraPane& p = MakePane();
  StandInDlg* flip = StandIn("CCameraFlipDlg");
  flip->log.clear();
  const int index = p.IndexOfGroup(13);
  p.CaptionButton(index)->click();
  EXPECT_FALSE(p.IsGroupCollapsed(index));
  ASSERT_EQ(flip->log.size(), 1);
  EXPECT_TRUE(flip->log[0].startsWith(QStringLiteral("OnPaneLayoutChanged")));
}

TEST_F(PaneFixture, MenuCommandsExpandCollapseAndOpenThePreferencesPage) {
  std::vector<std::pair<int, int>> pages;
  setup.openPreferences = [&pages](int page, int format) { pages.emplace_back(page, format); };
  CCameraPane& p = MakePane();
  StandIn("CCameraPreviewDlg")->captureFormat = 1;
  // 30240 expands and 30241 collapses every group, the device list included, which is why both
  // loops start at 0.
  EXPECT_TRUE(p.OnPaneMenuCommand(30240));
  for (int i = 0; i < p.GroupCount(); ++i) EXPECT_FALSE(p.IsGroupCollapsed(i));
  EXPECT_TRUE(p.OnPaneMenuCommand(30241));
  for (int i = 0; i < p.GroupCount(); ++i) EXPECT_TRUE(p.IsGroupCollapsed(i));
  EXPECT_TRUE(p.OnPaneMenuCommand(30242));
  EXPECT_TRUE(p.OnPaneMenuCommand(30713));  // no camera: nothing to set
  EXPECT_TRUE(p.OnPaneMenuCommand(31231));  // no history: nothing to export
  // A number the menu does not know is still reported as handled.
  EXPECT_TRUE(p.OnPaneMenuCommand(12345));
  setup.astronomy = true;
  // The new pane has a new preview dialog whose format is 0, so the second request names page 8
  // with format 0, after page 7 with the format 1 set above.
  MakePane().OnPaneMenuCommand(30242);
  EXPECT_EQ(pages, (std::vector<std::pair<int, int>>{{7, 1}, {8, 0}}));
}

TEST_F(PaneFixture, TheTemperatureHistoryGoesToTheChosenFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("history.csv"));
  QString filter;
  // Stands in for the file dialog and returns the path directly; it also keeps the filter, so the
  // test can check what the user would be offered.
  setup.chooseSaveFile = [&](const QString& f, const QString& extension) {
    filter = f;
    EXPECT_EQ(extension, QStringLiteral(".csv"));
    return path;
  };
  CCameraPane& p = MakePane();
  p.AppendTemperature(0, 123);
  p.OnPaneMenuCommand(31231);
  EXPECT_EQ(filter, QStringLiteral("Csv Files|*.csv|All Files|*.*||"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The time in front depends on the machine's zone, so just the end of the line is compared: 123
  // tenths are 12.3 degrees.
  EXPECT_TRUE(file.readAll().endsWith(", 12.3\n"));
}

}  // namespace
}  // namespace kestrix::camera
