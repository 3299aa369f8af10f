// The colour-adjustment group of Ostrel cameras and of Varnix cameras other than
// temperature-only ones: hue, saturation and brightness (colour cameras), contrast
// and gamma, each a slider with its value text (gamma as value / 100, "1.00").
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "varnix_params.h"

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

class DialogRegistry;

// One quantity of the group.
struct HsbQuantity {
  int slider, text;
  int32_t minimum, maximum, def;  // the Ostrel camera's
  int32_t varnixParam;
  bool colourOnly;
};
// Hue, saturation, brightness, contrast, gamma, in the order Defaults sends them.
inline constexpr int kHsbHue = 0, kHsbSaturation = 1, kHsbBrightness = 2, kHsbContrast = 3, kHsbGamma = 4;
inline constexpr std::array<HsbQuantity, 5> kHsbQuantities{{
    {1388, 1391, -180, 180, 0, 7, true},
    {1227, 1211, 0, 255, 128, 8, true},
    {1389, 1393, -255, 255, 0, 9, true},
    {1223, 1208, -255, 255, 0, 6, false},
    {1217, 1203, 20, 180, 100, 10, false},
}};
inline constexpr int kHsbDefaults = 1024;
// The gamma's value text: "%.2f" of value / 100.
QString GammaText(int32_t value);

// The dragging flags of the five sliders of a Varnix camera (parameters as in
// kHsbQuantities), shared by the Varnix forms of the colour-adjustment groups.
class HsbVarnixDrags {
 public:
  void Begin(int quantity) { drag_[size_t(quantity)].Begin(); }
  // Released on a camera that is not a Varnix camera.
  void Clear(int quantity) { drag_[size_t(quantity)] = VarnixDragFlag(); }
  // Released on a Varnix camera: the value to show, read back when the parameter is
  // adjustable; otherwise the flag is only cleared.
  std::optional<int32_t> Release(int quantity, const VarnixDeviceInfo& info, const VarnixCalls& calls, void* camera);
  // The quantity a camera event for parameter `id` shows, unless that slider is dragged.
  std::optional<int> EventQuantity(int id) const;

 private:
  std::array<VarnixDragFlag, 5> drag_{};
};

class CCameraHSBDlg : public CCameraBaseDlg, public ParamEventDialog {
  Q_OBJECT
 public:
  explicit CCameraHSBDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAHSB"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { ReloadValues(); }
  void OnParamEvent(int id, int value) override;

  void Defaults();
  void OnSliderMoved(int quantity);
  void OnSliderReleased(int quantity);

 private:
  CameraCalls* Ostrel() const;
  bool IsVarnix() const;
  void ReloadValues();
  void Show(int quantity, int32_t value);
  std::optional<int32_t> Read(int quantity) const;
  void Write(int quantity, int32_t value) const;

  HsbVarnixDrags drags_;
};

void RegisterColourAdjustDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
