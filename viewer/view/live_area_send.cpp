/*
 * Turns pointer drags into changes of the live areas and sends the areas to the camera in the form
 * its kind takes. BeginLiveAreaDrag marks the grabbed handle and start point in the view's
 * LiveAreaSet, DragLiveArea steps the rectangle, and EndLiveAreaDrag clears the handles. The Apply
 * functions join the view's camera, the shared live geometry and the stored rectangle, and the
 * Send functions convert and dispatch them. Some cameras get areas during the drag, others just on
 * release. The centre area has its own drag and is stored in the view without being sent.
 */
#include "view/live_area_send.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/screen_dpi.h"
#include "view/scope_view.h"

namespace kestrix {

namespace {

// Slot numbers of the area operations in a camera object's table.
enum AreaSlot : int {
  // These must match the layout of the object's table, because CallAreaSlot cannot check them and
  // a wrong number would call a different function.
  kSlotPutAwb = 68,
  kSlotGetAwb = 69,
  kSlotPutAe = 70,
  kSlotGetAe = 71,
  kSlotGetRoi = 81,
  kSlotPutAbb = 102,
  kSlotGetAbb = 103,
  kSlotGetAfState = 179,
  kSlotPutAfRoi = 181,
  kSlotGetAfRoi = 188,
};

// The camera library's rectangle is four 32-bit integers, as RECT is.
static_assert(sizeof(RECT) == 4 * sizeof(int32_t));

// Calls slot `index` of a camera object: its first word points at the table, and
// every slot takes the object first.
template <typename... Args>
int32_t CallAreaSlot(void* object, int index, Args... args) {
  using Slot = int32_t (*)(void*, Args...);
  Slot* table = *static_cast<Slot**>(object);
  return table[index](object, args...);
}

// Truncation toward zero that a NaN or a huge value cannot make undefined.
int32_t TruncateArea(float v) {
  // Infinities also give 0; finite values are clamped first, so 3.7 gives 3 and -3.7 gives -3.
  if (!std::isfinite(v)) return 0;
  // Floats near here are 128 apart, so a limit written as 2147483647 would round up to 2^31 and
  // overflow the cast.
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  return int32_t(std::clamp(v, -kLimit, kLimit));
}

bool IsCameraLibrary(const LiveAreaCamera& c) { return c.kind == 1 && c.camera != nullptr; }
bool IsEngine(const LiveAreaCamera& c) { return c.kind == 3 && c.engine != nullptr; }
bool IsFbs(const LiveAreaCamera& c) { return c.kind == 3 && c.family == 1; }
bool IsSam(const LiveAreaCamera& c) { return c.kind == 3 && c.family == 3; }
// Does not look at the family, so it also holds for other families with a level. SendWbArea
// therefore tests the named families before it.
bool IsHisWithLevel(const LiveAreaCamera& c) { return c.kind == 3 && c.engineLevel != 0; }

// How an engine device family takes an area: its property call, the minimum
// size, and the properties of left, right (or width), top and bottom (or height).
struct EngineAreaProperties {
  int32_t (*put)(HVgrab, int32_t, int32_t);
  int32_t minWidth;
  // Stored in the order left, right, top, bottom, which is why the ids of kSamWhiteBalance and
  // kSamExposure are not ascending.
  int32_t ids[4];
  bool sizes;  // width and height instead of right and bottom
};
constexpr EngineAreaProperties kFbsWhiteBalance{vgrab_put_fbs, 48, {113, 114, 115, 116}, false};
constexpr EngineAreaProperties kSamWhiteBalance{vgrab_put_sam, 32, {14, 16, 15, 17}, false};
constexpr EngineAreaProperties kHisWhiteBalance{vgrab_put_his, 48, {6, 7, 8, 10}, true};
constexpr EngineAreaProperties kSamExposure{vgrab_put_sam, 32, {9, 11, 10, 12}, false};

// Sends an area that lies inside the video and has the family's minimum size.
void PutEngineArea(const LiveAreaCamera& c, const LiveGeometry& g, const RECT& r, const EngineAreaProperties& p) {
  const int32_t width = r.right - r.left;
  const int32_t height = r.bottom - r.top;
  // An unsuitable area is dropped whole, not clipped, and no property is touched. A right edge
  // equal to the video width is allowed, as right and bottom lie just past the area. For example,
  // 600 to 640 is 40 wide and fails a minimum of 48.
  if (r.left < 0 || r.top < 0 || width < p.minWidth || height < kMinimumAreaHeight || r.right > g.videoWidth ||
      r.bottom > g.videoHeight) {
    return;
  }
  // For the area 100,50 to 200,130 this gives 100, 100, 50, 80 when sizes are wanted and 100, 200,
  // 50, 130 otherwise.
  const int32_t values[4] = {r.left, p.sizes ? width : r.right, r.top, p.sizes ? height : r.bottom};
  for (int i = 0; i < 4; ++i) p.put(c.engine, p.ids[i], values[i]);
}

void PutVarnixWhiteBalance(const LiveAreaCamera& c, const LiveGeometry& g, RECT r) {
  const VarnixAreaEntries& v = c.varnix;
  if (v.putPara == nullptr) return;
  int32_t capWidth = 0;
  int32_t capHeight = 0;
  // Scales when the capture size is known and differs from the video size. The video sizes must
  // not be zero because they are the divisors; if the size cannot be read, the area goes out in
  // video pixels.
  if (v.getCapSize != nullptr && v.getCapSize(v.device, &capWidth, &capHeight) >= 0 && capWidth != 0 &&
      capHeight != 0 && (capWidth != g.videoWidth || capHeight != g.videoHeight) && g.videoWidth != 0 &&
      g.videoHeight != 0) {
    // With a capture width of 2000 and a video width of 1000, a left edge of 100 becomes 200.
    // MulDiv keeps a 64-bit product and rounds to the nearest integer.
    r.left = MulDiv(r.left, capWidth, g.videoWidth);
    r.right = MulDiv(r.right, capWidth, g.videoWidth);
    r.top = MulDiv(r.top, capHeight, g.videoHeight);
    r.bottom = MulDiv(r.bottom, capHeight, g.videoHeight);
  }
  // Here the order is left, top, width, height, for parameters 32 to 35, unlike the engine
  // properties.
  const int32_t values[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  for (int i = 0; i < 4; ++i) v.putPara(v.device, 32 + i, values[i]);
}

// Flipped edges count as empty too.
bool IsEmptyArea(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

AreaRect FromArray(const std::array<float, 4>& a) { return {a[0], a[1], a[2], a[3]}; }

// The first area with an active handle, in the order the drag tests them.
int ActiveAreaKind(const LiveAreaSet& s) {
  // The centre area is left out, as DragCentreArea moves it; DraggedLiveArea tests it separately.
  for (int kind : {kAreaWhiteBalance, kAreaBlackBalance, kAreaAutoExposure, kAreaAutoFocus, kAreaRoi}) {
    if (s.handle[kind] >= 0) return kind;
  }
  return -1;
}

// Sends one area of the view by kind.
void ApplyArea(CScopeView& view, int kind, bool released) {
  // The region of interest falls to the default and is not sent from here. The released flag
  // matters just to white balance.
  switch (kind) {
    case kAreaWhiteBalance: ApplyWbArea(view, released); break;
    case kAreaBlackBalance: ApplyBbArea(view); break;
    case kAreaAutoExposure: ApplyAeArea(view); break;
    case kAreaAutoFocus: ApplyAfArea(view); break;
    default: break;
  }
}

// Moves or resizes the area by (dx, dy) by its handle; true when it changed.
bool StepArea(const LiveAreaCamera& c, const LiveGeometry& g, int kind, int& handle, AreaRect& rect, float dx,
              float dy) {
  const AreaExtent extent = AreaEditExtent(true, false, 0, 0, g);
  const AreaRect before = rect;
  if (handle == kHandleInside) {
    MoveAreaRect(dx, dy, rect, extent);
  } else if (IsCameraLibrary(c) || kind == kAreaRoi) {
    // These areas may be pulled past their opposite edge, whereas the branch below holds a minimum
    // width. An autofocus area on other cameras can be moved but not resized.
    ResizeAreaRectFlip(dx, dy, handle, rect, extent);
  } else if (kind != kAreaAutoFocus) {
    // The 48 agrees with the minimum in kFbsWhiteBalance, below which PutEngineArea would drop the
    // area.
    const float minWidth = kind == kAreaBlackBalance ? 32.0f : (IsFbs(c) ? 48.0f : 32.0f);
    ResizeAreaRectMin(dx, dy, handle, rect, minWidth, extent);
  }
  // A step can leave the rectangle as it was, for instance when it already rests against the
  // border.
  return !(rect == before);
}

// The area sent when the button comes up where the last step left the pointer.
void ReleaseWithoutMove(CScopeView& view, const LiveAreaCamera& c, const LiveAreaSet& s) {
  // The cameras chosen here did not get the area during the drag, so a release without a further
  // step must send it now. The flag is the one SendWbArea also demands.
  const bool varnixWhiteBalance = c.kind == 2 && (c.varnixFlags & 0x800) != 0;
  if (IsHisWithLevel(c) || (varnixWhiteBalance && s.handle[kAreaWhiteBalance] >= 0)) {
    ApplyWbArea(view, true);
  } else if (IsSam(c) && s.handle[kAreaAutoExposure] >= 0) {
    ApplyAeArea(view);
  } else if (HasAutoFocus(c) && s.handle[kAreaAutoFocus] >= 0) {
    ApplyAfArea(view);
  }
}

}  // namespace

// The camera object's area slots.

int32_t IcamAreaCalls::put_AWBAuxRect(const RECT& rect) { return CallAreaSlot(handle_, kSlotPutAwb, &rect); }
int32_t IcamAreaCalls::get_AWBAuxRect(RECT* rect) { return CallAreaSlot(handle_, kSlotGetAwb, rect); }
int32_t IcamAreaCalls::put_ABBAuxRect(const RECT& rect) { return CallAreaSlot(handle_, kSlotPutAbb, &rect); }
int32_t IcamAreaCalls::get_ABBAuxRect(RECT* rect) { return CallAreaSlot(handle_, kSlotGetAbb, rect); }
int32_t IcamAreaCalls::put_AEAuxRect(const RECT& rect) { return CallAreaSlot(handle_, kSlotPutAe, &rect); }
int32_t IcamAreaCalls::get_AEAuxRect(RECT* rect) { return CallAreaSlot(handle_, kSlotGetAe, rect); }
int32_t IcamAreaCalls::put_AFRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  return CallAreaSlot(handle_, kSlotPutAfRoi, x, y, width, height);
}
int32_t IcamAreaCalls::get_AFRoi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) {
  return CallAreaSlot(handle_, kSlotGetAfRoi, x, y, width, height);
}
int32_t IcamAreaCalls::get_AFState(uint32_t state[2]) {
  return CallAreaSlot(handle_, kSlotGetAfState, static_cast<void*>(state));
}
int32_t IcamAreaCalls::get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) {
  return CallAreaSlot(handle_, kSlotGetRoi, x, y, width, height);
}

bool HasAutoFocus(const LiveAreaCamera& c) {
  // The engine pointer is required for every kind, including kind 1, which needs its camera object
  // as well.
  if (c.engine == nullptr) return false;
  switch (c.kind) {
    case 1: return c.camera != nullptr && (c.modelFlags & 0x800000) != 0;
    case 2: return (c.varnixFlags & 0x10000) != 0;
    case 3: return c.engineLevel >= 80;
    default: return false;
  }
}

LiveAreaCamera CScopeView::AreaCamera() const {
  // The hook is asked on each call, so a camera change is seen by the next drag step.
  const auto& hook = services().liveAreas.camera;
  return hook ? hook(this) : LiveAreaCamera{};
}

RECT AreaForCamera(const LiveAreaCamera& c, const LiveGeometry& g, const AreaRect& area) {
  const AreaRect m = c.map ? c.map(area, 1) : area;
  // The order matters: the area is mapped first, then cut to whole pixels, then shifted by the
  // region's origin. With no map and roiX 100, a span of 10.7 to 50.2 becomes 10 to 50 and then
  // 110 to 150.
  RECT r{TruncateArea(m.left), TruncateArea(m.top), TruncateArea(m.right), TruncateArea(m.bottom)};
  if (g.roiOn) {
    r.left += g.roiX;
    r.right += g.roiX;
    r.top += g.roiY;
    r.bottom += g.roiY;
  }
  return r;
}

void SendWbArea(const LiveAreaCamera& c, const LiveGeometry& g, const AreaRect& area, bool released) {
  const RECT r = AreaForCamera(c, g, area);
  if (IsCameraLibrary(c)) {
    c.camera->put_AWBAuxRect(r);
  } else if (c.kind == 2) {
    // Nothing is sent while the button is down, so a drag costs this camera one set of parameter
    // calls.
    if ((c.varnixFlags & 0x800) != 0 && released) PutVarnixWhiteBalance(c, g, r);
  } else if (IsEngine(c)) {
    if (IsFbs(c)) {
      PutEngineArea(c, g, r, kFbsWhiteBalance);
    } else if (IsSam(c)) {
      PutEngineArea(c, g, r, kSamWhiteBalance);
    } else if (IsHisWithLevel(c)) {
      PutEngineArea(c, g, r, kHisWhiteBalance);
    }
    // Runs after the area calls, so gains are read with the new area in place; it also runs when
    // PutEngineArea dropped the area.
    if ((c.familyFlags & 0x10) != 0 && c.rereadWbGains) c.rereadWbGains();
  }
}

void SendBbArea(const LiveAreaCamera& c, const LiveGeometry& g, const AreaRect& area) {
  // Other kinds of camera ignore the black balance area.
  if (IsCameraLibrary(c)) c.camera->put_ABBAuxRect(AreaForCamera(c, g, area));
}

void SendAeArea(const LiveAreaCamera& c, const LiveGeometry& g, const AreaRect& area) {
  const RECT r = AreaForCamera(c, g, area);
  if (IsEngine(c) && IsSam(c)) {
    PutEngineArea(c, g, r, kSamExposure);
  } else if (IsCameraLibrary(c) && !IsEmptyArea(r)) {
    // An empty rectangle is skipped and the camera keeps the area it had.
    c.camera->put_AEAuxRect(r);
  }
}

void SendAfArea(const LiveAreaCamera& c, const LiveGeometry& g, const AreaRect& area) {
  const RECT r = AreaForCamera(c, g, area);
  if (IsCameraLibrary(c) && !IsEmptyArea(r)) {
    // The slot takes position and size, so {10, 20, 40, 60} is sent as 10, 20, 30, 40. The
    // emptiness test above keeps the unsigned sizes from wrapping round.
    c.camera->put_AFRoi(uint32_t(r.left), uint32_t(r.top), uint32_t(r.right - r.left), uint32_t(r.bottom - r.top));
  }
}

void ApplyWbArea(CScopeView& view, bool released) {
  SendWbArea(view.AreaCamera(), TheLiveGeometry(), view.LiveAreas().rect[kAreaWhiteBalance], released);
}
void ApplyBbArea(CScopeView& view) {
  SendBbArea(view.AreaCamera(), TheLiveGeometry(), view.LiveAreas().rect[kAreaBlackBalance]);
}
void ApplyAeArea(CScopeView& view) {
  SendAeArea(view.AreaCamera(), TheLiveGeometry(), view.LiveAreas().rect[kAreaAutoExposure]);
}
void ApplyAfArea(CScopeView& view) {
  SendAfArea(view.AreaCamera(), TheLiveGeometry(), view.LiveAreas().rect[kAreaAutoFocus]);
}

void BeginLiveAreaDrag(CScopeView& view, int kind, int handle, ViewPoint start) {
  LiveAreaSet& s = view.LiveAreas();
  // Clearing first leaves at most one handle active, on which ActiveAreaKind relies. A selection
  // or an unknown kind activates none, and later drags then just follow the pointer.
  s.handle.fill(kHandleNone);
  if (kind >= 0 && kind < kAreaKindCount && kind != kAreaSelection) s.handle[kind] = handle;
  s.last = start;
}

int DraggedLiveArea(const CScopeView& view) {
  const LiveAreaSet& s = view.LiveAreas();
  return s.handle[kAreaCentre] >= 0 ? int(kAreaCentre) : ActiveAreaKind(s);
}

void EndLiveAreaDrag(CScopeView& view) { view.LiveAreas().handle.fill(kHandleNone); }

void DragLiveArea(CScopeView& view, ViewPoint p, bool released) {
  LiveAreaSet& s = view.LiveAreas();
  const LiveAreaCamera c = view.AreaCamera();
  // An unmoved pointer changes no rectangle, but a release must still reach cameras that wait for
  // it.
  if (p == s.last) {
    if (released) ReleaseWithoutMove(view, c, s);
    return;
  }
  const ViewPoint before = s.last;
  // Recorded before the checks below, so a step they reject is not added to the next one.
  s.last = p;
  const LiveGeometry& g = TheLiveGeometry();
  const int kind = ActiveAreaKind(s);
  if (kind < 0 || g.zoomView <= 0) return;
  // Converts view pixels to picture pixels. With zoomPicture 2, zoomView 1 and digitalBin 2 the
  // scale is 4, so a move of 5 pixels gives 20. A bin of 0 counts as 1, or the area would never
  // move.
  const float scale = float(g.zoomPicture) * float(std::max(1, g.digitalBin)) / float(g.zoomView);
  const float dx = float(p.x - before.x) * scale;
  const float dy = float(p.y - before.y) * scale;
  if (std::fabs(dx) < 0.01f && std::fabs(dy) < 0.01f) return;

  // The step is taken on release as well, so the area sent then includes the last movement.
  const bool changed = StepArea(c, g, kind, s.handle[kind], s.rect[kind], dx, dy);
  if (!released) {
    switch (kind) {
      case kAreaWhiteBalance:
        // Cameras with an engine level get the balance areas on release instead of at each step.
        if (c.engineLevel == 0) ApplyWbArea(view, false);
        break;
      case kAreaBlackBalance:
        if (c.engineLevel == 0) ApplyBbArea(view);
        break;
      case kAreaAutoExposure:
        if (!IsSam(c)) ApplyAeArea(view);
        break;
      case kAreaRoi:
        // Shows the size while the region is being resized; moving it leaves the size unchanged.
        if (changed && s.handle[kind] != kHandleInside && c.showRoiSize) c.showRoiSize();
        break;
      default: break;
    }
  } else if (kind != kAreaAutoFocus) {
    // Autofocus is left out here and goes out through ReleaseWithoutMove.
    ApplyArea(view, kind, true);
  }
  view.viewport()->update();
}

void DragCentreArea(CScopeView& view, ViewPoint p) {
  LiveAreaSet& s = view.LiveAreas();
  int& handle = s.handle[kAreaCentre];
  // Needs the handle and start point set by BeginLiveAreaDrag. Unlike DragLiveArea, it does
  // nothing at an unchanged point even on release, since there is no camera to tell.
  if (handle < 0 || p == s.last) return;
  const ZoomRatio zoom = view.Zoom();
  if (zoom.numerator <= 0) return;
  // The inverse of the view zoom: at 1/2, a move of 10 view pixels is 20 picture pixels. The
  // numerator was tested above because it divides here.
  const float dx = float(p.x - s.last.x) * float(zoom.denominator) / float(zoom.numerator);
  const float dy = float(p.y - s.last.y) * float(zoom.denominator) / float(zoom.numerator);
  s.last = p;
  if (std::fabs(dx) < 0.01f && std::fabs(dy) < 0.01f) return;
  const bool live = IsLiveKind(view.Kind());
  const Dib& picture = view.Picture();
  // An empty picture passes zero sizes to the extent instead of being asked for its dimensions.
  const int width = picture.empty() ? 0 : int(picture.width());
  const int height = picture.empty() ? 0 : int(picture.height());
  const AreaExtent extent = AreaEditExtent(live, true, width, height, TheLiveGeometry());
  std::array<float, 4>& area = view.CentreArea();
  AreaRect rect = FromArray(area);
  if (handle == kHandleInside) {
    MoveAreaRect(dx, dy, rect, extent);
  } else {
    ResizeAreaRectFlip(dx, dy, handle, rect, extent);
  }
  // The rectangle was a working copy, so the view's array changes just here.
  area = {rect.left, rect.top, rect.right, rect.bottom};
  view.viewport()->update();
}

int AfZoneFromPoint(ViewPoint p, int columns, int rows, int liveWidth, int liveHeight) {
  // Without a grid, or with zones smaller than one pixel, there is no zone to name and the answer
  // is -1.
  if (columns <= 0 || rows <= 0) return -1;
  const int zoneWidth = liveWidth / columns;
  const int zoneHeight = liveHeight / rows;
  if (zoneWidth <= 0 || zoneHeight <= 0) return -1;
  const auto cell = [](int v, int size, int count) {
    // Points outside the grid go to the nearest outer zone. This also covers pixels left over by
    // the integer division: at width 1003 with 5 columns a zone is 200 wide, and x = 1002 gives
    // 5.01, clamped to column 4.
    const double q = std::clamp(double(v) / double(size), 0.0, double(count - 1));
    return int(q);
  };
  // Zones are numbered row by row from 0. On 1000 by 600 with 5 columns and 3 rows, the point
  // 450,250 lies in column 2 and row 1, giving 2 + 5 * 1 = 7.
  return cell(p.x, zoneWidth, columns) + columns * cell(p.y, zoneHeight, rows);
}

}  // namespace kestrix
