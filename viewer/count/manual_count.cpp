/*
 * Edits the marks of manually counted classes and keeps two stores: one default list of class
 * definitions and one list per view. Marks are held in picture pixels, so a click passes through
 * ManualClickToPixel before AddManualMark, whereas EraseManualMarks maps the marks to view
 * coordinates itself. The stores are plain statics without locking, so calls must not overlap
 * across threads.
 */
#include "manual_count.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "count_palette.h"
#include "screen_dpi.h"

namespace kestrix {

// Clamped while still 64 bits wide, since narrowing first would turn 256 into 0.
uint8_t ClampManualSize(int64_t size) { return uint8_t(std::clamp<int64_t>(size, kManualSizeMin, kManualSizeMax)); }

uint8_t ClampManualShape(int64_t shape) { return uint8_t(std::clamp<int64_t>(shape, 0, kManualShapeMax)); }

// Indexes past the palette's end repeat its last colour.
uint32_t ManualDefaultColour(size_t index) { return kCountPalette[std::min(index, kCountPalette.size() - 1)]; }

size_t ManualMarkTotal(const ManualCountList& classes) {
  size_t total = 0;
  for (const ManualCountClass& c : classes) total += c.marks.size();
  return total;
}

// Scaled from 96 dpi: size 6 at 144 dpi gives 9. Sizes outside 2 to 7 are clamped first.
int ManualEraseRadius(int size, int dpiX) { return MulDiv(std::clamp(size, 2, 7), dpiX, 96); }

// Removes at most one mark per class, the first hit in list order and not the nearest, so one
// click can erase marks of several classes.
int EraseManualMarks(ManualCountList& classes, ViewPoint click, ViewPoint origin, ZoomRatio zoom, int dpiX) {
  int erased = 0;
  for (ManualCountClass& c : classes) {
    const int64_t r = ManualEraseRadius(c.size, dpiX);
    const auto hit = std::find_if(c.marks.begin(), c.marks.end(), [&](ViewPoint m) {
      const int64_t dx = click.x - (origin.x + MulDiv(m.x, zoom.numerator, zoom.denominator));
      const int64_t dy = click.y - (origin.y + MulDiv(m.y, zoom.numerator, zoom.denominator));
      // Compares squares in 64 bits, with no root needed; a click exactly on the radius hits.
      return dx * dx + dy * dy <= r * r;
    });
    if (hit == c.marks.end()) continue;
    c.marks.erase(hit);
    ++erased;
  }
  return erased;
}

ViewPoint ManualClickToPixel(ViewPoint click, ViewPoint origin, ZoomRatio zoom) {
  // Multiplies before dividing to keep precision: at zoom 3:1 an offset of 8 gives pixel 2. The
  // numerator must not be 0.
  return {(click.x - origin.x) * zoom.denominator / zoom.numerator,
          (click.y - origin.y) * zoom.denominator / zoom.numerator};
}

bool AddManualMark(ManualCountList& classes, int current, ViewPoint pixel, int width, int height) {
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (current < 0 || size_t(current) >= classes.size()) return false;
  if (pixel.x < 0 || pixel.y < 0 || pixel.x >= width || pixel.y >= height) return false;
  classes[size_t(current)].marks.push_back(pixel);
  return true;
}

ManualCountList ManualDefinitions(const ManualCountList& classes) {
  ManualCountList out;
  out.reserve(classes.size());
  // The empty braces leave out the marks, so stored defaults carry definitions only.
  for (const ManualCountClass& c : classes) out.push_back({c.name, c.colour, c.size, c.shape, {}});
  return out;
}

namespace {

std::optional<ManualCountList>& Defaults() {
  static std::optional<ManualCountList> defaults;
  return defaults;
}

std::unordered_map<const void*, ManualCountList>& ViewLists() {
  static std::unordered_map<const void*, ManualCountList> lists;
  return lists;
}

}  // namespace

// True also for a stored empty list, which differs from nothing stored.
bool HasDefaultManualCountClasses() { return Defaults().has_value(); }

const ManualCountList& DefaultManualCountClasses() {
  static const ManualCountList none;
  return Defaults() ? *Defaults() : none;
}

void StoreDefaultManualCountClasses(const ManualCountList& classes) { Defaults() = ManualDefinitions(classes); }

void FillFromDefaultManualCountClasses(ManualCountList& classes) {
  // A list that already has classes is left alone, so its marks are not lost.
  if (classes.empty() && Defaults()) classes = *Defaults();
}

void ResetDefaultManualCountClasses() { Defaults().reset(); }

// Creates an empty list on first use. The pointer serves only as a key, and the reference stays
// valid until that view's entry is dropped.
ManualCountList& ViewManualCountClasses(const void* view) { return ViewLists()[view]; }

// Needed when a view goes away, or a later view at the same address would find the old list.
void DropViewManualCountClasses(const void* view) { ViewLists().erase(view); }

}  // namespace kestrix
