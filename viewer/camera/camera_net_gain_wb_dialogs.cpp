/*
 * Shows and sets the red, green and blue white balance gains of a Varnix camera. The base class
 * does the shared work: a refresh reads limits and values, slider moves are written at once, and
 * parameter events from the camera are shown unless that gain's drag flag holds them back. Three
 * forms build on it, adding a white balance button, an automatic box or mode radios through
 * PrepareControls and EnableForm. UpdateFromCamera fills adjustable_, which slider moves and the
 * defaults consult before writing a gain, so it has to run after each change of camera.
 */
#include "camera_net_gain_wb_dialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>

#include <optional>

#include "camera_pane.h"
#include "camera_wb_dialogs.h"
#include "camera_wb_family_dialogs.h"
#include "dialog_registry.h"
#include "dialog_template.h"

namespace kestrix::camera {

namespace {

// The index into this array is also the index into kGainSliders, kGainValues, adjustable_ and
// drag_, so the order must stay the same in all of them.
constexpr int32_t kGainParams[3] = {kVarnixRedGain, kVarnixGreenGain, kVarnixBlueGain};

}  // namespace

CCameraNetGainWBDlg::CCameraNetGainWBDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  for (int g = 0; g < 3; ++g) {
    AddAnchor(wb_group::kGainValues[g], kAnchorMove);
    AddAnchor(wb_group::kGainSliders[g], kAnchorStretch);
  }
}

// The owner is tested first, and callers rely on that when they go on to use owner()->Varnix().
bool CCameraNetGainWBDlg::HasGainCamera() const {
  return owner() != nullptr && kind() == kVarnixCamera && camera() != nullptr &&
         (varnixInfo().flags & kVarnixInfoWbGains);
}

bool CCameraNetGainWBDlg::AnyGainAdjustable() const { return adjustable_[0] || adjustable_[1] || adjustable_[2]; }

void CCameraNetGainWBDlg::PrepareControls() {
  for (int g = 0; g < 3; ++g) {
    auto* slider = Control<QSlider>(*this, wb_group::kGainSliders[g]);
    // Only the user's moves: the program moves the sliders with signals blocked.
    connect(slider, &QSlider::valueChanged, this, [this, g] { OnSliderMoved(g); });
    connect(slider, &QSlider::sliderReleased, this, [this, g] { OnSliderReleased(g); });
  }
  connect(Control<QAbstractButton>(*this, wb_group::kDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
}

void CCameraNetGainWBDlg::InitControls() {
  for (int g = 0; g < 3; ++g) {
    auto* slider = Control<QSlider>(*this, wb_group::kGainSliders[g]);
    {
      // setRange can move the slider's value and emit valueChanged, which would run OnSliderMoved
      // as if the user had dragged it.
      const QSignalBlocker block(slider);
      slider->setRange(wb_group::kGainMin, wb_group::kGainMax);
    }
    wb_group::ShowSliderValue(*this, wb_group::kGainSliders[g], wb_group::kGainValues[g], 0);
  }
}

void CCameraNetGainWBDlg::Show(int gain, int32_t value) {
  wb_group::ShowSliderValue(*this, wb_group::kGainSliders[gain], wb_group::kGainValues[gain], value);
}

// Both conditions are needed: a gain the camera reports as fixed stays disabled even in manual
// mode.
void CCameraNetGainWBDlg::EnableForMode(int32_t mode) {
  for (int g = 0; g < 3; ++g)
    Control<QWidget>(*this, wb_group::kGainSliders[g])->setEnabled(adjustable_[size_t(g)] && mode == wb_family::kModeManual);
}

void CCameraNetGainWBDlg::PostRegionState() const {
  if (owner() != nullptr) owner()->PostWbRegionState();
}

void CCameraNetGainWBDlg::UpdateFromCamera() {
  // With this flag the balance mode decides whether the sliders are enabled. Without it only
  // adjustable_ does, further down.
  const bool modes = (varnixInfo().flags & kVarnixInfoWbArea) != 0;
  if (HasGainCamera()) {
    const VarnixCalls& varnix = owner()->Varnix();
    for (int g = 0; g < 3; ++g) {
      const VarnixParamInfo p = VarnixParamOf(varnixInfo(), kGainParams[g]);
      adjustable_[size_t(g)] = p.fixed == 0;
      auto* slider = Control<QSlider>(*this, wb_group::kGainSliders[g]);
      // adjustable_ is already set for this gain, so without the block a slider clamped to the new
      // limits would write its clamped value to the camera before the real one is read below.
      const QSignalBlocker block(slider);
      slider->setRange(p.minimum, p.maximum);
    }
    // Runs after the ranges are set, so a value is not cut to old limits. A gain that cannot be
    // read keeps what is shown.
    for (int g = 0; g < 3; ++g)
      if (const std::optional<int32_t> v = varnix.GetPara(camera(), kGainParams[g])) Show(g, *v);
    if (modes) {
      if (const std::optional<int32_t> mode = varnix.GetPara(camera(), kVarnixAutoWhiteBalance)) {
        EnableForMode(*mode);
        if (HasModeRadios()) wb_family::CheckMode(*this, *mode);
      }
    }
    // The button is of use if either the mode or at least one gain can be put back.
    Control<QWidget>(*this, wb_group::kDefaults)->setEnabled(BalanceAdjustable() || AnyGainAdjustable());
  } else {
    adjustable_ = {};
    Control<QWidget>(*this, wb_group::kDefaults)->setEnabled(false);
  }
  if (!modes)
    for (int g = 0; g < 3; ++g) Control<QWidget>(*this, wb_group::kGainSliders[g])->setEnabled(adjustable_[size_t(g)]);
  // Comes last because the button and box forms ask AnyGainAdjustable, which needs the adjustable_
  // values set above.
  EnableForm();
}

void CCameraNetGainWBDlg::OnSliderMoved(int gain) {
  if (!HasGainCamera() || !adjustable_[size_t(gain)]) return;
  // Begun before the write below, as OnParamEvent asks this same flag whether the camera's events
  // may be shown.
  drag_[size_t(gain)].Begin();
  const int position = Control<QSlider>(*this, wb_group::kGainSliders[gain])->value();
  // The slider already stands at the position, so only its label needs the new number.
  Control<QLabel>(*this, wb_group::kGainValues[gain])->setText(QString::number(position));
  owner()->Varnix().PutPara(camera(), kGainParams[gain], position);
}

void CCameraNetGainWBDlg::OnSliderReleased(int gain) {
  VarnixDragFlag& drag = drag_[size_t(gain)];
  if (!HasGainCamera()) {
    // Without a camera there is nothing to ask, but the flag is still reset so that a drag cut
    // short does not carry over to the next camera.
    drag = VarnixDragFlag();
    return;
  }
  // Release may give back a value for the gain, which then replaces what the drag left on show.
  // Without one the display stays.
  if (const std::optional<int32_t> v = drag.Release(owner()->Varnix(), camera(), kGainParams[gain])) Show(gain, *v);
}

void CCameraNetGainWBDlg::OnParamEvent(int id, int value) {
  for (int g = 0; g < 3; ++g)
    if (id == kGainParams[g] && drag_[size_t(g)].ShowsEvents()) Show(g, value);
}

void CCameraNetGainWBDlg::Defaults() {
  if (!HasGainCamera()) return;
  const VarnixCalls& varnix = owner()->Varnix();
  for (int g = 0; g < 3; ++g) {
    // Fixed gains are passed over, so they are neither shown at their default nor written.
    if (!adjustable_[size_t(g)]) continue;
    const int32_t def = VarnixParamOf(varnixInfo(), kGainParams[g]).def;
    Show(g, def);
    varnix.PutPara(camera(), kGainParams[g], def);
  }
  // The gains are done by now, so a camera whose balance mode is fixed still gets its default
  // gains.
  if (!BalanceAdjustable()) return;
  const int32_t def = VarnixParamOf(varnixInfo(), kVarnixAutoWhiteBalance).def;
  // The forms without radios show the default mode, so only the three-mode form sends it.
  if ((HasModeRadios() ? wb_family::CheckedMode(*this, def) : def) == def) return;
  // Only a form with radios gets here, because without them the test above compares def with
  // itself. If manual is checked and the default is another mode, the radios move, the sliders are
  // disabled, and then the mode is sent.
  wb_family::CheckMode(*this, def);
  EnableForMode(def);
  PostRegionState();
  varnix.PutPara(camera(), kVarnixAutoWhiteBalance, def);
}

CCameraNetOnceGainWBDlg::CCameraNetOnceGainWBDlg(const CameraPaneState* state) : CCameraNetGainWBDlg(state) {
  AddAnchor(wb_family::kWhiteBalance, kAnchorLeftHalf);
  AddAnchor(wb_group::kDefaults, kAnchorRightHalf);
}

void CCameraNetOnceGainWBDlg::PrepareControls() {
  // The base connects the sliders and the defaults button, so leaving this call out would leave
  // them without effect.
  CCameraNetGainWBDlg::PrepareControls();
  connect(Control<QAbstractButton>(*this, wb_family::kWhiteBalance), &QAbstractButton::clicked, this, [this] { OnWhiteBalance(); });
}

// The switch flag divides two forms: this button needs it clear, while the automatic box of
// CCameraNetCheckGainWBDlg needs it set.
void CCameraNetOnceGainWBDlg::EnableForm() {
  Control<QWidget>(*this, wb_family::kWhiteBalance)
      ->setEnabled(HasGainCamera() && BalanceAdjustable() && !(varnixInfo().flags & kVarnixInfoAwbSwitch) &&
                   AnyGainAdjustable());
}

void CCameraNetOnceGainWBDlg::OnWhiteBalance() {
  // Checks the camera again at the click. The value 1 goes to the same parameter that the
  // automatic box sets to 1 or 0.
  if (HasGainCamera() && !(varnixInfo().flags & kVarnixInfoAwbSwitch) && BalanceAdjustable())
    owner()->Varnix().PutPara(camera(), kVarnixAutoWhiteBalance, 1);
}

CCameraNetCheckGainWBDlg::CCameraNetCheckGainWBDlg(const CameraPaneState* state) : CCameraNetGainWBDlg(state) {
  AddAnchor(wb_group::kDefaults, kAnchorCentre);
}

void CCameraNetCheckGainWBDlg::PrepareControls() {
  CCameraNetGainWBDlg::PrepareControls();
  connect(Control<QAbstractButton>(*this, wb_group::kAutoBox), &QAbstractButton::clicked, this, [this] { OnAutoWhiteBalance(); });
}

// Setting the box from the camera does not write back: setChecked emits toggled, and only clicked
// is connected to OnAutoWhiteBalance. If the parameter cannot be read, the box stays as it was.
void CCameraNetCheckGainWBDlg::EnableForm() {
  auto* box = Control<QAbstractButton>(*this, wb_group::kAutoBox);
  const bool on = HasGainCamera() && BalanceAdjustable() && (varnixInfo().flags & kVarnixInfoAwbSwitch) &&
                  AnyGainAdjustable();
  box->setEnabled(on);
  // The box shows the camera's state rather than starting unchecked.
  if (HasGainCamera())
    if (const std::optional<int32_t> v = owner()->Varnix().GetPara(camera(), kVarnixAutoWhiteBalance))
      box->setChecked(*v != 0);
}

// clicked arrives after the box has changed, so isChecked is the new state: a click on an empty
// box sends 1.
void CCameraNetCheckGainWBDlg::OnAutoWhiteBalance() {
  if (HasGainCamera() && (varnixInfo().flags & kVarnixInfoAwbSwitch) && BalanceAdjustable())
    owner()->Varnix().PutPara(camera(), kVarnixAutoWhiteBalance,
                              Control<QAbstractButton>(*this, wb_group::kAutoBox)->isChecked() ? 1 : 0);
}

CCameraNetHisWBDlg::CCameraNetHisWBDlg(const CameraPaneState* state) : CCameraNetGainWBDlg(state) {
  AddAnchor(wb_group::kDefaults, kAnchorCentre);
}

void CCameraNetHisWBDlg::PrepareControls() {
  CCameraNetGainWBDlg::PrepareControls();
  wb_family::ConnectModeRadios(*this, [this](int32_t mode) { OnMode(mode); });
}

// Asks for the area flag and not for the gains flag, so the mode can be chosen even where
// HasGainCamera is false.
void CCameraNetHisWBDlg::EnableForm() {
  wb_family::EnableModeRadios(*this, owner() != nullptr && kind() == kVarnixCamera && camera() != nullptr &&
                                         (varnixInfo().flags & kVarnixInfoWbArea));
}

void CCameraNetHisWBDlg::OnMode(int32_t mode) {
  if (owner() == nullptr || kind() != kVarnixCamera || camera() == nullptr || !(varnixInfo().flags & kVarnixInfoWbArea))
    return;
  // Sent as soon as a radio is chosen. The sliders and the region state follow from the mode asked
  // for, without reading it back.
  owner()->Varnix().PutPara(camera(), kVarnixAutoWhiteBalance, mode);
  // "Manual" hands every slider to the user, fixed gains too, until the next refresh.
  for (int slider : wb_group::kGainSliders) Control<QWidget>(*this, slider)->setEnabled(mode == wb_family::kModeManual);
  PostRegionState();
}

// Registers the three concrete forms under their class names. The shared base has no entry of its
// own.
void RegisterNetGainWhiteBalanceDialogs(DialogRegistry& registry) {
  registry.Register("CCameraNetOnceGainWBDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraNetOnceGainWBDlg>(s); });
  registry.Register("CCameraNetCheckGainWBDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraNetCheckGainWBDlg>(s); });
  registry.Register("CCameraNetHisWBDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraNetHisWBDlg>(s); });
}

}  // namespace kestrix::camera
