// Parameters a camera changed by itself reach the dialog that shows them: every
// routed id of a Varnix camera, and the focus position (132) of an Ostrel camera.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include "camera_base_dialog.h"
#include "camera_calls.h"
#include "camera_dialog_links.h"
#include "camera_pane.h"
#include "ctrl_anchor_layout.h"
#include "dialog_texts.h"
#include "live_camera_commands.h"

namespace kestrix::camera {

namespace {

// The event number and the option number differ: event 132 says that the focus moved, and option
// 36 is then read to learn the position.
constexpr uint32_t kOstrelFocusEvent = 132;
constexpr uint32_t kOstrelFocusPosition = 36;  // get_Option
constexpr uint64_t kModelFocusMotor = uint64_t(1) << 37;


// Message 1154 (wparam 2): the live window flips the picture itself; 1153: a new
// live resolution index.
constexpr int kFlipMessage = 1154;
constexpr int kResolutionMessage = 1153;

// Returns null for a missing dialog, a dialog without a window, or a control of another type, so
// callers need to test just one pointer. The null test must come first because FindControl takes
// the dialog by reference.
template <class T>
T* Control(CCameraBaseDlg* dlg, int id) {
  return dlg != nullptr && dlg->HasWindow() ? qobject_cast<T*>(FindControl(*dlg, id)) : nullptr;
}

// Cases 13 and 38 check one button of a pair and count on the pair being exclusive to clear the
// other one.
void Check(CCameraBaseDlg* dlg, int id, bool on) {
  if (auto* box = Control<QAbstractButton>(dlg, id)) box->setChecked(on);
}

// Moves an inverted slider to maximum - value; false when it stood there already.
bool MoveInverted(QSlider* slider, int maximum, int value) {
  // With a maximum of 1000, position 200 puts the slider at 800. A repeated 200 returns false,
  // which lets callers leave their text alone.
  if (slider == nullptr || slider->value() == maximum - value) return false;
  slider->setValue(maximum - value);
  slider->update();
  return true;
}

}  // namespace

// A dialog that exists but has no window counts as absent here, so events for it are dropped.
CCameraBaseDlg* CCameraPane::ShownDialog(std::string_view className) const {
  CCameraBaseDlg* dlg = Dialog(className);
  return dlg != nullptr && dlg->HasWindow() ? dlg : nullptr;
}

// The cast yields null both for a dialog that isn't shown and for one that takes no parameter
// events; either way the event ends here.
void CCameraPane::ForwardParam(std::string_view className, int id, int value) const {
  if (auto* receiver = dynamic_cast<ParamEventDialog*>(ShownDialog(className))) receiver->OnParamEvent(id, value);
}

// A negative code wraps to a large unsigned id, for example -1 to 0xFFFFFFFF, and the table lookup
// then turns it away.
void CCameraPane::OnCameraEvent(int code, int64_t value) {
  // The value is a parameter's (an int); the id is the device's, bounded below.
  OnCameraParamEvent(uint32_t(code), int(value));
}

void CCameraPane::OnCameraParamEvent(uint32_t id, int value) {
  // Ostrel events leave before the Varnix table is consulted, because their ids are not indexes
  // into it.
  if (state_.kind == kOstrelCamera) {
    if (id == kOstrelFocusEvent) OnOstrelFocusEvent(value);
    return;
  }
  if (state_.kind != kVarnixCamera) return;
  // An id from the device whose entry would not lie inside the block is ignored.
  const VarnixParamInfo* entry = VarnixEntry(state_.varnixInfo, int64_t(id));
  // A marked entry stops its own id and no other: with entry 36 marked, event 36 ends here while
  // event 37 still reaches the flip dialog.
  if (entry == nullptr || entry->fixed != 0) return;
  const uint32_t flags = state_.varnixInfo.flags;
  const int i = int(id);
  switch (id) {
    case 1: case 2: case 3: case 11: case 17:
      ForwardParam((flags & kVarnixInfoWbTemperatureOnly) ? "CCameraExposureUvcDlg" : "CCameraExposureVarnixDlg", i, value);
      return;
    case 4: case 5:
      // Ids 4 and 5 have three outcomes. A temperature-only camera gets its slider and edit set
      // directly, a camera with white balance gains ignores the event, and the rest forward it to
      // the dialog chosen by the automatic white balance flag.
      if (flags & kVarnixInfoWbTemperatureOnly) {
        CCameraBaseDlg* wb = ShownDialog("CCameraWBUvcDlg");
        const auto* mark = dynamic_cast<const UserChangeMark*>(wb);
        // Just id 4 is shown here. While the user is changing the value the event is dropped, so
        // the slider is not pulled away. A dialog without the mark is updated in any case.
        if (id != 4 || wb == nullptr || (mark != nullptr && mark->UserChanging())) return;
        if (auto* slider = Control<QSlider>(wb, 1170)) slider->setValue(value);
        if (auto* edit = Control<QLineEdit>(wb, 1180)) edit->setText(QString::number(value));
      } else if (!(flags & kVarnixInfoWbGains)) {
        ForwardParam((flags & kVarnixInfoAwbSwitch) ? "CCameraNetCheckWBDlg" : "CCameraNetOnceWBDlg", i, value);
      }
      return;
    case 6: case 7: case 8: case 9: case 10:
      ForwardParam((flags & kVarnixInfoWbTemperatureOnly) ? "CCameraHSBUvcDlg" : "CCameraHSBDlg", i, value);
      return;
    case 13: {
      CCameraBaseDlg* dlg = ShownDialog("CCameraSampleDlg");
      Check(dlg, value == 0 ? 1394 : 1395, true);
      return;
    }
    case 14:
      if (!setup_.astronomy) ForwardParam("CCameraLsUvcDlg", i, value);
      return;
    case 15:
      ForwardParam("CCameraBpsDlg", i, value);
      return;
    case 18: case 22:  // sharpness and denoise
      if (!setup_.astronomy) ForwardParam("CCameraMiscUvcNetDlg", i, value);
      return;
    case 19: case 20: case 21:
      // The order of the tests matters: a camera with both the switch and the area flag gets the
      // check dialog. Without the gains flag these three ids go nowhere.
      if (flags & kVarnixInfoWbGains) {
        ForwardParam((flags & kVarnixInfoAwbSwitch) ? "CCameraNetCheckGainWBDlg"
                     : (flags & kVarnixInfoWbArea)  ? "CCameraNetHisWBDlg"
                                              : "CCameraNetOnceGainWBDlg",
                     i, value);
      }
      return;
    case 24:
      // Comparing the index first keeps a repeated event from switching the live stream again. If
      // the codec dialog isn't shown, the stream is left alone too.
      if (auto* combo = Control<QComboBox>(ShownDialog("CCameraCodecDlg"), 1143); combo && combo->currentIndex() != value) {
        combo->setCurrentIndex(value);
        if (LiveFrameOps* live = setup_.liveFrame ? setup_.liveFrame() : nullptr) live->PutLiveCodec(value);
      }
      return;
    case 25:
      // This test comes first, so the lens flag wins even when a focus flag is set as well.
      if (flags & kVarnixInfoLensAf) return;
      if (flags & kVarnixInfoFocusZoom)
        OnFocusEventAfdm(ShownDialog("CCameraAfdmDlg"), i, value);
      else
        OnFocusEventAf(ShownDialog("CCameraAfDlg"), i, value);
      return;
    case 36: case 37: {
      CCameraBaseDlg* flip = ShownDialog("CCameraFlipDlg");
      // Without a shown flip dialog the message to the live window is not posted either.
      if (flip == nullptr) return;
      Check(flip, id == 36 ? 1398 : 1396, value != 0);
      // Without the camera's own flip functions the live window flips the picture.
      if (state_.varnixInfo.params[36].fixed == 0) PostToLiveWindow(kFlipMessage, 2, 0);
      return;
    }
    case 38: {
      CCameraBaseDlg* dlg = ShownDialog("CCameraModeDlg");
      Check(dlg, value == 0 ? 1016 : 1018, true);
      return;
    }
    case 39:
      // The message goes out only when the selection really changes, so an event that repeats the
      // current index does not trigger another resolution change.
      if (auto* combo = Control<QComboBox>(ShownDialog("CCameraPreviewDlg"), 1143);
          combo && combo->currentIndex() != value) {
        combo->setCurrentIndex(value);
        PostToLiveWindow(kResolutionMessage, uint64_t(int64_t(value)), 0);
      }
      return;
    case 40:
      ForwardParam("CCameraLightSourceDlg", i, value);
      return;
    case 41:
      if (flags & kVarnixInfoFocusZoom) OnFocusEventAfdm(ShownDialog("CCameraAfdmDlg"), i, value);
      return;
    default:
      return;
  }
}

void CCameraPane::OnFocusEventAfdm(CCameraBaseDlg* dlg, int id, int value) {
  if (dlg == nullptr || state_.kind != kVarnixCamera || !(state_.varnixInfo.flags & kVarnixInfoFocusZoom)) return;
  auto* afdm = dynamic_cast<AfdmFocusDialog*>(dlg);
  const VarnixDeviceInfo& info = state_.varnixInfo;
  if (id == 25) {
    // The text is rewritten only if the slider moved, so a repeated position leaves the field as
    // it is.
    if (MoveInverted(Control<QSlider>(dlg, 1585), info.params[25].maximum, value)) {
      // The focus group's step text (a value button; an edit in other forms).
      SetItemText(Control<QWidget>(dlg, 1141), QString::number(value));
    }
    // This stands outside the slider test on purpose: arrival at the target, held in the entry's
    // default value, must be noticed even if the slider already stands there.
    if (afdm != nullptr && afdm->MovingToTarget() && value == info.params[25].def) {
      afdm->EndMoveToTarget();
      afdm->EnableManualFocus();
    }
  } else if (id == 41) {
    // Inverting around minimum plus maximum keeps the result inside the range. With 10 and 90 the
    // sum is 100, so 40 becomes 60, 10 becomes 90 and 90 becomes 10.
    const int maximum = info.params[41].minimum + info.params[41].maximum;
    if (MoveInverted(Control<QSlider>(dlg, 1726), maximum, value) && afdm != nullptr) afdm->ShowZoomText(value);
  }
}

// Serves both camera kinds: each branch checks the id and settles the maximum, and the Ostrel
// branch may also replace the value, before the common slider code runs.
void CCameraPane::OnFocusEventAf(CCameraBaseDlg* dlg, int id, int value) {
  if (dlg == nullptr) return;
  auto* focus = dynamic_cast<FocusSliderDialog*>(dlg);
  QSlider* slider = Control<QSlider>(dlg, 1585);
  int maximum = 0;
  if (state_.kind == kVarnixCamera) {
    if (id != 25 || state_.varnixInfo.params[25].fixed != 0) return;
    maximum = state_.varnixInfo.params[25].maximum;
  } else if (state_.kind == kOstrelCamera) {
    if (!(state_.modelInfo.flag & kModelFocusMotor) || ostrelCalls_ == nullptr || id != int(kOstrelFocusEvent)) return;
    int32_t position = 0;
    // The position read from the camera replaces the event's value. If the read fails, the event's
    // value is used: with a maximum of 1000, a read of 420 gives slider 580, and a failed read
    // with event value 77 gives 923.
    if (ostrelCalls_->get_Option(kOstrelFocusPosition, &position) >= 0) value = position;
    // The zero for a dialog without the focus interface is never used to invert, because that case
    // returns below before MoveInverted.
    maximum = focus != nullptr ? focus->FocusMaximum() : 0;
  } else {
    return;
  }
  if (focus == nullptr) {
    // The motor and lens groups show the position itself, not inverted.
    if (slider != nullptr && slider->value() != value) slider->setValue(value);
    return;
  }
  if (MoveInverted(slider, maximum, value)) focus->ShowFocusPosition(value);
}

// The focus dialog an Ostrel camera shows carries the slider the event moves.
void CCameraPane::OnOstrelFocusEvent(int value) {
  // The capability picks the dialog, while the model's motor flag decides later whether its slider
  // may move.
  OnFocusEventAf(ShownDialog(state_.caps.SupportMotor ? "CCameraMotorDlg" : "CCameraEflDlg"),
                 int(kOstrelFocusEvent), value);
}

// The callback is optional; without one the message is dropped.
void CCameraPane::PostToLiveWindow(int message, uint64_t wparam, int64_t lparam) const {
  if (setup_.postToLiveWindow) setup_.postToLiveWindow(message, wparam, lparam);
}

}  // namespace kestrix::camera
