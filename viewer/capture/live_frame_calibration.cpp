// The live frame's share of the calibration: the geometry's pixel scale, the view's
// calibration and the engine's scale bar.
#include <QString>

#include "capture/live_calibration.h"
#include "capture/live_frame.h"
#include "vgrab.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"

namespace kestrix {

namespace {

Edition EditionOf(bool astronomy) { return astronomy ? Edition::kAstronomy : Edition::kStandard; }

bool IsLiveOrPlaybackView(const CScopeView* view) { return view != nullptr && IsLiveKind(view->Kind()); }

}  // namespace

// An astronomy view keeps the resolution it has. Any other view gets a new one each time: the
// scale looked up for the ratio, or 0 when no lookup is installed or either number is not
// positive, so the value of an earlier ratio does not linger.
void SetLiveViewResolution(CScopeView& view, int32_t numerator, int32_t denominator) {
  if (view.Services().edition == Edition::kAstronomy) return;
  const LiveCalibrationSource& source = TheLiveCalibrationSource();
  double resolution = 0;
  if (source.pixelScaleForSize && numerator > 0 && denominator > 0)
    resolution = source.pixelScaleForSize(numerator, denominator);
  view.SetResolution(resolution);
}

void LiveFrameSource::ApplyLiveCalibration() {
  LiveGeometry& g = TheLiveGeometry();
  // The qualifier is needed: inside this method the bare name would find the method itself.
  const LiveLayerCalibration layer =
      kestrix::ApplyLiveCalibration(g, EditionOf(services_.astronomy), TheLiveCalibrationSource());
  PublishLiveGeometry(g);
  frame_->RepaintRulersAndView();
  UpdateLiveScale();
  CScopeView* view = frame_->View();
  // The steps above run whatever the view is; only the view's own resolution and calibration name
  // depend on layer.apply and on a view of a live kind.
  if (!layer.apply || !IsLiveOrPlaybackView(view)) return;
  view->SetResolution(layer.resolution);
  view->SetCalibrationName(QString::fromStdString(layer.name));
}

void LiveFrameSource::UpdateLiveScale() {
  if (source_.engine == nullptr) return;
  const LiveCalibrationSource& source = TheLiveCalibrationSource();
  // Without a name provider the scale bar is updated with an empty name.
  const std::string name = source.name ? source.name() : std::string();
  kestrix::UpdateLiveScale(TheLiveGeometry(), EditionOf(services_.astronomy), CurrentLiveScaleUnit(), name,
                           EngineScaleCalls(source_.engine));
}

}  // namespace kestrix
