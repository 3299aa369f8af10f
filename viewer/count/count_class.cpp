/*
 * Gives a new class its starting values from the stored counting options and keeps one class list
 * for each view address in a process-wide map. A list comes into being with its first lookup and
 * ends with the drop, so a lookup after the drop starts an empty one. The assertions stop the
 * build if ColorCube and the library's record differ in the checked size or offsets.
 */
#include "count_class.h"

#include <cstddef>
#include <unordered_map>

#include "pixwork/pixwork.h"
#include "profile_store.h"

namespace kestrix {

// A class's cube list is handed to the library as its own array, not copied.
static_assert(sizeof(ColorCube) == sizeof(SegmColorCube) && offsetof(ColorCube, invert) == offsetof(SegmColorCube, invert) &&
              offsetof(ColorCube, range) + offsetof(ColorRange, bmax) == offsetof(SegmColorCube, bmax));

NewClassDefaults ReadNewClassDefaults(const ProfileStore* profile) {
  auto read = [profile](const char* value, int fallback) {
    return profile ? profile->GetProfileInt("CountOption", value, fallback) : fallback;
  };
  NewClassDefaults d;
  d.color = uint32_t(read("ocolor", 0x0000FF));
  d.options.labelColor = uint32_t(read("color", 0x00FF00));
  // Any stored number but 0 switches the limit on, so 7 becomes 1.
  d.options.enableArea = read("area", 1) != 0 ? 1 : 0;
  d.options.minArea = 10;
  d.options.minAreaText = QStringLiteral("10");
  d.options.maxArea = kNoUpperLimit;
  d.options.enablePerimeter = read("perimeter", 0) != 0 ? 1 : 0;
  d.options.minPerimeter = 0;
  d.options.maxPerimeter = kNoUpperLimit;
  return d;
}

namespace {

std::unordered_map<const void*, CountClassList>& ClassLists() {
  static std::unordered_map<const void*, CountClassList> lists;
  return lists;
}

}  // namespace

// The reference stays good while other views are added, since an unordered_map keeps its elements
// in place when it grows. Dropping this view ends it.
CountClassList& ViewCountClasses(const void* view) { return ClassLists()[view]; }

void DropViewCountClasses(const void* view) { ClassLists().erase(view); }

}  // namespace kestrix
