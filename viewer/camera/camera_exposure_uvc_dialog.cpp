/*
 * Shows and sets exposure, gain and low-light compensation on one form for two kinds of device,
 * and the pair IsDirectShow and IsVarnix picks the path at the start of nearly every operation.
 * UpdateFromCamera loads ranges and values into the members, and both loaders end in ShowLoaded,
 * which fills and enables the controls. User actions then write straight to the device. Changes
 * made by the device come back through a polling timer for the engine device and through
 * OnParamEvent for Varnix. The shared expoTime_ changes its unit with the path, so it has to be
 * read together with the kind of device.
 */
#include "camera_exposure_uvc_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <cmath>

#include "camera_exposure_dialog.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "engine_calls.h"
#include "exposure_slider_scale.h"
#include "varnix_calls.h"
#include "vgrab/camera_control.h"

namespace kestrix::camera {

namespace {

using namespace exposure_group;
constexpr int kLowLight = 1411;
constexpr int32_t kLowLightProperty = 19;  // of the camera control
// The exposure and gain readouts are left out because they are plain labels on this form and take
// no input.
constexpr int kUvcControls[] = {kAutoBox, kDefaults, kExpoSlider, kGainSlider, kLowLight};

}  // namespace

QString ControlExposureText(int32_t log2Seconds) {
  // The control counts in powers of two, so -5 means 2^-5 = 0.03125 s and gives "31.250ms", while
  // 0 gives "1000.000ms".
  return QString::asprintf("%.3fms", std::exp2(double(log2Seconds)) * 1000.0);
}

CCameraExposureUvcDlg::CCameraExposureUvcDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(1316, kAnchorCentre);
  AddAnchor(1144, kAnchorMove);
  AddAnchor(1157, kAnchorMove);
  AddAnchor(1137, kAnchorStretch);
  AddAnchor(1142, kAnchorStretch);
}

bool CCameraExposureUvcDlg::IsDirectShow() const {
  // The engine handle is tested here so that the methods behind this check can build EngineCalls
  // from it without a test of their own.
  return kind() == kEngineDevice && engineHandle() != 0 && IsPlainEngineDevice(familyFlags());
}
bool CCameraExposureUvcDlg::IsVarnix() const {
  // Both pointers are required because the Varnix branches call owner()->Varnix() and pass
  // camera() without checking again.
  return kind() == kVarnixCamera && camera() != nullptr && owner() != nullptr;
}
// Callers use the result unchecked, so the id must belong to a control of this type on the form.
QSlider* CCameraExposureUvcDlg::Slider(int id) const { return Control<QSlider>(*this, id); }
QAbstractButton* CCameraExposureUvcDlg::Box(int id) const { return Control<QAbstractButton>(*this, id); }

void CCameraExposureUvcDlg::PrepareControls() {
  // The boxes are tied to clicked, which setChecked does not emit. Loading, the timer and camera
  // events can therefore tick a box without writing the setting back to the device.
  connect(Box(kAutoBox), &QAbstractButton::clicked, this, [this] { OnAutoExposure(); });
  connect(Box(kLowLight), &QAbstractButton::clicked, this, [this] { OnLowLight(); });
  connect(Box(kDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
  for (int id : {kExpoSlider, kGainSlider}) {
    QSlider* slider = Slider(id);
    // Unlike clicked, valueChanged also covers the keyboard, the wheel and a click on the groove,
    // so a move need not be part of a drag.
    connect(slider, &QSlider::valueChanged, this, [this, id](int position) { OnSliderMoved(id, position); });
    connect(slider, &QSlider::sliderReleased, this, [this, id] { OnSliderReleased(id); });
  }
}

void CCameraExposureUvcDlg::InitControls() {
  // The timer belongs to the dialog through its Qt parent and runs for either kind of device;
  // OnTimer returns at once when the device is not an engine device.
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  timer_->start(1000);
}

void CCameraExposureUvcDlg::DisableAll() {
  for (int id : kUvcControls) Control<QWidget>(*this, id)->setEnabled(false);
}

void CCameraExposureUvcDlg::UpdateFromCamera() {
  aeSuppressed_ = false;
  if (IsDirectShow())
    LoadDirectShow();
  else if (IsVarnix())
    LoadVarnix();
  else
    DisableAll();
}

void CCameraExposureUvcDlg::LoadDirectShow() {
  // Everything is cleared first, so a control that this device lacks does not keep the range or
  // the enabled state of the one loaded before.
  hasExposure_ = hasGain_ = hasLowLight_ = false;
  gainMin_ = gainMax_ = gainDefault_ = expoMin_ = expoMax_ = expoDefault_ = expoTime_ = 0;
  const EngineCalls engine(engineHandle());
  const EngineControl control = EngineControl::CameraControl(engine);
  bool automatic = false;
  if (const std::optional<EngineControl::Range> r = control.GetRange(vgrab::kCameraExposure)) {
    // Only an exposure that can be both automatic and manual is offered.
    if ((r->caps & (vgrab::kControlAuto | vgrab::kControlManual)) == (vgrab::kControlAuto | vgrab::kControlManual)) {
      expoMin_ = r->minimum, expoMax_ = r->maximum, expoDefault_ = r->def;
      hasExposure_ = true;
    }
    // The value is read even when the exposure is not offered for setting, so the time can still
    // be shown beside a disabled slider.
    if (const std::optional<EngineControl::Value> v = control.Get(vgrab::kCameraExposure)) {
      expoTime_ = v->value;
      automatic = (v->flags & vgrab::kControlAuto) != 0;
    }
  }
  int32_t gain = 0;
  const EngineControl amp = EngineControl::VideoProcAmp(engine);
  if (const std::optional<EngineControl::Range> r = amp.GetRange(vgrab::kProcAmpGain)) {
    gainMin_ = r->minimum, gainMax_ = r->maximum, gainDefault_ = r->def;
    hasGain_ = true;
    if (const std::optional<EngineControl::Value> v = amp.Get(vgrab::kProcAmpGain)) gain = v->value;
  }
  bool lowLight = false;
  // An answer to the range query is enough to offer the box. The limits are not used, since the
  // property is treated as off at zero and on otherwise.
  if (control.GetRange(kLowLightProperty)) {
    hasLowLight_ = true;
    if (const std::optional<EngineControl::Value> v = control.Get(kLowLightProperty)) lowLight = v->value != 0;
  }
  SetSliderRange(Slider(kExpoSlider), expoMin_, expoMax_);  // the logarithms themselves
  ShowLoaded(gain, automatic, lowLight);
}

void CCameraExposureUvcDlg::LoadVarnix() {
  hasExposure_ = hasGain_ = hasLowLight_ = false;
  const VarnixExposureInfo info = VarnixExposureOf(varnixInfo());
  const VarnixCalls& varnix = owner()->Varnix();
  bool automatic = false, lowLight = false;
  int32_t gain = 0;
  if (info.hasExposure) {
    expoMin_ = info.exposure.minimum, expoMax_ = info.exposure.maximum, expoDefault_ = info.exposure.def;
    hasExposure_ = true;
    // A failed read keeps the previous time. The automatic switch below falls back to off and the
    // gain to its minimum.
    expoTime_ = varnix.GetPara(camera(), kVarnixExposureTime).value_or(expoTime_);
    automatic = varnix.GetPara(camera(), kVarnixAutoExposure).value_or(0) != 0;
  }
  if (info.hasGain) {
    gainMin_ = info.gain.minimum, gainMax_ = info.gain.maximum, gainDefault_ = info.gain.def;
    hasGain_ = true;
    gain = varnix.GetPara(camera(), kVarnixGain).value_or(gainMin_);
  }
  if (!info.expoCompFixed) {
    hasLowLight_ = true;
    lowLight = varnix.GetPara(camera(), kVarnixCompensation).value_or(0) != 0;
  }
  // The exposure slider runs on a scale of its own here, not in microseconds, so positions must
  // pass through ExposureToSliderPos and SliderPosToExposure with these same limits.
  const ExposureSliderRange range = ExposureSliderRangeOf(uint32_t(expoMin_), uint32_t(expoMax_));
  SetSliderRange(Slider(kExpoSlider), int(range.lo), int(range.hi));
  ShowLoaded(gain, automatic, lowLight);
}

void CCameraExposureUvcDlg::ShowLoaded(int32_t gain, bool automatic, bool lowLight) {
  // Ranges come before positions because a QSlider clamps its value to the current range. The
  // loaders have already set the exposure range, whose scale depends on the device.
  SetSliderRange(Slider(kGainSlider), gainMin_, gainMax_);
  MoveExposureSlider();
  ShowExposureTime();
  SetSliderPosition(Slider(kGainSlider), gain);
  ShowGain(gain);
  Box(kAutoBox)->setChecked(automatic);
  Box(kLowLight)->setChecked(lowLight);
  ApplyEnables(automatic);
  // These three depend on what the device offers and not on the automatic switch, so they are set
  // at load and ApplyEnables leaves them alone. Gain thus stays adjustable under automatic
  // exposure.
  Box(kAutoBox)->setEnabled(hasExposure_);
  Slider(kGainSlider)->setEnabled(hasGain_);
  Box(kDefaults)->setEnabled(hasExposure_ || hasGain_);
}

void CCameraExposureUvcDlg::ApplyEnables(bool automatic) {
  // The two are opposites: low-light compensation needs automatic exposure on, the exposure slider
  // needs it off.
  Box(kLowLight)->setEnabled(hasLowLight_ && automatic);
  Slider(kExpoSlider)->setEnabled(hasExposure_ && !automatic);
}

void CCameraExposureUvcDlg::MoveExposureSlider() {
  // Converts expoTime_ to a position for Varnix; for an engine device the logarithm is itself the
  // position.
  if (IsVarnix())
    SetSliderPosition(Slider(kExpoSlider), int(ExposureToSliderPos(uint32_t(expoTime_), uint32_t(expoMin_), uint32_t(expoMax_))));
  else
    SetSliderPosition(Slider(kExpoSlider), expoTime_);
}

void CCameraExposureUvcDlg::ShowExposureTime() {
  QString text;
  if (IsVarnix()) {
    // The Varnix time is read back and replaces expoTime_, so the text shows what the camera took.
    // A new value must therefore be written with PutPara before this call, or the old one returns.
    // A reading of 1500 microseconds shows as "1.500ms".
    expoTime_ = owner()->Varnix().GetPara(camera(), kVarnixExposureTime).value_or(expoTime_);
    text = QString::asprintf("%.3fms", expoTime_ / 1000.0);
  } else if (IsDirectShow()) {
    text = ControlExposureText(expoTime_);
  }
  Control<QLabel>(*this, kExpoButton)->setText(text);
}

void CCameraExposureUvcDlg::ShowGain(int32_t gain) { Control<QLabel>(*this, kGainButton)->setText(QString::number(gain)); }

void CCameraExposureUvcDlg::WriteControlExposure(int32_t value, int32_t flags) const {
  // Value and mode travel in one call, so each exposure write also decides whether the device runs
  // automatically or manually.
  EngineControl::CameraControl(EngineCalls(engineHandle())).Set(vgrab::kCameraExposure, value, flags);
}

void CCameraExposureUvcDlg::OnAutoExposure() {
  aeSuppressed_ = false;
  const bool automatic = Box(kAutoBox)->isChecked();
  if (IsDirectShow() && hasExposure_) {
    ApplyEnables(automatic);
    // Switching either way sends the default exposure along with the mode. The slider and text are
    // not touched here; OnTimer brings them into line when it reads a value that differs from
    // expoTime_.
    WriteControlExposure(expoDefault_, automatic ? vgrab::kControlAuto : vgrab::kControlManual);
  } else if (IsVarnix() && hasExposure_) {
    ApplyEnables(automatic);
    const VarnixCalls& varnix = owner()->Varnix();
    varnix.PutPara(camera(), kVarnixExposureTime, expoDefault_);
    varnix.PutPara(camera(), kVarnixAutoExposure, automatic ? 1 : 0);
  }
}

void CCameraExposureUvcDlg::OnLowLight() {
  const bool on = Box(kLowLight)->isChecked();
  if (IsDirectShow() && hasLowLight_)
    EngineControl::CameraControl(EngineCalls(engineHandle())).Set(kLowLightProperty, on ? 1 : 0, vgrab::kControlManual);
  else if (IsVarnix() && hasLowLight_)
    owner()->Varnix().PutPara(camera(), kVarnixCompensation, on ? 1 : 0);
}

void CCameraExposureUvcDlg::OnSliderMoved(int id, int position) {
  if (IsDirectShow()) {
    if (id == kExpoSlider && hasExposure_) {
      // Storing the position first keeps OnTimer quiet: when the device reports the same value, it
      // finds no difference and leaves the slider alone.
      expoTime_ = position;
      ShowExposureTime();
      WriteControlExposure(expoTime_, vgrab::kControlManual);
    } else if (id == kGainSlider && hasGain_) {
      ShowGain(position);
      EngineControl::VideoProcAmp(EngineCalls(engineHandle())).Set(vgrab::kProcAmpGain, position, vgrab::kControlManual);
    }
  } else if (IsVarnix()) {
    if (id == kExpoSlider) {
      expoTime_ = int32_t(SliderPosToExposure(uint32_t(position), uint32_t(expoMin_), uint32_t(expoMax_)));
      if (hasExposure_) {
        // The flag is set only while the handle is held, so a groove click or a key press does not
        // shut out camera events. It is set before the write, so an event caused by that write
        // already meets it.
        expoDragging_ = Slider(kExpoSlider)->isSliderDown();
        owner()->Varnix().PutPara(camera(), kVarnixExposureTime, expoTime_);
        ShowExposureTime();
      }
    } else if (id == kGainSlider) {
      ShowGain(position);
      if (hasGain_) {
        gainDragging_ = Slider(kGainSlider)->isSliderDown();
        owner()->Varnix().PutPara(camera(), kVarnixGain, position);
      }
    }
  }
}

void CCameraExposureUvcDlg::OnSliderReleased(int id) {
  // Varnix events are ignored during a drag, so the camera's current value is fetched on release.
  // An engine device needs no such step because the timer polls it.
  if (!IsVarnix()) return;
  const VarnixCalls& varnix = owner()->Varnix();
  if (id == kGainSlider) {
    gainDragging_ = false;
    if (const std::optional<int32_t> v = varnix.GetPara(camera(), kVarnixGain); v && !gainDragging_) {
      SetSliderPosition(Slider(kGainSlider), *v);
      ShowGain(*v);
    }
  } else if (id == kExpoSlider) {
    expoDragging_ = false;
    if (const std::optional<int32_t> v = varnix.GetPara(camera(), kVarnixExposureTime); v && !expoDragging_) {
      expoTime_ = *v;
      MoveExposureSlider();
      ShowExposureTime();
    }
  }
}

void CCameraExposureUvcDlg::Defaults() {
  if (IsDirectShow()) {
    if (hasExposure_) {
      // Writing the default with the manual flag also ends automatic exposure on an engine device;
      // the box follows at a later tick. The Varnix branch does not write the automatic switch.
      WriteControlExposure(expoDefault_, vgrab::kControlManual);
      expoTime_ = expoDefault_;
      MoveExposureSlider();
      ShowExposureTime();
    }
    if (hasGain_) {
      EngineControl::VideoProcAmp(EngineCalls(engineHandle())).Set(vgrab::kProcAmpGain, gainDefault_, vgrab::kControlManual);
      SetSliderPosition(Slider(kGainSlider), gainDefault_);
      ShowGain(gainDefault_);
    }
  } else if (IsVarnix()) {
    const VarnixCalls& varnix = owner()->Varnix();
    if (hasExposure_) {
      varnix.PutPara(camera(), kVarnixExposureTime, expoDefault_);
      expoTime_ = expoDefault_;
      MoveExposureSlider();
      ShowExposureTime();
    }
    if (hasGain_) {
      varnix.PutPara(camera(), kVarnixGain, gainDefault_);
      SetSliderPosition(Slider(kGainSlider), gainDefault_);
      ShowGain(gainDefault_);
    }
  } else {
    for (int id : {kAutoBox, kDefaults, kExpoSlider, kGainSlider}) Control<QWidget>(*this, id)->setEnabled(false);
  }
}

void CCameraExposureUvcDlg::OnTimer() {
  if (!IsDirectShow()) return;
  const EngineControl control = EngineControl::CameraControl(EngineCalls(engineHandle()));
  // Low light is polled before the exposure test, so it is followed even on a device whose
  // exposure is not offered.
  if (hasLowLight_)
    if (const std::optional<EngineControl::Value> v = control.Get(kLowLightProperty)) Box(kLowLight)->setChecked(v->value != 0);
  if (!hasExposure_) return;
  const std::optional<EngineControl::Value> v = control.Get(vgrab::kCameraExposure);
  if (!v) return;
  if (v->value != expoTime_) {
    expoTime_ = v->value;
    ShowExposureTime();
    MoveExposureSlider();
  }
  const bool automatic = (v->flags & vgrab::kControlAuto) != 0;
  const bool manual = (v->flags & vgrab::kControlManual) != 0;
  // Acts only when the flags contradict the box. A reading with neither flag leaves it as it is; a
  // manual reading with the box ticked clears it and enables the exposure slider.
  if ((automatic && !Box(kAutoBox)->isChecked()) || (manual && Box(kAutoBox)->isChecked())) {
    Box(kAutoBox)->setChecked(automatic);
    ApplyEnables(automatic);
  }
}

void CCameraExposureUvcDlg::OnParamEvent(int id, int value) {
  if (!IsVarnix()) return;
  switch (id) {
    case kVarnixExposureTime:
      // While the user holds the slider, the camera's report must not pull it away;
      // OnSliderReleased catches up afterwards.
      if (expoDragging_) return;
      expoTime_ = value;
      MoveExposureSlider();
      ShowExposureTime();
      return;
    case kVarnixGain:
      if (gainDragging_) return;
      SetSliderPosition(Slider(kGainSlider), value);
      ShowGain(value);
      return;
    case kVarnixAutoExposure: Box(kAutoBox)->setChecked(value != 0); return;
    case kVarnixCompensation: Box(kLowLight)->setChecked(value != 0); return;
    default: return;
  }
}

void CCameraExposureUvcDlg::OnActivityChanged(bool /*on*/, uint32_t bits) {
  if (!IsDirectShow()) return;
  // Either of these bits causes a fresh load of ranges and values, not just of the current
  // readings.
  if (bits & (kActivityVideoSized | kActivityFirstEngineDialog)) LoadDirectShow();
  // IsDirectShow does not vouch for the owner, hence the test. The callback is the same handler as
  // a click on the box, and it clears aeSuppressed_ before it writes.
  if (owner() != nullptr)
    ApplyStitchingRule(owner()->Profile(), bits, activity(), *Box(kAutoBox), aeSuppressed_, [this] { OnAutoExposure(); });
}

void RegisterUvcExposureDialog(DialogRegistry& registry) {
  registry.Register("CCameraExposureUvcDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraExposureUvcDlg>(s); });
}

}  // namespace kestrix::camera
