// The orientation groups on the capture engine's simulated devices, on simulated
// Varnix cameras and on a simulated Ostrel camera opened by the engine through the
// real camera library: every flip written is read back from the device, and the
// live window hears of it (1154) except on the engine's own flip of a plain device;
// the rotation's angles by activity and the live frame's rotation calls.
#include "camera_flip_rotate_dialogs.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "camera_varnix_fixture.h"
#include "dialog_template.h"
#include "shell/camera_panes.h"
#include "shell/live_frame_fakes.h"

namespace kestrix::camera {
namespace {

using namespace flip_group;
using namespace rotate_group;

using Posts = std::vector<std::tuple<int, uint64_t, int64_t>>;

QAbstractButton* Box(const QWidget& dialog, int id) { return Control<QAbstractButton>(dialog, id); }

// ---- Engine devices ----

class EngineFlip : public testing::EnginePaneTest {
 protected:
  void SetUp() override {
    // The callback must be in setup_ before StartPane brings the pane up; posts_ then records the
    // messages in order.
    setup_.postToLiveWindow = [this](int m, uint64_t w, int64_t l) { posts_.emplace_back(m, w, l); };
    StartPane(RegisterOrientationDialogs);
  }
  CCameraFlipDlg* Attach(const char* id, uint32_t subkind, uint32_t flags) {
    return AttachDevice<CCameraFlipDlg>(id, subkind, flags, "CCameraFlipDlg");
  }
  Posts posts_;
};

// Follows the engine's flip mask through three clicks: from 3, horizontal off sends 0 under mask 1
// and leaves 2, vertical off sends 0 under mask 2 and leaves 0, horizontal on sends 1 under mask 1
// and gives 1.
TEST_F(EngineFlip, ClearingHorizontalOnAPlainDeviceLeavesTheVerticalFlipAndTellsNoWindow) {
  CCameraFlipDlg* dlg = Attach("simulated:uvc:colour:64x48", 0, 0);
  ASSERT_NE(dlg, nullptr);
  Engine().PutFlip(3, 3);  // both on
  // The flips were set past the dialog, so the boxes must catch up first; otherwise the click
  // would turn horizontal on instead of off.
  dlg->UpdateFromCamera();
  ASSERT_TRUE(Box(*dlg, kHorizontal)->isChecked());
  ASSERT_TRUE(Box(*dlg, kVertical)->isChecked());
  Box(*dlg, kHorizontal)->click();
  EXPECT_EQ(Engine().GetFlip(), 2);
  Box(*dlg, kVertical)->click();
  EXPECT_EQ(Engine().GetFlip(), 0);
  Box(*dlg, kHorizontal)->click();
  EXPECT_EQ(Engine().GetFlip(), 1);
  EXPECT_TRUE(posts_.empty());
}

// One case per family. Each pairs a getter with its property numbers, so a write to the wrong
// family or to the other flip shows up in the read-back.
TEST_F(EngineFlip, FamilyDevicesWriteTheirPropertiesAndTellTheLiveWindow) {
  const struct {
    const char* id;
    uint32_t subkind, flags;
    std::function<std::optional<int32_t>(const EngineCalls&, int32_t)> get;
    int32_t horizontal, vertical;
  } cases[] = {
      {"simulated:fbs:64x48", 1, kFamilyFbs, [](const EngineCalls& e, int32_t p) { return e.GetFbs(p); },
       kFbsHorizontal, kFbsVertical},
      {"simulated:his:200:64x48", 2, kFamilyHis, [](const EngineCalls& e, int32_t p) { return e.GetHis(p); },
       kHisHorizontal, kHisVertical},
      {"simulated:sam:64x48", 3, kFamilySam, [](const EngineCalls& e, int32_t p) { return e.GetSam(p); },
       kSamHorizontal, kSamVertical},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CCameraFlipDlg* dlg = Attach(c.id, c.subkind, c.flags);
    ASSERT_NE(dlg, nullptr);
    // Posts left by the previous case or by attaching must not count; only the clicks below do.
    posts_.clear();
    EXPECT_TRUE(Box(*dlg, kHorizontal)->isEnabled());
    Box(*dlg, kHorizontal)->click();  // on
    EXPECT_EQ(c.get(Engine(), c.horizontal), 1);
    // The flip that was not clicked is checked too, which would catch swapped property numbers.
    EXPECT_EQ(c.get(Engine(), c.vertical), 0);
    Box(*dlg, kVertical)->click();
    EXPECT_EQ(c.get(Engine(), c.vertical), 1);
    Box(*dlg, kHorizontal)->click();  // off again
    EXPECT_EQ(c.get(Engine(), c.horizontal), 0);
    // A post names the flip that changed, not its new state, so switching horizontal on and off
    // gives the same message twice.
    EXPECT_EQ(posts_, (Posts{{kFlipMessage, kFlipHorizontal, 0}, {kFlipMessage, kFlipVertical, 0},
                              {kFlipMessage, kFlipHorizontal, 0}}));
    // What the device holds is what a refresh shows.
    Box(*dlg, kVertical)->setChecked(false);
    // The boxes now show the opposite of the device, which has vertical on and horizontal off.
    // Since setChecked sends no clicked, the device is untouched and the refresh has something to
    // correct.
    Box(*dlg, kHorizontal)->setChecked(true);
    dlg->UpdateFromCamera();
    EXPECT_TRUE(Box(*dlg, kVertical)->isChecked());
    EXPECT_FALSE(Box(*dlg, kHorizontal)->isChecked());
  }
}

TEST_F(EngineFlip, ARestartedSourceReReadsThePlainDevicesFlips) {
  CCameraFlipDlg* dlg = Attach("simulated:uvc:colour:64x48", 0, 0);
  ASSERT_NE(dlg, nullptr);
  // Mask 3 writes both bits: vertical on, horizontal off. The boxes do not know of it yet.
  Engine().PutFlip(2, 3);
  // Only kActivityVideoSized makes the flip dialog read the engine; with another bit the vertical
  // box stays stale, as the next line expects.
  pane_->SetActivityFlag(kActivityStillPending, true);  // not a restart
  EXPECT_FALSE(Box(*dlg, kVertical)->isChecked());
  pane_->SetActivityFlag(kActivityVideoSized, true);
  EXPECT_TRUE(Box(*dlg, kVertical)->isChecked());
  EXPECT_FALSE(Box(*dlg, kHorizontal)->isChecked());
}

TEST_F(EngineFlip, APresetMakesTheLiveWindowReReadBothFlips) {
  CCameraFlipDlg* dlg = Attach("simulated:fbs:64x48", 1, kFamilyFbs);
  ASSERT_NE(dlg, nullptr);
  posts_.clear();
  // Called directly in place of loading a preset. The single post must be kFlipBoth, although no
  // box was clicked.
  dlg->OnSettingsLoaded(false);
  EXPECT_EQ(posts_, (Posts{{kFlipMessage, kFlipBoth, 0}}));
}

TEST_F(EngineFlip, TheRotationIsOnlyForOstrelCameras) {
  ASSERT_TRUE(testing::AttachEngineDevice(*pane_, handle_, "simulated:uvc:colour:64x48", 0, 0));
  auto* rotate = dynamic_cast<CCameraRotateDlg*>(pane_->Dialog("CCameraRotateDlg"));
  // A pane may offer no rotation group for this device, and then there is nothing to check. If it
  // does, Ostrel() is null and the refresh must leave all four angles disabled.
  if (rotate == nullptr || !rotate->HasWindow()) GTEST_SKIP() << "no rotation group for plain devices";
  for (int id : {kAngle0, kAngle90, kAngle180, kAngle270}) EXPECT_FALSE(Box(*rotate, id)->isEnabled()) << id;
}

// ---- Varnix cameras ----

// VARNIX_SIMULATE=vtt,v4k: flips as parameters 37 and 36, and flips whose parameters
// are fixed (only the dedicated functions change them).
constexpr const char* kFlipsAsParameters = "sim0-vtt";
constexpr const char* kFixedFlipRecords = "sim1-v4k";

class VarnixFlip : public VarnixWhiteBalance {
 protected:
  void Prepare() override {
    RegisterOrientationDialogs(registry_);
    setup_.postToLiveWindow = [this](int m, uint64_t w, int64_t l) { posts_.emplace_back(m, w, l); };
  }
  Posts posts_;
};

TEST_F(VarnixFlip, EachCameraIsFlippedThroughTheRoadItsRecordsAllow) {
  // The same clicks run on a camera whose flips are parameters and on one whose flip records are
  // fixed. Both are read with the dedicated getters, so a flip written as a parameter must be
  // visible there as well.
  for (const char* id : {kFlipsAsParameters, kFixedFlipRecords}) {
    SCOPED_TRACE(id);
    CCameraBaseDlg* dlg = AttachFor(id, "CCameraFlipDlg");
    ASSERT_NE(dlg, nullptr);
    posts_.clear();
    Box(*dlg, kHorizontal)->click();
    EXPECT_EQ(setup_.varnix.GetHFlip(camera_), true);
    EXPECT_EQ(setup_.varnix.GetVFlip(camera_), false);
    Box(*dlg, kVertical)->click();
    EXPECT_EQ(setup_.varnix.GetVFlip(camera_), true);
    EXPECT_EQ(posts_, (Posts{{kFlipMessage, kFlipHorizontal, 0}, {kFlipMessage, kFlipVertical, 0}}));
    // Changed behind the dialog's back: a refresh shows the camera's flips.
    setup_.varnix.PutHFlip(camera_, false);
    dlg->UpdateFromCamera();
    EXPECT_FALSE(Box(*dlg, kHorizontal)->isChecked());
    EXPECT_TRUE(Box(*dlg, kVertical)->isChecked());
  }
}

// ---- Ostrel cameras ----

class OstrelOrientation : public ::testing::Test {
 protected:
  // The engine starts first because it yields the ids by which the camera is opened. Registry,
  // profile and hooks must be in setup_ before the pane is built from it, and the camera must be
  // open before it is attached.
  void SetUp() override {
    ids_ = testing::StartEngine(sink_, OSTREL_LIBRARY);
    testing::RegisterStandIns(registry_);
    RegisterOrientationDialogs(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.postToLiveWindow = [this](int m, uint64_t w, int64_t l) { posts_.emplace_back(m, w, l); };
    // Gives the dialogs a recording live frame, so their rotation requests end as lines in log_.
    setup_.liveFrame = [this]() -> LiveFrameOps* { return &live_; };
    ASSERT_TRUE(camera_.Open(ids_, [](IcamCameraCalls&) { return true; })) << ids_.size() << " cameras";
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    testing::AttachEngineOstrel(*pane_, camera_);
  }
  // The trigger state is shared by the process, so a case that stopped halfway must not leave a
  // sequence running. The pane goes before the camera it is attached to, and the engine is shut
  // down last.
  void TearDown() override {
    TheTriggerState().run = 0;
    pane_.reset();
    camera_.Close();
    vgrab_fini();
  }
  CameraCalls& Camera() { return *camera_.calls; }
  int32_t Option(uint32_t option) {
    int32_t v = -1;
    EXPECT_GE(Camera().get_Option(option, &v), 0) << option;
    return v;
  }
  // Looked up by name on each call; null if the pane has no such dialog or it is of another class.
  CCameraRotateDlg* Rotate() const { return dynamic_cast<CCameraRotateDlg*>(pane_->Dialog("CCameraRotateDlg")); }
  CCameraFlipDlg* Flip() const { return dynamic_cast<CCameraFlipDlg*>(pane_->Dialog("CCameraFlipDlg")); }
  // Lists the enabled angles in rising order, so the result can be compared directly with an
  // expected list.
  std::vector<int32_t> EnabledAngles() const {
    std::vector<int32_t> angles;
    const struct {
      int id;
      int32_t angle;
    } radios[] = {{kAngle0, 0}, {kAngle90, 90}, {kAngle180, 180}, {kAngle270, 270}};
    for (const auto& r : radios)
      if (Box(*Rotate(), r.id)->isEnabled()) angles.push_back(r.angle);
    return angles;
  }

  vgrab::testing::RecordingEventSink sink_;
  std::vector<std::string> ids_;
  testing::EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  Posts posts_;
  // Must stay declared before live_, which is built from it: members are initialised in
  // declaration order.
  Log log_;
  FakeLive live_{log_};
};

TEST_F(OstrelOrientation, FlipsGoToTheCameraAndTheLiveWindowHearsOfThem) {
  CCameraFlipDlg* dlg = Flip();
  ASSERT_TRUE(dlg != nullptr && dlg->HasWindow());
  // Horizontal is clicked twice so that switching back is covered too, with vertical changed in
  // between.
  const struct {
    int box;
    uint64_t which;
  } clicks[] = {{kHorizontal, kFlipHorizontal}, {kVertical, kFlipVertical}, {kHorizontal, kFlipHorizontal}};
  for (const auto& c : clicks) {
    Box(*dlg, c.box)->click();
    int32_t h = -1, v = -1;
    ASSERT_GE(Camera().get_HFlip(&h), 0);
    ASSERT_GE(Camera().get_VFlip(&v), 0);
    // The camera is compared with the boxes, not with fixed values, so these checks do not depend
    // on the flips it starts with.
    EXPECT_EQ(h != 0, Box(*dlg, kHorizontal)->isChecked());
    EXPECT_EQ(v != 0, Box(*dlg, kVertical)->isChecked());
  }
  EXPECT_EQ(posts_, (Posts{{kFlipMessage, kFlipHorizontal, 0}, {kFlipMessage, kFlipVertical, 0},
                            {kFlipMessage, kFlipHorizontal, 0}}));
  // The camera's flips, changed elsewhere, are shown at the next refresh.
  Camera().put_VFlip(0);
  // The write before this went straight to the camera, so the box is stale until the refresh.
  dlg->UpdateFromCamera();
  EXPECT_FALSE(Box(*dlg, kVertical)->isChecked());
}

TEST_F(OstrelOrientation, TheAnglesOfferedKeepThePicturesSizeWhileItIsLocked) {
  ASSERT_TRUE(Rotate() != nullptr && Rotate()->HasWindow());
  // Each case gives the camera's angle, the activity that begins, the trigger sequence's state and
  // the angles that must stay enabled. At 90 the picture lies on its side, so 90 and 270 keep its
  // size; a running sequence takes every angle away.
  const struct {
    const char* name;
    int32_t angle;
    uint32_t activity;
    int32_t run;
    std::vector<int32_t> offered;
  } cases[] = {
      {"recording at 90", 90, kActivityVideoRecording, 0, {90, 270}},
      {"recording at 0", 0, kActivityVideoRecording, 0, {0, 180}},
      {"live stacking at 270", 270, kActivityLiveStacking, 0, {90, 270}},
      {"a running trigger sequence", 0, kActivityVideoRecording, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Angle and trigger state are set first: the dialog reads both at the moment the activity
    // changes and is not told when they change by themselves.
    ASSERT_GE(Camera().put_Option(kOptionRotation, c.angle), 0);
    TheTriggerState().run = c.run;
    pane_->SetActivityFlag(c.activity, true);
    EXPECT_EQ(EnabledAngles(), c.offered);
    // Must be back to 0 before the activity ends, or the handler would take the running-sequence
    // branch again and leave the angles disabled.
    TheTriggerState().run = 0;
    pane_->SetActivityFlag(c.activity, false);
    // With no locking activity left the camera's angle no longer matters, and all four come back.
    EXPECT_EQ(EnabledAngles(), (std::vector<int32_t>{0, 90, 180, 270}));
  }
}

TEST_F(OstrelOrientation, ARefreshShowsTheCamerasAngleAndAClickAsksTheLiveFrame) {
  CCameraRotateDlg* dlg = Rotate();
  ASSERT_TRUE(dlg != nullptr && dlg->HasWindow());
  // PrepareControls builds this text from the number and the degree sign of the string table.
  EXPECT_EQ(Box(*dlg, kAngle90)->text(), QStringLiteral("90\u00b0"));
  ASSERT_GE(Camera().put_Option(kOptionRotation, 180), 0);
  dlg->UpdateFromCamera();
  EXPECT_TRUE(Box(*dlg, kAngle180)->isChecked());
  Box(*dlg, kAngle270)->click();
  // Exactly one line: the refresh asked nothing of the live frame, and the click's request is not
  // forced.
  EXPECT_EQ(log_.lines, std::vector<std::string>{"rotation 270"});
}

TEST_F(OstrelOrientation, APresetReappliesTheRotationWithForcing) {
  ASSERT_GE(Camera().put_Option(kOptionRotation, 90), 0);
  // The handler reads 90 back from the camera, checks that button and passes the angle on with
  // true, which the fake logs as forced.
  Rotate()->OnSettingsLoaded(false);
  EXPECT_EQ(log_.lines, std::vector<std::string>{"rotation 90 forced"});
  EXPECT_TRUE(Box(*Rotate(), kAngle90)->isChecked());
}

}  // namespace
}  // namespace kestrix::camera
