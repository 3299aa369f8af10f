// The cooling group of a cooled Ostrel camera: the cooler on or off, its target
// temperature in the unit the settings choose, the cooler's power and the fan.
#pragma once

#include <QString>

#include "camera_base_dialog.h"

class QTimer;

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

class DialogRegistry;

// Model flags of the thermal hardware.
inline constexpr uint64_t kModelTec = 0x80;
inline constexpr uint64_t kModelTecSwitchable = 0x20000;
inline constexpr uint64_t kModelFan = 0x10000;
inline constexpr uint64_t kModelHeater = uint64_t(1) << 39;
inline constexpr uint32_t kOptionTecVoltage = 32, kOptionTecVoltageMax = 33, kOptionTecRange = 109;
inline constexpr uint32_t kOptionHeaterMax = 54, kOptionHeater = 55;

class CCameraCoolDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraCoolDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERACOOL"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { UpdateFromCamera(); }

  // The label and the target again in the unit the settings now hold.
  void UpdateTargetLabel();
  // The commands, as the user gives them.
  void SwitchTec(bool on);
  void Apply();
  void OnFanMoved(int speed);
  // Timer 1 (every 2 s).
  void OnTimer();
  QTimer* Timer() const { return timer_; }

 private:
  CameraCalls* Camera() const;
  uint64_t Flags() const { return modelInfo().flag; }
  bool Fahrenheit() const;
  void ShowTarget();
  void ShowPower();
  void FollowTec();

  QString targetLabel_;
  bool targetEdited_ = false;
  QTimer* timer_ = nullptr;
};

// The heater's level.
class CCameraHeatDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraHeatDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERACOOL"; }
  void PrepareControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { UpdateFromCamera(); }
};

void RegisterThermalDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
