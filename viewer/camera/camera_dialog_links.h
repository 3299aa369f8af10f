// What the pane asks of particular camera dialogs, implemented by the dialogs that
// offer it (the pane finds them with dynamic_cast and asks nothing of the others).
#pragma once

namespace kestrix::camera {

class CCameraBaseDlg;

// The dialog of the capture group: the preview dialog or a trigger dialog.
class CaptureGroupDialog {
 public:
  virtual ~CaptureGroupDialog() = default;
  virtual unsigned CaptureFormat() const = 0;  // 0 RGB24, 1 RAW, 2 RGB48
  virtual bool IsStillSnapNeeded() const = 0;
};

// The power-frequency dialogs: the dialog showing the exposure controls of the
// current variant, which they ask to re-read after a change; null while no group
// is built.
class PowerFrequencyDialog {
 public:
  virtual ~PowerFrequencyDialog() = default;
  virtual void SetExposureDialog(CCameraBaseDlg* dialog) = 0;
};

}  // namespace kestrix::camera
