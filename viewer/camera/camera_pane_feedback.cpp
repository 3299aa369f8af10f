// What the pane answers and does for the live view: the autofocus state of the
// cameras that report one, exposure values asked for elsewhere, and the
// notifications an engine device sends by itself.
#include <QAbstractButton>
#include <QTimer>

#include "camera_base_dialog.h"
#include "camera_calls.h"
#include "camera_dialog_links.h"
#include "camera_pane.h"
#include "ctrl_anchor_layout.h"
#include "live_camera_commands.h"

namespace kestrix::camera {

namespace {

constexpr int32_t kHisAfState = 36;
constexpr uint32_t kOstrelAfState = 39;  // get_Option
constexpr int kCaptureImageCommand = 30835;
constexpr int kSamVerticalFlip = 21, kSamHorizontalFlip = 22;

// Bits of one mask: a single notification may carry several, and OnDeviceEvent tests each of them
// on its own.
enum DeviceEvent : uint32_t {
  kWbSamChanged = 0x001,
  kFfcChanged = 0x002,
  kLevelRangeChanged = 0x004,
  kCaptureKey = 0x010,
  kFlipChanged = 0x020,
  kRecordKey = 0x400,
};

// True when all the bits asked for are set, where a bare & is already true for one of them.
bool Has(uint32_t flags, uint32_t bits) { return (flags & bits) == bits; }

}  // namespace

void CCameraPane::StartAfTimer() {
  afTimer_ = new QTimer(this);
  afTimer_->setInterval(kAfTimerMs);
  connect(afTimer_, &QTimer::timeout, this, &CCameraPane::RefreshAfCache);
  afTimer_->start();
}

std::optional<int> CCameraPane::ReadVarnixAf() const { return setup_.varnix.GetPara(state_.camera, kVarnixAfState); }

std::optional<int> CCameraPane::ReadHisAf() const { return Engine().GetHis(kHisAfState); }

// Keeps the last value when the read fails or is skipped, so a failed poll never sets the cache
// back to -1. Varnix values land here too, though GetAfFeedback asks a Varnix camera directly each
// time.
void CCameraPane::RefreshAfCache() {
  const uint32_t family = state_.familyFlags;
  std::optional<int> read;
  if (state_.kind == kEngineDevice && (family & (kFamilyFocusAf | kFamilyFocusAfdm | kFamilyFocusEfl))) {
    if (!IsFocusGroupCollapsed()) read = ReadHisAf();
  } else if (state_.kind == kVarnixCamera && (family & kFamilyFocusEfl)) {
    read = ReadVarnixAf();
  }
  if (read) afFeedbackCache_ = *read;
}

// The first expanded focus dialog decides, in the order efl, afdm, af: once one is expanded, a
// camera that does not match it gets 0 and the later dialogs are not tried. With everything
// collapsed the answer is 0 too.
int CCameraPane::GetAfFeedback() const {
  const uint32_t family = state_.familyFlags;
  const bool varnix = state_.kind == kVarnixCamera, engine = state_.kind == kEngineDevice;
  const auto para28 = [this] { return ReadVarnixAf().value_or(0); };
  // The cache, read first when it was never read; a failed read answers 0.
  const auto cached = [this] {
    // -1 marks a cache never filled. A failed read leaves it at -1, so the next call tries again.
    if (afFeedbackCache_ == -1) {
      const std::optional<int> read = ReadHisAf();
      if (!read) return 0;
      afFeedbackCache_ = *read;
    }
    return afFeedbackCache_;
  };
  // An Ostrel camera's focus group is the one it shows (motor or lens).
  if (state_.kind == kOstrelCamera) {
    if (!Expanded(state_.caps.SupportMotor ? tracked_.focusMotor : tracked_.focusEfl) || ostrelCalls_ == nullptr)
      return 0;
    int32_t value = 0;
    return ostrelCalls_->get_Option(kOstrelAfState, &value) >= 0 ? value : 0;
  }
  if (Expanded(tracked_.focusEfl)) {
    if (varnix && (family & kFamilyFocusEfl)) return para28();
    if (engine && Has(family, kFamilyFocusEfl | kFamilyHis)) return cached();
    return 0;
  }
  if (Expanded(tracked_.focusAfdm)) {
    if (varnix && (state_.varnixInfo.flags & kVarnixInfoFocusZoom)) return para28();
    if (engine && Has(family, kFamilyFocusAfdm | kFamilyHis)) return cached();
    return 0;
  }
  if (Expanded(tracked_.focusAf)) {
    if (varnix) return para28();
    if (engine && Has(family, kFamilyFocusAf | kFamilyHis)) return cached();
  }
  return 0;
}

void CCameraPane::ApplyExposureAndGain(unsigned time, unsigned gain, bool automatic) {
  const int v = state_.panelVariant;
  // A trigger variant ends here even when its dialog is not shown; the exposure dialogs below are
  // not tried for it.
  if (IsTriggerVariant(v)) {
    if (auto* trigger = dynamic_cast<TriggerExposureDialog*>(ShownDialog(CaptureGroupClass(v))))
      trigger->ApplyExposureGain(time, gain, automatic);
    return;
  }
  const char* target = nullptr;
  if (v == 0 || v == 3) target = "CCameraExposureDlg";
  else if (v == 2 || v == 6 || v == 11) target = "CCameraExposureVarnixDlg";
  else if (v == 5 || v == 10 || v == 12 || v == 14) target = "CCameraExposureFbsHisSamDlg";
  if (target == nullptr) return;
  CCameraBaseDlg* dlg = ShownDialog(target);
  auto* exposure = dynamic_cast<ExposureGainDialog*>(dlg);
  if (exposure == nullptr) return;
  auto* box = qobject_cast<QAbstractButton*>(FindControl(*dlg, 1129));
  // A missing box counts as manual.
  const bool on = box != nullptr && box->isChecked();
  // The mode is already right. In automatic mode the passed time and gain are ignored, in manual
  // mode they are set without running the command.
  if (on == automatic) {
    if (!automatic) exposure->SetExposureGain(time, gain);
    return;
  }
  // The box takes its new state before the command runs, and manual values follow last. Going from
  // automatic to manual with 5000 and 200: box unchecked, command, then SetExposureGain(5000,
  // 200).
  if (box != nullptr) box->setChecked(automatic);
  exposure->RunAutoExposureCommand();
  if (!automatic) exposure->SetExposureGain(time, gain);
}

void CCameraPane::OnDeviceEvent(uint32_t flags) {
  // Gates the level range and flip bits; the other refreshes depend just on their dialog being
  // shown.
  const bool sam = state_.kind == kEngineDevice && (state_.familyFlags & kFamilySam);
  const auto refresh = [this](const char* className) {
    if (auto* dlg = dynamic_cast<DeviceRefreshDialog*>(ShownDialog(className))) dlg->RefreshFromDevice();
  };
  if (flags & kWbSamChanged) refresh("CCameraWBSamDlg");
  if (flags & kFfcChanged) refresh("CCameraFfcDlg");
  if ((flags & kLevelRangeChanged) && sam) refresh("CCameraHistogramDlg");
  if ((flags & kCaptureKey) && setup_.frameCommand) setup_.frameCommand(kCaptureImageCommand);
  if ((flags & kFlipChanged) && sam) {
    if (CCameraBaseDlg* flip = ShownDialog("CCameraFlipDlg")) {
      const EngineCalls engine = Engine();
      const auto check = [flip](int box, std::optional<int32_t> value) {
        auto* button = qobject_cast<QAbstractButton*>(FindControl(*flip, box));
        // A failed read leaves the box as it was.
        if (button != nullptr && value) button->setChecked(*value != 0);
      };
      check(1396, engine.GetSam(kSamHorizontalFlip));
      check(1398, engine.GetSam(kSamVerticalFlip));
    }
  }
  if (flags & kRecordKey) {
    auto* mark = dynamic_cast<RecordRequestMark*>(ShownDialog("CCameraPreviewDlg"));
    // A request is still pending, so this one is dropped. The return leaves the whole method, so a
    // bit handled after this block would be skipped too.
    if (mark != nullptr && mark->RecordRequested()) return;
    if (mark != nullptr) mark->SetRecordRequested();
    // The record key records at once, without the engine's wizard.
    if (LiveFrameOps* live = setup_.liveFrame ? setup_.liveFrame() : nullptr) live->ToggleLiveRecord(1);
  }
}

}  // namespace kestrix::camera
