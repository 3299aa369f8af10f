// The white-balance groups of Varnix cameras balanced by red, green and blue gains
// (parameters 19, 20, 21; flag 0x40): with a one-shot "White Balance", with an
// automatic switch (flag 0x10), or with the three modes of parameter 12 (flag
// 0x800: manual, over the frame, over the area the live view shows). A slider the
// user drags shows no camera events for its gain and reads the camera on release.
#pragma once

#include <array>
#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "varnix_params.h"

namespace kestrix::camera {

class DialogRegistry;

class CCameraNetGainWBDlg : public CCameraBaseDlg, public ParamEventDialog {
  Q_OBJECT
 public:
  explicit CCameraNetGainWBDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAWB"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnParamEvent(int id, int value) override;

  void Defaults();
  void OnSliderMoved(int gain);  // 0 red, 1 green, 2 blue
  void OnSliderReleased(int gain);
  bool GainAdjustable(int gain) const { return adjustable_[size_t(gain)]; }

 protected:
  // The form's own enabling after the shared refresh.
  virtual void EnableForm() {}
  // Only the three-mode form has the mode radios; the others see flag 0x800 too
  // (the automatic switch wins when a camera has both).
  virtual bool HasModeRadios() const { return false; }
  bool HasGainCamera() const;  // a Varnix camera balanced by gains
  bool AnyGainAdjustable() const;
  bool BalanceAdjustable() const { return VarnixAdjustable(varnixInfo(), kVarnixAutoWhiteBalance); }
  // Each slider enabled when its gain is adjustable and `mode` is manual.
  void EnableForMode(int32_t mode);
  void PostRegionState() const;

 private:
  void Show(int gain, int32_t value);

  std::array<VarnixDragFlag, 3> drag_{};
  std::array<bool, 3> adjustable_{};
};

// "White Balance" runs the camera's one-shot balance (template 1375).
class CCameraNetOnceGainWBDlg : public CCameraNetGainWBDlg {
  Q_OBJECT
 public:
  explicit CCameraNetOnceGainWBDlg(const CameraPaneState* state);
  void PrepareControls() override;
  void OnWhiteBalance();

 protected:
  void EnableForm() override;
};

// "Auto White Balance" switches the camera's automatic balance (template 1376).
class CCameraNetCheckGainWBDlg : public CCameraNetGainWBDlg {
  Q_OBJECT
 public:
  explicit CCameraNetCheckGainWBDlg(const CameraPaneState* state);
  void PrepareControls() override;
  void OnAutoWhiteBalance();

 protected:
  void EnableForm() override;
};

// "Global Auto", "Manual" and "ROI" (template 1607).
class CCameraNetHisWBDlg : public CCameraNetGainWBDlg {
  Q_OBJECT
 public:
  explicit CCameraNetHisWBDlg(const CameraPaneState* state);
  void PrepareControls() override;
  void OnMode(int32_t mode);

 protected:
  void EnableForm() override;
  bool HasModeRadios() const override { return true; }
};

void RegisterNetGainWhiteBalanceDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
