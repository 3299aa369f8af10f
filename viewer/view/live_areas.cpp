/*
 * Fills a live view's area rectangles from its camera, puts them back to defaults and draws them
 * with their labels over the picture. Loading picks a path by camera kind, reads what the camera
 * holds, falls back to a default where that is unusable, and stores the result in the view's area
 * set in the orientation shown. Drawing first decides which areas appear, with colour and label,
 * then asks again for each rectangle in view pixels. Both sides read the shared live geometry, so
 * it must describe the current video before areas are loaded, reset or drawn.
 */
#include "view/live_areas.h"

#include <cmath>

#include "foundation/screen_dpi.h"
#include "view/overlay_resources.h"
#include "view/scope_view.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr uint32_t kMonochromeModel = 0x10;
constexpr uint32_t kVarnixWhiteBalanceArea = 0x800;
// How long the mark of a chosen autofocus zone stays, counted from the set's afTime.
constexpr uint32_t kMarkMs = 3000;

// A camera-library camera counts only with its object, whereas a sibling-library one counts by
// kind alone; its entries are checked where they are called.
bool IsCameraObject(const LiveAreaCamera& c) { return (c.kind == 1 && c.camera != nullptr) || c.kind == 2; }
// Reads modelFlags, which are filled for camera-library models, so the answer means something only
// for kind 1.
bool IsColourLibraryCamera(const LiveAreaCamera& c) { return (c.modelFlags & kMonochromeModel) == 0; }

// Whether the camera answers an area kind (kinds 4 and 5 aside).
bool ServesArea(const LiveAreaCamera& c, int kind) {
  // Both library kinds answer the same five areas whatever their flags say. For engine devices the
  // area depends on the family, and a nonzero engineLevel stands for HIS. Black balance and
  // autofocus areas of an engine device fall through to false.
  if (IsCameraObject(c)) {
    return kind == kAreaAutoExposure || kind == kAreaWhiteBalance || kind == kAreaRoi ||
           kind == kAreaBlackBalance || kind == kAreaAutoFocus;
  }
  if (c.kind != 3) return false;
  if (kind == kAreaWhiteBalance) return c.family == 1 || c.family == 3 || c.engineLevel != 0;
  if (kind == kAreaAutoExposure) return c.family == 3;
  if (kind == kAreaRoi) return c.family == 3 || c.engineLevel != 0;
  return false;
}

AreaRect FromRect(const RECT& r) { return {float(r.left), float(r.top), float(r.right), float(r.bottom)}; }

AreaRect AreaShifted(const AreaRect& a, float dx, float dy) {
  return {a.left + dx, a.top + dy, a.right + dx, a.bottom + dy};
}

// Direction 0 turns from the camera's orientation to the one shown, 1 the other way. A camera
// without a map is shown as it is.
AreaRect AreaMapped(const LiveAreaCamera& c, const AreaRect& a, int direction) {
  return c.map ? c.map(a, direction) : a;
}

// Inside the region, a NaN counting as outside.
bool AreaInsideRegion(const AreaRect& a, const RECT& region) {
  // Edges lying on the region's border count as inside. Comparisons with a NaN are false, which is
  // why the test is written as "inside" and not as a negated "outside".
  return a.left >= float(region.left) && a.right <= float(region.right) && a.top >= float(region.top) &&
         a.bottom <= float(region.bottom);
}

// The middle fifth (0.4 .. 0.6) of a width x height picture.
AreaRect MiddleArea(int32_t width, int32_t height) {
  // For 320 x 240 this is 128,96,192,144.
  return {0.4f * float(width), 0.4f * float(height), 0.6f * float(width), 0.6f * float(height)};
}

// How each camera-library area is sent and read back.
struct LibraryArea {
  // Ties a kind to its send and its read-back so that loading and resetting share one table.
  // Autofocus is not in it: it reads back as position and size, and it needs the HasAutoFocus
  // check first.
  int kind;
  void (*send)(const LiveAreaCamera&, const LiveGeometry&, const AreaRect&);
  int32_t (AreaCameraCalls::*get)(RECT*);
};
// Gives SendWbArea the signature of the other sends. The flag is fixed to true because some
// cameras take the white-balance area only on release, and a reset or a load has no drag that
// would end.
void SendWbReleased(const LiveAreaCamera& c, const LiveGeometry& g, const AreaRect& a) { SendWbArea(c, g, a, true); }
constexpr LibraryArea kLibraryAreas[] = {
    {kAreaWhiteBalance, SendWbReleased, &AreaCameraCalls::get_AWBAuxRect},
    {kAreaBlackBalance, SendBbArea, &AreaCameraCalls::get_ABBAuxRect},
    {kAreaAutoExposure, SendAeArea, &AreaCameraCalls::get_AEAuxRect},
};

// The camera-library camera's region, full-sensor pixels; the video when it reports none.
RECT CameraRegion(const LiveAreaCamera& c, const LiveGeometry& g) {
  // An answer with an empty side is treated like a failed call, so the result is nonempty as long
  // as the video is. The camera object must not be null.
  uint32_t x = 0, y = 0, w = 0, h = 0;
  if (c.camera->get_Roi(&x, &y, &w, &h) >= 0 && w != 0 && h != 0) {
    return {int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h)};
  }
  return {0, 0, g.videoWidth, g.videoHeight};
}

// Turns position and size into edges. Nothing comes back when the call fails or the area is empty,
// and the caller then uses a default.
std::optional<AreaRect> ReadAfRoi(const LiveAreaCamera& c) {
  uint32_t x = 0, y = 0, w = 0, h = 0;
  if (c.camera->get_AFRoi(&x, &y, &w, &h) < 0 || w == 0 || h == 0) return std::nullopt;
  return AreaRect{float(x), float(y), float(x + w), float(y + h)};
}

// A camera-library area back to its default: sent, and what the camera then
// reports (full-sensor pixels).
AreaRect ResetRaw(const LiveAreaCamera& c, const LiveGeometry& g, int kind, const RECT& region) {
  // The default is worked out in sensor pixels but the sends expect a shown area, so offset and
  // orientation are taken off here and put on again in the send. A 1000 x 800 region at (200, 100)
  // gives 600,420,800,580, passed on as 400,320,600,480 when the region is on. The result is in
  // sensor pixels again, so callers still have to pass it through ToShown.
  AreaRect area = DefaultAreaIn(region);
  if (g.roiOn) area = AreaShifted(area, -float(g.roiX), -float(g.roiY));
  area = AreaMapped(c, area, 0);
  if (kind == kAreaAutoFocus) {
    SendAfArea(c, g, area);
    // What the camera reports wins, since it may have adjusted the area. If it reports nothing
    // usable, the rectangle that was sent is taken.
    return ReadAfRoi(c).value_or(FromRect(AreaForCamera(c, g, area)));
  }
  for (const LibraryArea& a : kLibraryAreas) {
    if (a.kind != kind) continue;
    a.send(c, g, area);
    RECT back{};
    // On a failed read the loop runs on, finds no other entry of this kind, and ends at the sent
    // rectangle below.
    if ((c.camera->*a.get)(&back) >= 0) return FromRect(back);
  }
  return FromRect(AreaForCamera(c, g, area));
}

// From full-sensor pixels to the view's: less the region's offset, turned as shown.
AreaRect ToShown(const LiveAreaCamera& c, const LiveGeometry& g, const AreaRect& raw) {
  // Undoes the send in reverse order: sending turns first and then adds the offset, so the offset
  // has to come off before the area is turned back.
  const AreaRect a = g.roiOn ? AreaShifted(raw, -float(g.roiX), -float(g.roiY)) : raw;
  return AreaMapped(c, a, 0);
}

// The size of the picture that the areas lie in: the region's while it is on, otherwise the whole
// video's, before any rotation.
int32_t AreaBaseWidth(const LiveGeometry& g) { return g.roiOn ? g.roiWidth : g.videoWidth; }
int32_t AreaBaseHeight(const LiveGeometry& g) { return g.roiOn ? g.roiHeight : g.videoHeight; }
// A quarter turn either way exchanges width and height; 180 does not.
bool AreaTurned(const LiveGeometry& g) { return g.rotation == 90 || g.rotation == 270; }

// Reads each area in sensor pixels, checks it against the camera's region in those same units, and
// converts to shown pixels only at the end. The region selection is not read but set to the whole
// picture.
void LoadLibraryAreas(const LiveAreaCamera& c, const LiveGeometry& g, LiveAreaSet& s) {
  const bool colour = IsColourLibraryCamera(c);
  const RECT region = CameraRegion(c, g);
  std::vector<int> kinds;
  for (const LibraryArea& a : kLibraryAreas) {
    // A monochrome model has no white-balance area. Skipping it also keeps ResetRaw from sending
    // one, and the set's old rectangle stays as it was.
    if (a.kind == kAreaWhiteBalance && !colour) continue;
    RECT r{};
    const bool read = (c.camera->*a.get)(&r) >= 0;
    const AreaRect raw = FromRect(r);
    // An area that can't be read or reaches outside the region, for example after the region
    // moved, is replaced by the default. ResetRaw also sends that default, so loading can change
    // the camera.
    s.rect[a.kind] = read && AreaInsideRegion(raw, region) ? raw : ResetRaw(c, g, a.kind, region);
    kinds.push_back(a.kind);
  }
  if (HasAutoFocus(c)) {
    const std::optional<AreaRect> af = ReadAfRoi(c);
    s.rect[kAreaAutoFocus] = af && AreaInsideRegion(*af, region) ? *af : ResetRaw(c, g, kAreaAutoFocus, region);
    kinds.push_back(kAreaAutoFocus);
  }
  // Only the kinds read above are converted. Converting another one would shift and turn a
  // rectangle that is already in shown pixels.
  for (int kind : kinds) s.rect[kind] = ToShown(c, g, s.rect[kind]);
  const float w = float(AreaBaseWidth(g));
  const float h = float(AreaBaseHeight(g));
  // The selection is in the shown orientation, so a 320 x 240 picture turned by 90 gives
  // 0,0,240,320.
  s.rect[kAreaRoi] = AreaTurned(g) ? AreaRect{0, 0, h, w} : AreaRect{0, 0, w, h};
}

// Four engine properties (left, right, top, bottom) as a rectangle.
std::optional<AreaRect> ReadEngineArea(int32_t (*get)(HVgrab, int32_t, int32_t*), HVgrab engine,
                                       const int32_t (&ids)[4]) {
  // The ids come as left, right, top, bottom, hence the crossed order of v[2] and v[1] in the
  // result. One failed read discards the whole area, so a rectangle is never mixed from read and
  // default edges.
  int32_t v[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (get(engine, ids[i], &v[i]) < 0) return std::nullopt;
  }
  return AreaRect{float(v[0]), float(v[2]), float(v[1]), float(v[3])};
}

// The limit itself is enough: 48 by 32 passes AtLeast(a, 48, 32).
bool AtLeast(const AreaRect& a, float width, float height) {
  return a.right - a.left >= width && a.bottom - a.top >= height;
}

// Loads by family. An FBS area that can't be used is replaced in the view only, while a SAM area
// is also sent to the device. For a HIS device just the region selection is set; its white-balance
// rectangle is left alone.
void LoadEngineAreas(const LiveAreaCamera& c, const LiveGeometry& g, LiveAreaSet& s) {
  const int32_t bw = AreaBaseWidth(g);
  const int32_t bh = AreaBaseHeight(g);
  // Set before the check for an engine, so the selection covers the picture even when no device is
  // open.
  s.rect[kAreaRoi] = {0, 0, float(bw), float(bh)};
  if (c.engine == nullptr) return;
  if (c.family == 1) {
    // The fallback goes in first and is overwritten only by an area that passes each check: at
    // least 48 by 32 and inside the video.
    s.rect[kAreaWhiteBalance] = MiddleArea(g.videoWidth, g.videoHeight);
    const std::optional<AreaRect> a = ReadEngineArea(vgrab_get_fbs, c.engine, {113, 114, 115, 116});
    if (a && AtLeast(*a, 48, 32) && a->left >= 0 && a->top >= 0 && a->right <= float(g.videoWidth) &&
        a->bottom <= float(g.videoHeight)) {
      s.rect[kAreaWhiteBalance] = AreaMapped(c, *a, 0);
    }
  } else if (c.family == 3) {
    struct SamArea {
      int kind;
      int32_t ids[4];
      void (*send)(const LiveAreaCamera&, const LiveGeometry&, const AreaRect&);
    };
    const SamArea areas[] = {{kAreaAutoExposure, {9, 11, 10, 12}, SendAeArea},
                             {kAreaWhiteBalance, {14, 16, 15, 17}, SendWbReleased}};
    const RECT base{g.roiX, g.roiY, g.roiX + bw, g.roiY + bh};
    // The device holds sensor pixels and the view counts from the region's corner, so a good area
    // is checked against the region and then shifted by its offset. A bad one is replaced by the
    // middle fifth and sent.
    for (const SamArea& a : areas) {
      const std::optional<AreaRect> r = ReadEngineArea(vgrab_get_sam, c.engine, a.ids);
      if (r && AtLeast(*r, 32, 32) && AreaInsideRegion(*r, base)) {
        s.rect[a.kind] = AreaShifted(*r, -float(g.roiX), -float(g.roiY));
      } else {
        s.rect[a.kind] = MiddleArea(bw, bh);
        a.send(c, g, s.rect[a.kind]);
      }
    }
  }
}

// The middle fifth stays unless all four values can be read and fit the video. The parameters are
// left, top, width and height, not four edges.
void LoadVarnixArea(const LiveAreaCamera& c, const LiveGeometry& g, LiveAreaSet& s) {
  s.rect[kAreaWhiteBalance] = MiddleArea(g.videoWidth, g.videoHeight);
  const VarnixAreaEntries& v = c.varnix;
  if (v.getPara == nullptr) return;
  int32_t p[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (v.getPara(v.device, 32 + i, &p[i]) < 0) return;
  }
  int32_t capWidth = 0, capHeight = 0;
  // The library counts in capture pixels, so the values are scaled to the video, the reverse of
  // the send. With a 640 x 480 capture and a 320 x 240 video, 20,20,100,100 becomes 10,10,50,50. A
  // capture side of 0 leaves the values unscaled, as it would be the divisor.
  if (v.getCapSize != nullptr && v.getCapSize(v.device, &capWidth, &capHeight) >= 0 && capWidth != 0 &&
      capHeight != 0 && (capWidth != g.videoWidth || capHeight != g.videoHeight)) {
    p[0] = MulDiv(p[0], g.videoWidth, capWidth);
    p[2] = MulDiv(p[2], g.videoWidth, capWidth);
    p[1] = MulDiv(p[1], g.videoHeight, capHeight);
    p[3] = MulDiv(p[3], g.videoHeight, capHeight);
  }
  // The sums are made in 64 bits, since two large values from the library could overflow an
  // int32_t and slip past the comparison.
  if (p[0] < 0 || p[1] < 0 || int64_t(p[0]) + p[2] > g.videoWidth || int64_t(p[1]) + p[3] > g.videoHeight) return;
  s.rect[kAreaWhiteBalance] = AreaMapped(c, {float(p[0]), float(p[1]), float(p[0] + p[2]), float(p[1] + p[3])}, 0);
}

// Works for camera-library cameras only and does nothing for the rest. The white-balance and
// autofocus checks keep a default from being sent to a model without that area. The view then
// holds what the camera reported back, converted for display.
void ResetOne(CScopeView& view, int kind) {
  const LiveAreaCamera c = view.AreaCamera();
  if (c.kind != 1 || c.camera == nullptr) return;
  if (kind == kAreaWhiteBalance && !IsColourLibraryCamera(c)) return;
  if (kind == kAreaAutoFocus && !HasAutoFocus(c)) return;
  const LiveGeometry& g = TheLiveGeometry();
  view.LiveAreas().rect[kind] = ToShown(c, g, ResetRaw(c, g, kind, CameraRegion(c, g)));
  view.viewport()->update();
}

QString OverlayText(const char* key) { return xlate_qstring(key); }

}  // namespace

// The smaller side decides, and a limit itself belongs to the next step: 63 gives 0.1, 64 gives
// 0.2. The area covers 1 - 2 * inset of each side, so it takes 0.8 of a tiny region and 0.2 of a
// large one and does not shrink to a few pixels.
float DefaultAreaInset(int32_t width, int32_t height) {
  if (width < 64 || height < 64) return 0.1f;
  if (width < 128 || height < 128) return 0.2f;
  if (width < 256 || height < 256) return 0.3f;
  return 0.4f;
}

// The inset is the same fraction on both axes, so the area keeps the region's shape. A 320 x 240
// region at the origin gets 0.3 because its height is under 256, which gives about 96,72,224,168.
AreaRect DefaultAreaIn(const RECT& region) {
  const float w = float(region.right - region.left);
  const float h = float(region.bottom - region.top);
  const float c = DefaultAreaInset(region.right - region.left, region.bottom - region.top);
  const float left = float(region.left) + c * w;
  const float top = float(region.top) + c * h;
  return {left, top, left + (1 - 2 * c) * w, top + (1 - 2 * c) * h};
}

// A kind 1 camera without its object, or a sibling library without the white-balance flag, loads
// nothing, and the set keeps its old values.
void LoadLiveAreas(const LiveAreaCamera& c, const LiveGeometry& g, LiveAreaSet& s) {
  if (c.kind == 1 && c.camera != nullptr) {
    LoadLibraryAreas(c, g, s);
  } else if (c.kind == 3) {
    LoadEngineAreas(c, g, s);
  } else if (c.kind == 2 && (c.varnixFlags & kVarnixWhiteBalanceArea) != 0) {
    LoadVarnixArea(c, g, s);
  }
  // Called last, because the region dialog shows the size of the selection that the loaders have
  // just set.
  if (g.roiSupported && c.showRoiSize) c.showRoiSize();
}

void LoadLiveAreas(CScopeView& view) {
  LoadLiveAreas(view.AreaCamera(), TheLiveGeometry(), view.LiveAreas());
  view.viewport()->update();
}

void ResetWbArea(CScopeView& view) { ResetOne(view, kAreaWhiteBalance); }
void ResetBbArea(CScopeView& view) { ResetOne(view, kAreaBlackBalance); }
void ResetAeArea(CScopeView& view) { ResetOne(view, kAreaAutoExposure); }
void ResetAfArea(CScopeView& view) { ResetOne(view, kAreaAutoFocus); }

// The areas are loaded again because the turn between camera and view has changed. For a device
// with an engineLevel that load leaves the white-balance rectangle as it was, so it is mirrored in
// place here: bit 0 of `which` means left to right, otherwise top to bottom.
void OnFlipChanged(CScopeView& view, int which) {
  LoadLiveAreas(view);
  const LiveAreaCamera c = view.AreaCamera();
  if (c.kind == 3 && c.engineLevel != 0) {
    const LiveGeometry& g = TheLiveGeometry();
    AreaRect& a = view.LiveAreas().rect[kAreaWhiteBalance];
    if ((which & 1) != 0) {
      // The new left edge is kept aside because a.right and a.left are both needed for the width.
      // In a 320 wide picture 10..110 becomes left 210 and right 210 + 100 = 310. The width loses
      // its fraction, the left edge does not.
      const float left = float(AreaBaseWidth(g)) - a.right;
      a.right = left + std::trunc(a.right - a.left);
      a.left = left;
    } else {
      const float top = float(AreaBaseHeight(g)) - a.bottom;
      a.bottom = top + std::trunc(a.bottom - a.top);
      a.top = top;
    }
  }
  view.viewport()->update();
}

// Starts the time for which DrawAfZone shows the zone mark. The zone itself is set elsewhere, and
// without one nothing is marked.
void MarkLiveAfStatus(CScopeView& view, uint32_t now) {
  view.LiveAreas().afTime = now;
  view.viewport()->update();
}

// The centre area is answered in any view and without a look at its shown flag, so callers that
// care must check the flag themselves. On false `out` is left untouched.
bool GetAreaRect(const CScopeView& view, int kind, AreaRect& out) {
  if (kind == kAreaCentre) {
    const std::array<float, 4>& a = view.DefaultArea();
    out = {a[0], a[1], a[2], a[3]};
    return true;
  }
  // Has to come before the shown flags are indexed, as `kind` is a plain int from the caller.
  if (kind < 0 || kind >= kAreaKindCount || kind == kAreaSelection) return false;
  if (view.Kind() != kVideoKind || !view.LiveAreas().shown[kind]) return false;
  if (!ServesArea(view.AreaCamera(), kind)) return false;
  out = view.LiveAreas().rect[kind];
  return true;
}

std::optional<RECT> GetAreaRectInView(const CScopeView& view, int kind) {
  AreaRect a;
  if (!GetAreaRect(view, kind, a)) return std::nullopt;
  const float corners[4] = {a.left, a.top, a.right, a.bottom};
  // The kind goes along because the centre area is in binned pixels and the others are not. A
  // still image has no live geometry and uses the view's own zoom.
  const AreaViewRect r = IsLiveKind(view.Kind())
                             ? LiveAreaRectToView(TheLiveGeometry(), kind, corners)
                             : ImageAreaRectToView(view.Zoom().numerator, view.Zoom().denominator, corners);
  return RECT{r.left, r.top, r.right, r.bottom};
}

// States 5 to 8 share one text. 0 and unknown states give null, which means that no status is
// shown.
const char* AfStateKey(uint32_t state) {
  switch (state) {
    case 1: return "ids_affocused";
    case 2: return "ids_afdefocus";
    case 3: return "ids_tooclose";
    case 4: return "ids_toofar";
    case 5:
    case 6:
    case 7:
    case 8: return "ids_affocusing";
    default: return nullptr;
  }
}

// Builds the label from up to three parts: the name, the camera's status, and the focus value with
// the luminance. The status needs a camera-library object whose mode word is 2 or 3; other cameras
// show the rest without it.
QString FormatAfLabel(const LiveAreaCamera& c, const LiveAreaSet& s) {
  const char* status = nullptr;
  uint32_t state[2] = {0, 0};
  if (c.kind == 1 && c.camera != nullptr && c.camera->get_AFState(state) >= 0 && (state[0] == 2 || state[0] == 3)) {
    status = AfStateKey(state[1]);
  }
  const QString label = OverlayText("ids_focus");
  // The focus sum is divided by the luminance, for example 120000 / 80 = 1500. A luminance of 0
  // means there are no values yet; it is also kept from being the divisor, and the label then
  // drops both numbers.
  const unsigned fv = s.luminance != 0 ? unsigned(s.focusSum / s.luminance) : 0;
  const unsigned lum = s.luminance;
  if (status != nullptr) {
    const QString text = OverlayText(status);
    if (lum != 0) return QString("%1: %2, FV = %3, Lum = %4").arg(label, text).arg(fv).arg(lum);
    return QString("%1: %2").arg(label, text);
  }
  if (lum != 0) return QString("%1: FV = %2, Lum = %3").arg(label).arg(fv).arg(lum);
  return label;
}

// Bit 0 adds the sum and bit 1 the deviation, always in that order behind the mean, so bits = 3
// shows all three.
QString GreyCalibrationText(const VgrabGreyResult& r, int bits) {
  QString text = OverlayText("ids_toolbargray") + " (" + OverlayText("ids_mean") + ": ";
  text += QString::number(r.mean, 'f', 1);
  if ((bits & 1) != 0) text += "; " + OverlayText("ids_sum") + ": " + QString::number(r.sum);
  if ((bits & 2) != 0) text += "; " + OverlayText("ids_sstd") + ": " + QString::number(r.deviation, 'f', 1);
  return text + ")";
}

// In a live view the engine measures its own frame; elsewhere the view's picture is measured here.
// A missing engine, an empty picture or a failed measurement gives no text, and the centre area is
// then not drawn.
std::optional<QString> FormatGreyCalibration(const CScopeView& view) {
  const std::array<float, 4>& a = view.DefaultArea();
  // The edges are cut to whole pixels towards zero, so 10.9 counts as 10.
  const VgrabRect area{int32_t(a[0]), int32_t(a[1]), int32_t(a[2]), int32_t(a[3])};
  VgrabGreyResult result;
  const ViewServices& services = view.Services();
  if (IsLiveKind(view.Kind())) {
    HVgrab engine = services.live.engine ? services.live.engine(&view) : nullptr;
    if (engine == nullptr || vgrab_get_greycalibration(engine, &result, &area) < 0) return std::nullopt;
  } else {
    const Dib& picture = view.Picture();
    if (picture.empty()) return std::nullopt;
    const int bits = picture.bitCount();
    const bool known = bits == 8 || bits == 24 || bits == 32 || bits == 30 || bits == 33 || bits == 36 ||
                       bits == 42 || bits == 48;
    if (!known) return std::nullopt;
    // Only an 8 bit picture has colours to look up. Deeper formats hold their values in the pixels
    // and pass null.
    const auto* palette = bits == 8 ? reinterpret_cast<const uint8_t*>(DibColours(picture)) : nullptr;
    if (vgrab_greycalibration(&result, DibGetBits(picture), bits, int32_t(picture.width()),
                              int32_t(picture.height()), &area, palette) < 0) {
      return std::nullopt;
    }
  }
  // Without the hook the bits are 0 and the text holds the mean alone.
  const int bits = services.liveAreas.greyCalibrationBits ? services.liveAreas.greyCalibrationBits() : 0;
  return GreyCalibrationText(result, bits);
}

// Collects what to draw in painting order, so a later entry lies over an earlier one. The colours
// and labels depend on the camera kind, while GetAreaRect decides whether an area is on at all.
std::vector<LiveAreaDrawing> LiveAreasToDraw(const CScopeView& view) {
  std::vector<LiveAreaDrawing> out;
  const LiveAreaCamera c = view.AreaCamera();
  const LiveGeometry& g = TheLiveGeometry();
  const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
  AreaRect unused;
  const auto add = [&](int kind, const QColor& colour, const QString& label) {
    if (GetAreaRect(view, kind, unused)) out.push_back({kind, colour, label});
  };
  if (c.kind == 1) {
    if (IsColourLibraryCamera(c)) add(kAreaWhiteBalance, red, OverlayText("ids_whitebalance"));
    add(kAreaBlackBalance, QColor(255, 0, 128), OverlayText("ids_blackbalance"));
    add(kAreaAutoExposure, green, OverlayText("ids_exposure"));
    // Not done through `add`, because the label asks the camera for its state and the hook for the
    // newest frame. Doing it inside the test spares both calls while the area is hidden.
    if (GetAreaRect(view, kAreaAutoFocus, unused)) {
      // The focus values are the newest frame's, read as the label is drawn.
      LiveAreaSet focus = view.LiveAreas();
      const auto& newest = view.Services().liveAreas.newestFocus;
      uint64_t sum = 0;
      uint32_t luminance = 0;
      if (newest && newest(&view, sum, luminance)) {
        focus.focusSum = sum;
        focus.luminance = luminance;
      }
      out.push_back({kAreaAutoFocus, blue, FormatAfLabel(c, focus)});
    }
  } else if (c.kind == 3 && (c.family == 1 || c.family == 3 || c.engineLevel != 0)) {
    add(kAreaWhiteBalance, red, OverlayText("ids_whitebalance"));
    if (c.family == 3) add(kAreaAutoExposure, green, OverlayText("ids_exposure"));
  } else if (c.kind == 2 && (c.varnixFlags & kVarnixWhiteBalanceArea) != 0) {
    add(kAreaWhiteBalance, red, QString());
  }
  AreaRect selection;
  if (g.roiSupported && GetAreaRect(view, kAreaRoi, selection)) {
    const auto& toSensor = view.Services().liveAreas.selectionToSensorRoi;
    // The size in the label is the one the sensor would use, when the hook can tell it. Otherwise
    // the selection is cut to whole pixels and rounded down to even numbers, so 101 becomes 100.
    const std::optional<RECT> sensor = toSensor ? toSensor(&view, selection) : std::nullopt;
    int32_t w = sensor ? sensor->right - sensor->left : (int32_t(selection.right - selection.left) & ~1);
    int32_t h = sensor ? sensor->bottom - sensor->top : (int32_t(selection.bottom - selection.top) & ~1);
    // The sides are exchanged before the binning, so the label follows the picture as it is turned
    // on the screen.
    if (AreaTurned(g)) std::swap(w, h);
    if (g.digitalBin > 1) {
      w = LiveBinDiv(g, w);
      h = LiveBinDiv(g, h);
    }
    out.push_back({kAreaRoi, blue,
                   QString("%1 (%2%3%4)")
                       .arg(OverlayText("ids_roi"))
                       .arg(unsigned(w))
                       .arg(OverlayText("ids_mul"))
                       .arg(unsigned(h))});
  }
  // The flag is tested here because GetAreaRect answers the centre area even when it is off.
  // Without a text the rectangle is left out as well.
  if (view.LiveAreas().shown[kAreaCentre]) {
    if (std::optional<QString> text = FormatGreyCalibration(view)) {
      out.push_back({kAreaCentre, QColor(255, 128, 128), *text});
    }
  }
  return out;
}

// Draws the outline, eight handles and the label. The area is first cut to the clip rectangle, so
// the handles of a partly hidden area sit on the visible part's edges.
void DrawLiveArea(QPainter& painter, const QRect& area, const QRect& clip, const QColor& colour,
                  const QString& label, int handleHalf) {
  // GDI-style edges: right and bottom exclusive.
  const int left = std::max(area.left(), clip.left());
  const int top = std::max(area.top(), clip.top());
  const int right = std::min(area.left() + area.width(), clip.left() + clip.width() - 1);
  const int bottom = std::min(area.top() + area.height(), clip.top() + clip.height() - 1);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour, 0));
  // A thin pen paints one pixel beyond the rectangle's width and height, and QRect built from two
  // points includes both. Subtracting 2 makes the last painted column right - 1: for 10 to 20 the
  // columns 10 to 19.
  if (right > left && bottom > top) painter.drawRect(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
  // The handles invert what lies under them.
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  const int s = handleHalf;
  const int xs[3] = {left, (left + right) / 2, right};
  const int ys[3] = {top, (top + bottom) / 2, bottom};
  // Index pairs into xs and ys, clockwise from the top left corner. The centre pair {1, 1} is
  // missing, as there is no handle there.
  const int at[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
  for (const auto& p : at) {
    // Four strips that meet without overlapping, so no pixel is inverted twice.
    const int x = xs[p[0]];
    const int y = ys[p[1]];
    // A half size of 3 gives a 7 pixel square: two strips of 7 across and two of 5 down between
    // them.
    const int side = 2 * s + 1;
    painter.fillRect(QRect(x - s, y - s, side, 1), Qt::white);
    painter.fillRect(QRect(x - s, y + s, side, 1), Qt::white);
    painter.fillRect(QRect(x - s, y - s + 1, 1, side - 2), Qt::white);
    painter.fillRect(QRect(x + s, y - s + 1, 1, side - 2), Qt::white);
  }
  // Must be set back before the text, which would otherwise invert the picture instead of showing
  // the area's colour.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!label.isEmpty() && top > 0) {
    painter.setPen(colour);
    painter.setFont(TheOverlayResources().standardFont);
    // The box ends at the area's top edge and reaches well past its right side, so the label of a
    // narrow area is not cut off. An area at the very top has no room above it and gets no label.
    painter.drawText(QRect(left, 0, right + ScaleX(512) - left, top),
                     Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, label);
  }
  painter.restore();
}

void DrawLiveAreas(QPainter& painter, const CScopeView& view, QPoint origin, const QRect& clip) {
  for (const LiveAreaDrawing& d : LiveAreasToDraw(view)) {
    const std::optional<RECT> r = GetAreaRectInView(view, d.kind);
    // The camera and the flags are asked again for each rectangle, so an area that is no longer
    // answered is skipped.
    if (!r) continue;
    const QRect area(r->left + origin.x(), r->top + origin.y(), r->right - r->left, r->bottom - r->top);
    DrawLiveArea(painter, area, clip, d.colour, d.label, ScaleX(3));
  }
}

// Outlines the zone chosen last for a short time after the autofocus was triggered. Nothing is
// drawn without a zone, for a camera without a zone grid, or when the grid is empty.
void DrawAfZone(QPainter& painter, const CScopeView& view, QPoint origin, uint32_t now) {
  const LiveAreaSet& s = view.LiveAreas();
  // The unsigned difference stays right when the tick counter wraps: now = 100 and afTime =
  // 0xFFFFFF00 give 356.
  if (s.afZone < 0 || now - s.afTime >= kMarkMs) return;
  const LiveAreaCamera c = view.AreaCamera();
  const bool grid = c.kind == 2 || c.kind == 1 || (c.kind == 3 && (c.engineLevel >= 40 || HasAutoFocus(c)));
  const auto& gridOf = view.Services().liveAreas.afZoneGrid;
  if (!grid || !gridOf) return;
  const auto [columns, rows] = gridOf(&view);
  // Both counts are divisors below, and the zone index is taken modulo the columns.
  if (columns <= 0 || rows <= 0) return;
  const LiveGeometry& g = TheLiveGeometry();
  // Whole-pixel zones: 100 / 3 gives 33, and the last pixel column lies outside the grid.
  const int zw = GetLiveWidth(g) / columns;
  const int zh = GetLiveHeight(g) / rows;
  // Zones count row by row, so zone 4 of 3 columns is column 1, row 1.
  const int column = s.afZone % columns;
  const int row = s.afZone / columns;
  const int left = MulDiv(column * zw, g.zoomView, g.zoomPicture) + origin.x();
  // The right edge is scaled from the next column's start rather than from a scaled width, so
  // neighbouring zones meet on the same pixel at any zoom.
  const int right = MulDiv((column + 1) * zw, g.zoomView, g.zoomPicture) + origin.x();
  const int top = MulDiv(row * zh, g.zoomView, g.zoomPicture) + origin.y();
  const int bottom = MulDiv((row + 1) * zh, g.zoomView, g.zoomPicture) + origin.y();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::red, 0));
  if (right > left + 1 && bottom > top + 1) painter.drawRect(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
  painter.setFont(TheOverlayResources().standardFont);
  const int span = ScaleX(512);
  // Above the zone, or inside it in the top row.
  const QString label = OverlayText("ids_farea");
  if (row == 0) {
    painter.drawText(QRect(left, top, span, span), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label);
  } else if (top > 0) {
    painter.drawText(QRect(left, 0, span, top), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, label);
  }
  painter.restore();
}

// Two numberings meet here. An engine device with an autofocus uses the states of AfStateKey,
// where 2 means out of focus; the others use the table below, where 2 means still focusing.
// Cameras without these flags or levels have no feedback text.
const char* AfFeedbackKey(const LiveAreaCamera& c, int state) {
  const bool engine = c.kind == 3 && (c.engineLevel >= 40 || HasAutoFocus(c));
  if (!(c.kind == 2 && (c.varnixFlags & 0x18100) != 0) && !engine) return nullptr;
  if (c.kind == 3 && HasAutoFocus(c)) return AfStateKey(uint32_t(state));
  static constexpr const char* kKeys[] = {nullptr, "ids_affocused", "ids_affocusing", "ids_afdefocus", "ids_up",
                                          "ids_down"};
  // The range check keeps a state from outside from indexing past the table; 0 has no text either.
  return state >= 1 && state <= 5 ? kKeys[state] : nullptr;
}

void DrawAfFeedback(QPainter& painter, const CScopeView& view, const QRect& client) {
  const auto& feedback = view.Services().liveAreas.afFeedback;
  // A missing hook counts as state 0, which has no text, so nothing is painted.
  const char* key = AfFeedbackKey(view.AreaCamera(), feedback ? feedback() : 0);
  if (key == nullptr) return;
  painter.save();
  painter.setPen(Qt::red);
  painter.setFont(TheOverlayResources().secondFont);
  const int margin = ScaleX(10);
  // The margin is taken from the top and the right only, because the text is aligned to that
  // corner.
  const QRect box(QPoint(client.left(), client.top() + margin), QPoint(client.right() - margin, client.bottom()));
  painter.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, OverlayText(key));
  painter.restore();
}

}  // namespace kestrix
