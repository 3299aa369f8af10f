/*
 * Computes the full denoise tables for a strength, then picks the weights the FPGA takes into a
 * register list that the caller sends.
 */
#include "models/uncooled_f/group_f_shared_1227.h"

namespace ostrel::models::uncooled_f {

DenoiseWeightsF DenoiseWeightsOfF(uint8_t strength) {
  DenoiseWeightsF w;
  w.mode = uint16_t(CalcDenoiseCoef(strength, w.range, w.spatial));
  return w;
}

HwList DenoiseWeightListF(const DenoiseWeightsF& w, const DenoiseRegistersF& regs) {
  HwList l;
  // Slot i is not the weight's number: slot 11 takes range weight 13.
  for (size_t i = 0; i < regs.range.size(); ++i) l.Fpga(regs.range[i], uint16_t(w.range[kDenoiseRangeIndexF[i]]));
  for (size_t i = 0; i < regs.spatial.size(); ++i) {
    l.Fpga(regs.spatial[i], uint16_t(w.spatial[kDenoiseSpatialIndexF[i]]));
  }
  return l;
}

}  // namespace ostrel::models::uncooled_f
