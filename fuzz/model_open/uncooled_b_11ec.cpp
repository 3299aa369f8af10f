// The open, start and frame reads of the window-register sensor's cameras on the second
// board (CModel11EC, CModel11E6: the chip id 0x183C polled every 100 ms for 2 s, the
// four readouts with their windows and transfer blocks, 20 bytes after each frame)
// against simulated cameras whose chip id and other register answers and trailer bytes
// come from the input (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_11ec.h"

namespace open_fuzz_uncooled_b_11ec {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Row11EC> k11ECRecords[] = {
    {736, "SIM-M11EC", &ub::kCModel11EC}, {737, "SIM-M11EC-USB2", &ub::kCModel11EC},
    {744, "SIM-M11E6", &ub::kCModel11E6}, {745, "SIM-M11E6-USB2", &ub::kCModel11E6}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_11ec_open_fuzz",
                                        fuzz_models::FamilyOf<ub::CModel11EC>(k11ECRecords));
}

}  // namespace open_fuzz_uncooled_b_11ec
