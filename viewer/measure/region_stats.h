#pragma once
// Statistics of the pixels a measurement shape covers; count -1 marks an invalid cache.
#include <cstdint>

// The statistics of a region, as the intensity group shows them.
struct RegionStats {
  int32_t count = 0;
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  double mean = 0;
  double deviation = 0;
  double sampleDeviation = 0;
};
