// The focus hardware of the attached camera as the auto-focus and the focus-and-zoom
// groups reach it, whatever its kind: the focus mode, the focus position and the
// zoom, each by the camera's own call (an Ostrel camera's options, a Varnix camera's
// parameters, an engine device's HIS properties). A value the kind lacks reads
// nothing and is not written.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrix::camera {

class CCameraBaseDlg;

enum class FocusValue { kMode, kPosition, kZoom };

// Focus modes of these groups: 0 manual, 1 auto, 2 once, 3 calibration (or reset).
inline constexpr int32_t kFocusModeManual = 0, kFocusModeAuto = 1, kFocusModeOnce = 2, kFocusModeCalibrate = 3;

class FocusDevice {
 public:
  // Reads the dialog's state at each call; a dialog without a pane reaches nothing.
  explicit FocusDevice(const CCameraBaseDlg& dialog) : dialog_(dialog) {}

  // A failed or impossible read answers nothing.
  std::optional<int32_t> Get(FocusValue value) const;
  // Results are not examined, as the camera reports what it does by its events.
  void Put(FocusValue value, int32_t v) const;

 private:
  const CCameraBaseDlg& dialog_;
};

}  // namespace kestrix::camera
