// The "misc" group of cameras that are not Ostrel cameras: sharpness and denoise of
// the engine's FBS devices, and of Varnix cameras, HIS and SAM devices and plain
// devices (with the negative picture).
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "varnix_params.h"

class QSlider;

namespace kestrix::camera {

class DialogRegistry;

namespace misc_device_group {
inline constexpr int kSharpness = 1233, kSharpnessText = 1235, kDenoise = 1238, kDenoiseText = 1241;
inline constexpr int kNegative = 1351, kDefaults = 1352;
inline constexpr int32_t kFbsSharpness = 65, kFbsDenoise = 73, kFbsSharpnessDefault = 3, kFbsDenoiseDefault = 5;
inline constexpr int32_t kVarnixSharpness = 18, kVarnixDenoise = 22;
inline constexpr int32_t kHisSharpness = 22, kHisDenoise = 5;
// The amplifier's capability flags of a value set by hand only.
inline constexpr int32_t kAmpManual = 2;
}  // namespace misc_device_group

// Shared by both forms: a slider with its value text.
class CCameraMiscSliderDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  using CCameraBaseDlg::CCameraBaseDlg;
  const char* GetTemplateName() const override { return "IDD_CAMERAMISC"; }

 protected:
  QSlider* Slider(int id) const;
  // Position and text without telling the slider's handler.
  void Place(int slider, int text, int32_t value) const;
  void SetSliderRange(int slider, int32_t minimum, int32_t maximum) const;
};

class CCameraMiscFbsDlg : public CCameraMiscSliderDlg {
  Q_OBJECT
 public:
  explicit CCameraMiscFbsDlg(const CameraPaneState* state);
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;

 private:
  bool Fbs() const;
};

class CCameraMiscUvcNetDlg : public CCameraMiscSliderDlg, public ParamEventDialog {
  Q_OBJECT
 public:
  explicit CCameraMiscUvcNetDlg(const CameraPaneState* state);
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnSettingsLoaded(bool) override;
  // A Varnix camera changed sharpness (18) or denoise (22) by itself.
  void OnParamEvent(int id, int value) override;

  bool SharpnessAvailable() const { return sharpnessAvailable_; }
  bool DenoiseAvailable() const { return denoiseAvailable_; }

 private:
  bool Varnix() const;
  bool EngineDevice() const;
  void WriteSharpness(int32_t value);
  void WriteDenoise(int32_t value);
  void OnReleased(bool sharpness);
  void OnNegative(bool on);
  void OnDefaults();

  VarnixDragFlag sharpnessDrag_, denoiseDrag_;
  bool sharpnessAvailable_ = false, denoiseAvailable_ = false;
  int32_t sharpnessDefault_ = 0, denoiseDefault_ = 0, denoise_ = 0;
};

void RegisterMiscDeviceDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
