/*
 * Turns a denoise strength into two tables of Gaussian weights by picking a strength band and
 * sampling its range and spatial spreads.
 */
#include "base/sensor/isp_denoise.h"

#include <cmath>

namespace ostrel {

namespace {

struct DenoiseBand {
  uint8_t max_strength;
  double range_spread;    // c
  double spatial_spread;  // d
};

constexpr std::array<DenoiseBand, 10> kDenoiseBands = {{
    {10, 1, 1}, {20, 2, 1}, {30, 4, 1}, {40, 4, 2}, {50, 6, 2},
    {60, 8, 2}, {70, 10, 3}, {80, 20, 4}, {90, 35, 8}, {255, 40, 14},
}};

// The cast truncates, so far entries become 0: spread 1 gives 15, 9, 2, 0 for distances 0 to 3.
int16_t Weight(double squared_distance, double spread) {
  return int16_t(15.0 * std::exp(-squared_distance / (2.0 * spread * spread)));
}

}  // namespace

HRESULT CalcDenoiseCoef(uint8_t strength, DenoiseRangeTable& range, DenoiseSpatialTable& spatial) {
  range.fill(0);
  spatial.fill(0);
  if (strength == 0) {
    range[0] = 15;
    spatial[0] = 15;
    return 8;
  }
  const DenoiseBand* band = &kDenoiseBands.back();
  // The first match wins, so bands must stay in ascending order; limits are inclusive, so 10 takes
  // the first band and 11 the second.
  for (const DenoiseBand& b : kDenoiseBands) {
    if (strength <= b.max_strength) {
      band = &b;
      break;
    }
  }
  for (int i = 0; i < 64; ++i) range[i] = Weight(double(i * i), band->range_spread);
  for (int j = 0; j < 5; ++j) {
    for (int k = 0; k < 5; ++k) spatial[j * 5 + k] = Weight(double(j * j + k * k), band->spatial_spread);
  }
  return S_OK;
}

}  // namespace ostrel
