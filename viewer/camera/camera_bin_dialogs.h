// The binning groups of Ostrel cameras: digital binning by the camera's pipeline (a
// factor of 1 to 8, summed or averaged, option 23) and hardware binning by the values
// and methods the sensor lists. Every change goes through the live frame, which also
// tells the engine the new picture size and rescales the measurements.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "camera_base_dialog.h"
#include "camera_calls.h"

namespace kestrix::camera {

class DialogRegistry;

namespace bin_group {
inline constexpr int kMethodList = 1143, kFactorList = 1147;
inline constexpr uint32_t kOptionBinning = 23;
// Option 23: the factor in the low 4 bits, 0x80 for averaging.
inline constexpr int32_t kAverage = 0x80;
// Message 1184 to the live frame: the sensor bins by wParam x lParam.
inline constexpr int kHardwareBinningMessage = 1184;
// Activity that fixes the picture size (recording, stills, broadcasting, stacking,
// stitching), and the bits whose change is looked at.
inline constexpr uint32_t kSizeLockingActivity = 0xE15, kWatchedActivity = 0xE97;

// The horizontal and vertical factors of a camera's value text ("2x2"); none unless
// it is exactly two positive numbers around an 'x'.
std::optional<std::pair<int, int>> ParseBinningValue(std::string_view text);
// The factors of option 23 as the lists show them: factor 1..8 (0 or above 8 shows
// 1) and whether it averages.
struct DigitalBinning {
  int factor;
  bool average;
};
DigitalBinning DecodeDigitalBinning(int32_t value);
// The value of a factor and method; a factor of 1 carries no method.
int32_t EncodeDigitalBinning(int factor, bool average);
}  // namespace bin_group

class CCameraBinDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  CCameraBinDlg(const CameraPaneState* state, bool digital);
  const char* GetTemplateName() const override { return "IDD_CAMERABIN"; }
  void PrepareControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnSettingsLoaded(bool defaults) override;

 private:
  CameraCalls* Ostrel() const;
  QString Shown(const char* cameraText) const;
  void OnDigitalSelect();
  void OnHardwareMethod();
  void OnHardwareValue();
  bool digital_;
};

class CCameraDigitalBinDlg : public CCameraBinDlg {
  Q_OBJECT
 public:
  explicit CCameraDigitalBinDlg(const CameraPaneState* state) : CCameraBinDlg(state, true) {}
};

class CCameraHardwareBinDlg : public CCameraBinDlg {
  Q_OBJECT
 public:
  explicit CCameraHardwareBinDlg(const CameraPaneState* state) : CCameraBinDlg(state, false) {}
};

void RegisterBinningDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
