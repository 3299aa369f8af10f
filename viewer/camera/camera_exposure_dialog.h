// The exposure-and-gain group of an Ostrel or a Varnix camera: automatic exposure
// with its target, the exposure time on the cube-root slider and the gain, each with
// a value button that opens its entry dialog, Defaults and (Ostrel) the
// automatic-exposure options. Values the camera changes by itself come back through
// the Ostrel library's exposure callback as message 1182, and as the Varnix
// parameter events the pane routes here.
#pragma once

#include <QEvent>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "completion_post.h"

class ProfileStore;
class QAbstractButton;
class QLabel;
class QSlider;

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

class CExposureButton;
class DialogRegistry;

// The controls of the exposure-and-gain group's templates.
namespace exposure_group {
inline constexpr int kAutoBox = 1129, kTargetLabel = 1141, kTargetSlider = 1132, kTargetValue = 1139;
inline constexpr int kExpoSlider = 1137, kExpoButton = 1144, kGainSlider = 1142, kGainButton = 1157;
inline constexpr int kDefaults = 1316, kOptions = 1092;
// The program's own moves of a slider, which the dialogs do not take for the user's:
// the range (lower end first, as the exposure scale wants) and the position.
void SetSliderRange(QSlider* slider, int lo, int hi);
void SetSliderPosition(QSlider* slider, int position);
}  // namespace exposure_group

// Message 1182: re-read the values (lParam 0 all, 1 exposure and gain, 2 after a
// power-frequency change).
inline constexpr QEvent::Type kExposureRefreshEvent = QEvent::Type(1182);
class ExposureRefreshEvent : public QEvent {
 public:
  explicit ExposureRefreshEvent(int64_t lparam) : QEvent(kExposureRefreshEvent), lparam(lparam) {}
  int64_t lparam;
};


class CCameraExposureBaseDlg : public CCameraBaseDlg, public ExposureGainDialog, public ParamEventDialog {
  Q_OBJECT
 public:
  explicit CCameraExposureBaseDlg(const CameraPaneState* state);
  ~CCameraExposureBaseDlg() override;

  const char* GetTemplateName() const override { return "IDD_CAMERAEXPOSURE"; }
  void PrepareControls() override;
  void InitControls() override;
  void OnCameraAttached() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnSettingsLoaded(bool defaults) override;

  // From outside (the pane's ApplyExposureAndGain): values outside the ranges are ignored.
  void SetExposureGain(unsigned exposure, unsigned gain) override;
  void RunAutoExposureCommand() override { OnAutoExposure(); }
  // A Varnix camera changed a parameter by itself.
  void OnParamEvent(int id, int value) override;

  // The commands of the controls, as the user gives them.
  void OnAutoExposure();
  void Defaults();
  void Options();
  void EnterExposure();
  void EnterGain();
  void OnSliderMoved(int id, int position);
  void OnSliderReleased(int id);

  uint32_t ExposureTime() const { return expoTime_; }

 protected:
  bool event(QEvent* event) override;

 private:
  CameraCalls* Camera() const;  // kind 1 only
  bool IsVarnix() const;
  bool HasCamera() const;  // either kind
  std::optional<int32_t> GetPara(int32_t id) const;
  void PutPara(int32_t id, int32_t value) const;
  // The target a Varnix camera's target slider sets: the compensation (17) or the
  // target (3); none while the compensation is fixed.
  std::optional<int32_t> TargetParam() const;
  void ShowTarget(int value);
  void UpdateFromVarnix();
  void OnVarnixSliderMoved(int id, int position);
  void ReadRanges();
  void ShowExposureTime();
  void ShowGain(uint16_t gain);
  void ApplyAutoExposureState(bool on);
  void UpdatePolicyEnables();
  void CountdownNotice(uint32_t before);
  uint32_t RealExposure() const;
  void Refresh(int64_t lparam);
  QSlider* Slider(int id) const;
  QAbstractButton* AutoBox() const;

  uint16_t gainMin_ = 0, gainMax_ = 0, gainDefault_ = 0;
  uint32_t expoMin_ = 0, expoMax_ = 0, expoDefault_ = 0;
  uint32_t expoTime_ = 0;
  uint32_t expoShown_ = 0;
  bool aeSuppressed_ = false;
  bool gainDragging_ = false, expoDragging_ = false, targetDragging_ = false;
  bool manualAllowed_ = true;
  CExposureButton* expoButton_ = nullptr;
  CExposureButton* gainButton_ = nullptr;
  AnchorRect expoButtonRect_, gainButtonRect_;  // as the template placed them
  CompletionPost callback_;
  CameraCalls* registeredOn_ = nullptr;
};

class CCameraExposureDlg : public CCameraExposureBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraExposureDlg(const CameraPaneState* state);
};

class CCameraExposureVarnixDlg : public CCameraExposureBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraExposureVarnixDlg(const CameraPaneState* state);
};

// What a Varnix camera's device block says of its exposure controls.
struct VarnixExposureInfo {
  bool hasExposure, hasGain;
  bool aeLocked, aeDefault;        // automatic exposure cannot be switched; its state
  bool hasExpoComp, expoCompFixed;  // compensation instead of a target; not adjustable
  bool aeAfterFlicker;             // switch automatic exposure on after a frequency change
  VarnixParamInfo exposure, gain, target, compensation;
};
VarnixExposureInfo VarnixExposureOf(const VarnixDeviceInfo& device);

// While the stitching (0x400) or focus-stacking (0x800) view is open, automatic
// exposure is switched off as their sections ask ("DisableAutoExpo"), and back on
// when it closes unless the user touched the box meanwhile (`suppressed` remembers
// the switch-off; `onAutoExposure` is the box's command, which clears it).
void ApplyStitchingRule(ProfileStore* profile, uint32_t bits, uint32_t activity, QAbstractButton& box,
                        bool& suppressed, const std::function<void()>& onAutoExposure);

// Registers the exposure forms the program has.
void RegisterExposureDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
