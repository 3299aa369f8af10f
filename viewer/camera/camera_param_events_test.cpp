// Parameters a camera changes by itself reach exactly the dialog that shows them.
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_calls.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_fakes.h"
#include "live_camera_commands.h"
#include "profile_store.h"

namespace kestrix::camera {
namespace {

using testing::LiveStub;
using testing::OptionCamera;
using testing::StandInDlg;

// The defaulted comparison lets a test compare the whole list of posted messages at once, order
// and count included.
struct Posted {
  int message;
  uint64_t wparam;
  int64_t lparam;
  bool operator==(const Posted&) const = default;
};

class ParamEvents : public ::testing::Test {
 protected:
  // No pane is built here, so a test can still change setup_, as the astronomy test does, before
  // it attaches a camera.
  void SetUp() override {
    testing::RegisterStandIns(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.postToLiveWindow = [this](int m, uint64_t w, int64_t l) { posted.push_back({m, w, l}); };
    setup_.liveFrame = [this]() -> LiveFrameOps* { return &live; };
    setup_.frameCommand = [this](int command) { commands.push_back(command); };
  }
  // A pane with a Varnix camera of these information flags attached; `fixed` ids are
  // marked in its parameter table.
  CCameraPane& AttachVarnix(uint32_t flags, std::vector<int> fixed = {}) {
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    // Clears the flags and marks of the previous camera, which would otherwise leak into the next
    // case of a loop.
    device_ = VarnixDeviceInfo{};
    device_.flags = flags;
    // The ids index the table directly, so they must lie inside it.
    for (int id : fixed) device_.params[id].fixed = 1;
    // With this maximum, focus position 200 is expected at slider value 800.
    device_.params[25].maximum = 1000;
    device_.params[25].def = 300;   // the focus target
    // The zoom range words add up to 100, the value from which the zoom slider is inverted.
    device_.params[41].minimum = 10;
    device_.params[41].maximum = 90;
    const CCameraPane::AttachInput in{0x42, &device_, kVarnixCamera, 0, nullptr};
    pane_->AttachCamera(in, [this](CameraPaneState& s) { ApplyVarnixProbe(device_, s); });
    return *pane_;
  }
  // Gives null when the pane has no such dialog, so callers check the result before they use it.
  StandInDlg* Stand(const char* className) const { return dynamic_cast<StandInDlg*>(pane_->Dialog(className)); }
  // Every dialog that received a parameter event, by class.
  std::vector<std::string> Receivers() const {
    // Walks the whole class table rather than the expected dialog alone, so an event that also
    // reaches a wrong dialog shows up in the result.
    std::vector<std::string> out;
    for (const DialogClassInfo& info : CameraDialogClasses()) {
      StandInDlg* dlg = Stand(info.className);
      if (dlg == nullptr) continue;
      for (const std::string& call : dlg->calls)
        if (call.starts_with("param ")) out.push_back(std::string(info.className) + " " + call);
    }
    return out;
  }

  // setup_ holds pointers to profile_ and registry_. Both are declared before pane_, so they are
  // destroyed after it.
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  VarnixDeviceInfo device_{};
  std::vector<Posted> posted;
  std::vector<int> commands;
  LiveStub live;
};

// One event and the dialog expected to get it. The ids in fixed are marked in the parameter table
// before the event is sent.
struct RouteCase {
  uint32_t id;
  uint32_t flags;
  const char* receiver;  // empty: no dialog receives it
  std::vector<int> fixed = {};
};

// Covers the ids that are passed on through OnParamEvent. Ids that set controls directly, such as
// 24 or 36, leave no "param" call and have tests of their own.
TEST_F(ParamEvents, EachRoutedIdReachesExactlyItsDialog) {
  const RouteCase cases[] = {
      {1, 0x20, "CCameraExposureUvcDlg"},
      {17, 0, "CCameraExposureVarnixDlg"},
      {2, 0x40, "CCameraExposureVarnixDlg"},
      {11, 0x800, "CCameraExposureVarnixDlg"},
      {6, 0x20, "CCameraHSBUvcDlg"},
      {9, 0, "CCameraHSBDlg"},
      {14, 0, "CCameraLsUvcDlg"},
      {15, 0, "CCameraBpsDlg"},
      {18, 0, "CCameraMiscUvcNetDlg"},
      {22, 0, "CCameraMiscUvcNetDlg"},
      {22, 0, "", {22}},
      {19, 0x40 | 0x10, "CCameraNetCheckGainWBDlg"},
      {20, 0x40 | 0x800, "CCameraNetHisWBDlg"},
      {21, 0x40, "CCameraNetOnceGainWBDlg"},
      {19, 0, ""},  // gain white balance needs 0x40
      {4, 0x10, "CCameraNetCheckWBDlg"},
      {5, 0, "CCameraNetOnceWBDlg"},
      {4, 0x40, ""},
      {40, 0, "CCameraLightSourceDlg"},
      {40, 0x8000, "CCameraLightSourceDlg"},
      // Marked in the parameter table, outside the table, or not routed at all.
      {2, 0, "", {2}},
      {40, 0, "", {40}},
      {64, 0, ""},
      {1000, 0, ""},
      {0xFFFFFFFFu, 0, ""},
      {12, 0, ""},
      {30, 0, ""},
  };
  // Every case attaches a fresh pane, so calls recorded for one case cannot count for the next.
  for (const RouteCase& c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.id) + " flags 0x" + QString::number(c.flags, 16).toStdString());
    AttachVarnix(c.flags, c.fixed).OnCameraParamEvent(c.id, 7);
    // Id 15 sent with value 7, for example, must give the single entry "CCameraBpsDlg param 15=7";
    // an empty receiver must give an empty list.
    const std::vector<std::string> want =
        *c.receiver ? std::vector<std::string>{std::string(c.receiver) + " param " + std::to_string(c.id) + "=7"}
                    : std::vector<std::string>{};
    EXPECT_EQ(Receivers(), want);
    EXPECT_TRUE(posted.empty());
  }
}

TEST_F(ParamEvents, TheAstronomyEditionHasNoPowerFrequencyOrMiscellaneousEvents) {
  setup_.astronomy = true;
  // The route table above shows these same ids reaching a dialog when the astronomy setting is
  // off, so the empty result here comes from that setting.
  for (uint32_t id : {14u, 18u, 22u}) {
    AttachVarnix(0).OnCameraParamEvent(id, 1);
    EXPECT_TRUE(Receivers().empty()) << id;
  }
}

TEST_F(ParamEvents, AColourTemperatureFollowsUnlessTheUserIsMovingTheSlider) {
  CCameraPane& pane = AttachVarnix(0x20);
  StandInDlg* wb = Stand("CCameraWBUvcDlg");
  ASSERT_TRUE(wb != nullptr && wb->HasWindow());
  // Both controls must show the same number, since the pane writes the slider and the edit
  // separately.
  pane.OnCameraParamEvent(4, 6500);
  EXPECT_EQ(wb->Control<QSlider>(1170)->value(), 6500);
  EXPECT_EQ(wb->Control<QLineEdit>(1180)->text(), "6500");
  // Plays a user in the middle of a drag: the 3000 that follows must leave both controls at 6500.
  wb->userChanging = true;
  pane.OnCameraParamEvent(4, 3000);
  EXPECT_EQ(wb->Control<QSlider>(1170)->value(), 6500);
  EXPECT_EQ(wb->Control<QLineEdit>(1180)->text(), "6500");
  wb->userChanging = false;
  pane.OnCameraParamEvent(5, 1200);  // tint: not shown by this dialog
  EXPECT_EQ(wb->Control<QSlider>(1170)->value(), 6500);
  // The pane sets this dialog's controls itself, so no parameter call may be recorded.
  EXPECT_TRUE(wb->calls.empty());
}

TEST_F(ParamEvents, FlipsSetTheirBoxAndTheLiveWindowFlipsOnlyWithoutDedicatedFunctions) {
  CCameraPane& pane = AttachVarnix(0);
  StandInDlg* flip = Stand("CCameraFlipDlg");
  ASSERT_TRUE(flip != nullptr && flip->HasWindow());
  // The box and the message go together here: entry 36 is unmarked, so the live window has to flip
  // the picture.
  pane.OnCameraParamEvent(36, 1);
  EXPECT_TRUE(flip->Control<QAbstractButton>(1398)->isChecked());
  EXPECT_EQ(posted, (std::vector<Posted>{{1154, 2, 0}}));
  pane.OnCameraParamEvent(36, 0);
  EXPECT_FALSE(flip->Control<QAbstractButton>(1398)->isChecked());

  // A camera whose flip word is set flips by its own functions: event 36 is ignored
  // (its entry is marked), event 37 sets the box and posts nothing.
  posted.clear();
  // Marking entry 36 has two effects: event 36 is dropped before routing, and event 37 finds the
  // mark and posts no message.
  CCameraPane& own = AttachVarnix(0, {36});
  flip = Stand("CCameraFlipDlg");
  own.OnCameraParamEvent(36, 1);
  EXPECT_FALSE(flip->Control<QAbstractButton>(1398)->isChecked());
  own.OnCameraParamEvent(37, 1);
  EXPECT_TRUE(flip->Control<QAbstractButton>(1396)->isChecked());
  EXPECT_TRUE(posted.empty());
}

TEST_F(ParamEvents, ColourModeAndCodecFollowTheCamera) {
  CCameraPane& pane = AttachVarnix(0);
  StandInDlg* mode = Stand("CCameraModeDlg");
  ASSERT_TRUE(mode != nullptr && mode->HasWindow());
  pane.OnCameraParamEvent(38, 1);
  EXPECT_TRUE(mode->Control<QAbstractButton>(1018)->isChecked());
  // Going back to 0 checks 1016, and the exclusive pair must clear 1018, which the pane does not
  // touch itself.
  pane.OnCameraParamEvent(38, 0);
  EXPECT_TRUE(mode->Control<QAbstractButton>(1016)->isChecked());
  EXPECT_FALSE(mode->Control<QAbstractButton>(1018)->isChecked());

  StandInDlg* codec = Stand("CCameraCodecDlg");
  ASSERT_TRUE(codec != nullptr && codec->HasWindow());
  pane.OnCameraParamEvent(24, 2);
  EXPECT_EQ(codec->Control<QComboBox>(1143)->currentIndex(), 2);
  pane.OnCameraParamEvent(24, 2);  // already selected: the stream is not switched again
  // Two identical events must leave a single codec call, since the second finds index 2 already
  // selected.
  EXPECT_EQ(live.calls, (std::vector<std::string>{"codec 2"}));
}

TEST_F(ParamEvents, AResolutionEventPostsOnlyWhenItChangesTheSelection) {
  CCameraPane& pane = AttachVarnix(0);
  StandInDlg* preview = Stand("CCameraPreviewDlg");  // the capture group's
  ASSERT_TRUE(preview != nullptr && preview->HasWindow());
  // Selecting index 1 by hand makes the first event a repeat, which must post nothing; index 3 is
  // then a real change.
  preview->Control<QComboBox>(1143)->setCurrentIndex(1);
  pane.OnCameraParamEvent(39, 1);
  EXPECT_TRUE(posted.empty());
  pane.OnCameraParamEvent(39, 3);
  EXPECT_EQ(preview->Control<QComboBox>(1143)->currentIndex(), 3);
  EXPECT_EQ(posted, (std::vector<Posted>{{1153, 3, 0}}));
}

// Follows one camera through several events, so the order counts: later steps rely on where the
// slider and the recorded calls were left.
TEST_F(ParamEvents, AFocusEventMovesTheInvertedSliderOnceAndEndsAMoveAtTheTarget) {
  CCameraPane& pane = AttachVarnix(0x8000);  // focus and zoom motor
  StandInDlg* afdm = Stand("CCameraAfdmDlg");
  ASSERT_TRUE(afdm != nullptr && afdm->HasWindow());
  QSlider* focus = afdm->Control<QSlider>(1585);
  pane.OnCameraParamEvent(25, 200);
  EXPECT_EQ(focus->value(), 800);
  EXPECT_EQ(afdm->Control<QLineEdit>(1141)->text(), "200");
  // The marker text would be overwritten if the repeated position were treated as a move.
  afdm->Control<QLineEdit>(1141)->setText("typed");
  pane.OnCameraParamEvent(25, 200);  // the slider stands there: the text is not written again
  EXPECT_EQ(afdm->Control<QLineEdit>(1141)->text(), "typed");
  afdm->movingToTarget = true;
  // 250 is not the target of 300, so the move must still be running after this event.
  pane.OnCameraParamEvent(25, 250);
  EXPECT_TRUE(afdm->movingToTarget);
  pane.OnCameraParamEvent(25, 300);  // the target
  // The exact list also fixes the order: the move is ended before manual focus is enabled.
  EXPECT_EQ(afdm->calls, (std::vector<std::string>{"end move", "manual focus"}));
  pane.OnCameraParamEvent(41, 40);  // zoom: maximum is the sum of the two range words
  // The range words 10 and 90 add up to 100, and 100 - 40 is 60.
  EXPECT_EQ(afdm->Control<QSlider>(1726)->value(), 60);
  EXPECT_EQ(afdm->calls.back(), "zoom 40");
}

TEST_F(ParamEvents, AnAutofocusCameraMovesItsFocusDialogAndALensCameraNone) {
  CCameraPane& pane = AttachVarnix(0x100);
  StandInDlg* af = Stand("CCameraAfDlg");
  ASSERT_TRUE(af != nullptr && af->HasWindow());
  pane.OnCameraParamEvent(25, 100);
  EXPECT_EQ(af->Control<QSlider>(1585)->value(), 900);
  // This dialog is told the position as the camera reports it, 100, although its slider stands at
  // 900.
  EXPECT_EQ(af->calls, (std::vector<std::string>{"focus 100"}));
  pane.OnCameraParamEvent(41, 10);  // zoom belongs to the motor dialog only
  EXPECT_EQ(af->calls.size(), 1u);

  // The lens flag is set together with the autofocus flag to show that it takes precedence and the
  // focus event is dropped.
  CCameraPane& lens = AttachVarnix(0x10000 | 0x100);
  lens.OnCameraParamEvent(25, 100);
  for (const char* cls : {"CCameraAfDlg", "CCameraAfdmDlg", "CCameraEflDlg"}) {
    // Not all of these dialogs need exist for this camera, so a missing one is skipped.
    if (StandInDlg* dlg = Stand(cls); dlg != nullptr) {
      EXPECT_TRUE(dlg->calls.empty()) << cls;
    }
  }
}

TEST_F(ParamEvents, AnOstrelFocusEventMovesTheShownFocusDialogOnlyWithAMotor) {
  // Borrowed pointer to the fake that the factory hands over; the caller of the factory owns the
  // object.
  OptionCamera* camera = nullptr;
  setup_.makeCameraCalls = [&camera](void*) {
    auto calls = std::make_unique<OptionCamera>();
    camera = calls.get();
    return calls;
  };
  // Expected values follow from a focus maximum of 1000: a position of 420 gives 580, and a failed
  // read falls back to the event's 77, which gives 923.
  struct Case {
    const char* name;
    uint64_t flags;
    int motor;  // SupportMotor: the motor dialog is shown, else the lens dialog
    bool fail;
    int slider;  // -1: untouched
  };
  const Case cases[] = {
      {"motor", uint64_t(1) << 37, 1, false, 1000 - 420},
      {"motor, position unread", uint64_t(1) << 37, 1, true, 1000 - 77},
      {"lens with a motor bit", uint64_t(1) << 37, 0, false, 1000 - 420},
      {"no motor", 0x800000, 0, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    ModelInfo model{};
    model.flag = c.flags;
    const CCameraPane::AttachInput in{0x42, &model, kOstrelCamera, 0, &model};
    // Sets the capabilities by hand, so the dialog choice and the model's motor flag can be varied
    // independently, as the third case does.
    pane_->AttachCamera(in, [&c](CameraPaneState& s) {
      s.panelVariant = 0;
      s.caps.SupportMotor = c.motor;
      s.caps.SupportAF = 1 - c.motor;
    });
    // Proves that attaching called the factory, and guards the option writes below.
    ASSERT_NE(camera, nullptr);
    // Differs from the event's 77, so the slider shows which of the two values was used.
    camera->options[36] = 420;
    if (c.fail) camera->failing[36] = true;
    StandInDlg* shown = Stand(c.motor ? "CCameraMotorDlg" : "CCameraEflDlg");
    ASSERT_TRUE(shown != nullptr && shown->HasWindow());
    QSlider* slider = shown->Control<QSlider>(1585);
    // A start value that no expected move produces, so an untouched slider can be told from a
    // moved one.
    slider->setValue(5);
    pane_->OnCameraParamEvent(133, 77);  // another id: nothing
    pane_->OnCameraParamEvent(132, 77);
    EXPECT_EQ(slider->value(), c.slider < 0 ? 5 : c.slider);
    // Without this reset the check in the next round could pass on the previous round's pointer.
    camera = nullptr;
  }
}

}  // namespace
}  // namespace kestrix::camera
