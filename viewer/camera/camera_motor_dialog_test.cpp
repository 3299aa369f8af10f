// The focus motor group on a simulated Ostrel camera opened by the capture engine
// through the real library: the record and the position go through the library;
// where the test needs a motor with a range (no simulated model reports one yet),
// its calls answer the record and keep option 36 as a motor would.
#include "camera_motor_dialog.h"

#include <QSlider>
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "camera_model_fixture.h"
#include "focus_buttons.h"

namespace kestrix::camera {
namespace motor_tests {


class MotorCalls final : public testing::ForwardingCalls {
 public:
  using ForwardingCalls::ForwardingCalls;
  int32_t get_FocusMotor(void* record) override {
    ++recordReads;
    if (!motor) return real_.get_FocusMotor(record);
    *static_cast<FocusMotorRecord*>(record) = *motor;
    return S_OK;
  }
  int32_t get_Option(uint32_t option, int32_t* value) override {
    if (motor && option == motor_group::kOptionPosition) return value != nullptr ? (*value = position, S_OK) : S_OK;
    return real_.get_Option(option, value);
  }
  int32_t put_Option(uint32_t option, int32_t value) override {
    if (option == motor_group::kOptionPosition) sent.push_back(value);
    if (motor && option == motor_group::kOptionPosition) return position = value, S_OK;
    return real_.put_Option(option, value);
  }

  std::optional<FocusMotorRecord> motor;
  int32_t position = 0;
  int recordReads = 0;
  std::vector<int32_t> sent;
};

class MotorDialog : public testing::OstrelModelPane {
 protected:
  MotorDialog() : OstrelModelPane(RegisterMotorDialog) {}
  void SetUp() override {
    setup_.makeCameraCalls = [this](void*) {
      auto calls = std::make_unique<MotorCalls>(*camera_.calls);
      calls->motor = motor_;
      calls->position = position_;
      calls_ = calls.get();
      return calls;
    };
    OstrelModelPane::SetUp();
  }
  // Attaches the first simulated model, as a focus-motor camera when `flagged`.
  CCameraMotorDlg* Attach(bool flagged) {
    pane_->AttachCamera(LiveCameraInfo{});
    if (!camera_.Open(ids_, [](IcamCameraCalls&) { return true; })) return nullptr;
    testing::AttachEngineOstrel(*pane_, camera_, [flagged](CameraPaneState& s) {
      s.caps.SupportMotor = 1;  // the pane's choice; the group checks the flag itself
      if (flagged) s.modelInfo.flag |= motor_group::kFlagFocusMotor;
      else s.modelInfo.flag &= ~motor_group::kFlagFocusMotor;
    });
    return Dialog<CCameraMotorDlg>("CCameraMotorDlg");
  }
  bool AllEnabled(const CCameraMotorDlg& dlg, bool on) {
    bool same = dlg.Slider()->isEnabled() == on;
    for (const motor_group::StepButton& b : motor_group::kSteps) same = same && dlg.StepButton(b.id)->isEnabled() == on;
    return same;
  }

  std::optional<FocusMotorRecord> motor_ = FocusMotorRecord{.highest = 1000, .lowest = 0};
  int32_t position_ = 5;
  MotorCalls* calls_ = nullptr;
};

TEST_F(MotorDialog, EachStepButtonMovesByItsRowAndSendsThePosition) {
  CCameraMotorDlg* dlg = Attach(true);
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(AllEnabled(*dlg, true));
  EXPECT_EQ(dlg->Slider()->orientation(), Qt::Vertical);
  EXPECT_EQ(dlg->StepButton(1092)->RepeatDelay(), 1000);
  const std::pair<int, int32_t> cases[] = {{1097, 4}, {1092, 0}, {1101, 15}, {1131, 2}, {1063, 8}, {1111, 6}};
  for (const auto& [id, expected] : cases) {
    SCOPED_TRACE(id);
    calls_->position = 5;
    calls_->sent.clear();
    dlg->UpdateFromCamera();
    ASSERT_EQ(dlg->Slider()->value(), 5);
    dlg->StepButton(id)->click();
    EXPECT_EQ(dlg->Slider()->value(), expected);
    EXPECT_EQ(calls_->sent, std::vector<int32_t>{expected});
    EXPECT_EQ(calls_->position, expected);
  }
}

TEST_F(MotorDialog, AStepThatCannotMoveSendsNothing) {
  position_ = 1000;
  CCameraMotorDlg* dlg = Attach(true);
  ASSERT_NE(dlg, nullptr);
  for (int id : {1101, 1063, 1111}) dlg->StepButton(id)->click();  // "-" at the highest
  EXPECT_TRUE(calls_->sent.empty());
  dlg->StepButton(1097)->click();
  EXPECT_EQ(calls_->sent, std::vector<int32_t>{999});
}

// The camera's focus event: the pane reads the position and puts it on the slider as
// it is (the motor group's slider is not inverted).
TEST_F(MotorDialog, TheCamerasFocusEventMovesTheSliderToThePosition) {
  CCameraMotorDlg* dlg = Attach(true);
  ASSERT_NE(dlg, nullptr);
  calls_->position = 420;
  pane_->OnCameraParamEvent(132, 0);
  EXPECT_EQ(dlg->Slider()->value(), 420);
  EXPECT_TRUE(calls_->sent.empty());
}

TEST_F(MotorDialog, TheReleasedSliderSendsItsValue) {
  CCameraMotorDlg* dlg = Attach(true);
  ASSERT_NE(dlg, nullptr);
  dlg->Slider()->setValue(640);
  dlg->OnSliderReleased();
  EXPECT_EQ(calls_->sent, std::vector<int32_t>{640});
}

TEST_F(MotorDialog, WithoutTheMotorFlagEveryControlIsDisabledAndNothingIsAsked) {
  CCameraMotorDlg* dlg = Attach(false);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(AllEnabled(*dlg, false));
  EXPECT_EQ(calls_->recordReads, 0);
  dlg->StepMotor(+10);
  dlg->OnSliderReleased();
  EXPECT_TRUE(calls_->sent.empty());
}

// The library's own answers: its record has no range yet, so nothing can step.
TEST_F(MotorDialog, TheLibrarysRecordWithoutARangeStepsNowhere) {
  motor_.reset();
  CCameraMotorDlg* dlg = Attach(true);
  ASSERT_NE(dlg, nullptr);
  EXPECT_GE(calls_->recordReads, 1);
  EXPECT_EQ(dlg->Record().highest, 0);
  EXPECT_EQ(dlg->Record().lowest, 0);
  EXPECT_EQ(dlg->Slider()->minimum(), 0);
  EXPECT_EQ(dlg->Slider()->maximum(), 0);
  for (const motor_group::StepButton& b : motor_group::kSteps) dlg->StepButton(b.id)->click();
  EXPECT_TRUE(calls_->sent.empty());
}

}  // namespace motor_tests
}  // namespace kestrix::camera
