#pragma once
// What a captured picture takes from its live view before it goes anywhere: the
// view's measurements as the picture's block (objects, or the calibration alone) or
// burnt into the picture, and the view's grid burnt in.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "imaging/dib.h"
#include "imaging/edition.h"
#include "view/measurement_block.h"
#include "view/render_overlay.h"

namespace kestrix {

struct CaptureOverlayInputs {
  Edition edition = Edition::kStandard;
  int captureWithMeasurement = 1;  // "Settings" "CaptureWithMeasurement"
  bool captureWithGrid = false;    // "Settings" "CaptureWithGrid"
  bool showExportOptions = true;   // "ExportOptions" "ShowDlg"
  MeasurementContainerView container;
  // The export options for a picture of this height: shown when `show`, else the
  // stored ones; none when the user cancelled. Empty: nothing is burnt in.
  std::function<std::optional<OverlayOptions>(int pictureHeight, bool show)> exportOptions{};
  OverlayDraw draw{};  // the view's layers at scale 1
  // Burns the view's grid into the picture; empty: no grid is burnt in.
  std::function<bool(Dib&)> mergeGrid{};
};

// Applies the overlays to `picture` (which may be replaced by its rendered copy) and
// answers the measurement block it carries (empty for none). `resized`: the picture
// is not at the live size (a still), so the view's measurements do not fit it.
std::vector<uint8_t> ApplyCaptureOverlays(Dib& picture, bool resized, const CaptureOverlayInputs& in);

}  // namespace kestrix
