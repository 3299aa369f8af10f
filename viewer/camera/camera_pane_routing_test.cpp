// The live frame's and view's operations on the pane reach exactly the dialog that
// owns each, and nothing while that dialog has no window.
#include <QAbstractButton>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_fakes.h"
#include "profile_store.h"

namespace kestrix::camera {
namespace {

using testing::StandInDlg;

class OperationRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterStandIns(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    // Asked anew at each call, so a test can open or close the live window by changing liveOpen_
    // after the pane is built.
    setup_.liveFrame = [this]() -> LiveFrameOps* { return liveOpen_ ? &live_ : nullptr; };
  }
  // A pane whose groups are those of `variant`, with the capabilities the probe sets.
  CCameraPane& Build(int variant, const std::function<void(CameraPaneState&)>& caps = {}) {
    // Replaces the pane of an earlier call, so references to that pane or its dialogs must not be
    // used afterwards.
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    ModelInfo model{};
    const CCameraPane::AttachInput in{0, &model, kOstrelCamera, 0, &model};
    // The variant and capabilities arrive through the attach, as a camera's probe would set them,
    // and replace what the pane read from the profile at creation.
    pane_->AttachCamera(in, [&](CameraPaneState& s) {
      s.panelVariant = variant;
      if (caps) caps(s);
    });
    return *pane_;
  }
  // Every call the stand-ins received, "class: call".
  std::vector<std::string> Calls() const {
    // Walks the class table, so the result follows the table's order and not the order of the
    // calls. Dialogs without a window are included, which lets a test notice a call that should
    // have been withheld.
    std::vector<std::string> out;
    for (const DialogClassInfo& info : CameraDialogClasses()) {
      if (auto* dlg = dynamic_cast<StandInDlg*>(pane_->Dialog(info.className)))
        for (const std::string& call : dlg->calls) out.push_back(std::string(info.className) + ": " + call);
    }
    return out;
  }
  StandInDlg* Stand(const char* className) const { return dynamic_cast<StandInDlg*>(pane_->Dialog(className)); }

  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  testing::LiveStub live_;
  bool liveOpen_ = true;
};

// One operation on a pane of the given variant; an empty want means that no dialog may hear of it,
// and empty caps leave the capabilities as they are.
struct OperationCase {
  const char* name;
  int variant;
  std::function<void(CameraPaneState&)> caps;
  std::function<void(CCameraPane&)> call;
  std::vector<std::string> want;
};

TEST_F(OperationRouting, EachOperationReachesItsDialog) {
  const auto ffc = [](CameraPaneState& s) { s.caps.SupportCG = 0; };
  // Variants 8, 13 and 15 have trigger dialogs A, B and C, while variant 0 has none and its
  // trigger operations vanish. Both frame-rate rows set Precise; SupportBandwidth then decides
  // which of the two dialogs is told. The family bit 0x10 shows up in decimal, as "series 16".
  const OperationCase cases[] = {
      {"temperature and tint", 0, {}, [](CCameraPane& p) { p.RefreshTempTint(); },
       {"CCameraWBTemptintDlg: temp tint"}},
      {"dark-field state", 0, ffc, [](CCameraPane& p) { p.RefreshDfcState(); }, {"CCameraDfcDlg: field state"}},
      {"dark-field progress", 0, {}, [](CCameraPane& p) { p.OnDarkFieldProgress(3, 10); },
       {"CCameraDfcDlg: progress 3/10"}},
      {"triggered frame", 8, {}, [](CCameraPane& p) { p.OnTriggeredFrame(true); }, {"CCameraTriggerDlgA: triggered frame"}},
      {"lost trigger", 8, {}, [](CCameraPane& p) { p.OnTriggeredFrame(false); }, {"CCameraTriggerDlgA: lost trigger"}},
      {"series frame", 13, {}, [](CCameraPane& p) { p.CountSeriesFrame(0x10); }, {"CCameraTriggerDlgB: series 16"}},
      {"sequence steps", 8, {}, [](CCameraPane& p) { p.UpdateSequenceCount(4); }, {"CCameraTriggerDlgA: sequence 4"}},
      {"trigger mix", 15, {}, [](CCameraPane& p) { p.RefreshTriggerMix(); }, {"CCameraTriggerDlgC: trigger mix"}},
      {"no sequence count in variant 0", 0, {}, [](CCameraPane& p) { p.UpdateSequenceCount(4); }, {}},
      {"no trigger dialog in variant 0", 0, {}, [](CCameraPane& p) { p.OnTriggeredFrame(true); }, {}},
      {"frame rate", 0, [](CameraPaneState& s) { s.caps.Precise = 1; },
       [](CCameraPane& p) { p.RefreshFrameRate(); }, {"CCameraFramerateDlg: settings loaded 0"}},
      {"frame rate with bandwidth", 0, [](CameraPaneState& s) { s.caps.Precise = s.caps.SupportBandwidth = 1; },
       [](CCameraPane& p) { p.RefreshFrameRate(); }, {"CCameraPreciseDlg: settings loaded 0"}},
      {"region size", 0, {}, [](CCameraPane& p) { p.ShowRegionSize(); }, {"CCameraRoiDlg: region size"}},
      {"formats after a depth change", 0, {}, [](CCameraPane& p) { p.RefillCaptureFormats(true); },
       {"CCameraPreviewDlg: fill capture formats"}},
      {"trigger formats after a depth change", 15, {}, [](CCameraPane& p) { p.RefillCaptureFormats(true); },
       {"CCameraTriggerDlgC: fill capture formats"}},
      {"no refill without a depth change", 0, {}, [](CCameraPane& p) { p.RefillCaptureFormats(false); }, {}},
      {"no capture group of its own in variant 5", 5, {}, [](CCameraPane& p) { p.RefillCaptureFormats(true); }, {}},
  };
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new pane for each row keeps the calls of one row out of the next.
    c.call(Build(c.variant, c.caps));
    EXPECT_EQ(Calls(), c.want);
  }
}

TEST_F(OperationRouting, ADialogWithoutAWindowHearsNothing) {
  // Variant 5 (an FBS device) has neither a trigger, a region nor a frame-rate dialog;
  // stored, its groups are the first the pane builds (a rebuild keeps the windows
  // that earlier groups made).
  profile_.WriteProfileInt("CameraPane", "DeviceType", 5);
  CCameraPane& pane = Build(5);
  pane.ShowRegionSize();
  pane.CountSeriesFrame(2);
  pane.RefreshFrameRate();
  pane.RefreshTempTint();
  pane.RefreshLevelRange();
  // Dialog objects exist without windows in this variant, so an empty list shows that the window
  // check held the calls back.
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  EXPECT_FALSE(pane.HasTriggerDialog());
  // This call destroys the pane that the reference above names, so it has to come last.
  EXPECT_TRUE(Build(15).HasTriggerDialog());
}

TEST_F(OperationRouting, CalibrateIsOfferedOnlyWithTheNosepiecesPortALiveWindowAndNoCalibration) {
  // Set before the pane is built, since the nosepiece group and its window depend on it.
  setup_.nosepieceConfigured = [] { return true; };
  CCameraPane& pane = Build(0);
  StandInDlg* nose = Stand("CCameraNoseDlg");
  ASSERT_TRUE(nose != nullptr && nose->HasWindow());
  QWidget* calibrate = FindControl(*nose, 1758);
  struct Case {
    bool port, live, calibrating, enabled;
  };
  // The first row meets all three conditions and each later row breaks a single one, so a
  // condition that is not checked shows up in its own row.
  for (const Case& c : {Case{true, true, false, true}, Case{false, true, false, false},
                        Case{true, false, false, false}, Case{true, true, true, false}}) {
    nose->portOpen = c.port;
    nose->calibrationOpen = c.calibrating;
    liveOpen_ = c.live;
    // Starts from the opposite state, so an update that leaves the button alone fails in every
    // row.
    calibrate->setEnabled(!c.enabled);
    pane.UpdateNoseCalibrateButton();
    EXPECT_EQ(calibrate->isEnabled(), c.enabled) << c.port << c.live << c.calibrating;
  }
}

}  // namespace
}  // namespace kestrix::camera
