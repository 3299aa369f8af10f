// The frame-rate groups of Ostrel cameras: speed levels for a camera without
// frame-rate control, the frame rate in tenths of a frame per second (with the USB
// bandwidth share when the camera offers it) for one with it, and the sensor's
// overclock step, after which the frame-rate group in use re-reads its range. The
// camera holds every value; the dialogs read them back.
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_calls.h"
#include "camera_mode_dialogs.h"

class QSlider;

namespace kestrix::camera {

class DialogRegistry;

namespace framerate_group {
inline constexpr int kSlider = 1409, kBandwidthSlider = 1646;
inline constexpr int kRateText = 1141, kRangeText = 1182, kBandwidthText = 1177, kHigh = 1314, kHelp = 1104;
inline constexpr int kFixedPercent = 1145;
inline constexpr uint32_t kOptionMaxFrameRate = 44, kOptionFrameRate = 45, kOptionBandwidth = 46,
                          kOptionMinFrameRate = 50, kOptionMaxOverclock = 92, kOptionOverclock = 93;
using mode_group::kFlagFrameRateControl;
inline constexpr uint64_t kFlagNoBandwidth = 0x8000000000000000ULL;
}  // namespace framerate_group

class CCameraFrameBaseDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  using CCameraBaseDlg::CCameraBaseDlg;

 protected:
  CameraCalls* Ostrel() const;
  QSlider* Slider(int id) const;
  // Sets a slider without taking it for a move of the user.
  void Place(int id, int minimum, int maximum, int value) const;
  void PlaceValue(int id, int value) const;
};

class CCameraSpeedDlg : public CCameraFrameBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraSpeedDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERASPEED"; }
  void PrepareControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override;

 private:
  CameraCalls* Served() const;
};

// The precise form (bandwidth) and the plain one differ by the bandwidth slider and
// by the model flag that says the camera has no bandwidth control.
class CCameraRateDlg : public CCameraFrameBaseDlg {
  Q_OBJECT
 public:
  CCameraRateDlg(const CameraPaneState* state, bool bandwidth);
  const char* GetTemplateName() const override { return "IDD_CAMERASPEED"; }
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  // Also the answer to message 1130: the range, the rate and the bandwidth again.
  void OnSettingsLoaded(bool) override { ReloadValues(); }
  void ReloadValues();

 private:
  CameraCalls* Served() const;
  int32_t Read(uint32_t option) const;
  bool bandwidth_;
};

class CCameraPreciseDlg : public CCameraRateDlg {
  Q_OBJECT
 public:
  explicit CCameraPreciseDlg(const CameraPaneState* state) : CCameraRateDlg(state, true) {}
};

class CCameraFramerateDlg : public CCameraRateDlg {
  Q_OBJECT
 public:
  explicit CCameraFramerateDlg(const CameraPaneState* state) : CCameraRateDlg(state, false) {}
};

class CCameraOverclockDlg : public CCameraFrameBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraOverclockDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAOVERCLOCK"; }
  void PrepareControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override;
};

void RegisterFrameRateDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
