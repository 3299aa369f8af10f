/*
 * Fills the weight tables for a strength and lists the entries a board takes at the registers its
 * map names.
 */
#include "models/common/denoise_map.h"

namespace ostrel::models {

DenoiseWeights DenoiseWeightsOf(uint8_t strength) {
  DenoiseWeights w;
  w.answer = uint16_t(CalcDenoiseCoef(strength, w.range, w.spatial));
  return w;
}

HwList DenoiseCoefficientList(const DenoiseMap& map, uint8_t strength) {
  const DenoiseWeights w = DenoiseWeightsOf(strength);
  HwList l;
  // The map is indexed by position, the table by entry: position 11 sends range weight 13.
  for (size_t i = 0; i < map.range.size(); ++i) l.Fpga(map.range[i], uint16_t(w.range[kDenoiseRangeEntries[i]]));
  for (size_t i = 0; i < map.spatial.size(); ++i) {
    l.Fpga(map.spatial[i], uint16_t(w.spatial[kDenoiseSpatialEntries[i]]));
  }
  return l.Fpga(map.control_reg, map.control == DenoiseControl::kStrength ? strength : w.answer);
}

}  // namespace ostrel::models
