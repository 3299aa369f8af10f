/*
 * Carries out the live camera commands on the current view, which may be absent. Each command
 * takes a snapshot of the view's state, decides from it and then calls the view, while the
 * settings go through the profile.
 */
#include "live_camera_commands.h"

#include "profile_store.h"

namespace kestrix {

// Null means no live view is left; stitching and focus stacking need one, so both stop.
void LiveCameraCommands::SetCurrentCameraView(LiveFrameOps* live) {
  live_ = live;
  if (!live) {
    results_.StopLiveStitching();
    results_.StopLiveFocusStacking();
  }
  pane_.UpdateNoseCalibrateButton();
}

LiveCommandState LiveCameraCommands::Update(LiveCommand command, bool astronomy) const {
  // A null snapshot tells LiveCommandUpdate that there is no view.
  if (!live_) return LiveCommandUpdate(command, nullptr, astronomy);
  const LiveSnapshot snapshot = live_->Snapshot();
  return LiveCommandUpdate(command, &snapshot, astronomy);
}

void LiveCameraCommands::CaptureImage() {
  if (!live_) return;
  if (live_->Snapshot().still_snap() || pane_.IsStillSnapNeeded())
    live_->SnapStill(0);
  else
    live_->CaptureImage();
}

void LiveCameraCommands::ToggleBroadcast() {
  if (!live_) return;
  const LiveSnapshot s = live_->Snapshot();
  if (!s.has_engine || !s.can_record) return;
  if (s.engine_broadcasting)
    live_->StopBroadcast();
  else
    live_->StartBroadcast();
  // Takes a fresh snapshot, so the flag shows what the engine does now and not what was asked of
  // it.
  pane_.SetActivityFlag(kActivityBroadcasting, live_->Snapshot().engine_broadcasting);
}

bool LiveCameraCommands::RealTime() const { return profile_.GetProfileInt("Settings", "RealTime", 1) != 0; }

void LiveCameraCommands::ToggleRealTime() {
  const bool on = !RealTime();
  // Stored even without a view; only an Ostrel source is also told at once.
  profile_.WriteProfileInt("Settings", "RealTime", on ? 1 : 0);
  if (!live_ || live_->Snapshot().source_kind != kSourceOstrel) return;
  if (CameraCalls* camera = live_->Camera()) camera->PutRealTime(on ? 1 : 0);
}

std::optional<int> LiveCameraCommands::WatermarkDialogTransparency() const {
  if (!live_ || !live_->Snapshot().has_engine) return std::nullopt;
  return WatermarkTransparency(profile_.GetProfileInt("Water", "Transparnet", 50));
}

void LiveCameraCommands::OnOverlaySwitch(uint64_t show, int64_t selector) {
  if (!live_) return;
  const LiveSnapshot s = live_->Snapshot();
  if (OverlayAllowed(s, int(selector))) live_->SetOverlay(int(selector), show != 0);
  live_->Repaint();
  // Only a show value of exactly 1 gets here, though any nonzero value turns the overlay on.
  if (selector == 2 && show == 1 && pane_.RegionDialogHasWindow()) pane_.ShowRegionSize();
}

}  // namespace kestrix
