// The open, start and frame reads of the 3840 x 2160 camera on the uncooled 0x485A board
// (CModel1302: the chip id, the feature byte and the version word that chooses the sensor
// clock, the 68-byte trailer with its frame counter and time stamp) against simulated
// cameras whose chip id, version byte and other register answers and trailer bytes come
// from the input (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_1302.h"

namespace open_fuzz_uncooled_b_1302 {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Row1302> k1302Records[] = {{714, "SIM-M1302", &ub::kCModel1302},
                                                                 {715, "SIM-M1302-USB2", &ub::kCModel1302}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_1302_open_fuzz",
                                        fuzz_models::FamilyOf<ub::CModel1302>(k1302Records));
}

}  // namespace open_fuzz_uncooled_b_1302
