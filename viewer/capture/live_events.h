#pragma once
// What the live view does when the engine reports arrived frames, and the
// small read-outs its events refresh. Frame events coalesce: one event stands
// for every frame that arrived since the last, and each per-arrival action runs
// that many times.

#include <QString>
#include <cstdint>
#include <functional>

#include "capture/live_geometry_writers.h"
#include "shell/live_camera_commands.h"

namespace kestrix {

struct FrameArrivalInputs {
  uint32_t arrivals = 0;  // what vgrab_take_frames answered
  bool ostrelCamera = false;
  bool hisDevice = false;  // an engine device with a HIS level
  int32_t run = 0;         // the trigger run state
  uint8_t triggerMode = 0;
  bool mixInForce = false;
  int32_t seqmode = 0;      // "Auto" "seqmode"
  bool captureRaw = false;  // the camera pane's capture format is RAW
};

struct FrameArrivalActions {
  uint32_t triggeredAdded = 0;  // added to the frame's triggered-frame counter
  bool capture = false;         // capture (or snap) the triggered frame, once
  bool refreshStatus = false;   // the frame's status text
  uint32_t triggerNotices = 0;  // NotifyTriggerFrame calls
};
FrameArrivalActions OnFrameArrivals(const FrameArrivalInputs& in);

// What the live view's camera events (1128) reach: the camera pane's refreshes,
// the engine, the main window's camera-event route and the frame.
struct CameraEventRoads {
  int sourceKind = 0;
  uint8_t triggerMode = 0;  // the pane's
  CameraPaneOps* pane = nullptr;
  std::function<void(int32_t code)> stopEngine;                // vgrab_stop with the code
  std::function<void(int32_t code, int64_t value)> toMain;     // the main window's route
  std::function<void()> sizeChanged;                           // 32769
  std::function<void()> stopCountdown;                         // the exposure countdown
  std::function<void()> stopTimeLapse;                         // a running time-lapse
};
inline constexpr int32_t kCameraEventLost = -1;
inline constexpr int32_t kCameraEventSizeChanged = 32769;
void DispatchCameraEvent(int32_t code, int64_t value, const CameraEventRoads& roads);

// The capture keys (2125): 0 capture the held still, 1 save as, 2 quick save,
// 3 quick save and open; afterwards the still-pending flag and activity bit 4 are
// always cleared.
struct CaptureKeyRoads {
  std::function<void()> captureStill;
  std::function<void()> saveAs;
  std::function<bool()> quickSave;        // true when saved
  std::function<void()> openExternally;   // after a quick save with key 3
  std::function<void()> clearStillPending;
  std::function<void(uint32_t bit, bool on)> activity;
  std::function<void()> restartCountdown;  // the exposure countdown of mode 1, when it runs
};
void RunCaptureKey(int64_t key, const CaptureKeyRoads& roads);

// Camera event 32769, the engine's video or still size changed: the sizes and
// their ratios are read again into the record. True when the video size changed,
// so the view fits its zoom anew; a new still size alone keeps the zoom.
bool TakeEngineSizes(const LiveGeometryLink& link);

// The scale pane (31262): the calibration's pixels per metre in the current unit,
// or "Pixel: N/A" without a calibration.
struct LiveScaleInputs {
  bool calibrated = false;
  QString calibrationName;
  double pixelsPerMetre = 0;
  double unitRatio = 0;      // the current unit's ratio; not positive: metres
  unsigned precision = 2;    // the unit's decimals
  QString unitAbbreviation;  // the current unit's
  QString pixelAbbreviation; // unit 0's
};
QString LiveScaleText(const LiveScaleInputs& in);

// The live-size pane: "width x height" while the frame has an engine.
QString LiveSizeText(int32_t width, int32_t height, bool engine);

// The cross-circle marker's centre after the video size changed: scaled by the
// new live size over the old one, so it stays on the same point of the picture.
// A live size of 0 on either side leaves it where it is.
struct MarkerCentre {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const MarkerCentre&, const MarkerCentre&) = default;
};
MarkerCentre ScaleMarkerCentre(MarkerCentre centre, int32_t oldWidth, int32_t oldHeight, int32_t newWidth,
                               int32_t newHeight);

}  // namespace kestrix
