// The orientation groups: the flips of every kind of camera and the rotation of an
// Ostrel camera. Both keep nothing of their own; the orientation lives in the camera
// or the capture engine and is read back at every refresh.
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_calls.h"

namespace kestrix::camera {

class DialogRegistry;

namespace flip_group {
inline constexpr int kHorizontal = 1396, kVertical = 1398;
// Message 1154 to the live window: which flip changed (0: both re-read).
inline constexpr int kFlipMessage = 1154;
inline constexpr uint64_t kFlipBoth = 0, kFlipHorizontal = 1, kFlipVertical = 2;
// Device properties of the flips by family.
inline constexpr int32_t kFbsHorizontal = 3, kFbsVertical = 4;
inline constexpr int32_t kHisHorizontal = 2, kHisVertical = 3;
inline constexpr int32_t kSamHorizontal = 22, kSamVertical = 21;
}  // namespace flip_group

namespace rotate_group {
inline constexpr int kAngle0 = 1197, kAngle90 = 1207, kAngle180 = 1206, kAngle270 = 1029;
inline constexpr uint32_t kOptionRotation = 24;
// Activity bits that re-check the angles, and those that keep the picture's size.
inline constexpr uint32_t kWatchedActivity = 0xE97;
inline constexpr uint32_t kSizeLockingActivity = 0xE15;
}  // namespace rotate_group

class CCameraFlipDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraFlipDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {}
  const char* GetTemplateName() const override { return "IDD_CAMERAFLIP"; }
  void PrepareControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnSettingsLoaded(bool defaults) override;

  // A click on a box: the box's new state goes to the camera.
  void OnFlip(bool horizontal);

 private:
  void ReadEngineFlips();
};

class CCameraRotateDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraRotateDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {}
  const char* GetTemplateName() const override { return "IDD_CAMERAROTATE"; }
  void PrepareControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnSettingsLoaded(bool defaults) override;

  void OnAngle(int32_t angle);

 private:
  CameraCalls* Ostrel() const;
};

void RegisterOrientationDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
