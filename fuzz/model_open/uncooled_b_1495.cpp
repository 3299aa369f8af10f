// The open, start and frame reads of the frame-memory camera 1495 and its twin 1497
// (CModel1495: the chip id 0x183A at 0xFF00, the version word at 0xFE00, the 68-byte
// trailer with its counter and 180 MHz time stamp) against simulated cameras whose chip
// id and other register answers and trailer bytes come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below, [5]
// the readout).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_1495.h"

namespace open_fuzz_uncooled_b_1495 {

namespace ub = ostrel::models::uncooled_b;

// The twin 1497 is the same class over its own row.
constexpr fuzz_models::FuzzRecord<ub::Row1495> kRecords1495[] = {{444, "SIM-M1495", &ub::kCModel1495},
                                                                  {445, "SIM-M1495-USB2", &ub::kCModel1495},
                                                                  {738, "SIM-M1497", &ub::kCModel1497},
                                                                  {739, "SIM-M1497-USB2", &ub::kCModel1497}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_1495_open_fuzz",
                                        fuzz_models::FamilyOf<ub::CModel1495>(kRecords1495));
}

}  // namespace open_fuzz_uncooled_b_1495
