// The autofocus state the pane answers the live view, the exposure values it applies
// for others, and the notifications of an engine device, on simulated engine devices
// where the engine is asked.
#include <QAbstractButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_calls.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_fakes.h"
#include "live_camera_commands.h"
#include "profile_store.h"
#include "camera_test_engine.h"
#include "win/virtual_clock.h"

namespace kestrix::camera {
namespace {

using testing::LiveStub;
using testing::OptionCamera;
using testing::StandInDlg;

// The Varnix function the feedback reads: parameter 28 answers `g_para28`.
int32_t g_para28 = 0;
// Counts the reads that reach the camera, so a test can tell an answer of 0 without a read from a
// 0 that was read.
int32_t g_para28Reads = 0;
int32_t FakeGetPara(HVarnix, int32_t id, int32_t* value) {
  // Any other parameter fails with a negative result and leaves the value untouched, so a read of
  // the wrong id cannot pass for the state.
  if (id != 28) return -3;
  ++g_para28Reads;
  *value = g_para28;
  return 0;
}

// Each test opens an engine device if it needs one, attaches a pane to it and then drives that
// pane. The setup is filled in SetUp because Attach builds the pane from it.
class Feedback : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::StartEngine(sink_);
    testing::RegisterStandIns(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.liveFrame = [this]() -> LiveFrameOps* { return &live_; };
    setup_.frameCommand = [this](int command) { commands_.push_back(command); };
    // Resolves get_Para alone; every other name of the library answers null.
    setup_.varnix = VarnixCalls([](const char* name) -> void* {
      return std::string(name) == "get_Para" ? reinterpret_cast<void*>(&FakeGetPara) : nullptr;
    });
    setup_.makeCameraCalls = [](void*) {
      auto camera = std::make_unique<OptionCamera>();
      camera->options[39] = 3;  // the lens's autofocus state
      return camera;
    };
    g_para28 = 0;
    g_para28Reads = 0;
  }
  void TearDown() override {
    // The pane was given the engine handle as a number, so it goes before the handle, and the
    // handle before the engine library is shut down.
    pane_.reset();
    handle_.reset();
    vgrab_fini();
  }
  // A started simulated engine device.
  uint64_t OpenDevice(const char* id, uint32_t subkind) {
    const CaptureSource record{id, "device", 3, subkind, nullptr};
    handle_.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_NE(handle_, nullptr);
    EXPECT_EQ(vgrab_start(handle_.get(), 4, 3, 0), 0);
    // The fixture keeps ownership of the handle; the pane receives this number.
    return uint64_t(reinterpret_cast<uintptr_t>(handle_.get()));
  }
  CCameraPane& Attach(uint64_t engine, uint32_t kind, uint32_t family, const std::function<void(CameraPaneState&)>& probe) {
    // Replaces the pane of an earlier Attach, so references returned before this point are dead.
    // The new pane starts with an autofocus cache that was never filled.
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    const CCameraPane::AttachInput in{engine, kind == kEngineDevice ? nullptr : &model_, kind, family,
                                      kind == kOstrelCamera ? &model_ : nullptr};
    pane_->AttachCamera(in, probe);
    return *pane_;
  }
  // Collapses or expands the focus group (every focus dialog sits in group 27).
  void ExpandFocus(bool expand) {
    // A failed assertion here leaves just this helper; the test that called it goes on with the
    // failure recorded.
    const int index = pane_->IndexOfGroup(27);
    ASSERT_GE(index, 0);
    pane_->CollapseGroup(index, !expand);
  }
  StandInDlg* Stand(const char* className) const { return dynamic_cast<StandInDlg*>(pane_->Dialog(className)); }

  win::VirtualClockScope clock_;
  vgrab::testing::RecordingEventSink sink_;
  vgrab::testing::Handle handle_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  ModelInfo model_{};
  LiveStub live_;
  std::vector<int> commands_;
};

constexpr uint32_t kHisAf = kFamilyHis | kFamilyHisExtended | kFamilyFocusAf;

// Walks the cache through its life: -1 while collapsed, 2 at the first question, still 2 after the
// device moved to 3, and 3 once RefreshAfCache has run.
TEST_F(Feedback, AnEngineDeviceAnswersItsCacheOnlyWhileItsFocusGroupIsExpanded) {
  const uint64_t engine = OpenDevice("simulated:his:200:64x48", 2);
  ASSERT_EQ(vgrab_put_his(handle_.get(), 36, 2), 0);
  CCameraPane& pane = Attach(engine, kEngineDevice, kHisAf, [](CameraPaneState& s) {
    EngineAnswers a;
    ApplyEngineProbe(a, s);
  });
  // Preconditions: without this variant and a focusAf dialog the zeros below would prove nothing.
  ASSERT_EQ(pane.State().panelVariant, 14);
  ASSERT_GE(pane.Tracked().focusAf, 0);
  ExpandFocus(false);
  EXPECT_EQ(pane.GetAfFeedback(), 0);
  pane.RefreshAfCache();  // the timer reads nothing while the group is collapsed
  // Still -1: neither the question nor the timer's method has read the device.
  EXPECT_EQ(pane.AfFeedbackCache(), -1);

  ExpandFocus(true);
  EXPECT_EQ(pane.GetAfFeedback(), 2);  // read on first use
  ASSERT_EQ(vgrab_put_his(handle_.get(), 36, 3), 0);
  EXPECT_EQ(pane.GetAfFeedback(), 2);  // the cache until the timer
  pane.RefreshAfCache();
  EXPECT_EQ(pane.GetAfFeedback(), 3);
}

TEST_F(Feedback, AnEngineDeviceWithoutTheHisBitAnswersNothing) {
  const uint64_t engine = OpenDevice("simulated:his:200:64x48", 2);
  // The device does hold a state, so the 0 below comes from the missing family bit and not from an
  // empty value.
  ASSERT_EQ(vgrab_put_his(handle_.get(), 36, 2), 0);
  CCameraPane& pane = Attach(engine, kEngineDevice, kFamilyHisExtended | kFamilyFocusAf,
                             [](CameraPaneState& s) { ApplyEngineProbe({}, s); });
  ExpandFocus(true);
  EXPECT_EQ(pane.GetAfFeedback(), 0);
}

TEST_F(Feedback, AVarnixCameraAnswersParameter28AndAnOstrelLensOption39) {
  VarnixDeviceInfo device{};
  device.flags = 0x100;  // autofocus
  CCameraPane& varnix = Attach(0x42, kVarnixCamera, 0, [&device](CameraPaneState& s) { ApplyVarnixProbe(device, s); });
  g_para28 = 4;
  ExpandFocus(false);
  EXPECT_EQ(varnix.GetAfFeedback(), 0);
  // The collapsed group is answered without asking the camera at all.
  EXPECT_EQ(g_para28Reads, 0);
  ExpandFocus(true);
  EXPECT_EQ(varnix.GetAfFeedback(), 4);

  // The Varnix pane is destroyed here, so the reference to it must not be used any more.
  CCameraPane& ostrel = Attach(0x42, kOstrelCamera, 0, [](CameraPaneState& s) {
    s.panelVariant = 0;
    s.caps.SupportAF = 1;
  });
  ExpandFocus(true);
  EXPECT_EQ(ostrel.GetAfFeedback(), 3);
  ExpandFocus(false);
  EXPECT_EQ(ostrel.GetAfFeedback(), 0);
  // The flag does not follow the group's collapsed state: it is still set although the feedback is
  // 0.
  EXPECT_TRUE(ostrel.IsAfGroupFlagSet());
}

// The box before the call, the mode asked for, the dialog calls expected in that order, and the
// box afterwards.
struct ExposureCase {
  const char* name;
  bool boxChecked;
  bool automatic;
  std::vector<std::string> calls;
  bool boxAfter;
};

// Covers the four pairs of box state and requested mode. The command runs in the two cases where
// they differ, and the values are set in the two manual ones.
TEST_F(Feedback, ApplyingExposureFollowsTheAutomaticBoxOfTheExposureDialog) {
  const ExposureCase cases[] = {
      {"automatic already on", true, true, {}, true},
      {"manual over automatic", true, false, {"auto exposure command", "exposure 5000 gain 200"}, false},
      {"automatic over manual", false, true, {"auto exposure command"}, true},
      {"manual", false, false, {"exposure 5000 gain 200"}, false},
  };
  for (const ExposureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh pane for each case, so the recorded calls of one do not show up in the next.
    CCameraPane& pane = Attach(0x42, kOstrelCamera, 0, [](CameraPaneState& s) { s.panelVariant = 0; });
    StandInDlg* dlg = Stand("CCameraExposureDlg");
    ASSERT_TRUE(dlg != nullptr && dlg->HasWindow());
    dlg->Check(1129, c.boxChecked);
    pane.ApplyExposureAndGain(5000, 200, c.automatic);
    EXPECT_EQ(dlg->calls, c.calls);
    EXPECT_EQ(dlg->Control<QAbstractButton>(1129)->isChecked(), c.boxAfter);
  }
}

// Takes one variant from each branch: 8 goes to a trigger dialog, 2 and 5 to different exposure
// dialogs, and 4 to none. The last 0 of the trigger call is the automatic argument, false here.
TEST_F(Feedback, ApplyingExposureChoosesTheTargetByVariant) {
  struct Target {
    int variant;
    const char* receiver;  // empty: none
    const char* call;
  };
  const Target targets[] = {
      {8, "CCameraTriggerDlgA", "trigger 5000 200 0"},
      {2, "CCameraExposureVarnixDlg", "exposure 5000 gain 200"},
      {5, "CCameraExposureFbsHisSamDlg", "exposure 5000 gain 200"},
      {4, "", ""},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.variant);
    CCameraPane& pane = Attach(0x42, kOstrelCamera, 0, [&t](CameraPaneState& s) { s.panelVariant = t.variant; });
    pane.ApplyExposureAndGain(5000, 200, false);
    std::vector<std::string> seen;
    // Collects the calls of every registered dialog class, so values sent to a wrong or a second
    // dialog fail the comparison as well.
    for (const DialogClassInfo& info : CameraDialogClasses()) {
      if (StandInDlg* dlg = Stand(info.className))
        for (const std::string& call : dlg->calls) seen.push_back(std::string(info.className) + ": " + call);
    }
    // An empty receiver means that no dialog may have been called.
    const std::vector<std::string> want =
        *t.receiver ? std::vector<std::string>{std::string(t.receiver) + ": " + t.call} : std::vector<std::string>{};
    EXPECT_EQ(seen, want);
  }
}

// Sends each notification bit to a Sam device and looks at what it reached: the frame command, the
// live recording, the flip boxes and the refreshed dialogs.
TEST_F(Feedback, DeviceNotificationsCaptureRecordAndRefresh) {
  const uint64_t engine = OpenDevice("simulated:sam:64x48", 3);
  CCameraPane& pane = Attach(engine, kEngineDevice, kFamilySam, [](CameraPaneState& s) { ApplyEngineProbe({}, s); });
  ASSERT_EQ(pane.State().panelVariant, 12);

  pane.OnDeviceEvent(0x010);
  EXPECT_EQ(commands_, (std::vector<int>{30835}));

  // Recording is asked once, quick (without the engine's wizard), until the preview
  // dialog clears its mark.
  StandInDlg* preview = Stand("CCameraPreviewDlg");
  ASSERT_TRUE(preview != nullptr && preview->HasWindow());
  pane.OnDeviceEvent(0x400);
  // Dropped, because the first notification set the preview dialog's mark.
  pane.OnDeviceEvent(0x400);
  EXPECT_EQ(live_.calls, (std::vector<std::string>{"record 1"}));
  // Plays the part of the preview dialog clearing its mark. Three notifications then make two
  // recordings.
  preview->recordRequested = false;
  pane.OnDeviceEvent(0x400);
  EXPECT_EQ(live_.calls, (std::vector<std::string>{"record 1", "record 1"}));

  // The flip boxes from the device's flips: 22 horizontal, 21 vertical.
  StandInDlg* flip = Stand("CCameraFlipDlg");
  ASSERT_TRUE(flip != nullptr && flip->HasWindow());
  // One flip alone is set, so exchanged box or option numbers would show: 1396 must be checked and
  // 1398 not.
  ASSERT_EQ(vgrab_put_sam(handle_.get(), 22, 1), 0);
  pane.OnDeviceEvent(0x020);
  EXPECT_TRUE(flip->Control<QAbstractButton>(1396)->isChecked());
  EXPECT_FALSE(flip->Control<QAbstractButton>(1398)->isChecked());

  // Three bits in one notification: each dialog must be refreshed, and exactly once.
  pane.OnDeviceEvent(0x001 | 0x002 | 0x004);
  for (const char* cls : {"CCameraWBSamDlg", "CCameraFfcDlg", "CCameraHistogramDlg"}) {
    StandInDlg* dlg = Stand(cls);
    ASSERT_TRUE(dlg != nullptr && dlg->HasWindow()) << cls;
    EXPECT_EQ(dlg->calls, (std::vector<std::string>{"refresh"})) << cls;
  }
}

TEST_F(Feedback, FlipAndLevelNotificationsAreASamDevicesOnly) {
  const uint64_t engine = OpenDevice("simulated:his:200:64x48", 2);
  CCameraPane& pane = Attach(engine, kEngineDevice, kFamilyHis | kFamilyHisExtended,
                             [](CameraPaneState& s) { ApplyEngineProbe({}, s); });
  StandInDlg* flip = Stand("CCameraFlipDlg");
  ASSERT_TRUE(flip != nullptr && flip->HasWindow());
  // Set by hand, so a box changed by the notification would be noticed.
  flip->Check(1396, true);
  pane.OnDeviceEvent(0x020 | 0x004);
  EXPECT_TRUE(flip->Control<QAbstractButton>(1396)->isChecked());
  // The dialog need not exist for this device, so its calls are looked at just when it does.
  if (StandInDlg* histogram = Stand("CCameraHistogramDlg")) {
    EXPECT_TRUE(histogram->calls.empty());
  }
}

}  // namespace
}  // namespace kestrix::camera
