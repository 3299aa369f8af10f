// What the pane asks of particular camera dialogs, implemented by the dialogs that
// offer it (the pane finds them with dynamic_cast and asks nothing of the others).
#pragma once

#include <cstdint>

namespace kestrix::camera {

class CCameraBaseDlg;

// The dialog of the capture group: the preview dialog or a trigger dialog.
class CaptureGroupDialog {
 public:
  virtual ~CaptureGroupDialog() = default;
  virtual unsigned CaptureFormat() const = 0;  // 0 RGB24, 1 RAW, 2 RGB48
  virtual bool IsStillSnapNeeded() const = 0;
  // Lists the formats again (a preset moved the pixel format across 8 bits).
  virtual void FillCaptureFormats() = 0;
};

// The power-frequency dialogs: the dialog showing the exposure controls of the
// current variant, which they ask to re-read after a change; null while no group
// is built.
class PowerFrequencyDialog {
 public:
  virtual ~PowerFrequencyDialog() = default;
  virtual void SetExposureDialog(CCameraBaseDlg* dialog) = 0;
};

// A dialog that follows a parameter the camera changed by itself (id, new value).
class ParamEventDialog {
 public:
  virtual ~ParamEventDialog() = default;
  virtual void OnParamEvent(int id, int value) = 0;
};

// The colour-temperature dialog marks a slider move of the user; while the mark is
// set the camera's own temperature events are not shown.
class UserChangeMark {
 public:
  virtual ~UserChangeMark() = default;
  virtual bool UserChanging() const = 0;
};

// The focus dialogs with an inverted focus slider (1585).
class FocusSliderDialog {
 public:
  virtual ~FocusSliderDialog() = default;
  virtual int FocusMaximum() const = 0;
  virtual void ShowFocusPosition(int value) = 0;
};

// The focus and zoom dialog of a motor lens: a move to a target it started.
class AfdmFocusDialog {
 public:
  virtual ~AfdmFocusDialog() = default;
  virtual bool MovingToTarget() const = 0;
  virtual void EndMoveToTarget() = 0;
  virtual void EnableManualFocus() = 0;
  virtual void ShowZoomText(int value) = 0;
};

// A dialog that sets exposure time and gain for others (box 1129 is its automatic
// exposure); the trigger dialogs take all three values at once.
class ExposureGainDialog {
 public:
  virtual ~ExposureGainDialog() = default;
  virtual void SetExposureGain(unsigned time, unsigned gain) = 0;
  virtual void RunAutoExposureCommand() = 0;
};
class TriggerExposureDialog {
 public:
  virtual ~TriggerExposureDialog() = default;
  virtual void ApplyExposureGain(unsigned time, unsigned gain, bool automatic) = 0;
};

// The dialogs a device notification refreshes: the SAM white balance (its values),
// the flat field (its state), the histogram (the camera's level range).
class DeviceRefreshDialog {
 public:
  virtual ~DeviceRefreshDialog() = default;
  virtual void RefreshFromDevice() = 0;
};

// The preview dialog's mark of a recording it asked for, cleared by the dialog when
// the activity word changes.
class RecordRequestMark {
 public:
  virtual ~RecordRequestMark() = default;
  virtual bool RecordRequested() const = 0;
  virtual void SetRecordRequested() = 0;
};

// What the live frame and view hand the pane for one dialog: each dialog overrides
// the operations it has (the correction dialogs their state and collection progress,
// the white-balance dialogs their values, the trigger dialogs their frames, the
// histogram its level range, the region dialog its size).
class PaneEventDialog {
 public:
  virtual ~PaneEventDialog() = default;
  virtual void RefreshTempTint() {}
  virtual void RefreshWbGains() {}
  virtual void ReadWbGains() {}
  virtual void OnTriggeredFrame(bool /*frameArrived*/) {}
  virtual void CountSeriesFrame(uint32_t /*familyBit*/) {}
  virtual void UpdateSequenceCount(uint32_t /*steps*/) {}
  virtual void RefreshTriggerMix() {}
  virtual void RefreshFieldState() {}
  virtual void OnFieldProgress(uint64_t /*collected*/, int64_t /*needed*/) {}
  virtual void RefreshLevelRange() {}
  virtual void ShowRegionSize() {}
};

// The nosepiece dialog: whether its serial port is open and a calibration dialog is.
class NosepieceDialog {
 public:
  virtual ~NosepieceDialog() = default;
  virtual bool PortOpen() const = 0;
  virtual bool CalibrationOpen() const = 0;
};

}  // namespace kestrix::camera
