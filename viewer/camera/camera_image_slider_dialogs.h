// Picture-pipeline sliders of Ostrel cameras: the black level in the scale of the
// pixel format, unsharp-mask sharpening (strength, radius and threshold packed in one
// option) and noise reduction. The camera holds every value: each move is written at
// once and each refresh reads it back.
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_calls.h"

class QSlider;

namespace kestrix::camera {

class DialogRegistry;

namespace image_slider_group {
inline constexpr int kSlider = 1409, kRadiusSlider = 1646, kThresholdSlider = 1729;
inline constexpr int kStrengthText = 1141, kRadiusText = 1177, kThresholdText = 1182, kDefaults = 1352;
inline constexpr int kValueText = 1552, kMinText = 1141, kMaxText = 1698;
inline constexpr uint32_t kOptionSharpening = 30, kOptionDenoise = 53;
inline constexpr uint32_t kOptionBlackLevel = 21, kOptionBitDepth = 6, kOptionPixelFormat = 26;
// Model flags of a depth above 8 bits.
inline constexpr uint64_t kHighDepthFlags = 0xA000020000F000ull;
// The black level's most: 31 at 8 bits, 31 x 2^(bits - 8) at 10, 11, 12, 14 and 16.
int32_t BlackLevelMaximum(int bits);
// The most a move writes: by the model's deepest flag while option 6 holds a high
// depth (`highDepth`), else 31.
int32_t BlackLevelCap(uint64_t modelFlags, bool highDepth);
// Strength 0, radius 2, threshold 0.
inline constexpr int32_t kSharpeningDefaults = 0x20000;
// Strength in bits 0-15, radius in 16-23, threshold in 24-31.
constexpr int32_t PackSharpening(uint32_t strength, uint32_t radius, uint32_t threshold) {
  return int32_t((threshold & 0xFFu) << 24 | (radius & 0xFFu) << 16 | (strength & 0xFFFFu));
}
}  // namespace image_slider_group

class CCameraImageSliderBaseDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  using CCameraBaseDlg::CCameraBaseDlg;
  void OnSettingsLoaded(bool) override { UpdateFromCamera(); }

 protected:
  CameraCalls* Ostrel() const;
  QSlider* Slider(int id) const;
  // Sets a slider without taking it for a move of the user.
  void PlaceValue(int id, int value) const;
  void ShowNumber(int id, uint32_t value) const;
};

class CCameraBlackLevelDlg : public CCameraImageSliderBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraBlackLevelDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERABLACKLEVEL"; }
  void PrepareControls() override;
  void UpdateFromCamera() override;

 protected:
  // Message 1129: the pixel format changed, and the scale with it.
  bool event(QEvent* event) override;

 private:
  void Write(int position);
};

class CCameraUsmDlg : public CCameraImageSliderBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraUsmDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAUSM"; }
  void PrepareControls() override;
  void UpdateFromCamera() override;

 private:
  void Write();
};

class CCameraNrDlg : public CCameraImageSliderBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraNrDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERANR"; }
  void PrepareControls() override;
  void UpdateFromCamera() override;
};

void RegisterImageSliderDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
