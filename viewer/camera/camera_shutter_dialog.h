// The shutter group of Ostrel cameras: the anti-shutter-effect correction, the
// sensor's shutter mode (rolling or global reset) and a mechanical shutter.
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_calls.h"

namespace kestrix::camera {

class DialogRegistry;

namespace shutter_group {
inline constexpr int kAntiShutter = 1059, kMode = 1152, kMechanical = 1156, kDefaults = 1352;
inline constexpr uint32_t kOptionAntiShutter = 75, kOptionMode = 58, kOptionMechanical = 118;
// Models whose sensor has a global shutter.
inline constexpr uint64_t kFlagGlobalShutter = 0x1000000000ull;
}  // namespace shutter_group

class CCameraShutterDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraShutterDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAMISC"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { ReloadValues(); }
  void ReloadValues();

 protected:
  // Message 1183: the dark-field capture moved the mechanical shutter.
  bool event(QEvent* event) override;

 private:
  CameraCalls* Ostrel() const;
  // Whether the live source found the shutter mode when it started.
  bool OffersShutterMode() const;
  void ReadMechanical();
};

void RegisterShutterDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
