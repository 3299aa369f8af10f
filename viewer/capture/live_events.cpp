/*
 * Turns engine and camera events into actions and pane texts, through free functions that keep no
 * state between calls. OnFrameArrivals only returns counts and flags for its caller to act on,
 * while DispatchCameraEvent and RunCaptureKey call the roads they are given. TakeEngineSizes
 * writes the linked geometry and publishes it. ScaleMarkerCentre needs the video size from before
 * and after such an update, so the old one must be kept first.
 */
#include "capture/live_events.h"

#include <algorithm>
#include <iterator>

#include "shell/live_commands.h"
#include "xlate_qt.h"

namespace kestrix {

FrameArrivalActions OnFrameArrivals(const FrameArrivalInputs& in) {
  FrameArrivalActions out;
  if (in.arrivals == 0) return out;
  if (in.hisDevice) out.triggerNotices += in.arrivals;
  if (in.ostrelCamera) {
    const bool softwareSeries = in.run == 4 && (in.triggerMode == 1 || in.mixInForce);
    const bool externalIdle = in.run == 0 && in.triggerMode == 2;
    if (softwareSeries || externalIdle) {
      out.triggeredAdded = in.arrivals;
      // This test comes first, so a RAW capture format with seqmode 1 refreshes the status and
      // captures nothing.
      if (in.seqmode == 2 || in.captureRaw) {
        out.refreshStatus = true;
      } else if (in.seqmode == 1) {
        // One capture stands for every frame of the burst.
        out.capture = true;
      }
    }
  }
  // Adds to the HIS share above: 3 arrivals from a HIS device in trigger mode 1 give 6 notices.
  if (in.triggerMode != 0) out.triggerNotices += in.arrivals;
  return out;
}

namespace {

struct Ratio {
  int32_t num = 1;
  int32_t den = 1;
};

// Stays 1 : 1 for other source kinds, without a camera object, or when the size index cannot be
// read.
Ratio LiveRatio(const LiveSourceRef& s) {
  Ratio r;
  uint32_t index = 0;
  if (s.kind == kSourceOstrel && s.camera != nullptr && s.camera->get_eSize(&index) >= 0) {
    s.camera->get_ResolutionRatio(index, &r.num, &r.den);
  }
  return r;
}

Ratio StillRatio(const LiveSourceRef& s) {
  Ratio r;
  uint32_t index = 0;
  if (s.kind == kSourceOstrel && s.camera != nullptr && s.camera->get_StillResolutionNumber() > 0 &&
      s.camera->get_eStillSize(&index) >= 0) {
    s.camera->get_ResolutionRatio(index, &r.num, &r.den);
  }
  return r;
}

}  // namespace

bool TakeEngineSizes(const LiveGeometryLink& link) {
  LiveGeometry& g = link.geometry;
  bool videoChanged = false;
  int32_t w = 0, h = 0;
  if (link.engine.VideoSize(&w, &h) >= 0) {
    const Ratio r = LiveRatio(link.source);
    videoChanged = w != g.videoWidth || h != g.videoHeight;
    if (videoChanged || r.num != g.ratioNum || r.den != g.ratioDen) {
      g.videoWidth = w;
      g.videoHeight = h;
      g.ratioNum = r.num;
      g.ratioDen = r.den;
    }
  }
  // Each size is taken only when its query succeeds; after a failure the record keeps its previous
  // size and ratio, and is still published.
  if (link.engine.StillSize(&w, &h) >= 0) {
    const Ratio r = StillRatio(link.source);
    g.stillWidth = w;
    g.stillHeight = h;
    g.stillRatioNum = r.num;
    g.stillRatioDen = r.den;
  }
  PublishLiveGeometry(g);
  return videoChanged;
}

namespace {

using PaneRefresh = void (CameraPaneOps::*)();
struct PaneEventRow {
  int32_t code;
  PaneRefresh refresh;
};
// The events each refresh one of the camera pane's dialogs.
constexpr PaneEventRow kPaneEvents[] = {
    {2, &CameraPaneOps::RefreshTempTint},  {6, &CameraPaneOps::RefreshWbGains},
    {9, &CameraPaneOps::RefreshFfcState},  {10, &CameraPaneOps::RefreshDfcState},
    {11, &CameraPaneOps::RefreshFrameRate}, {12, &CameraPaneOps::RefreshLevelRange},
    {15, &CameraPaneOps::RefreshFpncState},
};
// The events after which an Ostrel camera's stream has stopped on the camera's side.
constexpr int32_t kStoppingEvents[] = {128, 129, 130, 133};
constexpr int32_t kTriggerFrameEvent = 7;
constexpr int32_t kMainRouteEvent = 132;

// An empty road is skipped, so callers fill in only those they have.
template <class F, class... A>
void Call(const F& f, A... a) {
  if (f) f(a...);
}

}  // namespace

// The source kind decides before the code does. A Varnix source sends every code to the main
// window, stopping the engine first when the camera is lost. A lost Ostrel camera only stops the
// countdown.
void DispatchCameraEvent(int32_t code, int64_t value, const CameraEventRoads& r) {
  if (r.sourceKind == kSourceVarnix) {
    if (code == kCameraEventLost) Call(r.stopEngine, 0);
    Call(r.toMain, code, value);
    return;
  }
  if (r.sourceKind == kSourceOstrel && code == kCameraEventLost) {
    Call(r.stopCountdown);
    return;
  }
  for (const PaneEventRow& row : kPaneEvents) {
    if (row.code == code) {
      // A listed code ends here even without a pane.
      if (r.pane) (r.pane->*row.refresh)();
      return;
    }
  }
  if (code == kTriggerFrameEvent) {
    if (r.pane && r.triggerMode != 0) r.pane->OnTriggeredFrame(false);
  } else if (code == kMainRouteEvent) {
    Call(r.toMain, code, value);
  } else if (code == kCameraEventSizeChanged) {
    Call(r.sizeChanged);
  } else if (r.sourceKind == kSourceOstrel && std::find(std::begin(kStoppingEvents), std::end(kStoppingEvents), code) !=
                                                 std::end(kStoppingEvents)) {
    // The time-lapse stops before the engine it runs on.
    Call(r.stopTimeLapse);
    Call(r.stopEngine, code);
  }
}

void RunCaptureKey(int64_t key, const CaptureKeyRoads& r) {
  switch (key) {
    case 0: Call(r.captureStill); break;
    case 1: Call(r.saveAs); break;
    case 2:
    case 3:
      // Opening needs a quick save that reported success; key 2 stops after saving.
      if (r.quickSave && r.quickSave() && key == 3) Call(r.openExternally);
      break;
    default: break;
  }
  // Unknown keys get here too, so the pending flag cannot outlast a key press.
  Call(r.clearStillPending);
  Call(r.activity, 4u, false);
  Call(r.restartCountdown);
}

QString LiveScaleText(const LiveScaleInputs& in) {
  if (!in.calibrated) return QStringLiteral("%1: %2").arg(xlate_qstring("ids_pixel"), xlate_qstring("ids_na"));
  // Written as a negation so that a ratio that is not a number also falls back to metres.
  if (!(in.unitRatio > 0)) {
    return QStringLiteral("%1: %2 %3/m").arg(in.calibrationName, QString::number(in.pixelsPerMetre, 'f', 2),
                                            in.pixelAbbreviation);
  }
  // With 1,000,000 pixels per metre, a unit ratio of 1000 and 2 decimals the number reads 1000.00.
  return QStringLiteral("%1: %2 %3/%4")
      .arg(in.calibrationName, QString::number(in.pixelsPerMetre / in.unitRatio, 'f', int(std::min(in.precision, 15u))),
           in.pixelAbbreviation, in.unitAbbreviation);
}

QString LiveSizeText(int32_t width, int32_t height, bool engine) {
  if (!engine) return {};
  return QStringLiteral("%1 %2 %3").arg(uint32_t(width)).arg(xlate_qstring("ids_mul")).arg(uint32_t(height));
}

MarkerCentre ScaleMarkerCentre(MarkerCentre c, int32_t oldWidth, int32_t oldHeight, int32_t newWidth,
                               int32_t newHeight) {
  if (oldWidth <= 0 || oldHeight <= 0 || newWidth <= 0 || newHeight <= 0) return c;
  // The product is formed in 64 bits because it can exceed 32; the division drops the fraction, so
  // x 101 going from width 200 to 100 becomes 50.
  return {int32_t(int64_t(c.x) * newWidth / oldWidth), int32_t(int64_t(c.y) * newHeight / oldHeight)};
}

}  // namespace kestrix
