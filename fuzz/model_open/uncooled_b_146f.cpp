// The open, start and frame reads of the camera 146F (chip id 0x585C at 0xFF00, the
// 68-byte trailer on every frame) at both readouts against simulated cameras whose chip
// id, version byte and other register answers and frame trailers come from the input
// (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_146f.h"

namespace open_fuzz_uncooled_b_146f {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::FrameMemoryRow> k146FRecords[] = {{716, "SIM-M146F", &ub::kCModel146F},
                                                                       {717, "SIM-M146F-USB2", &ub::kCModel146F}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_146f_open_fuzz",
                                        fuzz_models::FamilyOf<ub::CModel146F>(k146FRecords));
}

}  // namespace open_fuzz_uncooled_b_146f
