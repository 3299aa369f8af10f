// The white-balance group of cameras whose white balance is one colour temperature
// with an automatic switch: plain engine devices (the video amplifier's white
// balance, property 7) and temperature-only Varnix cameras (parameters 4 and 12).
// A one-second poll keeps the switch and slider in step with a device that balances
// by itself.
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "varnix_params.h"

class QTimer;

namespace kestrix::camera {

class DialogRegistry;

class CCameraWBUvcDlg : public CCameraBaseDlg, public UserChangeMark {
  Q_OBJECT
 public:
  explicit CCameraWBUvcDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAWB"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  bool UserChanging() const override { return drag_.Dragging(); }

  void OnAutoWhiteBalance();
  void Defaults();
  void OnSliderMoved(int position);
  void OnSliderReleased();
  // Timer 1 (every second).
  void OnTimer();
  QTimer* Timer() const { return timer_; }
  int32_t Capabilities() const { return caps_; }

 private:
  bool IsPlainDevice() const;
  bool IsTempOnlyVarnix() const;
  void RefreshDevice();
  void RefreshVarnix();
  void Follow();
  void Show(int32_t value);
  bool AutoChecked() const;

  int32_t caps_ = 0;  // the device property's flags: 1 automatic, 2 manual
  VarnixDragFlag drag_;
  QTimer* timer_ = nullptr;
};

void RegisterUvcWhiteBalanceDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
