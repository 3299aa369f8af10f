// The open, start and frame reads of the colour cameras on the 0x294A sensor with four
// readout modes (CModel11C6 and CModel121E: the chip id, every readout and depth, the
// 12-byte trailer that is not decoded) against simulated cameras whose chip id and other
// register answers and trailer bytes come from the input (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_11c6.h"

namespace open_fuzz_uncooled_b_11c6 {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Row11C6> k11C6Records[] = {{718, "SIM-M11C6", &ub::kCModel11C6},
                                                                 {719, "SIM-M11C6-USB2", &ub::kCModel11C6},
                                                                 {720, "SIM-M121E", &ub::kCModel121E},
                                                                 {721, "SIM-M121E-USB2", &ub::kCModel121E}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_11c6_open_fuzz",
                                        fuzz_models::FamilyOf<ub::CModel11C6>(k11C6Records));
}

}  // namespace open_fuzz_uncooled_b_11c6
