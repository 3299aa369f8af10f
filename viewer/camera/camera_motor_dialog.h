// The focus motor group of an Ostrel camera with a focus motor and no lens
// controller: the motor position on a vertical slider and coarse, medium and fine
// step buttons. The position is read at refresh; after that the group assumes the
// motor went where it was sent.
#pragma once

#include <array>
#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_calls.h"

class QSlider;

namespace kestrix::camera {

class CRepeatButton;
class DialogRegistry;

namespace motor_group {
inline constexpr int kTemplate = 1592;
inline constexpr int kSlider = 1585;
inline constexpr uint32_t kOptionPosition = 36;
inline constexpr uint64_t kFlagFocusMotor = uint64_t(1) << 37;
// The step buttons and what each adds to the position ("+" moves toward the lowest).
struct StepButton {
  int id;
  int32_t step;
};
inline constexpr std::array<StepButton, 6> kSteps = {{{1092, -10}, {1101, +10}, {1131, -3}, {1063, +3},
                                                      {1097, -1}, {1111, +1}}};
}  // namespace motor_group

// The seven values the camera library fills for the focus motor.
struct FocusMotorRecord {
  int32_t highest = 0, lowest = 0, defaultPosition = 0;
  int32_t largestDistance = 0, smallestDistance = 0;  // micrometres
  int32_t zonesH = 0, zonesV = 0;
};
static_assert(sizeof(FocusMotorRecord) == 28);

class CCameraMotorDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraMotorDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAMOTOR"; }
  const DialogTemplate* FindTemplate(int templateId) const override;
  void PrepareControls() override;
  void UpdateFromCamera() override;

  // A step button's command: the position moved by `step`, kept in range, sent.
  void StepMotor(int32_t step);
  // The slider let go: its value is sent.
  void OnSliderReleased();

  QSlider* Slider() const;
  CRepeatButton* StepButton(int id) const;
  const FocusMotorRecord& Record() const { return record_; }

 private:
  // The camera's calls when the camera is an open Ostrel camera with a focus motor.
  CameraCalls* Motor() const;

  FocusMotorRecord record_;
};

void RegisterMotorDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
