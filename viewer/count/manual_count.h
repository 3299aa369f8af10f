#pragma once
// Manual counting: the user's classes of counted objects, each with its marks in
// picture pixels, and the rules a click on the view applies to them. No widgets here:
// the dialog, the view and the exports all work on these lists.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/view_geometry.h"

namespace kestrix {

// Mark shapes, in the order of the class editor's list.
enum ManualMarkShape : uint8_t {
  kMarkSquare = 0,
  kMarkCircle = 1,
  kMarkTriangleUp = 2,
  kMarkTriangleDown = 3,
  kMarkTriangleRight = 4,
  kMarkTriangleLeft = 5,
  kMarkDiamond = 6,
};

inline constexpr int kManualSizeMin = 1, kManualSizeMax = 7;
inline constexpr int kManualShapeMax = kMarkDiamond;

struct ManualCountClass {
  QString name;               // may be empty: the list shows "ids_noname"
  uint32_t colour = 0x0000FF; // COLORREF 0x00BBGGRR of the marks and their numbers
  uint8_t size = 3;           // half-width of a mark at 96 DPI and 100 %, 1..7
  uint8_t shape = kMarkSquare;
  std::vector<ViewPoint> marks;  // picture pixels, y down, in the order placed
  friend bool operator==(const ManualCountClass&, const ManualCountClass&) = default;
};
using ManualCountList = std::vector<ManualCountClass>;

// What a stored or typed value becomes: sizes 1..7, shapes 0..6. A preset byte or a
// profile integer out of range would otherwise make huge marks and fonts.
uint8_t ClampManualSize(int64_t size);
uint8_t ClampManualShape(int64_t shape);

// The default colour of the class at `index`: the shared palette's entry, the last one
// from the 20th class on.
uint32_t ManualDefaultColour(size_t index);

// The sum of all classes' marks.
size_t ManualMarkTotal(const ManualCountList& classes);

// The erase radius of a class in device pixels: its size kept within 2..7, at `dpiX`.
int ManualEraseRadius(int size, int dpiX);

// Erase mode: `origin` is where picture pixel (0, 0) lies in client coordinates (the
// picture rectangle's corner minus the scroll position). From each class the earliest
// placed mark within its erase radius of `click` goes. Returns how many went.
int EraseManualMarks(ManualCountList& classes, ViewPoint click, ViewPoint origin, ZoomRatio zoom, int dpiX);

// Marking: the client point in picture pixels (integer division, as the view converts).
ViewPoint ManualClickToPixel(ViewPoint click, ViewPoint origin, ZoomRatio zoom);
// Appends `pixel` to the current class when that index is valid and the pixel lies
// inside width x height; false when nothing was added.
bool AddManualMark(ManualCountList& classes, int current, ViewPoint pixel, int width, int height);

// The definitions (name, colour, size, shape) of `classes` without their marks.
ManualCountList ManualDefinitions(const ManualCountList& classes);

// The process-wide definitions the dialog leaves behind when it lets go of a view:
// none until the first detach, then the definitions of the list it let go of.
bool HasDefaultManualCountClasses();
const ManualCountList& DefaultManualCountClasses();
void StoreDefaultManualCountClasses(const ManualCountList& classes);
// An empty list receives the default definitions, when there are any.
void FillFromDefaultManualCountClasses(ManualCountList& classes);
// Forgets the default definitions (a fresh program; for tests).
void ResetDefaultManualCountClasses();

// The manual class list an image view (by its address) owns while no dialog holds it:
// empty on first use, kept while the view lives; the view's end drops it.
ManualCountList& ViewManualCountClasses(const void* view);
void DropViewManualCountClasses(const void* view);

}  // namespace kestrix
