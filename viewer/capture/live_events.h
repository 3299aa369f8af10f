#pragma once
// What the live view does when the engine reports arrived frames, and the
// small read-outs its events refresh. Frame events coalesce: one event stands
// for every frame that arrived since the last, and each per-arrival action runs
// that many times.

#include <QString>
#include <cstdint>

#include "capture/live_geometry_writers.h"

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

// Camera event 32769, the engine's video or still size changed: the sizes and
// their ratios are read again into the record. True when the video size changed,
// so the view fits its zoom anew; a new still size alone keeps the zoom.
bool TakeEngineSizes(const LiveGeometryLink& link);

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
