/*
 * Switches the grey read-out by changing one flag, shown[kAreaCentre], in the view's live areas
 * and repainting the viewport. Live kinds are judged by their engine, other kinds by whether they
 * hold a picture of a readable bit count. The flag is tested first in both the query and the
 * command, so turning off depends on neither engine nor picture.
 */
#include "view/grey_calibration.h"

#include "view/live_area_send.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "vgrab.h"

namespace kestrix {

namespace {

// An unset hook and a hook that returns null both read as no engine.
HVgrab EngineOf(const CScopeView& view) {
  const auto& engine = view.Services().live.engine;
  return engine ? engine(&view) : nullptr;
}

bool PictureKind(unsigned kind) {
  return kind == kImageKind || kind == kSerKind || kind == kStitchKind || kind == kEdfKind;
}

bool PictureReadable(const CScopeView& view) {
  return PictureKind(view.Kind()) && view.Picture() && GreyReadoutBitCount(view.Picture().bitCount());
}

void Repaint(CScopeView& view) { view.viewport()->update(); }

}  // namespace

bool GreyReadoutBitCount(int bitCount) {
  switch (bitCount) {
    case 8: case 24: case 32: case 30: case 33: case 36: case 42: case 48: return true;
    default: return false;
  }
}

bool GreyCalibrationShown(const CScopeView& view) { return view.LiveAreas().shown[kAreaCentre]; }

bool GreyCalibrationEnabled(const CScopeView& view) {
  if (GreyCalibrationShown(view)) return true;
  if (IsLiveKind(view.Kind())) {
    HVgrab engine = EngineOf(view);
    return engine != nullptr && (vgrab_fpreviewing(engine) != 0 || vgrab_fcapturing(engine) != 0);
  }
  return PictureReadable(view);
}

bool OnGreyCalibration(CScopeView& view) {
  // Taken by reference so that the writes below reach the view's own flag.
  bool& shown = view.LiveAreas().shown[kAreaCentre];
  if (shown) {
    shown = false;
    Repaint(view);
    return true;
  }
  CloseViewToolDialogs();
  const bool allowed = IsLiveKind(view.Kind()) ? EngineOf(view) != nullptr : PictureReadable(view);
  if (!allowed) return false;
  shown = true;
  Repaint(view);
  return true;
}

}  // namespace kestrix
