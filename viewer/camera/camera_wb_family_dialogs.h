// The white-balance groups of capture devices of the engine's families: the FBS
// family and HIS devices with both gains packed into one property (red and blue),
// HIS devices with separate red, green and blue properties, and the SAM family.
// Each offers "Global Auto", "Manual" and "ROI" (automatic over the area the live
// view shows); polls follow a device that balances by itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"

class QTimer;

namespace kestrix::camera {

class DialogRegistry;

namespace wb_family {
inline constexpr int kGlobalAuto = 1162, kManual = 1461, kRoi = 1463, kWhiteBalance = 1158, kDefaults = 1164;
// Device modes: 0 manual, 1 automatic over the frame, 2 over the area, 3 once over
// the area (SAM only).
inline constexpr int32_t kModeManual = 0, kModeAuto = 1, kModeArea = 2, kModeAreaOnce = 3;
inline constexpr int32_t kFbsMode = 8, kFbsRed = 69, kFbsBlue = 71;
inline constexpr int32_t kHisPacked = 14, kHisMode = 16, kHisRed = 28, kHisGreen = 29, kHisBlue = 30;
inline constexpr int32_t kSamMode = 13, kSamRed = 18, kSamGreen = 19, kSamBlue = 20;
// Property 14: red in the low byte, blue in the high byte.
constexpr int32_t PackGains(int32_t red, int32_t blue) { return (blue & 0xFF) << 8 | (red & 0xFF); }

// The three mode radios, shared with the Varnix cameras' three-mode form. Every
// template these run on has all three (1373, 1607, 1647); the Varnix gain forms
// without radios (1375, 1376) must not call them.
void ConnectModeRadios(CCameraBaseDlg& dlg, const std::function<void(int32_t)>& onMode);
void EnableModeRadios(const QWidget& dlg, bool on);
// Checks the radio of `mode`; a mode without one leaves none checked.
void CheckMode(const QWidget& dlg, int32_t mode);
// The mode of the checked radio, or `none` when none is.
int32_t CheckedMode(const QWidget& dlg, int32_t none);
}  // namespace wb_family

// The FBS and HIS forms; the three-gain form is told by its template (1607).
class CCameraWBFbsHisBaseDlg : public CCameraBaseDlg, public PaneEventDialog {
  Q_OBJECT
 public:
  // Template 1607 is the three-gain form.
  CCameraWBFbsHisBaseDlg(const CameraPaneState* state, int templateId);
  const char* GetTemplateName() const override { return "IDD_CAMERAWB"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { ReloadValues(); }
  void OnPaneLayoutChanged() override { Poll(); }
  // The device's gains on the sliders where they changed (after the live view sent
  // a new white-balance area, and on the poll).
  void ReadGains();
  void ReadWbGains() override { ReadGains(); }

  void OnMode(int32_t mode);
  void OnWhiteBalance();
  void Defaults();
  void OnSliderMoved(int gain);  // 0 red, 1 green, 2 blue
  void OnSliderReleased(int gain);
  // Timer 2 (once, 250 ms after creation) hands over to timer 1 (every second).
  void OnStartTimer();
  void OnTimer() { Poll(); }
  QTimer* StartTimer() const { return startTimer_; }
  QTimer* PollTimer() const { return pollTimer_; }

 private:
  enum class Form : uint8_t { kNone, kFbs, kHisTwo, kHisThree, kHisOther };
  Form FormOf() const;
  bool IsHis(Form f) const { return f == Form::kHisTwo || f == Form::kHisThree || f == Form::kHisOther; }
  void ReloadValues();
  void Poll();
  void Show(int gain, int32_t value);
  void SetRanges();
  void EnableForMode(int32_t mode);
  void WriteGain(int gain) const;
  void PostRegionState() const;

  bool threeGains_;
  std::array<int32_t, 3> gain_{18, 18, 18};  // red, green, blue
  std::array<int32_t, 3> minimum_{}, maximum_{}, default_{18, 18, 18};
  int32_t defaultMode_ = 1;
  QTimer* startTimer_ = nullptr;
  QTimer* pollTimer_ = nullptr;
};

// Two gains (template 1373): the FBS family and packed-gain HIS devices.
class CCameraWBFbsNxpDlg : public CCameraWBFbsHisBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraWBFbsNxpDlg(const CameraPaneState* state);
};

// Three gains (template 1607): HIS devices with separate properties.
class CCameraWBHisDlg : public CCameraWBFbsHisBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraWBHisDlg(const CameraPaneState* state);
};

// The SAM family (template 1647); the device's white-balance notice re-reads it.
class CCameraWBSamDlg : public CCameraBaseDlg, public DeviceRefreshDialog {
  Q_OBJECT
 public:
  explicit CCameraWBSamDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAWB"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void RefreshFromDevice() override { ReadGains(); }
  void ReadGains();

  void OnMode(int32_t mode);
  void OnWhiteBalance();
  void Defaults();
  void OnSliderMoved(int gain);
  void OnTimer();
  QTimer* PollTimer() const { return pollTimer_; }

 private:
  bool IsSam() const;
  void Show(int gain, int32_t value);
  void EnableForMode(int32_t mode);
  void PostRegionState() const;

  std::array<int32_t, 3> gain_{128, 64, 128};  // red, green, blue
  QTimer* pollTimer_ = nullptr;
};

void RegisterFamilyWhiteBalanceDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
