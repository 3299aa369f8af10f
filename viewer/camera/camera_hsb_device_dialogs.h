// The colour-adjustment groups of cameras the Ostrel/Varnix group does not serve:
// hue, saturation, brightness, contrast and gamma of capture devices outside the FBS
// family (the video amplifier, or the HIS properties of separate-property HIS
// devices) and of temperature-only Varnix cameras; saturation, contrast and gamma of
// FBS devices. Value texts are plain integers, gamma included.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "camera_hsb_dialog.h"
#include "varnix_params.h"

namespace kestrix::camera {

class DialogRegistry;

// One quantity of the device group; the table's range and default stand whenever
// the device does not offer the quantity.
struct HsbDeviceQuantity {
  int slider, text;
  int32_t minimum, maximum, def;
  int32_t procAmp;  // the video amplifier's property
  int32_t his;      // the separate-property HIS device's property
  int32_t varnixParam;
  bool colourOnly;
};
inline constexpr std::array<HsbDeviceQuantity, 5> kHsbDeviceQuantities{{
    {1388, 1391, -180, 180, 0, 2, 31, 7, true},
    {1227, 1211, 0, 255, 128, 3, 23, 8, true},
    {1389, 1393, -255, 255, 0, 0, 26, 9, true},
    {1223, 1208, -255, 255, 0, 1, 25, 6, false},
    {1217, 1203, 20, 180, 100, 5, 24, 10, false},
}};

class CCameraHSBUvcDlg : public CCameraBaseDlg, public ParamEventDialog {
  Q_OBJECT
 public:
  explicit CCameraHSBUvcDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAHSB"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnSettingsLoaded(bool) override { ReloadValues(); }
  void OnParamEvent(int id, int value) override;

  void Defaults();
  void OnSliderMoved(int quantity);
  void OnSliderReleased(int quantity);
  bool Available(int quantity) const { return available_[size_t(quantity)] != 0; }
  int32_t StoredDefault(int quantity) const { return def_[size_t(quantity)]; }

 private:
  bool IsDevice() const;  // a capture device outside the FBS family
  bool IsSeparateHis() const;
  bool IsVarnix() const;
  void Probe();
  void ProbeHis();
  void ProbeAmp();
  void RefreshVarnix();
  void EnableSliders();
  void ReloadValues();
  void Show(int quantity, int32_t value);
  void SetRange(int quantity, int32_t minimum, int32_t maximum);
  void Write(int quantity, int32_t value) const;

  HsbVarnixDrags drags_;
  std::array<uint8_t, 5> available_{};
  std::array<int32_t, 5> def_{};
};

// The FBS family's saturation 66, contrast 67 and gamma 72.
struct HsbFbsQuantity {
  int slider, text;
  int32_t property, maximum, def;
};
inline constexpr std::array<HsbFbsQuantity, 3> kHsbFbsQuantities{{
    {1227, 1211, 66, 15, 8},
    {1223, 1208, 67, 15, 8},
    {1217, 1203, 72, 63, 32},
}};

class CCameraHSBFbsDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraHSBFbsDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAHSB"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;

  void Defaults();
  void OnSliderMoved(int quantity);

 private:
  bool IsFbs() const;
  void Read();
  void Show(int quantity, int32_t value);
};

void RegisterDeviceColourAdjustDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
