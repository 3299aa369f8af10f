/*
 * Drives the exposure controls of the camera pane: the automatic exposure box, its target, the
 * exposure time and the gain. Ostrel cameras are reached through CameraCalls, Varnix cameras
 * through numbered parameters. User input arrives by the signals connected in PrepareControls and
 * goes to the camera; camera changes return as a posted refresh event or through OnParamEvent and
 * update the controls. Both directions share expoTime_, the ranges and the dragging marks.
 * UpdateFromCamera has to run for each new camera before input is handled, because it sets the
 * ranges and manualAllowed_.
 */
#include "camera_exposure_dialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QSlider>


#include "ae_option_dialog.h"
#include "camera_exposure_family_dialog.h"
#include "camera_exposure_uvc_dialog.h"
#include "camera_calls.h"
#include "camera_pane.h"
#include "completion_post.h"
#include "camera_panes.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "exposure_button.h"
#include "exposure_entry_dialogs.h"
#include "exposure_slider_scale.h"
#include "exposure_text.h"
#include "profile_store.h"
#include "varnix_calls.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

using namespace exposure_group;
// Switched off together without a camera and on again for an Ostrel camera. Both loops skip an id
// that the template does not have.
constexpr int kControls[] = {kAutoBox, kTargetSlider, kExpoSlider, kGainSlider,
                             kExpoButton, kGainButton, kDefaults, kOptions};
// Defaults writes this to an Ostrel camera; for a Varnix camera the device's own default takes its
// place where the target can be set.
constexpr uint16_t kTargetDefault = 120;
// Compared with the maximum of the range, not with the current exposure: a maximum of exactly 10 s
// already gets the second entry dialog.
constexpr uint32_t kSecondDialogFrom = 10'000'000;  // microseconds

// The library calls it on a thread of its own.
void PostRefresh(void* context) { CompletionPost::Post(context, std::make_unique<ExposureRefreshEvent>(0)); }

}  // namespace

// A new range can pull the slider's value with it, and Qt would report that as valueChanged. With
// signals blocked it is not mistaken for a move of the user and written to the camera.
void exposure_group::SetSliderRange(QSlider* slider, int lo, int hi) {
  const QSignalBlocker block(slider);
  slider->setMinimum(lo);
  slider->setMaximum(hi);
}

// Qt limits the position to the slider's range; no valueChanged goes out, so showing a value does
// not send it back to the camera.
void exposure_group::SetSliderPosition(QSlider* slider, int position) {
  const QSignalBlocker block(slider);
  slider->setValue(position);
}

CCameraExposureBaseDlg::CCameraExposureBaseDlg(const CameraPaneState* state)
    : CCameraBaseDlg(state), callback_(this) {}

// The library is told first to forget the callback, then the context is detached, so that a call
// already under way on the library's thread finds no dialog to post to.
CCameraExposureBaseDlg::~CCameraExposureBaseDlg() {
  if (registeredOn_ != nullptr) registeredOn_->put_ExpoCallback(nullptr, nullptr);
  callback_.Detach();
}

// Sums up the device's parameter table for this dialog. The target's fixed flag decides between
// two ways of steering brightness: if the target is fixed, hasExpoComp is set and compensation
// takes its place, unless that is fixed too. With target fixed = 1 and compensation fixed = 0, for
// example, TargetParam returns kVarnixCompensation.
VarnixExposureInfo VarnixExposureOf(const VarnixDeviceInfo& device) {
  const VarnixParamInfo* p = device.params;
  VarnixExposureInfo info{};
  info.hasExposure = p[kVarnixExposureTime].fixed == 0;
  info.hasGain = p[kVarnixGain].fixed == 0;
  info.aeLocked = p[kVarnixAutoExposure].fixed != 0;
  info.aeDefault = p[kVarnixAutoExposure].def != 0;
  info.hasExpoComp = p[kVarnixAeTarget].fixed != 0;
  info.expoCompFixed = p[kVarnixCompensation].fixed != 0;
  info.aeAfterFlicker = (device.flags & kVarnixInfoAeAfterFlicker) != 0;
  info.exposure = p[kVarnixExposureTime];
  info.gain = p[kVarnixGain];
  info.target = p[kVarnixAeTarget];
  info.compensation = p[kVarnixCompensation];
  return info;
}

// Null means "not an attached Ostrel camera", which includes a Varnix camera. Callers that serve
// both families therefore test IsVarnix or HasCamera as well.
CameraCalls* CCameraExposureBaseDlg::Camera() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

bool CCameraExposureBaseDlg::IsVarnix() const {
  return owner() != nullptr && kind() == kVarnixCamera && camera() != nullptr;
}

bool CCameraExposureBaseDlg::HasCamera() const { return Camera() != nullptr || IsVarnix(); }

// Empty for any camera that is not Varnix, so shared code such as RealExposure and
// OnSliderReleased can ask without checking the family first.
std::optional<int32_t> CCameraExposureBaseDlg::GetPara(int32_t id) const {
  return IsVarnix() ? owner()->Varnix().GetPara(camera(), id) : std::nullopt;
}

void CCameraExposureBaseDlg::PutPara(int32_t id, int32_t value) const {
  if (IsVarnix()) owner()->Varnix().PutPara(camera(), id, value);
}

// The parameter behind the target slider. Empty when both target and compensation are fixed;
// callers then write nothing.
std::optional<int32_t> CCameraExposureBaseDlg::TargetParam() const {
  const VarnixExposureInfo info = VarnixExposureOf(varnixInfo());
  if (!info.hasExpoComp) return kVarnixAeTarget;
  if (info.expoCompFixed) return std::nullopt;
  return kVarnixCompensation;
}

// The label is set by hand because the blocked signal does not reach OnSliderMoved, which writes
// it during a user's move.
void CCameraExposureBaseDlg::ShowTarget(int value) {
  {
    const QSignalBlocker block(Slider(kTargetSlider));
    Slider(kTargetSlider)->setValue(value);
  }
  Control<QLabel>(*this, kTargetValue)->setText(QString::number(value));
}

QSlider* CCameraExposureBaseDlg::Slider(int id) const { return Control<QSlider>(*this, id); }
QAbstractButton* CCameraExposureBaseDlg::AutoBox() const { return Control<QAbstractButton>(*this, kAutoBox); }

void CCameraExposureBaseDlg::PrepareControls() {
  expoButton_ = Control<CExposureButton>(*this, kExpoButton);
  gainButton_ = Control<CExposureButton>(*this, kGainButton);
  // The clicked signal comes from the user, not from setChecked. Code that checks the box itself
  // therefore has to call OnAutoExposure when the camera should follow.
  connect(AutoBox(), &QAbstractButton::clicked, this, [this] { OnAutoExposure(); });
  connect(Control<QAbstractButton>(*this, kDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
  if (auto* options = Control<QAbstractButton>(*this, kOptions))
    connect(options, &QAbstractButton::clicked, this, [this] { Options(); });
  connect(expoButton_, &QAbstractButton::clicked, this, [this] { EnterExposure(); });
  connect(gainButton_, &QAbstractButton::clicked, this, [this] { EnterGain(); });
  for (int id : {kTargetSlider, kExpoSlider, kGainSlider}) {
    QSlider* slider = Slider(id);
    // Only the user's moves: the program moves the sliders with signals blocked.
    connect(slider, &QSlider::valueChanged, this, [this, id](int position) { OnSliderMoved(id, position); });
    connect(slider, &QSlider::sliderReleased, this, [this, id] { OnSliderReleased(id); });
  }
}

// Keeps the original rectangles of the two value buttons before UpdateFromCamera widens them.
// Later widths are worked out from these, so they do not add up from camera to camera.
void CCameraExposureBaseDlg::InitControls() {
  const QSignalBlocker block(Slider(kTargetSlider));
  Slider(kTargetSlider)->setRange(16, 220);
  const auto captured = [this](int id) {
    const AnchorRect* rect = anchorLayout().InitialRect(id);
    return rect != nullptr ? *rect : AnchorRect{};
  };
  expoButtonRect_ = captured(kExpoButton);
  gainButtonRect_ = captured(kGainButton);
}

// Takes the callback back from the calls object that holds it; UpdateFromCamera registers it again
// for an Ostrel camera.
void CCameraExposureBaseDlg::OnCameraAttached() {
  if (registeredOn_ != nullptr) registeredOn_->put_ExpoCallback(nullptr, nullptr);
  registeredOn_ = nullptr;
}

// Sets the group up for the present camera in one of three ways: everything off and zero without a
// camera, UpdateFromVarnix, or the Ostrel setup below. Until the family is known, manual control
// counts as not allowed.
void CCameraExposureBaseDlg::UpdateFromCamera() {
  aeSuppressed_ = false;
  manualAllowed_ = false;
  CameraCalls* cam = Camera();
  if (!HasCamera()) {
    for (int id : kControls)
      if (QWidget* w = Control<QWidget>(*this, id)) w->setEnabled(false);
    gainMin_ = gainMax_ = gainDefault_ = 0;
    expoMin_ = expoMax_ = expoDefault_ = 0;
    expoTime_ = 0;
    return;
  }
  if (cam == nullptr) {
    UpdateFromVarnix();
    return;
  }
  manualAllowed_ = true;
  {
    // A Varnix camera may have left its own limits on this slider, so the Ostrel range is set
    // again.
    const QSignalBlocker block(Slider(kTargetSlider));
    Slider(kTargetSlider)->setRange(16, 220);
  }
  Control<QLabel>(*this, kTargetLabel)->setText(xlate_qstring("ids_expta") + u':');
  for (int id : kControls)
    if (QWidget* w = Control<QWidget>(*this, id)) w->setEnabled(true);
  // Another object that still holds the callback is released first. Arm supplies the context that
  // PostRefresh later posts to.
  if (registeredOn_ != nullptr && registeredOn_ != cam) registeredOn_->put_ExpoCallback(nullptr, nullptr);
  cam->put_ExpoCallback(&PostRefresh, callback_.Arm());
  registeredOn_ = cam;
  ReadRanges();
  // The value buttons are as wide as the longest exposure's text, from their right edge.
  const int width = expoButton_->fontMetrics().horizontalAdvance(
      QString::asprintf("%us999.999ms", unsigned(expoMax_ / 1'000'000)));
  // The text is measured with the longest fraction: a maximum of 15,000,000 microseconds gives
  // "15s999.999ms".
  if (width > 0) {
    bool changed = false;
    for (const auto& [id, rect] : {std::pair{kExpoButton, expoButtonRect_}, std::pair{kGainButton, gainButtonRect_}}) {
      AnchorRect wide = rect;
      // 16 is added to the text width: a right edge at 200 and a text 90 wide put the left edge at
      // 94.
      wide.left = rect.right - width - 16;
      // The call stands before the || so that it is made for the second button even if the first
      // has already changed.
      changed = MutableAnchors().SetInitialRect(id, wide) || changed;
    }
    if (changed) RelayoutAnchors();
  }
}

// Takes limits and enabled states from the device's parameter table. The controls are first
// enabled by what the device permits; ReadRanges then leads to OnSettingsLoaded, which narrows
// this by the present state of automatic exposure, so it has to come after.
void CCameraExposureBaseDlg::UpdateFromVarnix() {
  const VarnixExposureInfo info = VarnixExposureOf(varnixInfo());
  Control<QWidget>(*this, kAutoBox)->setEnabled(!info.aeLocked);
  // Manual control is ruled out only if automatic exposure is locked on. Locked with a default of
  // off still leaves exposure time and gain to the user.
  manualAllowed_ = !(info.aeLocked && info.aeDefault);
  QSlider* target = Slider(kTargetSlider);
  const bool fixedCompensation = info.hasExpoComp && info.expoCompFixed;
  const bool compensation = info.hasExpoComp && !info.expoCompFixed;
  Control<QLabel>(*this, kTargetLabel)->setText(xlate_qstring(compensation ? "ids_ec" : "ids_expta") + u':');
  // With both parameters fixed there is no range to take over; the slider keeps its old one and is
  // disabled.
  if (!fixedCompensation) {
    const VarnixParamInfo& range = compensation ? info.compensation : info.target;
    const QSignalBlocker block(target);
    target->setRange(range.minimum, range.maximum);
  }
  target->setEnabled(!fixedCompensation);
  for (int id : {kExpoSlider, kGainSlider, kExpoButton, kGainButton, kDefaults})
    Control<QWidget>(*this, id)->setEnabled(manualAllowed_);
  // The options are the Ostrel camera's.
  if (QWidget* options = Control<QWidget>(*this, kOptions)) options->setEnabled(false);
  ReadRanges();
  bool changed = false;
  // An Ostrel camera may have widened the buttons, so the captured rectangles are put back.
  for (const auto& [id, rect] : {std::pair{kExpoButton, expoButtonRect_}, std::pair{kGainButton, gainButtonRect_}})
    changed = MutableAnchors().SetInitialRect(id, rect) || changed;
  if (changed) RelayoutAnchors();
}

// Loads limits and defaults, fits the sliders to them, then shows the current settings. The ranges
// come first because positions and gain text are computed from them. It also runs when the video
// size changes.
void CCameraExposureBaseDlg::ReadRanges() {
  if (IsVarnix()) {
    const VarnixExposureInfo info = VarnixExposureOf(varnixInfo());
    expoMin_ = uint32_t(info.exposure.minimum);
    expoMax_ = uint32_t(info.exposure.maximum);
    expoDefault_ = uint32_t(info.exposure.def);
    gainMin_ = uint16_t(info.gain.minimum);
    gainMax_ = uint16_t(info.gain.maximum);
    gainDefault_ = uint16_t(info.gain.def);
  }
  CameraCalls* cam = Camera();
  if (cam == nullptr && !IsVarnix()) return;
  if (cam != nullptr) {
    cam->get_ExpoAGainRange(&gainMin_, &gainMax_, &gainDefault_);
    cam->get_ExpTimeRange(&expoMin_, &expoMax_, &expoDefault_);
    cam->get_ExpoTime(&expoTime_);
  }
  // The exposure slider runs on a scale of its own, not in microseconds. ExposureToSliderPos and
  // SliderPosToExposure convert with the same expoMin_ and expoMax_, so the slider and these two
  // fields must change together.
  const ExposureSliderRange range = ExposureSliderRangeOf(expoMin_, expoMax_);
  {
    const QSignalBlocker block(Slider(kExpoSlider));
    Slider(kExpoSlider)->setMinimum(int(range.lo));  // the lower end first
    Slider(kExpoSlider)->setMaximum(int(range.hi));
  }
  {
    const QSignalBlocker block(Slider(kGainSlider));
    // Gain needs no conversion: the slider's position is the gain value.
    Slider(kGainSlider)->setRange(gainMin_, gainMax_);
  }
  OnSettingsLoaded(false);
  // A previous value of 0 starts the countdown for any exposure other than 0, even if it did not
  // change.
  CountdownNotice(0);
}

// The exposure the camera reports as in effect, which may differ from the one requested. expoTime_
// is the starting value and stands if no camera answers.
uint32_t CCameraExposureBaseDlg::RealExposure() const {
  uint32_t us = expoTime_;
  if (CameraCalls* cam = Camera()) cam->get_RealExpoTime(&us);
  if (const std::optional<int32_t> v = GetPara(kVarnixExposureTime)) us = uint32_t(*v);
  return us;
}

// Restarts the live frame's countdown if the exposure differs from the one before. Callers that
// write an exposure must read the old value ahead of the write, or both would be equal. The length
// is passed in tenths of a second, rounded down: 2,500,000 microseconds give 25, 50,000 give 0.
// Ostrel cameras only.
void CCameraExposureBaseDlg::CountdownNotice(uint32_t before) {
  if (Camera() == nullptr) return;
  const uint32_t now = RealExposure();
  if (now == before) return;
  if (LiveFrameOps* live = owner()->CurrentLiveFrame()) live->StartExposureCountdown(now / 100000, 1);
}

// Shows the camera's current settings without writing any of them. A value that cannot be read
// leaves its control as it was.
void CCameraExposureBaseDlg::OnSettingsLoaded(bool /*defaults*/) {
  CameraCalls* cam = Camera();
  if (cam == nullptr) {
    if (!IsVarnix()) return;
    if (const std::optional<int32_t> on = GetPara(kVarnixAutoExposure)) {
      AutoBox()->setChecked(*on != 0);
      ApplyAutoExposureState(*on != 0);
    }
    if (const std::optional<int32_t> target = GetPara(kVarnixAeTarget)) ShowTarget(*target);
    if (const std::optional<int32_t> us = GetPara(kVarnixExposureTime)) {
      expoTime_ = uint32_t(*us);
      // Forgetting the shown value makes ShowExposureTime set the button's text again even if the
      // exposure is the same.
      expoShown_ = 0;
      ShowExposureTime();
    }
    if (const std::optional<int32_t> gain = GetPara(kVarnixGain)) ShowGain(uint16_t(*gain));
    return;
  }
  const uint32_t before = RealExposure();
  int32_t on = 0;
  // Results below 0 are failures; the control then keeps what it showed.
  if (cam->get_AutoExpoEnable(&on) >= 0) {
    AutoBox()->setChecked(on != 0);
    ApplyAutoExposureState(on != 0);
  }
  uint16_t target = kTargetDefault;
  if (cam->get_AutoExpoTarget(&target) >= 0) ShowTarget(target);
  uint32_t us = 0;
  if (cam->get_ExpoTime(&us) >= 0) {
    expoTime_ = us;
    expoShown_ = 0;
    ShowExposureTime();
    CountdownNotice(before);
  }
  uint16_t gain = 0;
  if (cam->get_ExpoAGain(&gain) >= 0) ShowGain(gain);
}

// The button shows the exposure in effect and is repainted only when that changes. The slider
// stays put during a drag, or the camera's rounding would pull it from under the user's hand.
void CCameraExposureBaseDlg::ShowExposureTime() {
  const uint32_t us = RealExposure();
  if (us != expoShown_) {
    expoShown_ = us;
    expoButton_->setText(FormatExposureTime(us));
    expoButton_->update();
  }
  if (!expoDragging_) {
    const QSignalBlocker block(Slider(kExpoSlider));
    Slider(kExpoSlider)->setValue(int(ExposureToSliderPos(us, expoMin_, expoMax_)));
  }
}

// Does not look at gainDragging_; callers that pass on the camera's own changes check it first.
// The profile's GainShow picks the form of the text, 0 if there is no profile.
void CCameraExposureBaseDlg::ShowGain(uint16_t gain) {
  {
    const QSignalBlocker block(Slider(kGainSlider));
    Slider(kGainSlider)->setValue(gain);
  }
  const int mode = owner() != nullptr && owner()->Profile() != nullptr
                       ? owner()->Profile()->GetProfileInt("Settings", "GainShow", 0)
                       : 0;
  gainButton_->setText(GainText(gain, gainMin_, mode));
  gainButton_->update();
}

// Fits the controls to automatic exposure being on or off: the target belongs to the automatic
// mode, time and gain mostly to the manual one. The state itself is not written here, so it also
// serves changes the camera made.
void CCameraExposureBaseDlg::ApplyAutoExposureState(bool on) {
  if (IsVarnix()) {
    const VarnixExposureInfo info = VarnixExposureOf(varnixInfo());
    Slider(kTargetSlider)->setEnabled(on && !(info.hasExpoComp && info.expoCompFixed));
    const bool manual = manualAllowed_ && !on;
    for (int id : {kExpoSlider, kExpoButton, kGainSlider, kGainButton}) Control<QWidget>(*this, id)->setEnabled(manual);
  } else {
    Slider(kTargetSlider)->setEnabled(on);
    UpdatePolicyEnables();
  }
  if (owner() != nullptr) owner()->PostAeRegionState();
  // Posted rather than called, so the values are read after the present handler has returned. The
  // 1 leaves out the target; Qt owns and deletes the event.
  QCoreApplication::postEvent(this, new ExposureRefreshEvent(1));
}

// Decides which manual controls stay usable. With the box off both do; with it on, policy 2 leaves
// the exposure time, policy 0 the gain, and policy 1 neither. In a trigger mode other than 0 the
// enabled states are left alone.
void CCameraExposureBaseDlg::UpdatePolicyEnables() {
  CameraCalls* cam = Camera();
  if (cam == nullptr || TheTriggerState().mode.load(std::memory_order_relaxed) != 0) return;
  bool exposure = true, gain = true;
  if (AutoBox()->isChecked()) {
    int32_t policy = 1;
    cam->get_Option(kOptionAePolicy, &policy);
    exposure = policy == 2;  // the automatic exposure sets the gain only
    gain = policy == 0;      // ... or the exposure time only
  }
  Slider(kExpoSlider)->setEnabled(exposure);
  expoButton_->setEnabled(exposure);
  Slider(kGainSlider)->setEnabled(gain);
  gainButton_->setEnabled(gain);
}

// Takes the new state from the box, so the box must be set before the call. Clearing aeSuppressed_
// makes this the latest decision: ApplyStitchingRule will not switch automatic exposure back on
// over it.
void CCameraExposureBaseDlg::OnAutoExposure() {
  if (!HasCamera()) return;
  aeSuppressed_ = false;
  const bool on = AutoBox()->isChecked();
  if (CameraCalls* cam = Camera())
    cam->put_AutoExpoEnable(on ? 1 : 0);
  else if (!VarnixExposureOf(varnixInfo()).aeLocked)
    PutPara(kVarnixAutoExposure, on ? 1 : 0);
  ApplyAutoExposureState(on);
}

void CCameraExposureBaseDlg::OnSliderMoved(int id, int position) {
  CameraCalls* cam = Camera();
  if (cam == nullptr) {
    if (IsVarnix()) OnVarnixSliderMoved(id, position);
    return;
  }
  if (id == kTargetSlider) {
    const auto target = uint16_t(position & 0xFF);
    Control<QLabel>(*this, kTargetValue)->setText(QString::number(target));
    cam->put_AutoExpoTarget(target);
  } else if (id == kExpoSlider) {
    // Moves by keyboard or wheel have no release to end them, so the mark is set only while the
    // handle is held. Otherwise the slider would stop following the camera.
    expoDragging_ = Slider(kExpoSlider)->isSliderDown();
    // Read before the write, because CountdownNotice compares the old exposure with the new one.
    const uint32_t before = RealExposure();
    expoTime_ = SliderPosToExposure(uint32_t(position), expoMin_, expoMax_);
    cam->put_ExpoTime(expoTime_);
    ShowExposureTime();
    CountdownNotice(before);
  } else if (id == kGainSlider) {
    gainDragging_ = Slider(kGainSlider)->isSliderDown();
    ShowGain(uint16_t(position));
    cam->put_ExpoAGain(uint16_t(position));
  }
}

// The position goes out without the Ostrel path's 8-bit mask, since the limits are the device's
// own. The dragging mark is set before each write so that events the write causes do not move the
// slider during the drag.
void CCameraExposureBaseDlg::OnVarnixSliderMoved(int id, int position) {
  if (id == kTargetSlider) {
    Control<QLabel>(*this, kTargetValue)->setText(QString::number(position));
    if (const std::optional<int32_t> param = TargetParam()) {
      targetDragging_ = Slider(kTargetSlider)->isSliderDown();
      PutPara(*param, position);
    }
  } else if (id == kExpoSlider) {
    expoDragging_ = Slider(kExpoSlider)->isSliderDown();
    expoTime_ = SliderPosToExposure(uint32_t(position), expoMin_, expoMax_);
    if (manualAllowed_) {
      PutPara(kVarnixExposureTime, int32_t(expoTime_));
      ShowExposureTime();
    }
  } else if (id == kGainSlider) {
    ShowGain(uint16_t(position));
    if (manualAllowed_) {
      gainDragging_ = Slider(kGainSlider)->isSliderDown();
      PutPara(kVarnixGain, position);
    }
  }
}

// Clears the mark, then reads the parameter once more to catch up with events dropped during the
// drag. For an Ostrel camera GetPara is empty: target and gain stay as they are, and the exposure
// slider moves to the exposure in effect.
void CCameraExposureBaseDlg::OnSliderReleased(int id) {
  if (id == kTargetSlider) {
    targetDragging_ = false;
    const std::optional<int32_t> param = TargetParam();
    if (param && IsVarnix())
      if (const std::optional<int32_t> v = GetPara(*param); v && !targetDragging_) ShowTarget(*v);
  }
  if (id == kGainSlider) {
    gainDragging_ = false;
    if (const std::optional<int32_t> v = GetPara(kVarnixGain); v && !gainDragging_) ShowGain(uint16_t(*v));
  }
  if (id == kExpoSlider) {
    expoDragging_ = false;
    if (const std::optional<int32_t> v = GetPara(kVarnixExposureTime)) expoTime_ = uint32_t(*v);
    ShowExposureTime();
  }
}

// Shows what a Varnix camera changed by itself. Events for a slider being dragged are dropped;
// OnSliderReleased reads the value afterwards.
void CCameraExposureBaseDlg::OnParamEvent(int id, int value) {
  if (!IsVarnix()) return;
  switch (id) {
    case kVarnixExposureTime:
      if (expoDragging_) return;
      expoTime_ = uint32_t(value);
      ShowExposureTime();
      return;
    case kVarnixGain:
      if (!gainDragging_) ShowGain(uint16_t(value));
      return;
    case kVarnixAeTarget:
    case kVarnixCompensation:
      if (!targetDragging_) ShowTarget(value);
      return;
    case kVarnixAutoExposure:
      // setChecked sends no clicked signal, so the camera's own change is not written back to it.
      AutoBox()->setChecked(value != 0);
      ApplyAutoExposureState(value != 0);
      return;
    default:
      return;
  }
}

// The argument says what happened: 0 comes from the library's callback and includes the target, 1
// follows a switch of automatic exposure and leaves it out, 2 follows a power-frequency change.
void CCameraExposureBaseDlg::Refresh(int64_t lparam) {
  CameraCalls* cam = Camera();
  if (cam == nullptr) {
    if (!IsVarnix()) return;
    if (lparam == 2) {
      // After a power-frequency change the camera may want automatic exposure back.
      if (VarnixExposureOf(varnixInfo()).aeAfterFlicker) {
        // The box is checked first because OnAutoExposure reads the state to write from it.
        AutoBox()->setChecked(true);
        OnAutoExposure();
      }
      return;
    }
    if (lparam == 0)
      if (const std::optional<int32_t> target = GetPara(kVarnixAeTarget)) ShowTarget(*target);
    if (const std::optional<int32_t> us = GetPara(kVarnixExposureTime); us && uint32_t(*us) != expoTime_) {
      expoTime_ = uint32_t(*us);
      ShowExposureTime();
    }
    if (const std::optional<int32_t> gain = GetPara(kVarnixGain)) ShowGain(uint16_t(*gain));
    return;
  }
  if (lparam == 2) return;  // concerns Varnix cameras only
  if (lparam == 0) {
    uint16_t target = 0;
    if (cam->get_AutoExpoTarget(&target) >= 0) ShowTarget(target);
  }
  uint32_t us = 0;
  if (cam->get_ExpoTime(&us) >= 0 && us != expoTime_) {
    expoTime_ = us;
    // The camera already runs with the new exposure, so there is no old one left to compare; 0
    // forces the countdown. A change from 10,000 to 250,000 microseconds starts it with 2.
    CountdownNotice(0);
    ShowExposureTime();
  }
  uint16_t gain = 0;
  if (cam->get_ExpoAGain(&gain) >= 0) ShowGain(gain);
}

// Qt delivers posted events on the dialog's own thread, so a change reported on the library's
// thread reaches the widgets from here.
bool CCameraExposureBaseDlg::event(QEvent* event) {
  if (event->type() == kExposureRefreshEvent) {
    Refresh(static_cast<ExposureRefreshEvent*>(event)->lparam);
    return true;
  }
  return CCameraBaseDlg::event(event);
}

// An Ostrel camera gets target, time and gain and keeps its automatic exposure state; a Varnix
// camera also returns to its default state if that is not locked.
void CCameraExposureBaseDlg::Defaults() {
  if (!HasCamera()) return;
  CameraCalls* cam = Camera();
  int target = kTargetDefault;
  const uint32_t before = RealExposure();
  if (cam != nullptr) {
    cam->put_AutoExpoTarget(kTargetDefault);
    cam->put_ExpoTime(expoDefault_);
    cam->put_ExpoAGain(gainDefault_);
    expoTime_ = expoDefault_;
  } else {
    const VarnixExposureInfo info = VarnixExposureOf(varnixInfo());
    if (manualAllowed_) {
      if (const std::optional<int32_t> param = TargetParam()) {
        target = *param == kVarnixCompensation ? info.compensation.def : info.target.def;
        PutPara(*param, target);
      }
      PutPara(kVarnixExposureTime, int32_t(expoDefault_));
      PutPara(kVarnixGain, gainDefault_);
      expoTime_ = expoDefault_;
    }
    // Only a box that differs from the default is switched, which spares the camera a needless
    // write.
    if (!info.aeLocked && AutoBox()->isChecked() != info.aeDefault) {
      AutoBox()->setChecked(info.aeDefault);
      OnAutoExposure();
    }
  }
  // Without manual control no value was written above, so none is shown.
  if (!manualAllowed_) return;
  ShowTarget(target);
  ShowExposureTime();
  CountdownNotice(before);
  ShowGain(gainDefault_);
}

// The policy is compared before and after because the dialog may have changed it, and with it the
// controls left to the user.
void CCameraExposureBaseDlg::Options() {
  CameraCalls* cam = Camera();
  if (cam == nullptr) return;
  int32_t before = 1;
  cam->get_Option(kOptionAePolicy, &before);
  CAeOptionDlg dialog(*cam, true, owner()->DefaultAeGain(), owner()->Profile(), this);
  if (!owner()->RunDialog(dialog)) return;
  int32_t after = 1;
  cam->get_Option(kOptionAePolicy, &after);
  if (after != before) UpdatePolicyEnables();
}

// The entry starts from the requested exposure, expoTime_, while the button afterwards shows the
// exposure in effect.
void CCameraExposureBaseDlg::EnterExposure() {
  if (!HasCamera()) return;
  CameraCalls* cam = Camera();
  const uint32_t before = RealExposure();
  const std::optional<uint32_t> entered = owner()->AskExposureTime(expoMin_, expoMax_, expoTime_);
  if (!entered) return;
  expoTime_ = *entered;
  if (cam != nullptr)
    cam->put_ExpoTime(expoTime_);
  else if (!VarnixExposureOf(varnixInfo()).aeLocked)
    PutPara(kVarnixExposureTime, int32_t(expoTime_));
  CountdownNotice(before);
  ShowExposureTime();
}

void CCameraExposureBaseDlg::EnterGain() {
  if (!HasCamera()) return;
  CameraCalls* cam = Camera();
  // There is no field for the current gain; the slider's position holds it. Entering the same
  // value ends without a write.
  const auto current = uint16_t(Slider(kGainSlider)->value());
  const std::optional<uint16_t> entered = owner()->AskGain(gainMin_, gainMax_, current);
  if (!entered || *entered == current) return;
  ShowGain(*entered);
  // No drag mark here: it would hide the camera's own gain events until the next
  // release of the slider.
  if (cam != nullptr)
    cam->put_ExpoAGain(*entered);
  else if (manualAllowed_)
    PutPara(kVarnixGain, *entered);
}

// Each value is checked against its own range, and one outside it is ignored without stopping the
// other. With times from 100 to 1,000,000 and gains from 100 to 500, a call with 50 and 200 sets
// the gain only.
void CCameraExposureBaseDlg::SetExposureGain(unsigned exposure, unsigned gain) {
  if (!HasCamera()) return;
  CameraCalls* cam = Camera();
  if (exposure >= expoMin_ && exposure <= expoMax_) {
    const uint32_t before = RealExposure();
    expoTime_ = exposure;
    if (cam != nullptr) {
      cam->put_ExpoTime(exposure);
      ShowExposureTime();
      CountdownNotice(before);
    } else if (manualAllowed_) {
      PutPara(kVarnixExposureTime, int32_t(exposure));
      ShowExposureTime();
    }
  }
  if (gain >= gainMin_ && gain <= gainMax_) {
    ShowGain(uint16_t(gain));
    if (cam != nullptr)
      cam->put_ExpoAGain(uint16_t(gain));
    else if (manualAllowed_)
      PutPara(kVarnixGain, int32_t(gain));
  }
}

void CCameraExposureBaseDlg::OnActivityChanged(bool /*on*/, uint32_t bits) {
  if (!HasCamera()) return;
  // A new video size can bring other limits, so they are read before the rule below acts on the
  // box.
  if (bits & kActivityVideoSized) ReadRanges();
  ApplyStitchingRule(owner()->Profile(), bits, activity(), *AutoBox(), aeSuppressed_, [this] { OnAutoExposure(); });
}

// Switches automatic exposure off while stitching or focus stacking runs and back on afterwards.
// Here bits says which activities changed and activity which are running now. Starting with the
// box checked unchecks it and sets suppressed; at the end the box is checked again only if
// suppressed still holds, so a choice the user made in between stands.
void ApplyStitchingRule(ProfileStore* profile, uint32_t bits, uint32_t activity, QAbstractButton& box,
                        bool& suppressed, const std::function<void()>& onAutoExposure) {
  // True if the word holds an activity whose profile section disables automatic exposure, which is
  // the default without a profile or entry. Live stitching goes first: when its bit is set, the
  // focus stacking setting is not consulted.
  const auto ruleOn = [profile](uint32_t word) {
    const auto disabled = [profile](const char* section) {
      return profile == nullptr || profile->GetProfileInt(section, "DisableAutoExpo", 1) != 0;
    };
    if (word & kActivityLiveStitching) return disabled("Stitch");
    return (word & kActivityFocusStacking) != 0 && disabled("Edf");
  };
  if (!ruleOn(bits)) return;
  if (ruleOn(activity)) {
    if (box.isChecked()) {
      box.setChecked(false);
      onAutoExposure();
      // Set after the call, because OnAutoExposure clears the same flag.
      suppressed = true;
    }
  } else if (suppressed && !box.isChecked()) {
    box.setChecked(true);
    onAutoExposure();
  }
}

// Here 1316 is centred by itself; in CCameraExposureDlg it shares the width with 1092, each in one
// half. The other anchors are the same in both.
CCameraExposureVarnixDlg::CCameraExposureVarnixDlg(const CameraPaneState* state) : CCameraExposureBaseDlg(state) {
  AddAnchor(1316, kAnchorCentre);
  AddAnchor(1139, kAnchorMove);
  AddAnchor(1144, kAnchorMoveRestore);
  AddAnchor(1157, kAnchorMoveRestore);
  AddAnchor(1132, kAnchorStretch);
  AddAnchor(1137, kAnchorStretch);
  AddAnchor(1142, kAnchorStretch);
}

CCameraExposureDlg::CCameraExposureDlg(const CameraPaneState* state) : CCameraExposureBaseDlg(state) {
  AddAnchor(1092, kAnchorLeftHalf);
  AddAnchor(1316, kAnchorRightHalf);
  AddAnchor(1139, kAnchorMove);
  AddAnchor(1144, kAnchorMoveRestore);
  AddAnchor(1157, kAnchorMoveRestore);
  AddAnchor(1132, kAnchorStretch);
  AddAnchor(1137, kAnchorStretch);
  AddAnchor(1142, kAnchorStretch);
}

// Picks the entry dialog by the upper limit, so one camera gets the same dialog whatever its
// current exposure. Empty if the dialog was not accepted, which leaves the exposure untouched.
std::optional<uint32_t> CCameraPane::AskExposureTime(uint32_t min, uint32_t max, uint32_t current) {
  if (max < kSecondDialogFrom) {
    CExposureTimeDlg dialog(min, max, current, this);
    if (RunDialog(dialog)) return dialog.value;
  } else {
    CExposureTimeSecDlg dialog(min, max, current, this);
    if (RunDialog(dialog)) return dialog.value;
  }
  return std::nullopt;
}

std::optional<uint16_t> CCameraPane::AskGain(uint16_t min, uint16_t max, uint16_t current) {
  CGainDlg dialog(min, max, current, this);
  if (RunDialog(dialog)) return dialog.value;
  return std::nullopt;
}

// Stores a factory under each name; a dialog is built only when its factory is called with the
// pane's state. The names are the keys used for lookup, so renaming a class here means changing
// the callers too.
void RegisterExposureDialogs(DialogRegistry& registry) {
  registry.Register("CCameraExposureDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraExposureDlg>(s); });
  registry.Register("CCameraExposureVarnixDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraExposureVarnixDlg>(s); });
  RegisterFamilyExposureDialog(registry);
  RegisterUvcExposureDialog(registry);
}

}  // namespace kestrix::camera
