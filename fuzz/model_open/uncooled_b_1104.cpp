// The open, start and frame reads of the 4640 x 3506 cameras on the simpler uncooled
// board (CModel1104, CModel1102, CModel1158: the chip id polled for 2 s, the three
// readouts, four bytes after each frame, 1158's second read of a requested frame)
// against simulated cameras whose chip id and other register answers and trailer bytes
// come from the input (model_open_fuzz.h gives the input's layout; [0] picks one of the
// records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_1104.h"

namespace open_fuzz_uncooled_b_1104 {

namespace ub = ostrel::models::uncooled_b;

constexpr fuzz_models::FuzzRecord<ub::Row1104> k1104Records[] = {
    {722, "SIM-M1104", &ub::kCModel1104}, {723, "SIM-M1104-USB2", &ub::kCModel1104},
    {728, "SIM-M1102", &ub::kCModel1102}, {729, "SIM-M1102-USB2", &ub::kCModel1102},
    {957, "SIM-M1158", &ub::kCModel1158}, {958, "SIM-M1158-USB2", &ub::kCModel1158}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_1104_open_fuzz",
                                        fuzz_models::FamilyOf<ub::CModel1104>(k1104Records));
}

}  // namespace open_fuzz_uncooled_b_1104
