// The lens group of a camera with an electronically driven lens: the lens's name,
// focal length and switch (manual or auto focus), its focus and aperture on two
// sliders with step buttons, calibration, manual, once and auto modes, and the
// working-distance limits of the auto modes (kept in the profile). It polls the lens
// every 500 ms; a value the user set is held on the screen for a while before the
// lens's own value shows again. It serves an Ostrel camera with a lens controller, a
// Varnix camera with a lens and an engine device with the HIS lens feature.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "camera_base_dialog.h"
#include "lens_values.h"

class QSlider;
class QTimer;

namespace kestrix::camera {

class CRepeatButton;
class DialogRegistry;

namespace lens_group {
inline constexpr int kTemplate = 1763;
inline constexpr int kName = 1751, kCalibrate = 1758, kFocal = 1755, kSwitch = 1753;
inline constexpr int kApertureSlider = 1762, kFirstFNumber = 1186, kFNumber = 1336, kLastFNumber = 1145;
inline constexpr int kFocusSlider = 1585, kLowestFocus = 1177, kFocusText = 1182, kHighestFocus = 1141;
inline constexpr int kManual = 1587, kAuto = 1586, kOnce = 1570, kFixedDistance = 1764, kNear = 1039, kFar = 1041;
inline constexpr int kFocusPlus = 1092, kFocusMinus = 1101, kAperturePlus = 1131, kApertureMinus = 1063;
inline constexpr int kPollMs = 500, kFocusHoldMs = 2000, kApertureHoldMs = 500;
inline constexpr uint64_t kFlagLensController = uint64_t(1) << 23;
// Lens modes (another numbering than the focus groups').
inline constexpr int32_t kModeCalibrate = 0, kModeManual = 1, kModeOnce = 2, kModeAuto = 3;
}  // namespace lens_group

class CCameraEflDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraEflDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAAF"; }
  const DialogTemplate* FindTemplate(int templateId) const override;
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void RelayoutAnchors() override;

  // Whether a lens can be reached for the attached camera.
  bool IsLensUsable() const;

  void OnCalibrate();
  void OnAuto();
  void OnManual();
  void OnOnce();
  void OnFocusStep(int direction);     // +1 "+", -1 "-"
  void OnApertureStep(int direction);
  void OnFocusDragged(int value);
  void OnApertureDragged(int value);
  void OnFocusReleased();
  void OnApertureReleased();
  // The timers' handlers.
  void OnPollTimer();
  void OnFocusHold();
  void OnApertureHold();

  bool Initialised() const { return initialised_; }
  const LensInfo& Current() const { return current_; }
  QSlider* FocusSlider() const;
  QSlider* ApertureSlider() const;
  CRepeatButton* Step(int id) const;
  QTimer* PollTimer() const { return poll_; }
  QTimer* FocusHoldTimer() const { return focusHold_; }
  QTimer* ApertureHoldTimer() const { return apertureHold_; }

 private:
  // The camera's calls by kind; a read that fails answers nothing.
  std::optional<int32_t> ReadMode() const;
  std::optional<LensInfo> ReadLens() const;
  void SendMode(int32_t mode) const;
  void SendFocus(int32_t position) const;
  void SendAperture(int32_t relative) const;
  bool OstrelLens() const;

  void SetLensMode(int32_t mode);
  void ShowModeState(int32_t mode);
  void ShowFocusRange();
  void ShowApertureRange();
  void ShowAperture(int32_t relative);
  void ShowFocus(int32_t position);
  void ShowMfAf(int32_t mode);
  void ApplyLensInfo(int32_t mode);
  void EnableModeControls(bool on);
  void EnableManualControls(bool on);
  void CheckRadios(bool manual, bool automatic);

  LensInfo current_{}, shown_{};
  bool initialised_ = false;
  bool focusIdle_ = true, apertureIdle_ = true;
  QString onceCaption_;
  QTimer* poll_ = nullptr;
  QTimer* focusHold_ = nullptr;
  QTimer* apertureHold_ = nullptr;
};

void RegisterLensDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
