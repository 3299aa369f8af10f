/*
 * Shows and changes a camera's three black-balance offsets through sliders, in one form for colour
 * and one for monochrome cameras. UpdateFromCamera sets the slider range and enabled state and
 * then shows the offsets read from the camera; a slider move goes the other way, through
 * OnSliderMoved to the camera. The one-shot balance and the refresh after a format change arrive
 * as posted events, which lead to another read. Camera access goes through Ostrel(), whose null
 * result makes the actions do nothing.
 */
#include "camera_abb_dialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>

#include <initializer_list>

#include "camera_calls.h"
#include "camera_correction_dialogs.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"

namespace kestrix::camera {

using namespace abb_group;

// The maximum is the largest number of the given bit count, for example 4095 for 12 bits. A depth
// not listed, such as 11, falls back to 255 even when `deep` is set.
int BlackBalanceMaximum(bool deep, uint32_t maxBitDepth) {
  if (!deep) return 255;
  switch (maxBitDepth) {
    case 10: return 1023;
    case 12: return 4095;
    case 14: return 16383;
    case 16: return 65535;
    default: return 255;
  }
}

CCameraAbbBaseDlg::CCameraAbbBaseDlg(const CameraPaneState* state, bool colourForm)
    : CCameraBaseDlg(state), colourForm_(colourForm), completion_(this) {
  AddAnchor(kBalance, kAnchorLeftHalf);
  AddAnchor(kAbbDefaults, kAnchorRightHalf);
  for (int id : {kRedSlider, kGreenSlider, kBlueSlider}) AddAnchor(id, kAnchorStretch);
  for (int id : {kRedValue, kGreenValue, kBlueValue}) AddAnchor(id, kAnchorMove);
}

// The balance finishes on another thread, so the completion is cut off before the dialog's members
// are destroyed.
CCameraAbbBaseDlg::~CCameraAbbBaseDlg() { completion_.Detach(); }

// Null unless there is an owner, the camera is of this kind and it is open; the owner is tested
// first because the last step calls through it.
CameraCalls* CCameraAbbBaseDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

void CCameraAbbBaseDlg::PrepareControls() {
  for (int id : {kRedSlider, kGreenSlider, kBlueSlider})
    if (auto* slider = Control<QSlider>(*this, id))
      connect(slider, &QSlider::valueChanged, this, [this, id] { OnSliderMoved(id); });
  connect(Control<QAbstractButton>(*this, kBalance), &QAbstractButton::clicked, this, [this] { BlackBalance(); });
  connect(Control<QAbstractButton>(*this, kAbbDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
}

void CCameraAbbBaseDlg::InitControls() {
  for (int id : {kRedSlider, kGreenSlider, kBlueSlider})
    if (auto* slider = Control<QSlider>(*this, id)) {
      // Raising the minimum can change the value, and valueChanged would send offsets to the
      // camera during set-up.
      const QSignalBlocker block(slider);
      slider->setMinimum(0);
    }
}

// A balance begun on the previous camera must not report to the dialog once another is attached.
void CCameraAbbBaseDlg::OnCameraAttached() { completion_.Detach(); }

void CCameraAbbBaseDlg::UpdateFromCamera() {
  CameraCalls* cam = Ostrel();
  int32_t deep = 0;
  maximum_ = cam != nullptr && cam->get_BitDepth(&deep) >= 0 ? BlackBalanceMaximum(deep != 0, cam->get_MaxBitDepth())
                                                              : 255;
  // A form made for the other sort of camera stays disabled, so a monochrome camera leaves the
  // colour form greyed out.
  const bool on = owner() != nullptr && kind() == kOstrelCamera && FormMatches();
  for (int id : {kBalance, kAbbDefaults, kRedSlider, kGreenSlider, kBlueSlider})
    if (QWidget* w = Control<QWidget>(*this, id)) w->setEnabled(on);
  for (int id : {kRedSlider, kGreenSlider, kBlueSlider})
    if (auto* slider = Control<QSlider>(*this, id)) {
      // A lower maximum cuts the slider's value, say from 1000 to 255; unblocked, that would be
      // sent as if the user had moved it.
      const QSignalBlocker block(slider);
      slider->setMaximum(maximum_);
    }
  // Comes after the range is set, because a slider limits a new value to its current maximum.
  ReadOffsets();
}

// Shows zeros when there is no camera or the read fails, so no partly filled offsets appear.
void CCameraAbbBaseDlg::ReadOffsets() {
  uint16_t offsets[3] = {0, 0, 0};
  if (CameraCalls* cam = Ostrel(); cam != nullptr && cam->get_BlackBalance(offsets) < 0) offsets[0] = offsets[1] = offsets[2] = 0;
  ShowOffsets(offsets);
}

// The order is red, green, blue. The monochrome form shows the middle one, which equals the others
// when set from that form.
void CCameraAbbBaseDlg::ShowOffsets(const uint16_t offsets[3]) {
  if (colourForm_) {
    wb_group::ShowSliderValue(*this, kRedSlider, kRedValue, offsets[0]);
    wb_group::ShowSliderValue(*this, kBlueSlider, kBlueValue, offsets[2]);
  }
  wb_group::ShowSliderValue(*this, kGreenSlider, kGreenValue, offsets[1]);
}

void CCameraAbbBaseDlg::OnSliderMoved(int id) {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  uint16_t offsets[3];
  if (isColor() != 0 && colourForm_) {
    // Relies on consecutive ids for red, green and blue, in the same order for sliders and value
    // texts. All three are sent since the camera takes them together.
    for (int i = 0; i < 3; ++i) offsets[i] = uint16_t(Control<QSlider>(*this, kRedSlider + i)->value());
    Control<QLabel>(*this, kRedValue + (id - kRedSlider))->setText(QString::number(offsets[id - kRedSlider]));
  } else if (isColor() == 0 && !colourForm_ && id == kGreenSlider) {
    const uint16_t v = uint16_t(Control<QSlider>(*this, kGreenSlider)->value());
    offsets[0] = offsets[1] = offsets[2] = v;
    Control<QLabel>(*this, kGreenValue)->setText(QString::number(v));
  } else {
    return;
  }
  cam->put_BlackBalance(offsets);
}

void CCameraAbbBaseDlg::BlackBalance() {
  if (CameraCalls* cam = Ostrel()) cam->AbbOnce(&CompletionPost::BlackBalanceDone, completion_.Arm());
}

void CCameraAbbBaseDlg::Defaults() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  const uint16_t zero[3] = {0, 0, 0};
  cam->put_BlackBalance(zero);
  ShowOffsets(zero);
}

// A finished balance and a format refresh are handled here and go no further; a refresh is ignored
// by the form that does not fit the camera.
bool CCameraAbbBaseDlg::event(QEvent* e) {
  if (e->type() == kBlackBalanceDoneEvent) {
    // The completion's offsets are not used: the camera is read again.
    if (Ostrel() != nullptr) ReadOffsets();
    return true;
  }
  if (e->type() == kCorrectionRefreshEvent) {
    if (FormMatches()) UpdateFromCamera();
    return true;
  }
  return CCameraBaseDlg::event(e);
}

void RegisterBlackBalanceDialogs(DialogRegistry& registry) {
  registry.Register("CCameraAbbRgbDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraAbbRgbDlg>(s); });
  registry.Register("CCameraAbbMonoDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraAbbMonoDlg>(s); });
}

}  // namespace kestrix::camera
