// The exposure-and-gain group of a DirectShow-class engine device, driven through
// the device's camera control (exposure in whole powers of two of a second, with its
// automatic flag; low-light compensation) and video amplifier (gain), and of the
// Varnix cameras whose variant shows this form (microseconds, parameters 1, 2, 11,
// 17). A one-second timer follows what the engine device changes by itself.
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"

class QAbstractButton;
class QSlider;
class QTimer;

namespace kestrix::camera {

class DialogRegistry;

// The text of a camera-control exposure: "%.3fms" of 2^value seconds.
QString ControlExposureText(int32_t log2Seconds);

class CCameraExposureUvcDlg : public CCameraBaseDlg, public ParamEventDialog {
  Q_OBJECT
 public:
  explicit CCameraExposureUvcDlg(const CameraPaneState* state);

  const char* GetTemplateName() const override { return "IDD_CAMERAEXPOSURE"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnParamEvent(int id, int value) override;

  void OnAutoExposure();
  void OnLowLight();
  void Defaults();
  void OnSliderMoved(int id, int position);
  void OnSliderReleased(int id);
  void OnTimer();
  QTimer* Timer() const { return timer_; }

  int32_t ExposureTime() const { return expoTime_; }

 private:
  bool IsDirectShow() const;
  bool IsVarnix() const;
  void LoadDirectShow();
  void LoadVarnix();
  void ShowLoaded(int32_t gain, bool automatic, bool lowLight);
  void ApplyEnables(bool automatic);
  void ShowExposureTime();
  void ShowGain(int32_t gain);
  void MoveExposureSlider();
  void WriteControlExposure(int32_t value, int32_t flags) const;
  void DisableAll();
  QSlider* Slider(int id) const;
  QAbstractButton* Box(int id) const;

  int32_t gainMin_ = 0, gainMax_ = 0, gainDefault_ = 0;
  int32_t expoMin_ = 0, expoMax_ = 0, expoDefault_ = 0;
  int32_t expoTime_ = 0;  // log2 seconds (engine device) or microseconds (Varnix)
  bool hasExposure_ = false, hasGain_ = false, hasLowLight_ = false;
  bool gainDragging_ = false, expoDragging_ = false, aeSuppressed_ = false;
  QTimer* timer_ = nullptr;
};

void RegisterUvcExposureDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
