// The focus-and-zoom group of a camera with zoom and focus motors: the zoom on the
// left and the focus on the right, each on an inverted vertical slider with step
// buttons and a value button; the focus modes Auto, Manual and Once, and Reset,
// which drives both back to their defaults and keeps every control disabled until
// the focus reports its default position. It serves a Varnix camera with the
// focus-and-zoom flag and an engine device with the HIS focus-and-zoom feature.
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "engine_calls.h"

class QSlider;
class QTimer;

namespace kestrix::camera {

class CAfButton;
class CRepeatButton;
class DialogRegistry;

namespace afdm_group {
inline constexpr int kTemplate = 1721;
inline constexpr int kZoomSlider = 1726, kZoomPlus = 1131, kZoomMinus = 1063, kZoomButton = 1177;
inline constexpr int kFocusSlider = 1585, kFocusPlus = 1092, kFocusMinus = 1101, kFocusButton = 1141;
inline constexpr int kAuto = 1586, kManual = 1587, kOnce = 1570, kReset = 1251, kFocusLabel = 1182;
inline constexpr int kStartupMs = 500, kPollMs = 1000;
}  // namespace afdm_group

// "%d.%dX" of a zoom in tenths.
QString ZoomFactorText(int32_t zoom);

class CCameraAfdmDlg : public CCameraBaseDlg, public AfdmFocusDialog {
  Q_OBJECT
 public:
  explicit CCameraAfdmDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAAF"; }
  const DialogTemplate* FindTemplate(int templateId) const override;
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;

  // What the pane's event routing asks: a reset is under way, it ended, and the
  // zoom the camera reports.
  bool MovingToTarget() const override { return resetPending_; }
  void EndMoveToTarget() override { moving_ = resetPending_ = false; }
  void EnableManualFocus() override;
  void ShowZoomText(int zoom) override;

  void OnAuto();
  void OnManual();
  void OnOnce();
  void OnReset();
  void OnFocusStep(int delta);
  void OnZoomStep(int delta);
  void OnFocusReleased();
  void OnZoomReleased();
  void EnterFocus();
  void EnterZoom();
  void OnStartupTimer();
  void OnPollTimer();

  bool Moving() const { return moving_; }
  QSlider* FocusSlider() const;
  QSlider* ZoomSlider() const;
  CRepeatButton* Step(int id) const;
  QTimer* StartupTimer() const { return startup_; }
  QTimer* PollTimer() const { return poll_; }

 private:
  // The focus-and-zoom hardware of the kind; the Varnix mode lock for Manual and Reset.
  bool HasFocusZoom() const;
  bool ModeUnlocked() const;
  int32_t FocusPosition() const;
  int32_t Zoom() const;
  void SetFocusSlider(int32_t position);
  void SetZoomSlider(int32_t zoom);
  void ShowManualFocusState();
  void ShowAutoFocusState();
  void FollowZoomWithAuto();
  void SendZoom(int32_t zoom);
  void MarkLiveView() const;
  void SetControlsEnabled(bool on);

  bool moving_ = false;
  bool resetPending_ = false;
  PropertyRange focus_, zoom_;
  QTimer* startup_ = nullptr;
  QTimer* poll_ = nullptr;
};

void RegisterAfdmDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
