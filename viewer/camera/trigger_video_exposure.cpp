// The video-mode exposure block of the capture and trigger group. It follows the
// exposure group, with one difference: the video exposure goes to the camera as the
// exposure of mode 0 (`put_ModeTime`), so that video and trigger mode keep their
// own times.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

#include "ae_option_dialog.h"
#include "camera_calls.h"
#include "camera_exposure_dialog.h"
#include "camera_pane.h"
#include "camera_panes.h"
#include "camera_trigger_dialog.h"
#include "dialog_template.h"
#include "exposure_slider_scale.h"
#include "exposure_text.h"
#include "live_camera_commands.h"
#include "profile_store.h"
#include "up_down_control.h"

namespace kestrix::camera {

namespace {

// Put on the camera by Defaults, and the starting value of the target before the camera is asked
// for its own.
constexpr uint16_t kTargetDefault = 120;
// The slider covers exposures up to 5 s; longer ones are typed.
constexpr uint32_t kSliderLongest = 5'000'000;

// Read afresh from the shared trigger state at each call, so the handlers below follow a mode
// change without being told.
bool VideoMode() { return TheTriggerState().Mode() == 0; }

}  // namespace

using namespace trigger_group;

void CCameraTriggerDlg::OnCameraAttached() {
  // The callback comes off the camera it was registered on, and that camera is then forgotten, so
  // a second call does nothing.
  if (registeredOn_ != nullptr) registeredOn_->put_ExpoCallback(nullptr, nullptr);
  registeredOn_ = nullptr;
}

// Without a camera the answer is videoExpoTime_, which is also the value the variable holds going
// into the camera call.
uint32_t CCameraTriggerDlg::RealExposure() const {
  uint32_t us = videoExpoTime_;
  if (CameraCalls* cam = Ostrel()) cam->get_RealExpoTime(&us);
  return us;
}

void CCameraTriggerDlg::ShowTarget(int value) {
  exposure_group::SetSliderPosition(Control<QSlider>(*this, kTargetSlider), value);
  Control<QLabel>(*this, kTargetValue)->setText(QString::number(value));
}

// The button text is rewritten only when the exposure differs from the last one shown. The slider
// is left alone during a drag, since moving it to the camera's value would pull it from under the
// user's hand; OnExposureSliderReleased brings it back in line.
void CCameraTriggerDlg::ShowExposure() {
  const uint32_t us = RealExposure();
  if (us != shownRealExpo_) {
    shownRealExpo_ = us;
    Control<QAbstractButton>(*this, kExpoButton)->setText(FormatExposureTime(us));
  }
  if (!sliderDragging_)
    exposure_group::SetSliderPosition(Control<QSlider>(*this, kExpoSlider),
                                      int(ExposureToSliderPos(us, expoMin_, expoSliderMax_)));
}

// Restarts the countdown only if the exposure differs from `before`, which the caller must have
// taken before its change. The division turns microseconds into whole tenths of a second:
// 2,500,000 us starts it at 25, and anything under 100,000 us at 0.
void CCameraTriggerDlg::CompareCountdown(uint32_t before) {
  const uint32_t now = RealExposure();
  if (now == before) return;
  if (LiveFrameOps* live = Live()) live->StartExposureCountdown(now / 100000, 1);
}

// The profile's "GainShow" setting selects how the gain is worded and is read at each call, so a
// changed setting shows at the next update. Without an owner the wording of mode 0 is used.
void CCameraTriggerDlg::ShowGainValue(uint16_t gain) {
  if (!hasGain_) return;
  exposure_group::SetSliderPosition(Control<QSlider>(*this, kGainSlider), gain);
  const int mode = owner() != nullptr ? owner()->Profile()->GetProfileInt("Settings", "GainShow", 0) : 0;
  Control<QAbstractButton>(*this, kGainButton)->setText(GainText(gain, gainMin_, mode));
}

void CCameraTriggerDlg::SendVideoExposure(uint32_t exposure) {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  // Taken before the write, because afterwards the camera may already report the new time and
  // CompareCountdown would see no change.
  const uint32_t before = RealExposure();
  videoExpoTime_ = exposure;
  cam->put_ModeTime(0, int32_t(exposure));
  ShowExposure();
  CompareCountdown(before);
}

// With manual exposure both pairs of controls are usable. With automatic exposure the policy
// decides: 2 leaves the exposure time to the user, 0 leaves the gain, and other values, among them
// the preset 1, leave neither. A camera without gain skips the policy, so its exposure controls
// are simply the opposite of the automatic box.
void CCameraTriggerDlg::UpdateAeControls() {
  CameraCalls* cam = Ostrel();
  const bool automatic = Control<QAbstractButton>(*this, kAutoBox)->isChecked();
  bool exposure = !automatic, gain = !automatic;
  if (hasGain_ && automatic && cam != nullptr) {
    int32_t policy = 1;
    cam->get_Option(kOptionAePolicy, &policy);
    exposure = policy == 2;  // the automatic exposure sets the gain only
    gain = policy == 0;      // ... or the exposure time only
  }
  Enable(kExpoSlider, exposure);
  Enable(kExpoButton, exposure);
  if (hasGain_) {
    Enable(kGainSlider, gain);
    Enable(kGainButton, gain);
  }
  Enable(kTargetSlider, automatic);
}

// Reads the limits first and the values afterwards: ShowExposure converts with expoMin_ and
// expoSliderMax_, so a slider placed before these are renewed would stand at a position of the old
// scale.
void CCameraTriggerDlg::RefreshExposureRanges() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  if (hasGain_ && cam->get_ExpoAGainRange(&gainMin_, &gainMax_, &gainDefault_) >= 0) {
    exposure_group::SetSliderRange(Control<QSlider>(*this, kGainSlider), gainMin_, gainMax_);
    Control<CUpDownCtrl>(*this, kTriggerGainSpin)->SetRange(gainMin_, gainMax_);
  }
  cam->get_ExpTimeRange(&expoMin_, &expoMax_, &expoDefault_);
  // A camera reaching 15 s gets a slider ending at 5 s, while the seconds arrows below still run
  // from 0 to 15.
  expoSliderMax_ = std::min(expoMax_, kSliderLongest);
  const ExposureSliderRange range = ExposureSliderRangeOf(expoMin_, expoSliderMax_);
  exposure_group::SetSliderRange(Control<QSlider>(*this, kExpoSlider), int(range.lo), int(range.hi));
  Control<CUpDownCtrl>(*this, kSecondsSpin)->SetRange(0, expoMax_ / 1'000'000);
  // Outside video mode the video time is asked for as that of mode 0, because the two modes keep
  // separate times; in video mode the current exposure is the video time.
  if (!VideoMode()) {
    int32_t t = int32_t(videoExpoTime_);
    if (cam->get_ModeTime(0, &t) >= 0) videoExpoTime_ = uint32_t(t);
  } else {
    cam->get_ExpoTime(&videoExpoTime_);
  }
  RefreshExposureValues();
  // The countdown runs for the video exposure only; in the other modes it is started with zeros.
  if (LiveFrameOps* live = Live()) {
    if (VideoMode())
      live->StartExposureCountdown(RealExposure() / 100000, 1);
    else
      live->StartExposureCountdown(0, 0);
  }
}

void CCameraTriggerDlg::RefreshExposureValues() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  const TriggerState& ts = TheTriggerState();
  // Outside video mode, while Run() is not 0, the trigger time fields keep what they show.
  if (ts.Run() == 0 || VideoMode()) {
    int32_t t = int32_t(expoDefault_);
    cam->get_ModeTime(1, &t);
    // The flag marks the fields as being written by the program. Its earlier value is put back
    // rather than false, so a caller that had already set it stays covered.
    const bool setting = settingTimes_;
    settingTimes_ = true;
    ShowTriggerTime(TimeEdits(), uint32_t(t));
    settingTimes_ = setting;
  }
  int32_t on = 0;
  if (cam->get_AutoExpoEnable(&on) >= 0) Control<QAbstractButton>(*this, kAutoBox)->setChecked(on != 0);
  UpdateAeControls();
  if (owner() != nullptr) owner()->PostAeRegionState();
  // A posted event is delivered from the event loop, after this refresh has returned. It must be
  // allocated with new, since the queue takes ownership and deletes it.
  QCoreApplication::postEvent(this, new ExposureRefreshEvent(1));
  uint16_t target = kTargetDefault;
  cam->get_AutoExpoTarget(&target);
  ShowTarget(target);
  // Here the comparison is with the exposure last shown, not with a fresh reading, so a change
  // made elsewhere since then also restarts the countdown. ShowExposure overwrites shownRealExpo_,
  // so the copy has to be taken before it.
  const uint32_t before = shownRealExpo_;
  if (VideoMode()) {
    // The camera keeps the video exposure as the one of mode 0.
    int32_t t = 0;
    // The write happens only after a successful read, so the 0 that `t` starts with is never sent
    // as an exposure.
    if (cam->get_ModeTime(0, &t) >= 0) cam->put_ModeTime(0, t);
    cam->get_ExpoTime(&videoExpoTime_);
  } else {
    int32_t t = int32_t(videoExpoTime_);
    if (cam->get_ModeTime(0, &t) >= 0) videoExpoTime_ = uint32_t(t);
  }
  ShowExposure();
  CompareCountdown(before);
  RefreshGain();
}

// In video mode the gain goes to the slider and its button, otherwise to the trigger gain field.
// settingGainEdit_ is held while that field is written, and gainEdited_ is cleared afterwards
// because the text now equals the camera's gain.
void CCameraTriggerDlg::RefreshGain() {
  CameraCalls* cam = Ostrel();
  if (!hasGain_ || cam == nullptr) return;
  uint16_t gain = 0;
  if (cam->get_ExpoAGain(&gain) < 0) return;
  if (!VideoMode()) {
    settingGainEdit_ = true;
    Control<QLineEdit>(*this, kTriggerGain)->setText(QString::number(gain));
    settingGainEdit_ = false;
    gainEdited_ = false;
  } else {
    ShowGainValue(gain);
  }
}

// Unlike RefreshGain this updates the slider and button in every mode and leaves the trigger gain
// field, with its edited flag, untouched.
void CCameraTriggerDlg::ShowCurrentGain() {
  CameraCalls* cam = Ostrel();
  if (!hasGain_ || cam == nullptr) return;
  uint16_t gain = 0;
  if (cam->get_ExpoAGain(&gain) >= 0) ShowGainValue(gain);
}

void CCameraTriggerDlg::OnAutoExposure() {
  CameraCalls* cam = Ostrel();
  if (!VideoMode() || cam == nullptr) return;
  cam->put_AutoExpoEnable(Control<QAbstractButton>(*this, kAutoBox)->isChecked() ? 1 : 0);
  // Setting the switch here replaces an earlier suspension of automatic exposure, so the mark of
  // it is dropped.
  autoExpoSuspended_ = false;
  UpdateAeControls();
  if (owner() != nullptr) owner()->PostAeRegionState();
  QCoreApplication::postEvent(this, new ExposureRefreshEvent(1));
}

void CCameraTriggerDlg::OnTargetMoved(int position) {
  CameraCalls* cam = Ostrel();
  if (!VideoMode() || cam == nullptr) return;
  cam->put_AutoExpoTarget(uint16_t(position));
  Control<QLabel>(*this, kTargetValue)->setText(QString::number(position));
}

void CCameraTriggerDlg::OnExposureSliderMoved(int position) {
  if (!VideoMode() || Ostrel() == nullptr) return;
  // isSliderDown is true only while the handle is held, so a move by key or wheel is no drag and
  // the slider may settle on the camera's value. The flag must be set before sending, because
  // SendVideoExposure ends up in ShowExposure, which reads it.
  sliderDragging_ = Control<QSlider>(*this, kExpoSlider)->isSliderDown();
  SendVideoExposure(SliderPosToExposure(uint32_t(position), expoMin_, expoSliderMax_));
}

void CCameraTriggerDlg::OnExposureSliderReleased() {
  sliderDragging_ = false;
  ShowExposure();
}

void CCameraTriggerDlg::OnGainSliderMoved(int position) {
  CameraCalls* cam = Ostrel();
  if (!hasGain_ || !VideoMode() || cam == nullptr) return;
  ShowGainValue(uint16_t(position));
  if (TheTriggerState().Mode() != 1) cam->put_ExpoAGain(uint16_t(position));
}

void CCameraTriggerDlg::EnterExposure() {
  CameraCalls* cam = Ostrel();
  if (!VideoMode() || cam == nullptr || owner() == nullptr) return;
  // The stored video time is only the starting value; the camera's current exposure is asked for
  // before the question is put. No answer leaves the exposure as it was.
  uint32_t current = videoExpoTime_;
  cam->get_ExpoTime(&current);
  const std::optional<uint32_t> entered = owner()->AskExposureTime(expoMin_, expoSliderMax_, current);
  if (entered) SendVideoExposure(*entered);
}

void CCameraTriggerDlg::EnterGain() {
  CameraCalls* cam = Ostrel();
  if (!hasGain_ || !VideoMode() || cam == nullptr || owner() == nullptr) return;
  const auto current = uint16_t(Control<QSlider>(*this, kGainSlider)->value());
  const std::optional<uint16_t> entered = owner()->AskGain(gainMin_, gainMax_, current);
  if (!entered) return;
  ShowGainValue(*entered);
  if (TheTriggerState().Mode() != 1) cam->put_ExpoAGain(*entered);
}

void CCameraTriggerDlg::AeOptions() {
  CameraCalls* cam = Ostrel();
  if (!VideoMode() || cam == nullptr || owner() == nullptr) return;
  // The dialog works on the camera itself, so the policy is read on both sides of it to learn
  // whether it changed. Without gain the policy has no bearing on which controls are enabled, and
  // the update is skipped.
  int32_t before = 1;
  cam->get_Option(kOptionAePolicy, &before);
  CAeOptionDlg dialog(*cam, hasGain_, owner()->DefaultAeGain(), owner()->Profile(), this);
  if (!owner()->RunDialog(dialog)) return;
  int32_t after = 1;
  cam->get_Option(kOptionAePolicy, &after);
  if (hasGain_ && after != before) UpdateAeControls();
}

void CCameraTriggerDlg::Defaults() {
  CameraCalls* cam = Ostrel();
  if (!VideoMode() || cam == nullptr) return;
  // The old exposure is read before the defaults are written, as CompareCountdown needs it. The
  // automatic box keeps its state.
  const uint32_t before = RealExposure();
  cam->put_AutoExpoTarget(kTargetDefault);
  cam->put_ExpoTime(expoDefault_);
  videoExpoTime_ = expoDefault_;
  if (hasGain_) cam->put_ExpoAGain(gainDefault_);
  ShowTarget(kTargetDefault);
  ShowExposure();
  CompareCountdown(before);
  if (hasGain_) ShowGainValue(gainDefault_);
}

void CCameraTriggerDlg::OnExposureRefresh(int64_t /*lparam*/) {
  CameraCalls* cam = Ostrel();
  if (!VideoMode() || cam == nullptr) return;
  uint16_t target = kTargetDefault;
  cam->get_AutoExpoTarget(&target);
  ShowTarget(target);
  // The exposure in force becomes the video time, so a time found by automatic exposure is what
  // later calls start from. A failed read or an unchanged value keeps videoExpoTime_ and does not
  // restart the countdown.
  uint32_t real = 0;
  if (cam->get_RealExpoTime(&real) >= 0 && real != videoExpoTime_) {
    videoExpoTime_ = real;
    if (LiveFrameOps* live = Live()) live->StartExposureCountdown(real / 100000, 1);
  }
  ShowExposure();
  RefreshGain();
}

// The automatic switch is settled first, and if it is wanted on, neither value is sent. Otherwise
// each value is checked by itself and dropped, not clamped, when out of range: with a slider limit
// of 5 s, 6,000,000 us is ignored while a valid gain in the same call still goes to the camera.
void CCameraTriggerDlg::ApplyExposureGain(unsigned exposure, unsigned gain, bool autoExposure) {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  auto* box = Control<QAbstractButton>(*this, kAutoBox);
  if (box->isChecked() != autoExposure) {
    box->setChecked(autoExposure);
    OnAutoExposure();
  }
  if (autoExposure || !VideoMode()) return;
  if (exposure >= expoMin_ && exposure <= expoSliderMax_) SendVideoExposure(exposure);
  if (hasGain_ && gain >= gainMin_ && gain <= gainMax_) {
    ShowGainValue(uint16_t(gain));
    cam->put_ExpoAGain(uint16_t(gain));
  }
}

}  // namespace kestrix::camera
