// The white-balance group of Ostrel cameras (colour temperature and tint, or the
// three gains when the program balances by gains) and of Varnix cameras whose white
// balance is a temperature and a tint (a one-shot button or an automatic switch).
// The one-shot balances finish on the camera library's thread, which reaches the
// dialog only through its completion record (1025 temperature and tint, 1026 gains).
#pragma once

#include <QEvent>

#include <cstdint>
#include <optional>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "completion_post.h"
#include "varnix_params.h"

class QAbstractButton;
class QSlider;

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

class DialogRegistry;

namespace wb_group {
inline constexpr int kContinuous = 1059, kTempSlider = 1170, kTempValue = 1180, kTintSlider = 1183,
                     kTintValue = 1188, kOnce = 1158, kDefaults = 1164, kOptions = 1092, kAutoBox = 1347;
inline constexpr int kRedSlider = 1451, kGreenSlider = 1452, kBlueSlider = 1453;
inline constexpr int kRedValue = 1454, kGreenValue = 1455, kBlueValue = 1456;
inline constexpr int kGainSliders[3] = {kRedSlider, kGreenSlider, kBlueSlider};
inline constexpr int kGainValues[3] = {kRedValue, kGreenValue, kBlueValue};
inline constexpr int32_t kTempDefault = 6503, kTintDefault = 1000;
inline constexpr int32_t kTempMin = 2000, kTempMax = 15000, kTintMin = 200, kTintMax = 2500;
inline constexpr int32_t kGainMin = -127, kGainMax = 127;
inline constexpr uint32_t kOptionAwbContinuous = 108;
// The continuous interval the profile keeps ("CameraWB"/"AwbContinous", 1000 ms
// unless stored), bounded to what the camera takes.
uint32_t ProfileAwbInterval(const CCameraBaseDlg& dlg);
// A slider and its value text moved by the program, not by the user.
void ShowSliderValue(const QWidget& dlg, int slider, int text, int value);
}  // namespace wb_group

// What the three temperature-and-tint forms share: enabling by camera kind, the
// sliders, Defaults, the Varnix dragging rule and events 4 and 5.
class CCameraWBBaseDlg : public CCameraBaseDlg, public ParamEventDialog, public PaneEventDialog {
  Q_OBJECT
 public:
  explicit CCameraWBBaseDlg(const CameraPaneState* state);
  ~CCameraWBBaseDlg() override;

  const char* GetTemplateName() const override { return "IDD_CAMERAWB"; }
  void PrepareControls() override;
  void InitControls() override;
  void OnCameraAttached() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { ReloadValues(); }
  void OnParamEvent(int id, int value) override;
  // The camera reported a new temperature and tint (its event 2).
  void RefreshTempTint() override;

  // The commands, as the user gives them.
  void Defaults();
  void Once();
  void OnSliderMoved(int id);
  void OnSliderReleased(int id);

  bool Adjustable() const { return adjustable_; }

 protected:
  bool event(QEvent* event) override;
  // The form's own enabling after the shared one, and its reading after the values.
  virtual void EnableForm() {}
  virtual void ReloadForm() {}
  CameraCalls* Ostrel() const;  // an Ostrel camera's calls, or null
  bool IsVarnix() const;        // a Varnix camera is attached
  bool HasColourCamera() const { return (Ostrel() != nullptr || IsVarnix()) && isColor() != 0; }
  uint32_t VarnixFlags() const { return varnixInfo().flags; }
  std::optional<int32_t> GetPara(int32_t id) const;
  void PutPara(int32_t id, int32_t value) const;
  QAbstractButton* Button(int id) const;
  void ReloadValues();

 private:
  void ShowTemp(int value);
  void ShowTint(int value);

  VarnixDragFlag tempDrag_, tintDrag_;
  bool adjustable_ = true;
  CompletionPost completion_;
};

// Ostrel cameras in temperature/tint mode: the one-shot balance, the continuous mode
// and its interval.
class CCameraWBTemptintDlg : public CCameraWBBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraWBTemptintDlg(const CameraPaneState* state);
  void PrepareControls() override;
  void RelayoutAnchors() override;

  void OnContinuous();
  void Options();

 protected:
  void EnableForm() override;
};

// Varnix cameras: "White Balance" runs the camera's one-shot balance.
class CCameraNetOnceWBDlg : public CCameraWBBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraNetOnceWBDlg(const CameraPaneState* state);

 protected:
  void EnableForm() override;
};

// Varnix cameras whose automatic white balance is a switch (flag 0x10).
class CCameraNetCheckWBDlg : public CCameraWBBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraNetCheckWBDlg(const CameraPaneState* state);
  void PrepareControls() override;
  void OnAutoWhiteBalance();

 protected:
  void EnableForm() override;
  void ReloadForm() override;
};

// Ostrel cameras in gain mode: three gains, the one-shot gain initialisation, the
// continuous mode and its interval.
class CCameraWBRgbgainDlg : public CCameraBaseDlg, public PaneEventDialog {
  Q_OBJECT
 public:
  explicit CCameraWBRgbgainDlg(const CameraPaneState* state);
  ~CCameraWBRgbgainDlg() override;
  const char* GetTemplateName() const override { return "IDD_CAMERAWB"; }
  void PrepareControls() override;
  void InitControls() override;
  void OnCameraAttached() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { ReloadValues(); }
  void RelayoutAnchors() override;
  // The camera's gains on the sliders (its event 6, and after the one-shot).
  void ReadGains();
  void RefreshWbGains() override { ReadGains(); }
  void ReadWbGains() override { ReadGains(); }

  void Defaults();
  void Once();
  void OnContinuous();
  void Options();
  void OnSliderMoved(int id);

 protected:
  bool event(QEvent* event) override;

 private:
  CameraCalls* Ostrel() const;
  void ReloadValues();
  void ShowGains(const int32_t gain[3]);

  CompletionPost completion_;
};

// The continuous mode and its interval, shared by the Ostrel forms.
void SwitchAwbContinuous(CCameraBaseDlg& dlg, CameraCalls& cam, bool on);
void EditAwbInterval(CCameraBaseDlg& dlg, CameraCalls& cam, bool continuous);
// The three buttons of the Ostrel forms share the width gained since creation.
void RelayoutThirds(CCameraBaseDlg& dlg);

void RegisterWhiteBalanceDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
