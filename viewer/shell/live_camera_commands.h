// The main frame's commands on the one live camera window: capture, real-time mode,
// watermark transparency, overlay switches, broadcasting, and following the live
// frame as it starts and ends. The live frame, the camera pane and the live
// stitching / focus-stacking views belong to other parts; they are reached through
// the small interfaces below.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "camera_calls.h"
#include "live_commands.h"

class ProfileStore;
class QWidget;

namespace kestrix {

struct LiveGeometry;

class LiveFrameOps {
 public:
  virtual ~LiveFrameOps() = default;
  virtual LiveSnapshot Snapshot() const = 0;
  // The camera object of an Ostrel camera, else null.
  virtual CameraCalls* Camera() = 0;
  virtual void CaptureImage() = 0;
  virtual void SnapStill(int mode) = 0;
  // Starts or stops the time-lapse (automatic capture).
  virtual void ToggleTimeLapse() = 0;
  // Starts or stops recording a video (mode 0: as the preferences ask).
  virtual void ToggleLiveRecord(int mode) = 0;
  virtual void ToggleBatchVideoRecord() = 0;
  // Saves the live picture at once, under the automatic name.
  virtual void QuickSave() = 0;
  // The frame window, for activating it.
  virtual QWidget* Window() = 0;
  virtual bool StartBroadcast() = 0;
  virtual void StopBroadcast() = 0;
  virtual void SetOverlay(int selector, bool on) = 0;
  virtual void Repaint() = 0;
  // The engine takes a new live interpolation (-1 automatic, 0 nearest, 1..4 smooth);
  // false when it refuses.
  virtual bool PutVideoInterpolation(int interpolation) = 0;
  // The status bar's temperature again, in the unit the settings now hold.
  virtual void ShowTemperature() = 0;
  // Switches the live camera's stream to codec `index` of its list (a Varnix camera
  // changed it by itself). Live windows without codecs do nothing.
  virtual void PutLiveCodec(int /*index*/) {}
  // Counts down a new exposure on the live window (`length` in tenths of a second;
  // mode 1: an exposure the camera panel set). Live windows without one do nothing.
  virtual void StartExposureCountdown(uint32_t /*length*/, uint32_t /*mode*/) {}
  // The live picture of an Ostrel camera turned to `angle` degrees: without `force`
  // nothing when the camera already reports the angle (or cannot be read); else the
  // engine's displayed size, option 24 and the view's layout follow. Live windows
  // of other cameras do nothing.
  virtual void SetLiveRotation(int32_t /*angle*/, bool /*force*/) {}
  // Digital binning of an Ostrel camera (factor in the low bits, method bits above):
  // without `apply` nothing when option 23 already holds the value.
  virtual void SetLiveBinning(int32_t /*value*/, bool /*apply*/) {}
  // Whether the Ostrel camera answered option 58 (the shutter mode) when the source
  // started.
  virtual bool HasShutterMode() const { return false; }
  // The engine device's own sheet (0 properties, 1 stream format), the main frame's
  // commands 30801 and 30802; an Ostrel camera shows the camera pane instead.
  // Live windows without an engine device do nothing.
  virtual void OpenEngineDialog(int /*which*/) {}

  // What the camera pane's trigger dialog asks of the live window. Each answers
  // neutrally on a window without it: no sheet, no countdown, no sequence, no
  // recording name.
  // The trigger options sheet ("Options..." of the trigger block).
  virtual void OpenTriggerSheet() {}
  // The running exposure countdown starts again with its length and mode.
  virtual void RestartTriggerCountdown() {}
  // The status pane's text anew (trigger source, counted and target frames).
  virtual void UpdateStatusText() {}
  // The numbering of captured frames starts again at its configured start.
  virtual void RestartSequenceNumbering() {}
  // The trigger sequence the options sheet set: kind 0 none, 1 timed by the
  // program, 2 the camera's hardware sequencer; steps of exposure (microseconds),
  // gain and interval (milliseconds).
  struct TriggerStep {
    uint32_t exposure = 0, gain = 0, interval = 0;
  };
  struct TriggerSequence {
    int32_t kind = 0;
    std::vector<TriggerStep> steps;
  };
  virtual TriggerSequence GetTriggerSequence() const { return {}; }
  // The astronomy edition's record-name prompt: the path and two limits (0 none) of
  // the recording to start; false: do not record.
  struct RecordName {
    std::string path;
    uint32_t limit1 = 0, limit2 = 0;
  };
  virtual bool AskRecordName(RecordName& /*answer*/) { return false; }
  // The time-lapse video was closed after its last frame (2139): a series writing
  // it stops, if it has not already.
  virtual void OnTimeLapseAviClosed() {}
  // Command 140 (a click on the capture status pane): the folder being written.
  virtual void OpenCaptureFolder() {}

  // The live geometry as the camera panel's region and preset dialogs change it.
  // A window without a live view answers no record and does nothing.
  virtual LiveGeometry* Geometry() { return nullptr; }
  // Puts the view's selection on the camera as its region of interest (on), or
  // takes the region off.
  virtual void SetLiveRoi(bool /*on*/) {}
  // The live view's selection (sensor pixels: left, top, right, bottom); false when
  // the window has no live view or the view holds no selection.
  virtual bool LiveSelection(float (&/*edges*/)[4]) { return false; }
  // Makes `edges` (sensor pixels) the view's selection and redraws the view.
  virtual void SetLiveSelection(const float (&/*edges*/)[4]) {}
  // The live picture's size in its own pixels (rotation and digital binning
  // applied); 0 without a live view.
  virtual int32_t LiveWidth() { return 0; }
  virtual int32_t LiveHeight() { return 0; }
  // Puts a region (full-video coordinates) on the camera, unless it has it already.
  virtual void ApplyRoi(int32_t /*left*/, int32_t /*top*/, int32_t /*right*/, int32_t /*bottom*/) {}
  // Drops the view's selection and drawing state a new shown size invalidates.
  virtual void ResetLiveOverlays() {}
  // The white-balance, black-balance and auto-exposure rectangles again from the camera.
  virtual void ReadAuxRects() {}
  // The view's scroll sizes and areas again from the geometry record.
  virtual void UpdateLiveGeometry() {}
  // The scale bar again for the geometry as it stands.
  virtual void UpdateLiveScale() {}
  // An autofocus run was started from the camera panel: the live view shows its
  // zone mark and feedback for a while from now.
  virtual void MarkLiveAfStatus() {}
};

class CameraPaneOps {
 public:
  virtual ~CameraPaneOps() = default;
  virtual bool IsStillSnapNeeded() const = 0;
  virtual void SetActivityFlag(uint32_t bit, bool on) = 0;
  virtual bool RegionDialogHasWindow() const = 0;
  virtual void ShowRegionSize() = 0;
  virtual void UpdateNoseCalibrateButton() = 0;
  // The engine's dark-field (1127) and flat-field (1137) collection progress: frames
  // collected so far and frames needed; needed is 0 once the collection ended.
  virtual void OnDarkFieldProgress(uint64_t collected, int64_t needed) = 0;
  virtual void OnFlatFieldProgress(uint64_t collected, int64_t needed) = 0;

  // Live events: what the live frame and view hand the pane. Each answers neutrally
  // until the pane part that owns it exists (capture format RGB24, refreshes do nothing).
  virtual int GetCaptureFormat() const { return 0; }  // 0 RGB24, 1 RAW
  virtual void RefreshTempTint() {}                   // camera event 2
  virtual void RefreshWbGains() {}                    // 6
  // Each triggered frame (true) and camera event 7, a lost trigger (false).
  virtual void OnTriggeredFrame(bool /*frameArrived*/) {}
  virtual void RefreshFfcState() {}                   // 9
  virtual void RefreshDfcState() {}                   // 10
  virtual void RefreshFrameRate() {}                  // 11
  virtual void RefreshLevelRange() {}                 // 12
  virtual void RefreshFpncState() {}                  // 15
  // A triggered frame counted in the series counter of a family bit (0x10 or 2).
  virtual void CountSeriesFrame(uint32_t /*familyBit*/) {}
  // Whether the panel's current variant carries a trigger dialog.
  virtual bool HasTriggerDialog() const { return false; }
  // The trigger sheet's sequence page was applied with `steps` steps, and its
  // advanced page stored a new mix switch: the trigger dialog follows.
  virtual void UpdateSequenceCount(uint32_t /*steps*/) {}
  virtual void RefreshTriggerMix() {}
  // The temperature log: seconds since 1970 and tenths of a degree Celsius.
  virtual void AppendTemperature(int64_t /*seconds*/, int16_t /*tenths*/) {}

  // The mouse and the live areas: the autofocus group's flag, its feedback state, and
  // the white-balance dialog's re-read of the gains. Without a pane: none.
  virtual bool IsAfGroupFlagSet() const { return false; }
  virtual int GetAfFeedback() const { return 0; }
  // An engine device's own notifications (message 2138 to the live view).
  virtual void OnDeviceEvent(uint32_t /*flags*/) {}
  // The exposure and gain entries of the panel for others (the trigger sheet's
  // sequencer): the typed value, nothing when cancelled. Microseconds.
  virtual std::optional<uint32_t> AskExposureTime(uint32_t /*min*/, uint32_t /*max*/, uint32_t /*current*/) {
    return std::nullopt;
  }
  virtual std::optional<uint16_t> AskGain(uint16_t /*min*/, uint16_t /*max*/, uint16_t /*current*/) {
    return std::nullopt;
  }
  virtual void ReadWbGains() {}
};

// The live stitching and focus-stacking views the main frame holds.
class LiveResultViews {
 public:
  virtual ~LiveResultViews() = default;
  // Each forgets its live source and stops, keeping its result.
  virtual void StopLiveStitching() = 0;
  virtual void StopLiveFocusStacking() = 0;
};

inline constexpr uint32_t kActivityBroadcasting = 16;

class LiveCameraCommands {
 public:
  LiveCameraCommands(ProfileStore& profile, CameraPaneOps& pane, LiveResultViews& results)
      : profile_(profile), pane_(pane), results_(results) {}

  // Called by the live frame when it starts (its ops) and ends (null).
  void SetCurrentCameraView(LiveFrameOps* live);
  LiveFrameOps* current() const { return live_; }

  LiveCommandState Update(LiveCommand command, bool astronomy) const;

  // 30835 (and the F8 hot key).
  void CaptureImage();
  // 30201.
  void ToggleBroadcast();
  // 31685: flips Settings\RealTime; a live Ostrel camera follows it.
  void ToggleRealTime();
  bool RealTime() const;
  // 30985: the transparency the watermark dialog opens with (no live frame or engine:
  // nothing to open).
  std::optional<int> WatermarkDialogTransparency() const;
  // 1152: wParam show (1) or hide (0), lParam the overlay selector.
  void OnOverlaySwitch(uint64_t show, int64_t selector);

 private:
  ProfileStore& profile_;
  CameraPaneOps& pane_;
  LiveResultViews& results_;
  LiveFrameOps* live_ = nullptr;
};

}  // namespace kestrix
