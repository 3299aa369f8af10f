// Slider groups of Ostrel cameras for sensor-side corrections, each through camera
// options: the correlated double sampling level (110), the dead and hot pixel
// thresholds of the on-the-fly defect correction (86) and the K, B and threshold of
// the sensor's HDR merge (87, 88). The settings live in the camera; every slider
// move is written at once.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "camera_base_dialog.h"

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

class DialogRegistry;

namespace sensor_corrections {
inline constexpr int kSlider = 1409, kSecondSlider = 1646, kThresholdSlider = 1729;
inline constexpr int kCdsValue = 1552, kCdsLow = 1141, kCdsHigh = 1698;
inline constexpr int kFirstText = 1141, kSecondText = 1177, kThresholdText = 1182;
inline constexpr int kDisable = 1092, kDefaults = 1101, kHdrDefaults = 1092;
inline constexpr uint32_t kOptionCds = 110, kOptionDefect = 86, kOptionHdrKb = 87, kOptionHdrThreshold = 88;
// 90 and 90: the defect correction's default thresholds.
inline constexpr int32_t kDefectDefault = 0x5A005A;
// Written to either HDR option, the model's default comes back.
inline constexpr int32_t kModelDefault = int32_t(0xFFFFFFFF);
// The word with one 16-bit half replaced.
uint32_t WithUpperHalf(uint32_t word, uint16_t half);
uint32_t WithLowerHalf(uint32_t word, uint16_t half);
}  // namespace sensor_corrections

// Shared by the three: the Ostrel camera's calls when one with an engine handle is
// attached.
class CCameraSensorOptionDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  using CCameraBaseDlg::CCameraBaseDlg;

 protected:
  CameraCalls* Ostrel() const;
  void SetSlider(int id, int value);
  int SliderValue(int id) const;
  void EnableAll(std::initializer_list<int> ids, bool on);
  void ConnectSlider(int id, void (CCameraSensorOptionDlg::*moved)(int id));
  bool showing_ = false;  // positions are being shown, not chosen
};

class CCameraCdsDlg : public CCameraSensorOptionDlg {
  Q_OBJECT
 public:
  explicit CCameraCdsDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERACDS"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override { ReloadValues(); }
  void OnSettingsLoaded(bool) override { ReloadValues(); }
  void ReloadValues();

 private:
  void Moved(int id);
  void Show(int level);
};

class CCameraDynamicDefectDlg : public CCameraSensorOptionDlg {
  Q_OBJECT
 public:
  explicit CCameraDynamicDefectDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERADYNAMIC_DEFECT"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { ReloadValues(); }
  void ReloadValues();

 private:
  void Moved(int id);
  void Show(uint32_t word);
};

class CCameraHdrDlg : public CCameraSensorOptionDlg {
  Q_OBJECT
 public:
  explicit CCameraHdrDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_HDR"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { ReloadValues(); }
  void ReloadValues();

 private:
  void Moved(int id);
};

void RegisterSensorCorrectionDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
