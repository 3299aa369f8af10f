// The light-source group: the illumination's frequency (AC 50 Hz, AC 60 Hz or DC) so
// that flicker bars and blinking go. `CCameraLsDlg` serves Ostrel cameras (with its
// explanatory text), `CCameraLsUvcDlg` Varnix cameras and engine devices. A change can
// limit the exposure times, so the linked exposure dialog is told to re-read (1182).
#pragma once

#include <QPointer>

#include <cstdint>
#include <optional>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"

namespace kestrix::camera {

class DialogRegistry;

namespace ls_group {
inline constexpr int k50Hz = 1124, k60Hz = 1127, kDc = 1121, kText = 1104;
// The frequency codes of the camera library: 1 AC 50 Hz, 0 AC 60 Hz, 2 DC.
inline constexpr int32_t kCode50 = 1, kCode60 = 0, kCodeDc = 2;
inline constexpr int32_t kVarnixFlickerNotice = 0x4000;  // Varnix: the exposure dialog re-reads
inline constexpr int32_t kFbsPowerLine = 6, kHisPowerLine = 27;
// A device's value to the code and back, per kind of device.
int32_t CodeOfFbs(int32_t value);
int32_t FbsOfCode(int32_t code);
std::optional<int32_t> CodeOfAmplifier(int32_t value);
int32_t AmplifierOfCode(int32_t code);
}  // namespace ls_group

class CCameraLsBaseDlg : public CCameraBaseDlg, public PowerFrequencyDialog {
  Q_OBJECT
 public:
  explicit CCameraLsBaseDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {}
  const char* GetTemplateName() const override { return "IDD_CAMERALS"; }
  void PrepareControls() override;
  void SetExposureDialog(CCameraBaseDlg* dialog) override { exposure_ = dialog; }

  // A radio chosen by the user: the code it stands for.
  virtual void Choose(int32_t code) = 0;

 protected:
  // Checks the code's radio and enables the three, or disables them without a code.
  void ShowCode(std::optional<int32_t> code);
  void NotifyExposure(int64_t lparam) const;

 private:
  QPointer<CCameraBaseDlg> exposure_;
};

class CCameraLsDlg : public CCameraLsBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraLsDlg(const CameraPaneState* state);
  void PrepareControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { UpdateFromCamera(); }
  void Choose(int32_t code) override;
};

class CCameraLsUvcDlg : public CCameraLsBaseDlg, public ParamEventDialog {
  Q_OBJECT
 public:
  explicit CCameraLsUvcDlg(const CameraPaneState* state) : CCameraLsBaseDlg(state) {}
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnSettingsLoaded(bool) override;
  void OnParamEvent(int id, int value) override;
  void Choose(int32_t code) override;

 private:
  bool IsVarnix() const;
  bool IsEngine() const;
  std::optional<int32_t> ReadEngine() const;
};

void RegisterPowerFrequencyDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
