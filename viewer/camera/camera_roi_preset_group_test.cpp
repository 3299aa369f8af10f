// The stored regions of the region-of-interest group on a simulated Ostrel camera
// through the real camera library: the "Preset" menu as it opens, Save keeping the
// camera's region under a name in the profile, Defaults and the load commands on
// the live frame, the manager's list taken on OK only, and the list following the
// camera's resolution.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_model_fixture.h"
#include "camera_roi_dialog.h"
#include "camera_roi_live_fake.h"
#include "name_dlg.h"
#include "ostrel.h"
#include "roi_manager_dialog.h"
#include "roi_preset_menu_button.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

constexpr int kPreset = 1462;

// Searches depth first. An action that opens a submenu is not compared itself, only its contents
// are, and a submenu without a match lets the search go on. Separators are skipped because their
// empty data would read as command 0. Returns null when nothing matches.
QAction* FindCommand(QMenu& menu, int command) {
  for (QAction* a : menu.actions()) {
    if (a->menu() != nullptr) {
      if (QAction* inner = FindCommand(*a->menu(), command)) return inner;
    } else if (!a->isSeparator() && a->data().toInt() == command) {
      return a;
    }
  }
  return nullptr;
}

// The real camera's calls the group makes; the resolution can be answered as if
// the camera had moved to another one.
class SizedCalls final : public testing::ForwardingCalls {
 public:
  using ForwardingCalls::ForwardingCalls;
  // With index at 1 the caller gets 1 and the success code 0, and the camera is not asked. A
  // negative index passes the call on to the real camera.
  int32_t get_eSize(uint32_t* i) override { return index >= 0 ? (*i = uint32_t(index), 0) : real_.get_eSize(i); }
  int32_t get_Roi(uint32_t* x, uint32_t* y, uint32_t* w, uint32_t* h) override { return real_.get_Roi(x, y, w, h); }
  const ModelInfo* query_Model() override { return real_.query_Model(); }
  int32_t get_BinningNumber() override { return real_.get_BinningNumber(); }
  int32_t get_Binning(const char** value, const char** method) override { return real_.get_Binning(value, method); }
  int32_t index = -1;
};

// The fixture opens a real camera model and hooks its calls, its dialogs and its live frame, so
// that the stored list can be checked in the dialog and in the profile independently.
class RoiPresetGroup : public testing::OstrelModelPane {
 protected:
  RoiPresetGroup() : OstrelModelPane(&RegisterRoiDialogs) {}
  void SetUp() override {
    setup_.liveFrame = [this]() -> LiveFrameOps* { return &live_; };
    // answer_ is looked up when a dialog runs, so a test can change it between commands. While it
    // is empty, dialogs count as cancelled.
    setup_.runDialog = [this](QDialog& dialog) { return answer_ ? answer_(dialog) : false; };
    // The caller owns the returned object. calls_ is a plain pointer kept to steer the answered
    // resolution, and it is valid as long as that owner keeps the object.
    setup_.makeCameraCalls = [this](void*) {
      auto calls = std::make_unique<SizedCalls>(Camera());
      calls_ = calls.get();
      return calls;
    };
    // Set before the camera is opened, so that the group already finds a source with a region when
    // it first looks at its buttons.
    live_.geometry.roiSupported = true;
    OstrelModelPane::SetUp();
    ASSERT_TRUE(Open(0, 0));
    dlg_ = Dialog<CCameraRoiDlg>("CCameraRoiDlg");
    ASSERT_NE(dlg_, nullptr);
    // Asked of the camera directly and not through calls_, so index_ keeps naming the resolution
    // the camera was opened with even while a test fakes another.
    ASSERT_EQ(Camera().get_eSize(&index_), 0);
    model_ = *Camera().query_Model();
    full_ = model_.res[index_];
  }
  void TearDown() override {
    // The trigger state outlives the fixture. Resetting it here also covers a test that stops at a
    // failed assertion, which would otherwise leave the next test in a trigger run.
    TheTriggerState().run = 0;
    OstrelModelPane::TearDown();
  }
  // Opens the menu as a click does and answers `command`; `look` sees it first.
  void Choose(int command, const std::function<void(QMenu&)>& look = {}) {
    // Takes the place of showing the menu and waiting for a choice. The function stays installed
    // after this call, so a look that captures locals by reference must not be reached once those
    // are gone. Command 0 stands for closing the menu without a choice.
    dlg_->PresetButton()->choose = [command, look](QMenu& menu) {
      if (look) look(menu);
      return command;
    };
    dlg_->PresetButton()->click();
  }
  // Lets the name dialog accept the given text from now on, until answer_ is set again. Other
  // dialogs are cancelled, and a name the dialog itself does not accept counts as cancelled too.
  void AnswerName(const QString& name) {
    answer_ = [name](QDialog& dialog) {
      auto* named = dynamic_cast<CNameDlg*>(&dialog);
      if (named == nullptr) return false;
      named->Edit()->setText(name);
      named->accept();
      return dialog.result() == QDialog::Accepted;
    };
  }
  void PutRegion(uint32_t x, uint32_t y, uint32_t w, uint32_t h) { ASSERT_GE(Camera().put_Roi(x, y, w, h), 0); }
  // Reads the profile afresh for the resolution the camera was opened with, whatever calls_
  // answers, so it does not depend on the list the dialog holds.
  std::vector<RoiPreset> Stored() { return LoadRoiPresets(profile_, model_, index_, ReadBinningFactors(Camera())); }
  // Saves through calls_, so the resolution answered there decides which list is written. The
  // dialog does not learn of it and needs an update afterwards.
  void Store(const std::vector<RoiPreset>& list) { ASSERT_TRUE(SaveRoiPresets(profile_, list, *calls_)); }

  RecordingMessageSink messages_;
  Log log_;
  testing::RegionLive live_{log_};
  std::function<bool(QDialog&)> answer_;
  CCameraRoiDlg* dlg_ = nullptr;
  SizedCalls* calls_ = nullptr;
  uint32_t index_ = 0;
  ModelInfo model_{};
  OstrelResolution full_{};
};

TEST_F(RoiPresetGroup, SaveIsGreyedWithoutARegionAndStoresNothing) {
  ASSERT_TRUE(dlg_->Button(kPreset)->isEnabled());
  // Starts as true, so the false expected below can come only from the menu having been looked at.
  bool saveEnabled = true;
  QString loadText;
  Choose(0, [&](QMenu& menu) {
    saveEnabled = FindCommand(menu, kCmdRoiSave)->isEnabled();
    // With nothing stored, the first load command belongs to a disabled placeholder entry.
    QAction* none = FindCommand(menu, kCmdRoiLoadFirst);
    loadText = none->text();
    EXPECT_FALSE(none->isEnabled());
  });
  EXPECT_FALSE(saveEnabled);
  EXPECT_EQ(loadText, xlate_qstring("ids_none"));
  AnswerName(QStringLiteral("whole"));
  // Calls the command directly, past the greyed entry. A name is ready to be accepted, so the
  // empty lists show that the command itself refuses to save the full frame.
  dlg_->OnPresetButton(kCmdRoiSave);
  EXPECT_TRUE(dlg_->Presets().empty());
  EXPECT_TRUE(Stored().empty());
}

TEST_F(RoiPresetGroup, SaveKeepsTheCamerasRegionUnderItsNameInTheProfile) {
  PutRegion(64, 32, 320, 240);
  bool saveEnabled = false;
  Choose(0, [&](QMenu& menu) { saveEnabled = FindCommand(menu, kCmdRoiSave)->isEnabled(); });
  EXPECT_TRUE(saveEnabled);
  // The spaces around the name are there to be trimmed: the expected preset is named A&B.
  AnswerName(QStringLiteral("  A&B  "));
  Choose(kCmdRoiSave);
  // The region as the camera took it (on its own steps).
  uint32_t x = 0, y = 0, w = 0, h = 0;
  ASSERT_GE(Camera().get_Roi(&x, &y, &w, &h), 0);
  // Makes sure that the camera really took a smaller region. With the full width the checks below
  // would prove little.
  ASSERT_LT(w, full_.width);
  // A preset holds edges, not a size. Taken unchanged, the region 64, 32, 320, 240 becomes 64, 32,
  // 384, 272.
  const std::vector<RoiPreset> want = {
      {int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h), 0, QStringLiteral("A&B")}};
  EXPECT_EQ(dlg_->Presets(), want);
  EXPECT_EQ(Stored(), want);
  // The menu lists it with the ampersand shown; a second save of the name is refused.
  QString text;
  Choose(0, [&](QMenu& menu) { text = FindCommand(menu, kCmdRoiLoadFirst)->text(); });
  EXPECT_EQ(text, QStringLiteral("A&&B [%1 %2 %3]").arg(w).arg(xlate_qstring("ids_mul")).arg(h));
  AnswerName(QStringLiteral("A&B"));
  Choose(kCmdRoiSave);
  // The list holds exactly one text, so the first save raised no message and the second raised
  // this one.
  EXPECT_EQ(messages_.texts, QStringList{xlate_qstring("ids_errsamename")});
  EXPECT_EQ(Stored(), want);
  // Cancelled: nothing.
  answer_ = {};
  Choose(kCmdRoiSave);
  EXPECT_EQ(Stored(), want);
}

TEST_F(RoiPresetGroup, DefaultsApplyTheDefaultPresetOrTheFullFrameAndLoadOnePreset) {
  // The fifth value marks the default preset. Neither entry carries it at first, so Defaults falls
  // back to the full frame.
  Store({{0, 0, 64, 64, 0, QStringLiteral("a")}, {8, 16, 208, 216, 0, QStringLiteral("b")}});
  dlg_->UpdateFromCamera();
  ASSERT_EQ(dlg_->Presets().size(), 2u);
  Choose(kCmdRoiDefaults);
  EXPECT_EQ(log_.lines, std::vector<std::string>{"roi off"});
  // Load commands count up from kCmdRoiLoadFirst in list order, so + 1 is the second preset and +
  // 2 equals the list's size.
  Choose(kCmdRoiLoadFirst + 1);
  Choose(kCmdRoiLoadFirst + 2);  // past the list: nothing
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"roi off", "apply 8 16 208 216"}));

  Store({{0, 0, 64, 64, 0, QStringLiteral("a")}, {8, 16, 208, 216, 1, QStringLiteral("b")}});
  dlg_->UpdateFromCamera();
  log_.lines.clear();
  Choose(kCmdRoiDefaults);
  EXPECT_EQ(log_.lines, std::vector<std::string>{"apply 8 16 208 216"});

  // A trigger run keeps the region.
  log_.lines.clear();
  // All four ways of changing the region are called directly, so it is the handlers that must
  // refuse, whatever state the buttons are in.
  TheTriggerState().run = 1;
  dlg_->OnPresetButton(kCmdRoiDefaults);
  dlg_->OnPresetButton(kCmdRoiLoadFirst);
  dlg_->OnApply();
  dlg_->OnMaximum();
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(RoiPresetGroup, TheManagersListIsTakenOnOkOnly) {
  const std::vector<RoiPreset> before = {{0, 0, 64, 64, 0, QStringLiteral("a")},
                                         {8, 16, 208, 216, 0, QStringLiteral("b")}};
  Store(before);
  dlg_->UpdateFromCamera();
  bool opened = false;
  answer_ = [&](QDialog& dialog) {
    auto* manager = dynamic_cast<CRoimanDlg*>(&dialog);
    if (manager == nullptr) return false;
    // Without this flag the unchanged lists below would also pass if the manager had not opened at
    // all.
    opened = true;
    manager->Select(0);
    manager->OnRemove();
    manager->ToggleDefault(0);
    return false;  // Cancel
  };
  Choose(kCmdRoiManage);
  EXPECT_TRUE(opened);
  EXPECT_EQ(dlg_->Presets(), before);
  EXPECT_EQ(Stored(), before);
  answer_ = [](QDialog& dialog) {
    auto* manager = dynamic_cast<CRoimanDlg*>(&dialog);
    if (manager == nullptr) return false;
    // Removing row 0 moves "b" up into its place, so ToggleDefault(0) marks "b". That is why the
    // expected list is "b" alone with its default flag at 1.
    manager->Select(0);
    manager->OnRemove();
    manager->ToggleDefault(0);
    return true;
  };
  Choose(kCmdRoiManage);
  const std::vector<RoiPreset> after = {{8, 16, 208, 216, 1, QStringLiteral("b")}};
  EXPECT_EQ(dlg_->Presets(), after);
  EXPECT_EQ(Stored(), after);
}

TEST_F(RoiPresetGroup, TheListFollowsTheResolutionWhenTheVideoReportsItsSize) {
  ASSERT_GT(Camera().get_ResolutionNumber(), 1u) << "a model with a second resolution";
  Store({{0, 0, 64, 64, 0, QStringLiteral("here")}});
  dlg_->UpdateFromCamera();
  // Any index other than the real one will do. The next Store then lands under that resolution,
  // and the profile holds two lists for the same camera.
  calls_->index = index_ == 0 ? 1 : 0;
  Store({{0, 0, 32, 32, 0, QStringLiteral("there")}});
  dlg_->OnActivityChanged(true, kActivityVideoRecording);  // not a size report: the list stays
  ASSERT_EQ(dlg_->Presets().size(), 1u);
  EXPECT_EQ(dlg_->Presets()[0].name, QStringLiteral("here"));
  dlg_->OnActivityChanged(true, kActivityVideoSized);
  ASSERT_EQ(dlg_->Presets().size(), 1u);
  EXPECT_EQ(dlg_->Presets()[0].name, QStringLiteral("there"));
  // The factory settings read it again too; other loaded settings do not.
  calls_->index = -1;
  // The camera answers its real resolution again, yet with false the dialog keeps the list it has.
  dlg_->OnSettingsLoaded(false);
  EXPECT_EQ(dlg_->Presets()[0].name, QStringLiteral("there"));
  pane_->BroadcastSettingsLoaded(true);
  ASSERT_EQ(dlg_->Presets().size(), 1u);
  EXPECT_EQ(dlg_->Presets()[0].name, QStringLiteral("here"));
}

TEST_F(RoiPresetGroup, TheButtonsFollowTheLiveVideosSizeReportAndTheActivity) {
  const auto enabled = [&] {
    std::vector<bool> on;
    // Apply, Maximum, size and Preset. A real Ostrel camera with a region has Preset enabled as
    // well, unlike the simulated devices.
    for (int id : {1464, 1054, 1572, kPreset}) on.push_back(dlg_->Button(id)->isEnabled());
    return on;
  };
  // The pane meets the camera before the live frame knows its region.
  live_.geometry.roiSupported = false;
  dlg_->UpdateFromCamera();
  EXPECT_EQ(enabled(), std::vector<bool>(4, false));
  live_.geometry.roiSupported = true;
  // The report is passed with false and still makes the group read its buttons again, so the
  // refresh must not depend on an activity starting.
  pane_->SetActivityFlags(false, kActivityVideoSized);
  EXPECT_EQ(enabled(), std::vector<bool>(4, true));
  // Recording keeps the region; a still on its way (not a followed bit) changes nothing.
  pane_->SetActivityFlags(true, kActivityVideoRecording);
  EXPECT_EQ(enabled(), std::vector<bool>(4, false));
  pane_->SetActivityFlags(false, kActivityVideoRecording);
  EXPECT_EQ(enabled(), std::vector<bool>(4, true));
  pane_->SetActivityFlags(true, kActivityStillPending);
  EXPECT_EQ(enabled(), std::vector<bool>(4, true));
  // The test then sends a size report to have the buttons read again under the new trigger state.
  // Here the value is 2 where the test of the load commands uses 1, and both hold the region back.
  TheTriggerState().run = 2;
  pane_->SetActivityFlags(false, kActivityVideoSized);
  EXPECT_EQ(enabled(), std::vector<bool>(4, false));
}

TEST_F(RoiPresetGroup, PresetsBelongToOstrelCamerasOnly) {
  Store({{0, 0, 64, 64, 0, QStringLiteral("a")}});
  dlg_->UpdateFromCamera();
  ASSERT_EQ(dlg_->Presets().size(), 1u);
  // An empty camera description replaces the Ostrel one, so the next update must drop the list
  // that was just loaded.
  pane_->AttachCamera(LiveCameraInfo{});
  dlg_->UpdateFromCamera();
  EXPECT_TRUE(dlg_->Presets().empty());
  EXPECT_FALSE(dlg_->Button(kPreset)->isEnabled());
  dlg_->OnPresetButton(kCmdRoiDefaults);
  // The name dialog would be accepted if it opened. The check below covers the live frame, which
  // neither command may reach.
  AnswerName(QStringLiteral("b"));
  dlg_->OnPresetButton(kCmdRoiSave);
  EXPECT_TRUE(log_.lines.empty());
}

}  // namespace
}  // namespace kestrix::camera
