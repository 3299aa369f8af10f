// The black-balance group of Ostrel cameras: the red, green and blue offsets of a
// colour camera, or one offset for all three of a monochrome camera, with the
// camera's one-shot black balance (finishing on the library's thread, message 1027)
// and a slider range that follows the raw data's bit depth (message 1129 when the
// pixel format changed).
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_wb_dialogs.h"
#include "completion_post.h"

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

class DialogRegistry;

namespace abb_group {
inline constexpr int kBalance = 1566, kAbbDefaults = 1568;
// The sliders and value texts are those of the gain white balance.
using wb_group::kBlueSlider, wb_group::kBlueValue, wb_group::kGreenSlider, wb_group::kGreenValue,
    wb_group::kRedSlider, wb_group::kRedValue;
}  // namespace abb_group

// The slider maximum for a camera's raw data: 255 unless the current raw format has
// more than 8 bits (`deep`), then by the model's deepest depth.
int BlackBalanceMaximum(bool deep, uint32_t maxBitDepth);

class CCameraAbbBaseDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  CCameraAbbBaseDlg(const CameraPaneState* state, bool colourForm);
  ~CCameraAbbBaseDlg() override;
  const char* GetTemplateName() const override { return "IDD_CAMERAABB"; }
  void PrepareControls() override;
  void InitControls() override;
  void OnCameraAttached() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { UpdateFromCamera(); }

  void BlackBalance();
  void Defaults();
  void OnSliderMoved(int id);
  int Maximum() const { return maximum_; }

 protected:
  bool event(QEvent* event) override;

 private:
  CameraCalls* Ostrel() const;
  bool FormMatches() const { return colourForm_ == (isColor() != 0); }
  void ShowOffsets(const uint16_t offsets[3]);
  void ReadOffsets();

  const bool colourForm_;
  int maximum_ = 255;
  CompletionPost completion_;
};

class CCameraAbbRgbDlg : public CCameraAbbBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraAbbRgbDlg(const CameraPaneState* state) : CCameraAbbBaseDlg(state, true) {}
};

class CCameraAbbMonoDlg : public CCameraAbbBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraAbbMonoDlg(const CameraPaneState* state) : CCameraAbbBaseDlg(state, false) {}
};

void RegisterBlackBalanceDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
