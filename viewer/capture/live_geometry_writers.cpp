/*
 * Changes the geometry of a running live frame: region of interest, binning, rotation and
 * resolution. The setters share one pattern: reset the view's live state, change the LiveGeometry
 * record, publish a copy for the engine's hooks, then have the view reload its areas and lay
 * itself out again. The SetLive and ApplyLiveRoi writers publish before they write to the device,
 * while the two OnSet handlers ask the engine first and touch the record only if it accepts. The
 * rectangle functions convert between view and sensor coordinates under flips, rotation and an
 * active region.
 */
#include "capture/live_geometry_writers.h"

#include <cmath>

#include "shell/live_commands.h"

namespace kestrix {

namespace {

bool Rotated(int32_t rotation) { return rotation == 90 || rotation == 270; }
// The base size is the unrotated, unbinned area being shown: the region of interest when one is
// on, else the whole video frame.
int32_t BaseWidthOf(const LiveGeometry& g) { return g.roiOn ? g.roiWidth : g.videoWidth; }
int32_t BaseHeightOf(const LiveGeometry& g) { return g.roiOn ? g.roiHeight : g.videoHeight; }

bool IsOstrelWithCamera(const LiveSourceRef& s) { return s.kind == kSourceOstrel && s.camera != nullptr; }
bool IsEngineDevice(const LiveSourceRef& s) { return s.kind == kSourceCaptureDevice; }
// The region of interest reaches an Ostrel camera through its object and an
// engine device through the engine; other sources have none.
bool ServesRoi(const LiveSourceRef& s) { return IsOstrelWithCamera(s) || IsEngineDevice(s); }

struct ShownSize {
  int32_t width;
  int32_t height;
  bool operator==(const ShownSize&) const = default;
};
ShownSize Shown(const LiveGeometry& g) { return {GetLiveWidth(g), GetLiveHeight(g)}; }

// The engine delivers frames of the shown size: tell it only when that changed.
void PutSizeIfChanged(const LiveGeometryLink& link, const ShownSize& before) {
  // `before` has to be taken by the caller ahead of its change to the record; taken later, the two
  // sizes would always match and the engine would never be told.
  const ShownSize after = Shown(link.geometry);
  if (after != before) link.engine.PutSize(after.width, after.height);
}

// Changes the record only. Hooks go on seeing the old region until the caller publishes.
void ClearRoi(LiveGeometry& g) {
  g.roiOn = false;
  g.roiWidth = g.roiHeight = g.roiX = g.roiY = 0;
}

// Mirrors by swapping the two edges, so left stays below right: in a width of 1000, the span 100
// to 300 becomes 700 to 900.
LiveRectF FlipRect(const LiveRectF& r, bool horizontal, bool vertical, double width, double height) {
  LiveRectF out = r;
  if (horizontal) {
    out.left = width - r.right;
    out.right = width - r.left;
  }
  if (vertical) {
    out.top = height - r.bottom;
    out.bottom = height - r.top;
  }
  return out;
}

// Turns a rectangle by `rotation` clockwise (forward) or back; W and H are the
// unrotated base sizes, `rotated` whether the record shows them turned a quarter.
LiveRectF RotateRect(const LiveRectF& r, int32_t rotation, bool forward, double w, double h, bool rotated) {
  // `quarter` sends a point (x, y) to (e - y, x) and `threeQuarters` sends it to (y, e - x). With
  // the same `e` each undoes the other: for e = 600, {100, 50, 300, 150} turns into {450, 100,
  // 550, 300} and `threeQuarters` brings it back. That is why 90 and 270 use the same pair in
  // opposite order.
  const auto quarter = [&](double e) { return LiveRectF{e - r.bottom, r.left, e - r.top, r.right}; };
  const auto threeQuarters = [&](double e) { return LiveRectF{r.top, e - r.right, r.bottom, e - r.left}; };
  switch (rotation) {
    case 90:
      return forward ? quarter(rotated ? h : w) : threeQuarters(rotated ? h : w);
    case 180:
      // A half turn is its own inverse, so the direction plays no part.
      return {w - r.right, h - r.bottom, w - r.left, h - r.top};
    case 270:
      return forward ? threeQuarters(rotated ? w : h) : quarter(rotated ? w : h);
    default:
      // Reached for 0 and for any angle that is not a quarter step.
      return r;
  }
}

bool Even(int32_t v) { return v % 2 == 0; }

// A selection coordinate the view can hand over; anything else is refused
// before it is truncated.
bool Representable(double v) { return std::isfinite(v) && std::fabs(v) < 1.0e9; }

// Writes nothing for other source kinds, so the caller must set both flags to false first.
void ReadSelectionFlips(const LiveGeometryLink& link, bool* horizontal, bool* vertical) {
  const LiveSourceRef& s = link.source;
  if (IsOstrelWithCamera(s)) {
    int32_t h = 0;
    int32_t v = 0;
    *horizontal = s.camera->get_HFlip(&h) >= 0 && h != 0;
    *vertical = s.camera->get_VFlip(&v) >= 0 && v != 0;
  } else if (IsEngineDevice(s)) {
    // Bit 0 is the horizontal flip and bit 1 the vertical one: 3 means both.
    const int32_t flip = link.engine.GetFlip();
    *horizontal = (flip & 1) != 0;
    *vertical = (flip & 2) != 0;
  }
}

// A property read as a flag; a failed read is "off".
template <typename Read>
bool FlagOf(Read read, int32_t id) {
  // Starts at zero and counts only if the read succeeded, so a source that lacks the property maps
  // as unflipped.
  int32_t value = 0;
  return read(id, &value) >= 0 && value != 0;
}

}  // namespace

// The engine calls from here on forward to the vgrab library with the held handle and return its
// result unchanged; the writers treat a negative result as failure.
int32_t VgrabLiveEngineCalls::PutSize(int32_t width, int32_t height) {
  return vgrab_put_size(engine_, width, height);
}
int32_t VgrabLiveEngineCalls::PutRoi(int32_t x, int32_t y, int32_t width, int32_t height) {
  return vgrab_put_roi(engine_, x, y, width, height);
}
int32_t VgrabLiveEngineCalls::GetRoi(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  return vgrab_get_roi(engine_, x, y, width, height);
}
int32_t VgrabLiveEngineCalls::PutBin(int32_t bin) { return vgrab_put_bin(engine_, bin); }
int32_t VgrabLiveEngineCalls::PutEsize(int32_t index, int32_t still) {
  return vgrab_put_esize(engine_, index, still);
}
int32_t VgrabLiveEngineCalls::GetFlip() { return vgrab_get_flip(engine_); }
int32_t VgrabLiveEngineCalls::VideoSize(int32_t* width, int32_t* height) {
  return vgrab_video_size(engine_, width, height);
}
int32_t VgrabLiveEngineCalls::StillSize(int32_t* width, int32_t* height) {
  return vgrab_still_size(engine_, width, height);
}
int32_t VgrabLiveEngineCalls::GetFbs(int32_t id, int32_t* value) { return vgrab_get_fbs(engine_, id, value); }
int32_t VgrabLiveEngineCalls::GetHis(int32_t id, int32_t* value) { return vgrab_get_his(engine_, id, value); }

// Direction 0 flips and then turns; any other direction turns back and then flips, which undoes
// the first mapping step by step. The order matters because the flips work with the unrotated base
// size. The angle comes from `o`, as read from the source, while the record's own rotation picks
// which side the turn is measured against.
LiveRectF MapLiveRect(const LiveGeometry& g, const LiveOrientation& o, const LiveRectF& in, int direction) {
  const double w = BaseWidthOf(g);
  const double h = BaseHeightOf(g);
  if (direction == 0) {
    const LiveRectF flipped = FlipRect(in, o.horizontalFlip, o.verticalFlip, w, h);
    return RotateRect(flipped, o.rotation, true, w, h, Rotated(g.rotation));
  }
  const LiveRectF turned = RotateRect(in, o.rotation, false, w, h, Rotated(g.rotation));
  return FlipRect(turned, o.horizontalFlip, o.verticalFlip, w, h);
}

// Asks the source itself rather than the record. Only an Ostrel camera supplies a rotation; the
// other branches fill the flips alone, and an unmatched source or a failed read leaves the default
// orientation. The branch order counts: an engine device with subKind 1 is read through GetFbs
// even if its engineLevel is set.
LiveOrientation ReadMapOrientation(const LiveGeometryLink& link) {
  const LiveSourceRef& s = link.source;
  LiveOrientation o;
  if (IsOstrelWithCamera(s)) {
    int32_t h = 0;
    int32_t v = 0;
    int32_t angle = 0;
    o.horizontalFlip = s.camera->get_HFlip(&h) >= 0 && h != 0;
    o.verticalFlip = s.camera->get_VFlip(&v) >= 0 && v != 0;
    if (s.camera->get_Option(kOptionRotation, &angle) >= 0) o.rotation = angle;
  } else if (IsEngineDevice(s) && s.subKind == 1) {
    // Gives the engine call the (id, value) shape that FlagOf expects.
    const auto read = [&](int32_t id, int32_t* value) { return link.engine.GetFbs(id, value); };
    o.horizontalFlip = FlagOf(read, 3);
    o.verticalFlip = FlagOf(read, 4);
  } else if (IsEngineDevice(s) && s.engineLevel != 0) {
    const auto read = [&](int32_t id, int32_t* value) { return link.engine.GetHis(id, value); };
    o.horizontalFlip = FlagOf(read, 2);
    o.verticalFlip = FlagOf(read, 3);
  } else if (s.kind == kSourceVarnix && (s.varnixFlags & 0x800) != 0 && s.varnixGetPara) {
    o.horizontalFlip = FlagOf(s.varnixGetPara, 37);
    o.verticalFlip = FlagOf(s.varnixGetPara, 36);
  }
  return o;
}

// Converts a selection in view coordinates to sensor edges in four steps: round to even pixels,
// turn back by the record's rotation, shift by the active region's offset, then undo the flips
// over the whole video frame. Returns nothing for a selection that is not finite, too large or too
// small. The result holds edges, not a width and height.
std::optional<RECT> SelectionToSensorRoi(const LiveGeometryLink& link, const LiveRectF& selection) {
  const LiveGeometry& g = link.geometry;
  for (double v : {selection.left, selection.top, selection.right, selection.bottom}) {
    // The bound keeps the casts below in range: two values under 1e9 in size differ by less than
    // 2e9, which still fits an int32_t.
    if (!Representable(v)) return std::nullopt;
  }
  // Even edges: the sensor's region steps by two pixels.
  const auto evenSpan = [](double from, double to, int32_t* start, int32_t* end) {
    *start = int32_t(from);
    // An odd start moves down and an odd end moves up. A span from 101 to 200 starts at 100, ends
    // first at 100 + 99 = 199 and then at 200.
    if (!Even(*start)) *start -= 1;
    *end = *start + int32_t(to - from);
    if (!Even(*end)) *end += 1;
  };
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  evenSpan(selection.left, selection.right, &left, &right);
  evenSpan(selection.top, selection.bottom, &top, &bottom);
  const int32_t minimum = link.source.kind == kSourceOstrel ? 8 : 32;
  // Both spans are even here, so the smallest accepted side is 10 for an Ostrel source and 34 for
  // the others. A selection with its edges reversed has a negative span and is refused here too.
  if (right - left <= minimum || bottom - top <= minimum) return std::nullopt;

  bool horizontal = false;
  bool vertical = false;
  ReadSelectionFlips(link, &horizontal, &vertical);
  const double w = BaseWidthOf(g);
  const double h = BaseHeightOf(g);
  LiveRectF r = RotateRect({double(left), double(top), double(right), double(bottom)}, g.rotation, false, w, h,
                           Rotated(g.rotation));
  if (g.roiOn) {
    // Under a flip the region's offset is counted from the opposite side. With a video width of
    // 1000 and a region 400 wide at x 100, dx is 500: a selection from 20 to 120 moves to 520 to
    // 620, and the flip below makes it 380 to 480 on the sensor.
    const double dx = horizontal ? g.videoWidth - g.roiWidth - g.roiX : g.roiX;
    const double dy = vertical ? g.videoHeight - g.roiHeight - g.roiY : g.roiY;
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  }
  // Runs after the shift and uses the video size, since the rectangle is now in whole-frame
  // coordinates.
  r = FlipRect(r, horizontal, vertical, g.videoWidth, g.videoHeight);
  RECT out;
  out.left = int32_t(r.left);
  out.top = int32_t(r.top);
  out.right = int32_t(r.right);
  out.bottom = int32_t(r.bottom);
  return out;
}

// The full video size at the origin is stored as no region at all, so `roiOn` means a real
// restriction: 1000 x 600 at 0, 0 clears the region of a 1000 x 600 video, while the same size at
// 2, 0 sets it. Nothing is published here; that is left to the caller.
void SetLiveRoiValues(LiveGeometry& g, int32_t width, int32_t height, int32_t x, int32_t y) {
  if (width != g.videoWidth || height != g.videoHeight || x != 0 || y != 0) {
    g.roiOn = true;
    g.roiWidth = width;
    g.roiHeight = height;
    g.roiX = x;
    g.roiY = y;
  } else {
    ClearRoi(g);
  }
}

// A failed read or another kind of source clears the region instead of keeping an old one. The
// caller publishes.
void ReadLiveRoiFromCamera(const LiveGeometryLink& link) {
  if (IsOstrelWithCamera(link.source)) {
    uint32_t x = 0, y = 0, w = 0, h = 0;
    if (link.source.camera->get_Roi(&x, &y, &w, &h) >= 0) {
      SetLiveRoiValues(link.geometry, int32_t(w), int32_t(h), int32_t(x), int32_t(y));
      return;
    }
  }
  ClearRoi(link.geometry);
}

// Switching on goes through ApplyLiveRoi once the selection has been converted; a refused
// selection shows an error and leaves record and device as they were. Switching off does nothing
// if the record has no region.
void SetLiveRoi(const LiveGeometryLink& link, bool on, const LiveRectF& selection) {
  if (!ServesRoi(link.source)) return;
  if (on) {
    const std::optional<RECT> rect = SelectionToSensorRoi(link, selection);
    if (!rect) {
      link.view.ShowError("ids_roitosmall");
      return;
    }
    ApplyLiveRoi(link, *rect);
    return;
  }
  LiveGeometry& g = link.geometry;
  if (!g.roiOn) return;
  // Must be read before ClearRoi, as it is what the new shown size is compared with.
  const ShownSize before = Shown(g);
  link.view.ResetLiveViewState();
  ClearRoi(g);
  // Published before the device is told, so hooks on the engine's thread already find the new
  // geometry when frames of the new size arrive.
  PublishLiveGeometry(g);
  if (IsOstrelWithCamera(link.source)) {
    PutSizeIfChanged(link, before);
    // Four zeros ask for the region to be removed. An Ostrel frame also needs the engine's size
    // updated first; an engine device takes the region through the engine alone.
    link.source.camera->put_Roi(0, 0, 0, 0);
  } else {
    link.engine.PutRoi(0, 0, 0, 0);
  }
  link.view.LoadLiveAreas();
  link.view.UpdateLiveLayout();
}

// Takes edges in sensor pixels, while the devices speak of origin and size: {100, 50, 300, 150} is
// sent as 100, 50, 200, 100.
void ApplyLiveRoi(const LiveGeometryLink& link, const RECT& rect) {
  if (!ServesRoi(link.source)) return;
  const int32_t width = rect.right - rect.left;
  const int32_t height = rect.bottom - rect.top;
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t read = E_FAIL;
  if (IsEngineDevice(link.source)) {
    read = link.engine.GetRoi(&x, &y, &w, &h);
  } else {
    uint32_t ux = 0, uy = 0, uw = 0, uh = 0;
    read = link.source.camera->get_Roi(&ux, &uy, &uw, &uh);
    x = int32_t(ux), y = int32_t(uy), w = int32_t(uw), h = int32_t(uh);
  }
  // A region the device already has is not written again, and neither record nor view is touched.
  // A failed read does not stop the write.
  if (read >= 0 && x == rect.left && y == rect.top && w == width && h == height) return;

  LiveGeometry& g = link.geometry;
  const ShownSize before = Shown(g);
  link.view.ResetLiveViewState();
  SetLiveRoiValues(g, width, height, rect.left, rect.top);
  PublishLiveGeometry(g);
  if (IsOstrelWithCamera(link.source)) {
    PutSizeIfChanged(link, before);
    link.source.camera->put_Roi(uint32_t(rect.left), uint32_t(rect.top), uint32_t(width), uint32_t(height));
  } else {
    link.engine.PutRoi(rect.left, rect.top, width, height);
  }
  link.view.LoadLiveAreas();
  link.view.UpdateLiveLayout();
}

// Gives the sensor pixels per shown pixel as a fraction, using horizontal values only. A ratio in
// the record wins over sensor width by video width: with ratio 1 / 1, engineBinX 2 and digitalBin
// 3 the result is 6 / 1. Without a ratio and with a video width of 0, a default ratio is returned
// rather than a zero denominator.
LiveScaleRatio LiveScaleFor(const LiveGeometry& g) {
  const int64_t bins = int64_t(g.engineBinX) * g.digitalBin;
  if (g.ratioNum != 0 && g.ratioDen != 0) return {int32_t(g.ratioNum * bins), g.ratioDen};
  if (g.videoWidth == 0) return {};
  return {int32_t(g.sensorWidth * bins), g.videoWidth};
}

// Without `force`, an equal value or a failed read of the current one ends the call. `force` skips
// that check and runs every step.
void SetLiveBinning(const LiveGeometryLink& link, int32_t value, bool force) {
  if (!IsOstrelWithCamera(link.source)) return;
  CameraCalls& camera = *link.source.camera;
  if (!force) {
    int32_t current = 0;
    if (camera.get_Option(kOptionDigitalBinning, &current) < 0 || current == value) return;
  }
  LiveGeometry& g = link.geometry;
  const ShownSize before = Shown(g);
  link.view.CopyZoomToDrawContext();
  link.view.ResetLiveViewState();
  // A low nibble of 0 counts as no binning: readers divide by the factor.
  const int32_t factor = value & 0xF;
  // Only the low four bits reach the record, while the camera gets `value` whole: 0x83 stores a
  // factor of 3 and sends 0x83.
  g.digitalBin = factor == 0 ? 1 : factor;
  PublishLiveGeometry(g);
  PutSizeIfChanged(link, before);
  camera.put_Option(kOptionDigitalBinning, value);
  link.view.LoadLiveAreas();
  // Computed after the change, because the new digitalBin is part of the ratio.
  const LiveScaleRatio scale = LiveScaleFor(g);
  link.view.SetLayerResolutionFor(scale.numerator, scale.denominator);
  link.view.UpdateLiveLayout();
  link.view.UpdateLiveScale();
}

// Accepts quarter steps only and ignores other angles. It leaves out the scale updates that
// binning makes, as LiveScaleFor does not depend on the rotation.
void SetLiveRotation(const LiveGeometryLink& link, int32_t angle, bool force) {
  if (!IsOstrelWithCamera(link.source)) return;
  if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return;
  CameraCalls& camera = *link.source.camera;
  if (!force) {
    int32_t current = 0;
    if (camera.get_Option(kOptionRotation, &current) < 0 || current == angle) return;
  }
  LiveGeometry& g = link.geometry;
  const ShownSize before = Shown(g);
  link.view.ResetLiveViewState();
  g.rotation = angle;
  PublishLiveGeometry(g);
  PutSizeIfChanged(link, before);
  camera.put_Option(kOptionRotation, angle);
  link.view.LoadLiveAreas();
  link.view.UpdateLiveLayout();
}

// A factor below 1 never reaches the engine, and a refusal leaves record and view alone. Focus
// goes back to the view on every path.
void OnSetBinning(const LiveGeometryLink& link, int32_t x, int32_t y) {
  // The engine bins by one factor; the record keeps both for the scale.
  if (x >= 1 && y >= 1 && link.engine.PutBin(x) >= 0 && link.source.engine != nullptr) {
    LiveGeometry& g = link.geometry;
    link.view.CopyZoomToDrawContext();
    link.view.ResetLiveViewState();
    g.engineBinX = x;
    g.engineBinY = y;
    PublishLiveGeometry(g);
    link.view.LoadLiveAreas();
    const LiveScaleRatio scale = LiveScaleFor(g);
    link.view.SetLayerResolutionFor(scale.numerator, scale.denominator);
    link.view.UpdateLiveLayout();
    link.view.UpdateLiveScale();
    link.view.ReleaseDrawingDevice();
  }
  link.view.TakeFocus();
}

namespace {

void TakeStillSize(const LiveGeometryLink& link) {
  LiveGeometry& g = link.geometry;
  int32_t width = 0;
  int32_t height = 0;
  link.engine.StillSize(&width, &height);
  // An unchanged still size ends here, with no publishing and no scale update.
  if (width == g.stillWidth && height == g.stillHeight) return;
  g.stillWidth = width;
  g.stillHeight = height;
  // Set to 1 : 1 first, so a source without a readable still ratio does not keep the one of the
  // former size.
  g.stillRatioNum = 1;
  g.stillRatioDen = 1;
  CameraCalls* camera = link.source.camera;
  if (IsOstrelWithCamera(link.source) && camera->get_StillResolutionNumber() >= 1) {
    uint32_t index = 0;
    int32_t num = 0;
    int32_t den = 0;
    // Both reads must succeed before the locals are copied, so a half-read ratio does not get into
    // the record.
    if (camera->get_eStillSize(&index) >= 0 && camera->get_ResolutionRatio(index, &num, &den) >= 0) {
      g.stillRatioNum = num;
      g.stillRatioDen = den;
    }
  }
  PublishLiveGeometry(g);
  link.view.UpdateLiveScale();
}

// Brings the record in line after the engine has switched the live resolution. Ostrel values are
// read and published here, a Varnix source is reread by the view, and the drawing device is
// released for every kind.
void TakeLiveSize(const LiveGeometryLink& link) {
  const LiveSourceRef& s = link.source;
  if (IsOstrelWithCamera(s)) {
    uint32_t x = 0, y = 0, w = 0, h = 0;
    // A region of zero width or height counts as unreadable, and the engine's video size at the
    // origin is used instead.
    if (s.camera->get_Roi(&x, &y, &w, &h) >= 0 && w != 0 && h != 0) {
      SetLiveRoiValues(link.geometry, int32_t(w), int32_t(h), int32_t(x), int32_t(y));
    } else {
      int32_t vw = 0;
      int32_t vh = 0;
      link.engine.VideoSize(&vw, &vh);
      SetLiveRoiValues(link.geometry, vw, vh, 0, 0);
    }
    PublishLiveGeometry(link.geometry);
  } else if (s.kind == kSourceVarnix) {
    link.view.RereadVarnixCamera();
  }
  link.view.ReleaseDrawingDevice();
}

}  // namespace

// `still` equal to 1 takes over the still size; any other value takes over the live size. Focus
// returns to the view whether or not the change went through.
void OnSetResolution(const LiveGeometryLink& link, int32_t index, int32_t still) {
  const LiveSourceRef& s = link.source;
  const bool served = s.kind == kSourceOstrel || s.kind == kSourceVarnix || s.kind == kSourceCaptureDevice;
  bool proceed = served;
  if (proceed && still == 0 && IsOstrelWithCamera(s)) {
    uint32_t current = 0;
    // Skips a live index the camera already uses; a failed read lets the change go ahead. The
    // comparison is made in 64 bits so that an index of -1 cannot match 4294967295.
    proceed = !(s.camera->get_eSize(&current) >= 0 && int64_t(current) == index);
  }
  if (proceed && link.engine.PutEsize(index, still) >= 0 && s.engine != nullptr) {
    if (still == 1) {
      TakeStillSize(link);
    } else {
      TakeLiveSize(link);
    }
  }
  link.view.TakeFocus();
}

}  // namespace kestrix
