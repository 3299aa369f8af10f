#pragma once
// One class of the automatic counting: which pixels belong to it (its method and
// parameters), how its objects are drawn and which objects are kept. A view owns an
// ordered list of these; the dialogs edit it in place and hand it to the processing
// library as packed records.

#include <QString>

#include <cstdint>
#include <limits>
#include <vector>

class ProfileStore;

namespace kestrix {

// No upper limit on an area or perimeter: the largest single-precision value.
inline constexpr double kNoUpperLimit = double(std::numeric_limits<float>::max());

enum SegmMethod : int32_t {
  MethodRgbHistogram = 0,
  MethodHsvHistogram = 1,
  MethodColorCube = 2,
  MethodWatershed = 3,
  MethodOtsuDark = 4,
  MethodOtsuBright = 5,
};

// Lower and upper bounds of the three channels (red, green, blue; for the HSV
// histogram V, S, H in the same places).
struct ColorRange {
  int32_t rmin = 0, rmax = 0, gmin = 0, gmax = 0, bmin = 0, bmax = 0;
  friend bool operator==(const ColorRange&, const ColorRange&) = default;
};

// One cube of the colour-cube method; the list is handed over packed, 28 bytes each.
struct ColorCube {
  ColorRange range;
  int32_t invert = 0;  // 0 include, 1 exclude
  friend bool operator==(const ColorCube&, const ColorCube&) = default;
};
static_assert(sizeof(ColorCube) == 28, "the cube list is handed over as packed records");

struct SegmParam {
  int32_t enable = 1;  // 0: unchecked by the user, the class takes no pixel
  int32_t method = MethodRgbHistogram;
  ColorRange range;
  std::vector<ColorCube> cubes;  // empty for every method but the colour cube
  friend bool operator==(const SegmParam&, const SegmParam&) = default;
};

// Label colour and the area and perimeter limits of a class. A limit pair not in
// force has empty texts, minimum 0 and maximum kNoUpperLimit; the minimum may exceed
// the maximum (the pair is put in order when handed over).
struct CountOptions {
  uint32_t labelColor = 0;
  int32_t enableArea = 0;
  double minArea = 0;
  double maxArea = kNoUpperLimit;
  QString minAreaText, maxAreaText;
  int32_t enablePerimeter = 0;
  double minPerimeter = 0;
  double maxPerimeter = kNoUpperLimit;
  QString minPerimeterText, maxPerimeterText;
  friend bool operator==(const CountOptions&, const CountOptions&) = default;
};

struct CountClass {
  QString name;               // stored under "category"
  uint32_t color = 0x0000FF;  // COLORREF of the class's objects
  SegmParam param;
  CountOptions extra;
  friend bool operator==(const CountClass&, const CountClass&) = default;
};

// What every dialog that creates a class starts it with: the class colour from
// "CountOption" "ocolor" and the options from "color", "area" and "perimeter", the
// area limited from 10 upwards.
struct NewClassDefaults {
  uint32_t color = 0x0000FF;
  CountOptions options;
};
NewClassDefaults ReadNewClassDefaults(const ProfileStore* profile);

// The class list of an image view (by its address): made empty on first use, kept
// while the view lives, whoever edits or reads it; the view's end drops it.
using CountClassList = std::vector<CountClass>;
CountClassList& ViewCountClasses(const void* view);
void DropViewCountClasses(const void* view);

}  // namespace kestrix
