// The "misc" group of Ostrel cameras: on/off and list options of the camera's
// picture processing (negative, low noise, low power, high full-well capacity,
// demosaic method, tone mapping, tail light), in the standard edition's form and in
// the astronomy edition's. Both also switch a Varnix camera's negative picture.
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_calls.h"

namespace kestrix::camera {

class DialogRegistry;

namespace misc_group {
inline constexpr int kNegative = 1351, kLowNoise = 1354, kLowPower = 1382, kFullWell = 1355;
inline constexpr int kDemosaic = 1147, kToneMapping = 1143, kTailLight = 1152, kDefaults = 1352;
inline constexpr uint32_t kOptionLowNoise = 56, kOptionLowPower = 102, kOptionFullWell = 85;
inline constexpr uint32_t kOptionDemosaic = 18, kOptionToneMapping = 10, kOptionTailLight = 106;
inline constexpr uint64_t kFlagMono = 0x10, kFlagLowNoise = 0x10000000000ull, kFlagFullWell = 0x800;
// Tone-mapping entries in list order and the option's values.
inline constexpr int32_t kToneValues[] = {2, 1, 0};  // logarithmic, polynomial, off
// The entry of an option-10 answer: 0 off, 1 polynomial, anything else logarithmic.
int ToneEntryOf(int32_t value);
}  // namespace misc_group

class CCameraMiscDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  // `astronomy`: the form with high full-well capacity and without tone mapping.
  CCameraMiscDlg(const CameraPaneState* state, bool astronomy);
  const char* GetTemplateName() const override { return "IDD_CAMERAMISC"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { ReloadValues(); }
  void ReloadValues();

 private:
  CameraCalls* Ostrel() const;
  bool ColourOstrel() const;
  bool HasCameraObject() const;
  void OnNegative();
  void OnLowNoise();
  void OnDefaults();
  // Shows a read option in a check box: checked when non-zero; a failed read clears
  // and disables the box.
  void ShowBoxOption(int box, uint32_t option);

  bool astronomy_;
};

class CCameraMiscMicroDlg : public CCameraMiscDlg {
  Q_OBJECT
 public:
  explicit CCameraMiscMicroDlg(const CameraPaneState* state) : CCameraMiscDlg(state, false) {}
};

class CCameraMiscAstroDlg : public CCameraMiscDlg {
  Q_OBJECT
 public:
  explicit CCameraMiscAstroDlg(const CameraPaneState* state) : CCameraMiscDlg(state, true) {}
};

void RegisterMiscDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
