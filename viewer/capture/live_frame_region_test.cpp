// The region of interest and the geometry of a real live frame, as the camera
// panel's dialogs change them through the live frame's operations: a simulated
// camera through the real camera library and the capture engine, the real camera
// pane following the frame; the region-of-interest group's buttons, entry and
// presets on it.
#include <QComboBox>
#include <QLineEdit>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "camera/camera_pane.h"
#include "camera/camera_preset_dialog.h"
#include "camera/camera_roi_dialog.h"
#include "camera/camera_stand_ins.h"
#include "camera/dialog_registry.h"
#include "camera/roi_preset_menu_button.h"
#include "camera/roi_presets.h"
#include "shell/camera_panes.h"
#include "capture/live_frame.h"
#include "capture/live_frame_pane_fixture.h"
#include "foundation/name_dlg.h"
#include "foundation/profile_store.h"
#include "shell/capture_engine_start.h"
#include "shell/frame_live_commands.h"
#include "shell/frame_open_handlers.h"
#include "shell/main_frame.h"
#include "shell/main_frame_open.h"
#include "shell/recording_message_sink.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_mouse.h"
#include "win/clock.h"

namespace kestrix {
namespace {

constexpr int kPresetLoad = 1326;
constexpr int kRoiApply = 1464, kRoiMaximum = 1054, kRoiSize = 1572;

// A region as offset and size, the way the camera reports it. ApplyRoi, the selections and the
// stored presets use left, top, right and bottom edges instead, so the tests convert between the
// two.
struct CameraRegion {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const CameraRegion&, const CameraRegion&) = default;
};

class LiveFrameRegion : public LiveFramePane {
 protected:
  void RegisterDialogs(camera::DialogRegistry& r) override {
    camera::RegisterPresetDialogs(r);
    camera::RegisterRoiDialogs(r);
  }

  // Asks the camera itself and not the geometry record, so a test can tell whether both changed. A
  // failed call marks the test as failed but lets it run on.
  CameraRegion Region() {
    CameraRegion r;
    EXPECT_GE(live->Camera()->get_Roi(&r.x, &r.y, &r.width, &r.height), 0);
    return r;
  }
  // The view's scroll area follows the record.
  void ExpectViewFollows() {
    const LiveGeometry& g = TheLiveGeometry();
    CScopeView* view = frame->View();
    // A bar's maximum is the part of the scaled picture that does not fit the viewport. A picture
    // 804 wide in a viewport 1000 wide would give -196, hence the floor of 0.
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), std::max(0, GetLiveScaledWidth(g) - view->viewport()->width()));
    EXPECT_EQ(view->verticalScrollBar()->maximum(), std::max(0, GetLiveScaledHeight(g) - view->viewport()->height()));
  }

  // The region group once the live video reported its size (the pane met the camera
  // before its live frame was current).
  camera::CCameraRoiDlg* RoiGroup() {
    // Callers must check for null: the expectations here record a failure without ending the test.
    auto* dlg = dynamic_cast<camera::CCameraRoiDlg*>(pane->Dialog("CCameraRoiDlg"));
    EXPECT_TRUE(dlg != nullptr && dlg->HasWindow());
    if (dlg == nullptr || !dlg->HasWindow()) return nullptr;
    // Events are processed while waiting, for up to kRealWaitMs, as the button is enabled only
    // after the engine's threads have reported.
    EXPECT_TRUE(WaitReal([&] { return dlg->Button(kRoiApply)->isEnabled(); }));
    return dlg;
  }
  // Taken from the recorded video size, not from the region fields, so it can be compared with
  // what the camera reports once a region is off.
  CameraRegion Full() const {
    const LiveGeometry& g = TheLiveGeometry();
    return {0, 0, uint32_t(g.videoWidth), uint32_t(g.videoHeight)};
  }

};

TEST_F(LiveFrameRegion, ARegionGoesOnTheCameraAndComesOffAgain) {
  const LiveGeometry& g = TheLiveGeometry();
  // Copies, because g refers to the one live record that the calls below change.
  const int32_t fullWidth = g.videoWidth, fullHeight = g.videoHeight;
  // The fixed edges below reach 900 and 648, so the frame must be larger for them to mark only a
  // part of it.
  ASSERT_GT(fullWidth, 1000);
  ASSERT_GT(fullHeight, 700);

  // Edges the camera takes as they are (its region steps are coarser than even).
  live->ApplyRoi(96, 48, 900, 648);
  // The right and bottom edges are exclusive: 900 - 96 = 804 wide and 648 - 48 = 600 high.
  EXPECT_TRUE(g.roiOn);
  EXPECT_EQ(g.roiX, 96);
  EXPECT_EQ(g.roiY, 48);
  EXPECT_EQ(g.roiWidth, 804);
  EXPECT_EQ(g.roiHeight, 600);
  EXPECT_EQ(Region(), (CameraRegion{96, 48, 804, 600}));
  EXPECT_EQ(GetLiveWidth(g), 804);
  // The published geometry is checked besides the record, since changing the record alone would
  // not show that it was published again.
  EXPECT_EQ(PublishedLiveGeometry()->roiWidth, 804);
  ExpectViewFollows();

  // The whole frame at offset 0 is no region.
  live->ApplyRoi(0, 0, fullWidth, fullHeight);
  EXPECT_FALSE(g.roiOn);
  EXPECT_EQ(GetLiveWidth(g), fullWidth);
  ExpectViewFollows();

  // The view's selection (live picture pixels) with odd edges goes on evened out.
  frame->View()->Mouse().SetSelection(AreaRect{97, 17, 899, 615});
  live->SetLiveRoi(true);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(g.roiOn);
  // Evening out only widens the selection: left 97 and top 17 go down to 96 and 16, right 899 and
  // bottom 615 go up to 900 and 616, which gives 804 by 600.
  EXPECT_EQ(Region(), (CameraRegion{96, 16, 804, 600}));

  live->SetLiveRoi(false);
  EXPECT_FALSE(g.roiOn);
  EXPECT_EQ(GetLiveWidth(g), fullWidth);
  ExpectViewFollows();
}

TEST_F(LiveFrameRegion, TheViewsSelectionIsAnsweredOnlyWhileItHoldsOne) {
  float edges[4] = {-1, -1, -1, -1};
  EXPECT_FALSE(live->LiveSelection(edges));
  frame->View()->Mouse().SetSelection(AreaRect{97, 17, 899, 615});
  ASSERT_TRUE(live->LiveSelection(edges));
  // The edges come back odd, as they were set; evening them out is left to those who use the
  // selection.
  EXPECT_EQ(std::vector<float>(std::begin(edges), std::end(edges)), (std::vector<float>{97, 17, 899, 615}));
}

// A good region goes on first, so that the refusal can be seen to leave it alone. The selection is
// 16 - 10 = 6 wide and 40 - 10 = 30 high.
TEST_F(LiveFrameRegion, ASelectionBelowTheCamerasSmallestRegionIsRefused) {
  live->ApplyRoi(96, 48, 900, 648);
  frame->View()->Mouse().SetSelection(AreaRect{10, 10, 16, 40});
  live->SetLiveRoi(true);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
  // Neither side may move on a refusal: the camera and the record both still hold the earlier
  // region.
  EXPECT_EQ(Region(), (CameraRegion{96, 48, 804, 600}));
  EXPECT_EQ(TheLiveGeometry().roiWidth, 804);
}

TEST_F(LiveFrameRegion, LoadingTheFactorySettingsResetsTheLiveGeometry) {
  auto* presets = dynamic_cast<camera::CCameraPresetDlg*>(pane->Dialog("CCameraPresetDlg"));
  ASSERT_TRUE(presets != nullptr && presets->HasWindow());
  LiveGeometry& g = TheLiveGeometry();
  live->ApplyRoi(96, 48, 900, 648);
  ASSERT_TRUE(g.roiOn);
  // A geometry as a binning and a turn would leave it.
  g.digitalBin = 2;
  g.rotation = 90;
  // Stale values, so that the ratio checks at the end pass only if loading fetched the ratio
  // again.
  g.ratioNum = g.ratioDen = 7;
  frame->View()->Mouse().SetSelection(AreaRect{4, 4, 40, 40});

  // The expected size and ratio are read from the camera before the load, for the size it runs at
  // now. The checks below therefore hold only while the factory settings lead to that same size.
  uint32_t index = 0;
  ASSERT_GE(live->Camera()->get_eSize(&index), 0);
  int32_t width = 0, height = 0;
  ASSERT_GE(live->Camera()->get_Resolution(index, &width, &height), 0);
  int32_t num = 0, den = 0;
  ASSERT_GE(live->Camera()->get_ResolutionRatio(index, &num, &den), 0);

  // The first entry of the list stands for the factory settings.
  presets->Combo()->setCurrentIndex(0);
  ASSERT_TRUE(presets->Button(kPresetLoad)->isEnabled());
  presets->Button(kPresetLoad)->click();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(g.roiOn);
  EXPECT_EQ(g.roiX + g.roiY + g.roiWidth + g.roiHeight, 0);
  EXPECT_EQ(g.digitalBin, 1);
  EXPECT_EQ(g.rotation, 0);
  EXPECT_EQ(g.videoWidth, width);
  EXPECT_EQ(g.videoHeight, height);
  EXPECT_EQ(g.ratioNum, num);
  EXPECT_EQ(g.ratioDen, den);
  EXPECT_EQ(GetLiveWidth(g), width);
  // The view dropped its selection and took the new size.
  EXPECT_FALSE(frame->View()->Flags() & CScopeView::kSelectionFlag);
  ExpectViewFollows();
}

TEST_F(LiveFrameRegion, TheRegionGroupPutsTheSelectionOnTheCameraAndKeepsItAsAPreset) {
  camera::CCameraRoiDlg* roi = RoiGroup();
  ASSERT_NE(roi, nullptr);
  ASSERT_TRUE(roi->Button(kRoiApply)->isEnabled());
  frame->View()->Mouse().SetSelection(AreaRect{97, 17, 899, 615});
  roi->Button(kRoiApply)->click();
  EXPECT_TRUE(TheLiveGeometry().roiOn);
  EXPECT_EQ(Region(), (CameraRegion{96, 16, 804, 600}));

  // Save keeps the camera's region under the typed name, in the profile.
  answer = [](QDialog& dialog) {
    // The fixture passes every dialog the pane runs to this handler. Answering false for another
    // kind makes it count as cancelled instead of waiting for a user.
    auto* named = dynamic_cast<CNameDlg*>(&dialog);
    if (named == nullptr) return false;
    named->Edit()->setText(QStringLiteral("Centre"));
    named->accept();
    return dialog.result() == QDialog::Accepted;
  };
  roi->OnPresetButton(camera::kCmdRoiSave);
  // A preset stores edges, so the region of 804 by 600 at 96, 16 is kept as 96, 16, 900, 616. The
  // 0 after them says that it is not the default preset.
  const std::vector<camera::RoiPreset> saved = {{96, 16, 900, 616, 0, QStringLiteral("Centre")}};
  EXPECT_EQ(roi->Presets(), saved);
  uint32_t index = 0;
  ASSERT_GE(live->Camera()->get_eSize(&index), 0);
  // Read back from the profile and not from the dialog's list, to show that the preset was really
  // stored for this model, size index and set of binning factors.
  EXPECT_EQ(camera::LoadRoiPresets(profile, *live->Camera()->query_Model(), index,
                                   camera::ReadBinningFactors(*live->Camera())),
            saved);

  roi->Button(kRoiMaximum)->click();
  EXPECT_FALSE(TheLiveGeometry().roiOn);
  EXPECT_EQ(Region(), Full());

  // A trigger run keeps the region as it is.
  TheTriggerState().run = 1;
  // Apply and load are called directly, so the guard under test is the handlers' own and not a
  // disabled button.
  roi->OnApply();
  roi->OnPresetButton(camera::kCmdRoiLoadFirst);
  EXPECT_EQ(Region(), Full());
  TheTriggerState().run = 0;
  // The same command now takes effect, which shows that the trigger run alone held it back. The
  // trigger state is program-wide, so run has to go back to 0.
  roi->OnPresetButton(camera::kCmdRoiLoadFirst);
  EXPECT_EQ(Region(), (CameraRegion{96, 16, 804, 600}));
}

TEST_F(LiveFrameRegion, DefaultsPutTheDefaultPresetOnTheCameraOrTheFullFrame) {
  camera::CCameraRoiDlg* roi = RoiGroup();
  ASSERT_NE(roi, nullptr);
  // Replaces the stored list and makes the dialog read it again. A failing ASSERT leaves only this
  // lambda, not the test that called it.
  const auto store = [&](const std::vector<camera::RoiPreset>& list) {
    ASSERT_TRUE(camera::SaveRoiPresets(profile, list, *live->Camera()));
    roi->ReloadPresets();
    ASSERT_EQ(roi->Presets(), list);
  };
  // The default preset is the second one, so picking simply the first would give 400 by 300 and
  // fail.
  store({{0, 0, 400, 300, 0, QStringLiteral("a")}, {96, 48, 900, 648, 1, QStringLiteral("b")}});
  roi->OnPresetButton(camera::kCmdRoiDefaults);
  EXPECT_EQ(Region(), (CameraRegion{96, 48, 804, 600}));

  TheTriggerState().run = 1;
  // No preset is marked as default now. During the trigger run the old region stays; after it the
  // same command falls back to the full frame.
  store({{0, 0, 400, 300, 0, QStringLiteral("a")}});
  roi->OnPresetButton(camera::kCmdRoiDefaults);
  EXPECT_EQ(Region(), (CameraRegion{96, 48, 804, 600}));
  TheTriggerState().run = 0;
  roi->OnPresetButton(camera::kCmdRoiDefaults);
  EXPECT_FALSE(TheLiveGeometry().roiOn);
  EXPECT_EQ(Region(), Full());
}

TEST_F(LiveFrameRegion, TheTypedRegionBecomesTheViewsSelection) {
  camera::CCameraRoiDlg* roi = RoiGroup();
  ASSERT_NE(roi, nullptr);
  // Odd edges again: the entry dialog should open on them evened out, from 100, 50 to 502, 352,
  // which is 402 by 302.
  frame->View()->Mouse().SetSelection(AreaRect{101, 51, 501, 351});
  camera::RoiPictureRect started;
  uint32_t maxWidth = 0;
  answer = [&](QDialog& dialog) {
    auto* entry = dynamic_cast<camera::CRoiDlg*>(&dialog);
    if (entry == nullptr) return false;
    // The starting values are copied out here because the dialog is within reach only while it
    // runs; they are compared after the click.
    started = {entry->xOffset, entry->yOffset, entry->width, entry->height};
    maxWidth = entry->maxWidth;
    const char* typed[] = {"200", "100", "320", "240"};
    const int ids[] = {1039, 1041, 1050, 1057};
    // The two arrays pair up by position: left, top, width, height.
    for (int i = 0; i < 4; ++i) entry->Edit(ids[i])->setText(QString::fromLatin1(typed[i]));
    entry->accept();
    return entry->result() == QDialog::Accepted;
  };
  ASSERT_TRUE(roi->Button(kRoiSize)->isEnabled());
  roi->Button(kRoiSize)->click();
  EXPECT_EQ(started, (camera::RoiPictureRect{100, 50, 402, 302}));
  EXPECT_EQ(maxWidth, uint32_t(GetLiveWidth(TheLiveGeometry())));
  float edges[4] = {};
  ASSERT_TRUE(live->LiveSelection(edges));
  // The typed size becomes edges: 200 + 320 = 520 and 100 + 240 = 340.
  EXPECT_EQ(std::vector<float>(std::begin(edges), std::end(edges)), (std::vector<float>{200, 100, 520, 340}));
  EXPECT_EQ(roi->Button(kRoiSize)->text(), camera::RoiSizeText(320, 240));
}

TEST_F(LiveFrameRegion, TheRegionOverlayMessageShowsTheSelectionsSize) {
  camera::CCameraRoiDlg* roi = RoiGroup();
  ASSERT_NE(roi, nullptr);
  // Refreshed without a selection first, so the button starts out empty and an old text cannot
  // satisfy the last check.
  roi->UpdateFromCamera();
  ASSERT_EQ(roi->Button(kRoiSize)->text(), QString());
  frame->View()->Mouse().SetSelection(AreaRect{103, 0, 305, 31});
  FrameMessage message(kOverlaySwitchMessage, 1, 2);
  // sendEvent delivers before it returns and does not take the event over, so the message can live
  // on the stack and the text can be checked at once.
  QCoreApplication::sendEvent(main.get(), &message);
  // From 103 to 305 evens out to 102 to 306, 204 wide; from 0 to 31 becomes 0 to 32, 32 high.
  EXPECT_EQ(roi->Button(kRoiSize)->text(), camera::RoiSizeText(204, 32));
}

}  // namespace
}  // namespace kestrix
