#include "capture/live_events.h"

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
      if (in.seqmode == 2 || in.captureRaw) {
        out.refreshStatus = true;
      } else if (in.seqmode == 1) {
        // One capture stands for every frame of the burst.
        out.capture = true;
      }
    }
  }
  if (in.triggerMode != 0) out.triggerNotices += in.arrivals;
  return out;
}

namespace {

struct Ratio {
  int32_t num = 1;
  int32_t den = 1;
};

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

QString LiveSizeText(int32_t width, int32_t height, bool engine) {
  if (!engine) return {};
  return QStringLiteral("%1 %2 %3").arg(uint32_t(width)).arg(xlate_qstring("ids_mul")).arg(uint32_t(height));
}

MarkerCentre ScaleMarkerCentre(MarkerCentre c, int32_t oldWidth, int32_t oldHeight, int32_t newWidth,
                               int32_t newHeight) {
  if (oldWidth <= 0 || oldHeight <= 0 || newWidth <= 0 || newHeight <= 0) return c;
  return {int32_t(int64_t(c.x) * newWidth / oldWidth), int32_t(int64_t(c.y) * newHeight / oldHeight)};
}

}  // namespace kestrix
