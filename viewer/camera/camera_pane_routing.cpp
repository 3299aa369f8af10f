// The live frame's and view's operations on the pane, each handed to the dialog that
// owns it while that dialog has a window (nothing happens while none does).
#include <QAbstractButton>

#include "camera_base_dialog.h"
#include "camera_pane.h"
#include "ctrl_anchor_layout.h"
#include "live_camera_commands.h"

namespace kestrix::camera {

PaneEventDialog* CCameraPane::Receiver(std::string_view className) const {
  return dynamic_cast<PaneEventDialog*>(ShownDialog(className));
}

PaneEventDialog* CCameraPane::TriggerReceiver() const {
  return IsTriggerVariant(state_.panelVariant) ? Receiver(CaptureGroupClass(state_.panelVariant)) : nullptr;
}

void CCameraPane::ShowRegionSize() {
  if (PaneEventDialog* roi = Receiver("CCameraRoiDlg")) roi->ShowRegionSize();
}

void CCameraPane::OnDarkFieldProgress(uint64_t collected, int64_t needed) {
  if (PaneEventDialog* dfc = Receiver("CCameraDfcDlg")) dfc->OnFieldProgress(collected, needed);
}

void CCameraPane::OnFlatFieldProgress(uint64_t collected, int64_t needed) {
  if (PaneEventDialog* ffc = Receiver("CCameraFfcDlg")) ffc->OnFieldProgress(collected, needed);
}

void CCameraPane::RefreshTempTint() {
  if (PaneEventDialog* wb = Receiver("CCameraWBTemptintDlg")) wb->RefreshTempTint();
}

void CCameraPane::RefreshWbGains() {
  if (PaneEventDialog* wb = Receiver("CCameraWBRgbgainDlg")) wb->RefreshWbGains();
}

// The white-balance dialog the program's white-balance mode shows; for a HIS device
// with separate gains, its three-gain dialog.
void CCameraPane::ReadWbGains() {
  if (state_.kind == kEngineDevice && (state_.familyFlags & kFamilyHisExtended)) {
    if (PaneEventDialog* wb = Receiver("CCameraWBHisDlg")) wb->ReadWbGains();
    return;
  }
  if (PaneEventDialog* wb = Receiver(setup_.rgbGain ? "CCameraWBRgbgainDlg" : "CCameraWBTemptintDlg"))
    wb->ReadWbGains();
}

void CCameraPane::OnTriggeredFrame(bool frameArrived) {
  if (PaneEventDialog* trigger = TriggerReceiver()) trigger->OnTriggeredFrame(frameArrived);
}

void CCameraPane::CountSeriesFrame(uint32_t familyBit) {
  if (PaneEventDialog* trigger = TriggerReceiver()) trigger->CountSeriesFrame(familyBit);
}

void CCameraPane::UpdateSequenceCount(uint32_t steps) {
  if (PaneEventDialog* trigger = TriggerReceiver()) trigger->UpdateSequenceCount(steps);
}

void CCameraPane::RefreshTriggerMix() {
  if (PaneEventDialog* trigger = TriggerReceiver()) trigger->RefreshTriggerMix();
}

bool CCameraPane::HasTriggerDialog() const {
  return IsTriggerVariant(state_.panelVariant) && ShownDialog(CaptureGroupClass(state_.panelVariant)) != nullptr;
}

void CCameraPane::RefreshFfcState() {
  if (PaneEventDialog* ffc = Receiver("CCameraFfcDlg")) ffc->RefreshFieldState();
}

void CCameraPane::RefreshDfcState() {
  if (PaneEventDialog* dfc = Receiver("CCameraDfcDlg")) dfc->RefreshFieldState();
}

void CCameraPane::RefreshFpncState() {
  if (PaneEventDialog* fpnc = Receiver("CCameraFpncDlg")) fpnc->RefreshFieldState();
}

// Message 1130 of the frame-rate dialogs: they read their values again.
void CCameraPane::RefreshFrameRate() {
  if (CCameraBaseDlg* dlg = ShownDialog(state_.caps.SupportBandwidth ? "CCameraPreciseDlg" : "CCameraFramerateDlg"))
    dlg->OnSettingsLoaded(false);
}

void CCameraPane::RefreshLevelRange() {
  if (PaneEventDialog* histogram = Receiver("CCameraHistogramDlg")) histogram->RefreshLevelRange();
}

// Calibrating needs the nosepiece's port, a live window and no calibration under way.
void CCameraPane::UpdateNoseCalibrateButton() {
  CCameraBaseDlg* dlg = ShownDialog("CCameraNoseDlg");
  const auto* nose = dynamic_cast<const NosepieceDialog*>(dlg);
  QWidget* button = dlg != nullptr ? FindControl(*dlg, 1758) : nullptr;
  if (nose == nullptr || button == nullptr) return;
  const bool live = setup_.liveFrame && setup_.liveFrame() != nullptr;
  button->setEnabled(nose->PortOpen() && live && !nose->CalibrationOpen());
}

}  // namespace kestrix::camera
