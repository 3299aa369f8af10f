#pragma once
// The live frame as the shell's live commands see it: a snapshot of the frame
// and its engine, its camera object and the operations the commands call.
// User-interface thread only.

#include "shell/live_camera_commands.h"

namespace kestrix {

class LiveFrameSource;

class LiveFrameAdapter final : public LiveFrameOps {
 public:
  explicit LiveFrameAdapter(LiveFrameSource& source) : source_(source) {}

  LiveSnapshot Snapshot() const override;
  CameraCalls* Camera() override;
  void CaptureImage() override;
  void SnapStill(int type) override;
  void ToggleTimeLapse() override;
  // Mode 0: the record command; any other: the camera's record key (no wizard).
  void ToggleLiveRecord(int mode) override;
  void ToggleBatchVideoRecord() override;
  void QuickSave() override;
  QWidget* Window() override;
  bool StartBroadcast() override;
  void StopBroadcast() override;
  void SetOverlay(int, bool) override {}
  void Repaint() override;
  bool PutVideoInterpolation(int interpolation) override;
  void ShowTemperature() override;
  void StartExposureCountdown(uint32_t length, uint32_t mode) override;
  void SetLiveRotation(int32_t angle, bool force) override;
  void SetLiveBinning(int32_t value, bool apply) override;
  bool HasShutterMode() const override;
  void OpenTriggerSheet() override;
  void OpenEngineDialog(int which) override;
  void RestartTriggerCountdown() override;
  void UpdateStatusText() override;
  TriggerSequence GetTriggerSequence() const override;
  void RestartSequenceNumbering() override;
  bool AskRecordName(RecordName& answer) override;
  void OnTimeLapseAviClosed() override;
  void OpenCaptureFolder() override;
  // Region of interest and geometry (the camera panel's region and preset dialogs).
  LiveGeometry* Geometry() override;
  void SetLiveRoi(bool on) override;
  bool LiveSelection(float (&edges)[4]) override;
  void SetLiveSelection(const float (&edges)[4]) override;
  int32_t LiveWidth() override;
  int32_t LiveHeight() override;
  void ApplyRoi(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void ResetLiveOverlays() override;
  void ReadAuxRects() override;
  void UpdateLiveGeometry() override;
  void UpdateLiveScale() override;
  void MarkLiveAfStatus() override;

 private:
  LiveFrameSource& source_;
};

}  // namespace kestrix
