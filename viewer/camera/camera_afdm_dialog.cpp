/*
 * Drives a control group for a camera with both motorised zoom and focus, either a Varnix camera
 * or an engine device that reports the feature. UpdateFromCamera loads the two ranges and the
 * current values; the user's handlers then turn slider values into camera values and send them
 * through FocusDevice. The sliders hold mirrored values, so "+" lowers the slider value and raises
 * the camera's. While moving_ is set, the poll carries an engine device's focus position back into
 * the view, and resetPending_ keeps the controls locked until a reset arrives. PrepareControls
 * must run before InitControls, which needs the replaced buttons.
 */
#include "camera_afdm_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "dialog_texts.h"
#include "focus_buttons.h"
#include "focus_device.h"
#include "focus_entry_dialogs.h"
#include "live_camera_commands.h"
#include "varnix_calls.h"

namespace kestrix::camera {

namespace afdm_dialog_rows {

// The four numbers of a row are left, top, width and height. Zoom stands on the left, the mode in
// the middle and focus on the right, whose widest row ends at 206 + 76 = 282, inside the width of
// 288.
constexpr TemplateControl kAfdmControls[] = {
    {-1, ControlKind::kLabel, "Zoom", 8, 4, 70, 18},
    {afdm_group::kZoomSlider, ControlKind::kSlider, "", 18, 24, 24, 150},
    {afdm_group::kZoomPlus, ControlKind::kButton, "+", 48, 24, 26, 24},
    {afdm_group::kZoomMinus, ControlKind::kButton, "-", 48, 150, 26, 24},
    {afdm_group::kZoomButton, ControlKind::kButton, "", 4, 182, 76, 22},
    {afdm_group::kAuto, ControlKind::kRadio, "Auto", 96, 30, 96, 22, kStyleFirstOfGroup},
    {afdm_group::kManual, ControlKind::kRadio, "Manual", 96, 56, 96, 22},
    {afdm_group::kOnce, ControlKind::kButton, "Once", 96, 90, 96, 26},
    {afdm_group::kReset, ControlKind::kButton, "Reset", 96, 124, 96, 26},
    {afdm_group::kFocusLabel, ControlKind::kLabel, "Focus", 210, 4, 70, 18},
    {afdm_group::kFocusSlider, ControlKind::kSlider, "", 220, 24, 24, 150},
    {afdm_group::kFocusPlus, ControlKind::kButton, "+", 250, 24, 26, 24},
    {afdm_group::kFocusMinus, ControlKind::kButton, "-", 250, 150, 26, 24},
    {afdm_group::kFocusButton, ControlKind::kButton, "", 206, 182, 76, 22},
};
constexpr DialogTemplate kAfdmTemplate{afdm_group::kTemplate, "IDD_CAMERAAF", 288, 210, kAfdmControls};

// An id without a control in the template is passed over, so the callers can give their full
// lists.
void AfdmEnable(const QWidget& dlg, std::initializer_list<int> ids, bool on) {
  for (int id : ids)
    if (QWidget* w = TemplateControlOf(dlg, id)) w->setEnabled(on);
}

// Places a slider from code without valueChanged going out. QSlider clamps to its range, so a
// value beyond an end leaves the slider at that end.
void AfdmPlace(QSlider* slider, int value) {
  const QSignalBlocker block(slider);
  slider->setValue(value);
}

}  // namespace afdm_dialog_rows

using namespace afdm_dialog_rows;

// The zoom counts in tenths and is expected to be zero or more: 15 gives "1.5X" and 100 gives
// "10.0X".
QString ZoomFactorText(int32_t zoom) { return QStringLiteral("%1.%2X").arg(zoom / 10).arg(zoom % 10); }

CCameraAfdmDlg::CCameraAfdmDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  for (int id : {afdm_group::kFocusSlider, afdm_group::kFocusPlus, afdm_group::kFocusMinus, afdm_group::kFocusButton,
                 afdm_group::kFocusLabel, afdm_group::kAuto, afdm_group::kManual, afdm_group::kOnce})
    AddAnchor(id, kAnchorMove);
}

const DialogTemplate* CCameraAfdmDlg::FindTemplate(int templateId) const {
  return templateId == afdm_group::kTemplate ? &kAfdmTemplate : CCameraBaseDlg::FindTemplate(templateId);
}

QSlider* CCameraAfdmDlg::FocusSlider() const { return Control<QSlider>(*this, afdm_group::kFocusSlider); }
QSlider* CCameraAfdmDlg::ZoomSlider() const { return Control<QSlider>(*this, afdm_group::kZoomSlider); }
// Works from PrepareControls on, when the template's plain step buttons have been replaced by
// CRepeatButton.
CRepeatButton* CCameraAfdmDlg::Step(int id) const { return Control<CRepeatButton>(*this, id); }

void CCameraAfdmDlg::PrepareControls() {
  for (QSlider* slider : {FocusSlider(), ZoomSlider()}) {
    slider->setOrientation(Qt::Vertical);
    // Both hold an inverted value: their minimum on top.
    slider->setInvertedAppearance(true);
  }
  // The position goes out when the user lets go, not on every value passed during the drag, which
  // spares the motor the places in between.
  connect(FocusSlider(), &QSlider::sliderReleased, this, &CCameraAfdmDlg::OnFocusReleased);
  connect(ZoomSlider(), &QSlider::sliderReleased, this, &CCameraAfdmDlg::OnZoomReleased);
  struct StepRow {
    int id;
    bool zoom;
    int delta;
  };
  // The deltas are in slider values, hence -1 for "+": one less on the slider is one more on the
  // camera.
  for (const StepRow& row : {StepRow{afdm_group::kZoomPlus, true, -1}, StepRow{afdm_group::kZoomMinus, true, +1},
                             StepRow{afdm_group::kFocusPlus, false, -1}, StepRow{afdm_group::kFocusMinus, false, +1}}) {
    // The caption is read from the template's button while the argument is built, before
    // ReplaceControl puts the new button in its place.
    auto* button =
        ReplaceControl(*this, row.id, new CRepeatButton(Control<QAbstractButton>(*this, row.id)->text(), this));
    // `button` and `row` are captured by value, since the loop variables are gone by the time a
    // click arrives.
    connect(button, &QAbstractButton::clicked, this, [this, button, row] {
      button->Accelerate();
      if (row.zoom) OnZoomStep(row.delta);
      else OnFocusStep(row.delta);
    });
  }
  auto* zoom = ReplaceControl(*this, afdm_group::kZoomButton, new CAfButton(Qt::AlignCenter, this));
  connect(zoom, &QAbstractButton::clicked, this, &CCameraAfdmDlg::EnterZoom);
  auto* focus = ReplaceControl(*this, afdm_group::kFocusButton, new CAfButton(Qt::AlignCenter, this));
  connect(focus, &QAbstractButton::clicked, this, &CCameraAfdmDlg::EnterFocus);
  // clicked is used and not toggled: setChecked from code emits no clicked, so UpdateFromCamera
  // and the zoom handlers can move the check without sending a mode to the camera.
  connect(Control<QAbstractButton>(*this, afdm_group::kAuto), &QAbstractButton::clicked, this, &CCameraAfdmDlg::OnAuto);
  connect(Control<QAbstractButton>(*this, afdm_group::kManual), &QAbstractButton::clicked, this,
          &CCameraAfdmDlg::OnManual);
  connect(Control<QAbstractButton>(*this, afdm_group::kOnce), &QAbstractButton::clicked, this, &CCameraAfdmDlg::OnOnce);
  connect(Control<QAbstractButton>(*this, afdm_group::kReset), &QAbstractButton::clicked, this,
          &CCameraAfdmDlg::OnReset);
}

void CCameraAfdmDlg::InitControls() {
  // A held button waits a second before it repeats, so a normal click makes a single step.
  for (int id : {afdm_group::kZoomPlus, afdm_group::kZoomMinus, afdm_group::kFocusPlus, afdm_group::kFocusMinus})
    Step(id)->SetRepeatDelay(1000);
  SetItemText(TemplateControlOf(*this, afdm_group::kFocusButton), QString());
  SetItemText(TemplateControlOf(*this, afdm_group::kZoomButton), QString());
  // The dialog is the parent of both timers and deletes them. Another call would create a second
  // pair while the first went on running, so this belongs to the set-up alone.
  startup_ = new QTimer(this);
  startup_->setInterval(afdm_group::kStartupMs);
  connect(startup_, &QTimer::timeout, this, &CCameraAfdmDlg::OnStartupTimer);
  poll_ = new QTimer(this);
  poll_->setInterval(afdm_group::kPollMs);
  connect(poll_, &QTimer::timeout, this, &CCameraAfdmDlg::OnPollTimer);
  startup_->start();
}

void CCameraAfdmDlg::OnStartupTimer() {
  // The start-up timer repeats by nature, so it is stopped on its first tick; from then on the
  // poll alone keeps running.
  startup_->stop();
  poll_->start();
}

// The gate of most handlers. It is tested again on each call, because the camera can change or go
// while the group stays open. Kinds other than these two have no zoom and focus here.
bool CCameraAfdmDlg::HasFocusZoom() const {
  if (owner() == nullptr) return false;
  if (kind() == kVarnixCamera) return camera() != nullptr && (varnixInfo().flags & kVarnixInfoFocusZoom);
  return kind() == kEngineDevice && (familyFlags() & kFamilyFocusAfdm);
}

// For a Varnix camera the lock word of the mode parameter decides, and not the feature flag; for
// an engine device the feature is enough. Manual and Reset ask this before they change the mode.
bool CCameraAfdmDlg::ModeUnlocked() const {
  if (owner() == nullptr) return false;
  if (kind() == kVarnixCamera) return camera() != nullptr && varnixInfo().params[26].fixed == 0;
  return kind() == kEngineDevice && (familyFlags() & kFamilyFocusAfdm);
}

// The inverse of SetFocusSlider: with a maximum of 1000, slider value 600 is position 400. It
// depends on focus_ being the range the slider was set up with.
int32_t CCameraAfdmDlg::FocusPosition() const { return focus_.maximum - FocusSlider()->value(); }
// Mirrors within the range, so that both ends stay inside it: for a zoom from 10 to 100, slider
// value 10 is zoom 100 and slider value 100 is zoom 10.
int32_t CCameraAfdmDlg::Zoom() const { return zoom_.minimum + zoom_.maximum - ZoomSlider()->value(); }
void CCameraAfdmDlg::SetFocusSlider(int32_t position) { AfdmPlace(FocusSlider(), focus_.maximum - position); }
void CCameraAfdmDlg::SetZoomSlider(int32_t zoom) { AfdmPlace(ZoomSlider(), zoom_.minimum + zoom_.maximum - zoom); }

void CCameraAfdmDlg::ShowZoomText(int zoom) { SetItemText(TemplateControlOf(*this, afdm_group::kZoomButton), ZoomFactorText(zoom)); }

void CCameraAfdmDlg::SetControlsEnabled(bool on) {
  AfdmEnable(*this,
             {afdm_group::kZoomSlider, afdm_group::kFocusSlider, afdm_group::kZoomPlus, afdm_group::kZoomMinus,
              afdm_group::kFocusPlus, afdm_group::kFocusMinus, afdm_group::kOnce, afdm_group::kReset, afdm_group::kAuto,
              afdm_group::kManual, afdm_group::kFocusButton, afdm_group::kZoomButton},
             on);
}

void CCameraAfdmDlg::UpdateFromCamera() {
  // A refresh drops a run or reset that was being followed; the mode read below decides anew
  // whether to follow.
  moving_ = resetPending_ = false;
  if (!HasFocusZoom()) {
    SetControlsEnabled(false);
    return;
  }
  if (kind() == kVarnixCamera) {
    const VarnixParamInfo& f = varnixInfo().params[25];
    const VarnixParamInfo& z = varnixInfo().params[41];
    focus_ = {f.minimum, f.maximum, f.def};
    zoom_ = {z.minimum, z.maximum, z.def};
  } else {
    const EngineCalls engine = owner()->Engine();
    // A range the engine can't give becomes an empty PropertyRange, so the code below works on it
    // without a special case.
    focus_ = engine.RangeHis(33).value_or(PropertyRange{});
    zoom_ = engine.RangeHis(52).value_or(PropertyRange{});
  }
  for (const auto& [slider, range] : {std::pair{FocusSlider(), focus_}, std::pair{ZoomSlider(), zoom_}}) {
    // setRange may clamp the old value and would then report a change nobody made.
    const QSignalBlocker block(slider);
    // A range whose maximum lies below its minimum shrinks to the minimum alone.
    slider->setRange(range.minimum, std::max(range.minimum, range.maximum));
  }
  AfdmEnable(*this, {afdm_group::kZoomSlider}, true);
  const FocusDevice device(*this);
  // A mode that can't be read counts as manual, which leaves the focus controls usable.
  const int32_t mode = device.Get(FocusValue::kMode).value_or(kFocusModeManual);
  const bool automatic = mode == kFocusModeAuto;
  // The poll serves engine devices alone, so the flag is raised for them here when the device is
  // found focusing by itself.
  if (kind() == kEngineDevice && automatic) moving_ = true;
  AfdmEnable(*this,
             {afdm_group::kFocusSlider, afdm_group::kFocusPlus, afdm_group::kFocusMinus, afdm_group::kOnce,
              afdm_group::kFocusButton},
             !automatic);
  Control<QAbstractButton>(*this, automatic ? afdm_group::kAuto : afdm_group::kManual)->setChecked(true);
  AfdmEnable(*this, {afdm_group::kReset, afdm_group::kAuto, afdm_group::kManual}, true);
  const int32_t position = device.Get(FocusValue::kPosition).value_or(focus_.def);
  SetFocusSlider(position);
  // The text shows the position as read, even where the slider had to clamp it.
  SetItemText(TemplateControlOf(*this, afdm_group::kFocusButton), QString::number(position));
  const int32_t zoom = device.Get(FocusValue::kZoom).value_or(zoom_.def);
  SetZoomSlider(zoom);
  ShowZoomText(zoom);
  AfdmEnable(*this, {afdm_group::kZoomPlus, afdm_group::kZoomMinus, afdm_group::kZoomButton}, true);
}

// Does nothing without an owner or while no live view is shown, so the callers need not test for
// either.
void CCameraAfdmDlg::MarkLiveView() const {
  if (owner() == nullptr) return;
  if (LiveFrameOps* live = owner()->CurrentLiveFrame()) live->MarkLiveAfStatus();
}

// Changes the view and ends the following, but sends nothing and leaves the radio buttons alone;
// OnManual and the end of a reset both build on it.
void CCameraAfdmDlg::ShowManualFocusState() {
  moving_ = false;
  AfdmEnable(*this,
             {afdm_group::kFocusSlider, afdm_group::kOnce, afdm_group::kFocusPlus, afdm_group::kFocusMinus,
              afdm_group::kFocusButton},
             true);
}

// The counterpart for auto focus. It sends no mode either, which lets a zoom change use it when
// the camera has begun to focus without being told.
void CCameraAfdmDlg::ShowAutoFocusState() {
  moving_ = true;
  AfdmEnable(*this,
             {afdm_group::kFocusSlider, afdm_group::kFocusPlus, afdm_group::kFocusMinus, afdm_group::kFocusButton,
              afdm_group::kOnce},
             false);
  MarkLiveView();
}

void CCameraAfdmDlg::OnAuto() {
  if (!HasFocusZoom()) return;
  FocusDevice(*this).Put(FocusValue::kMode, kFocusModeAuto);
  ShowAutoFocusState();
}

void CCameraAfdmDlg::OnManual() {
  if (!ModeUnlocked()) return;
  ShowManualFocusState();
  FocusDevice(*this).Put(FocusValue::kMode, kFocusModeManual);
}

void CCameraAfdmDlg::OnOnce() {
  if (!HasFocusZoom()) return;
  // Once leaves the focus controls enabled. The flag lets the poll show where an engine device's
  // run goes, until a focus action by the user, Manual or a refresh clears it.
  if (kind() == kEngineDevice) moving_ = true;
  FocusDevice(*this).Put(FocusValue::kMode, kFocusModeOnce);
  MarkLiveView();
}

void CCameraAfdmDlg::OnReset() {
  if (!ModeUnlocked()) return;
  FocusDevice(*this).Put(FocusValue::kMode, kFocusModeCalibrate);
  // The camera drives the zoom home itself; only the view is put there.
  SetZoomSlider(zoom_.def);
  ShowZoomText(zoom_.def);
  // Stopping and starting again gives the first poll after the reset a full period, instead of a
  // tick that was already nearly due.
  poll_->stop();
  SetControlsEnabled(false);
  // Both flags are needed: the poll returns at once without moving_, and resetPending_ makes it
  // compare the position with the default and open the controls again on an engine device.
  moving_ = resetPending_ = true;
  poll_->start(afdm_group::kPollMs);
}

void CCameraAfdmDlg::OnFocusStep(int delta) {
  if (!HasFocusZoom()) return;
  // Cleared before the test of the ends, so a step that can't go further still stops the poll from
  // moving the slider.
  moving_ = false;
  QSlider* slider = FocusSlider();
  // The ends are tested in slider values, where "+" runs towards the minimum. At an end nothing is
  // sent, so a held button does not repeat the same position.
  if ((delta < 0 && slider->value() <= focus_.minimum) || (delta > 0 && slider->value() >= focus_.maximum)) return;
  AfdmPlace(slider, slider->value() + delta);
  // Read back from the slider after the step: with a maximum of 1000, "+" at 600 gives 599 and
  // sends position 401.
  const int32_t position = FocusPosition();
  FocusDevice(*this).Put(FocusValue::kPosition, position);
  SetItemText(TemplateControlOf(*this, afdm_group::kFocusButton), QString::number(position));
}

// The common end of a zoom step, a release and an entry. The caller has to place the slider first,
// as this updates the camera, the text and the focus state but not the slider.
void CCameraAfdmDlg::SendZoom(int32_t zoom) {
  FocusDevice(*this).Put(FocusValue::kZoom, zoom);
  ShowZoomText(zoom);
  FollowZoomWithAuto();
}

void CCameraAfdmDlg::OnZoomStep(int delta) {
  if (!HasFocusZoom()) return;
  QSlider* slider = ZoomSlider();
  if ((delta < 0 && slider->value() <= zoom_.minimum) || (delta > 0 && slider->value() >= zoom_.maximum)) return;
  // For a zoom from 10 to 100, slider value 60 is zoom 50; "+" makes it 59, which sends 51 and
  // shows "5.1X".
  AfdmPlace(slider, slider->value() + delta);
  SendZoom(Zoom());
}

void CCameraAfdmDlg::OnFocusReleased() {
  if (!HasFocusZoom()) return;
  // The user has taken the focus over, so the poll must not pull the slider back to a position
  // from an earlier run.
  moving_ = false;
  FocusDevice(*this).Put(FocusValue::kPosition, FocusPosition());
  SetItemText(TemplateControlOf(*this, afdm_group::kFocusButton), QString::number(FocusPosition()));
}

void CCameraAfdmDlg::OnZoomReleased() {
  if (HasFocusZoom()) SendZoom(Zoom());
}

void CCameraAfdmDlg::EnterFocus() {
  if (!HasFocusZoom()) return;
  // Cleared before the dialog opens, so that a poll during the entry can't move the slider away
  // from `current`, the value the answer is compared with.
  moving_ = false;
  const int32_t current = FocusPosition();
  CAf2Dlg entry(focus_.maximum, focus_.minimum, current, this);
  // A cancelled entry or an unchanged value sends nothing and leaves the slider as it was.
  if (!owner()->RunDialog(entry) || entry.value == current) return;
  SetFocusSlider(entry.value);
  FocusDevice(*this).Put(FocusValue::kPosition, entry.value);
  SetItemText(TemplateControlOf(*this, afdm_group::kFocusButton), QString::number(entry.value));
}

void CCameraAfdmDlg::EnterZoom() {
  if (!HasFocusZoom()) return;
  const int32_t current = Zoom();
  // The maximum comes before the minimum, as in the focus entry; the values are in tenths, as on
  // the slider.
  CZoomDlg entry(zoom_.maximum, zoom_.minimum, current, this);
  if (!owner()->RunDialog(entry) || entry.value == current) return;
  SetZoomSlider(entry.value);
  SendZoom(entry.value);
}

// The camera focuses by itself after a zoom change: the view shows Auto, no mode is sent.
void CCameraAfdmDlg::FollowZoomWithAuto() {
  // With Auto checked the controls are locked and followed already, and a series of zoom steps
  // does not mark the live view again each time.
  if (Control<QAbstractButton>(*this, afdm_group::kAuto)->isChecked()) return;
  Control<QAbstractButton>(*this, afdm_group::kAuto)->setChecked(true);
  ShowAutoFocusState();
}

void CCameraAfdmDlg::OnPollTimer() {
  if (!moving_ || kind() != kEngineDevice || !(familyFlags() & kFamilyFocusAfdm)) return;
  const std::optional<int32_t> position = FocusDevice(*this).Get(FocusValue::kPosition);
  // A failed read skips this tick and keeps both flags, so the next tick tries again.
  if (!position) return;
  if (FocusPosition() != *position) {
    SetFocusSlider(*position);
    SetItemText(TemplateControlOf(*this, afdm_group::kFocusButton), QString::number(*position));
  }
  // The reset is over when the position read equals the default exactly. The view has been updated
  // just before, so the controls open on the final position.
  if (resetPending_ && *position == focus_.def) {
    moving_ = resetPending_ = false;
    EnableManualFocus();
  }
}

// Undoes the lock of OnReset: with the focus controls opened by ShowManualFocusState, the lists
// here cover the controls that SetControlsEnabled turned off. Manual is checked in the view alone,
// without a mode being sent.
void CCameraAfdmDlg::EnableManualFocus() {
  AfdmEnable(*this, {afdm_group::kZoomSlider}, true);
  Control<QAbstractButton>(*this, afdm_group::kManual)->setChecked(true);
  ShowManualFocusState();
  AfdmEnable(*this,
             {afdm_group::kReset, afdm_group::kAuto, afdm_group::kManual, afdm_group::kZoomPlus, afdm_group::kZoomMinus,
              afdm_group::kZoomButton},
             true);
}

void RegisterAfdmDialog(DialogRegistry& registry) {
  // The dialog is created by its class name, anew for each call, with the pane state it is to
  // read.
  registry.Register("CCameraAfdmDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraAfdmDlg>(s); });
}

}  // namespace kestrix::camera
