/*
 * Drives a camera's autofocus from one dialog for three device families: focus mode, lens position
 * in steps, and the distance derived from it. UpdateFromCamera reads the ranges into scale_, then
 * the mode and position, and greys everything out when the device has no focus support. The slider
 * holds scale_.highest minus the position, so each handler converts on the way in and out. User
 * actions check CanPosition or CanSetMode before sending through FocusDevice. While moving_ is
 * set, a timer follows an engine device's lens; setting a position by hand ends that.
 */
#include "camera_af_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include "camera_calls.h"
#include "camera_motor_dialog.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "engine_calls.h"
#include "focus_buttons.h"
#include "focus_device.h"
#include "focus_entry_dialogs.h"
#include "live_camera_commands.h"

namespace kestrix::camera {

namespace af_dialog_rows {


// Each row gives id, kind, text, then left, top, width and height, and an optional style. The
// right edge of the widest row, 252 + 36 = 288, is the template's width, so a wider control needs
// a wider template. Rows with an empty text are mostly filled in at run time, and the two value
// buttons are replaced in PrepareControls.
constexpr TemplateControl kAfControls[] = {
    {-1, ControlKind::kGroup, "", 4, 2, 144, 150},
    {af_group::kAuto, ControlKind::kRadio, "Auto", 14, 22, 110, 22, kStyleFirstOfGroup},
    {af_group::kManual, ControlKind::kRadio, "Manual", 14, 48, 110, 22},
    {af_group::kOnce, ControlKind::kButton, "Once", 8, 80, 136, 26},
    {af_group::kCalibrate, ControlKind::kButton, "Conjugate Calibration", 8, 112, 136, 26},
    {af_group::kLargestText, ControlKind::kLabel, "", 142, 6, 80, 20, kStyleRightAligned},
    {af_group::kHighestText, ControlKind::kLabel, "", 252, 6, 34, 20},
    {af_group::kPlus, ControlKind::kButton, "+", 200, 28, 24, 24},
    {af_group::kDistanceButton, ControlKind::kButton, "", 150, 76, 56, 22},
    {af_group::kMinus, ControlKind::kButton, "-", 200, 124, 24, 24},
    {af_group::kSlider, ControlKind::kSlider, "", 226, 26, 24, 124},
    {af_group::kStepButton, ControlKind::kButton, "", 252, 76, 36, 22},
    {af_group::kSmallestText, ControlKind::kLabel, "", 142, 152, 80, 20, kStyleRightAligned},
    {af_group::kLowestText, ControlKind::kLabel, "", 252, 152, 34, 20},
    {af_group::kMountLabel, ControlKind::kLabel, "C-Mount 0mm", 180, 176, 100, 20},
};
constexpr DialogTemplate kAfTemplate{af_group::kTemplate, "IDD_CAMERAAF", 288, 200, kAfControls};

// A missing label is skipped, so callers need not check which controls the dialog has.
void SetLabel(const QWidget& dlg, int id, const QString& text) {
  if (auto* label = Control<QLabel>(dlg, id)) label->setText(text);
}

void SetEnabled(const QWidget& dlg, std::initializer_list<int> ids, bool on) {
  for (int id : ids)
    if (QWidget* w = TemplateControlOf(dlg, id)) w->setEnabled(on);
}

// Takes thousandths of a millimetre: 1500 gives "1.50mm".
QString MillimetresText(int32_t micrometres) { return QString::asprintf("%.2fmm", double(micrometres) / 1000.0); }

}  // namespace af_dialog_rows

using namespace af_dialog_rows;

// The slider block on the right moves with the dialog's edge, while the two buttons on the left
// are tied to the left half.
CCameraAfDlg::CCameraAfDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  for (int id : {af_group::kLargestText, af_group::kSmallestText, af_group::kSlider, af_group::kPlus, af_group::kMinus, af_group::kMountLabel,
                 af_group::kDistanceButton, af_group::kHighestText, af_group::kLowestText, af_group::kStepButton})
    AddAnchor(id, kAnchorMove);
  AddAnchor(af_group::kOnce, kAnchorLeftHalf);
  AddAnchor(af_group::kCalibrate, kAnchorLeftHalf);
}

// Other template ids go to the base class, so its own templates stay reachable.
const DialogTemplate* CCameraAfDlg::FindTemplate(int templateId) const {
  return templateId == af_group::kTemplate ? &kAfTemplate : CCameraBaseDlg::FindTemplate(templateId);
}

QSlider* CCameraAfDlg::Slider() const { return Control<QSlider>(*this, af_group::kSlider); }
CRepeatButton* CCameraAfDlg::Step(int id) const { return Control<CRepeatButton>(*this, id); }
CAfButton* CCameraAfDlg::ValueButton(int id) const { return Control<CAfButton>(*this, id); }

// Replaces the template's plain plus, minus and value buttons with special ones. This must come
// before InitControls, which looks them up by their new types through Step and ValueButton.
void CCameraAfDlg::PrepareControls() {
  QSlider* slider = Slider();
  slider->setOrientation(Qt::Vertical);
  // The slider holds highest - position: its minimum (the highest position) on top.
  slider->setInvertedAppearance(true);
  // The release is used rather than each value change, so a drag sends the lens one target and not
  // every position it passes.
  connect(slider, &QSlider::sliderReleased, this, &CCameraAfDlg::OnSliderReleased);
  for (const auto& [id, handler] : {std::pair{af_group::kPlus, &CCameraAfDlg::OnPlus}, std::pair{af_group::kMinus, &CCameraAfDlg::OnMinus}}) {
    // The new button takes over the text of the one it replaces, so the text is read before the
    // exchange.
    auto* button = ReplaceControl(*this, id, new CRepeatButton(Control<QAbstractButton>(*this, id)->text(), this));
    connect(button, &QAbstractButton::clicked, this, handler);
  }
  auto* distance = ReplaceControl(*this, af_group::kDistanceButton, new CAfButton(Qt::AlignRight | Qt::AlignVCenter, this));
  connect(distance, &QAbstractButton::clicked, this, &CCameraAfDlg::EnterDistance);
  auto* steps = ReplaceControl(*this, af_group::kStepButton, new CAfButton(Qt::AlignLeft | Qt::AlignVCenter, this));
  connect(steps, &QAbstractButton::clicked, this, &CCameraAfDlg::EnterSteps);
  connect(Control<QAbstractButton>(*this, af_group::kAuto), &QAbstractButton::clicked, this, &CCameraAfDlg::OnAuto);
  connect(Control<QAbstractButton>(*this, af_group::kManual), &QAbstractButton::clicked, this, &CCameraAfDlg::OnManual);
  connect(Control<QAbstractButton>(*this, af_group::kOnce), &QAbstractButton::clicked, this, &CCameraAfDlg::OnOnce);
  connect(Control<QAbstractButton>(*this, af_group::kCalibrate), &QAbstractButton::clicked, this,
          &CCameraAfDlg::OnCalibrate);
}

void CCameraAfDlg::InitControls() {
  Step(af_group::kPlus)->SetRepeatDelay(1000);
  Step(af_group::kMinus)->SetRepeatDelay(1000);
  ValueButton(af_group::kDistanceButton)->setText(QString());
  ValueButton(af_group::kStepButton)->setText(QString());
  // Both timers are children of the dialog and go with it. Only the start-up timer runs at first;
  // the poll timer waits for it.
  startup_ = new QTimer(this);
  startup_->setInterval(af_group::kStartupMs);
  connect(startup_, &QTimer::timeout, this, &CCameraAfDlg::OnStartupTimer);
  poll_ = new QTimer(this);
  poll_->setInterval(af_group::kPollMs);
  connect(poll_, &QTimer::timeout, this, &CCameraAfDlg::OnPollTimer);
  startup_->start();
}

// Stops itself after its first tick and hands over to the poll timer, so it serves as a single
// delay.
void CCameraAfDlg::OnStartupTimer() {
  startup_->stop();
  poll_->start();
}

// Says whether a position may be sent. An Ostrel camera needs the focus motor flag and an open
// camera, a Varnix camera needs a position parameter that is not fixed, and an engine device needs
// the family's focus flag.
bool CCameraAfDlg::CanPosition() const {
  if (owner() == nullptr) return false;
  switch (kind()) {
    case kOstrelCamera:
      return (modelInfo().flag & af_group::kFlagFocusMotor) && camera() != nullptr && owner()->OstrelCalls() != nullptr;
    case kVarnixCamera: return camera() != nullptr && varnixInfo().params[25].fixed == 0;
    case kEngineDevice: return (familyFlags() & kFamilyFocusAf) != 0;
    default: return false;
  }
}

// Separate from CanPosition because the two can differ: an Ostrel camera with a motor but no lens
// controller can be positioned but has no automatic modes, and a Varnix camera marks each
// parameter as fixed on its own.
bool CCameraAfDlg::CanSetMode() const {
  if (owner() == nullptr) return false;
  switch (kind()) {
    case kOstrelCamera:
      return (modelInfo().flag & af_group::kFlagLensController) && camera() != nullptr && owner()->OstrelCalls() != nullptr;
    case kVarnixCamera: return camera() != nullptr && varnixInfo().params[26].fixed == 0;
    case kEngineDevice: return (familyFlags() & kFamilyFocusAf) != 0;
    default: return false;
  }
}

// For an engine device the answer depends on scale_, so it is meaningful only after
// UpdateFromCamera has read the ranges.
bool CCameraAfDlg::HasDistanceScale() const {
  switch (kind()) {
    case kOstrelCamera: return (modelInfo().flag & af_group::kFlagFocusMotor) && camera() != nullptr;
    case kVarnixCamera: return (varnixInfo().flags & af_group::kVarnixAutoFocus) != 0;
    case kEngineDevice: return (familyFlags() & kFamilyFocusAf) && scale_.highest > scale_.lowest;
    default: return false;
  }
}

// Updates only the two buttons' texts; callers set the slider themselves.
void CCameraAfDlg::ShowFocusPosition(int position) {
  // Without a scale of two ends there is no distance: the button stays empty.
  ValueButton(af_group::kDistanceButton)->setText(HasDistanceScale() ? FocusDistanceText(scale_, position) : QString());
  ValueButton(af_group::kStepButton)->setText(QString::number(position));
}

// With `withOnce` the one-shot button follows the same state; without it the button is left for
// the caller to set.
void CCameraAfDlg::EnableManualControls(bool on, bool withOnce) {
  SetEnabled(*this, {af_group::kSlider, af_group::kPlus, af_group::kMinus, af_group::kDistanceButton, af_group::kStepButton}, on);
  if (withOnce) SetEnabled(*this, {af_group::kOnce}, on);
}

// Manual controls are enabled exactly when the mode is not automatic. Once and Auto have their own
// arguments, because a motor without a lens controller allows manual moves but neither of those.
void CCameraAfDlg::ShowModeGroup(bool automatic, bool onceEnabled, bool autoEnabled) {
  EnableManualControls(!automatic, false);
  SetEnabled(*this, {af_group::kOnce}, onceEnabled);
  SetEnabled(*this, {af_group::kAuto}, autoEnabled);
  SetEnabled(*this, {af_group::kManual, af_group::kCalibrate}, true);
  // setChecked does not emit clicked, so showing the mode does not run OnAuto or OnManual and send
  // it back to the camera.
  Control<QAbstractButton>(*this, af_group::kAuto)->setChecked(automatic);
  Control<QAbstractButton>(*this, af_group::kManual)->setChecked(!automatic);
}

// Uses scale_ as it stands, so the scale must be filled in first; the position is placed
// afterwards because the slider limits values to this range.
void CCameraAfDlg::ShowRanges() {
  SetLabel(*this, af_group::kLowestText, QString::number(scale_.lowest));
  SetLabel(*this, af_group::kHighestText, QString::number(scale_.highest));
  SetLabel(*this, af_group::kSmallestText, MillimetresText(scale_.dmin));
  SetLabel(*this, af_group::kLargestText, MillimetresText(scale_.dmax));
  const QSignalBlocker block(Slider());
  // An inverted range is none: the slider then holds its one lowest value.
  Slider()->setRange(scale_.lowest, std::max(scale_.lowest, scale_.highest));
}

void CCameraAfDlg::ShowNoDevice() {
  ValueButton(af_group::kDistanceButton)->setText(QString());
  ValueButton(af_group::kStepButton)->setText(QString());
  for (int id : {af_group::kLargestText, af_group::kSmallestText, af_group::kHighestText, af_group::kLowestText})
    SetLabel(*this, id, QStringLiteral("0"));
  SetEnabled(*this, {af_group::kSlider, af_group::kPlus, af_group::kMinus, af_group::kDistanceButton, af_group::kStepButton, af_group::kOnce, af_group::kCalibrate,
                     af_group::kAuto, af_group::kManual},
             false);
}

// Starts from an empty scale with following switched off, so nothing of the previous device
// survives. Each family then goes through the same steps: fill scale_, show the ranges, show the
// mode, place the position. A device that fits no branch ends in ShowNoDevice.
void CCameraAfDlg::UpdateFromCamera() {
  moving_ = false;
  scale_ = {};
  const FocusDevice device(*this);
  // Reads scale_ when called, so it may run only after the scale and slider range are set. With a
  // highest position of 1000, position 300 puts the slider at 700.
  const auto placePosition = [this](int32_t position) {
    const QSignalBlocker block(Slider());
    Slider()->setValue(scale_.highest - position);
    ShowFocusPosition(position);
  };
  if (owner() != nullptr && kind() == kVarnixCamera && camera() != nullptr &&
      (varnixInfo().flags & af_group::kVarnixAutoFocus)) {
    const VarnixParamInfo& position = varnixInfo().params[25];
    const VarnixParamInfo& distance = varnixInfo().params[29];
    scale_ = {position.minimum, position.maximum, distance.minimum, distance.maximum};
    ShowRanges();
    // A mode that cannot be read is replaced by the parameter's default, and the position below is
    // treated the same way.
    const bool automatic = device.Get(FocusValue::kMode).value_or(varnixInfo().params[26].def) == kFocusModeAuto;
    ShowModeGroup(automatic, !automatic, true);
    placePosition(device.Get(FocusValue::kPosition).value_or(position.def));
    return;
  }
  CameraCalls* cam = owner() != nullptr ? owner()->OstrelCalls() : nullptr;
  if (kind() == kOstrelCamera && cam != nullptr && camera() != nullptr && (modelInfo().flag & af_group::kFlagFocusMotor)) {
    FocusMotorRecord record;
    // A failed read clears the whole record, so the ranges become zero and no half-filled values
    // are shown.
    if (cam->get_FocusMotor(&record) < 0) record = {};
    scale_ = {record.lowest, record.highest, record.smallestDistance, record.largestDistance};
    ShowRanges();
    if (modelInfo().flag & af_group::kFlagLensController) {
      int32_t mode = -1;
      cam->get_Option(af_group::kOptionMode, &mode);
      const bool automatic = mode == kFocusModeAuto;
      ShowModeGroup(automatic, !automatic, true);
    } else {
      // A motor without a lens controller has no automatic modes.
      ShowModeGroup(false, false, false);
    }
    int32_t position = -1;
    cam->get_Option(af_group::kOptionPosition, &position);
    placePosition(position);
    return;
  }
  if (owner() != nullptr && kind() == kEngineDevice && (familyFlags() & kFamilyFocusAf)) {
    const EngineCalls engine = owner()->Engine();
    // A range the engine does not report becomes an empty one. Without steps, highest is not above
    // lowest, so HasDistanceScale is false and the distance button stays empty.
    const PropertyRange steps = engine.RangeHis(33).value_or(PropertyRange{});
    const PropertyRange distance = engine.RangeHis(37).value_or(PropertyRange{});
    scale_ = {steps.minimum, steps.maximum, distance.minimum, distance.maximum};
    ShowRanges();
    const bool automatic = device.Get(FocusValue::kMode).value_or(kFocusModeManual) == kFocusModeAuto;
    // A device already in automatic mode may move its lens unasked, so the poll timer has to
    // follow it from the start.
    moving_ = automatic;
    ShowModeGroup(automatic, !automatic, true);
    // Without a reading, the slider and the two value buttons keep what they had.
    if (const std::optional<int32_t> position = device.Get(FocusValue::kPosition)) placePosition(*position);
    return;
  }
  ShowNoDevice();
}

// Does nothing when no live frame is open; the focus action itself does not depend on one.
void CCameraAfDlg::MarkLiveView() const {
  if (owner() == nullptr) return;
  if (LiveFrameOps* live = owner()->CurrentLiveFrame()) live->MarkLiveAfStatus();
}

// Locks the manual controls and the one-shot button, as the device now moves the lens by itself.
// The poll timer follows through moving_, though OnPollTimer acts on it only for engine devices.
void CCameraAfDlg::OnAuto() {
  if (!CanSetMode()) return;
  FocusDevice(*this).Put(FocusValue::kMode, kFocusModeAuto);
  moving_ = true;
  EnableManualControls(false, true);
  MarkLiveView();
}

// Undoes what OnAuto locked and stops following, so polling no longer overrides the slider.
void CCameraAfDlg::OnManual() {
  if (!CanSetMode()) return;
  FocusDevice(*this).Put(FocusValue::kMode, kFocusModeManual);
  moving_ = false;
  EnableManualControls(true, true);
}

void CCameraAfDlg::OnOnce() {
  if (!CanSetMode()) return;
  // Only engine devices are polled, so the flag is raised just for them. It stays up after the run
  // until a manual action or a new update clears it.
  if (kind() == kEngineDevice) moving_ = true;
  FocusDevice(*this).Put(FocusValue::kMode, kFocusModeOnce);
  MarkLiveView();
}

// An Ostrel camera with a motor but no lens controller gets the calibration command and returns
// with its controls unchanged. Other families must be able to set a mode before anything is sent.
// After a run that can be followed, the dialog shows manual mode with its controls enabled.
void CCameraAfDlg::OnCalibrate() {
  if (kind() == kOstrelCamera) {
    // The run is the motor's; the view follows only where a lens controller reports it.
    if (CanPosition()) FocusDevice(*this).Put(FocusValue::kMode, kFocusModeCalibrate);
    if (!CanSetMode()) return;
  } else {
    if (!CanSetMode()) return;
    FocusDevice(*this).Put(FocusValue::kMode, kFocusModeCalibrate);
  }
  moving_ = true;
  // Both radios are set by hand because no click on Manual took place; setChecked sends no mode of
  // its own.
  Control<QAbstractButton>(*this, af_group::kAuto)->setChecked(false);
  Control<QAbstractButton>(*this, af_group::kManual)->setChecked(true);
  EnableManualControls(true, true);
}

void CCameraAfDlg::SendPosition(int32_t position) { FocusDevice(*this).Put(FocusValue::kPosition, position); }

// Turns the slider value back into a position: with a highest position of 1000, a release at 700
// sends 300. Following ends even when the position cannot be sent.
void CCameraAfDlg::OnSliderReleased() {
  moving_ = false;
  if (!CanPosition()) return;
  const int32_t position = scale_.highest - Slider()->value();
  SendPosition(position);
  ShowFocusPosition(position);
}

// Plus raises the position by lowering the slider. With a range of 0 to 1000, position 300 is
// slider 700; the step gives slider 699 and sends 301. At the slider's lower end nothing is sent.
void CCameraAfDlg::OnPlus() {
  // Runs before the checks, so the repeat rate changes even on a tick that cannot move the lens.
  Step(af_group::kPlus)->Accelerate();
  moving_ = false;
  if (!CanPosition() || Slider()->value() <= scale_.lowest) return;
  const QSignalBlocker block(Slider());
  Slider()->setValue(Slider()->value() - 1);
  const int32_t position = scale_.highest - Slider()->value();
  SendPosition(position);
  ShowFocusPosition(position);
}

// The mirror of OnPlus: the slider goes up and the position down, so slider 700 becomes 701 and
// 299 is sent when the highest position is 1000. It stops at the slider's upper end.
void CCameraAfDlg::OnMinus() {
  Step(af_group::kMinus)->Accelerate();
  moving_ = false;
  if (!CanPosition() || Slider()->value() >= scale_.highest) return;
  const QSignalBlocker block(Slider());
  Slider()->setValue(Slider()->value() + 1);
  const int32_t position = scale_.highest - Slider()->value();
  SendPosition(position);
  ShowFocusPosition(position);
}

// Converts the current position to a distance, lets the user type another and converts that back
// to a step. Cancelling leaves the lens and the texts alone.
void CCameraAfDlg::EnterDistance() {
  moving_ = false;
  if (!CanPosition() || owner() == nullptr) return;
  const int32_t position = scale_.highest - Slider()->value();
  const std::optional<int32_t> current = DistanceOfPosition(scale_, position);
  // Without two ends on both sides no distance can be typed.
  if (!current) return;
  QString typed = ValueButton(af_group::kDistanceButton)->text();
  // The entry starts with the bare number, so the unit shown on the button is taken off.
  typed.remove(QStringLiteral("mm"));
  CAf1Dlg entry(scale_.dmax, scale_.dmin, *current, typed, this);
  if (!owner()->RunDialog(entry)) return;
  ValueButton(af_group::kDistanceButton)->setText(entry.text);
  // An unchanged distance sends nothing, so the lens keeps its exact step instead of going to the
  // one the distance converts back to.
  if (entry.value == *current) return;
  // If the distance has no matching step, the current position is used again.
  const int32_t next = PositionOfDistance(scale_, entry.value).value_or(position);
  {
    const QSignalBlocker block(Slider());
    Slider()->setValue(scale_.highest - next);
  }
  SendPosition(next);
  // Only the step text is refreshed: ShowFocusPosition would replace the distance just typed with
  // one worked out from the step.
  ValueButton(af_group::kStepButton)->setText(QString::number(next));
}

// Needs no distance scale, since steps are entered as they are sent. Cancelling or keeping the
// same number sends nothing.
void CCameraAfDlg::EnterSteps() {
  moving_ = false;
  if (!CanPosition() || owner() == nullptr) return;
  const int32_t position = scale_.highest - Slider()->value();
  CAf2Dlg entry(scale_.highest, scale_.lowest, position, this);
  if (!owner()->RunDialog(entry) || entry.value == position) return;
  {
    const QSignalBlocker block(Slider());
    Slider()->setValue(scale_.highest - entry.value);
  }
  SendPosition(entry.value);
  ShowFocusPosition(entry.value);
}

// Follows the lens of an engine device while moving_ is set, by reading its position and moving
// the slider to match. It only reads, so following sends nothing to the device. A failed read or
// an unchanged position leaves the display as it is.
void CCameraAfDlg::OnPollTimer() {
  if (!moving_ || kind() != kEngineDevice || !(familyFlags() & kFamilyFocusAf)) return;
  const std::optional<int32_t> position = FocusDevice(*this).Get(FocusValue::kPosition);
  if (!position || scale_.highest - Slider()->value() == *position) return;
  {
    const QSignalBlocker block(Slider());
    Slider()->setValue(scale_.highest - *position);
  }
  ShowFocusPosition(*position);
}

// The name is the key under which the dialog is looked up; a new dialog is made for each request
// with the pane state passed in.
void RegisterAfDialog(DialogRegistry& registry) {
  registry.Register("CCameraAfDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraAfDlg>(s); });
}

}  // namespace kestrix::camera
