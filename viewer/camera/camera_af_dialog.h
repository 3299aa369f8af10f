// The auto-focus group of a camera with a motorised focus: the focus mode (Auto,
// Manual, Once, Conjugate Calibration) and the focus position on an inverted
// vertical slider (the highest position at the top), in motor steps and, where the
// camera gives a distance scale, in millimetres. It serves an Ostrel camera with a
// focus motor or lens controller, a Varnix camera with auto focus and an engine
// device with the HIS auto-focus feature; every operation tests the camera's
// capability again and does nothing without it.
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "focus_rules.h"

class QSlider;
class QTimer;

namespace kestrix::camera {

class CAfButton;
class CRepeatButton;
class DialogRegistry;

namespace af_group {
inline constexpr int kTemplate = 1580;
inline constexpr int kAuto = 1586, kManual = 1587, kOnce = 1570, kCalibrate = 1556;
inline constexpr int kSlider = 1585, kPlus = 1092, kMinus = 1101;
inline constexpr int kHighestText = 1604, kLowestText = 1605, kLargestText = 1581, kSmallestText = 1582;
inline constexpr int kDistanceButton = 1600, kStepButton = 1602, kMountLabel = 1584;
inline constexpr uint64_t kFlagLensController = uint64_t(1) << 23;
inline constexpr uint64_t kFlagFocusMotor = uint64_t(1) << 37;
inline constexpr uint32_t kVarnixAutoFocus = 0x100;
inline constexpr uint32_t kOptionPosition = 36, kOptionMode = 37;
inline constexpr int kStartupMs = 500, kPollMs = 1000;
}  // namespace af_group

class CCameraAfDlg : public CCameraBaseDlg, public FocusSliderDialog {
  Q_OBJECT
 public:
  explicit CCameraAfDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAAF"; }
  const DialogTemplate* FindTemplate(int templateId) const override;
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;

  // The highest position (the slider shows highest - position).
  int FocusMaximum() const override { return scale_.highest; }
  // The position in steps on the step button and, with a distance scale, as
  // millimetres on the distance button.
  void ShowFocusPosition(int position) override;

  void OnAuto();
  void OnManual();
  void OnOnce();
  void OnCalibrate();
  void OnSliderReleased();
  void OnPlus();
  void OnMinus();
  // The value buttons: the typed distance or step count goes to the camera.
  void EnterDistance();
  void EnterSteps();
  // The timers' handlers: the start-up timer hands over to the poll, which follows
  // an engine device's focus while a run is going.
  void OnStartupTimer();
  void OnPollTimer();

  bool Moving() const { return moving_; }
  const FocusScale& Scale() const { return scale_; }
  QSlider* Slider() const;
  CRepeatButton* Step(int id) const;
  CAfButton* ValueButton(int id) const;
  QTimer* StartupTimer() const { return startup_; }
  QTimer* PollTimer() const { return poll_; }

 private:
  // Whether the camera lets the dialog move the focus, and set the mode.
  bool CanPosition() const;
  bool CanSetMode() const;
  // Whether positions map to distances for this camera (the scale itself may still
  // have no two ends).
  bool HasDistanceScale() const;
  // The slider, "+", "-" and both value buttons; "Once" with them where given.
  void EnableManualControls(bool on, bool withOnce);
  void ShowModeGroup(bool automatic, bool onceEnabled, bool autoEnabled);
  void ShowRanges();
  void ShowNoDevice();
  // Sends a position the user chose (the moving flag cleared).
  void SendPosition(int32_t position);
  void MarkLiveView() const;

  FocusScale scale_;
  bool moving_ = false;
  QTimer* startup_ = nullptr;
  QTimer* poll_ = nullptr;
};

void RegisterAfDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
