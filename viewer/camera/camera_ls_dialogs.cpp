/*
 * Turns a click on one of three radios into the value a given device family stores, and turns that
 * value back into a checked radio. Clicks run through Choose, which writes to the device and may
 * post a refresh to the linked exposure dialog; reads end in ShowCode. The base class holds the
 * radios and the notice, while the two derived classes pick the device interface from the camera
 * kind and family flags. Both directions must use the same branch order, or a written value would
 * be read back through another interface.
 */
#include "camera_ls_dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>

#include "camera_calls.h"
#include "camera_exposure_dialog.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "varnix_params.h"
#include "video_amp.h"
#include "vgrab/camera_control.h"

namespace kestrix::camera {

using namespace ls_group;

// Every value other than 0 and 1 becomes DC, so a device reporting 7 shows DC. The numbers cross
// over: 0 on the device is code 1 (50 Hz), and 1 is code 0 (60 Hz).
int32_t ls_group::CodeOfFbs(int32_t value) { return value == 0 ? kCode50 : value == 1 ? kCode60 : kCodeDc; }
int32_t ls_group::FbsOfCode(int32_t code) { return code == kCode50 ? 0 : code == kCode60 ? 1 : 2; }
// Unlike the FBS mapping this one can fail: 3 gives no code instead of passing for DC.
std::optional<int32_t> ls_group::CodeOfAmplifier(int32_t value) {
  switch (value) {
    case 1: return kCode50;
    case 2: return kCode60;
    case 0: return kCodeDc;
    default: return std::nullopt;
  }
}
int32_t ls_group::AmplifierOfCode(int32_t code) { return code == kCode50 ? 1 : code == kCode60 ? 2 : 0; }

namespace {

constexpr struct {
  int radio;
  int32_t code;
} kRadios[] = {{k50Hz, kCode50}, {k60Hz, kCode60}, {kDc, kCodeDc}};

}  // namespace

void CCameraLsBaseDlg::PrepareControls() {
  for (const auto& r : kRadios) {
    const int32_t code = r.code;
    // The signal is clicked, not toggled: setChecked in ShowCode does not emit it, so showing a
    // value never writes it back to the device.
    connect(Control<QAbstractButton>(*this, r.radio), &QAbstractButton::clicked, this, [this, code] { Choose(code); });
  }
}

// A code that matches no radio enables all three and leaves the check mark where it was.
void CCameraLsBaseDlg::ShowCode(std::optional<int32_t> code) {
  for (const auto& r : kRadios) {
    auto* radio = Control<QAbstractButton>(*this, r.radio);
    radio->setEnabled(code.has_value());
    if (code && *code == r.code) radio->setChecked(true);
  }
}

void CCameraLsBaseDlg::NotifyExposure(int64_t lparam) const {
  // The event is posted, so the exposure dialog re-reads from the event loop after the current
  // handler has returned. The QPointer becomes null if that dialog is destroyed first.
  if (exposure_ != nullptr && exposure_->HasWindow())
    QCoreApplication::postEvent(exposure_, new ExposureRefreshEvent(lparam));
}

// ---- Ostrel cameras ----

CCameraLsDlg::CCameraLsDlg(const CameraPaneState* state) : CCameraLsBaseDlg(state) { AddAnchor(kText, kAnchorStretch); }

void CCameraLsDlg::PrepareControls() {
  CCameraLsBaseDlg::PrepareControls();
  Control<QLabel>(*this, kText)->setText(QStringLiteral(
      "The anti-flicker function can remove side-effects that caused by the power-frequency of illumination used "
      "during imaging, including the flicker-bar exhibited by rolling shutter sensor, and blinking issue for global "
      "shutter sensor. Exposure time will be limited only to multiples of 10ms for 50HZ, and multiples of "
      "(1000/120) ms for 60HZ."));
}

void CCameraLsDlg::UpdateFromCamera() {
  CameraCalls* cam = owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls()
                                                                                          : nullptr;
  int32_t code = kCodeDc;
  // Only a plain success counts: 1 (unchanged) says nothing of the camera's value.
  ShowCode(cam != nullptr && cam->get_HZ(&code) == 0 ? std::optional<int32_t>(code) : std::nullopt);
}

void CCameraLsDlg::Choose(int32_t code) {
  CameraCalls* cam = owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls()
                                                                                          : nullptr;
  if (cam == nullptr) return;
  cam->put_HZ(code);
  NotifyExposure(1);
}

// ---- Varnix cameras and engine devices ----

bool CCameraLsUvcDlg::IsVarnix() const { return owner() != nullptr && kind() == kVarnixCamera && camera() != nullptr; }
bool CCameraLsUvcDlg::IsEngine() const { return owner() != nullptr && kind() == kEngineDevice && engineHandle() != 0; }

// Call it only when IsEngine() holds, since owner() is used unchecked. A missing FBS or HIS value
// falls back to DC; the amplifier branch alone can return no code.
std::optional<int32_t> CCameraLsUvcDlg::ReadEngine() const {
  const EngineCalls engine = owner()->Engine();
  if (familyFlags() & kFamilyFbs) return CodeOfFbs(engine.GetFbs(kFbsPowerLine).value_or(2));
  if (familyFlags() & kFamilyHisExtended) return engine.GetHis(kHisPowerLine).value_or(kCodeDc);
  const VideoAmp amp(engine);
  // A device without a range for this property has nothing to choose, and the empty result
  // disables the radios.
  if (!amp.GetRange(vgrab::kProcAmpPowerLine)) return std::nullopt;
  const std::optional<EngineControl::Value> v = amp.Get(vgrab::kProcAmpPowerLine);
  return v ? CodeOfAmplifier(v->value) : std::nullopt;
}

void CCameraLsUvcDlg::UpdateFromCamera() {
  std::optional<int32_t> code;
  if (IsVarnix()) {
    // A property that is not adjustable leaves the code empty, so the radios are disabled,
    // matching the early return in Choose.
    if (VarnixAdjustable(varnixInfo(), kVarnixPowerFrequency))
      code = owner()->Varnix().GetPara(camera(), kVarnixPowerFrequency);
  } else if (IsEngine()) {
    code = ReadEngine();
  }
  ShowCode(code);
}

void CCameraLsUvcDlg::OnActivityChanged(bool, uint32_t bits) {
  // The source restarted or the engine's property dialog closed; a failed read keeps
  // what is shown.
  if (!IsEngine() || !(bits & 0x22)) return;
  // An empty result must not reach ShowCode here, because it would disable the radios.
  if (const std::optional<int32_t> code = ReadEngine()) ShowCode(code);
}

void CCameraLsUvcDlg::OnSettingsLoaded(bool) {
  if (IsEngine() && (familyFlags() & kFamilyHisExtended)) UpdateFromCamera();
}

void CCameraLsUvcDlg::OnParamEvent(int id, int value) {
  // The value is used as a code without conversion, just as Choose writes it for these cameras.
  if (IsVarnix() && id == kVarnixPowerFrequency) ShowCode(value);
}

void CCameraLsUvcDlg::Choose(int32_t code) {
  if (IsVarnix()) {
    if (!VarnixAdjustable(varnixInfo(), kVarnixPowerFrequency)) return;
    owner()->Varnix().PutPara(camera(), kVarnixPowerFrequency, code);
    if (varnixInfo().flags & kVarnixFlickerNotice) NotifyExposure(2);
    return;
  }
  if (!IsEngine()) return;
  const EngineCalls engine = owner()->Engine();
  if (familyFlags() & kFamilyFbs) {
    engine.PutFbs(kFbsPowerLine, FbsOfCode(code));
  } else if (familyFlags() & kFamilyHisExtended) {
    engine.PutHis(kHisPowerLine, code);
  } else {
    VideoAmp(engine).Set(vgrab::kProcAmpPowerLine, AmplifierOfCode(code), vgrab::kControlManual);
  }
  // This test is separate from the write branches, so the notice depends on the flag and not on
  // which interface was written.
  if (familyFlags() & kFamilyHisAbove10) NotifyExposure(1);
}

void RegisterPowerFrequencyDialogs(DialogRegistry& registry) {
  registry.Register("CCameraLsDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraLsDlg>(s); });
  registry.Register("CCameraLsUvcDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraLsUvcDlg>(s); });
}

}  // namespace kestrix::camera
