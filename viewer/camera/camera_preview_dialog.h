// The capture-and-resolution group of the pane (every panel variant without a
// trigger): Snap and Record, the live and still resolutions and the capture format
// of an Ostrel camera, a Varnix camera or a device of the capture engine. A chosen
// resolution is not applied here: the live frame applies it (message 1153).
#pragma once

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "capture_formats.h"

class QComboBox;

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

class DialogRegistry;

// Message 1153 to the live window: wparam the index (engine devices: height x
// 65536 + width), lparam 0 live, 1 still.
inline constexpr int kResolutionMessage = 1153;
inline constexpr int kSnapCommand = 30835, kRecordCommand = 30823;
// Bits of `stillFlags`.
inline constexpr uint32_t kStillResolutions = 0x01, kSingleStillManyVideo = 0x02, kVarnixCaptureSize = 0x04;

class CCameraPreviewDlg : public CCameraBaseDlg, public CaptureGroupDialog, public RecordRequestMark {
  Q_OBJECT
 public:
  explicit CCameraPreviewDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERATRIGGER"; }
  void PrepareControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnSettingsLoaded(bool defaults) override;

  unsigned CaptureFormat() const override { return formats_.value(); }
  bool IsStillSnapNeeded() const override;
  bool RecordRequested() const override { return recordPending_; }
  void SetRecordRequested() override { recordPending_ = true; }

  void FillCaptureFormats() override;

  // The user's commands.
  void OnLiveResolution(int index);
  void OnStillResolution(int index);
  void OnCaptureFormat(int index);
  void Snap();
  void Record();

  uint32_t stillFlags() const { return stillFlags_; }
  int stillIndex() const { return stillIndex_; }
  bool duplicateSizes() const { return duplicateSizes_; }

 private:
  CameraCalls* Ostrel() const;
  CaptureFormatSource FormatSource() const;
  QComboBox* LiveCombo() const;
  QComboBox* StillCombo() const;
  QComboBox* FormatCombo() const;
  void FillStillSizes();
  void FillOstrel();
  void FillVarnix();
  void FillEngine();
  void EnableCombos();
  void Post(uint64_t wparam, int64_t lparam) const;
  void Command(int command) const;

  CaptureFormatChoice formats_{"CameraPreview"};
  uint32_t stillFlags_ = 0;
  int stillIndex_ = -1;
  bool stillChosen_ = false;
  bool fillingLists_ = false;
  bool duplicateSizes_ = false;
  bool recordPending_ = false;
};

void RegisterPreviewDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
