// The live view's zoom and layout over the program-wide live geometry.

#include <QScrollBar>
#include <algorithm>

#include "foundation/screen_dpi.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"

namespace kestrix {

// The arguments come as picture then view, the reverse of zoom_, whose numerator is the view side:
// (1, 2) shows at 2:1. The ratio lives in the shared geometry, so the old one must be used up
// before the new one is stored.
void CScopeView::SetLiveZoom(int picture, int view, bool fit) {
  LiveGeometry& g = TheLiveGeometry();
  const LiveZoom zoom = ClampLiveZoom(picture, view);
  // The live picture point under the client's centre stays there; a fit
  // centres the picture.
  int cx = GetLiveWidth(g) / 2;
  int cy = GetLiveHeight(g) / 2;
  if (!fit) {
    const RECT r = GetImageRect();
    const ViewPoint s = ScrollPosition();
    // Still the old ratio: scroll 100 in a client of 200 at 1:1, with the image starting at 0,
    // gives picture point 200.
    cx = MulDiv(s.x + ClientWidth() / 2 - r.left, g.zoomPicture, g.zoomView);
    cy = MulDiv(s.y + ClientHeight() / 2 - r.top, g.zoomPicture, g.zoomView);
  }
  zoom_ = {zoom.view, zoom.picture};
  savedLiveZoom_ = zoom;
  g.zoomPicture = zoom.picture;
  g.zoomView = zoom.view;

  const int width = GetLiveScaledWidth(g);
  const int height = GetLiveScaledHeight(g);
  SetScrollSizes(width, height);
  SetDefaultScrollSteps(width, height);
  UpdateScrollSteps();
  const auto scrollFor = [](int centre, int client, int scaled, const LiveZoom& z) {
    // A picture that fits its client has no scroll range; otherwise point 200 at 2:1 in a client
    // of 200 gives 400 - 100 = 300.
    if (client >= scaled) return 0;
    return std::max(0, MulDiv(centre, z.view, z.picture) - client / 2);
  };
  if (!fit) {
    horizontalScrollBar()->setValue(scrollFor(cx, ClientWidth(), width, zoom));
    verticalScrollBar()->setValue(scrollFor(cy, ClientHeight(), height, zoom));
    scrollOrigin_ = ScrollPosition();
  }
  DropImageCaches();
  NotifyOrigin();
  ShowZoomInCombo();
  viewport()->update();
  emit ZoomChanged(zoom_.numerator, zoom_.denominator);
}

void CScopeView::FitLiveZoom() {
  const int w = GetLiveWidth();
  const int h = GetLiveHeight();
  // A live size of 0 (a region narrower than the binning) has no fit.
  if (w <= 0 || h <= 0) return;
  const ZoomRatio fit = services().fitZoom ? services().fitZoom(w, h) : ZoomRatio{};
  // The fit's numerator is the view side, so 1/2 goes in as picture 2, view 1.
  SetLiveZoom(fit.denominator, fit.numerator, true);
}

void CScopeView::UpdateLiveLayout() {
  const LiveGeometry& g = TheLiveGeometry();
  // The grey-calibration area: the centre third of the binned base picture.
  const float wd = float(LiveBinDiv(g, g.roiOn ? g.roiWidth : g.videoWidth));
  const float hd = float(LiveBinDiv(g, g.roiOn ? g.roiHeight : g.videoHeight));
  // Left, top, right and bottom: 332 x 200 gives about 110.7, 66.7, 221.3 and 133.3.
  defaultArea_ = {wd / 3, hd / 3, wd - wd / 3, hd - hd / 3};

  const int width = GetLiveScaledWidth(g);
  const int height = GetLiveScaledHeight(g);
  SetScrollSizes(width, height);
  SetDefaultScrollSteps(width, height);
  UpdateScrollSteps();
  NotifyOrigin();
  DropImageCaches();
  if (auto* frame = qobject_cast<CScopeFrame*>(parentWidget())) {
    frame->RepaintRulersAndView();
  } else {
    viewport()->update();
  }
}

void CScopeView::ResetLiveViewState() {
  flags_ &= ~(kSelectionFlag | kRubberBandFlag);
  // Called after the flags are cleared, so the callback finds the selection already gone.
  if (services().counting.updateSegmentationRoi) services().counting.updateSegmentationRoi(this);
  FiniDirectX(true);
}

bool LiveEngineCanGrab(const CScopeView& view) {
  const auto& engine = view.Services().live.engine;
  HVgrab h = engine ? engine(&view) : nullptr;
  // An absent engine service or a null handle counts as unable to grab.
  return h && vgrab_can_grab(h, 0) != 0;
}

}  // namespace kestrix
