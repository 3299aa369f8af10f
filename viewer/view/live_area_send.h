#pragma once
// The rectangles a live view lays over the camera's picture (white balance,
// black balance, auto exposure, autofocus, the region selection) and the centre
// area of the grey read-out: dragging them with the mouse and sending a moved
// area to the camera. The mouse decides which area it grabbed (hit tests of
// area_edit over GetAreaRectInView), starts the drag and hands every move and
// the release to DragLiveArea or DragCentreArea.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "imaging/dib.h"
#include "view/area_edit.h"
#include "view/live_geometry.h"
#include "view/view_geometry.h"
#include "vgrab/vgrab.h"

namespace kestrix {

class CScopeView;

// Area kinds.
enum LiveAreaKind : int {
  kAreaAutoExposure = 0,
  kAreaWhiteBalance = 1,
  kAreaRoi = 2,
  kAreaBlackBalance = 3,
  kAreaCentre = 4,
  kAreaSelection = 5,  // the mouse's image selection; never answered here
  kAreaAutoFocus = 6,
};
inline constexpr int kAreaKindCount = 7;

// What a view holds of its areas. Kinds 0, 1, 2, 3 and 6 are in live picture
// pixels before digital binning, in the orientation shown; the centre area is
// the view's default area (binned pixels) and not kept here.
struct LiveAreaSet {
  std::array<AreaRect, kAreaKindCount> rect{};
  // Shown flags (the camera dialogs set them); kind 4: the grey read-out is on.
  std::array<bool, kAreaKindCount> shown{};
  // The handle being dragged per kind (kind 4: the centre area); -1 none.
  std::array<int, kAreaKindCount> handle{-1, -1, -1, -1, -1, -1, -1};
  // Document point of the last drag step.
  ViewPoint last{};
  // The autofocus zone chosen last (-1 none) and the tick of the last
  // autofocus trigger (a zone click or a "Once" button).
  int afZone = -1;
  uint32_t afTime = 0;
  // The newest frame's focus value sum and luminance, for the autofocus label.
  uint64_t focusSum = 0;
  uint32_t luminance = 0;
};

// The area operations of a camera-library camera object (HRESULTs; rectangles
// left, top, right, bottom in full-sensor pixels).
class AreaCameraCalls {
 public:
  virtual ~AreaCameraCalls() = default;
  virtual int32_t put_AWBAuxRect(const RECT& rect) = 0;
  virtual int32_t get_AWBAuxRect(RECT* rect) = 0;
  virtual int32_t put_ABBAuxRect(const RECT& rect) = 0;
  virtual int32_t get_ABBAuxRect(RECT* rect) = 0;
  virtual int32_t put_AEAuxRect(const RECT& rect) = 0;
  virtual int32_t get_AEAuxRect(RECT* rect) = 0;
  virtual int32_t put_AFRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
  virtual int32_t get_AFRoi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) = 0;
  // Two words: the autofocus mode and its state.
  virtual int32_t get_AFState(uint32_t state[2]) = 0;
  virtual int32_t get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) = 0;
};

// The same operations on a real camera object (the pointer the engine hands out).
class IcamAreaCalls final : public AreaCameraCalls {
 public:
  explicit IcamAreaCalls(void* handle) : handle_(handle) {}
  int32_t put_AWBAuxRect(const RECT& rect) override;
  int32_t get_AWBAuxRect(RECT* rect) override;
  int32_t put_ABBAuxRect(const RECT& rect) override;
  int32_t get_ABBAuxRect(RECT* rect) override;
  int32_t put_AEAuxRect(const RECT& rect) override;
  int32_t get_AEAuxRect(RECT* rect) override;
  int32_t put_AFRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
  int32_t get_AFRoi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) override;
  int32_t get_AFState(uint32_t state[2]) override;
  int32_t get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) override;

 private:
  void* handle_;
};

// Entry points of the bound sibling library on the frame's device; a null
// entry leaves its call out.
struct VarnixAreaEntries {
  void* device = nullptr;
  int32_t (*getPara)(void* device, int32_t id, int32_t* value) = nullptr;
  int32_t (*putPara)(void* device, int32_t id, int32_t value) = nullptr;
  int32_t (*getCapSize)(void* device, int32_t* width, int32_t* height) = nullptr;
};

// The entries from the shell's binding of the sibling library (anything with
// `void* Entry(const char* name)`); a name it lacks stays null.
template <class Binding>
VarnixAreaEntries VarnixAreaEntriesOf(const Binding& binding, void* device) {
  VarnixAreaEntries e;
  e.device = device;
  e.getPara = reinterpret_cast<decltype(e.getPara)>(binding.Entry("get_Para"));
  e.putPara = reinterpret_cast<decltype(e.putPara)>(binding.Entry("put_Para"));
  e.getCapSize = reinterpret_cast<decltype(e.getCapSize)>(binding.Entry("get_CapSize"));
  return e;
}

// The camera a live view's areas go to.
struct LiveAreaCamera {
  uint32_t kind = 0;          // 1 camera library, 2 sibling library, 3 engine device; 0 none
  uint32_t family = 0;        // engine devices: 1 FBS, 2 HIS, 3 SAM
  uint8_t engineLevel = 0;    // HIS devices' level; 0 none
  uint32_t familyFlags = 0;   // engine devices: 0x10 the panel re-reads white-balance gains
  uint32_t modelFlags = 0;    // camera library: 0x10 monochrome, 0x800000 autofocus lens
  uint32_t varnixFlags = 0;   // sibling library: 0x800 white-balance area, 0x10000 autofocus
  HVgrab engine = nullptr;
  AreaCameraCalls* camera = nullptr;  // camera library
  VarnixAreaEntries varnix{};
  // Turns a rectangle between the shown orientation and the camera's (direction 1)
  // or back (direction 0) by the camera's current flips and rotation; empty: as is.
  std::function<AreaRect(const AreaRect&, int direction)> map{};
  // The camera panel: its engine white-balance dialog reads the gains again; its
  // region dialog shows the selected size.
  std::function<void()> rereadWbGains{};
  std::function<void()> showRoiSize{};
};

// A camera with an autofocus: a camera-library model with the lens flag, a
// sibling-library device with its flag, an engine device of HIS level 80 or
// more; never without an engine handle.
bool HasAutoFocus(const LiveAreaCamera& camera);

// The shown rectangle of a kind: kind 4 in any view, the others only in a video
// view while shown and served by the camera. False otherwise.
bool GetAreaRect(const CScopeView& view, int kind, AreaRect& out);
// The same in view pixels of the picture at its zoom, relative to the picture's origin.
std::optional<RECT> GetAreaRectInView(const CScopeView& view, int kind);

// Starts dragging `kind` (kind 4: the centre area) by `handle` from the document
// point `start`.
void BeginLiveAreaDrag(CScopeView& view, int kind, int handle, ViewPoint start);
// The area being dragged, -1 none.
int DraggedLiveArea(const CScopeView& view);
// One step of an area drag: every move with `released` false, the button-up
// with true (a lost capture does not come here). The handle may change over
// after a crossing; the mouse reads it back for the cursor.
void DragLiveArea(CScopeView& view, ViewPoint pointer, bool released);
// One step of a centre-area drag.
void DragCentreArea(CScopeView& view, ViewPoint pointer);
// Clears every area handle.
void EndLiveAreaDrag(CScopeView& view);

// Send one area of the view to its camera (through the view's camera hook).
void ApplyWbArea(CScopeView& view, bool released);
void ApplyBbArea(CScopeView& view);
void ApplyAeArea(CScopeView& view);
void ApplyAfArea(CScopeView& view);

// The same over a camera and an area directly. The area is turned into the
// camera's orientation, truncated, and moved by the region's offset when the
// region is on; engine devices take only areas inside the video and at least
// their minimum size. Results are not looked at.
RECT AreaForCamera(const LiveAreaCamera& camera, const LiveGeometry& g, const AreaRect& area);
void SendWbArea(const LiveAreaCamera& camera, const LiveGeometry& g, const AreaRect& area, bool released);
void SendBbArea(const LiveAreaCamera& camera, const LiveGeometry& g, const AreaRect& area);
void SendAeArea(const LiveAreaCamera& camera, const LiveGeometry& g, const AreaRect& area);
void SendAfArea(const LiveAreaCamera& camera, const LiveGeometry& g, const AreaRect& area);

// The autofocus zone under a live picture point; -1 for an empty grid. Column
// and row are clamped to the grid.
int AfZoneFromPoint(ViewPoint livePoint, int columns, int rows, int liveWidth, int liveHeight);

}  // namespace kestrix
