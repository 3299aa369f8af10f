/*
 * Drives one exposure-and-gain form for three device families, picking property numbers, units and
 * ranges from the family flags at each call. PrepareControls must run before InitControls, which
 * already writes to the buttons it looks up; UpdateFromCamera then clears the cached values and
 * loads the device through LoadFbs or LoadHisSam. User input goes from a slider or entry dialog
 * into expoTime_ and gain_, then through the Write methods to the device. The loaders, the timer
 * and the refresh event go the other way. Widgets are moved with signals blocked, so showing a
 * value does not write it back.
 */
#include "camera_exposure_family_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QTimer>

#include "camera_exposure_dialog.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "engine_calls.h"
#include "exposure_button.h"
#include "exposure_entry_dialogs.h"
#include "exposure_slider_scale.h"
#include "vgrab/camera_control.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

using namespace exposure_group;
constexpr int kFamilyControls[] = {kAutoBox, kDefaults, kExpoSlider, kGainSlider, kTargetSlider, kExpoButton, kGainButton};

// Family property numbers.
constexpr int32_t kFbsAuto = 7, kFbsExposure = 12, kFbsGain = 14, kFbsTarget = 68;
// HIS has no gain number here because ReadGain and WriteGain reach its gain through the video
// amplifier interface.
constexpr int32_t kHisTarget = 4, kHisExposure = 17, kHisAuto = 19;
constexpr int32_t kSamGain = 5, kSamExposure = 6, kSamAuto = 7, kSamTarget = 8;
// FBS ranges and defaults (milliseconds for the exposure).
constexpr uint32_t kFbsExpoMin = 1, kFbsExpoMax = 999, kFbsExpoDefault = 16;
constexpr uint32_t kFbsGainMax = 63;
constexpr int kFbsTargetMax = 19, kFbsTargetDefault = 9;
constexpr int kSamTargetMin = 16, kSamTargetMax = 208;

}  // namespace

// Digits are cut off, not rounded: 99 gives 99 / 10 = 9 and so "0.09", and 12345 gives 12 and 345
// / 100 = 3, so "12.3". A remainder below 100 is dropped once the value reaches a millisecond,
// which makes 1050 read "1".
QString SamExposureText(uint32_t v) {
  QString text;
  if (v == 0)
    text = QStringLiteral("0");
  else if (v <= 9)
    text = QString::asprintf("0.00%u", v);
  else if (v <= 99)
    text = QString::asprintf("0.0%u", v / 10);
  else if (v % 1000 > 99)
    text = QString::asprintf("%u.%u", v / 1000, v % 1000 / 100);
  else
    text = QString::asprintf("%u", v / 1000);
  const QString point = QLocale().decimalPoint();
  // The text holds at most one dot, the decimal point, so replacing them all is enough.
  if (point != QStringLiteral(".")) text.replace(u'.', point);
  return text + QStringLiteral("ms");
}

CCameraExposureFbsHisSamDlg::CCameraExposureFbsHisSamDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(1316, kAnchorCentre);
  AddAnchor(1139, kAnchorMove);
  AddAnchor(1144, kAnchorMove);
  AddAnchor(1157, kAnchorMove);
  AddAnchor(1132, kAnchorStretch);
  AddAnchor(1137, kAnchorStretch);
  AddAnchor(1142, kAnchorStretch);
}

// The family is worked out anew at each call, so it follows the pane's current camera. A zero
// engine handle gives kNone, and the callers take that as the sign to leave the device alone. If
// several family bits were set, FBS would win over HIS and HIS over SAM.
CCameraExposureFbsHisSamDlg::Family CCameraExposureFbsHisSamDlg::FamilyOf() const {
  if (kind() != kEngineDevice || engineHandle() == 0) return Family::kNone;
  const uint32_t f = familyFlags();
  if (f & kFamilyFbs) return Family::kFbs;
  if (f & kFamilyHis) return Family::kHis;
  if (f & kFamilySam) return Family::kSam;
  return Family::kNone;
}

// ReadAuto and OnAutoExposure both ask this, so that the automatic switch is read from the same
// place it was written to.
bool CCameraExposureFbsHisSamDlg::HisSwitch() const {
  return (familyFlags() & (kFamilyHisLow | kFamilyHisExtended)) != 0;
}

// The wrapper is built from the current handle at each use; do not keep one across a change of
// camera.
EngineCalls CCameraExposureFbsHisSamDlg::Engine() const { return EngineCalls(engineHandle()); }
QSlider* CCameraExposureFbsHisSamDlg::Slider(int id) const { return Control<QSlider>(*this, id); }
QAbstractButton* CCameraExposureFbsHisSamDlg::AutoBox() const { return Control<QAbstractButton>(*this, kAutoBox); }

// SAM limits are microseconds already, while the others are scaled: a HIS minimum of 2 ms becomes
// 2000. FBS does not need this in practice, because its slider runs directly over milliseconds.
uint32_t CCameraExposureFbsHisSamDlg::MinUs() const { return FamilyOf() == Family::kSam ? expoMin_ : expoMin_ * 1000; }
uint32_t CCameraExposureFbsHisSamDlg::MaxUs() const { return FamilyOf() == Family::kSam ? expoMax_ : expoMax_ * 1000; }

// The two button pointers stored here are used unchecked by ShowExposureTime and ShowGain, so this
// has to run before either of them.
void CCameraExposureFbsHisSamDlg::PrepareControls() {
  expoButton_ = Control<CExposureButton>(*this, kExpoButton);
  gainButton_ = Control<CExposureButton>(*this, kGainButton);
  // The signal is clicked rather than toggled: setChecked does not emit it, so the loaders can set
  // the box without switching the device.
  connect(AutoBox(), &QAbstractButton::clicked, this, [this] { OnAutoExposure(); });
  connect(Control<QAbstractButton>(*this, kDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
  connect(expoButton_, &QAbstractButton::clicked, this, [this] { EnterExposure(); });
  connect(gainButton_, &QAbstractButton::clicked, this, [this] { EnterGain(); });
  for (int id : {kTargetSlider, kExpoSlider, kGainSlider}) {
    QSlider* slider = Slider(id);
    // Only the user's moves: the program moves the sliders with signals blocked.
    connect(slider, &QSlider::valueChanged, this, [this, id](int position) { OnSliderMoved(id, position); });
    // Dragging already writes at each step; the release gives OnSliderReleased the chance to send
    // the final value once more.
    connect(slider, &QSlider::sliderReleased, this, [this, id] { OnSliderReleased(id); });
  }
}

// Starts from an empty 0 to 0 state until a camera is loaded. Call it once per window, since a
// second call would add another running timer. The timer is a child of the dialog and dies with
// it.
void CCameraExposureFbsHisSamDlg::InitControls() {
  for (int id : {kTargetSlider, kExpoSlider, kGainSlider}) {
    SetSliderRange(Slider(id), 0, 0);
    SetSliderPosition(Slider(id), 0);
  }
  Control<QLabel>(*this, kTargetValue)->setText(QStringLiteral("0"));
  ShowExposureTime();
  ShowGain();
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  // The timer runs whether or not a camera is attached; OnTimer itself decides if there is
  // anything to read.
  timer_->start(1000);
}

// The fields are cleared first because the loaders overwrite only what the device answers. Without
// that, a failed read would leave the previous camera's value in place.
void CCameraExposureFbsHisSamDlg::UpdateFromCamera() {
  expoTime_ = gain_ = 0;
  expoMin_ = expoMax_ = expoDefault_ = gainMin_ = gainMax_ = gainDefault_ = 0;
  // Stays 1 unless a HIS device reports its own default, so Defaults then turns automatic exposure
  // on for an extended HIS device.
  aeDefault_ = 1;
  targetDefault_ = 0;
  aeSuppressed_ = false;
  switch (FamilyOf()) {
    case Family::kFbs: LoadFbs(); return;
    case Family::kHis:
    case Family::kSam: LoadHisSam(); return;
    case Family::kNone:
      // A later load enables these again through EnableForAuto.
      for (int id : kFamilyControls) Control<QWidget>(*this, id)->setEnabled(false);
      return;
  }
}

// Gives 1 or 0, or nullopt when the device does not answer; callers choose their own fallback.
std::optional<int32_t> CCameraExposureFbsHisSamDlg::ReadAuto() const {
  const EngineCalls engine = Engine();
  switch (FamilyOf()) {
    case Family::kFbs: return engine.GetFbs(kFbsAuto);
    case Family::kHis:
      if (HisSwitch()) return engine.GetHis(kHisAuto);
      // HIS devices without the property switch share the camera control flag with SAM.
      [[fallthrough]];
    case Family::kSam: {
      // The automatic flag of the camera control's exposure.
      const std::optional<EngineControl::Value> v = EngineControl::CameraControl(engine).Get(vgrab::kCameraExposure);
      if (!v) return std::nullopt;
      return (v->flags & vgrab::kControlAuto) != 0 ? 1 : 0;
    }
    case Family::kNone: break;
  }
  return std::nullopt;
}

// The result is in the family's own unit, the same as expoTime_, so callers store or compare it
// without conversion.
std::optional<int32_t> CCameraExposureFbsHisSamDlg::ReadExposure() const {
  const EngineCalls engine = Engine();
  switch (FamilyOf()) {
    case Family::kFbs: return engine.GetFbs(kFbsExposure);
    case Family::kHis: return engine.GetHis(kHisExposure);
    case Family::kSam: return engine.GetSam(kSamExposure);
    case Family::kNone: break;
  }
  return std::nullopt;
}

// HIS takes the value from the amplifier and ignores the flags that come with it.
std::optional<int32_t> CCameraExposureFbsHisSamDlg::ReadGain() const {
  const EngineCalls engine = Engine();
  switch (FamilyOf()) {
    case Family::kFbs: return engine.GetFbs(kFbsGain);
    case Family::kSam: return engine.GetSam(kSamGain);
    case Family::kHis: {
      const std::optional<EngineControl::Value> v = EngineControl::VideoProcAmp(engine).Get(vgrab::kProcAmpGain);
      if (!v) return std::nullopt;
      return v->value;
    }
    case Family::kNone: break;
  }
  return std::nullopt;
}

std::optional<int32_t> CCameraExposureFbsHisSamDlg::ReadTarget() const {
  const EngineCalls engine = Engine();
  switch (FamilyOf()) {
    case Family::kFbs: return engine.GetFbs(kFbsTarget);
    case Family::kHis: return engine.GetHis(kHisTarget);
    case Family::kSam: return engine.GetSam(kSamTarget);
    case Family::kNone: break;
  }
  return std::nullopt;
}

// Sends expoTime_ as it stands, in the family's unit. Callers update the field first, and no
// result is checked.
void CCameraExposureFbsHisSamDlg::WriteExposure() {
  const EngineCalls engine = Engine();
  switch (FamilyOf()) {
    case Family::kFbs: engine.PutFbs(kFbsExposure, int32_t(expoTime_)); break;
    case Family::kHis: engine.PutHis(kHisExposure, int32_t(expoTime_)); break;
    case Family::kSam: engine.PutSam(kSamExposure, int32_t(expoTime_)); break;
    case Family::kNone: break;
  }
}

void CCameraExposureFbsHisSamDlg::WriteGain() {
  const EngineCalls engine = Engine();
  switch (FamilyOf()) {
    case Family::kFbs: engine.PutFbs(kFbsGain, int32_t(gain_)); break;
    case Family::kSam: engine.PutSam(kSamGain, int32_t(gain_)); break;
    case Family::kHis:
      // The manual flag goes along with the value; Defaults makes its own call for HIS when the
      // automatic flag has to be kept.
      EngineControl::VideoProcAmp(engine).Set(vgrab::kProcAmpGain, int32_t(gain_), vgrab::kControlManual);
      break;
    case Family::kNone: break;
  }
}

// The value is a parameter because no field holds the current target; the slider does.
void CCameraExposureFbsHisSamDlg::WriteTarget(int value) {
  const EngineCalls engine = Engine();
  switch (FamilyOf()) {
    case Family::kFbs: engine.PutFbs(kFbsTarget, value); break;
    case Family::kHis: engine.PutHis(kHisTarget, value); break;
    case Family::kSam: engine.PutSam(kSamTarget, value); break;
    case Family::kNone: break;
  }
}

// FBS ranges are constants, so only the current values come from the device. OnActivityChanged
// also calls this without clearing the fields, and then an unanswered read keeps the earlier
// value.
void CCameraExposureFbsHisSamDlg::LoadFbs() {
  expoMin_ = kFbsExpoMin, expoMax_ = kFbsExpoMax, expoDefault_ = kFbsExpoDefault;
  gainMin_ = 0, gainMax_ = kFbsGainMax, gainDefault_ = 0;
  targetDefault_ = kFbsTargetDefault;
  // Ranges are set before positions, because a QSlider clamps its value to the range it has at
  // that moment.
  SetSliderRange(Slider(kTargetSlider), 0, kFbsTargetMax);
  SetSliderRange(Slider(kExpoSlider), int(kFbsExpoMin), int(kFbsExpoMax));
  SetSliderRange(Slider(kGainSlider), 0, int(kFbsGainMax));
  const EngineCalls engine = Engine();
  // No answer counts as automatic off, which leaves the exposure and gain controls usable.
  const bool on = engine.GetFbs(kFbsAuto).value_or(0) != 0;
  if (const std::optional<int32_t> ms = engine.GetFbs(kFbsExposure)) expoTime_ = uint32_t(*ms);
  if (const std::optional<int32_t> g = engine.GetFbs(kFbsGain)) gain_ = uint32_t(*g);
  ShowTarget(engine.GetFbs(kFbsTarget).value_or(kFbsTargetDefault));
  MoveExposureSlider();
  SetSliderPosition(Slider(kGainSlider), int(gain_));
  ShowExposureTime();
  ShowGain();
  AutoBox()->setChecked(on);
  EnableForAuto(on);
}

// Unlike FBS, these families report their ranges, and a range that is not answered leaves its
// fields unchanged. The ranges have to be in place before MoveExposureSlider, which converts with
// expoMin_ and expoMax_.
void CCameraExposureFbsHisSamDlg::LoadHisSam() {
  const bool sam = FamilyOf() == Family::kSam;
  const EngineCalls engine = Engine();
  Control<QLabel>(*this, kTargetLabel)->setText(xlate_qstring(sam ? "ids_expta" : "ids_ec") + u':');
  if (const std::optional<PropertyRange> r = sam ? engine.RangeSam(kSamExposure) : engine.RangeHis(kHisExposure)) {
    expoMin_ = uint32_t(r->minimum), expoMax_ = uint32_t(r->maximum), expoDefault_ = uint32_t(r->def);
  }
  if (sam) {
    if (const std::optional<PropertyRange> r = engine.RangeSam(kSamGain))
      gainMin_ = uint32_t(r->minimum), gainMax_ = uint32_t(r->maximum), gainDefault_ = uint32_t(r->def);
    // The SAM slider uses fixed limits; only the default is asked from the device.
    SetSliderRange(Slider(kTargetSlider), kSamTargetMin, kSamTargetMax);
    targetDefault_ = engine.RangeSam(kSamTarget).value_or(PropertyRange{0, 0, kSamTargetMin}).def;
  } else {
    if (const std::optional<EngineControl::Range> r = EngineControl::VideoProcAmp(engine).GetRange(vgrab::kProcAmpGain))
      gainMin_ = uint32_t(r->minimum), gainMax_ = uint32_t(r->maximum), gainDefault_ = uint32_t(r->def);
    if (const std::optional<PropertyRange> r = engine.RangeHis(kHisAuto)) aeDefault_ = uint32_t(r->def);
    if (const std::optional<PropertyRange> r = engine.RangeHis(kHisTarget)) {
      SetSliderRange(Slider(kTargetSlider), r->minimum, r->maximum);
      targetDefault_ = r->def;
    }
  }
  // The scale works in microseconds for both families, so the slider holds scale positions, not
  // times.
  const ExposureSliderRange range = ExposureSliderRangeOf(MinUs(), MaxUs());
  SetSliderRange(Slider(kExpoSlider), int(range.lo), int(range.hi));
  SetSliderRange(Slider(kGainSlider), int(gainMin_), int(gainMax_));
  const bool on = ReadAuto().value_or(0) != 0;
  if (const std::optional<int32_t> e = ReadExposure()) expoTime_ = uint32_t(*e);
  if (const std::optional<int32_t> g = ReadGain()) gain_ = uint32_t(*g);
  // With no answer, the target slider and its label stay as they are.
  if (const std::optional<int32_t> t = ReadTarget()) ShowTarget(*t);
  MoveExposureSlider();
  SetSliderPosition(Slider(kGainSlider), int(gain_));
  ShowExposureTime();
  ShowGain();
  AutoBox()->setChecked(on);
  EnableForAuto(on);
}

// The target matters only under automatic exposure and the manual values only without it, so the
// two sets are enabled in opposition. Nothing is written to the device here.
void CCameraExposureFbsHisSamDlg::EnableForAuto(bool on) {
  AutoBox()->setEnabled(true);
  Control<QWidget>(*this, kDefaults)->setEnabled(true);
  for (int id : {kExpoSlider, kGainSlider, kExpoButton, kGainButton}) Control<QWidget>(*this, id)->setEnabled(!on);
  Slider(kTargetSlider)->setEnabled(on);
}

// FBS positions are milliseconds. The other families go through the scale in microseconds, so a
// HIS time of 20 ms is converted as 20000.
void CCameraExposureFbsHisSamDlg::MoveExposureSlider() {
  if (FamilyOf() == Family::kFbs)
    SetSliderPosition(Slider(kExpoSlider), int(expoTime_));
  else
    SetSliderPosition(Slider(kExpoSlider),
                int(ExposureToSliderPos(FamilyOf() == Family::kSam ? expoTime_ : expoTime_ * 1000, MinUs(), MaxUs())));
}

void CCameraExposureFbsHisSamDlg::ShowExposureTime() {
  if (FamilyOf() == Family::kSam) {
    expoButton_->setText(SamExposureText(expoTime_));
  } else {
    // Here showing also reads: the device's time replaces expoTime_. Code that has just set a new
    // time must therefore call WriteExposure first, or the old device value would overwrite it.
    if (FamilyOf() == Family::kHis && (familyFlags() & kFamilyHisAbove10))
      if (const std::optional<int32_t> ms = Engine().GetHis(kHisExposure)) expoTime_ = uint32_t(*ms);
    expoButton_->setText(QString::asprintf("%dms", int(expoTime_)));
  }
  expoButton_->update();
}

void CCameraExposureFbsHisSamDlg::ShowGain() {
  // The cast restores the sign of a negative gain: -3 is stored as 4294967293 and shown as "-3".
  gainButton_->setText(QString::number(int32_t(gain_)));
  gainButton_->update();
}

void CCameraExposureFbsHisSamDlg::ShowTarget(int value) {
  SetSliderPosition(Slider(kTargetSlider), value);
  Control<QLabel>(*this, kTargetValue)->setText(QString::number(value));
}

// Takes the new state from the box, so callers that are not a click must set the box first. The
// stitching rule comes through here too, and a flag it set in aeSuppressed_ before the call would
// be cleared.
void CCameraExposureFbsHisSamDlg::OnAutoExposure() {
  if (FamilyOf() == Family::kNone) return;
  aeSuppressed_ = false;
  const bool on = AutoBox()->isChecked();
  EnableForAuto(on);
  const EngineCalls engine = Engine();
  switch (FamilyOf()) {
    case Family::kFbs: engine.PutFbs(kFbsAuto, on ? 1 : 0); break;
    case Family::kSam:
      engine.PutSam(kSamAuto, on ? 1 : 0);
      // Posted after the write, so that the new switch state has already been sent to the device.
      if (owner() != nullptr) owner()->PostSamAeRegionState();
      break;
    case Family::kHis:
      if (HisSwitch())
        engine.PutHis(kHisAuto, on ? 1 : 0);
      else
        EngineControl::CameraControl(engine).Set(vgrab::kCameraExposure, 0,
                                                 on ? vgrab::kControlAuto : vgrab::kControlManual);
      break;
    case Family::kNone: break;
  }
}

void CCameraExposureFbsHisSamDlg::OnSliderMoved(int id, int position) {
  if (FamilyOf() == Family::kNone) return;
  if (id == kExpoSlider) {
    switch (FamilyOf()) {
      case Family::kFbs: expoTime_ = uint32_t(position); break;
      // The division drops the fraction: a position worth 20700 microseconds is sent as 20 ms.
      case Family::kHis: expoTime_ = SliderPosToExposure(uint32_t(position), MinUs(), MaxUs()) / 1000; break;
      default: expoTime_ = SliderPosToExposure(uint32_t(position), MinUs(), MaxUs()); break;
    }
    // Written before it is shown, because ShowExposureTime may read the time back from the device.
    WriteExposure();
    ShowExposureTime();
  } else if (id == kGainSlider) {
    gain_ = uint32_t(position);
    ShowGain();
    WriteGain();
  } else if (id == kTargetSlider) {
    Control<QLabel>(*this, kTargetValue)->setText(QString::number(position));
    WriteTarget(position);
  }
}

// Repeats the last exposure or target for HIS and SAM. FBS relies on the writes made during the
// move, and the gain is not repeated for any family.
void CCameraExposureFbsHisSamDlg::OnSliderReleased(int id) {
  const Family family = FamilyOf();
  if (family != Family::kHis && family != Family::kSam) return;
  if (id == kExpoSlider) WriteExposure();
  if (id == kTargetSlider) WriteTarget(Slider(kTargetSlider)->value());
}

void CCameraExposureFbsHisSamDlg::Defaults() {
  const Family family = FamilyOf();
  if (family == Family::kNone) return;
  // Remembered now because the extended HIS branch below can change the box before the gain is
  // written.
  const bool wasAuto = AutoBox()->isChecked();
  if (family == Family::kFbs) {
    ShowTarget(kFbsTargetDefault);
    WriteTarget(kFbsTargetDefault);
    expoTime_ = kFbsExpoDefault;
    MoveExposureSlider();
    WriteExposure();
    ShowExposureTime();
    gain_ = 0;
    SetSliderPosition(Slider(kGainSlider), 0);
    ShowGain();
    WriteGain();
    return;
  }
  ShowTarget(targetDefault_);
  WriteTarget(targetDefault_);
  expoTime_ = expoDefault_;
  WriteExposure();
  ShowExposureTime();
  // Follows ShowExposureTime, so the slider also matches a time that was read back there.
  MoveExposureSlider();
  if (family == Family::kHis && (familyFlags() & kFamilyHisExtended)) {
    Engine().PutHis(kHisAuto, aeDefault_ != 0 ? 1 : 0);
    // OnAutoExposure reads the box, so the box is set first; the call then also enables the
    // matching controls.
    AutoBox()->setChecked(aeDefault_ != 0);
    OnAutoExposure();
  }
  gain_ = gainDefault_;
  if (family == Family::kSam) {
    WriteGain();
  } else {
    // WriteGain would always mark the HIS gain as manual. This call keeps the automatic flag if
    // the box was checked when Defaults began.
    EngineControl::VideoProcAmp(Engine())
        .Set(vgrab::kProcAmpGain, int32_t(gain_), wasAuto ? vgrab::kControlAuto : vgrab::kControlManual);
  }
  ShowGain();
  SetSliderPosition(Slider(kGainSlider), int(gain_));
}

// The dialog works in the family's unit, so its value goes into expoTime_ unconverted. A false
// result from RunDialog leaves field, widgets and device as they were.
void CCameraExposureFbsHisSamDlg::EnterExposure() {
  const Family family = FamilyOf();
  if (family == Family::kNone || owner() == nullptr) return;
  if (family == Family::kSam) {
    CExposureTimeSamDlg dialog(expoMin_, expoMax_, expoTime_, this);
    if (!owner()->RunDialog(dialog)) return;
    expoTime_ = dialog.value;
  } else {
    const bool fbs = family == Family::kFbs;
    CExposureTimeFbsHisDlg dialog(fbs ? kFbsExpoMin : expoMin_, fbs ? kFbsExpoMax : expoMax_, expoTime_, this);
    if (!owner()->RunDialog(dialog)) return;
    expoTime_ = dialog.value;
  }
  MoveExposureSlider();
  WriteExposure();
  ShowExposureTime();
}

void CCameraExposureFbsHisSamDlg::EnterGain() {
  if (FamilyOf() == Family::kNone || owner() == nullptr) return;
  // The gain dialog takes 16-bit values, so limits and gain must lie within 0 to 65535 to arrive
  // unchanged.
  CGainDlg dialog(uint16_t(gainMin_), uint16_t(gainMax_), uint16_t(gain_), this);
  if (!owner()->RunDialog(dialog) || dialog.value == gain_) return;
  gain_ = dialog.value;
  SetSliderPosition(Slider(kGainSlider), int(gain_));
  ShowGain();
  WriteGain();
}

// Polls only while the box is checked, since without automatic exposure the values come from this
// form. OnPaneLayoutChanged runs it too, which brings the values up to date without waiting a
// second.
void CCameraExposureFbsHisSamDlg::OnTimer() {
  const Family family = FamilyOf();
  if (family == Family::kNone || !AutoBox()->isChecked()) return;
  if (family == Family::kHis && owner() != nullptr) {
    const int group = owner()->Tracked().exposure;
    // A negative index does not stop the polling. An index at or past GroupCount returns before
    // IsGroupCollapsed is asked about it.
    if (group >= 0 && (group >= owner()->GroupCount() || owner()->IsGroupCollapsed(group))) return;
  }
  // A missing answer or an unchanged value leaves the widgets untouched.
  if (const std::optional<int32_t> e = ReadExposure(); e && uint32_t(*e) != expoTime_) {
    expoTime_ = uint32_t(*e);
    MoveExposureSlider();
    ShowExposureTime();
  }
  if (const std::optional<int32_t> g = ReadGain(); g && uint32_t(*g) != gain_) {
    gain_ = uint32_t(*g);
    SetSliderPosition(Slider(kGainSlider), int(gain_));
    ShowGain();
  }
}

// Reads the values back after settings were loaded, for extended HIS devices only. The ranges are
// not asked again.
void CCameraExposureFbsHisSamDlg::OnSettingsLoaded(bool /*defaults*/) {
  if (FamilyOf() != Family::kHis || !(familyFlags() & kFamilyHisExtended)) return;
  // If the device does not answer, the box keeps its present state.
  const bool on = ReadAuto().value_or(AutoBox()->isChecked() ? 1 : 0) != 0;
  if (const std::optional<int32_t> e = ReadExposure()) expoTime_ = uint32_t(*e);
  if (const std::optional<int32_t> g = ReadGain()) gain_ = uint32_t(*g);
  if (const std::optional<int32_t> t = ReadTarget()) ShowTarget(*t);
  ShowExposureTime();
  MoveExposureSlider();
  SetSliderPosition(Slider(kGainSlider), int(gain_));
  ShowGain();
  AutoBox()->setChecked(on);
  EnableForAuto(on);
}

// The reading itself happens inside ShowExposureTime. The refresh event is consumed for all
// families, even when nothing is read.
bool CCameraExposureFbsHisSamDlg::event(QEvent* event) {
  if (event->type() == kExposureRefreshEvent) {
    // Only HIS devices above level 10 keep an exposure worth re-reading here.
    if (FamilyOf() == Family::kHis && (familyFlags() & kFamilyHisAbove10)) ShowExposureTime();
    return true;
  }
  return CCameraBaseDlg::event(event);
}

// Either of the two bits tested below reloads ranges and values from the device. The stitching
// rule runs afterwards, so it sees the box as the reload left it.
void CCameraExposureFbsHisSamDlg::OnActivityChanged(bool /*on*/, uint32_t bits) {
  if (kind() != kEngineDevice) return;
  if (bits & (kActivityVideoSized | kActivityFirstEngineDialog)) {
    if (FamilyOf() == Family::kFbs) LoadFbs();
    if (FamilyOf() == Family::kHis || FamilyOf() == Family::kSam) LoadHisSam();
  }
  if (owner() != nullptr)
    ApplyStitchingRule(owner()->Profile(), bits, activity(), *AutoBox(), aeSuppressed_, [this] { OnAutoExposure(); });
}

// Exposure and gain are checked separately, so one can be applied while the other is ignored. For
// FBS, 1500 microseconds become 1 ms, while 999 become 0 and fall below the minimum of 1.
void CCameraExposureFbsHisSamDlg::SetExposureGain(unsigned exposure, unsigned gain) {
  const Family family = FamilyOf();
  if (family == Family::kNone) return;
  const uint32_t value = family == Family::kSam ? exposure : exposure / 1000;
  if (value >= expoMin_ && value <= expoMax_) {
    expoTime_ = value;
    MoveExposureSlider();
    WriteExposure();
    ShowExposureTime();
  }
  if (gain >= gainMin_ && gain <= gainMax_) {
    gain_ = gain;
    // The slider follows too, so that slider and text never disagree.
    SetSliderPosition(Slider(kGainSlider), int(gain_));
    ShowGain();
    WriteGain();
  }
}

void RegisterFamilyExposureDialog(DialogRegistry& registry) {
  // The pane's dialog is looked up by this exact string, so it must stay the same in both places.
  registry.Register("CCameraExposureFbsHisSamDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraExposureFbsHisSamDlg>(s); });
}

}  // namespace kestrix::camera
