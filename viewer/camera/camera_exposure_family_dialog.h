// The exposure-and-gain group of the capture engine's family devices (FBS, HIS,
// SAM): automatic exposure, its target, the exposure time and the gain through the
// family's numbered properties, the HIS gain and the plain HIS and SAM automatic
// switch through the device's control interfaces. FBS and HIS count milliseconds,
// SAM microseconds. A one-second timer follows what the device changes by itself
// under automatic exposure.
#pragma once

#include <cstdint>
#include <optional>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"

class QAbstractButton;
class QSlider;
class QTimer;

namespace kestrix::camera {

class CExposureButton;
class DialogRegistry;
class EngineCalls;

// A SAM exposure (microseconds) in milliseconds with the user's decimal separator:
// "0", "0.005", "0.05", "1.5", "2".
QString SamExposureText(uint32_t microseconds);

class CCameraExposureFbsHisSamDlg : public CCameraBaseDlg, public ExposureGainDialog {
  Q_OBJECT
 public:
  explicit CCameraExposureFbsHisSamDlg(const CameraPaneState* state);

  const char* GetTemplateName() const override { return "IDD_CAMERAEXPOSURE"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnSettingsLoaded(bool defaults) override;
  void OnPaneLayoutChanged() override { OnTimer(); }

  // Exposure in microseconds, converted to the family's unit; outside values ignored.
  void SetExposureGain(unsigned exposure, unsigned gain) override;
  void RunAutoExposureCommand() override { OnAutoExposure(); }

  void OnAutoExposure();
  void Defaults();
  void EnterExposure();
  void EnterGain();
  void OnSliderMoved(int id, int position);
  void OnSliderReleased(int id);
  void OnTimer();
  QTimer* Timer() const { return timer_; }

  uint32_t ExposureTime() const { return expoTime_; }
  uint32_t Gain() const { return gain_; }

 protected:
  bool event(QEvent* event) override;

 private:
  enum class Family { kNone, kFbs, kHis, kSam };
  Family FamilyOf() const;
  bool HisSwitch() const;  // HIS of the low or extended level: his 19 is the switch
  EngineCalls Engine() const;
  void LoadFbs();
  void LoadHisSam();
  void EnableForAuto(bool on);
  void ShowExposureTime();
  void ShowGain();
  void ShowTarget(int value);
  void MoveExposureSlider();
  void WriteExposure();
  void WriteGain();
  void WriteTarget(int value);
  std::optional<int32_t> ReadAuto() const;
  std::optional<int32_t> ReadExposure() const;
  std::optional<int32_t> ReadGain() const;
  std::optional<int32_t> ReadTarget() const;
  // The exposure range in microseconds (the cube-root scale's unit).
  uint32_t MinUs() const;
  uint32_t MaxUs() const;
  QSlider* Slider(int id) const;
  QAbstractButton* AutoBox() const;

  uint32_t expoTime_ = 0;  // milliseconds (FBS, HIS) or microseconds (SAM)
  uint32_t gain_ = 0;
  uint32_t expoMin_ = 0, expoMax_ = 0, expoDefault_ = 0;
  uint32_t gainMin_ = 0, gainMax_ = 0, gainDefault_ = 0;
  uint32_t aeDefault_ = 1;
  int targetDefault_ = 0;
  bool aeSuppressed_ = false;
  CExposureButton* expoButton_ = nullptr;
  CExposureButton* gainButton_ = nullptr;
  QTimer* timer_ = nullptr;
};

void RegisterFamilyExposureDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
