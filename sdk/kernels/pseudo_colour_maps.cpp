/*
 * Holds the built-in maps as float control points, one array per channel. A single store is built
 * on the first request: formulas, small tables in this file and larger published tables all pass
 * through one append step, which narrows them to float. Once the arrays are complete, a table of
 * entries is filled with pointers into them, and callers get those entries either as a whole or by
 * number. The order of the append calls is therefore what ties a map to its number.
 */
#include "kernels/pseudo_colour_maps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "kernels/pseudo_colour_map_data.h"

namespace ostrel {
namespace {

struct Rgb8 {
  uint8_t red, green, blue;
};

// "Spot": points 2m - 1 and 2m (m = 1..127) both take triple m; point 0 and point
// 255 are set apart.
constexpr Rgb8 kSpotFirst = {63, 67, 77};
constexpr Rgb8 kSpotLast = {255, 255, 255};
constexpr Rgb8 kSpotPairs[] = {
    {64, 64, 64},    {40, 0, 60},     {50, 0, 70},     {60, 0, 80},     {70, 0, 85},
    {80, 0, 90},     {95, 0, 100},    {105, 0, 110},   {115, 0, 115},   {125, 0, 115},
    {140, 0, 115},   {155, 0, 115},   {170, 0, 115},   {185, 0, 115},   {200, 0, 125},
    {210, 0, 135},   {220, 0, 150},   {220, 0, 180},   {205, 0, 200},   {205, 0, 230},
    {190, 0, 255},   {170, 0, 255},   {150, 0, 255},   {130, 0, 255},   {110, 0, 255},
    {80, 0, 255},    {0, 0, 225},     {0, 0, 245},     {0, 0, 235},     {0, 0, 225},
    {0, 0, 215},     {0, 0, 205},     {0, 35, 205},    {0, 50, 205},    {0, 65, 205},
    {0, 80, 205},    {0, 95, 205},    {0, 105, 210},   {0, 115, 220},   {0, 125, 225},
    {0, 125, 235},   {0, 135, 240},   {0, 145, 250},   {0, 155, 255},   {0, 170, 255},
    {0, 185, 255},   {0, 195, 255},   {0, 210, 255},   {0, 230, 255},   {0, 245, 255},
    {0, 255, 255},   {0, 255, 220},   {0, 255, 180},   {0, 255, 140},   {0, 255, 80},
    {0, 255, 0},     {0, 240, 0},     {0, 235, 0},     {0, 230, 0},     {0, 225, 0},
    {0, 220, 0},     {0, 215, 0},     {0, 210, 0},     {0, 205, 0},     {0, 200, 0},
    {0, 195, 0},     {0, 190, 0},     {30, 195, 0},    {30, 200, 0},    {40, 205, 0},
    {50, 210, 0},    {70, 215, 0},    {90, 220, 0},    {118, 225, 0},   {137, 230, 0},
    {156, 234, 0},   {174, 238, 0},   {191, 241, 0},   {207, 245, 0},   {211, 248, 0},
    {233, 250, 0},   {242, 250, 0},   {249, 254, 0},   {254, 255, 0},   {255, 255, 0},
    {255, 254, 0},   {255, 252, 0},   {255, 249, 0},   {255, 244, 0},   {255, 238, 0},
    {255, 231, 0},   {255, 223, 0},   {255, 215, 0},   {255, 206, 0},   {255, 196, 0},
    {255, 187, 0},   {255, 177, 0},   {255, 168, 0},   {255, 160, 0},   {255, 152, 0},
    {255, 145, 0},   {255, 139, 0},   {255, 134, 0},   {255, 131, 0},   {255, 129, 0},
    {255, 128, 0},   {255, 127, 0},   {255, 125, 0},   {255, 122, 0},   {255, 117, 0},
    {255, 111, 0},   {255, 104, 0},   {255, 96, 0},    {255, 87, 0},    {255, 78, 0},
    {255, 69, 0},    {255, 59, 0},    {255, 50, 0},    {255, 41, 0},    {255, 32, 0},
    {255, 24, 0},    {255, 17, 0},    {255, 11, 0},    {255, 6, 0},     {255, 3, 0},
    {255, 1, 0},     {255, 0, 0},
};
// The array takes its length from its rows, so a lost or doubled row is caught here; 127 pairs
// cover points 1 to 254.
static_assert(std::size(kSpotPairs) == 127);

constexpr double kParulaRed[] = {0.2078, 0.0118, 0.0784, 0.0235, 0.2196,
                                 0.5725, 0.851,  0.9882, 0.9765};
constexpr double kParulaGreen[] = {0.1647, 0.3882, 0.5216, 0.6549, 0.7255,
                                   0.749,  0.7294, 0.8078, 0.9843};
constexpr double kParulaBlue[] = {0.5294, 0.8824, 0.8314, 0.7765, 0.6196,
                                  0.451,  0.3373, 0.1804, 0.0549};

struct DoubleRgb {
  double red, green, blue;
};

double Limit(double v) { return std::clamp(v, 0.0, 1.0); }

// The analytic maps: point k of n, every value in double precision.
DoubleRgb AnalyticPoint(int map, double k) {
  // x suits the maps of 64 points, where k ends at 63. Winter and Jet have other point counts and
  // work from k directly.
  const double x = k / 63.0;
  // Three ramps in sequence: hR rises over x = 0 to 3/8, hG from 3/8 to 3/4 and hB from 3/4 to 1.
  const double hR = Limit(8.0 * x / 3.0);
  const double hG = Limit(8.0 * x / 3.0 - 1.0);
  const double hB = Limit(4.0 * x - 3.0);
  switch (map) {
    case 2:  // Spring
      return {1.0, k / 63.0, 1.0 - k / 63.0};
    case 3:  // Summer
      return {k / 63.0, 0.5 + 0.5 * k / 63.0, 0.4};
    case 4:  // Autumn
      return {1.0, k / 63.0, 0.0};
    case 5:  // Winter
      return {0.0, k / 10.0, 1.0 - 0.5 * k / 10.0};
    case 6:  // Bone
      // Seven parts grey and one part ramp. The ramps are taken in reverse, so blue brightens
      // first; at x = 1 each channel is 8 / 8 = 1.
      return {(7.0 * x + hB) / 8.0, (7.0 * x + hG) / 8.0, (7.0 * x + hR) / 8.0};
    case 7:  // Jet
      // k runs to 255 here. Each channel is a trapezoid, the lower of a rising and a falling line;
      // green is at its full value from about k = 96 to 159.
      return {Limit(std::min(4.0 * k - 382.5, 1147.5 - 4.0 * k) / 255.0),
              Limit(std::min(4.0 * k - 127.5, 892.5 - 4.0 * k) / 255.0),
              Limit(std::min(4.0 * k + 127.5, 637.5 - 4.0 * k) / 255.0)};
    case 8:  // Rainbow
      // The two red terms never overlap: the first reaches 0 at k = 37.8 and the second starts at
      // 50.4, ending at 42 / 63. Their sum needs no limit for that reason.
      return {Limit((189.0 - 5.0 * k) / 63.0) + std::max(0.0, (10.0 * k / 3.0 - 168.0) / 63.0),
              Limit(std::min(2.5 * k, 252.0 - 5.0 * k) / 63.0), Limit((5.0 * k - 189.0) / 63.0)};
    case 9:  // Deepgreen
      return {Limit((3.0 * k - 126.0) / 63.0), k / 63.0, Limit((1.5 * k - 31.5) / 63.0)};
    case 10:  // Ocean
      return {Limit((3.0 * k - 126.0) / 63.0), Limit((1.5 * k - 31.5) / 63.0), k / 63.0};
    case 11:  // Cool
      return {k / 63.0, 1.0 - k / 63.0, 1.0};
    case 12:  // Hsv
      return {Limit((42.0 - 2.0 * k) / 21.0) + Limit((2.0 * k - 84.0) / 21.0),
              Limit(std::min(2.0 * k, 84.0 - 2.0 * k) / 21.0),
              Limit(std::min(2.0 * k - 42.0, 126.0 - 2.0 * k) / 21.0)};
    case 13:  // Pink
      return {std::sqrt((2.0 * x + hR) / 3.0), std::sqrt((2.0 * x + hG) / 3.0),
              std::sqrt((2.0 * x + hB) / 3.0)};
    case 14:  // Hot
      return {Limit(2.5 * k / 63.0), Limit((2.5 * k - 63.0) / 63.0),
              Limit((5.0 * k - 252.0) / 63.0)};
  }
  return {};
}

class MapStore {
 public:
  // The append order must match the PseudoEnable numbers: Spot is 1, the formulas 2 to 14, Parula
  // 15 and Blue 26. Inserting a map in the middle renumbers those after it.
  MapStore() {
    using namespace colour_map_data;
    Add("Spot", 256, [](uint32_t k) {
      // Integer division pairs the points: k = 1 and k = 2 both give index 0, and k = 254 gives
      // 126, the last row.
      const Rgb8 c = k == 0 ? kSpotFirst : k == 255 ? kSpotLast : kSpotPairs[(k + 1) / 2 - 1];
      return DoubleRgb{c.red / 255.0, c.green / 255.0, c.blue / 255.0};
    });
    const char* analyticNames[] = {"Spring", "Summer",    "Autumn", "Winter", "Bone",
                                   "Jet",    "Rainbow",   "Deepgreen", "Ocean", "Cool",
                                   "Hsv",    "Pink",      "Hot"};
    for (int map = 2; map <= 14; ++map) {
      const uint32_t n = map == 5 ? 11 : map == 7 ? 256 : 64;
      Add(analyticNames[map - 2], n, [map](uint32_t k) { return AnalyticPoint(map, k); });
    }
    Add("Parula", 9, [](uint32_t k) {
      return DoubleRgb{kParulaRed[k], kParulaGreen[k], kParulaBlue[k]};
    });
    AddPublished("Magma", kMagmaPoints);
    AddPublished("Inferno", kInfernoPoints);
    AddPublished("Plasma", kPlasmaPoints);
    AddPublished("Viridis", kViridisPoints);
    AddPublished("Cividis", kCividisPoints);
    AddPublished("Twilight", kTwilightPoints);
    // Twilight turned half way round and reversed: point k is Twilight point
    // (254 - k) mod 510, taken as a positive remainder.
    Add("Twshifted", 510, [](uint32_t k) {
      const int n = int(std::size(kTwilightPoints));
      // C++ remainders keep the sign of the dividend, so k = 255 gives -1 and adding n makes it
      // 509. The second remainder brings sums of n or more back into range: k = 0 gives 254.
      const int from = ((254 - int(k)) % n + n) % n;
      const ColourMapPoint& p = kTwilightPoints[from];
      return DoubleRgb{p.red, p.green, p.blue};
    });
    AddPublished("Turbo", kTurboPoints);
    Add("Red", 2, [](uint32_t k) { return DoubleRgb{double(k), 0.0, 0.0}; });
    Add("Green", 2, [](uint32_t k) { return DoubleRgb{0.0, double(k), 0.0}; });
    Add("Blue", 2, [](uint32_t k) { return DoubleRgb{0.0, 0.0, double(k)}; });

    // Pointers are taken only now that no vector moves any more.
    for (size_t i = 0; i < entries_.size(); ++i) {
      Points& p = points_[i];
      entries_[i] = {p.red.data(), p.green.data(), p.blue.data(), uint32_t(p.red.size()),
                     names_[i]};
    }
  }

  // The pointers lead into points_ of this same object, so a copy of the store would still refer
  // to the original's arrays.
  std::array<ColorMapEntry, kColorMapCount> entries_{};

 private:
  struct Points {
    std::vector<float> red, green, blue;
  };

  template <typename PointOf>
  void Add(const char* name, uint32_t n, PointOf pointOf) {
    Points p;
    for (uint32_t k = 0; k < n; ++k) {
      const DoubleRgb c = pointOf(k);
      p.red.push_back(float(c.red));
      p.green.push_back(float(c.green));
      p.blue.push_back(float(c.blue));
    }
    names_[count_] = name;
    // The index is unchecked, so there must be exactly kColorMapCount appends. A further one would
    // write past the array, and a missing one would leave an empty last entry.
    points_[count_++] = std::move(p);
  }

  template <size_t N>
  void AddPublished(const char* name, const colour_map_data::ColourMapPoint (&table)[N]) {
    Add(name, uint32_t(N), [&table](uint32_t k) {
      return DoubleRgb{table[k].red, table[k].green, table[k].blue};
    });
  }

  std::array<Points, kColorMapCount> points_;
  std::array<const char*, kColorMapCount> names_{};
  size_t count_ = 0;
};

const MapStore& Store() {
  // Static storage keeps the entry pointers handed out valid until the program shuts down.
  static const MapStore store;
  return store;
}

}  // namespace

std::span<const ColorMapEntry, kColorMapCount> ColorMaps() { return Store().entries_; }

const ColorMapEntry* ColorMapFor(int pseudoEnable) {
  if (pseudoEnable < 1 || pseudoEnable > kColorMapCount) return nullptr;
  return &ColorMaps()[size_t(pseudoEnable - 1)];
}

}  // namespace ostrel
