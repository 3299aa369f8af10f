/*
 * Puts a pair of flip boxes and four angle buttons in front of the camera the pane has attached. A
 * click on a flip box is written to the device by the road its kind and family allow, and the live
 * window is then told which flip changed, except when the engine mirrors the picture itself. An
 * angle click goes to the live frame instead. Refreshes, restarts of the source and loaded
 * settings run the other way: the device is read and the controls follow. Activity changes also
 * decide which angles may be chosen.
 */
#include "camera_flip_rotate_dialogs.h"

#include <QAbstractButton>

#include "camera_calls.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "shell/camera_panes.h"
#include "shell/live_camera_commands.h"
#include "varnix_params.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

QAbstractButton* OrientationBox(const QWidget& dialog, int id) { return Control<QAbstractButton>(dialog, id); }

// The callback is optional; without one the message is dropped.
void PostFlip(const CCameraPane& pane, uint64_t which) {
  if (pane.Setup().postToLiveWindow) pane.Setup().postToLiveWindow(flip_group::kFlipMessage, which, 0);
}

// The ids do not rise with the angles, so refreshes and clicks go through this table instead of
// computing one from the other.
constexpr struct {
  int radio;
  int32_t angle;
} kRotationAngles[] = {{rotate_group::kAngle0, 0}, {rotate_group::kAngle90, 90}, {rotate_group::kAngle180, 180}, {rotate_group::kAngle270, 270}};

}  // namespace

// ---- Flips ----

void CCameraFlipDlg::PrepareControls() {
  // Qt sends clicked for a user's click but not for setChecked, so a refresh can set a box without
  // writing the value back to the camera.
  connect(OrientationBox(*this, flip_group::kHorizontal), &QAbstractButton::clicked, this, [this] { OnFlip(true); });
  connect(OrientationBox(*this, flip_group::kVertical), &QAbstractButton::clicked, this, [this] { OnFlip(false); });
}

void CCameraFlipDlg::OnFlip(bool horizontal) {
  if (owner() == nullptr) return;
  // Qt has already toggled the box when clicked arrives, so this is the wanted state, not the old
  // one.
  const int32_t on = OrientationBox(*this, horizontal ? flip_group::kHorizontal : flip_group::kVertical)->isChecked() ? 1 : 0;
  if (kind() == kOstrelCamera && camera() != nullptr) {
    CameraCalls* cam = owner()->OstrelCalls();
    if (cam == nullptr) return;
    horizontal ? cam->put_HFlip(on) : cam->put_VFlip(on);
  } else if (kind() == kVarnixCamera && camera() != nullptr) {
    const int32_t id = horizontal ? kVarnixHorizontalFlip : kVarnixVerticalFlip;
    const VarnixCalls& varnix = owner()->Varnix();
    // A flip whose record is marked fixed goes through the dedicated functions, any other through
    // its parameter. UpdateFromCamera chooses by the same test, so a flip is read back the way it
    // was written.
    if (VarnixParamOf(varnixInfo(), id).fixed != 0)
      horizontal ? varnix.PutHFlip(camera(), on != 0) : varnix.PutVFlip(camera(), on != 0);
    else
      varnix.PutPara(camera(), id, on);
  } else if (kind() == kEngineDevice) {
    const EngineCalls engine = owner()->Engine();
    // The families are tested in the same order here and in ReadEngineFlips, so a device with more
    // than one flag is written and read at the same property.
    if (familyFlags() & kFamilyFbs) {
      engine.PutFbs(horizontal ? flip_group::kFbsHorizontal : flip_group::kFbsVertical, on);
    } else if (familyFlags() & kFamilyHis) {
      engine.PutHis(horizontal ? flip_group::kHisHorizontal : flip_group::kHisVertical, on);
    } else if (!(familyFlags() & kFamilySam)) {
      // The engine mirrors a plain device itself; the live window needs no word.
      const int32_t mask = horizontal ? 1 : 2;
      // The second argument limits the write to one bit: with both flips on (3), clearing
      // horizontal sends 0 under mask 1 and leaves 2.
      engine.PutFlip(on != 0 ? mask : 0, mask);
      return;
    } else {
      engine.PutSam(horizontal ? flip_group::kSamHorizontal : flip_group::kSamVertical, on);
    }
  } else {
    return;
  }
  PostFlip(*owner(), horizontal ? flip_group::kFlipHorizontal : flip_group::kFlipVertical);
}

// A property that gives no value counts as 0 and clears its box, while for the camera kinds in
// UpdateFromCamera a failed read leaves the box alone. The caller must have checked owner().
void CCameraFlipDlg::ReadEngineFlips() {
  const EngineCalls engine = owner()->Engine();
  int32_t h = 0, v = 0;
  if (familyFlags() & kFamilyFbs) {
    h = engine.GetFbs(flip_group::kFbsHorizontal).value_or(0);
    v = engine.GetFbs(flip_group::kFbsVertical).value_or(0);
  } else if (familyFlags() & kFamilyHis) {
    h = engine.GetHis(flip_group::kHisHorizontal).value_or(0);
    v = engine.GetHis(flip_group::kHisVertical).value_or(0);
  } else if (familyFlags() & kFamilySam) {
    h = engine.GetSam(flip_group::kSamHorizontal).value_or(0);
    v = engine.GetSam(flip_group::kSamVertical).value_or(0);
  } else {
    const int32_t bits = engine.GetFlip();
    h = bits & 1;
    // This is 0 or 2, hence the comparison with 0 below rather than with 1.
    v = bits & 2;
  }
  OrientationBox(*this, flip_group::kHorizontal)->setChecked(h != 0);
  OrientationBox(*this, flip_group::kVertical)->setChecked(v != 0);
}

void CCameraFlipDlg::UpdateFromCamera() {
  // An engine device is reached through the owner and needs no camera pointer; the other kinds do.
  const bool enable = owner() != nullptr && (camera() != nullptr || kind() == kEngineDevice);
  OrientationBox(*this, flip_group::kHorizontal)->setEnabled(enable);
  OrientationBox(*this, flip_group::kVertical)->setEnabled(enable);
  if (!enable) return;
  // Each box follows only its own successful read.
  if (kind() == kOstrelCamera) {
    CameraCalls* cam = owner()->OstrelCalls();
    int32_t on = 0;
    if (cam != nullptr && cam->get_VFlip(&on) >= 0) OrientationBox(*this, flip_group::kVertical)->setChecked(on != 0);
    if (cam != nullptr && cam->get_HFlip(&on) >= 0) OrientationBox(*this, flip_group::kHorizontal)->setChecked(on != 0);
  } else if (kind() == kVarnixCamera) {
    const VarnixCalls& varnix = owner()->Varnix();
    auto read = [&](int32_t id, bool horizontal) -> std::optional<bool> {
      if (VarnixParamOf(varnixInfo(), id).fixed != 0)
        return horizontal ? varnix.GetHFlip(camera()) : varnix.GetVFlip(camera());
      const std::optional<int32_t> v = varnix.GetPara(camera(), id);
      return v ? std::optional<bool>(*v != 0) : std::nullopt;
    };
    // The condition asks whether the read succeeded, so a flip that is off still enters and clears
    // its box.
    if (const std::optional<bool> v = read(kVarnixVerticalFlip, false)) OrientationBox(*this, flip_group::kVertical)->setChecked(*v);
    if (const std::optional<bool> h = read(kVarnixHorizontalFlip, true)) OrientationBox(*this, flip_group::kHorizontal)->setChecked(*h);
  } else if (kind() == kEngineDevice) {
    ReadEngineFlips();
  }
}

void CCameraFlipDlg::OnActivityChanged(bool, uint32_t bits) {
  // The live source restarted: the engine's flips may be new.
  if (owner() != nullptr && kind() == kEngineDevice && (bits & kActivityVideoSized)) ReadEngineFlips();
}

void CCameraFlipDlg::OnSettingsLoaded(bool) {
  UpdateFromCamera();
  // Either flip may have changed with the settings. Unlike a click, this is posted for a plain
  // engine device too.
  if (owner() != nullptr) PostFlip(*owner(), flip_group::kFlipBoth);
}

// ---- Rotation ----

CameraCalls* CCameraRotateDlg::Ostrel() const {
  // The one test for a usable Ostrel camera; on null the callers either leave or disable the
  // buttons.
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

void CCameraRotateDlg::PrepareControls() {
  const QString degree = xlate_qstring("ids_anglesym1");
  for (const auto& a : kRotationAngles) {
    QAbstractButton* radio = OrientationBox(*this, a.radio);
    radio->setText(QString::number(a.angle) + degree);
    const int32_t angle = a.angle;
    connect(radio, &QAbstractButton::clicked, this, [this, angle] { OnAngle(angle); });
  }
}

void CCameraRotateDlg::UpdateFromCamera() {
  CameraCalls* cam = Ostrel();
  for (const auto& a : kRotationAngles) OrientationBox(*this, a.radio)->setEnabled(cam != nullptr);
  int32_t angle = 0;
  // Without a camera the angle stays 0, so the 0 button is checked while all four are disabled. An
  // angle outside the table checks none.
  if (cam != nullptr) cam->get_Option(rotate_group::kOptionRotation, &angle);
  for (const auto& a : kRotationAngles)
    if (a.angle == angle) OrientationBox(*this, a.radio)->setChecked(true);
}

void CCameraRotateDlg::OnAngle(int32_t angle) {
  if (Ostrel() == nullptr) return;
  // The camera's option is not written here: the live frame takes the angle, and without a live
  // frame nothing is sent.
  if (LiveFrameOps* live = owner()->CurrentLiveFrame()) live->SetLiveRotation(angle, false);
}

void CCameraRotateDlg::OnActivityChanged(bool, uint32_t bits) {
  CameraCalls* cam = Ostrel();
  // The watched mask holds the size-locking bits plus 0x82, so the buttons are looked at again on
  // those changes as well.
  if (cam == nullptr || !(bits & rotate_group::kWatchedActivity)) return;
  // A running trigger sequence outranks the size rule: no angle at all is offered.
  if (TheTriggerState().Run() != 0) {
    for (const auto& a : kRotationAngles) OrientationBox(*this, a.radio)->setEnabled(false);
    return;
  }
  // What changed is in bits, but the lock is judged by activity(), so the end of one locking
  // activity does not free the angles while another is still set.
  if (!(activity() & rotate_group::kSizeLockingActivity)) {
    for (const auto& a : kRotationAngles) OrientationBox(*this, a.radio)->setEnabled(true);
    return;
  }
  // Only the angles that keep the picture's width and height.
  int32_t angle = 0;
  cam->get_Option(rotate_group::kOptionRotation, &angle);
  // A quarter turn swaps width and height, so at 90 only 90 and 270 stay enabled, and at 180 only
  // 0 and 180.
  const bool upright = angle == 0 || angle == 180;
  for (const auto& a : kRotationAngles) OrientationBox(*this, a.radio)->setEnabled((a.angle == 0 || a.angle == 180) == upright);
}

void CCameraRotateDlg::OnSettingsLoaded(bool) {
  UpdateFromCamera();
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  // A preset may have turned the camera: the engine's size and the view follow.
  int32_t angle = 0;
  // Read again because UpdateFromCamera keeps its angle to itself. The true below asks for
  // forcing, where a click passes false.
  cam->get_Option(rotate_group::kOptionRotation, &angle);
  if (LiveFrameOps* live = owner()->CurrentLiveFrame()) live->SetLiveRotation(angle, true);
}

// The factories are stored under the class names by which the pane's dialogs are looked up.
void RegisterOrientationDialogs(DialogRegistry& registry) {
  registry.Register("CCameraFlipDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraFlipDlg>(s); });
  registry.Register("CCameraRotateDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraRotateDlg>(s); });
}

}  // namespace kestrix::camera
