/*
 * Runs the shutter group by turning clicks and list choices into camera option writes and by
 * showing what the camera answers. UpdateFromCamera decides which controls are usable and rebuilds
 * the mode list, then hands over to ReloadValues, which reads the current settings into the
 * controls. The camera's calls are looked up afresh for each action and may be null. In both lists
 * the entry's index is the option's value, so the order in which entries are added matters.
 */
#include "camera_shutter_dialog.h"

#include <QAbstractButton>
#include <QComboBox>

#include "camera_correction_dialogs.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "shell/live_camera_commands.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace sg = shutter_group;

CCameraShutterDlg::CCameraShutterDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  for (int id : {sg::kMode, sg::kMechanical}) AddAnchor(id, kAnchorStretch);
  AddAnchor(sg::kDefaults, kAnchorCentre);
}

// Null unless the dialog has an owner and an attached camera of the Ostrel kind.
CameraCalls* CCameraShutterDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

// The live source is asked, not the camera, so without a running source the choice is not offered.
bool CCameraShutterDlg::OffersShutterMode() const {
  const LiveFrameOps* live = owner() != nullptr ? owner()->CurrentLiveFrame() : nullptr;
  return live != nullptr && live->HasShutterMode();
}

// The signals used, clicked and activated, come from user action and not from setChecked or
// setCurrentIndex. Showing a value read from the camera therefore never writes it back.
void CCameraShutterDlg::PrepareControls() {
  connect(Control<QAbstractButton>(*this, sg::kAntiShutter), &QAbstractButton::clicked, this, [this](bool on) {
    if (CameraCalls* cam = Ostrel()) cam->put_Option(sg::kOptionAntiShutter, on ? 1 : 0);
  });
  connect(Control<QComboBox>(*this, sg::kMode), &QComboBox::activated, this, [this](int entry) {
    // A list with a single entry also emits activated(0); OffersShutterMode() keeps that from
    // being written as a mode.
    if (CameraCalls* cam = Ostrel(); cam != nullptr && entry >= 0 && OffersShutterMode()) cam->put_Option(sg::kOptionMode, entry);
  });
  connect(Control<QComboBox>(*this, sg::kMechanical), &QComboBox::activated, this, [this](int entry) {
    if (CameraCalls* cam = Ostrel(); entry >= 0 && OptionImplemented(cam, sg::kOptionMechanical))
      cam->put_Option(sg::kOptionMechanical, entry);
  });
  connect(Control<QAbstractButton>(*this, sg::kDefaults), &QAbstractButton::clicked, this, [this] {
    CameraCalls* cam = Ostrel();
    if (OptionImplemented(cam, sg::kOptionAntiShutter)) {
      // A model that names no default gets 0, which switches the correction off.
      const int32_t value = ModelDefault(cam, "defAntiShutter").value_or(0);
      cam->put_Option(sg::kOptionAntiShutter, value);
      Control<QAbstractButton>(*this, sg::kAntiShutter)->setChecked(value != 0);
    }
    if (OptionImplemented(cam, sg::kOptionMechanical)) {
      // Entry 0 is the open shutter. The shutter mode is left alone by this button.
      cam->put_Option(sg::kOptionMechanical, 0);
      Control<QComboBox>(*this, sg::kMechanical)->setCurrentIndex(0);
    }
  });
}

void CCameraShutterDlg::InitControls() {
  QComboBox* mechanical = Control<QComboBox>(*this, sg::kMechanical);
  mechanical->clear();
  // The order gives the option's values: 0 open, 1 closed.
  for (const char* key : {"ids_open", "ids_close"}) mechanical->addItem(xlate_qstring(key));
  mechanical->setCurrentIndex(0);
}

void CCameraShutterDlg::UpdateFromCamera() {
  CameraCalls* cam = Ostrel();
  Control<QWidget>(*this, sg::kDefaults)
      ->setEnabled(owner() != nullptr && camera() != nullptr && (kind() == kOstrelCamera || kind() == kVarnixCamera));
  Control<QWidget>(*this, sg::kAntiShutter)->setEnabled(OptionImplemented(cam, sg::kOptionAntiShutter));
  Control<QWidget>(*this, sg::kMechanical)->setEnabled(OptionImplemented(cam, sg::kOptionMechanical));
  QComboBox* mode = Control<QComboBox>(*this, sg::kMode);
  mode->clear();
  if (cam != nullptr) {
    if (OffersShutterMode()) {
      for (const char* key : {"ids_rosh", "ids_globalrs"}) mode->addItem(xlate_qstring(key));
      int32_t value = 0;
      // A failed read, or any value but 1, shows the first entry, rolling shutter.
      mode->setCurrentIndex(cam->get_Option(sg::kOptionMode, &value) >= 0 && value == 1 ? 1 : 0);
    } else {
      // A sensor without the choice: its one way of exposing, shown.
      mode->addItem(xlate_qstring((modelInfo().flag & sg::kFlagGlobalShutter) ? "ids_glsh" : "ids_rosh"));
      mode->setCurrentIndex(0);
    }
  }
  mode->setEnabled(cam != nullptr);
  // Has to come last: it selects within the list built above, and it may disable the anti-shutter
  // box that was enabled above if the read fails.
  ReloadValues();
}

// Refreshes values without rebuilding the mode list. It can disable the anti-shutter box but not
// enable it again; that is left to UpdateFromCamera.
void CCameraShutterDlg::ReloadValues() {
  CameraCalls* cam = Ostrel();
  QAbstractButton* anti = Control<QAbstractButton>(*this, sg::kAntiShutter);
  int32_t value = 0;
  if (cam != nullptr && cam->get_Option(sg::kOptionAntiShutter, &value) >= 0) {
    anti->setChecked(value != 0);
  } else {
    anti->setChecked(false);
    anti->setEnabled(false);
  }
  if (cam == nullptr) return;
  if (OffersShutterMode()) {
    value = 0;
    QComboBox* mode = Control<QComboBox>(*this, sg::kMode);
    // The list may have been built with one entry before the live source offered the choice; it
    // then stays as it is until UpdateFromCamera rebuilds it.
    if (mode->count() == 2) mode->setCurrentIndex(cam->get_Option(sg::kOptionMode, &value) >= 0 && value == 1 ? 1 : 0);
  }
  ReadMechanical();
}

// A failed read or a value outside the list keeps the entry shown before; with two entries only 0
// and 1 are taken.
void CCameraShutterDlg::ReadMechanical() {
  CameraCalls* cam = Ostrel();
  int32_t value = 0;
  QComboBox* mechanical = Control<QComboBox>(*this, sg::kMechanical);
  if (cam != nullptr && cam->get_Option(sg::kOptionMechanical, &value) >= 0 && value >= 0 && value < mechanical->count())
    mechanical->setCurrentIndex(value);
}

// Reads just the mechanical shutter again, since that is what moved, and reports the event as
// handled.
bool CCameraShutterDlg::event(QEvent* e) {
  if (e->type() == kShutterMovedEvent) {
    ReadMechanical();
    return true;
  }
  return CCameraBaseDlg::event(e);
}

void RegisterShutterDialog(DialogRegistry& registry) {
  registry.Register("CCameraShutterDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraShutterDlg>(s); });
}

}  // namespace kestrix::camera
