// The open, start and frame reads of the continuously streaming colour camera on the
// 0x230A sensor (CModel1156: the chip id polled at once and every 30 ms for 2 s, the
// full and the 2 x 2 readout, four bytes after each frame) against simulated cameras
// whose chip id and other register answers and trailer bytes come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_1156.h"

namespace open_fuzz_uncooled_b_1156 {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Row1156> k1156Records[] = {{955, "SIM-M1156", &ub::kCModel1156},
                                                                 {956, "SIM-M1156-USB2", &ub::kCModel1156}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_1156_open_fuzz",
                                        fuzz_models::FamilyOf<ub::CModel1156>(k1156Records));
}

}  // namespace open_fuzz_uncooled_b_1156
