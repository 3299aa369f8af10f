/*
 * Shows hue, saturation, brightness, contrast and gamma as sliders and sends the user's moves to
 * whichever camera the pane holds. Two camera families are served: one through a getter and a
 * setter per quantity, the other through numbered parameters whose ranges, defaults and fixed
 * state come from the device. kHsbQuantities drives both paths, so a quantity is an index into
 * that table throughout. Values from the camera reach the controls through Show, which blocks
 * signals, so that showing a value never writes it back. For Varnix cameras drags_ also decides
 * whether a camera event may move a slider.
 */
#include "camera_hsb_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>

#include "camera_calls.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"

namespace kestrix::camera {

// Dividing by 100.0 keeps the hundredths: 155 gives "1.55", where an integer division would leave
// 1.
QString GammaText(int32_t value) { return QString::asprintf("%.2f", value / 100.0); }

CCameraHSBDlg::CCameraHSBDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  for (const HsbQuantity& q : kHsbQuantities) {
    AddAnchor(q.text, kAnchorMove);
    AddAnchor(q.slider, kAnchorStretch);
  }
  AddAnchor(kHsbDefaults, kAnchorCentre);
}

// The three tests guard the whole conditional, since && binds tighter than ?:. Callers test the
// result for null instead of repeating them.
CameraCalls* CCameraHSBDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

// True only with an owner and an open camera, so code behind this test may use owner() and
// camera() directly.
bool CCameraHSBDlg::IsVarnix() const { return owner() != nullptr && kind() == kVarnixCamera && camera() != nullptr; }

void CCameraHSBDlg::PrepareControls() {
  for (int i = 0; i < int(kHsbQuantities.size()); ++i) {
    auto* slider = Control<QSlider>(*this, kHsbQuantities[i].slider);
    // Only the user's moves: the program moves the sliders with signals blocked.
    connect(slider, &QSlider::valueChanged, this, [this, i] { OnSliderMoved(i); });
    // Qt emits this when a drag ends, which is where the drag flag set by OnSliderMoved is
    // settled.
    connect(slider, &QSlider::sliderReleased, this, [this, i] { OnSliderReleased(i); });
  }
  connect(Control<QAbstractButton>(*this, kHsbDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
}

void CCameraHSBDlg::InitControls() {
  for (const HsbQuantity& q : kHsbQuantities) {
    auto* slider = Control<QSlider>(*this, q.slider);
    // setRange can clamp the current value and emit valueChanged, which would run OnSliderMoved.
    const QSignalBlocker block(slider);
    slider->setRange(q.minimum, q.maximum);
  }
  // With no camera open this only fills in the table's defaults; with one open, Defaults writes as
  // well.
  Defaults();
}

void CCameraHSBDlg::Show(int quantity, int32_t value) {
  const HsbQuantity& q = kHsbQuantities[size_t(quantity)];
  auto* slider = Control<QSlider>(*this, q.slider);
  {
    const QSignalBlocker block(slider);
    slider->setValue(value);
  }
  // Set by hand because the blocked slider does not run OnSliderMoved, which otherwise updates the
  // text.
  Control<QLabel>(*this, q.text)->setText(quantity == kHsbGamma ? GammaText(value) : QString::number(value));
}

std::optional<int32_t> CCameraHSBDlg::Read(int quantity) const {
  if (IsVarnix()) return owner()->Varnix().GetPara(camera(), kHsbQuantities[size_t(quantity)].varnixParam);
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return std::nullopt;
  int32_t v = 0;
  // Starts as a failure, so a quantity outside the switch reads as no value.
  int32_t hr = -1;
  switch (quantity) {
    case kHsbHue: hr = cam->get_Hue(&v); break;
    case kHsbSaturation: hr = cam->get_Saturation(&v); break;
    case kHsbBrightness: hr = cam->get_Brightness(&v); break;
    case kHsbContrast: hr = cam->get_Contrast(&v); break;
    case kHsbGamma: hr = cam->get_Gamma(&v); break;
  }
  return hr >= 0 ? std::optional<int32_t>(v) : std::nullopt;
}

void CCameraHSBDlg::Write(int quantity, int32_t value) const {
  if (IsVarnix()) {
    owner()->Varnix().PutPara(camera(), kHsbQuantities[size_t(quantity)].varnixParam, value);
    return;
  }
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  switch (quantity) {
    case kHsbHue: cam->put_Hue(value); break;
    case kHsbSaturation: cam->put_Saturation(value); break;
    case kHsbBrightness: cam->put_Brightness(value); break;
    case kHsbContrast: cam->put_Contrast(value); break;
    case kHsbGamma: cam->put_Gamma(value); break;
  }
}

void CCameraHSBDlg::UpdateFromCamera() {
  const bool ostrel = Ostrel() != nullptr, varnix = IsVarnix(), any = ostrel || varnix;
  const bool colour = any && isColor() != 0;
  bool allFixed = true;
  // Each slider is enabled by its own rule: colour-only quantities need a colour camera, and on a
  // Varnix camera the parameter must not be fixed either.
  for (const HsbQuantity& q : kHsbQuantities) {
    auto* slider = Control<QSlider>(*this, q.slider);
    bool on = q.colourOnly ? colour : any;
    const QSignalBlocker block(slider);
    if (varnix) {
      const VarnixParamInfo p = VarnixParamOf(varnixInfo(), q.varnixParam);
      slider->setRange(p.minimum, p.maximum);
      on = on && p.fixed == 0;
      allFixed = allFixed && p.fixed != 0;
    } else {
      slider->setRange(q.minimum, q.maximum);
    }
    slider->setEnabled(on);
  }
  // On a Varnix camera one adjustable parameter is enough to make the button useful.
  Control<QWidget>(*this, kHsbDefaults)->setEnabled(ostrel || (varnix && !allFixed));
  if (any) ReloadValues();
}

void CCameraHSBDlg::ReloadValues() {
  const bool varnix = IsVarnix();
  if (Ostrel() == nullptr && !varnix) return;
  for (int i = 0; i < int(kHsbQuantities.size()); ++i) {
    const HsbQuantity& q = kHsbQuantities[size_t(i)];
    // Colour-only quantities are not read from a monochrome camera; their default is shown
    // instead.
    if (q.colourOnly && isColor() == 0) {
      Show(i, varnix ? VarnixParamOf(varnixInfo(), q.varnixParam).def : q.def);
      continue;
    }
    // A failed read falls back to the table's default, such as 128 for saturation.
    Show(i, Read(i).value_or(q.def));
  }
}

void CCameraHSBDlg::Defaults() {
  const bool varnix = IsVarnix();
  for (int i = 0; i < int(kHsbQuantities.size()); ++i) {
    const HsbQuantity& q = kHsbQuantities[size_t(i)];
    int32_t value = q.def;
    if (varnix) {
      const VarnixParamInfo p = VarnixParamOf(varnixInfo(), q.varnixParam);
      value = p.def;
      // A fixed parameter still shows its default but is not written.
      if (p.fixed == 0) Write(i, value);
    } else if (Ostrel() != nullptr && (!q.colourOnly || isColor() != 0)) {
      Write(i, value);
    }
    Show(i, value);
  }
}

void CCameraHSBDlg::OnSliderMoved(int quantity) {
  const HsbQuantity& q = kHsbQuantities[size_t(quantity)];
  const int32_t value = Control<QSlider>(*this, q.slider)->value();
  // The text follows the slider even when the checks below keep the value from being sent.
  Control<QLabel>(*this, q.text)->setText(quantity == kHsbGamma ? GammaText(value) : QString::number(value));
  if (q.colourOnly && isColor() == 0) return;
  if (Ostrel() != nullptr) {
    Write(quantity, value);
  } else if (IsVarnix() && VarnixAdjustable(varnixInfo(), q.varnixParam)) {
    // Marked before the write, so an event caused by the write already finds the drag under way.
    drags_.Begin(quantity);
    Write(quantity, value);
  }
}

void CCameraHSBDlg::OnSliderReleased(int quantity) {
  if (!IsVarnix()) return drags_.Clear(quantity);
  if (const std::optional<int32_t> v = drags_.Release(quantity, varnixInfo(), owner()->Varnix(), camera()))
    Show(quantity, *v);
}

void CCameraHSBDlg::OnParamEvent(int id, int value) {
  // An event for an unknown parameter, or for a slider being dragged, changes nothing.
  if (const std::optional<int> q = drags_.EventQuantity(id)) Show(*q, value);
}

std::optional<int32_t> HsbVarnixDrags::Release(int quantity, const VarnixDeviceInfo& info, const VarnixCalls& calls,
                                               void* camera) {
  const int32_t param = kHsbQuantities[size_t(quantity)].varnixParam;
  VarnixDragFlag& drag = drag_[size_t(quantity)];
  if (!VarnixAdjustable(info, param)) {
    drag = VarnixDragFlag();
    return std::nullopt;
  }
  const std::optional<int32_t> v = drag.Release(calls, camera, param);
  // A value read back is passed on only if the flag lets events show again after the release.
  return v && drag.ShowsEvents() ? v : std::nullopt;
}

// Searches the table by parameter number: id 10 is found at index 4, gamma. An id that is not in
// the table gives no quantity.
std::optional<int> HsbVarnixDrags::EventQuantity(int id) const {
  for (int i = 0; i < int(kHsbQuantities.size()); ++i)
    if (kHsbQuantities[size_t(i)].varnixParam == id)
      return drag_[size_t(i)].ShowsEvents() ? std::optional<int>(i) : std::nullopt;
  return std::nullopt;
}

void RegisterColourAdjustDialogs(DialogRegistry& registry) {
  registry.Register("CCameraHSBDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraHSBDlg>(s); });
}

}  // namespace kestrix::camera
