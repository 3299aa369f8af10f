// The open, start and frame reads of the full-HD camera on the 0x462A sensor
// (CModel12DE: the chip id polled for 2 s, the frame release cleared at every start-up,
// 8-bit and deep readout, regions, four bytes after each frame) against simulated
// cameras whose chip id and other register answers and trailer bytes come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_12de.h"

namespace open_fuzz_uncooled_b_12de {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Row12DE> k12DERecords[] = {{768, "SIM-M12DE", &ub::kCModel12DE},
                                                                  {769, "SIM-M12DE-USB2", &ub::kCModel12DE}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_12de_open_fuzz",
                                        fuzz_models::FamilyOf<ub::CModel12DE>(k12DERecords));
}

}  // namespace open_fuzz_uncooled_b_12de
