/*
 * Drives one temperature slider, an automatic switch and a Defaults button for two kinds of
 * camera, told apart by IsPlainDevice and IsTempOnlyVarnix. UpdateFromCamera reads range, value
 * and switch state from the camera and decides which controls are enabled. For a plain device it
 * also stores the capability flags in caps_, which the handlers test before writing, so a refresh
 * has to come before user input can reach such a device. User actions are written to the camera at
 * once, while values coming from the camera are shown through Show, which sends nothing back.
 */
#include "camera_wb_uvc_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include "camera_pane.h"
#include "camera_wb_dialogs.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "video_amp.h"
#include "vgrab/camera_control.h"

namespace kestrix::camera {

namespace {

// The controls of the temperature-and-tint forms that this form shares.
using wb_group::kAutoBox, wb_group::kDefaults, wb_group::kTempDefault;
constexpr int kSlider = wb_group::kTempSlider, kValue = wb_group::kTempValue;
// The same two bits serve twice: in a range's caps they say which modes the device offers, in a
// value's flags which mode is in force.
constexpr int32_t kAuto = vgrab::kControlAuto, kManual = vgrab::kControlManual;

}  // namespace

CCameraWBUvcDlg::CCameraWBUvcDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(kValue, kAnchorMove);
  AddAnchor(kSlider, kAnchorStretch);
  AddAnchor(kDefaults, kAnchorCentre);
}

// Callers use owner() without a null test of their own once this has returned true, so the null
// test here must stay first.
bool CCameraWBUvcDlg::IsPlainDevice() const {
  return owner() != nullptr && kind() == kEngineDevice && engineHandle() != 0 &&
         !(familyFlags() & (kFamilyFbs | kFamilyHis | kFamilySam));
}

bool CCameraWBUvcDlg::IsTempOnlyVarnix() const {
  return owner() != nullptr && kind() == kVarnixCamera && camera() != nullptr &&
         (varnixInfo().flags & kVarnixInfoWbTemperatureOnly);
}

bool CCameraWBUvcDlg::AutoChecked() const { return Control<QAbstractButton>(*this, kAutoBox)->isChecked(); }

void CCameraWBUvcDlg::PrepareControls() {
  // actionTriggered fires before the slider's value is updated, so the handler has to read
  // sliderPosition(); value() would still give the previous temperature.
  auto* slider = Control<QSlider>(*this, kSlider);
  // The user's moves only: the pane moves the slider itself for the camera's events.
  connect(slider, &QAbstractSlider::actionTriggered, this, [this, slider] { OnSliderMoved(slider->sliderPosition()); });
  connect(slider, &QSlider::valueChanged, this,
          [this](int v) { Control<QLabel>(*this, kValue)->setText(QString::number(v)); });
  connect(slider, &QSlider::sliderReleased, this, [this] { OnSliderReleased(); });
  connect(Control<QAbstractButton>(*this, kAutoBox), &QAbstractButton::clicked, this, [this] { OnAutoWhiteBalance(); });
  connect(Control<QAbstractButton>(*this, kDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
}

void CCameraWBUvcDlg::InitControls() {
  auto* slider = Control<QSlider>(*this, kSlider);
  {
    // setRange can pull the current value into the new range and emit valueChanged; blocking it
    // leaves the label to Show.
    const QSignalBlocker block(slider);
    slider->setRange(2000, 15000);
  }
  Show(kTempDefault);
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  // The timer runs whatever camera is attached; Follow returns early unless it is a plain colour
  // device.
  timer_->start(1000);
}

// Signals are blocked while the slider moves, so the valueChanged handler does not run and the
// label has to be written here.
void CCameraWBUvcDlg::Show(int32_t value) {
  auto* slider = Control<QSlider>(*this, kSlider);
  {
    const QSignalBlocker block(slider);
    slider->setValue(value);
  }
  Control<QLabel>(*this, kValue)->setText(QString::number(value));
}

void CCameraWBUvcDlg::UpdateFromCamera() {
  if (IsTempOnlyVarnix()) return RefreshVarnix();
  if (IsPlainDevice()) return RefreshDevice();
  // With no supported camera, clearing caps_ also makes the handlers' capability tests fail, not
  // just the controls look disabled.
  caps_ = 0;
  for (int id : {kAutoBox, kSlider, kDefaults}) Control<QWidget>(*this, id)->setEnabled(false);
}

void CCameraWBUvcDlg::RefreshDevice() {
  caps_ = 0;
  auto* box = Control<QAbstractButton>(*this, kAutoBox);
  auto* slider = Control<QSlider>(*this, kSlider);
  const VideoAmp amp(owner()->Engine());
  if (const std::optional<EngineControl::Range> r = amp.GetRange(vgrab::kProcAmpWhiteBalance)) {
    caps_ = r->caps;
    if (const std::optional<EngineControl::Value> v = amp.Get(vgrab::kProcAmpWhiteBalance)) {
      {
        const QSignalBlocker block(slider);
        // The range must be set before Show, because QSlider clamps a value to the range it has at
        // that moment.
        slider->setRange(r->minimum, r->maximum);
      }
      Show(v->value);
      box->setChecked((v->flags & kAuto) != 0);
    }
  }
  // The switch needs both modes to be useful. With caps 3 it is enabled; with caps 1 it is
  // disabled but can still show as checked, since the state comes from the value's flags.
  box->setEnabled((caps_ & (kAuto | kManual)) == (kAuto | kManual));
  if (caps_ != 0) {
    slider->setEnabled(!box->isChecked() && (caps_ & kManual));
  } else {
    box->setChecked(false);
    slider->setEnabled(false);
  }
  Control<QWidget>(*this, kDefaults)->setEnabled((caps_ & kManual) != 0);
}

void CCameraWBUvcDlg::RefreshVarnix() {
  const VarnixCalls& varnix = owner()->Varnix();
  const VarnixDeviceInfo& d = varnixInfo();
  const VarnixParamInfo temp = VarnixParamOf(d, kVarnixTemperature), awb = VarnixParamOf(d, kVarnixAutoWhiteBalance);
  auto* slider = Control<QSlider>(*this, kSlider);
  {
    const QSignalBlocker block(slider);
    slider->setRange(temp.minimum, temp.maximum);
  }
  Show(varnix.GetPara(camera(), kVarnixTemperature).value_or(0));
  auto* box = Control<QAbstractButton>(*this, kAutoBox);
  // A fixed balance cannot change, so the block's default stands for its state and the camera is
  // not asked.
  if (awb.fixed != 0) {
    box->setEnabled(false);
    box->setChecked(awb.def != 0);
  } else {
    box->setEnabled(true);
    // A failed read counts as automatic on, which keeps the slider disabled below.
    box->setChecked(varnix.GetPara(camera(), kVarnixAutoWhiteBalance).value_or(1) != 0);
  }
  slider->setEnabled(temp.fixed == 0 && !box->isChecked());
  // Defaults stays available while at least one of the two parameters can still be changed.
  Control<QWidget>(*this, kDefaults)->setEnabled(!(awb.fixed != 0 && temp.fixed != 0));
}

void CCameraWBUvcDlg::OnActivityChanged(bool, uint32_t bits) {
  if (bits & (0x02 | 0x20)) Follow();
}

void CCameraWBUvcDlg::OnTimer() { Follow(); }

void CCameraWBUvcDlg::Follow() {
  if (!IsPlainDevice() || isColor() == 0) return;
  const std::optional<EngineControl::Value> v = VideoAmp(owner()->Engine()).Get(vgrab::kProcAmpWhiteBalance);
  // A failed read leaves the controls as they were until the next tick.
  if (!v) return;
  Show(v->value);
  auto* box = Control<QAbstractButton>(*this, kAutoBox);
  // Only a difference between device and box is acted on. setChecked does not emit clicked, so
  // following the device never writes to it.
  if ((v->flags & kAuto) && !box->isChecked()) {
    box->setChecked(true);
    Control<QWidget>(*this, kSlider)->setEnabled(false);
  } else if ((v->flags & kManual) && box->isChecked()) {
    box->setChecked(false);
    Control<QWidget>(*this, kSlider)->setEnabled(true);
  }
}

void CCameraWBUvcDlg::OnAutoWhiteBalance() {
  const bool on = AutoChecked();
  if (IsPlainDevice() && isColor() != 0 && (caps_ & kAuto)) {
    const VideoAmp amp(owner()->Engine());
    // Both directions send the default temperature and differ only in the flag: with a default of
    // 4600, unchecking sets 4600 by hand. The slider is not moved here; Follow shows the new value
    // on its next run.
    if (const std::optional<EngineControl::Range> r = amp.GetRange(vgrab::kProcAmpWhiteBalance))
      amp.Set(vgrab::kProcAmpWhiteBalance, r->def, on ? kAuto : kManual);
    Control<QWidget>(*this, kSlider)->setEnabled(!on);
  } else if (IsTempOnlyVarnix() && isColor() != 0 && VarnixAdjustable(varnixInfo(), kVarnixAutoWhiteBalance)) {
    owner()->Varnix().PutPara(camera(), kVarnixAutoWhiteBalance, on ? 1 : 0);
    Control<QWidget>(*this, kSlider)->setEnabled(!on);
  }
}

void CCameraWBUvcDlg::Defaults() {
  auto* box = Control<QAbstractButton>(*this, kAutoBox);
  if (IsPlainDevice() && isColor() != 0 && (caps_ & kManual)) {
    const VideoAmp amp(owner()->Engine());
    const std::optional<EngineControl::Range> r = amp.GetRange(vgrab::kProcAmpWhiteBalance);
    if (!r) return;
    // A default outside the device's own range is replaced by kTempDefault; 4600 in 2800 to 6500
    // is used as it is.
    const int32_t def = r->def >= r->minimum && r->def <= r->maximum ? r->def : kTempDefault;
    amp.Set(vgrab::kProcAmpWhiteBalance, def, kAuto);
    Show(def);
    if (!box->isChecked()) {
      box->setChecked(true);
      Control<QWidget>(*this, kSlider)->setEnabled(false);
    }
  } else if (IsTempOnlyVarnix() && isColor() != 0) {
    const VarnixParamInfo temp = VarnixParamOf(varnixInfo(), kVarnixTemperature);
    const VarnixParamInfo awb = VarnixParamOf(varnixInfo(), kVarnixAutoWhiteBalance);
    if (awb.fixed == 0) {
      owner()->Varnix().PutPara(camera(), kVarnixAutoWhiteBalance, awb.def);
      if (awb.def != 0) box->setChecked(true);
    }
    if (temp.fixed == 0) {
      owner()->Varnix().PutPara(camera(), kVarnixTemperature, temp.def);
      Show(temp.def);
    }
    // This also covers a balance that is fixed on, where nothing was sent above but the
    // temperature still belongs to the camera.
    if (awb.def != 0) Control<QWidget>(*this, kSlider)->setEnabled(false);
  }
}

void CCameraWBUvcDlg::OnSliderMoved(int position) {
  if (IsPlainDevice() && isColor() != 0 && (caps_ & kManual)) {
    Control<QLabel>(*this, kValue)->setText(QString::number(position));
    VideoAmp(owner()->Engine()).Set(vgrab::kProcAmpWhiteBalance, position, kManual);
  } else if (IsTempOnlyVarnix() && isColor() != 0 && VarnixAdjustable(varnixInfo(), kVarnixTemperature)) {
    // The slider the refresh enables (parameter 4 adjustable) always acts.
    Control<QLabel>(*this, kValue)->setText(QString::number(position));
    // Marks the drag before the write, so UserChanging() is already true if the write makes the
    // camera report a new temperature.
    drag_.Begin();
    owner()->Varnix().PutPara(camera(), kVarnixTemperature, position);
  }
}

void CCameraWBUvcDlg::OnSliderReleased() {
  // Without such a camera there is nothing to read back, but the flag is still reset so that
  // UserChanging() cannot stay true.
  if (!IsTempOnlyVarnix()) {
    drag_ = VarnixDragFlag();
    return;
  }
  if (const std::optional<int32_t> v = drag_.Release(owner()->Varnix(), camera(), kVarnixTemperature)) Show(*v);
}

void RegisterUvcWhiteBalanceDialog(DialogRegistry& registry) {
  // The pane finds the form by this string, so it must match the class name asked for when a
  // camera is attached.
  registry.Register("CCameraWBUvcDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraWBUvcDlg>(s); });
}

}  // namespace kestrix::camera
